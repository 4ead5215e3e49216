#include "framework/data/firebird/error_text.h"

#include <ibase.h>

#include <string_view>

#include "framework/data/errors.h"
#include "framework/util/text.h"

namespace fw::data::fb {

namespace {

struct Kind {
    const char* text;
    bool detail;  //!< the engine's words add to it
    //! The engine's words that say no more than the kind does.
    std::string_view bare = {};
};

constexpr std::string_view kUpdateConflict = "update conflicts with concurrent update";

Kind KindOf(int64_t code, std::string_view engine) {
    switch (code) {
    case isc_network_error: return {"o servidor não pôde ser alcançado ou a conexão com ele caiu", true};
    case isc_connect_reject:
        return {"o servidor recusou a conexão", true, "connection rejected by remote interface"};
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
    // A write waiting for another transaction's on the same row, which
    // committed: the engine calls it a deadlock with an update conflict.
    case isc_deadlock:
        if (engine.find(kUpdateConflict) == std::string_view::npos)
            return {"impasse com outra transação (cada uma esperava pela outra)", true};
        [[fallthrough]];
    case isc_update_conflict:
        return {"conflito de atualização: outra transação alterou o mesmo registro ao mesmo tempo", false};
    case isc_lock_conflict:
    case isc_lock_timeout: return {"conflito de bloqueio com outra transação", true};
    // A write waiting for another transaction's deletion of the row, which committed.
    case isc_random:
        if (IsErasedRecord(code, engine))
            return {"conflito de atualização: outra transação excluiu o mesmo registro ao mesmo tempo", false};
        return {"erro do banco de dados", true};
    case isc_foreign_key:
        return {"uma referência entre tabelas recusou a gravação (o registro está em uso em outra tabela, ou cita um "
                "que não existe)",
                true};
    case isc_unique_key_violation:
    case isc_no_dup: return {"já existe um registro com essa chave", true};
    default: return {"erro do banco de dados", true};
    }
}

std::string EngineText(int64_t code, const std::string& engine) {
    if (engine.starts_with("o servidor não respondeu")) return engine;
    const Kind kind = KindOf(code, engine);
    if (!kind.detail || engine.empty() || engine == kind.bare) return kind.text;
    return std::string(kind.text) + " (motor: " + engine + ")";
}

}  // namespace

std::string ErrorText(const DatabaseError& e) { return EngineText(e.GdsCode(), fw::util::OneLine(e.what())); }

std::string ErrorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e)) return ErrorText(*db);
    return ErrorText(0, e.what());
}

std::string ErrorText(int64_t code, std::string_view text) {
    const std::string line = fw::util::OneLine(text);
    if (code != 0) return EngineText(code, line);
    if (line == fw::data::kRowChanged) return "o registro foi alterado ou excluído por outro usuário depois de lido";
    return line;
}

}  // namespace fw::data::fb
