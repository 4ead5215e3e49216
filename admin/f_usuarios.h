#pragma once
// The users window: the registry window over the main data module's
// cdsUsuario (login, name, password, role, profile) with the pages of the
// units a user may work in, his rights on the module's menu and his digital
// certificate. Opened by this module ("TOLV") it changes existing users:
// creating and deleting users, passwords and units are offered only to the
// family's main module ("MENU"). Passwords are kept enciphered and never
// reach the browser: the boxes start empty, and an empty box keeps the
// stored password.

#include <memory>
#include <string>
#include <vector>

#include "admin/usuarios_comum.h"
#include "shell/editor_permissoes.h"
#include "shell/unidades_usuario.h"

namespace tolv {

extern const CadastroInfo kCadastroUsuarios;

class TfrmUsuarios : public TfrmCadastroUsuario {
public:
    explicit TfrmUsuarios(fw::web::Session& s);
    ~TfrmUsuarios() override;

    fw::web::Button* btnBloquear;
    fw::web::ComboBox* cbFiltro;
    fw::web::CheckBox* chAtivo;
    fw::web::Label* lblSenha;
    fw::web::Edit* edSenha;
    fw::web::Label* lblConfirma;
    fw::web::Edit* edConfirma;
    fw::web::DBLookupComboBox* dblCD_PERFIL;
    fw::web::Button* btnRemoverPerfil;
    fw::web::PageControl* pgcPermissoes;
    fw::web::TabSheet* tsUnidades;
    fw::web::TabSheet* tsPermissoes;
    fw::web::TabSheet* tsVinculos;
    fw::web::TabSheet* tsCertificado;
    fw::web::TabSheet* tsHorarioTrabalho;
    fw::web::DBCheckBox* chPublicarRel;
    fw::web::DBEdit* dbeCD_MEDICO;
    fw::web::DBEdit* dbeCD_PROF_RX;
    fw::web::DBEdit* dbeCR_NOME_RAZAO;
    fw::web::DBEdit* dbeCR_CPF_CNPJ;
    fw::web::DBEdit* dbeCR_VENCIMENTO;
    fw::web::DBEdit* dbeCR_CERTIFICADORA;
    fw::web::FileUpload* uplArquivo;
    fw::web::Button* btnLimpaCertificado;
    std::unique_ptr<TEditorPermissoes> editor;
    std::unique_ptr<TUnidadesUsuario> unidades;

    void UsuariosFormShow();
    void cbFiltroChange();
    void chAtivoClick();
    void dblCD_PERFILChange();
    void btnRemoverPerfilClick();
    void dbeNOMEExit();
    void btnBloquearClick();
    void uplArquivoCompleted(const std::string& Nome, const std::string& Caminho);
    void btnLimpaCertificadoClick();
    void dbeCD_MEDICOExit();
    void dbeCD_PROF_RXExit();
    void btnBuscaProfissionalClick();
    void btnBuscaProfLaboratorioClick();
    void btnBusca_Profissional_RxClick();

protected:
    void Pesquisa(const std::string& texto) override;
    void MostraRegistro(const fw::data::Value& chave) override;
    void NovoRegistro(fw::data::ClientDataSet& r) override;
    void EdicaoIniciada(bool inclusao) override;
    bool ValidaCampos() override;
    void AntesDeGravar(fw::data::ClientDataSet& r) override;
    std::vector<fw::data::ClientDataSet*> DadosParaSalvar() override;
    void RegistroSalvo() override;
    std::string PerguntaExclusao() const override;
    bool PodeExcluir() override;
    void Imprime() override;

private:
    void MostraSenha(bool visivel);
    void LiberaSenha();
    void CarregaCertificado(const std::string& arquivo);
    void CriaVinculos();
    void CriaHorario();
    fw::web::DBEdit* EditDeDado(fw::web::Component& pai, const std::string& campo, int x, int y, int largura,
                                int tag = 0);
    //! Blank code edit while editing: the link is cleared.
    void LimpaSeVazio(fw::web::DBEdit& edit, const char* campo);

    std::vector<fw::web::Component*> m_vinculos_principal;  //!< clinic and laboratory rows: "MENU" only

    std::unique_ptr<fw::data::DataSource> m_ds_perfis;
    std::unique_ptr<fw::data::DataSource> m_ds_cert;
    std::unique_ptr<fw::data::ClientDataSet> m_perfis;  //!< the profile lookup's list
    std::string m_senha_atual;   //!< the loaded user's password, deciphered; never sent to the browser
    std::string vPesquisa;       //!< the last search, whole, for the print
    std::string m_senha_salva;   //!< the password of the last save, for the document-flow service
};

TfrmUsuarios& frmUsuarios();
TfrmUsuarios& frmUsuarios(fw::web::Session& s);

}  // namespace tolv
