// The report-server and PDF-converter client against a stand-in program:
// operation names, the converter's scrambling, the calls' arguments and
// working folder, the "OK" convention, the viewer's downloads and the
// report server's layout dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/cripto.h"
#include "reports/cl_srv_reports.h"
#include "reports/rota_servidor_relatorios.h"
#include "reports/u_sel_srv_layout.h"
#include "reports/unit_impressao.h"
#include "tests/reports/relatorios_fixture.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;

TEST(TclRep, OperationNames) {
    const std::pair<_movex, const char*> casos[] = {{_movex::DOC, "DOC"},   {_movex::XLS, "XLS"},
                                                    {_movex::TXT, "TXT"},   {_movex::HTML, "HTML"},
                                                    {_movex::PDF, "PDF"},   {_movex::MERGE, "MERGE"},
                                                    {_movex::COMPRESS, "COMPRESS"}};
    for (const auto& [t, nome] : casos) EXPECT_EQ(TclRep::getTipo(t), nome);
}

TEST(TclRep, ScrambledHex) {
    const std::string k(kChaveMovex);
    // A character combined with itself gives zero, so the key over itself is all zeros: 14
    // characters at two digits each make 28.
    EXPECT_EQ(EmbaralhaHex(k, k), std::string(28, '0'));
    EXPECT_EQ(EmbaralhaHex(k + "p", k), std::string(30, '0'));  // the key starts over
    // The characters are combined by exclusive or: 0x41 with 0x61 is 0x20, written as two digits.
    EXPECT_EQ(EmbaralhaHex("A", "a"), "20");
    // The two bytes are one UTF-8 character, taken as a code point and not byte by byte: 0x100
    // with 0x61 is 0x161. Two digits are thus a minimum, not a fixed width.
    EXPECT_EQ(EmbaralhaHex("\xC4\x80", "a"), "161");  // U+0100: more than two digits
    EXPECT_EQ(EmbaralhaHex("", k), "");
    // The quotes around the path and the long-path prefix go away, and each doubled backslash
    // becomes a single one.
    EXPECT_EQ(TclRep::LimpaPasta("\"\\\\?\\C:\\\\Prog\\\\\""), "C:\\Prog\\");
}

