/*
 * Takes a snapshot of both databases for the fault tests to compare. LeRetrato first reads the
 * main database in one transaction, for detail counts, orphans and the key counter, then the log
 * database in another, where it tallies audit rows by the key in their text. Total adds up one
 * such map.
 */
#include "tests/faults/retrato.h"

#include <regex>

#include "framework/data/firebird/database.h"
#include "tests/faults/sessao_gravacao.h"

namespace tolv::faults {

namespace fb = fw::data::fb;

Retrato LeRetrato(const DatabasePaths& paths, const std::string& usuarios) {
    Retrato r;
    {
        auto att = fb::Attachment::Connect({.database = paths.main});
        auto tr = att.StartTransaction();
        const fw::data::Params nome{{"P", std::string(kPrefixo)}};
        // The counts are subqueries, so an establishment without details still gives a row with 0.
        // Each key therefore stands in both maps, and a half-saved establishment shows up as a
        // wrong count rather than a missing entry.
        for (const auto& row : fb::Query(att, tr,
                                         "SELECT E.CD_ESTABELECIMENTO, "
                                         "(SELECT COUNT(*) FROM ZQ_ESTAB_CNAE C WHERE C.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO), "
                                         "(SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL R WHERE R.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO) "
                                         "FROM ZQ_ESTABELECIMENTO E WHERE E.NOME_FANTASIA STARTING WITH :P",
                                         nome)
                                   .rows) {
            r.atividades[row[0].AsInteger()] = int(row[1].AsInteger());
            r.tecnicos[row[0].AsInteger()] = int(row[2].AsInteger());
        }
        // Gives 0 for no row and for NULL, which is what MAX returns on an empty table.
        auto um = [&](const char* sql) {
            const auto p = fb::Query(att, tr, sql);
            return p.rows.empty() || p.rows[0][0].IsNull() ? int64_t(0) : p.rows[0][0].AsInteger();
        };
        // Counts orphans in the whole tables, not just those of the tests. RDB$DATABASE holds a
        // single row, so the sum comes back once.
        r.orfas = um("SELECT (SELECT COUNT(*) FROM ZQ_ESTAB_CNAE C WHERE NOT EXISTS (SELECT 1 FROM ZQ_ESTABELECIMENTO E "
                     "WHERE E.CD_ESTABELECIMENTO = C.CD_ESTABELECIMENTO)) + (SELECT COUNT(*) FROM ZQ_ESTAB_RESPONSAVEL R "
                     "WHERE NOT EXISTS (SELECT 1 FROM ZQ_ESTABELECIMENTO E WHERE E.CD_ESTABELECIMENTO = R.CD_ESTABELECIMENTO)) "
                     "FROM RDB$DATABASE");
        r.contador = um("SELECT ID FROM PK WHERE TABELA = 'ZQ_ESTABELECIMENTO'");
        r.maior_chave = um("SELECT MAX(CD_ESTABELECIMENTO) FROM ZQ_ESTABELECIMENTO");
    }
    auto att = fb::Attachment::Connect({.database = paths.log});
    auto tr = att.StartTransaction();
    static const std::regex chave("New PK: CD_ESTABELECIMENTO=([0-9]+)");
    for (const auto& row : fb::Query(att, tr,
                                     "SELECT TABELA, LOG FROM LOG WHERE ACAO = 'INCLUIU' AND USUARIO LIKE :U",
                                     {{"U", usuarios}})
                               .rows) {
        const std::string tabela = row[0].AsString();
        const std::string texto = row[1].AsString();
        std::smatch m;
        // Text without a new establishment key is skipped; "New PK: CD_ESTABELECIMENTO=42" counts
        // for key 42.
        if (!std::regex_search(texto, m, chave)) continue;
        const int64_t k = std::stoll(m[1]);
        // The detail tables are tallied by establishment too, so three audited activities of key
        // 42 make log_atividades[42] 3.
        if (tabela == "ZQ_ESTABELECIMENTO") ++r.log_estab[k];
        else if (tabela == "ZQ_ESTAB_CNAE") ++r.log_atividades[k];
        else if (tabela == "ZQ_ESTAB_RESPONSAVEL") ++r.log_tecnicos[k];
    }
    return r;
}

int Total(const std::map<int64_t, int>& m) {
    int n = 0;
    for (const auto& [k, v] : m) n += v;
    return n;
}

}  // namespace tolv::faults
