// The server module: settings and start stamp, the process formats, the
// MIME entries, and sessions that each own their main module and data
// modules, with unhandled errors shown translated in their own page.
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <sstream>

#include "common/formatos.h"
#include "common/modulos_sessao.h"
#include "framework/data/errors.h"
#include "framework/web/controls.h"
#include "shell/main_module.h"
#include "shell/server_module.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

using fw::web::Json;
using fw::web::Session;

std::chrono::system_clock::time_point Hora(int ano, int mes, int dia, int h, int m, int s) {
    std::tm tm{};
    tm.tm_year = ano - 1900;
    tm.tm_mon = mes - 1;
    tm.tm_mday = dia;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

Configuration ConfigTeste(const testing::TempFolder& dir, const testing::TestDatabases* dbs = nullptr) {
    Configuration c;
    c.port = 0;
    c.cache_folder = dir.File("cache");
    if (dbs) c.databases = dbs->Paths();
    return c;
}

//! Opens a session at the entry URL and runs its start event.
std::shared_ptr<Session> Abre(TUniServerModule& m, int64_t& seq) {
    auto s = m.App().OpenSession({}, "chave");
    s->HandlePost({{"seq", ++seq}, {"event", "start"}});
    return s;
}

TEST(ServerModule, SettingsStampAndCustomFiles) {
    testing::TempFolder dir;
    TUniServerModule m(ConfigTeste(dir), "", Hora(2024, 3, 5, 14, 7, 9));
    const auto& web = m.App().Config();
    EXPECT_EQ(web.page_title, "KVB Módulo Tolvarinda Sanitária");
    EXPECT_EQ(web.session_timeout, std::chrono::minutes(30));
    EXPECT_EQ(web.max_requests, 500);
    EXPECT_EQ(web.max_connections, 1500);
    EXPECT_EQ(web.messages.invalid_session, "Sessão inválida... tempo da sessão expirou.");
    EXPECT_EQ(m.AjaxTimeout(), 125000);  // the longest database limit, 120 s, and a margin
    EXPECT_EQ(TUniServerModule::Carimbo(Hora(2024, 3, 5, 14, 7, 9)), "0503140709");

    // As listed: the module's style sheet once without and once with the stamp,
    // its script only with it, the nine library files twice, the map scripts once.
    const auto& lista = m.CustomFiles();
    EXPECT_EQ(lista.size(), 23u);
    EXPECT_EQ(std::count(lista.begin(), lista.end(), "css/quorvant.css"), 1);
    EXPECT_EQ(std::count(lista.begin(), lista.end(), "css/quorvant.css?v=0503140709"), 1);
    EXPECT_EQ(std::count(lista.begin(), lista.end(), "js/humane.min.js"), 2);
    EXPECT_EQ(std::count(lista.begin(), lista.end(), "js/markerclusterer.js"), 1);
    EXPECT_EQ(lista.back(), "js/quorvant.js?v=0503140709");
    // The page links each present file once, the stamped ones in place.
    EXPECT_EQ(web.custom_files, (std::vector<std::string>{"css/quorvant.css?v=0503140709", "js/quorvant.js?v=0503140709"}));
    auto s = m.App().OpenSession({}, "k");
    const std::string html = m.App().PageHtml(*s);
    EXPECT_NE(html.find("href=\"css/quorvant.css?v=0503140709\""), std::string::npos);
    EXPECT_NE(html.find("src=\"js/quorvant.js?v=0503140709\""), std::string::npos);
    EXPECT_NE(html.find("<title>KVB Módulo Tolvarinda Sanitária</title>"), std::string::npos);
    // The page is told how long an answer may take.
    EXPECT_NE(html.find("data-ajax-timeout=\"125000\""), std::string::npos);
}

TEST(ServerModule, ThePageWaitsForAClickAsLongAsTheServerMay) {
    // A click waits for a silent database server at most the longer of the
    // two limits, then tells the user "Falha de conexão!": the page says an
    // answer is late only after that (30 s at least), never before it.
    testing::TempFolder dir;
    struct Caso {
        int conexao, comando, espera;
    };
    for (const Caso& c : {Caso{15, 120, 125000}, Caso{5, 10, 30000}, Caso{60, 40, 65000}, Caso{15, 0, 30000},
                          Caso{0, 120, 30000}}) {
        SCOPED_TRACE(std::to_string(c.conexao) + "/" + std::to_string(c.comando));
        Configuration config = ConfigTeste(dir);
        config.connect_timeout_seconds = c.conexao;
        config.statement_timeout_seconds = c.comando;
        TUniServerModule m(config);
        EXPECT_EQ(m.AjaxTimeout(), c.espera);
        EXPECT_EQ(m.App().Config().ajax_timeout, std::chrono::milliseconds(c.espera));
        TUniServerModule design(config, "design");
        EXPECT_EQ(design.AjaxTimeout(), 1800000);
    }
}

TEST(ServerModule, ASessionFolderThatCannotBeMadeIsLoggedAndToldWithoutItsPath) {
    testing::TempFolder dir;
    std::ofstream(dir.File("arquivo")) << "não é uma pasta";
    Configuration config = ConfigTeste(dir);
    config.cache_folder = dir.File("arquivo/cache");
    TUniServerModule m(config);
    std::ostringstream log;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log);
    spdlog::default_logger()->sinks().push_back(sink);
    auto s = m.App().OpenSession({}, "chave");
    s->HandlePost({{"seq", 1}, {"event", "start"}});
    spdlog::default_logger()->sinks().pop_back();
    // The session cannot work without it: it ends, its page saying so in
    // Portuguese; the path is for the log only.
    EXPECT_TRUE(s->Terminating());
    const std::string texto = s->TerminateText();
    EXPECT_NE(texto.find("pasta"), std::string::npos) << texto;
    EXPECT_EQ(texto.find(dir.Path().string()), std::string::npos) << texto;
    EXPECT_EQ(texto.find("filesystem"), std::string::npos) << texto;
    EXPECT_NE(log.str().find(dir.File("arquivo/cache")), std::string::npos) << log.str();
}

