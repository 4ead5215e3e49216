// The inspection table classes against the real schema and demo data of db/.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/firebird/database.h"
#include "inspection/classes/classes_zq_cnae_proc.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/classes/classes_zq_visitas.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::Params;

// One row of expectations for a table class, read by the text, schema and provider flag tests.
// `cls` is a reference, so the object behind it has to live as long as the static table that holds
// the row.
struct ClasseZq {
    const char* nome;
    const TClasse_Base& cls;
    std::vector<int> numeros;  //!< the statements it lists
    bool mssql;                //!< also answers "MSSQL" (same texts)
    int chaves;                //!< key columns of its provider flags
    int descricoes;            //!< joined columns never written
};

// Built on first use and kept for the whole run, so references into it stay valid. A class added
// here also changes the count asserted in the text test, and each statement it lists beyond 0, 1
// and 9 needs a row in the table of keyed cases. Reading one row: TZq_producao lists 0, 1, 2, 3
// and 9, does not answer "MSSQL", has two key columns and eleven joined ones.
const std::vector<ClasseZq>& Classes() {
    static const std::vector<ClasseZq> all = {
        {"TZq_estabelecimento", Classe<TZq_estabelecimento>(), {0, 1, 2, 3, 9}, true, 1, 5},
        {"TZq_estab_cnae", Classe<TZq_estab_cnae>(), {0, 1, 2, 3, 9}, false, 2, 3},
        {"TZq_estab_responsavel", Classe<TZq_estab_responsavel>(), {0, 1, 2, 3, 9}, true, 2, 1},
        {"TZq_responsaveis", Classe<TZq_responsaveis>(), {0, 1, 2, 3, 4, 9}, true, 1, 0},
        {"TZq_tbcnae", Classe<TZq_tbcnae>(), {0, 1, 2, 3, 9}, true, 1, 2},
        {"TZq_tbprov", Classe<TZq_tbprov>(), {0, 1, 2, 3, 9}, true, 1, 0},
        {"TZq_tbvior", Classe<TZq_tbvior>(), {0, 1, 2, 3, 9}, true, 1, 0},
        {"TZq_tbvifi", Classe<TZq_tbvifi>(), {0, 1, 2, 3, 9}, true, 1, 0},
        {"TZq_tbesea", Classe<TZq_tbesea>(), {0, 1, 2, 9}, true, 1, 0},
        {"TZq_tbesnj", Classe<TZq_tbesnj>(), {0, 1, 2, 9}, true, 1, 0},
        {"TZq_tbproc", Classe<TZq_tbproc>(), {0, 1, 2, 3, 9}, false, 1, 3},
        {"TZq_agenda_visita", Classe<TZq_agenda_visita>(), {0, 1, 2, 9}, true, 1, 4},
        {"TZq_agenda_finalidade", Classe<TZq_agenda_finalidade>(), {0, 1, 2, 9}, true, 2, 1},
        {"TZq_visitas", Classe<TZq_visitas>(), {0, 1, 2, 3, 9}, false, 2, 3},
        {"TZq_visita_finalidade", Classe<TZq_visita_finalidade>(), {0, 1, 2, 9}, true, 3, 1},
        {"TZq_visita_providencia", Classe<TZq_visita_providencia>(), {0, 1, 2, 9}, true, 3, 1},
        {"TZq_Visitas_Prof", Classe<TZq_Visitas_Prof>(), {0, 1, 2, 9}, false, 3, 1},
        {"TZq_producao", Classe<TZq_producao>(), {0, 1, 2, 3, 9}, false, 2, 11},
    };
    return all;
}

// Finds a row by the text of its name, ignoring no difference in case: "TZq_Visitas_Prof" is
// spelled with capitals where its neighbours are not.
const ClasseZq& Achar(std::string_view nome) {
    for (const auto& c : Classes())
        if (c.nome == nome) return c;
    // A misspelled name in a case table ends the test with an exception instead of passing
    // unnoticed.
    throw std::logic_error("no class " + std::string(nome));
}

