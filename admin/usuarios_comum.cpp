#include "admin/usuarios_comum.h"

#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "shell/editor_permissoes.h"
#include "shell/main_module.h"
#include "shell/permissoes.h"

namespace tolv {

using fw::data::DataSetState;
using fw::data::Value;

bool RetiraProprioAcesso(const TEditorPermissoes& editor, int titular) {
    const int logado = TextoParaInteiro(uMM().US_CODIGO);
    if (logado <= 0 || LeTitularEfetivo(dm(), logado) != titular) return false;
    auto& lista = const_cast<TEditorPermissoes&>(editor).Lista();
    if (!lista.Active()) return false;
    bool alguma = false;
    for (int r = 1; r <= lista.RecordCount(); ++r)
        alguma = alguma || lista.ValueAt(r, lista.FieldByName("PERMISSAO").Index()).AsString() == "S";
    return alguma && !editor.Concede(kAcaoUsuarios);
}

bool PerfilRetiraProprioAcesso(int usuario, int perfil) {
    const int logado = TextoParaInteiro(uMM().US_CODIGO);
    if (logado <= 0 || usuario != logado || perfil <= 0) return false;
    // The profile's stored rights, as the menu will read them once he has it.
    return !AcaoVisivel(LeDireitosMenu(dm(), perfil).direitos, kAcaoUsuarios, 0);
}

TfrmCadastroUsuario::TfrmCadastroUsuario(fw::web::Session& s, const CadastroInfo& info) : TfrmCadastro(s, info) {
    OnClose.Connect(this, &TfrmCadastroUsuario::AoFechar);
}

bool TfrmCadastroUsuario::Principal() const { return Trim(Modulo) == "MENU"; }

bool TfrmCadastroUsuario::OutraEmEdicao() const {
    if (m_em_edicao) return false;
    const auto estado = Registro().State();
    return estado == DataSetState::Edit || estado == DataSetState::Insert;
}

void TfrmCadastroUsuario::CarregaRegistro(const Value& chave) {
    m_chave = chave;
    // Loaded when this window acts again, once the other one is done.
    if (OutraEmEdicao()) return;
    MostraRegistro(chave);
}

bool TfrmCadastroUsuario::AssumeRegistro() {
    if (OutraEmEdicao()) {
        MostraMensagem(kEdicaoEmOutraJanela, icAlerta);
        return false;
    }
    // The other window may have loaded its own row meanwhile.
    if (!m_em_edicao && !m_chave.IsNull()) MostraRegistro(m_chave);
    return true;
}

void TfrmCadastroUsuario::EdicaoIniciada(bool) { m_em_edicao = true; }

void TfrmCadastroUsuario::RegistroSalvo() { m_em_edicao = false; }

void TfrmCadastroUsuario::FechaRegistro() {
    m_em_edicao = false;
    m_chave = Value();
    TfrmCadastro::FechaRegistro();
}

void TfrmCadastroUsuario::AoFechar(fw::web::CloseAction&) {
    // A window closed in the middle of an edit gives the row up.
    if (!m_em_edicao) return;
    m_em_edicao = false;
    fw::data::ClientDataSet& r = Registro();
    if (r.State() == DataSetState::Edit || r.State() == DataSetState::Insert) r.Cancel();
}

}  // namespace tolv
