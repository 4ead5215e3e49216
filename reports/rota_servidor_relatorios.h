#pragma once
// The main data module's route to the family's report server, which only
// the family's other modules take: a finished report of the server shown in
// its viewer with the server's error and warning, then marked seen on the
// server's database; and the stored layout to use for a report origin. The
// server's database is named in "config.ini" of the server's files folder
// (section "ConREP", key "DataBase"). Reached by no screen of the module.

#include <optional>
#include <string>
#include <string_view>

#include "framework/data/client_dataset.h"

namespace fw::web {
class Session;
}

namespace tolv {

class Tdm;

class TRotaServidorRelatorios {
public:
    //! `pasta_arquivos`: the server's files folder; `senha_admin`: the
    //! password of the report server's administrator account.
    TRotaServidorRelatorios(fw::web::Session& s, Tdm& dm, std::string pasta_arquivos, std::string senha_admin = {});

    //! Shows report `ID` of the server, or the one its key, login and
    //! protocol name; nothing when none is named or found.
    void MostraSRVRelatorio(std::string_view ID, std::string_view Chave, std::string_view Login,
                            std::string_view Protocolo);
    //! The name of the stored layout for `NomeOrigem`: the one named
    //! `NomeLayout`, else the origin's default; with several, the one the
    //! user picks in the layout dialog; "-1" when there is none.
    std::string getSRVLayout(std::string_view NomeLayout, std::string_view NomeOrigem);

    //! Runs one statement on the report server's database in a transaction
    //! of its own; any failure is rolled back and passed over (false).
    bool ExecDiretoREP(const std::string& Comando, const fw::data::Params& Parametros = {});
    //! The report server's database as config.ini names it; empty when it does not.
    std::string BancoREP() const;
    //! The report that the key, login and protocol name (see MostraSRVRelatorio).
    std::optional<int64_t> IdRelatorio(std::string_view Chave, std::string_view Login, std::string_view Protocolo);

private:
    fw::data::DataPacket ConsultaREP(const std::string& sql, const fw::data::Params& params);

    fw::web::Session& m_sessao;
    Tdm& m_dm;
    std::string m_pasta_arquivos;
    std::string m_senha_admin;
};

}  // namespace tolv
