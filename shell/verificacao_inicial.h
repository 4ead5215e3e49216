#pragma once
// What the program checks before it serves (and all that `--check` does):
// the settings a start would die of (the HTTPS files load, the web folder
// holds what the pages load, the address and port can be listened on (a
// port in use is only a warning for --check: the running service's), the
// folders it writes can be written or made, the scripts of missing embedded
// databases are there), each database answers to the configured login and
// grants what the module needs, the login is not SYSDBA on a server, the
// main database holds the indexes it is handed, as they are defined (a warning), and a password
// written in the settings file is not open to every user. Every problem is
// one log line naming what to mend.

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/conexao.h"
#include "shell/configuration.h"
#include "shell/indices_principal.h"

namespace tolv {

//! Opens the three databases at once and logs what each runs on; a database that does
//! not answer, refuses the login or lacks a right of the module's user is
//! logged (and told to `estado`). False when any failed. A main database
//! without some of `indices_principal`, or holding them otherwise, is
//! warned of, naming them: the module works without them, only slower.
bool VerificaBancos(const Configuration& config, EstadoBancos& estado,
                    std::span<const IndiceEsperado> indices_principal = {});

//! VerificaBancos on a thread of its own, left to run (it holds what it
//! uses; `indices_principal` must outlive it): a start listens, and a stop
//! ends it, whether the database servers answer or not. The flag turns
//! true once it ended.
std::shared_ptr<const std::atomic<bool>> VerificaBancosAParte(const Configuration& config,
                                                              std::shared_ptr<EstadoBancos> estado,
                                                              std::span<const IndiceEsperado> indices_principal = {});

//! The objects of the open database the user lacks a right on that the
//! module needs (tables: read and write; procedures: execute; generators:
//! use), as "TABELA", "procedimento P", "gerador G"; empty for SYSDBA and the
//! owner of each object.
std::vector<std::string> DireitosFaltantes(fw::data::fb::Attachment& att);

//! Loads the certificate and private key as the server will, or throws
//! std::runtime_error naming the file and the cause; nothing without them.
void VerificaTls(const Configuration& config);

//! Throws std::runtime_error naming the web folder and the files it lacks of
//! those every page loads (without them every page stays blank).
void VerificaPastaWeb(const Configuration& config);

//! Every problem of the settings that would stop a start, each naming its
//! setting: VerificaTls, VerificaPastaWeb, the address and port (listened
//! on and let go), `Pasta`, `PastaCache` and the embedded databases' folder
//! (writable, or missing and makeable by this account: nothing is made) and,
//! when missing embedded databases are to be made, the scripts in `Esquema`.
//! `verificacao` (--check, maybe beside the running service): a port in use
//! is a warning, not a problem.
std::vector<std::string> VerificaConfiguracao(const Configuration& config, bool verificacao = false);

//! Warns of each configured database [Dados] LocaisPermitidos leaves out:
//! every hand-over naming it would be refused.
void AvisaLocaisPermitidos(const Configuration& config);

//! Warns when the settings file holds [Dados] Senha and every user of the
//! machine may read it.
void AvisaSenhaExposta(const Configuration& config);

}  // namespace tolv