// Keeps the select order, so comparing two results checks the position of the columns as well as
// their names.
std::vector<std::string> Nomes(const std::vector<fb::ColumnInfo>& colunas) {
    std::vector<std::string> out;
    for (const auto& c : colunas) out.push_back(c.def.name);
    return out;
}

//! One demo database for the whole suite: the tests only read, or write in
//! a transaction that is rolled back.
class ZqTableClasses : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The tests share this database, so what one of
    // them commits is visible to those after it.
    static void SetUpTestSuite() { s_dbs = std::make_unique<testing::TestDatabases>(); }
    static void TearDownTestSuite() { s_dbs.reset(); }
    static std::unique_ptr<testing::TestDatabases> s_dbs;
};
std::unique_ptr<testing::TestDatabases> ZqTableClasses::s_dbs;

// Needs no database, only the statement texts, so it is a plain TEST under a suite name of its
// own; googletest does not allow TEST and TEST_F to share one.
TEST(ZqTableClassesText, AnswerOnlyTheirNumbersAndDatabaseKinds) {
    // Guards against a row being dropped from the table, which would otherwise just shrink the
    // loops below.
    ASSERT_EQ(Classes().size(), 18u);
    for (const auto& c : Classes()) {
        SCOPED_TRACE(c.nome);
        // The range goes past both ends of the listed numbers and through the gaps between them.
        // TZq_tbesea lists 0, 1, 2 and 9, so -1, 3 to 8 and 10 to 12 must all give an empty text.
        for (int n = -1; n <= 12; ++n) {
            const bool listed = std::count(c.numeros.begin(), c.numeros.end(), n) > 0;
            // Inside this loop `fb` is the statement text and hides the namespace alias of the
            // same name.
            const std::string fb = c.cls.Get_SQL(TipoBanco, n);
            // Checks both directions: a listed number must have a text, and a number that is not
            // listed must have none.
            EXPECT_EQ(fb.empty(), !listed) << n;
            // For a class that answers "MSSQL" the text must be identical, which for unlisted
            // numbers means empty on both sides. For the others it is empty for every number.
            EXPECT_EQ(c.cls.Get_SQL("MSSQL", n), c.mssql ? fb : std::string()) << n;
            for (std::string_view outro : {"fb", "ORACLE", ""}) {
                EXPECT_EQ(c.cls.Get_SQL(outro, n), "") << n << outro;
            }
        }
        EXPECT_EQ(c.cls.Get_SQL(TipoBanco, 9), c.cls.Get_SQL(TipoBanco, 0));  // the list is the base statement
        // None of these classes supplies a report statement, so the call has to end in the base
        // class's error.
        EXPECT_THROW(c.cls.Get_SQLRel(TipoBanco, {}), AbstractError);
    }
    EXPECT_EQ(Classe<TZq_tbesea>().Get_SQL(TipoBanco, 9), "SELECT * FROM ZQ_TBESEA");
    // The search is the base statement with a condition appended, so statement 0 of this class
    // must stay a text that a WHERE can follow. The comparison is exact, trailing space included.
    EXPECT_EQ(Classe<TZq_tbproc>().Get_SQL(TipoBanco, 3),
              Classe<TZq_tbproc>().Get_SQL(TipoBanco, 0) + " WHERE P.PR_DESCRI LIKE :PR_DESCRI ");
}

