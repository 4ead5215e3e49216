#pragma once
// What the user and profile windows share: the module's access action, the
// check that keeps an administrator from taking away his own access to the
// user administration, and the registry window both are built on.
//
// Both windows edit rows of the session's one cdsUsuario. Each remembers the
// row it shows and loads it again before Inserir, Alterar or Excluir, and
// neither touches the dataset while the other has a row in edit, so a change
// begun in one window is never saved, lost or overwritten by the other.

#include <string>
#include <string_view>

#include "framework/data/value.h"
#include "inspection/forms/f_cadastro.h"

namespace tolv {

class ListaAcoes;
class TEditorPermissoes;

//! The row that lets a user or profile into the module (kept by the portal).
inline constexpr std::string_view kAcessoModulo = "acModulo_Tol";
//! The users window's action.
inline constexpr std::string_view kAcaoUsuarios = "acUsuarios_Tolv";
inline constexpr const char* kSemAutoRemocao =
    "Você não pode retirar o seu próprio acesso ao cadastro de usuários!";
inline constexpr const char* kEdicaoEmOutraJanela =
    "Há um usuário ou perfil em edição em outra janela. Salve ou cancele aquela edição antes de continuar.";

//! Whether saving `editor`'s ticks for `titular` would take the logged
//! user's own right to the users window away (no option ticked leaves him
//! unrestricted).
bool RetiraProprioAcesso(const TEditorPermissoes& editor, int titular);
//! Whether giving user `usuario` the profile `perfil` would take the logged
//! user's own right to the users window away.
bool PerfilRetiraProprioAcesso(int usuario, int perfil);

//! The registry window of users and profiles.
class TfrmCadastroUsuario : public TfrmCadastro {
public:
    TfrmCadastroUsuario(fw::web::Session& s, const CadastroInfo& info);

    //! Set by the opener before the window shows.
    fw::web::MenuBar* Menu = nullptr;
    const ListaAcoes* Acoes = nullptr;
    std::string Modulo = "TOLV";

protected:
    //! The family's main module: creating, deleting, passwords and units.
    bool Principal() const;
    //! Another window of the session has the shared row in edit.
    bool OutraEmEdicao() const;
    //! Loads the row of `chave` with what the window shows of it.
    virtual void MostraRegistro(const fw::data::Value& chave) = 0;

    void CarregaRegistro(const fw::data::Value& chave) final;
    bool AssumeRegistro() override;
    void EdicaoIniciada(bool inclusao) override;
    void RegistroSalvo() override;
    void FechaRegistro() override;

private:
    void AoFechar(fw::web::CloseAction& acao);

    fw::data::Value m_chave;   //!< the row this window shows
    bool m_em_edicao = false;  //!< this window's Inserir or Alterar is open
};

}  // namespace tolv
