#include "inspection/forms/cadastros.h"

#include "inspection/forms/f_finalidade.h"
#include "inspection/forms/f_origem.h"
#include "inspection/forms/f_providencias.h"

namespace tolv {

namespace {

template <class F, F& (*acessor)(fw::web::Session&)>
fw::web::Form& Abre(fw::web::Session& s) {
    return acessor(s);
}

constexpr AbaCadastro kAbas[] = {
    {"acProvidencia", "Cad. Providências", &Abre<TfrmProvidencias, frmProvidencias>},
    {"acOrigem", "Cad. Origem Visitas", &Abre<TfrmOrigem, frmOrigem>},
    {"acFinalidade", "Cad. Finalidades Visitas", &Abre<TfrmFinalidade, frmFinalidade>},
};

}  // namespace

std::span<const AbaCadastro> AbasCadastro() { return kAbas; }

void RegistraCadastros(const std::function<void(std::string acao, AbreCadastro abre)>& registra) {
    for (const AbaCadastro& a : kAbas) registra(std::string(a.acao), a.abre);
}

}  // namespace tolv