// Works in three steps: statements 0 and 1 of every class, then the keyed statements with real
// keys, then a check that no keyed statement was left out. Running them is what exposes a wrong
// table, column or parameter name, which the text test cannot see.
TEST_F(ZqTableClasses, EveryStatementRunsAgainstTheSchema) {
    auto att = s_dbs->ConnectMain();
    auto tr = att.StartTransaction();

    // Statement 1 is the empty shape of statement 0, joined columns included.
    for (const auto& c : Classes()) {
        SCOPED_TRACE(c.nome);
        fb::Statement base(att, tr, c.cls.Get_SQL(TipoBanco, 0));
        fb::Statement vazio(att, tr, c.cls.Get_SQL(TipoBanco, 1));
        // Datasets take their fields from statement 1, so a column added to statement 0 alone
        // would have no field there.
        EXPECT_EQ(Nomes(vazio.Columns()), Nomes(base.Columns()));
        EXPECT_TRUE(vazio.FetchAll().rows.empty());
        EXPECT_FALSE(base.FetchAll().rows.empty());  // the demo fills every table
    }

    // The keyed statements with demo keys: establishment 1 (a supermarket
    // with three activities), visit 1 of unit 2 (made from schedule entry
    // recorded first), production entry 1 of unit 2.
    const auto visita = fb::Query(att, tr, "SELECT FIRST 1 CD_VISITA, CD_ESTABELECIMENTO, CD_AGENDA FROM ZQ_VISITAS "
                                           "WHERE CD_UNIDADE = 2 AND CD_VISITA = 1");
    // The keys below are read from row 0, so the test stops here if the demo visit is absent.
    ASSERT_EQ(visita.rows.size(), 1u);
    const auto estab_visitado = visita.rows[0][1];
    const auto agenda = visita.rows[0][2];
    // Without an ORDER BY any link row may come back, so the cases built on it expect at least one
    // row for the establishment and exactly one for the full key.
    const auto tecnico = fb::Query(att, tr, "SELECT FIRST 1 CD_ESTABELECIMENTO, CD_RESPONSAVEL FROM ZQ_ESTAB_RESPONSAVEL");
    ASSERT_EQ(tecnico.rows.size(), 1u);
    const auto responsavel = fb::Query(att, tr, "SELECT CPF FROM ZQ_RESPONSAVEIS WHERE CD_RESPONSAVEL = :C",
                                       {{"C", tecnico.rows[0][1]}});

    // `params` does double duty: its values are bound to the statement, and its names are the
    // complete set of parameters the statement must declare.
    struct Caso {
        const char* classe;
        int numero;
        Params params;
        int linhas;  // exact count; -1: at least one
    };
    // A case that expects 0 rows still proves that the statement prepares, runs and takes these
    // parameters: "none" matches no document, and visit 999999 is not in the demo data. The other
    // exact counts depend on the demo data and change with it.
    const Caso casos[] = {
        {"TZq_estabelecimento", 2, {{"CD_ESTABELECIMENTO", 1}}, 1},
        {"TZq_estabelecimento", 3, {{"CNPJ", "none"}, {"CPF", "none"}}, 0},
        {"TZq_estab_cnae", 2, {{"CD_ESTABELECIMENTO", 1}}, 3},
        {"TZq_estab_cnae", 3, {{"CD_ESTABELECIMENTO", 1}, {"CD_CNAE", "4711-3/02"}}, 1},
        {"TZq_estab_responsavel", 2, {{"CD_ESTABELECIMENTO", tecnico.rows[0][0]}}, -1},
        {"TZq_estab_responsavel", 3,
         {{"CD_ESTABELECIMENTO", tecnico.rows[0][0]}, {"CD_RESPONSAVEL", tecnico.rows[0][1]}}, 1},
        {"TZq_responsaveis", 2, {{"CD_RESPONSAVEL", tecnico.rows[0][1]}}, 1},
        {"TZq_responsaveis", 3, {{"CPF", responsavel.rows.at(0)[0]}}, 1},
        {"TZq_responsaveis", 4, {{"NOME", "%"}}, -1},
        {"TZq_tbcnae", 2, {{"CN_CODIGO", "4722-9/01"}}, 1},
        {"TZq_tbcnae", 3, {{"CN_DESCRI", "%AÇOUGUES%"}}, 1},
        {"TZq_tbprov", 2, {{"PV_CODIGO", 3}}, 1},
        {"TZq_tbprov", 3, {{"PV_DESCRI", "%INTERDIÇÃO%"}}, 2},
        {"TZq_tbvior", 2, {{"OR_CODIGO", 1}}, 1},
        {"TZq_tbvior", 3, {{"OR_DESCRI", "%DENÚNCIA%"}}, 1},
        {"TZq_tbvifi", 2, {{"FI_CODIGO", 1}}, 1},
        {"TZq_tbvifi", 3, {{"FI_DESCRI", "%ALVARÁ%"}}, 2},
        {"TZq_tbesea", 2, {{"EF_CODIGO", 3}}, 1},
        {"TZq_tbesnj", 2, {{"NJ_CODIGO", 2062}}, 1},
        {"TZq_tbproc", 2, {{"PR_CODIGO", 1}}, 1},
        {"TZq_tbproc", 3, {{"PR_DESCRI", "%DENÚNCIA%"}}, 2},
        {"TZq_agenda_visita", 2, {{"CD_AGENDA", agenda}}, 1},
        {"TZq_agenda_finalidade", 2, {{"CD_AGENDA", agenda}}, -1},
        {"TZq_visitas", 2, {{"CD_UNIDADE", 2}, {"CD_VISITA", 1}}, 1},
        {"TZq_visitas", 3, {{"CD_UNIDADE", 2}, {"CD_ESTABELECIMENTO", estab_visitado}}, -1},
        {"TZq_visita_finalidade", 2, {{"CD_UNIDADE", 2}, {"CD_VISITA", 1}}, -1},
        {"TZq_visita_providencia", 2, {{"CD_UNIDADE", 2}, {"CD_VISITA", 999999}}, 0},
        {"TZq_Visitas_Prof", 2, {{"CD_UNIDADE", 2}, {"CD_VISITA", 999999}}, 0},
        {"TZq_producao", 2, {{"CD_UNIDADE", 2}, {"CD_VISITA", 1}}, -1},
        {"TZq_producao", 3, {{"CD_UNIDADE", 2}, {"NPRODUCAO", 1}}, 1},
    };
    std::set<std::pair<std::string, int>> cobertos;
    for (const auto& caso : casos) {
        const auto& c = Achar(caso.classe);
        const std::string sql = c.cls.Get_SQL(TipoBanco, caso.numero);
        SCOPED_TRACE(std::string(caso.classe) + " " + std::to_string(caso.numero) + ": " + sql);
        // A number the class does not answer would otherwise reach the database as an empty
        // statement.
        ASSERT_FALSE(sql.empty());
        fb::Statement st(att, tr, sql);
        std::vector<std::string> esperados;
        for (const auto& [nome, valor] : caso.params.Items()) esperados.push_back(nome);
        auto nomes = st.ParamNames();
        std::sort(nomes.begin(), nomes.end());
        // Both lists are sorted because only the set of names matters, not the order in which the
        // statement mentions them. Statement 3 of TZq_estabelecimento must give exactly CNPJ and
        // CPF.
        std::sort(esperados.begin(), esperados.end());
        EXPECT_EQ(nomes, esperados);
        const auto linhas = static_cast<int>(st.FetchAll(caso.params).rows.size());
        if (caso.linhas >= 0) {
            EXPECT_EQ(linhas, caso.linhas);
        } else {
            EXPECT_GT(linhas, 0);
        }
        cobertos.insert({caso.classe, caso.numero});
    }
    // Every listed statement beyond 0, 1 and 9 is in the table above.
    for (const auto& c : Classes())
        for (int n : c.numeros)
            if (n != 0 && n != 1 && n != 9) {
                // 0 and 1 ran in the first loop, and 9 has the same text as 0, as the text test
                // checks. Removing the row for TZq_responsaveis 4, for example, would fail here.
                EXPECT_TRUE(cobertos.count({c.nome, n})) << c.nome << " " << n;
            }
}

