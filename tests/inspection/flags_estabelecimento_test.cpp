// Derived establishment flags against the demo CNAE catalogue.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/data/firebird/database.h"
#include "inspection/flags_estabelecimento.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;
using fw::data::Value;

constexpr int64_t kNovo = 900001;

class FlagsEstabelecimentoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_dbs = std::make_unique<testing::TestDatabases>(); }
    static void TearDownTestSuite() { s_dbs.reset(); }
    static std::unique_ptr<testing::TestDatabases> s_dbs;

    //! A new establishment whose stored flags are deliberately wrong.
    static void Estabelecimento(fb::Attachment& att, fb::Transaction& tr, int64_t codigo, const char* licenca,
                                const char* cadastro, const char* isento) {
        fb::Execute(att, tr,
                    "INSERT INTO ZQ_ESTABELECIMENTO (CD_ESTABELECIMENTO, NOME_FANTASIA, FLG_COMPLEXIDADE, FLG_LICENCA, "
                    "FLG_CADASTRO, FLG_ISENTO) VALUES (:C, 'TESTE', 'X', :L, :D, :I)",
                    {{"C", codigo}, {"L", licenca ? Value(licenca) : Value()}, {"D", cadastro ? Value(cadastro) : Value()},
                     {"I", isento ? Value(isento) : Value()}});
    }
    static void Atividade(fb::Attachment& att, fb::Transaction& tr, int64_t codigo, const char* cnae) {
        fb::Execute(att, tr, "INSERT INTO ZQ_ESTAB_CNAE (CD_ESTABELECIMENTO, CD_CNAE) VALUES (:C, :A)",
                    {{"C", codigo}, {"A", cnae}});
    }
    //! FLG_COMPLEXIDADE + FLG_LICENCA + FLG_CADASTRO + FLG_ISENTO, '-' for null.
    static std::string Guardados(fb::Attachment& att, fb::Transaction& tr, int64_t codigo) {
        const auto r = fb::Query(att, tr,
                                 "SELECT FLG_COMPLEXIDADE, FLG_LICENCA, FLG_CADASTRO, FLG_ISENTO FROM ZQ_ESTABELECIMENTO "
                                 "WHERE CD_ESTABELECIMENTO = :C",
                                 {{"C", codigo}});
        std::string out;
        for (const auto& v : r.rows.at(0)) out += v.IsNull() ? "-" : v.AsString();
        return out;
    }
};
std::unique_ptr<testing::TestDatabases> FlagsEstabelecimentoTest::s_dbs;

TEST_F(FlagsEstabelecimentoTest, FollowTheActivities) {
    // Demo catalogue: 4711-3/02 licence, high; 5611-2/01 licence, medium;
    // 4723-7/00 and 9602-5/01 registration, basic; 4761-0/01 nothing, not
    // classified; 9999-9/99 is in the catalogue with neither requirement nor
    // complexity.
    struct Caso {
        std::vector<const char*> atividades;
        std::string esperado;  // complexity, licence, registration, exemption
    };
    const Caso casos[] = {
        {{"4723-7/00", "4711-3/02"}, "ASS-"},  // complexities 1 and 3
        {{"4723-7/00", "5611-2/01"}, "MSS-"},  // 1 and 2; a licence and a registration
        {{"9602-5/01"}, "B-S-"},
        {{"5611-2/01"}, "MS--"},
        {{"4761-0/01"}, "N--S"},               // complexity 0 only: exempt
        {{"9999-9/99"}, "N--S"},               // a code without values adds to no count
        {{}, "N--S"},                          // no activity
    };
    {
        auto att = s_dbs->ConnectMain();
        auto tr = att.StartTransaction();
        fb::Execute(att, tr, "INSERT INTO ZQ_TBCNAE (CN_CODIGO, CN_DESCRI) VALUES ('9999-9/99', 'SEM VALORES')");
        tr.Commit();
    }
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.esperado);
        auto att = s_dbs->ConnectMain();
        auto tr = att.StartTransaction();
        Estabelecimento(att, tr, kNovo, "S", "S", nullptr);
        for (const char* a : caso.atividades) Atividade(att, tr, kNovo, a);
        const auto flags = RecalculaFlagsEstabelecimento(att, tr, kNovo);
        EXPECT_EQ(Guardados(att, tr, kNovo), caso.esperado);
        EXPECT_EQ(flags.complexidade, caso.esperado[0]);
        EXPECT_EQ(flags.isento, caso.esperado[3] == 'S');
    }
}

