#include "framework/data/firebird/error_text.h"

#include <ibase.h>

#include <string_view>

#include "framework/util/text.h"

namespace fw::data::fb {

namespace {

struct Kind {
    const char* text;
    bool detail;  //!< the engine's words add to it
};

Kind KindOf(int64_t code) {
    switch (code) {
    case isc_network_error: return {"o servidor não pôde ser alcançado ou a conexão com ele caiu", true};
    case isc_connect_reject: return {"o servidor recusou a conexão", true};
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost: return {"a conexão com o servidor caiu", false};
    case isc_att_shutdown: return {"a conexão foi encerrada pelo servidor", false};
    case isc_shutdown: return {"o banco foi desligado no servidor", false};
    case isc_shutinprog: return {"o servidor está sendo desligado", false};
    case isc_bad_db_handle: return {"a conexão já estava encerrada", false};
    case isc_bad_trans_handle: return {"a transação já não existia (a conexão dela caiu antes)", false};
    case isc_io_error: return {"o arquivo do banco não pôde ser aberto, lido ou gravado", true};
    case isc_login: return {"usuário ou senha não aceitos pelo servidor", false};
    // The engine hides why (said in the server's firebird.log): a wrong
    // login, or a server shutting down, which refuses logins for a while.
    case isc_login_error:
        return {"o servidor recusou o login (usuário ou senha não aceitos, ou o servidor está sendo desligado; "
                "o firebird.log do servidor diz o motivo)",
                false};
    case isc_arith_except:
    case isc_string_truncation:
    case isc_numeric_out_of_range:
        return {"um valor não coube na sua coluna (texto longo demais ou número fora do intervalo)", false};
    case isc_lock_conflict:
    case isc_update_conflict:
    case isc_deadlock:
    case isc_lock_timeout: return {"conflito de bloqueio com outra transação", true};
    default: return {"erro do banco de dados", true};
    }
}

}  // namespace

std::string ErrorText(const DatabaseError& e) {
    const std::string engine = fw::util::OneLine(e.what());
    if (engine.starts_with("o servidor não respondeu")) return engine;
    const Kind kind = KindOf(e.GdsCode());
    if (!kind.detail || engine.empty()) return kind.text;
    return std::string(kind.text) + " (motor: " + engine + ")";
}

std::string ErrorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e)) return ErrorText(*db);
    return fw::util::OneLine(e.what());
}

}  // namespace fw::data::fb
