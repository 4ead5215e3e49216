// The references between the main database's tables: a fresh database has
// them all, and db/add_references.sql gives an existing one the same set,
// listing the rows that point at nothing instead of failing on them.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "framework/data/firebird/script.h"
#include "tests/support/firebird_server.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;

//! Each foreign key as "name: table(column, ...) -> the parent's key".
std::set<std::string> Referencias(const std::string& banco) {
    auto att = fb::Attachment::Connect({.database = banco});
    auto tr = att.StartTransaction({.read_only = true});
    // The join with the index segments returns one row per key column, and sorting by constraint
    // name and field position keeps those columns in key order. Names in the system tables are
    // padded with blanks, so without TRIM the texts would not match.
    const auto linhas = fb::Query(att, tr,
                                  "SELECT TRIM(RC.RDB$CONSTRAINT_NAME), TRIM(RC.RDB$RELATION_NAME), "
                                  "TRIM(S.RDB$FIELD_NAME), TRIM(R.RDB$CONST_NAME_UQ) FROM RDB$RELATION_CONSTRAINTS RC "
                                  "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                                  "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
                                  "WHERE RC.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' ORDER BY 1, S.RDB$FIELD_POSITION")
                            .rows;
    struct Ref {
        std::string tabela, colunas, pai;
    };
    // Gathers the rows of one constraint. FK_ZQ_PRODUCAO_VISITA arrives twice, with CD_UNIDADE and
    // then CD_VISITA, and its columns become "CD_UNIDADE, CD_VISITA". Table and parent repeat on
    // both rows, so overwriting them changes nothing.
    std::map<std::string, Ref> por_nome;
    for (const auto& l : linhas) {
        Ref& r = por_nome[l[0].AsString()];
        r.tabela = l[1].AsString();
        r.colunas += (r.colunas.empty() ? "" : ", ") + l[2].AsString();
        r.pai = l[3].AsString();
    }
    std::set<std::string> out;
    for (const auto& [nome, r] : por_nome) out.insert(nome + ": " + r.tabela + "(" + r.colunas + ") -> " + r.pai);
    return out;
}

// The change must be committed, because the script runs in another process with its own
// connection.
void Executa(const std::string& banco, const std::string& sql) {
    auto att = fb::Attachment::Connect({.database = banco});
    auto tr = att.StartTransaction();
    fb::Execute(att, tr, sql);
    tr.Commit();
}

// Orphans are reported in the script's output and not by its exit status, so the status must be 0
// even when some keys are left out, and the caller searches the returned text.
std::string AdicionaReferencias(const std::string& banco) {
    int status = 0;
    const std::string saida = testing::RunProgram(
        {"isql-fb", "-q", "-ch", "UTF8", "-i", testing::SchemaDir() + "/add_references.sql", banco}, {"ISC_USER=SYSDBA"},
        status);
    EXPECT_EQ(status, 0) << saida;
    return saida;
}

TEST(ReferenciasBanco, AnExistingDatabaseGetsTheFreshOnesReferencesOnceItsOrphansAreMended) {
    const testing::TestDatabases nova;
    const std::set<std::string> esperadas = Referencias(nova.Paths().main);
    // Stops the test if the reference set is off, since the later comparisons are measured against
    // it.
    ASSERT_EQ(esperadas.size(), 38u);
    EXPECT_TRUE(esperadas.count("FK_ZQ_PRODUCAO_PROC: ZQ_PRODUCAO(CD_PROCEDIMENTO) -> PK_ZQ_TBPROC"));
    EXPECT_TRUE(esperadas.count("FK_ZQ_PRODUCAO_VISITA: ZQ_PRODUCAO(CD_UNIDADE, CD_VISITA) -> PK_ZQ_VISITAS"));

    // A database made before the references, with the demo set and two kinds of orphan.
    const testing::TempFolder pasta;
    const std::string antiga = pasta.File("antiga.fdb");
    {
        auto att = testing::CreateEmptyDatabase(antiga);
        for (const char* s : {"main.sql", "main_health.sql", "main_inspection.sql", "demo_main.sql",
                              "demo_main_inspection.sql"})
            fb::RunScriptFile(att, testing::SchemaDir() + "/" + s);
    }
    EXPECT_TRUE(Referencias(antiga).empty());
    // With no foreign key declared yet, the delete is accepted and leaves production rows pointing
    // at procedure 1, which the script lists as [1].
    Executa(antiga, "DELETE FROM ZQ_TBPROC WHERE PR_CODIGO = 1");
    // An empty string is a value, so a foreign key would look for its parent; NULL would be
    // exempt. The script shows this one as [].
    Executa(antiga, "UPDATE RUAS SET CD_BAIRRO = '' WHERE CD_LOGRADOURO = 1");

    const std::string saida = AdicionaReferencias(antiga);
    for (const char* t : {"órfã em ZQ_PRODUCAO (CD_PROCEDIMENTO)", "[1]", "órfã em RUAS (CD_BAIRRO)", "[]",
                          "NÃO declarada: linhas órfãs"})
        EXPECT_NE(saida.find(t), std::string::npos) << t << "\n" << saida;
    std::set<std::string> sem_orfas = esperadas;
    // The colon closes the constraint's name, so a longer name with the same beginning stays in
    // the set.
    std::erase_if(sem_orfas, [](const std::string& r) {
        return r.starts_with("FK_ZQ_PRODUCAO_PROC:") || r.starts_with("FK_RUAS_BAIRRO:");
    });
    EXPECT_EQ(Referencias(antiga), sem_orfas);

    // Mended, run again: the two left out are declared, the others passed over.
    Executa(antiga, "INSERT INTO ZQ_TBPROC (PR_CODIGO, PR_DESCRI) VALUES (1, 'DE VOLTA')");
    // Clearing the column is enough to mend these rows, as a NULL reference needs no parent.
    Executa(antiga, "UPDATE RUAS SET CD_BAIRRO = NULL WHERE CD_BAIRRO = ''");
    const std::string de_novo = AdicionaReferencias(antiga);
    EXPECT_EQ(de_novo.find("NÃO declarada"), std::string::npos) << de_novo;
    EXPECT_NE(de_novo.find("já declarada"), std::string::npos) << de_novo;
    EXPECT_EQ(Referencias(antiga), esperadas);
}

}  // namespace
}  // namespace tolv
