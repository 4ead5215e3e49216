#pragma once
// The profiles window (USUARIOS rows with FLG_PERFIL 'S'): the registry
// window over the main data module's cdsUsuario, with the rights editor on
// its " Permissões " page. Opened by this module ("TOLV") it changes the
// rights of the profiles that hold the module's access row; creating,
// deleting and the colour are offered only to the family's main module
// ("MENU").

#include <memory>
#include <string>

#include "admin/usuarios_comum.h"
#include "shell/editor_permissoes.h"

namespace tolv {

extern const CadastroInfo kCadastroPerfis;

class TfrmPerfis : public TfrmCadastroUsuario {
public:
    explicit TfrmPerfis(fw::web::Session& s);

    fw::web::PageControl* pgcPermissoes;
    fw::web::TabSheet* tsPermissoes;
    std::unique_ptr<TEditorPermissoes> editor;
    fw::web::Button* btnBusca_Cor;  //!< the colour button: a palette of named colours

    void PerfisFormShow();
    void btnBusca_CorClick();
    //! The colour chosen (0xRRGGBB): shown in the colour box and kept in COR_GRID.
    void btnBusca_CorSelect(int cor);

protected:
    void Pesquisa(const std::string& texto) override;
    void MostraRegistro(const fw::data::Value& chave) override;
    void NovoRegistro(fw::data::ClientDataSet& r) override;
    void EdicaoIniciada(bool inclusao) override;
    fw::web::Component* FocoAlteracao() const override;
    bool ValidaCampos() override;
    std::vector<fw::data::ClientDataSet*> DadosParaSalvar() override;
    std::string PerguntaExclusao() const override;

private:
    void PintaCor(int rgb);
};

TfrmPerfis& frmPerfis();
TfrmPerfis& frmPerfis(fw::web::Session& s);

}  // namespace tolv