TEST(ServerModule, DeveloperModeTests) {
    testing::TempFolder dir;
    struct Caso {
        const char* argumento;
        int timeout;
        bool design_servidor, design;
    };
    for (const Caso& c : {Caso{"", 125000, false, false}, Caso{"DESIGN", 1800000, true, false},
                          Caso{"design", 1800000, true, true}, Caso{"Design", 1800000, true, false}}) {
        TUniServerModule m(ConfigTeste(dir), c.argumento);
        EXPECT_EQ(m.AjaxTimeout(), c.timeout) << c.argumento;
        EXPECT_EQ(m.App().Config().ajax_timeout, std::chrono::milliseconds(c.timeout)) << c.argumento;
        EXPECT_EQ(m.ModoDesignServidor(), c.design_servidor) << c.argumento;
        EXPECT_EQ(m.ModoDesign(), c.design) << c.argumento;
    }
}

TEST(ServerModule, ProcessFormats) {
    const TFormatSettings& fs = FormatoGlobal();
    EXPECT_EQ(FormataNumero(1234.5, 2), "1.234,50");
    EXPECT_EQ(FormataNumero(-1234567.891, 2), "-1.234.567,89");
    EXPECT_EQ(FormataNumero(0.004, 2), "0,00");
    EXPECT_EQ(FormataData(2024, 3, 5), "05/03/2024");
    EXPECT_EQ(fs.ShortMonthNames[2], "MAR");
    EXPECT_EQ(fs.LongMonthNames[2], "MARÇO");
    EXPECT_EQ(fs.CurrencyString, "R$ ");
    EXPECT_EQ(fs.ShortTimeFormat, "hh:mm");
    EXPECT_EQ(fs.LongTimeFormat, "hh:mm:ss");
    EXPECT_FALSE(fs.LongDayNames[0].empty());
}

TEST(ServerModule, ModuleMimeEntriesAreText) {
    testing::TempFolder dir;
    std::filesystem::create_directories(dir.Path() / "web");
    std::ofstream(dir.Path() / "web" / "retorno.RET") << "linha";
    std::ofstream(dir.Path() / "web" / "lote.xm1") << "linha";
    Configuration c = ConfigTeste(dir);
    c.web_folder = dir.File("web");
    TUniServerModule m(c);
    for (const char* path : {"/retorno.RET", "/lote.xm1"}) {
        fw::web::HttpRequest r;
        r.method = "GET";
        r.target = path;
        r.ParseTarget();
        fw::web::HttpResponse resposta;
        m.App().Handle(r, [&](fw::web::HttpResponse x) { resposta = std::move(x); });
        EXPECT_EQ(resposta.status, 200) << path;
        EXPECT_EQ(resposta.content_type, "text") << path;
    }
}

