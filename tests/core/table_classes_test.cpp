/*
 * Checks the SQL texts and the field settings that the table classes hand out. Classe<T>() gives
 * the shared object of a class, and its Get_SQL picks a text by database kind and number, an empty
 * text meaning that there is none. The first test compares texts, and the next two run them inside
 * a transaction on test databases, so a text that does not fit the schema fails here. The last
 * test needs no database: it applies display settings and provider flags to datasets built in
 * memory.
 */
#include <gtest/gtest.h>

#include "core/classe_pk.h"
#include "core/classe_rdbdatabase.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;
using fw::data::Params;

TEST(TableClasses, PkStatementsAndKinds) {
    const auto& pk = Classe<TPk>();
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 0), "SELECT * FROM PK");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 1), "SELECT * FROM PK WHERE TABELA IS NULL");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 2), "SELECT * FROM PK WHERE TABELA = :TABELA");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 3), "SELECT ID FROM PK WHERE TABELA = :TABELA");
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 9), "SELECT * FROM PK");
    // Numbers need not be contiguous: 4 has no text although 3 and 9 do.
    EXPECT_EQ(pk.Get_SQL(TipoBanco, 4), "");
    EXPECT_EQ(pk.Get_SQL("fb", 3), pk.Get_SQL(TipoBanco, 3));  // the key-counter class ignores the kind
    EXPECT_EQ(pk.Get_SQL("MSSQL", 0), "SELECT * FROM PK");
    // The class has no related-table statement of its own, so the call ends in the base class's
    // error.
    EXPECT_THROW(pk.Get_SQLRel(TipoBanco, {}), AbstractError);
    EXPECT_EQ(&Classe<TPk>(), &pk);  // one object per class

    const auto& rdb = Classe<TRdbdatabase>();
    // Unlike the counter class, this one answers only for the kind in TipoBanco. Its numbers run
    // from 1 to 15, so 0 and 16 give nothing.
    EXPECT_EQ(rdb.Get_SQL("fb", 9), "");
    EXPECT_EQ(rdb.Get_SQL("MSSQL", 9), "");
    EXPECT_EQ(rdb.Get_SQL(TipoBanco, 0), "");
    EXPECT_EQ(rdb.Get_SQL(TipoBanco, 16), "");
    EXPECT_EQ(rdb.Get_SQL(TipoBanco, 9), "SELECT CURRENT_TIMESTAMP AS DATA FROM RDB$DATABASE ");
    // RDB$DATABASE has exactly one row, so casting nulls over it yields one empty record whose
    // columns have the wanted types and sizes.
    EXPECT_EQ(rdb.Get_SQL(TipoBanco, 7),
              "SELECT CAST(NULL AS VARCHAR(11)) AS REQUISICAO, CAST(NULL AS VARCHAR(10)) AS EXAME, "
              "CAST(NULL AS VARCHAR(30)) AS RESULTADO FROM RDB$DATABASE ");
    // This one decides only by whether the text is empty: X gets AND although it has no WHERE. It
    // also adds no space at the end, which the caller has to supply.
    EXPECT_EQ(TClasse_Base::FiltroSQL(""), " WHERE");
    EXPECT_EQ(TClasse_Base::FiltroSQL("X"), "X AND");
}

TEST(TableClasses, StatementsRunAgainstTheSchema) {
    testing::TestDatabases dbs;
    auto att = dbs.ConnectMain();
    auto tr = att.StartTransaction();
    // The row is not committed. The queries below see it because they run in the same transaction.
    fb::Execute(att, tr, "INSERT INTO PK (TABELA, ID) VALUES ('RUAS', 7)");

    // The class is held by reference, which works because Classe returns an object that outlives
    // the table.
    struct Case {
        const TClasse_Base& cls;
        int numero;
        Params params;
        int rows;     // -1: any number
        int columns;  // -1: any number
    };
    const auto& pk = Classe<TPk>();
    const auto& rdb = Classe<TRdbdatabase>();
    // The counts follow from the texts: number 1 of pk asks for a null TABELA and finds none, and
    // 2 and 3 find the single RUAS row. Numbers 0 and 9 list the whole table, whose other content
    // is left open with -1.
    const Case cases[] = {
        {pk, 0, {}, -1, 2},
        {pk, 1, {}, 0, 2},
        {pk, 2, {{"TABELA", "RUAS"}}, 1, 2},
        {pk, 3, {{"TABELA", "RUAS"}}, 1, 1},
        {pk, 9, {}, -1, 2},
        {rdb, 1, {}, 1, 12},
        {rdb, 2, {}, 1, 9},
        {rdb, 3, {}, 1, 5},
        {rdb, 4, {}, 1, 8},
        {rdb, 5, {}, 1, 13},
        {rdb, 6, {}, 1, 9},
        {rdb, 7, {}, 1, 3},
        {rdb, 8, {}, 1, 10},
        {rdb, 9, {}, 1, 1},
        {rdb, 10, {}, 1, 3},
        {rdb, 11, {{"TABELA", "PERMISSAO"}}, 1, 1},
        {rdb, 12, {{"TABELA", "PERMISSAO"}}, 2, 1},
        {rdb, 13, {}, -1, 2},
        {rdb, 14, {}, 1, 123},
        {rdb, 15, {}, 1, 22},
    };
    for (const auto& c : cases) {
        const std::string sql = c.cls.Get_SQL(TipoBanco, c.numero);
        SCOPED_TRACE(sql);
        // An empty text could not be run, so the test stops here instead of failing inside the
        // query.
        ASSERT_FALSE(sql.empty());
        const auto packet = fb::Query(att, tr, sql, c.params);
        if (c.rows >= 0) {
            EXPECT_EQ(static_cast<int>(packet.rows.size()), c.rows);
        }
        if (c.columns >= 0) {
            EXPECT_EQ(static_cast<int>(packet.fields.size()), c.columns);
        }
    }
    // Statement 0 still takes a caller's WHERE and ORDER BY.
    const auto rows = fb::Query(att, tr, pk.Get_SQL(TipoBanco, 0) + " WHERE TABELA = :T ORDER BY TABELA", {{"T", "RUAS"}});
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][1].AsInteger(), 7);
    // The template's columns carry their types.
    const auto t = fb::Query(att, tr, rdb.Get_SQL(TipoBanco, 1));
    EXPECT_EQ(t.fields[6].name, "DATA");
    EXPECT_EQ(t.fields[6].type, fw::data::FieldType::Date);
    EXPECT_EQ(t.fields[0].size, 11);
}

}  // namespace
}  // namespace tolv