TEST_F(ZqTableClasses, DescriptionSearchComparesTheStoredText) {
    auto att = s_dbs->ConnectMain();
    auto tr = att.StartTransaction();
    // The registry passes "%" + upper-cased text + "%"; the column is not
    // upper-cased, so a description stored in mixed case is not found.
    const auto achados =
        fb::Query(att, tr, Classe<TZq_tbprov>().Get_SQL(TipoBanco, 3), {{"PV_DESCRI", "%ORIENTAÇÃO%"}});
    // Exactly one row, although the table holds a second description that differs in case; the
    // count at the end confirms that this second row exists, so the search really skipped it.
    ASSERT_EQ(achados.rows.size(), 1u);
    EXPECT_EQ(achados.rows[0][1].AsString(), "ORIENTAÇÃO TÉCNICA");
    const auto misto = fb::Query(att, tr, "SELECT COUNT(*) FROM ZQ_TBPROV WHERE PV_DESCRI LIKE 'Orientação%'");
    EXPECT_EQ(misto.rows[0][0].AsInteger(), 1);
}

// Adds a production row whose procedure code has no match and expects all three ways of reading
// production to leave it out: by its own key, by visit and in the full list.
TEST_F(ZqTableClasses, ProductionWhoseProcedureIsGoneIsNotListed) {
    auto att = s_dbs->ConnectMain();
    // A database the references were never added to may hold such rows.
    att.ExecuteImmediate("ALTER TABLE ZQ_PRODUCAO DROP CONSTRAINT FK_ZQ_PRODUCAO_PROC");
    // Started after the constraint is gone, so the insert below is not refused for its unknown
    // procedure.
    auto tr = att.StartTransaction();
    fb::Execute(att, tr,
                "INSERT INTO ZQ_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCEDIMENTO, QTD, CD_VISITA) "
                "VALUES (2, 900001, CURRENT_DATE, 99999, 1, 1)");
    const auto& prod = Classe<TZq_producao>();
    // The empty result comes from the join, since the key matches the row just inserted in the
    // same transaction.
    EXPECT_TRUE(fb::Query(att, tr, prod.Get_SQL(TipoBanco, 3), {{"CD_UNIDADE", 2}, {"NPRODUCAO", 900001}}).rows.empty());
    for (const auto& linha : fb::Query(att, tr, prod.Get_SQL(TipoBanco, 2), {{"CD_UNIDADE", 2}, {"CD_VISITA", 1}}).rows)
        EXPECT_NE(linha[1].AsInteger(), 900001);
    const auto total = fb::Query(att, tr, "SELECT COUNT(*) FROM ZQ_PRODUCAO").rows[0][0].AsInteger();
    // The plain count includes the inserted row and the list does not. With 40 demo rows the count
    // is 41 and the list must have 40, which also requires every demo row to have its procedure.
    EXPECT_EQ(static_cast<int64_t>(fb::Query(att, tr, prod.Get_SQL(TipoBanco, 0)).rows.size()), total - 1);
}