class TfrmPrincipalVazio : public fw::web::Form {
public:
    explicit TfrmPrincipalVazio(Session& s) : Form(s) {
        SetName("MainForm");
        btnFalha = Add<fw::web::Button>("Falha");
        btnFalha->OnClick.Connect([] { throw fw::data::DataSetError("cdsLista: Field 'PV_X' not found"); });
    }
    fw::web::Button* btnFalha;
};

TEST(ServerModule, EachSessionOwnsItsModulesOverTheDatabases) {
    testing::TestDatabases dbs;
    testing::TempFolder dir;
    TUniServerModule m(ConfigTeste(dir, &dbs));
    m.RegistraFormularioPrincipal<TfrmPrincipalVazio>();
    int64_t seq = 0;
    auto a = Abre(m, seq);
    auto b = Abre(m, seq);

    TuMM* mm_a = nullptr;
    Tdm* dm_a = nullptr;
    a->RunAsEvent([&] {
        mm_a = &uMM();
        dm_a = &dm();
        uMM().CAM_BANCO = dbs.Paths().main;
        uMM().CAM_LOG = dbs.Paths().log;
    });
    Tdm* dm_b = nullptr;
    b->RunAsEvent([&] { dm_b = &dm(); });
    ASSERT_NE(dm_a, nullptr);
    EXPECT_NE(dm_a, dm_b);
    EXPECT_EQ(&dm_a->uMM, static_cast<DadosSessao*>(mm_a));
    EXPECT_EQ(mm_a->CAM_SESSAO, a->CacheFolder().string());
    EXPECT_TRUE(std::filesystem::is_directory(mm_a->CAM_SESSAO));
    EXPECT_EQ(mm_a->KVB_MODULO, "TOLVARINDA");
    EXPECT_TRUE(mm_a->US_NOME.empty());
    EXPECT_TRUE(mm_a->KVB_REPORTS.empty());
    EXPECT_FALSE(mm_a->_IntegradoCaldrix);
    EXPECT_EQ(dynamic_cast<TfrmPrincipalVazio*>(a->MainForm()) != nullptr, true);
    // The main data module lists the session's modules and reads the paths the main module holds.
    EXPECT_EQ(dm_a->ModulosDaSessao(), std::vector<fw::data::DataModule*>{dm_a});
    a->RunAsEvent([&] {
        dm().cdsGet_Values->Close();
        dm().cdsGet_Values->SetCommandText("SELECT COUNT(*) AS N FROM RDB$DATABASE");
        dm().cdsGet_Values->Open();
        EXPECT_EQ(dm().cdsGet_Values->FieldByName("N").AsInteger(), 1);
    });

    // A post error of the main data module is shown translated in its own session only.
    const Json out = a->RunAsEvent([&] {
        fw::data::DataAction acao = fw::data::DataAction::Fail;
        dm().cdsPostError(*dm().cdsBairro, fw::data::DataSetError("Field 'NOME' must have a value"), acao);
    });
    ASSERT_EQ(out["commands"].size(), 1u);
    EXPECT_EQ(out["commands"][0]["text"], "Atenção!!! \n\nCampo de preencimento obrigatório não informado!!!\n\nFavor informar um valor");
    EXPECT_TRUE(b->RunAsEvent([] {})["commands"].empty());

    // An exception a handler leaves reaches TrataErro.
    auto* f = static_cast<TfrmPrincipalVazio*>(a->MainForm());
    const Json r = a->HandlePost({{"seq", ++seq}, {"event", "click"}, {"component", f->btnFalha->Id()}});
    std::vector<std::string> textos;
    for (const Json& c : r["commands"])
        if (c["op"] == "message") textos.push_back(c["text"]);
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_EQ(textos[0].rfind("O Campo \"PV_X\" não foi encontrado na tabela cdsLista!\n", 0), 0u);

    const std::string pasta = mm_a->CAM_SESSAO;
    a->End();
    EXPECT_FALSE(std::filesystem::exists(pasta));
}

TEST(ServerModule, AccessorsNeedASession) {
    EXPECT_THROW(uMM(), std::logic_error);
    EXPECT_THROW(dm(), std::logic_error);
}

}  // namespace
}  // namespace tolv
