#pragma once
// Errors shown to the user in Portuguese: the texts of the data layer, the
// program and the database server are translated by a fixed, ordered list
// of text tests and shown with the module's message box.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "framework/data/data_packet.h"
#include "framework/data/client_dataset.h"

namespace tolv {

//! A translated message and the icon it is shown with.
struct Traducao {
    std::string texto;
    int icone = 1;
    bool operator==(const Traducao&) const = default;
};

//! What the user is told when a database cannot be reached or refuses the
//! login. The server's own words go to the log (EstadoBancos), not to him.
std::string FalhaDeConexao();
//! What the user is told when a save's connection was lost after its commit
//! was sent and the saved row could not be found: it may have been stored.
std::string GravacaoNaoConfirmada();
//! The same for a save that only deleted: the rows may be gone.
std::string ExclusaoNaoConfirmada();

//! True when `E` says a database cannot be worked with now (its connection
//! lost, its server silent past its limit, the login refused), whatever the
//! action was: the one test every answer to a failure makes, so that the
//! user is told FalhaDeConexao and never the engine's words, host or path.
bool ConexaoPerdida(const std::exception& E);
bool ConexaoPerdida(std::exception_ptr E);

//! What TrataErro shows for an exception; nothing for errors that are silent.
std::optional<Traducao> TraduzErro(const std::exception& E);
std::optional<Traducao> TraduzErro(std::exception_ptr E);
//! What TrataErroAtualizacao and TrataErroPost show for an error message.
//! `Registro` is the record being written, when known: a key the database
//! refused as taken is named as it labels its fields, a record it names that
//! is gone is named with the row that names it, and a deletion that met
//! another user's save is told as a deletion; never the engine's words.
Traducao TraduzErroAtualizacao(std::string_view Mensagem, const fw::data::ClientDataSet* Registro = nullptr);
//! While it lives, a key refused as taken names the column `Coluna` by the
//! text its box shows (`Texto`: "01" where the record holds 1), when that
//! text is the value refused. A screen sets it around its save.
struct ChavesMostradas;
class ChaveComoMostrada {
public:
    ChaveComoMostrada(std::string Coluna, std::string Texto);
    ~ChaveComoMostrada();
    ChaveComoMostrada(const ChaveComoMostrada&) = delete;
    ChaveComoMostrada& operator=(const ChaveComoMostrada&) = delete;

private:
    ChavesMostradas* m_chaves;  //!< the session's; none outside a session
};
//! True when the database refused a write for a primary or unique key
//! already taken.
bool ViolacaoDeChave(std::string_view Mensagem);
//! A label starting with a feminine noun ("Finalidade 4", "Providência 3").
bool Feminino(std::string_view nome);
//! The repeat of a list's row that another user saved meanwhile:
//! "Finalidade 4 já foi incluída por outro usuário."
std::string TextoIncluidaPorOutro(std::string_view nome);

//! Shows the translation of an exception that a request left unhandled.
//! One answer per action (a session's event): FalhaDeConexao at most once,
//! and nothing once the action told the user it was done (MostraConcluido);
//! what is not shown goes to the log. Never raises.
void TrataErro(const std::exception& E);
void TrataErro(std::exception_ptr E);

//! The failure of an action that answers it in its own words (`Mensagem`,
//! with `Icone`): a database found unreachable is answered as TrataErro
//! answers it instead. The cause goes to the log. Never raises.
void TrataErroComo(const std::exception& E, std::string_view Mensagem, int Icone);

//! The answer of an action that was done (a save committed), shown as
//! MostraMensagem shows it. A failure later in the same action goes to the
//! log only: one click never reads as both done and failed.
void MostraConcluido(std::string_view Texto, int Icone);
//! A provider's update error (of the record `Registro`, when known) and a
//! client dataset's post error (the provider logged it).
void TrataErroAtualizacao(std::string_view Mensagem, const fw::data::ClientDataSet* Registro = nullptr);
void TrataErroPost(std::string_view Mensagem);

//! A failed deletion is cancelled; anything else is kept as corrected.
fw::data::ReconcileAction AcaoReconciliacao(fw::data::UpdateKind TipoAtualizacao);

}  // namespace tolv
