#include "core/key_counter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include <spdlog/spdlog.h>

#include "core/classe_pk.h"
#include "core/classe_rdbdatabase.h"
#include "core/sql_literal.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
#include "framework/data/firebird/server_address.h"
#include "framework/util/text.h"

namespace tolv {

namespace fb = fw::data::fb;
using fw::data::Params;
using fw::data::Value;

namespace {

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

//! The first key of a table never counted: its largest key + 1 when the
//! primary key has one column, else 1.
int64_t FirstKey(fb::Attachment& att, fb::Transaction& tr, const std::string& tabela) {
    const Params p{{"TABELA", tabela}};
    const auto total = fb::Query(att, tr, Classe<TRdbdatabase>().Get_SQL(TipoBanco, 11), p);
    if (total.rows.empty() || total.rows[0][0].IsNull() || total.rows[0][0].AsInteger() != 1) return 1;
    const auto campo = fb::Query(att, tr, Classe<TRdbdatabase>().Get_SQL(TipoBanco, 12), p);
    const std::string coluna = TrimRight(campo.rows.at(0).at(0).AsString());
    const auto max = fb::Query(att, tr, "SELECT MAX(" + SqlIdentifier(coluna) + ") FROM " + SqlIdentifier(tabela));
    const Value& v = max.rows.at(0).at(0);
    // A text key such as "00012" counts as 12.
    return v.IsNull() ? 1 : v.AsInteger() + 1;
}

//! One try: the key drawn, or 0 when another session moved the counter
//! between the read and the write. `bound`: the draw's statements end by
//! what is left of the save's waits (they are slow only by waiting on the
//! counter's row); a first count reads its table unbounded.
int64_t TryDraw(fb::Attachment& att, fb::Transaction& tr, const std::string& tabela,
                std::optional<fb::Transaction::WaitsBound>& bound) {
    const auto atual = fb::Query(att, tr, Classe<TPk>().Get_SQL(TipoBanco, 3), {{"TABELA", tabela}});
    if (atual.rows.empty()) {
        bound.reset();
        const int64_t r = FirstKey(att, tr, tabela);
        bound.emplace(tr);
        fb::Execute(att, tr, "INSERT INTO PK (TABELA, ID) VALUES (:TABELA, :ID)", {{"TABELA", tabela}, {"ID", r}});
        return r;
    }
    const Value& id = atual.rows[0][0];
    if (id.IsNull()) {
        const auto n = fb::Execute(att, tr, "UPDATE PK SET ID = 1 WHERE TABELA = :TABELA AND ID IS NULL",
                                   {{"TABELA", tabela}});
        return n == 1 ? 1 : 0;
    }
    const int64_t k = id.AsInteger() + 1;
    const auto n = fb::Execute(att, tr, "UPDATE PK SET ID = :ID WHERE TABELA = :TABELA   AND ID = :ANTERIOR",
                               {{"ID", k}, {"TABELA", tabela}, {"ANTERIOR", id}});
    return n == 1 ? k : 0;
}

//! How long a save waits its turn on a counter when it has no limit of its
//! own, or holds another counter's turn already (two saves taking two
//! counters in opposite orders would wait for each other where the engine
//! cannot see it). Past it the save meets the counter's row in the engine,
//! which sees such a deadlock.
constexpr std::chrono::seconds kVezSemLimite{5};

//! Saves of this program on embedded databases pass a counter in turn, first
//! come first served, rather than all waiting on its row in the engine,
//! which wakes them all at each commit to try again (another program on
//! the files, isql, still meets them at the row). On a server the engine's
//! queue is the one all programs share: saves wait there, each giving its
//! worker's turn away as any call there does. The turn and the row share
//! what is left of the save's waits.
void EsperaVez(fb::Attachment& att, fb::Transaction& tr, const std::string& tabela) {
    if (fb::OnServer(att.Database())) return;
    const auto resta = tr.WaitLeft();
    const bool outra = tr.Holding();
    auto espera = std::chrono::steady_clock::duration(resta.value_or(kVezSemLimite));
    if (outra) espera = std::min<std::chrono::steady_clock::duration>(espera, kVezSemLimite);
    if (tr.Hold("PK\x1f" + tabela, espera) || !resta || outra) return;
    spdlog::info("contador {}: ocupado por outra gravação além do tempo limite da ação", tabela);
    throw KeyCounterError(std::string(kContadorOcupado));
}

}  // namespace

KeyCounterError::KeyCounterError(const std::string& cause)
    : std::runtime_error(std::string(kErroGeraIdentificador) + "\r-> " + cause) {}

int GeraIdentificador(fb::Attachment& att, fb::Transaction& tr, std::string_view tabela) {
    const std::string t = fw::util::AsciiUpper(tabela);
    try {
        std::optional<fb::Transaction::WaitsBound> bound;
        bound.emplace(tr);
        EsperaVez(att, tr, t);
        for (int tentativa = 0; tentativa < kTentativasGeraIdentificador; ++tentativa) {
            try {
                if (const int64_t key = TryDraw(att, tr, t, bound)) return static_cast<int>(key);
            } catch (const fb::DatabaseError& e) {
                // Another session wrote the counter (or seeded it) and committed
                // while this one waited: the statement failed alone, the
                // transaction goes on, and the next try reads what it stored.
                if (!e.IsLockConflict() && !e.IsUniqueViolation()) throw;
                // Or it holds the counter still, and this save waited what it
                // may (another try ends by then too, its wait cancelled).
                if (const auto resta = tr.WaitLeft(); resta && *resta <= std::chrono::milliseconds(50)) {
                    spdlog::info("contador {}: ocupado por outra gravação além do tempo limite da ação ({})", t,
                                 fb::ErrorText(e));
                    throw KeyCounterError(std::string(kContadorOcupado));
                }
            }
        }
        throw std::runtime_error("O contador de " + t + " não avançou após " +
                                 std::to_string(kTentativasGeraIdentificador) + " tentativas.");
    } catch (const KeyCounterError&) {
        throw;
    } catch (const fb::DatabaseError& e) {
        // The database away is not the counter's failure: told as it is.
        if (e.IsUnreachable()) throw;
        throw KeyCounterError(fb::ErrorText(e));
    } catch (const std::exception& e) {
        throw KeyCounterError(fb::ErrorText(e));
    }
}

}  // namespace tolv