TEST_F(FlagsEstabelecimentoTest, DeletingTheLastLicensedActivityExempts) {
    auto att = s_dbs->ConnectMain();
    auto tr = att.StartTransaction();
    Estabelecimento(att, tr, kNovo, nullptr, nullptr, "S");
    Atividade(att, tr, kNovo, "5611-2/01");
    Atividade(att, tr, kNovo, "4761-0/01");
    RecalculaFlagsEstabelecimento(att, tr, kNovo);
    EXPECT_EQ(Guardados(att, tr, kNovo), "MS--");
    fb::Execute(att, tr, "DELETE FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = :C AND CD_CNAE = '5611-2/01'",
                {{"C", kNovo}});
    RecalculaFlagsEstabelecimento(att, tr, kNovo);
    EXPECT_EQ(Guardados(att, tr, kNovo), "N--S");
}

TEST_F(FlagsEstabelecimentoTest, ExemptionOfEveryEstablishmentIsRewrittenOnlyWhereItChanges) {
    auto att = s_dbs->ConnectMain();
    auto tr = att.StartTransaction();
    // Three establishments outside the save whose exemption disagrees with
    // their flags (one with a value older data may hold), and the one being saved.
    Estabelecimento(att, tr, kNovo + 1, nullptr, nullptr, nullptr);
    Estabelecimento(att, tr, kNovo + 2, "S", nullptr, "S");
    Estabelecimento(att, tr, kNovo + 3, nullptr, nullptr, "N");
    tr.Commit();

    tr = att.StartTransaction();
    Estabelecimento(att, tr, kNovo, nullptr, nullptr, nullptr);
    Atividade(att, tr, kNovo, "4711-3/02");
    RecalculaFlagsEstabelecimento(att, tr, kNovo);
    EXPECT_EQ(Guardados(att, tr, kNovo + 1), "X--S");
    EXPECT_EQ(Guardados(att, tr, kNovo + 2), "XS--");
    EXPECT_EQ(Guardados(att, tr, kNovo + 3), "X--S");
    // Every other establishment was already right and keeps the record
    // version it had: only the saved one and the three fixed ones are new here.
    const auto escritos = fb::Query(att, tr,
                                    "SELECT CD_ESTABELECIMENTO FROM ZQ_ESTABELECIMENTO WHERE RDB$RECORD_VERSION = "
                                    "CURRENT_TRANSACTION ORDER BY 1");
    ASSERT_EQ(escritos.rows.size(), 4u);
    EXPECT_EQ(escritos.rows[0][0].AsInteger(), kNovo);
    EXPECT_EQ(escritos.rows[3][0].AsInteger(), kNovo + 3);
    tr.Rollback();

    // Inside the caller's transaction: a rolled-back save leaves the old flags.
    tr = att.StartTransaction();
    EXPECT_EQ(Guardados(att, tr, kNovo + 1), "X---");
    fb::Execute(att, tr, "DELETE FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO IN (:A, :B, :C)",
                {{"A", kNovo + 1}, {"B", kNovo + 2}, {"C", kNovo + 3}});
    tr.Commit();
}

TEST_F(FlagsEstabelecimentoTest, AFailingUpdateFailsTheSave) {
    // Another session holds the establishment's row: the update cannot be
    // written and the recomputation throws instead of leaving stale flags.
    auto outra = s_dbs->ConnectMain();
    auto tr_outra = outra.StartTransaction();
    fb::Execute(outra, tr_outra, "UPDATE ZQ_ESTABELECIMENTO SET TEL = TEL WHERE CD_ESTABELECIMENTO = 1");

    auto att = s_dbs->ConnectMain();
    auto tr = att.StartTransaction({.wait = false});
    fb::Execute(att, tr, "DELETE FROM ZQ_ESTAB_CNAE WHERE CD_ESTABELECIMENTO = 1");
    EXPECT_THROW(RecalculaFlagsEstabelecimento(att, tr, 1), fb::DatabaseError);
    tr.Rollback();
    tr_outra.Rollback();
}

}  // namespace
}  // namespace tolv