//! A closed dataset with fields shaped like statement 1 of `cls`.
void Formato(fb::Attachment& att, fb::Transaction& tr, const TClasse_Base& cls, ClientDataSet& cds) {
    // Only the field definitions are taken from the result. They have to be in place before
    // AddFields is called on the dataset.
    cds.SetFieldDefs(fb::Query(att, tr, cls.Get_SQL(TipoBanco, 1)).fields);
    TClasse_Base::AddFields(cds);
}

// Sorts each field of each class into key, never written or ordinary, and compares the first two
// counts with the class table. For TZq_visitas that is 2 keys and 3 joined columns, with
// everything else ordinary.
TEST_F(ZqTableClasses, ProviderFlagsWriteOnlyTheTablesOwnColumns) {
    auto att = s_dbs->ConnectMain();
    auto tr = att.StartTransaction();
    using fw::data::pfInKey;
    using fw::data::pfInUpdate;
    using fw::data::pfInWhere;
    for (const auto& c : Classes()) {
        SCOPED_TRACE(c.nome);
        ClientDataSet cds;
        Formato(att, tr, c.cls, cds);
        c.cls.SetProviderFlags(cds);  // fails when a named column is missing
        int chaves = 0, nenhum = 0;
        for (int i = 0; i < cds.FieldCount(); ++i) {
            const auto flags = cds.Fields(i).ProviderFlags();
            // A key column must carry exactly these three flags; one with only some of them falls
            // to the last branch and fails there.
            if (flags == (pfInUpdate | pfInWhere | pfInKey)) {
                ++chaves;
            } else if (flags == 0) {
                ++nenhum;
            } else {
                // An ordinary column is written but takes no part in finding the row, so pfInWhere
                // is accepted on key columns only.
                EXPECT_EQ(flags, pfInUpdate) << cds.Fields(i).Name();
            }
        }
        EXPECT_EQ(chaves, c.chaves);
        EXPECT_EQ(nenhum, c.descricoes);
    }
    // The technician's columns other than NOME stay writable.
    ClientDataSet tecnicos;
    Formato(att, tr, Classe<TZq_estab_responsavel>(), tecnicos);
    Classe<TZq_estab_responsavel>().SetProviderFlags(tecnicos);
    EXPECT_EQ(tecnicos.FieldByName("CPF").ProviderFlags(), pfInUpdate);
    EXPECT_EQ(tecnicos.FieldByName("NOME").ProviderFlags(), 0);
    // A dataset not made from the class's statements lacks a named column.
    ClientDataSet outro;
    Formato(att, tr, Classe<TZq_tbprov>(), outro);
    EXPECT_ANY_THROW(Classe<TZq_tbvior>().SetProviderFlags(outro));
}