//! A folder holding the stand-in under the converter's and the report server's names.
class ProgramasTest : public RelatoriosTest {
protected:
    ProgramasTest() : pasta(fs::path(dbs().Paths().main).parent_path() / "programas") {
        fs::create_directories(pasta);
        // The same program is copied under both names. Its log line begins with the name it was
        // started by, which is how the tests tell the two apart.
        for (const char* n : {"Movex.exe", "zoredovadi.exe"})
            fs::copy_file(TOLV_PROGRAMA_FALSO, pasta / n, fs::copy_options::overwrite_existing);
    }
    // The slash at the end lets a subfolder name be appended directly, as the "nada/" case does.
    std::string Pasta() const { return pasta.string() + "/"; }
    // Returns the whole call log. When no program has run yet the file is missing, nothing is
    // copied into the stream and the result is an empty string.
    std::string Chamadas() const {
        std::ifstream in(pasta / "chamadas.txt");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path pasta;
};

TEST_F(ProgramasTest, ConverterAnswersOkInAnyCaseOrItsMessage) {
    std::ofstream(pasta / "a.pdf") << "%PDF-1.4";
    const nlohmann::json p = {{"ArqOrigem", (pasta / "a.pdf").string()}, {"ArqDestino", (pasta / "a.doc").string()},
                              {"Tipo", "DOC"}};
    std::string r;
    // The last argument makes the call wait for the program to end, so the answer, the output file
    // and the log can be checked right after it.
    TclRep::getMovex(Pasta(), p, r, true);
    EXPECT_EQ(r, "OK");
    EXPECT_TRUE(fs::exists(pasta / "a.doc"));
    // Started in its own folder, with the scrambled array of one object.
    const std::string chamadas = Chamadas();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test. A
    // failure stops the test before substr cuts a log that is too short.
    ASSERT_EQ(chamadas.rfind("Movex.exe\t", 0), 0u) << chamadas;
    // The name and its tab take 10 characters and the closing newline one more, hence 10 and size
    // minus 11. What is left must be exactly one argument, so a second call in the log would fail
    // here too.
    EXPECT_EQ(chamadas.substr(10, chamadas.size() - 11), EmbaralhaHex(nlohmann::json::array({p}).dump(), kChaveMovex));

    // An answer that begins with "ok" in any case becomes plain "OK" and loses the rest; another
    // answer comes back trimmed, and an empty one stays empty.
    const std::pair<const char*, const char*> respostas[] = {
        {"ok, convertido\n", "OK"}, {"  Erro: arquivo protegido \n", "Erro: arquivo protegido"}, {"", ""}};
    for (const auto& [resposta, resultado] : respostas) {
        // The unnamed stream closes at the end of this statement, so the reply is on disk before
        // the program starts, and opening it again replaces the previous reply.
        std::ofstream(pasta / "resposta.txt") << resposta;
        TclRep::getMovex(Pasta(), p, r, true);
        EXPECT_EQ(r, resultado) << resposta;
    }
    // No program there: nothing read.
    TclRep::getMovex(Pasta() + "nada/", p, r, true);
    EXPECT_EQ(r, "");
}

TEST_F(ProgramasTest, ReportServerGetsItsEncipheredParametersAndNeedsItsFolder) {
    const nlohmann::json p = {{"caminho", Pasta()}, {"relatorio", 12}};
    TclRep::getSrvReports(p, true);
    const std::string chamadas = Chamadas();
    ASSERT_EQ(chamadas.rfind("zoredovadi.exe\t", 0), 0u) << chamadas;
    // Here the name with its tab takes 15 characters, and the newline at the end makes 16.
    const std::string hex = chamadas.substr(15, chamadas.size() - 16);
    // The text is deciphered and parsed before comparing, so the check does not depend on spacing
    // or member order.
    EXPECT_EQ(nlohmann::json::parse(TEvCriptografa(std::string(kChaveSrvReports)).CriptoHexToText(hex)),
              nlohmann::json::array({p}));
    // The folder of the program is taken from "caminho" in the parameters themselves; without it
    // the call raises instead of starting anything.
    EXPECT_THROW(TclRep::getSrvReports({{"relatorio", 12}}, true), std::runtime_error);

    // Without waiting the call returns at once; the program still runs.
    fs::remove(pasta / "chamadas.txt");
    TclRep::getSrvReports(p, false);
    // Polls for up to 200 rounds of 10 ms, about two seconds. The old log was removed first, so a
    // file that appears must come from this second run.
    for (int i = 0; i < 200 && !fs::exists(pasta / "chamadas.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(pasta / "chamadas.txt"));
}

TEST_F(ProgramasTest, ViewerSavesPdfAndConvertedFilesAsDownloads) {
    const fs::path cache = s.Get().CacheFolder();
    std::ofstream(cache / "relatorio_srv.pdf") << "%PDF-1.4";
    TUniFormImpressao* f = nullptr;
    // The form is created and shown inside the session's Run; the pointer is kept so that later
    // clicks and checks can reach its menu items.
    s.Run([&] {
        f = &s.Get().CreateForm<TUniFormImpressao>(s.Get().FileUrl("relatorio_srv.pdf"));
        f->PastaConversor = Pasta();
        f->Show();
    });
    EXPECT_EQ(f->Arquivo(), "relatorio_srv.pdf");
    // Clicks an item and gives the name of the first download sent, or an empty string when there
    // was none. The different names expected below hold only if Sent covers just the latest click.
    auto baixado = [&](fw::web::Component* item) {
        s.Click(item);
        const auto d = s.Sent().OfKind("download");
        return d.empty() ? std::string() : std::string(d[0]["fileName"]);
    };
    // The PDF is already there, so it goes out under a fixed name; the converted kinds carry the
    // report's own name after "download-".
    EXPECT_EQ(baixado(f->SalvarparaPDF1), "download.pdf");
    EXPECT_EQ(baixado(f->SalvarparaDOC1), "download-relatorio_srv.doc");
    // The converted file is written beside the PDF in the session's cache folder.
    EXPECT_TRUE(fs::exists(cache / "relatorio_srv.doc"));
    EXPECT_EQ(baixado(f->SalvarparaHTML1), "download-relatorio_srv.zip");  // with its pictures
    EXPECT_EQ(baixado(f->SalvarparaTXT1), "download-relatorio_srv.txt");
    // A converter that refuses: nothing is sent.
    std::ofstream(pasta / "resposta.txt") << "Erro ao converter";
    // The reply does not begin with "ok", so the viewer takes it as a failure and baixado finds no
    // download.
    EXPECT_EQ(baixado(f->SalvarparaXLS1), "");
}

TEST_F(ProgramasTest, LayoutDialogListsOnlyTheApplicationsRows) {
    // The second row differs from the wanted application only in case and the third only by one
    // more character, so a single result proves an exact, case-sensitive match.
    ExecMain("CREATE TABLE GR_RELATORIOS (COD_EMP_RLT INTEGER, COD_RLT INTEGER, APLICACAO_RLT VARCHAR(100), "
             "DESCR_RLT VARCHAR(256), PADRAO_RLT CHAR(1), DTA_INC_RLT TIMESTAMP, DTA_ALT_RLT TIMESTAMP)");
    ExecMain("INSERT INTO GR_RELATORIOS VALUES (1, 1, 'FRMVISITAS', 'VISITAS', 'S', '2026-01-02 10:00:00', NULL)");
    ExecMain("INSERT INTO GR_RELATORIOS VALUES (1, 2, 'frmVisitas', 'OUTRA', 'N', NULL, NULL)");
    ExecMain("INSERT INTO GR_RELATORIOS VALUES (1, 3, 'FRMVISITAS2', 'OUTRA APLICACAO', 'N', NULL, NULL)");
    TfSelSRVLayout* f = nullptr;
    s.Run([&] {
        f = &s.Get().CreateForm<TfSelSRVLayout>();
        // The application name must be set before Show, since the rows are expected as soon as
        // Show has run.
        f->_FORMRELATORIO = "FRMVISITAS";
        f->Show();
    });
    ASSERT_EQ(f->cdsItem.RecordCount(), 1) << ::testing::PrintToString(Mensagens());
    EXPECT_EQ(f->cdsItem.FieldByName("DESCR_RLT").AsString(), "VISITAS");
    // The row has no alteration time, so the text comes from the inclusion time, written day
    // first.
    EXPECT_EQ(f->cdsItem.FieldByName("data_hora_str").AsString(), "02/01/2026 10:00:00");
}

// The report server's database named in config.ini of the files folder.
class RotaServidorTest : public RelatoriosTest {
protected:
    RotaServidorTest() : arquivos(fs::path(dbs().Paths().main).parent_path() / "files") {
        fs::create_directories(arquivos);
        const std::string banco = (arquivos / "reports.fdb").string();
        {
            // The connection and its transaction end with this inner block, after the table is
            // committed and before Rep opens connections of its own.
            auto att = testing::CreateEmptyDatabase(banco);
            auto tr = att.StartTransaction();
            fw::data::fb::Execute(att, tr,
                                  "CREATE TABLE REPORTS (ID_RPT INTEGER, COD_EMP_RPT INTEGER, CHAVE_RPT VARCHAR(40), "
                                  "LOGIN_RPT VARCHAR(40), PROTOCOLO_RPT VARCHAR(40), RELATORIO_RPT BLOB SUB_TYPE 0, "
                                  "ARQUIVO_RPT VARCHAR(100), ERRO_RPT VARCHAR(200), ALERTA_RPT VARCHAR(200), "
                                  "NOTIFICOU_RPT CHAR(1), VISUALIZOU_RPT CHAR(1))");
            tr.Commit();
        }
        std::ofstream(arquivos / "config.ini") << "[ConREP]\nBanco=Firebird\nDataBase=" << banco << "\n";
        // The rows overlap on purpose: ana owns 1, 2 and 3, key K2 belongs to both 2 and 3, and
        // protocol P1 to 1, 2 and 4. A lookup that ignores one of its criteria then finds the
        // wrong report.
        for (const char* linha :
             {"(1, 1, 'K1', 'ana', 'P1', NULL, NULL, NULL, NULL)", "(2, 1, 'K2', 'ana', 'P1', NULL, NULL, NULL, NULL)",
              "(3, 1, 'K2', 'ana', 'P2', NULL, NULL, 'Falhou a consulta', 'Veja os filtros')",
              "(4, 1, 'K4', 'bia', 'P1', NULL, NULL, NULL, NULL)"})
            Rep(std::string("INSERT INTO REPORTS (ID_RPT, COD_EMP_RPT, CHAVE_RPT, LOGIN_RPT, PROTOCOLO_RPT, "
                            "RELATORIO_RPT, ARQUIVO_RPT, ERRO_RPT, ALERTA_RPT) VALUES ") +
                linha);
    }
    // Runs one statement on a connection of its own and commits it, so the code under test sees
    // the change. Only text starting with upper-case SELECT returns rows; other statements give an
    // empty packet.
    fw::data::DataPacket Rep(const std::string& sql) {
        auto att = fw::data::fb::Attachment::Connect({.database = (arquivos / "reports.fdb").string()});
        auto tr = att.StartTransaction();
        auto r = sql.rfind("SELECT", 0) == 0 ? fw::data::fb::Query(att, tr, sql) : fw::data::DataPacket{};
        if (sql.rfind("SELECT", 0) != 0) fw::data::fb::Execute(att, tr, sql);
        tr.Commit();
        return r;
    }
    fs::path arquivos;
};

TEST_F(RotaServidorTest, ReportsFoundByKeyLoginAndProtocolShownAndMarkedSeen) {
    s.Run([&] {
        TRotaServidorRelatorios rota(s.Get(), dm(), arquivos.string());
        // Where several rows fit, the highest number wins: ana alone gives 3, and ana with P1
        // gives 2 rather than 1. Key and login without a protocol give nothing, although rows 2
        // and 3 carry both K2 and ana.
        struct Caso {
            const char *chave, *login, *protocolo;
            std::optional<int64_t> id;
        } casos[] = {
            {"K1", "", "", 1},          {"K2", "ana", "P1", 2}, {"", "ana", "", 3},
            {"", "ana", "P1", 2},       {"K2", "ana", "", std::nullopt},  // no such combination
            {"K9", "", "", std::nullopt}, {"", "ze", "", std::nullopt},
            {"' OR 1=1 --", "", "", std::nullopt},  // bound, never pasted
        };
        for (const auto& c : casos)
            EXPECT_EQ(rota.IdRelatorio(c.chave, c.login, c.protocolo), c.id) << c.chave << c.login << c.protocolo;

        // Report 3: no file, its error and warning told, then marked seen.
        rota.MostraSRVRelatorio("", "", "ana", "");
        EXPECT_FALSE(rota.ExecDiretoREP("UPDATE NADA SET X = 1"));  // a failure passes unnoticed
    });
    const std::string mensagens = ::testing::PrintToString(Mensagens());
    EXPECT_NE(mensagens.find("Falhou a consulta"), std::string::npos) << mensagens;
    EXPECT_NE(mensagens.find("Veja os filtros"), std::string::npos) << mensagens;
    const auto vistos = Rep("SELECT ID_RPT FROM REPORTS WHERE NOTIFICOU_RPT = 'S' AND VISUALIZOU_RPT = 'S'");
    // Only report 3 is marked: the lookups above also found 1 and 2, but finding a report does not
    // mark it as seen.
    ASSERT_EQ(vistos.rows.size(), 1u);
    EXPECT_EQ(vistos.rows[0][0].AsInteger(), 3);
}

TEST_F(RotaServidorTest, AFinishedReportIsSavedInTheSessionsFolderAndShown) {
    // The stored name climbs two folders up, to see whether the path in it is followed.
    Rep("UPDATE REPORTS SET RELATORIO_RPT = '%PDF-1.4', ARQUIVO_RPT = '../../fora.pdf' WHERE ID_RPT = 4");
    s.Run([&] { TRotaServidorRelatorios(s.Get(), dm(), arquivos.string()).MostraSRVRelatorio("4", "", "", ""); });
    // Only the plain name, inside the session's own folder; the viewer waits for the user.
    EXPECT_TRUE(fs::exists(s.Get().CacheFolder() / "fora.pdf"));
    // This is where the file would land if the two steps up were applied to the cache folder.
    EXPECT_FALSE(fs::exists(s.Get().CacheFolder().parent_path().parent_path() / "fora.pdf"));
}

TEST_F(RotaServidorTest, LayoutOfAnOriginByNameOrDefault) {
    ExecMain("INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO) VALUES ('VISITAS A', 'FRMVISITAS', 'N')");
    ExecMain("INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO) VALUES ('VISITAS B', 'FRMVISITAS', 'S')");
    s.Run([&] {
        TRotaServidorRelatorios rota(s.Get(), dm(), arquivos.string());
        // Each case is name, origin and expected layout. An empty name picks the origin's row
        // flagged 'S', a name counts only within its own origin, and "-1" means no layout was
        // found. The quoted text is compared as a plain name and matches nothing.
        const std::tuple<const char*, const char*, const char*> casos[] = {
            {"VISITAS A", "FRMVISITAS", "VISITAS A"}, {"", "FRMVISITAS", "VISITAS B"},
            {"VISITAS A", "FRMOUTRA", "-1"},          {"", "FRMOUTRA", "-1"},
            {"' OR ''='", "FRMVISITAS", "-1"},
        };
        for (const auto& [nome, origem, esperado] : casos) EXPECT_EQ(rota.getSRVLayout(nome, origem), esperado) << nome;
    });
}

}  // namespace
}  // namespace tolv
