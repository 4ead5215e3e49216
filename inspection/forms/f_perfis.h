#pragma once
// The profiles window (USUARIOS rows with FLG_PERFIL 'S'): the registry
// window over the main data module's cdsUsuario, with the rights editor on
// its " Permissões " page. Opened by this module ("TOLV") it changes the
// rights of the profiles that hold the module's access row; creating,
// deleting and the colour are offered only to the family's main module
// ("MENU").

#include <memory>
#include <string>

#include "inspection/forms/f_cadastro.h"
#include "shell/editor_permissoes.h"

namespace tolv {

class ListaAcoes;

extern const CadastroInfo kCadastroPerfis;

class TfrmPerfis : public TfrmCadastro {
public:
    explicit TfrmPerfis(fw::web::Session& s);

    //! Set by the opener before the window shows.
    fw::web::MenuBar* Menu = nullptr;
    const ListaAcoes* Acoes = nullptr;
    std::string Modulo = "TOLV";

    fw::web::PageControl* pgcPermissoes;
    fw::web::TabSheet* tsPermissoes;
    std::unique_ptr<TEditorPermissoes> editor;

    void PerfisFormShow();

protected:
    void Pesquisa(const std::string& texto) override;
    void CarregaRegistro(const fw::data::Value& chave) override;
    void NovoRegistro(fw::data::ClientDataSet& r) override;
    void EdicaoIniciada(bool inclusao) override;
    fw::web::Component* FocoAlteracao() const override;
    bool ValidaCampos() override;
    std::vector<fw::data::ClientDataSet*> DadosParaSalvar() override;
    std::string PerguntaExclusao() const override;

private:
    bool Principal() const;
};

TfrmPerfis& frmPerfis();
TfrmPerfis& frmPerfis(fw::web::Session& s);

}  // namespace tolv
