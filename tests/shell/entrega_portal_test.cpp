// The portal's hand-over: a session is admitted only with a record the
// module can use; every other `user` ends in the refusal page with its exact
// text, at once, with nothing of the main page run after it.
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "shell/dm_conexao.h"
#include "shell/entrega_portal.h"
#include "tests/shell/modulo_fixture.h"

namespace tolv {
namespace {

using fw::web::Json;

// Compared character for character with the session's TerminateText, so rewording the page's
// message means changing it here too. It belongs to a `user` that is absent, empty or only blanks.
const char* const kLonga =
    "O módulo Tolvarinda Sanitária só poderá ser executado pelo módulo principal! Sessão da Web encerrada...";
// Shared by the other refusals: the browser gets the same words whether the hex, the record, the
// code or a path was wrong.
const char* const kCurta = "O módulo Tolvarinda Sanitária só poderá ser executado pelo módulo principal.";

class EntregaPortal : public ModuloTeste {
protected:
    //! Opens a session and checks it was refused with `texto`, with nothing of the page run.
    void EsperaRecusa(fw::web::QueryParams query, const char* texto, const std::string& caso) {
        // Names the case in the failures below; the table test calls this helper in a loop, where
        // a failure alone would not tell which `user` caused it.
        SCOPED_TRACE(caso);
        auto s = Abre(std::move(query));
        EXPECT_TRUE(s->Get().Terminating());
        EXPECT_EQ(s->Get().TerminateText(), texto);
        const auto terminate = s->Sent().OfKind("terminate");
        // ASSERT leaves only this helper, so a missing message skips the index into the list while
        // the caller's remaining cases still run.
        ASSERT_EQ(terminate.size(), 1u);
        EXPECT_EQ(terminate[0]["text"], texto);
        EXPECT_TRUE(s->Sent().OfKind("showForm").empty());
        // Some refused records carry a good code and login (2, mfernandes) and fail on one key or
        // path, so these fields show that nothing of such a record stays in the session.
        const TuMM& mm = uMM(s->Get());
        EXPECT_EQ(mm.US_CODIGO, "");
        EXPECT_EQ(mm.US_LOGIN, "");
        EXPECT_EQ(mm.CAM_BANCO, "");
        // A refused session still has its main form object; what it must lack is the admission and
        // the form manager behind FM().
        auto* pagina = dynamic_cast<TMainForm*>(s->Get().MainForm());
        ASSERT_NE(pagina, nullptr);
        EXPECT_FALSE(pagina->Admitido());
        EXPECT_EQ(pagina->FM(), nullptr);
        // Holds for code 999999 too, which is refused as not registered: finding that out must not
        // leave the session's connection open.
        EXPECT_FALSE(dm(s->Get()).Conexao.Connected());
    }
};

TEST_F(EntregaPortal, MissingOrBlankParameterGetsTheLongText) {
    EsperaRecusa({}, kLonga, "sem user");
    EsperaRecusa({{"user", ""}}, kLonga, "vazio");
    // Spaces and a tab count as no value, so this gets the long text and not the short one that
    // undecodable text gets.
    EsperaRecusa({{"user", "  \t "}}, kLonga, "brancos");
    EXPECT_TRUE(Logs().empty());
}

TEST_F(EntregaPortal, AnythingButAUsableRecordGetsTheShortText) {
    // Each of these records starts as a good one and is spoiled in a single place, so the refusal
    // can only come from that place.
    Json sem_caminho_log = Registro("2", "mfernandes");
    sem_caminho_log.erase("CAMINHOLOG");
    Json sem_crip = Registro("2", "mfernandes");
    sem_crip.erase("CODIGO_CRIP");
    Json outro_banco = Registro("2", "mfernandes");
    // The real path with a suffix: a check that compared only the beginning would let it through.
    outro_banco["CAMINHODB"] = s_dbs->Paths().main + ".outro";
    Json banco_acima = Registro("2", "mfernandes");
    banco_acima["CAMINHOFOTOS"] = "/tmp/../etc/fotos.fdb";
    // Balanced brackets, so this is well-formed JSON, 20000 levels deep. It has to be refused for
    // its nesting, without the parser running out of stack.
    std::string fundo(20000, '[');
    fundo += std::string(20000, ']');

    // The cases go from the outside in: text that is not hex, hex that is not a JSON list of
    // objects, records lacking a key, codes that are no positive number of a known user, then
    // paths. A bad second element spoils the list although only the first record is used. The code
    // of twenty nines exceeds 64 bits and must not wrap round to some valid user.
    const std::pair<std::string, std::string> casos[] = {
        {"hex ao acaso", "9F3A00C41B7E22D05A"},
        {"tamanho ímpar", "7B2"},
        {"não hex", "zz!!--%%"},
        {"enorme", std::string(200000, 'A')},
        {"hex de JSON inválido", Hex("[{\"CODIGO\": \"2\",")},
        {"texto depois do valor", Hex("[" + Registro("2", "mfernandes").dump() + "] x")},
        {"objeto, não lista", Hex(Registro("2", "mfernandes").dump())},
        {"texto JSON", Hex("\"2\"")},
        {"número JSON", Hex("2")},
        {"lista vazia", Hex("[]")},
        {"elemento não objeto", Hex("[2]")},
        {"segundo elemento não objeto", Hex("[" + Registro("2", "mfernandes").dump() + ", 5]")},
        {"falta CAMINHOLOG", Entrega(sem_caminho_log)},
        {"falta CODIGO_CRIP", Entrega(sem_crip)},
        {"CODIGO texto", Entrega(Registro("abc", "mfernandes"))},
        {"CODIGO decimal", Entrega(Registro("2.5", "mfernandes"))},
        {"CODIGO vazio", Entrega(Registro("", "mfernandes"))},
        {"CODIGO zero", Entrega(Registro("0", "mfernandes"))},
        {"CODIGO sem usuário", Entrega(Registro("999999", "mfernandes"))},
        {"CODIGO com SQL", Entrega(Registro("2 OR 1=1", "mfernandes"))},
        {"CODIGO enorme", Entrega(Registro("99999999999999999999", "mfernandes"))},
        {"banco não permitido", Entrega(outro_banco)},
        {"pasta acima", Entrega(banco_acima)},
        {"aninhado fundo", Hex(fundo)},
    };
    // Each case opens its own session, so nothing left by one can make the next pass.
    for (const auto& [caso, user] : casos) EsperaRecusa({{"user", user}}, kCurta, caso);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(EntregaPortal, ACodeWithNoUserIsRefusedWithOneLogLine) {
    std::ostringstream texto;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(texto);
    // Added before the session opens, so that whatever the refusal logs also lands in `texto`.
    spdlog::default_logger()->sinks().push_back(sink);
    EsperaRecusa({{"user", Entrega(Registro("999999", "fantasma"))}}, kCurta, "999999");
    // The sink holds a reference to the local `texto` and must leave the global logger before this
    // test returns. A failed ASSERT in the helper returns only from the helper, so this line is
    // still reached.
    spdlog::default_logger()->sinks().pop_back();
    const std::string log = texto.str();
    // The formatter ends each message with a newline, so counting newlines counts messages.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("entrega recusada (usuário 999999 não cadastrado"), std::string::npos) << log;
}

TEST_F(EntregaPortal, AdmitsTheFirstRecordWithTrimmedKeysAndValues) {
    // Two records: the first counts; keys and values with blanks around them.
    Json primeiro = Registro("4", "asouza", "ANA PAULA DE SOUZA", "AUXILIAR ADMINISTRATIVA");
    // With the plain key gone, the login can only come from the padded " NOME ", so the checks
    // below fail if keys are not trimmed.
    primeiro.erase("NOME");
    primeiro[" NOME "] = "  asouza ";
    primeiro["DE_CARGO"] = "";
    const Json segundo = Registro("2", "mfernandes", "MARIANA", "COORDENADORA");
    auto s = Abre({{"user", Hex(Json::array({primeiro, segundo}).dump())}});
    ASSERT_FALSE(s->Get().Terminating());
    const TuMM& mm = uMM(s->Get());
    EXPECT_EQ(mm.US_CODIGO, "4");
    EXPECT_EQ(mm.US_LOGIN, "asouza");
    EXPECT_EQ(mm.US_NOME, "ANA PAULA DE SOUZA");
    EXPECT_EQ(mm.US_CARGO, "");  // an empty value is stored as null and read as ""
    EXPECT_EQ(mm.US_CODIGO_CRIP, "4");
    EXPECT_EQ(mm.CAM_BANCO, s_dbs->Paths().main);
    EXPECT_EQ(mm.CAM_LOG, s_dbs->Paths().log);
    EXPECT_EQ(mm.CAM_FOTOS, s_dbs->Paths().photo);
    EXPECT_TRUE(Pagina(*s).Admitido());
    // Both records were loaded; the module reads the first.
    TdmConexao& con = dmConexao(s->Get());
    EXPECT_EQ(con.cdsUser->RecordCount(), 2);
    EXPECT_EQ(con.getNOME(), "asouza");
    EXPECT_EQ(con.cdsUser->FieldByName("DE_CARGO").Value().IsNull(), true);
    // Her one unit is taken at once: the database was reached through the handed-over paths.
    EXPECT_TRUE(dm(s->Get()).Conexao.Connected());
    // Unit 3 belongs to user 4; reading the second record, user 2, would have led to the chooser
    // instead.
    EXPECT_EQ(dm(s->Get()).cdsUA()->FieldByName("CD_UNIDADE").AsInteger(), 3);
}

TEST_F(EntregaPortal, PathsReadPipesAsBackslashes) {
    // Opened without a `user` and loaded by hand below, because srv01 is not among the test
    // databases and the normal hand-over would be refused.
    fw::web::TestSession s(servidor->App(), {});
    s.Run([&] {
        Json r = Registro("2", "mfernandes");
        r["CAMINHODB"] = "srv01/3050:D:|dados|banco.fdb";
        r["CAMINHOLOG"] = "srv01/3050:D:|dados|log.fdb";
        // Loading succeeds without this key and only its getter throws, unlike a key that is
        // present but empty, which reads as "".
        r.erase("CD_PROF");
        TdmConexao& con = dmConexao();
        ASSERT_TRUE(con.CarregaVariaveisGlobais(Json::array({r}).dump()));
        EXPECT_EQ(con.getCAMINHODB(), "srv01/3050:D:\\dados\\banco.fdb");
        EXPECT_EQ(con.getCAMINHOLOG(), "srv01/3050:D:\\dados\\log.fdb");
        EXPECT_EQ(con.getCAMINHOFOTOS(), s_dbs->Paths().photo);  // no "|": unchanged
        EXPECT_THROW(con.getCD_PROF(), std::exception);  // a key the record lacks
    });
}

// A location is its server and its path there, however the name writes
// the server (any form the client reads, a default or named port,
// loopback of either family).
TEST(LocaisPermitidos, ExactOrInsideAnAllowedFolder) {
    // An entry ending in a slash or backslash is a folder and admits what lies inside it; any
    // other entry must match as a whole.
    const std::vector<std::string> permitidos = {"db1/3050:/srv/saude.fdb", "/dados/", "srv/3050:C:\\KVB\\",
                                                 "[::1]/27432:/srv/bancos/"};
    struct Caso {
        const char* caminho;
        bool permitido;
    };
    for (const Caso& c : {Caso{"db1/3050:/srv/saude.fdb", true}, Caso{"db1/3050:/srv/saude.fdb2", false},
                          Caso{"db2/3050:/srv/saude.fdb", false}, Caso{"/dados/log.fdb", true},
                          Caso{"/dados/../etc/x.fdb", false}, Caso{"/dados", false}, Caso{"/dadosx/a.fdb", false},
                          Caso{"srv/3050:C:\\KVB\\WQB.FDB", true}, Caso{"srv/3050:C:\\KVB\\..\\X.FDB", false},
                          Caso{"", false}, Caso{"db1:/srv/saude.fdb", true}, Caso{"DB1/gds_db:/srv/saude.fdb", true},
                          Caso{"inet://db1//srv/saude.fdb", true}, Caso{"db1/3051:/srv/saude.fdb", false},
                          Caso{"db1/3050:/dados/log.fdb", false}, Caso{"[::1]/27432:/srv/bancos/log.fdb", true},
                          Caso{"inet6://[::1]:27432//srv/bancos/log.fdb", true},
                          Caso{"127.0.0.1/27432:/srv/bancos/log.fdb", true},
                          Caso{"[::1]/27433:/srv/bancos/log.fdb", false},
                          Caso{"[::1]/27432:/srv/bancos/../x.fdb", false}, Caso{"/srv/bancos/log.fdb", false}})
        EXPECT_EQ(LocalPermitido(c.caminho, permitidos), c.permitido) << c.caminho;
    // The list and the object make two levels; the brackets inside the string are text and do not
    // count.
    EXPECT_EQ(ProfundidadeJson("[{\"a\":\"[[[\"}]"), 2);
}

TEST(CaminhoConfig, DeveloperPathsFromConfigIni) {
    testing::TempFolder dir;
    const std::string ini = dir.File("Config.ini");
    // No file: every key at its default.
    EXPECT_EQ(CaminhoConfig("B", ini, "maquina/3050"), "maquina/3050:C:\\QUORVANT\\KVB\\\\DADOS\\");
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // CaminhoConfig reads it. Opening it again later truncates the file, which leaves only the
        // new keys.
        std::ofstream(ini) << "[Conexao]\nDataBase=C:\\Quorvant\\KVB\\DADOS\\WQB.FDB\n";
    }
    // The drive letter is taken as the server part and joined back with ":".
    EXPECT_EQ(CaminhoConfig("B", ini, "maquina/3050"), "C:\\Quorvant\\KVB\\DADOS\\");
    {
        std::ofstream(ini) << "[Conexao]\nDataBase=srv/3050:/opt/kvb/dados/WQB.FDB\nDiretorio_Servidor=/opt/kvb/bin\n";
    }
    // The lower-case key works like "B", the server comes from DataBase and not from the third
    // argument, and the folder is written DADOS although the file says dados.
    EXPECT_EQ(CaminhoConfig("b", ini, "maquina/3050"), "srv/3050:/opt/kvb/DADOS/");
    EXPECT_EQ(CaminhoConfig("BF", ini, "maquina/3050"), "srv/3050:/opt/kvb/DADOS/WQB_FOTOS.FDB");
    // The last folder of Diretorio_Servidor is dropped (/opt/kvb/bin gives /opt/kvb), no server is
    // put in front, and a backslash is added even to a slash path.
    EXPECT_EQ(CaminhoConfig("EXE", ini, "maquina/3050"), "/opt/kvb\\");
    EXPECT_EQ(CaminhoConfig("TD", ini, "maquina/3050"), "");
}

}  // namespace
}  // namespace tolv
