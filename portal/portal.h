#pragma once
// The stand-in for the family's portal, served at "/": it lists the users
// of the main database and opens the module for the one picked, with
// exactly the hand-over a real portal sends: the JSON array of the user's
// record, enciphered to hex with the portal's key, database paths written
// with "|" for "\".

#include <string>
#include <vector>

#include "common/cripto.h"
#include "core/database_files.h"
#include "framework/web/json.h"
#include "shell/configuration.h"

namespace tolv {

class TUniServerModule;

//! One user as the portal lists him.
struct UsuarioPortal {
    std::string codigo, nome, nome_completo, cargo;
    std::string cd_medico, cd_perfil, cd_prof, permite_publicar_rel;
    int unidades = 0;  //!< how many units he is linked to
};

//! The users of the main database (profiles left out), by code; the
//! login's user and password default to the embedded database's; the
//! longest waits for a server in seconds (0: none).
std::vector<UsuarioPortal> UsuariosDoPortal(const std::string& banco_principal, const std::string& usuario = "SYSDBA",
                                            const std::string& senha = "", int tempo_conexao = 0,
                                            int tempo_comando = 0);

//! The user's record with the three paths and his code in the cipher's
//! binary form under criptoGeral's key.
fw::web::Json RegistroEntrega(const UsuarioPortal& u, const DatabasePaths& bancos, const Criptos& criptos);

//! The parameter `user`: the JSON array holding the record, in the hex form under criptoQuorvant's key.
std::string ParametroEntrega(const fw::web::Json& registro, const Criptos& criptos);

//! The portal's page: one link to the module per user.
std::string PaginaPortal(const std::vector<UsuarioPortal>& usuarios, const DatabasePaths& bancos, const Criptos& criptos);

//! Serves the page at "/"; with the main database out of reach it answers
//! the connection-failure message (and the failure is logged once).
void RegistraPortal(TUniServerModule& servidor);

}  // namespace tolv
