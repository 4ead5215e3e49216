/*
 * Drives the main data module against real databases: connecting, saving and the audit log. The
 * save tests load a dataset with Carrega, change and post records and hand the dataset to
 * SalvarDados, then compare what the client shows with the stored rows and the LOG rows read over
 * other connections. Splitting a database path and turning values into log text are checked on
 * their own, without a save.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/classes_endereco.h"
#include "core/dm_principal.h"
#include "core/key_counter.h"
#include "core/salvar_dados.h"
#include "core/valores_delta.h"
#include "tests/core/dm_fixture.h"

namespace tolv {
namespace {

TEST_F(DmTest, FirstConnectRecordsVersionsAndWiresOnce) {
    // Building the module opens nothing; the first question to the server connects main and log,
    // while the photo connection stays closed.
    EXPECT_FALSE(dm->Conexao.Connected());
    EXPECT_EQ(dm->DataHoraBanco2().size(), 19u);  // DD/MM/YYYY HH:MM:SS, and the connect happened
    EXPECT_TRUE(dm->Conexao.Connected());
    EXPECT_TRUE(dm->CnxLog.Connected());
    EXPECT_FALSE(dm->CnxFoto.Connected());
    EXPECT_TRUE(dm->AtribuiuEventos());
    EXPECT_EQ(sessao.FB_Versao_Banco, "FireBird 3.0");
    EXPECT_EQ(sessao.FB_Versao_Conexao.rfind("3.0", 0), 0u) << sessao.FB_Versao_Conexao;
    EXPECT_TRUE(sessao._GravaLog);
    EXPECT_EQ(Tdm::NomeVersaoODS("13.0"), "FireBird OSD 13.0");
    EXPECT_EQ(Tdm::NomeVersaoODS("11.2"), "FireBird 2.5");

    // A second connect refreshes the versions but does not wire again.
    dm->cdsLogradouro->BeforeApplyUpdates = nullptr;
    // The null handler and the x are marks: wiring again would replace the first, and the
    // reconnect must replace the second. The update matches no row and serves to make the closed
    // connection open again.
    dm->Conexao.Close();
    sessao.FB_Versao_Banco = "x";
    dm->ExecutarComando("UPDATE PK SET ID = ID WHERE 1 = 0");
    EXPECT_EQ(sessao.FB_Versao_Banco, "FireBird 3.0");
    EXPECT_FALSE(dm->cdsLogradouro->BeforeApplyUpdates);

    // Server clock; a kind it does not know gives the local clock.
    const auto now = fw::data::Timestamp::Now();
    EXPECT_LE(std::abs(dm->DataBanco().date.days - now.date.days), 1);
    EXPECT_EQ(dm->DataHoraBanco("D").time.ticks, 0);
    EXPECT_EQ(dm->DataHoraBanco("X").date.days, fw::data::Timestamp::Now().date.days);
}

TEST(DatabasePath, DivideCaminho) {
    struct Case {
        const char* path;
        const char* database;
        const char* server;
        const char* port;
    };
    // The expected port is the four characters after the slash, whatever they are: 30500 gives
    // 3050, and 305:D gives 305 with its colon. The database is what follows the first colon.
    // Without a slash the server is empty and the port is taken from the start of the path.
    const Case cases[] = {
        {"srv01/3050:D:\\dados\\banco.fdb", "D:\\dados\\banco.fdb", "srv01", "3050"},
        {"srv01/3050:/var/db/banco.fdb", "/var/db/banco.fdb", "srv01", "3050"},
        {"srv01/30500:D:\\b.fdb", "D:\\b.fdb", "srv01", "3050"},
        {"srv01/305:D:\\b.fdb", "D:\\b.fdb", "srv01", "305:"},
        {"D:\\b.fdb", "\\b.fdb", "", "D:\\b"},
    };
    for (const auto& c : cases) {
        const auto p = DivideCaminho(c.path);
        EXPECT_EQ(p.DataBase, c.database) << c.path;
        EXPECT_EQ(p.Server, c.server) << c.path;
        EXPECT_EQ(p.Port, c.port) << c.path;
    }
}

TEST_F(DmTest, OpenSetDataToDetachesAndSaveStillReachesTheProvider) {
    // 149 is the highest key stored, so the counter gives 150 to the street saved with key 0
    // below.
    ExecMain("INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (149, 'RUA X')");
    ClientDataSet& ruas = *dm->cdsLogradouro;
    Carrega(ruas, Classe<TRuas>(), 1);  // empty shape
    EXPECT_TRUE(ruas.Active());
    EXPECT_EQ(ruas.RecordCount(), 0);
    EXPECT_EQ(ruas.ProviderName(), "");
    EXPECT_FALSE(dm->cdsGet_Data->Active());

    // Unlike cdsLogradouro, this dataset keeps the provider name it was given. Statement 0 brings
    // the one row already stored.
    ClientDataSet* generic = dm->AddDataSet("cdsQualquer");
    generic->SetProviderName("dspAux");
    Carrega(*generic, Classe<TRuas>(), 0);
    EXPECT_EQ(generic->ProviderName(), "dspAux");
    EXPECT_EQ(generic->RecordCount(), 1);

    // New street with the placeholder key 0: drawn from the counter, shown on the client.
    ruas.Append();
    ruas.FieldByName("CD_LOGRADOURO").SetValue(0);
    ruas.FieldByName("NOME").SetValue("RUA A");
    ruas.Post();
    ruas.Append();
    ruas.FieldByName("CD_LOGRADOURO").SetValue(123);
    ruas.FieldByName("NOME").SetValue("RUA KEEP");
    ruas.Post();
    ASSERT_EQ(SalvarDados(*dm, {&ruas}), 0);
    EXPECT_FALSE(sessao.TD.Active());
    // The save has put back the provider name that the load had cleared, and no change is left
    // pending.
    EXPECT_EQ(ruas.ProviderName(), "dspLogradouro");
    EXPECT_EQ(ruas.ChangeCount(), 0);
    ASSERT_TRUE(ruas.Locate("NOME", Value("RUA A")));
    EXPECT_EQ(ruas.FieldByName("CD_LOGRADOURO").AsInteger(), 150);
    const auto stored = QueryMain("SELECT CD_LOGRADOURO FROM RUAS ORDER BY 1");
    ASSERT_EQ(stored.rows.size(), 3u);
    // In key order the rows are 123, 149 and 150: a key other than 0 is stored as given, and row 2
    // is the drawn one.
    EXPECT_EQ(stored.rows[0][0].AsInteger(), 123);
    EXPECT_EQ(stored.rows[2][0].AsInteger(), 150);
}

TEST_F(DmTest, AuditRowsCarryTheExactTexts) {
    sessao.US_LOGIN = "um.login.muito.comprido.de.quarenta.chars";  // 41 characters
    ClientDataSet& ruas = *dm->cdsLogradouro;
    Carrega(ruas, Classe<TRuas>(), 1);
    ruas.Append();
    ruas.FieldByName("CD_LOGRADOURO").SetValue(0);
    ruas.FieldByName("NOME").SetValue("RUA A");
    ruas.Post();
    ASSERT_EQ(SalvarDados(*dm, {&ruas}), 0);
    const int64_t key = ruas.FieldByName("CD_LOGRADOURO").AsInteger();
    ASSERT_EQ(key, 1);

    Carrega(ruas, Classe<TRuas>(), 2, {{"CD_LOGRADOURO", key}});
    ruas.Edit();
    ruas.FieldByName("NOME").SetValue("RUA B");
    ruas.FieldByName("CEP").SetValue("12345-678");
    ruas.Post();
    ASSERT_EQ(SalvarDados(*dm, {&ruas}), 0);
    // Edited again without a reload: after a save the saved CEP counts as the old value, so the
    // next log row gives Old=12345-678.
    ruas.Edit();
    ruas.FieldByName("CEP").Clear();
    ruas.Post();
    ASSERT_EQ(SalvarDados(*dm, {&ruas}), 0);
    ruas.Delete();
    ASSERT_EQ(SalvarDados(*dm, {&ruas}), 0);

    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 4u);
    for (const auto& l : logs) {
        // Audit rows cut the login to its first 30 characters.
        EXPECT_EQ(l.usuario, "um.login.muito.comprido.de.qua");
        EXPECT_EQ(l.tabela, "RUAS");
    }
    EXPECT_EQ(logs[0].acao, "INCLUIU");
    // Null columns are left out, so CEP is missing here and in the deletion's text. The key shown
    // is the drawn 1, not the placeholder 0.
    EXPECT_EQ(logs[0].log, Lines({" -> New PK: CD_LOGRADOURO=1", "", "---[ Registro Incluído (Web)]---", "",
                                  "CD_LOGRADOURO=1", "NOME=RUA A"}));
    EXPECT_EQ(logs[1].acao, "ALTEROU");
    EXPECT_EQ(logs[1].log, Lines({"Old PK: CD_LOGRADOURO=1", "", "---[ Campo(s) Alterado(s) (Web)]---", "",
                                  "NOME -> Old=RUA A -> New=RUA B", "CEP -> Old=Em branco -> New=12345-678"}));
    // A null reads "Em branco" as an old value and "Apagou" as a new one.
    EXPECT_EQ(logs[2].log, Lines({"Old PK: CD_LOGRADOURO=1", "", "---[ Campo(s) Alterado(s) (Web)]---", "",
                                  "CEP -> Old=12345-678 -> New=Apagou"}));
    EXPECT_EQ(logs[3].acao, "EXCLUIU");
    EXPECT_EQ(logs[3].log, Lines({"Old PK: CD_LOGRADOURO=1", "", "---[ Registro Excluído (Web)]---", "",
                                  "CD_LOGRADOURO=1", "NOME=RUA B"}));

    // Entry and exit of the module keep the whole login and mark "(Web)" twice.
    const std::string login(40, 'x');
    dm->Log_Login_Modulo("7", login, sessao.KVB_MODULO, "12", "UBS CENTRO");
    dm->Log_Logout_Modulo("7", login, sessao.KVB_MODULO, "12", "UBS CENTRO");
    dm->Log_SQL("ana", "falhou", TAcao::acErro);
    dm->Log_Sessao("s", "ana", fw::data::Timestamp::Now(), 1);  // writes nothing
    // A hand-over's name longer than the column: the row is written, the name cut to 100 characters.
    const std::string longo = std::string(99, 'y') + "çé" + std::string(50, 'z');
    dm->Log_Logout_Modulo("7", longo, sessao.KVB_MODULO, "12", "UBS CENTRO");
    const auto more = Logs();
    // The four audit rows come first, then the entry, the exit, the error and the long-named exit
    // at indexes 4 to 7.
    ASSERT_EQ(more.size(), 8u);
    // The ç is the 100th character but ends at byte 101 in UTF-8, so the cut has to count
    // characters; counting bytes would split it.
    EXPECT_EQ(more[7].usuario, std::string(99, 'y') + "ç");
    EXPECT_EQ(more[7].log, "SAIU DO MÓDULO TOLVARINDA (Web) -> 12-UBS CENTRO (Web)");
    EXPECT_EQ(more[4].usuario, login);
    EXPECT_EQ(more[4].acao, "MSG");
    EXPECT_TRUE(more[4].tabela_null);
    EXPECT_EQ(more[4].log, "ENTROU NO MÓDULO TOLVARINDA (Web) -> 12-UBS CENTRO (Web)");
    EXPECT_EQ(more[5].log, "SAIU DO MÓDULO TOLVARINDA (Web) -> 12-UBS CENTRO (Web)");
    EXPECT_EQ(more[6].acao, "ERRO");
    EXPECT_EQ(more[6].log, "falhou (Web)");
}

TEST_F(DmTest, TwoColumnKeysAndValueTexts) {
    // CODIGO is part of the key, so the statement is meant to match no row and bring the columns
    // alone.
    static constexpr SqlTexto kSql[] = {{1, {"SELECT * FROM PERMISSAO WHERE CODIGO IS NULL"}}};
    static constexpr std::string_view kChaves[] = {"CODIGO", "OPCAO"};
    static constexpr TabelaInfo kInfo{.fb = kSql, .chaves = kChaves};
    static const TClasseTabela perm(kInfo);
    auto [cds, dsp] = dm->AdicionaTabela("Perm", "PERMISSAO", perm, dm->Conexao);
    Carrega(*cds, perm, 1);
    cds->AppendRecord({Value(57), Value("acRuas"), Value("TOLV"), Value("S"), Value(), Value("N")});
    ASSERT_EQ(SalvarDados(*dm, {cds}), 0);
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    // Compares the first line alone; the key columns follow the order of kChaves.
    EXPECT_EQ(logs[0].log.substr(0, logs[0].log.find("\r\n")), " -> New PK: CODIGO=57 OPCAO=acRuas");

    using fw::data::FieldType;
    // Decimal and Float values get a point and two decimals, with no thousands separator: 1234.5
    // gives 1234.50.
    EXPECT_EQ(ValorParaTexto(FieldType::Decimal, Value(fw::data::Decimal{10, 0})), "10.00");
    EXPECT_EQ(ValorParaTexto(FieldType::Float, Value(1234.5)), "1234.50");
    EXPECT_EQ(ValorParaTexto(FieldType::Date, Value(fw::data::Date::FromYmd(2024, 5, 31))), "31/05/2024");
    EXPECT_EQ(ValorParaTexto(FieldType::Timestamp, Value(fw::data::Timestamp{fw::data::Date::FromYmd(2024, 5, 31), {}})),
              "31/05/2024 00:00:00");
    EXPECT_EQ(ValorParaTexto(FieldType::Boolean, Value(true)), "True");
    // An empty string and a null give the same text.
    EXPECT_EQ(ValorParaTexto(FieldType::String, Value("")), "Em branco");
    EXPECT_EQ(ValorParaTexto(FieldType::Integer, Value()), "Em branco");
    EXPECT_EQ(ValorParaTexto(FieldType::Blob, Value(fw::data::Bytes(2048, 0xFF))), "[binário de 2048 bytes]");
}

}  // namespace
}  // namespace tolv
