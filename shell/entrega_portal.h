#pragma once
// The portal's hand-over: the module has no login of its own. The family's
// portal opens it with the URL parameter `user`, the hex form of the
// string cipher over a JSON array whose first object is the user's record.
// A session without a valid hand-over is refused at once with its text and
// nothing after the refusal runs.

#include <string>
#include <string_view>
#include <vector>

#include "framework/web/session.h"

namespace tolv {

//! The session was opened without the parameter.
inline constexpr std::string_view kRecusaSemUsuario =
    "O módulo Tolvarinda Sanitária só poderá ser executado pelo módulo principal! Sessão da Web encerrada...";
//! The parameter does not hold a usable record.
inline constexpr std::string_view kRecusaEntrega = "O módulo Tolvarinda Sanitária só poderá ser executado pelo módulo principal.";

//! The longest `user` taken at all (hex digits); a real record is far shorter.
inline constexpr size_t kTamanhoMaximoEntrega = 64 * 1024;

//! Whether a database path is one the configuration allows: on the same
//! server as an entry (however either names it, server_address.h) or a
//! file as it is, and there equal to the entry's path, or inside one that
//! ends with a path separator ("/" or "\") without any ".." step.
bool LocalPermitido(std::string_view caminho, const std::vector<std::string>& permitidos);

//! The deepest nesting of arrays and objects in a JSON text (strings skipped).
int ProfundidadeJson(std::string_view texto);

//! Runs the hand-over for the session: reads and deciphers `user`, loads
//! the record into dmConexao and copies user and paths into the session
//! main module. False when the session was refused (it is then terminating
//! with the refusal text and its main module holds no user).
bool EfetuaEntrega(fw::web::Session& s);

}  // namespace tolv