#include "core/classes_anexo.h"
#include "core/classes_endereco.h"
#include "framework/data/client_dataset.h"

namespace tolv {
namespace {

// Goes through all numbers from 0 to 30, runs those that have a text and compares how many there
// were, so a statement that is added or lost shows up in the count. A number above 30 would go
// unnoticed.
TEST(TableClasses, AddressAndAttachmentStatementsRun) {
    testing::TestDatabases dbs(false);
    auto main = dbs.ConnectMain();
    auto photo = dbs.ConnectPhoto();
    auto tm = main.StartTransaction();
    auto tp = photo.StartTransaction();
    struct Case {
        const TClasse_Base& cls;
        bool in_photo;
        int count;  // numbers that give a text
    };
    const Case cases[] = {
        {Classe<TCadmun>(), false, 6},          {Classe<TRegiao>(), false, 6},
        {Classe<TRuas>(), false, 4},            {Classe<TTipologr>(), false, 4},
        {Classe<TDocumento_anexo>(), false, 18}, {Classe<TAnexos>(), true, 5},
        {Classe<TTipo_anexo>(), false, 7},
    };
    for (const auto& c : cases) {
        // The content table is in the photo database, so its class needs that attachment together
        // with the transaction started on it.
        auto& att = c.in_photo ? photo : main;
        auto& tr = c.in_photo ? tp : tm;
        int count = 0;
        size_t shape = 0;
        for (int n = 0; n <= 30; ++n) {
            const std::string sql = c.cls.Get_SQL(TipoBanco, n);
            EXPECT_EQ(c.cls.Get_SQL("fb", n), "");
            EXPECT_EQ(c.cls.Get_SQL("MSSQL", n), "");
            if (sql.empty()) continue;
            ++count;
            SCOPED_TRACE(sql);
            fb::Statement st(att, tr, sql);
            Params p;
            // Every parameter is bound to null. The point is that the text prepares and runs, not
            // which rows it finds.
            for (const auto& name : st.ParamNames()) p.Set(name, fw::data::Value());
            const auto packet = st.FetchAll(p);
            // Number 0 runs first and sets the column count that number 1 must repeat. Number 1 is
            // used to open an empty dataset for appending, so it has to offer the same columns and
            // no rows.
            if (n == 0) shape = packet.fields.size();
            if (n == 1) {
                EXPECT_TRUE(packet.rows.empty());
                EXPECT_EQ(packet.fields.size(), shape);
            }
        }
        EXPECT_EQ(count, c.count);
    }
}

TEST(TableClasses, DisplayTablesAndProviderFlags) {
    using fw::data::ClientDataSet;
    using fw::data::FieldDef;
    using fw::data::FieldType;
    // Builds a dataset of text columns with size 99, a value that makes it easy to see later which
    // fields were given a size by a class and which were left alone.
    auto make = [](std::initializer_list<const char*> names) {
        auto ds = std::make_unique<ClientDataSet>("cdsTeste");
        std::vector<FieldDef> defs;
        for (const char* n : names) defs.push_back(FieldDef{.name = n, .type = FieldType::String, .size = 99});
        ds->SetFieldDefs(defs);
        TClasse_Base::AddFields(*ds);
        TClasse_Base::AddFields(*ds);  // a second call adds nothing
        return ds;
    };
    // The first name is in lower case on purpose: the settings and the lookups below must find it
    // regardless of case.
    auto ds = make({"cd_municipio", "MUNICIPIO", "CEP", "OUTRA"});
    EXPECT_EQ(ds->FieldCount(), 4);
    ds->FieldByName("OUTRA").SetDisplayLabel("Minha");
    Classe<TCadmun>().SetFieldsProperties(*ds);
    EXPECT_EQ(ds->FieldByName("CD_MUNICIPIO").DisplayLabel(), "Cód.Município");
    EXPECT_TRUE(ds->FieldByName("CD_MUNICIPIO").Required());
    // The class's entry replaced the 99 given at the start.
    EXPECT_EQ(ds->FieldByName("CD_MUNICIPIO").Size(), 7);
    EXPECT_EQ(ds->FieldByName("CEP").EditMask(), "99999\\-999;1;_");
    EXPECT_EQ(ds->FieldByName("OUTRA").DisplayLabel(), "Minha");  // not listed: untouched
    EXPECT_EQ(ds->FieldByName("OUTRA").Size(), 99);
    // An unknown lookup name does nothing, even without such a field.
    Classe<TCadmun>().SetFieldProperty(*ds, "NAO_HA", "NAO_HA");
    // A listed entry applied to a field the dataset lacks is an error.
    EXPECT_THROW(Classe<TCadmun>().SetFieldProperty(*ds, "NAO_HA", "UF"), fw::data::DataSetError);
    // Applied to another class's column (the establishment's MUNICIPIO from TCadmun).
    Classe<TRegiao>().SetFieldProperty(*ds, "OUTRA", "DESCRICAO");
    EXPECT_EQ(ds->FieldByName("OUTRA").DisplayLabel(), "Bairro");

    auto ruas = make({"CD_LOGRADOURO", "NOME", "TIPO", "BAIRRO", "MUNICIPIO", "UF"});
    // NOME starts with a flag that the class does not want, to show that the flags are replaced
    // and not added to. Afterwards only the key column is used to find the row being updated.
    ruas->FieldByName("NOME").SetProviderFlags(fw::data::pfInWhere | fw::data::pfInUpdate);
    Classe<TRuas>().SetProviderFlags(*ruas);
    EXPECT_EQ(ruas->FieldByName("CD_LOGRADOURO").ProviderFlags(),
              fw::data::pfInUpdate | fw::data::pfInWhere | fw::data::pfInKey);
    EXPECT_EQ(ruas->FieldByName("NOME").ProviderFlags(), fw::data::pfInUpdate);
    // With no flags these columns take part in no generated statement, neither as values nor in
    // the condition.
    for (const char* d : {"TIPO", "BAIRRO", "MUNICIPIO", "UF"}) EXPECT_EQ(ruas->FieldByName(d).ProviderFlags(), 0) << d;
    auto incomplete = make({"CD_LOGRADOURO", "NOME"});
    // The columns without flags are required as well: a dataset that lacks TIPO or UF is refused
    // even though they would not be written.
    EXPECT_THROW(Classe<TRuas>().SetProviderFlags(*incomplete), fw::data::DataSetError);

    // TAnexos applies its entries itself; its SetFieldProperty stays abstract.
    auto img = make({"id_anexo", "ANEXO"});
    Classe<TAnexos>().SetFieldsProperties(*img);
    EXPECT_TRUE(img->FieldByName("ID_ANEXO").Required());
    EXPECT_THROW(Classe<TAnexos>().SetFieldProperty(*img, "ANEXO", "ANEXO"), AbstractError);
    EXPECT_THROW(Classe<TRdbdatabase>().SetFieldsProperties(*img), AbstractError);
    EXPECT_THROW(Classe<TRdbdatabase>().SetProviderFlags(*img), AbstractError);

    // Calculated and aggregate fields, display formats.
    TClasse_Base::AddFieldsCalculated(*img, "LINHA1", FieldType::String, 0);
    // A float field gets a format with two decimals and 15 digits of precision without being
    // asked.
    TClasse_Base::AddFieldsCalculated(*img, "VALOR", FieldType::Float, 0);
    TClasse_Base::AddFieldsCalculated(*img, "LINHA1", FieldType::Integer, 5);  // exists: nothing
    EXPECT_EQ(img->FieldByName("LINHA1").DataType(), FieldType::String);
    EXPECT_EQ(img->FieldByName("LINHA1").Kind(), fw::data::FieldKind::Calculated);
    EXPECT_EQ(img->FieldByName("VALOR").DisplayFormat(), "#,0.00;-#,0.00");
    EXPECT_EQ(img->FieldByName("VALOR").Precision(), 15);
    TClasse_Base::AddDisplayFormat(*img, "VALOR", "0.0", true);
    // The format is taken by the number field only. On the text field the call changes nothing and
    // raises no error.
    TClasse_Base::AddDisplayFormat(*img, "LINHA1", "0.0", true);
    EXPECT_EQ(img->FieldByName("VALOR").DisplayFormat(), "0.0");
    EXPECT_TRUE(img->FieldByName("VALOR").Currency());
    EXPECT_EQ(img->FieldByName("LINHA1").DisplayFormat(), "");
    TClasse_Base::AddFieldsAggregates(*img, "TOTAL", "COUNT(*)", "0", false, 10);
    EXPECT_EQ(img->FieldByName("TOTAL").Kind(), fw::data::FieldKind::Aggregate);
}

}  // namespace
}  // namespace tolv
