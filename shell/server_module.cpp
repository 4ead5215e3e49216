#include "shell/server_module.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <cstdint>
#include <limits>

#include "common/formatos.h"
#include "common/mensagens.h"
#include "common/trata_erro.h"
#include "framework/data/firebird/error_text.h"
#include "shell/caldrix_config.h"
#include "shell/main_module.h"
#include "framework/util/text.h"

namespace tolv {

namespace fs = std::filesystem;

namespace {

// The page's style sheets and scripts as the module lists them: the module's
// own, and the browser libraries whose work the client runtime does here
// (notifications, masks, field tooltips), linked only when present.
const char* const kArquivosRecurso[] = {
    "css/quorvant.css",       "css/humane.css",          "css/tooltipster.bundle.css", "js/jquery.js",
    "js/jquery.min.js",       "js/jquery.maskedinput.js", "js/humane.min.js",          "js/jquery.inputmask.min.js",
    "js/autoNumeric-1.9.35.js", "js/tooltipster.bundle.min.js", "js/markerclusterer.js", "js/markerwithlabel_packed.js",
};

const char* const kMimeTexto[] = {"rem", "XM1", "XM2", "XM3", "RTF", "IMP", "RET"};

//! A click's answer may come this long after the longest database limit (the
//! work it did before it found the server silent).
constexpr int kFolgaDoCliqueMs = 5000;

//! How long the page waits for an answer before it says the answer is late:
//! as long as a click may wait for a silent database server (the longer of the
//! two limits), so that the user is told one thing, "Falha de conexão!", not
//! a late notice first; 30 s at least, and 30 s when a limit is off.
int EsperaDaPagina(const Configuration& c) {
    if (c.connect_timeout_seconds <= 0 || c.statement_timeout_seconds <= 0) return TUniServerModule::kAjaxTimeout;
    const int64_t limite_ms = int64_t(std::max(c.connect_timeout_seconds, c.statement_timeout_seconds)) * 1000;
    return int(std::clamp<int64_t>(limite_ms + kFolgaDoCliqueMs, TUniServerModule::kAjaxTimeout,
                                   std::numeric_limits<int>::max()));
}

}  // namespace

fw::web::WebConfig WebDaConfiguracao(const Configuration& c) {
    fw::web::WebConfig w;
    w.address = c.address;
    w.port = uint16_t(c.port);
    if (!c.web_folder.empty()) w.web_root = c.web_folder;
    if (!c.cache_folder.empty()) w.cache_root = c.cache_folder;
    w.tls_certificate = c.tls_certificate;
    w.tls_key = c.tls_private_key;
    w.secure_cookie = c.secure_cookie;
    w.threads = c.threads;
    w.session_timeout = std::chrono::minutes(c.session_timeout_minutes);
    w.max_requests = 500;
    w.max_connections = 1500;
    w.page_title = TUniServerModule::kTitulo;
    w.app_title = "Módulo Tolvarinda Sanitária";
    w.background = "#f6f6f6";
    w.messages.unavailable = "Servidor inativo tente mais tarde.";
    w.messages.loading = "Carregando...";
    w.messages.invalid_session = "Sessão inválida... tempo da sessão expirou.";
    w.messages.terminated = "Sessão da Web encerrada.";
    w.messages.connection_error = "Erro de conexão";
    w.messages.retrying = "Conexão perdida. Tentando reconectar...";
    w.messages.connection_lost = "A conexão com o servidor foi perdida.";
    w.messages.action_unknown =
        "Não se sabe se a última ação foi concluída no servidor: ao entrar de novo, confira se ela foi gravada.";
    w.messages.action_not_done = "A última ação não foi feita no servidor: ao entrar de novo, faça-a outra vez.";
    return w;
}

namespace {

//! Each file once, in the order of first appearance, the stamped entry in
//! place of its plain twin; files the web folder lacks are left out.
std::vector<std::string> LinksDaPagina(const std::vector<std::string>& lista, const fs::path& raiz) {
    std::vector<std::string> out;
    auto caminho = [](const std::string& f) { return f.substr(0, f.find('?')); };
    for (const std::string& f : lista) {
        auto it = std::find_if(out.begin(), out.end(), [&](const std::string& o) { return caminho(o) == caminho(f); });
        if (it != out.end()) {
            if (f.find('?') != std::string::npos) *it = f;
            continue;
        }
        std::error_code ec;
        if (!raiz.empty() && !fs::is_regular_file(raiz / caminho(f), ec)) continue;
        out.push_back(f);
    }
    return out;
}

}  // namespace

TUniServerModule::TUniServerModule(const Configuration& config, std::string argumento,
                                   std::chrono::system_clock::time_point inicio)
    : m_config(config), m_argumento(std::move(argumento)) {
    SetAcessoBancos(AcessoDaConfiguracao(config));
    // The document-flow client's address is process-wide; empty keeps it off.
    TCaldrixConfig::GetInstance().SetBaseURL(config.document_service);
    fw::web::WebConfig web = WebDaConfiguracao(config);
    UniGUIServerModuleCreate(web, inicio);
    m_app = std::make_unique<fw::web::Application>(std::move(web));
    m_app->OnException = [this](fw::web::Session& s, std::exception_ptr e) { UniGUIServerModuleException(s, e); };
    m_app->SetEntry(kEntrada, [this](fw::web::Session& s) { IniciaSessao(s); });
}

TUniServerModule::~TUniServerModule() { m_app->EndAllSessions(); }

AcessoBancos TUniServerModule::AcessoDaConfiguracao(const Configuration& config) {
    AcessoBancos a;
    a.usuario = a.usuario_log = config.database_user;
    a.senha = a.senha_log = config.database_password;
    a.tempo_conexao = config.connect_timeout_seconds;
    a.tempo_comando = config.statement_timeout_seconds;
    return a;
}

bool TUniServerModule::ModoDesignServidor() const { return fw::util::AsciiUpper(m_argumento) == "DESIGN"; }

void TUniServerModule::ConfiguraServidor() {
    if (!ModoDesignServidor()) {
        m_ajax_timeout = EsperaDaPagina(m_config);
    } else {
        m_ajax_timeout = kAjaxTimeoutDesign;
        spdlog::info("modo de desenvolvimento: http://127.0.0.1:{}{}", m_config.port, kEntrada);
    }
    (void)FormatoGlobal();  // built here, before any session reads it
}

std::string TUniServerModule::Carimbo(std::chrono::system_clock::time_point t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%d%m%H%M%S", &tm);
    return buf;
}

std::vector<std::string> TUniServerModule::ArquivosPersonalizados(const std::string& carimbo) {
    std::vector<std::string> lista(std::begin(kArquivosRecurso), std::end(kArquivosRecurso));
    lista.push_back("css/quorvant.css?v=" + carimbo);
    for (size_t i = 1; i <= 9; ++i) lista.push_back(kArquivosRecurso[i]);
    lista.push_back("js/quorvant.js?v=" + carimbo);
    return lista;
}

void TUniServerModule::UniGUIServerModuleCreate(fw::web::WebConfig& web, std::chrono::system_clock::time_point agora) {
    ConfiguraServidor();
    web.ajax_timeout = std::chrono::milliseconds(m_ajax_timeout);
    m_arquivos = ArquivosPersonalizados(Carimbo(agora));
    web.custom_files = LinksDaPagina(m_arquivos, web.web_root.empty() ? fs::path(TOLV_SOURCE_DIR) / "web" : web.web_root);
    for (const char* ext : kMimeTexto) web.mime_types[ext] = "text";
}

void TUniServerModule::UniGUIServerModuleException(fw::web::Session&, std::exception_ptr AException) {
    TrataErro(AException);
}

void TUniServerModule::IniciaSessao(fw::web::Session& s) {
    ContextoDaSessao(s).acesso = m_acesso;
    ContextoDaSessao(s).acesso.pool = &m_pool;
    ContextoDaSessao(s).acesso.estado = m_estado.get();
    ContextoDaSessao(s).acesso.respostas = m_respostas;
    ContextoDaSessao(s).acesso.acao = [&s] { return s.Action(); };
    try {
        TuMM& mm = uMM(s);  // takes the session's folder, which may fail
        mm.Servidor = this;
        mm.criptos = std::make_unique<Criptos>(m_config.cipher_keys);
        dm(s);
        for (auto& cria : m_modulos) cria(s);
        fw::web::Form* f = nullptr;
        if (m_principal) {
            f = &m_principal(s);
        } else {
            // Until the module's main page is registered: an empty page with the title.
            auto& pagina = s.CreateForm<fw::web::Form>();
            pagina.SetCaption(kTitulo);
            f = &pagina;
        }
        f->SetPage(true);
        s.SetMainForm(f);
        if (s.Terminating()) return;
        f->Show();
    } catch (const fw::web::SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        // A main page that could not be made or shown (its database away, say)
        // leaves the user nothing to work with and no unit chosen: the session
        // ends, its page telling why and offering to start again.
        spdlog::warn("sessão encerrada ao iniciar: {}", fw::data::fb::ErrorText(e));
        const auto t = TraduzErro(e);
        s.Terminate(t ? TextoMensagem(t->texto) : std::string());
    }
}

std::string TUniServerModule::PastaArquivos() const {
    if (ModoDesign()) return "C:\\Quorvant\\VOREVO\\files\\";
    std::string pasta = m_app->Config().web_root.string();
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    return pasta;
}

std::string PastaModulo() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::string pasta = ec ? fs::current_path().string() : exe.parent_path().string();
    if (pasta.empty() || pasta.back() != '/') pasta += '/';
    return pasta;
}

std::string LeVariavelAmbiente(const std::string& Nome) {
    const char* v = std::getenv(Nome.c_str());
    return v ? v : "";
}

}  // namespace tolv
