/*
 * Saves client datasets through the fixture's data module and checks both sides afterwards: the
 * rows in the tables, and the pending changes, errors and transactions left in the session. A test
 * loads datasets with Carrega, changes them in memory, calls SalvarDados or SalvarDadosRetorno and
 * reads the outcome back with QueryMain or QueryPhoto. The number a save returns counts the
 * records that failed, so 0 means that everything was stored. A failed save must leave the
 * datasets as they were, because the tests then repeat it with the same pending changes. The last
 * two tests look at the parts around a save: the handlers wired to the datasets, and the filter
 * texts used to load them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/classes_anexo.h"
#include "core/classes_endereco.h"
#include "core/salvar_dados.h"
#include "tests/core/dm_fixture.h"
#include "tests/support/trava_banco.h"

namespace tolv {
namespace {

using fw::data::Bytes;

//! Field values of every record, pending state included, to compare before and after.
std::vector<std::string> Contents(ClientDataSet& ds) {
    std::vector<std::string> out;
    // The change count and the position go in first, so a save that kept the values but lost
    // pending changes or moved the cursor would also show up as a difference.
    out.push_back("changes=" + std::to_string(ds.ChangeCount()) + " recno=" + std::to_string(ds.RecNo()));
    // The loop below moves the cursor, so the place is kept and restored. Without that, taking a
    // snapshot would itself change the record number that the next snapshot reports.
    const auto bookmark = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string row;
        for (int i = 0; i < ds.FieldCount(); ++i) row += ds.Fields(i).AsString() + "|";
        // The status follows the last field, so an inserted record that came back marked as
        // unmodified would differ even with equal values.
        out.push_back(row + std::to_string(int(ds.GetUpdateStatus())));
    }
    if (bookmark) ds.GotoBookmark(bookmark);
    return out;
}

// The failing record sits in the second of three datasets, so one test covers a dataset that was
// applied and must be undone, one that fails halfway and one that is never reached.
TEST_F(DmTest, SaveOfSeveralDataSetsIsAllOrNothing) {
    ExecMain("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('00001', 'CENTRO')");
    ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3100104', 'ABADIA', 'MG')");
    ClientDataSet& mun = *dm->cdsMunicipio;
    ClientDataSet& bai = *dm->cdsBairro;
    ClientDataSet& tip = *dm->cdsTipAnex;
    // Variant 0 brings the existing rows, which the Edit below needs. Variant 1, used for tip,
    // opens with the columns but no rows.
    Carrega(mun, Classe<TCadmun>(), 0);
    Carrega(bai, Classe<TRegiao>(), 0);
    Carrega(tip, Classe<TTipo_anexo>(), 1);
    mun.Edit();
    mun.FieldByName("MUNICIPIO").SetValue("ABADIA DOS DOURADOS");
    mun.Post();
    mun.AppendRecord({Value("3100203"), Value("ABAETE"), Value("MG"), Value()});
    // After the loaded row 00001 the dataset holds a good insert and then a bad one. The client
    // side accepts the repeated key, and only the database refuses it.
    bai.AppendRecord({Value("00002"), Value("NOVO"), Value()});
    bai.AppendRecord({Value("00001"), Value("DUPLICADO"), Value()});  // the key exists: fails
    // Record 2 of 3 is neither the first nor the last, so the comparison also proves that a failed
    // save puts the cursor back where the user had it.
    bai.SetRecNo(2);
    // The 0 is only a temporary key. The real one is drawn during the save, as the check for 1
    // further down shows.
    tip.AppendRecord({Value(0), Value("FOTO"), Value("P")});
    const auto before_mun = Contents(mun), before_bai = Contents(bai), before_tip = Contents(tip);

    // Only the duplicate counts as an error. The edit and the insert in mun and the insert of
    // 00002 were accepted before it and are then rolled back.
    EXPECT_EQ(SalvarDados(*dm, {&mun, &bai, &tip}), 1);
    EXPECT_FALSE(sessao.TD.Active());
    EXPECT_EQ(erros.size(), 1u);
    EXPECT_EQ(Contents(mun), before_mun);
    EXPECT_EQ(Contents(bai), before_bai);
    EXPECT_EQ(Contents(tip), before_tip);
    // One row with the old name means that both the insert of ABAETE and the edit of ABADIA were
    // undone.
    EXPECT_EQ(QueryMain("SELECT MUNICIPIO FROM CADMUN").rows.size(), 1u);
    EXPECT_EQ(QueryMain("SELECT MUNICIPIO FROM CADMUN").rows[0][0].AsString(), "ABADIA");
    EXPECT_EQ(QueryMain("SELECT * FROM REGIAO").rows.size(), 1u);
    // The third was never applied (new districts draw their key when appended, not here).
    EXPECT_EQ(QueryMain("SELECT * FROM PK WHERE TABELA = 'TIPO_ANEXO'").rows.size(), 0u);
    // The audit rows of the records applied before the failure stay.
    const auto logs = Logs();
    // Two rows come from CADMUN, the edit and the insert, and one from the insert of 00002. The
    // refused record leaves none. These rows survive the rollback, so they are not part of the
    // transaction being saved.
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[0].tabela, "CADMUN");
    EXPECT_EQ(logs[2].tabela, "REGIAO");

    // Mended, the same save goes through whole.
    bai.Last();
    // The duplicate was appended last, so it is the current record here. It only needs a free key,
    // and nothing in the other two datasets is entered again.
    bai.Edit();
    bai.FieldByName("CD_BAIRRO").SetValue("00003");
    bai.Post();
    EXPECT_EQ(SalvarDados(*dm, {&mun, &bai, &tip}), 0);
    EXPECT_EQ(QueryMain("SELECT * FROM CADMUN").rows.size(), 2u);
    EXPECT_EQ(QueryMain("SELECT * FROM REGIAO").rows.size(), 3u);
    // No counter row existed for this table, since the failed save left none, so the first key
    // drawn is 1. It must also reach the client row, or later edits of that row would still refer
    // to the temporary 0.
    EXPECT_EQ(QueryMain("SELECT ID_TIPO_ANEXO FROM TIPO_ANEXO").rows.at(0)[0].AsInteger(), 1);
    EXPECT_EQ(tip.FieldByName("ID_TIPO_ANEXO").AsInteger(), 1);
    EXPECT_EQ(mun.ChangeCount() + bai.ChangeCount() + tip.ChangeCount(), 0);

    // Nothing to apply (an empty list, a closed dataset, datasets with no
    // pending change) starts no transaction at all.
    auto proxima = [&] { return QueryMain("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE").rows.at(0)[0].AsInteger(); };
    const int64_t antes = proxima();
    const int64_t leitura = proxima() - antes;  // what reading it costs
    ClientDataSet* closed = dm->AddDataSet("cdsFechado");
    EXPECT_EQ(SalvarDados(*dm, {}), 0);
    EXPECT_EQ(SalvarDados(*dm, {closed}), 0);
    EXPECT_EQ(SalvarDados(*dm, {&mun, &bai, &tip}), 0);
    // Reading the counter uses up transactions itself, so that cost is measured first. If the
    // first reading gives 100 and the second 101, one reading costs 1 and this third one must give
    // 102. A transaction started by one of the three saves would push it higher.
    EXPECT_EQ(proxima() - antes, 2 * leitura);
    EXPECT_FALSE(sessao.TD.Active());

    // A transaction already open is still ended by the save.
    sessao.TD = dm->Conexao.Banco().StartTransaction();
    // mun has nothing pending, yet this call may not return early as the ones above do, because
    // the open transaction has to be closed.
    EXPECT_EQ(SalvarDados(*dm, {&mun}), 0);
    EXPECT_FALSE(sessao.TD.Active());
}

// Another session's save holds the counter of the table (its key drawn,
// its transaction not ended). With a limit of 2 s a save waits for it no
// longer than that and is told why in words the user can act on: nothing
// is stored, the record stays pending, and it saves once the other save
// ended. With no limit the save waits for the other and goes on.
TEST_F(DmTest, ASaveQueuedOnAHeldCounterWaitsNoLongerThanItsLimit) {
    using Relogio = std::chrono::steady_clock;
    // The other session connects on its own to the same database, because a lock held by the
    // module's own transaction would not make its save wait.
    const fb::ConnectParams principal{.database = dbs.Paths().main};
    // The whole message is compared, including the prefix and the carriage return between the two
    // parts.
    const std::string ocupado = "[Server error: 6191] Erro ao gerar identificador de registro!\r-> Outro usuário está "
                                "salvando agora um registro deste mesmo tipo. Aguarde alguns instantes e salve novamente.";
    ClientDataSet& tip = *dm->cdsTipAnex;
    auto gravados = [&] { return QueryMain("SELECT DE_TIPO_ANEXO FROM TIPO_ANEXO ORDER BY ID_TIPO_ANEXO").rows.size(); };

    constexpr int kLimite = 2;
    // The counter row has to exist beforehand, since the other session can only hold a row that is
    // there.
    ExecMain("INSERT INTO PK (TABELA, ID) VALUES ('TIPO_ANEXO', 5)");
    dm->Conexao.Params().statement_timeout_seconds = kLimite;
    Carrega(tip, Classe<TTipo_anexo>(), 1);
    tip.AppendRecord({Value(0), Value("FOTO"), Value("P")});
    {
        // The other session keeps the counter for up to 22 s against a limit of 2 s, so the save
        // cannot succeed merely because the lock went away in time.
        testing::SoltaNoPrazo outra(testing::Trava::DoContador(principal, "TIPO_ANEXO"), std::chrono::seconds(kLimite + 20));
        // A steady clock is used so that a change of the system time cannot distort the measured
        // wait.
        const auto inicio = Relogio::now();
        EXPECT_EQ(SalvarDados(*dm, {&tip}), 1);
        // The engine tells a lock's time-out in whole seconds: up to one late.
        EXPECT_LT(Relogio::now() - inicio, std::chrono::seconds(kLimite + 1));
        EXPECT_EQ(erros, std::vector<std::string>{ocupado});
        EXPECT_EQ(gravados(), 0u);
        EXPECT_EQ(tip.ChangeCount(), 1);
    }
    // The closing brace above ended the other session's hold. The errors pile up over the saves of
    // a test, so they are cleared to make the text printed on failure belong to this save alone.
    erros.clear();
    EXPECT_EQ(SalvarDados(*dm, {&tip}), 0) << ::testing::PrintToString(erros);
    EXPECT_EQ(gravados(), 1u);

    // The limit can be changed between two saves on the same module. 0 stands for no limit, so the
    // next save waits as long as the counter is held.
    dm->Conexao.Params().statement_timeout_seconds = 0;
    tip.AppendRecord({Value(0), Value("PLANTA"), Value("P")});
    // This hold is declared before the thread that uses it by reference, and it must still exist
    // when that thread releases it.
    testing::SoltaNoPrazo outra(testing::Trava::DoContador(principal, "TIPO_ANEXO"), std::chrono::seconds(60));
    // The save below blocks this thread, so another one has to do the releasing. It first waits
    // until the engine shows the pending update of the counter. Released earlier, the counter
    // might be free before the save reached it, and the test would prove nothing.
    std::thread solta([&] {
        // The save waits for the other inside the engine; then the other ends.
        EXPECT_TRUE(testing::EsperaComando(principal, "UPDATE PK"));
        outra.Solta();
    });
    // This is an EXPECT, not an ASSERT, because leaving the function before the join would destroy
    // a running std::thread and end the whole program.
    EXPECT_EQ(SalvarDados(*dm, {&tip}), 0) << ::testing::PrintToString(erros);
    solta.join();
    EXPECT_EQ(gravados(), 2u);
}

// Here the second dataset fails by throwing instead of returning an error count. The save has to
// roll back what mun applied, restore its pending record and still let the exception reach the
// caller.
TEST_F(DmTest, ExceptionInTheMiddleRollsBackAndRestores) {
    ClientDataSet& mun = *dm->cdsMunicipio;
    Carrega(mun, Classe<TCadmun>(), 1);
    mun.AppendRecord({Value("3100104"), Value("ABADIA"), Value("MG"), Value()});
    ClientDataSet orphan("cdsSemProvedor");  // no provider to apply it: ApplyUpdates throws
    orphan.SetFieldDefs({fw::data::FieldDef{.name = "X", .type = fw::data::FieldType::Integer}});
    orphan.CreateDataSet();
    // The pending row gives the save something to apply for this dataset, which is what leads it
    // to the missing provider.
    orphan.AppendRecord({Value(1)});
    const auto before = Contents(mun);
    EXPECT_THROW(SalvarDados(*dm, {&mun, &orphan}), fw::data::DataSetError);
    EXPECT_FALSE(sessao.TD.Active());
    EXPECT_EQ(Contents(mun), before);
    EXPECT_EQ(QueryMain("SELECT * FROM CADMUN").rows.size(), 0u);
    // The next save starts clean.
    EXPECT_EQ(SalvarDados(*dm, {&mun}), 0);
    EXPECT_EQ(QueryMain("SELECT * FROM CADMUN").rows.size(), 1u);
}

// DUP1 fails, C is accepted and DUP2 fails, giving 2. A save that stopped at the first error would
// return 1. C is rolled back with the rest, which leaves the two rows inserted at the start.
TEST_F(DmTest, SalvarDadosRetornoTriesEveryRecord) {
    ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO) VALUES ('1', 'A')");
    ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO) VALUES ('2', 'B')");
    ClientDataSet& mun = *dm->cdsMunicipio;
    Carrega(mun, Classe<TCadmun>(), 1);
    mun.AppendRecord({Value("1"), Value("DUP1"), Value(), Value()});
    mun.AppendRecord({Value("3"), Value("C"), Value(), Value()});
    mun.AppendRecord({Value("2"), Value("DUP2"), Value(), Value()});
    // The result is a variant. With false as the last argument it holds the error count, and with
    // true a successful save yields a data packet instead.
    auto r = SalvarDadosRetorno(*dm, {&mun}, false);
    ASSERT_TRUE(std::holds_alternative<int>(r));
    EXPECT_EQ(std::get<int>(r), 2);
    EXPECT_FALSE(sessao.TD.Active());
    EXPECT_EQ(QueryMain("SELECT * FROM CADMUN").rows.size(), 2u);  // rolled back

    ClientDataSet* closed = dm->AddDataSet("cdsFechado");
    // A closed dataset is an error here, whereas SalvarDados passes over it and returns 0. Callers
    // cannot swap one function for the other without minding this.
    EXPECT_THROW(SalvarDadosRetorno(*dm, {closed}, false), fw::data::DataSetError);
    EXPECT_FALSE(sessao.TD.Active());

    ClientDataSet& bai = *dm->cdsBairro;
    Carrega(bai, Classe<TRegiao>(), 1);
    bai.AppendRecord({Value("00009"), Value("X"), Value()});
    auto data = SalvarDadosRetorno(*dm, {&bai}, true);
    ASSERT_TRUE(std::holds_alternative<fw::data::DataPacket>(data));
    EXPECT_EQ(std::get<fw::data::DataPacket>(data).rows.size(), 1u);
    EXPECT_EQ(QueryMain("SELECT * FROM REGIAO").rows.size(), 1u);
}

// A document and its content are rows in two databases, tied together by ID_ANEXO alone. Both rows
// carry the same temporary key until the save, which must replace it with the same real key on
// both sides.
TEST_F(DmTest, EachNewAttachmentGetsItsOwnKeyInBothDatabases) {
    ExecMain("INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (1, 'ALVARA')");
    ExecMain("INSERT INTO ZQ_ESTABELECIMENTO (CD_ESTABELECIMENTO) VALUES (77)");
    // The highest existing key is 40, so the two new attachments are expected to get 41 and 42.
    ExecMain("INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO) VALUES (40)");
    ClientDataSet& doc = *dm->cdsAnexo;
    ClientDataSet& img = *dm->cdsImagem;
    Carrega(doc, Classe<TDocumento_anexo>(), 1);
    // Statement 1 of the class returns the columns without rows, so img starts empty but ready for
    // appending.
    dm->cdsGet_Foto->SetCommandText(Classe<TAnexos>().Get_SQL(TipoBanco, 1));
    dm->cdsGet_Foto->OpenSetDataTo(img);
    EXPECT_FALSE(dm->CnxFoto.Connected());  // only while a photo query is open

    // Appends one document and its content under the same temporary key. Each pair needs a key of
    // its own, hence 0 and -1 below, or the contents could not be told apart when the real keys
    // are drawn.
    auto add = [&](int temporaria, const char* numero, Bytes content) {
        doc.Append();
        doc.FieldByName("ID_ANEXO").SetValue(temporaria);
        doc.FieldByName("ID_TIPO_ANEXO").SetValue(1);
        doc.FieldByName("NUMERO").SetValue(numero);
        doc.FieldByName("CD_ESTABELECIMENTO").SetValue(77);
        doc.Post();
        img.Append();
        img.FieldByName("ID_ANEXO").SetValue(temporaria);
        img.FieldByName("ANEXO").SetValue(Value(std::move(content)));
        img.Post();
    };
    // The contents differ in both length and letter, so contents attached to the wrong document
    // would be noticed.
    add(0, "DOC-A", Bytes(300, 'a'));
    add(-1, "DOC-B", Bytes(500, 'b'));

    // A failing dataset after them: nothing stays, in neither database.
    ClientDataSet& bai = *dm->cdsBairro;
    Carrega(bai, Classe<TRegiao>(), 1);
    ExecMain("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('00001', 'CENTRO')");
    bai.AppendRecord({Value("00001"), Value("DUPLICADO"), Value()});  // the key exists: fails
    // bai comes last so that work has already been applied in both databases when the duplicate
    // fails, and both transactions have to be undone.
    EXPECT_EQ(SalvarDados(*dm, {&doc, &img, &bai}), 1);
    EXPECT_FALSE(sessao.TDFoto.Active());
    EXPECT_EQ(QueryPhoto("SELECT * FROM ANEXOS").rows.size(), 0u);
    // The one row left is number 40, inserted by the test itself.
    EXPECT_EQ(QueryMain("SELECT * FROM DOCUMENTO_ANEXO").rows.size(), 1u);

    // Dropping the duplicate leaves bai without changes, so the same list can now be saved. The
    // attachments are still pending from the failed try.
    bai.CancelUpdates();
    ASSERT_EQ(SalvarDados(*dm, {&doc, &img, &bai}), 0);
    const auto docs = QueryMain("SELECT NUMERO, ID_ANEXO FROM DOCUMENTO_ANEXO WHERE ID_ANEXO > 40 ORDER BY NUMERO");
    ASSERT_EQ(docs.rows.size(), 2u);
    // Ordered by NUMERO, DOC-A comes first: temporary key 0 became 41 and -1 became 42. The failed
    // try before this used up no numbers.
    EXPECT_EQ(docs.rows[0][1].AsInteger(), 41);
    EXPECT_EQ(docs.rows[1][1].AsInteger(), 42);
    const auto blobs = QueryPhoto("SELECT ID_ANEXO, ANEXO FROM ANEXOS ORDER BY ID_ANEXO");
    ASSERT_EQ(blobs.rows.size(), 2u);
    EXPECT_EQ(blobs.rows[0][0].AsInteger(), 41);
    EXPECT_EQ(blobs.rows[0][1].AsBytes(), Bytes(300, 'a'));
    EXPECT_EQ(blobs.rows[1][0].AsInteger(), 42);
    EXPECT_EQ(blobs.rows[1][1].AsBytes(), Bytes(500, 'b'));
    // The client rows show the drawn keys.
    ASSERT_TRUE(img.Locate("ID_ANEXO", Value(42)));
    ASSERT_TRUE(doc.Locate("NUMERO", Value("DOC-B")));
    EXPECT_EQ(doc.FieldByName("ID_ANEXO").AsInteger(), 42);

    // The content rows are audited with their key and a size, never the bytes.
    std::vector<LogRow> anexos;
    for (const auto& l : Logs())
        if (l.tabela == "ANEXOS") anexos.push_back(l);
    ASSERT_EQ(anexos.size(), 4u);  // two from the rolled-back try, two from the saved one
    // Index 2 is the first content row of the second try, the one with 300 bytes.
    EXPECT_EQ(anexos[2].log, Lines({" -> New PK: ID_ANEXO=41", "", "---[ Registro Incluído (Web)]---", "",
                                    "ID_ANEXO=41", "ANEXO=[binário de 300 bytes]"}));
}

TEST_F(DmTest, ModulesAreWiredByNameAndFailedRecordsReconcile) {
    fw::data::DataModule tolv("dmTolv"), other("frmOutro");
    // Three cases are set up: a dataset whose provider is in the same module, one without a
    // provider name, and one in another module that names a provider not found there.
    auto* bound = tolv.AddDataSet("cdsProvidencia");
    bound->SetProviderName("dspProvidencia");
    auto* free = tolv.AddDataSet("cdsLivre");
    auto* other_ds = other.AddDataSet("cdsX");
    other_ds->SetProviderName("dspX");
    auto* provider = tolv.AddProvider("dspProvidencia");
    // The list of modules must be in place before the first connection, since that is when the
    // handlers are attached.
    dm->ModulosDaSessao = [&] { return std::vector<fw::data::DataModule*>{dm.get(), &tolv, &other}; };
    // The condition is false for every row, so the command changes nothing and serves only to make
    // the module connect.
    dm->ExecutarComando("UPDATE PK SET ID = 0 WHERE 1 = 0");  // first connect wires
    EXPECT_TRUE(bound->BeforeApplyUpdates && bound->OnPostError && bound->OnReconcileError);
    EXPECT_TRUE(provider->OnUpdateError);
    EXPECT_FALSE(free->BeforeApplyUpdates || free->OnReconcileError);
    EXPECT_FALSE(other_ds->BeforeApplyUpdates || other_ds->OnReconcileError);

    // A failed deletion comes back; a failed insert stays pending.
    ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO) VALUES ('1', 'A')");
    ExecMain("INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO) VALUES ('2', 'B')");
    ClientDataSet& mun = *dm->cdsMunicipio;
    Carrega(mun, Classe<TCadmun>(), 0);
    // The row is removed directly in the database while the dataset still shows it, so the pending
    // deletion will find nothing to delete and fail.
    ExecMain("DELETE FROM CADMUN WHERE CD_MUNICIPIO = '2'");  // gone under our feet
    ASSERT_TRUE(mun.Locate("CD_MUNICIPIO", Value("2")));
    mun.Delete();
    mun.AppendRecord({Value("1"), Value("DUP"), Value(), Value()});
    // With -1 there is no limit on errors, so the insert is still tried after the deletion has
    // failed, which gives 2.
    EXPECT_EQ(mun.ApplyUpdates(-1), 2);
    EXPECT_EQ(erros.size(), 2u);
    EXPECT_TRUE(mun.Locate("CD_MUNICIPIO", Value("2")));
    // Two changes were pending. The failed deletion was taken back and is no longer a change, so
    // only the insert of DUP counts.
    EXPECT_EQ(mun.ChangeCount(), 1);
    EXPECT_TRUE(mun.Locate("MUNICIPIO", Value("DUP")));
    EXPECT_EQ(mun.GetUpdateStatus(), fw::data::UpdateStatus::Inserted);
}

TEST_F(DmTest, FilterTextsFindWhatTheySayAndNothingElse) {
    struct Case {
        const char* tipo;
        const char* atual;
        const char* valor;
        const char* expected;
    };
    // Each part of a comma list is judged alone: for kind I, 1 stays bare while a part that is not
    // a number is quoted as text. A comma gives IN, a percent sign LIKE and anything else an
    // equality. A single value is trimmed, but list parts keep their spaces, as in ' b'. A blank
    // value returns the existing text unchanged.
    const Case cases[] = {
        {"I", "", "1,2", " WHERE (CD IN (1,2))"},
        {"S", "", "a, b", " WHERE (CD IN ('a',' b'))"},
        {"S", "", "ab%", " WHERE (CD LIKE 'ab%')"},
        {"N", "WHERE (X = 1)", "7", "WHERE (X = 1) AND (CD = 7)"},
        {"S", "", " O'BRIEN ", " WHERE (CD = 'O''BRIEN')"},
        {"I", "", "1 OR 1=1", " WHERE (CD = '1 OR 1=1')"},
        {"I", "", "1,2) OR (1=1", " WHERE (CD IN (1,'2) OR (1=1'))"},
        {"S", "", "   ", ""},
        {"S", "WHERE A", "", "WHERE A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tdm::MontaFiltro("CD", c.tipo, c.atual, c.valor), c.expected) << c.valor;
    // The returned text ends ready for one more condition. An existing WHERE, in lower case too,
    // leads to AND, otherwise a WHERE is added.
    EXPECT_EQ(Tdm::FiltroSQL("select * from x where a = 1"), "select * from x where a = 1 AND ");
    EXPECT_EQ(Tdm::FiltroSQL("SELECT 1"), "SELECT 1 WHERE ");

    ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (1, 'O''BRIEN')");
    ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (2, 'OUTRA')");
    // The query dataset is shared by the calls, so it is closed before its text is replaced and
    // again after counting. The filter is built on an empty text and so brings its own WHERE, and
    // R is the alias that the class's statement gives the table.
    auto count = [&](const char* texto) {
        dm->cdsGet_Data->Close();
        dm->cdsGet_Data->SetCommandText(Classe<TRuas>().Get_SQL(TipoBanco, 0) +
                                        Tdm::MontaFiltro("R.NOME", "S", "", texto));
        dm->cdsGet_Data->Open();
        const int n = dm->cdsGet_Data->RecordCount();
        dm->cdsGet_Data->Close();
        return n;
    };
    EXPECT_EQ(count("O'BRIEN"), 1);
    // The whole input becomes one quoted value that equals no name, so no row is found.
    EXPECT_EQ(count("' OR 1=1 --"), 0);
    // Both O'BRIEN and OUTRA begin with O, so the LIKE pattern finds two.
    EXPECT_EQ(count("O%"), 2);

    std::vector<std::string> itens;
    Tdm::PreencheCombo(QueryMain("SELECT NOME FROM RUAS ORDER BY 1"), "NOME", itens);
    EXPECT_EQ(itens, (std::vector<std::string>{"O'BRIEN", "OUTRA"}));
}

}  // namespace
}  // namespace tolv
