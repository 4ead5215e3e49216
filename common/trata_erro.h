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

//! What TrataErro shows for an exception; nothing for errors that are silent.
std::optional<Traducao> TraduzErro(const std::exception& E);
std::optional<Traducao> TraduzErro(std::exception_ptr E);
//! What TrataErroAtualizacao and TrataErroPost show for an error message.
Traducao TraduzErroAtualizacao(std::string_view Mensagem);

//! Shows the translation of an exception that a request left unhandled.
//! Never raises.
void TrataErro(const std::exception& E);
void TrataErro(std::exception_ptr E);
//! A provider's update error and a client dataset's post error.
void TrataErroAtualizacao(std::string_view Mensagem);
void TrataErroPost(std::string_view Mensagem);

//! A failed deletion is cancelled; anything else is kept as corrected.
fw::data::ReconcileAction AcaoReconciliacao(fw::data::UpdateKind TipoAtualizacao);

}  // namespace tolv
