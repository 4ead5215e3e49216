#include "common/cadastro_novo.h"

#include "framework/web/components/form.h"

namespace tolv {

namespace {

//! Puts the Tag back when the modal wait ends, by a return or an exception.
class TagInsercao {
public:
    explicit TagInsercao(fw::web::Form& f) : m_form(f) { m_form.SetTag(10); }
    ~TagInsercao() { m_form.SetTag(0); }
    TagInsercao(const TagInsercao&) = delete;
    TagInsercao& operator=(const TagInsercao&) = delete;

private:
    fw::web::Form& m_form;
};

}  // namespace

void AbreCadastroNovo(fw::web::Form& Cadastro) {
    TagInsercao tag(Cadastro);
    Cadastro.ShowModal();
}

}  // namespace tolv