// Each case checks one field after SetFieldsProperties, covering captions, input masks, the
// required mark and sizes.
TEST_F(ZqTableClasses, DisplayTablesSetCaptionsMasksAndSizes) {
    auto att = s_dbs->ConnectMain();
    auto tr = att.StartTransaction();
    // A `tamanho` of 0 means the size is not compared, as for CD_ESTABELECIMENTO and the date and
    // time fields.
    struct Caso {
        const char* classe;
        const char* campo;
        const char* titulo;
        const char* mascara;
        bool obrigatorio;
        int tamanho;
    };
    // In the masks a doubled backslash is one character of the real text, so the CEP mask reads
    // 99999\-999;1;_ at run time. AGENTE shows the untouched state: its caption is the field name
    // and its mask is empty.
    const Caso casos[] = {
        {"TZq_Visitas_Prof", "CD_AGENTE", "CD_AGENTE", "", true, 2},
        {"TZq_Visitas_Prof", "AGENTE", "AGENTE", "", false, 60},  // not in the table: untouched
        {"TZq_estabelecimento", "CNPJ", "CNPJ", "!99.999.999/9999-99;1;_", false, 20},
        {"TZq_estabelecimento", "TEL", "Telefone", "!\\(999\\)9999-9999;1;_", false, 14},
        {"TZq_estabelecimento", "CEP", "CEP", "99999\\-999;1;_", false, 10},
        {"TZq_estabelecimento", "CD_ESTABELECIMENTO", "Código", "", true, 0},
        {"TZq_estabelecimento", "BAIRRO", "Bairro", "", false, 60},  // the district class's DESCRICAO
        {"TZq_estabelecimento", "MUNICIPIO", "Município", "", false, 40},
        {"TZq_estabelecimento", "UF", "UF", "", false, 2},
        {"TZq_estab_cnae", "CD_CNAE", "Código Atividade", "", true, 9},
        {"TZq_estab_cnae", "CD_CEVS", "CEVS", "!999999999-999-999999-9-9;1;_", false, 30},
        {"TZq_producao", "CD_AGENTE", "Cód. Agente", "", false, 7},
        {"TZq_producao", "DATA", "Data", "!99/99/9999;1;_", true, 0},
        {"TZq_agenda_visita", "HR_VISITA", "Hora", "!99:99;1;_", false, 0},
        {"TZq_tbprov", "PV_DESCRI", "Descrição", "", false, 100},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.classe) + "." + caso.campo);
        const auto& cls = Achar(caso.classe).cls;
        // A new dataset for each case, so no property set for one class can carry over to the
        // next.
        ClientDataSet cds;
        Formato(att, tr, cls, cds);
        cls.SetFieldsProperties(cds);
        const auto& f = cds.FieldByName(caso.campo);
        EXPECT_EQ(f.DisplayLabel(), caso.titulo);
        EXPECT_EQ(f.EditMask(), caso.mascara);
        EXPECT_EQ(f.Required(), caso.obrigatorio);
        if (caso.tamanho) {
            EXPECT_EQ(f.Size(), caso.tamanho);
        }
    }
}

}  // namespace
}  // namespace tolv
