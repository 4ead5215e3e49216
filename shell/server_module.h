#pragma once
// The server module: what exists once per process. It turns the program's
// configuration into the web application's settings (titles, limits, time-
// outs, the module's style sheet and script with a start stamp, MIME
// entries), installs the format settings, hands unhandled exceptions to the
// error translation, and starts each session: main module, session data
// modules, then the main form.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/modulos_sessao.h"
#include "framework/data/firebird/server_answers.h"
#include "framework/web/application.h"
#include "framework/web/components/form.h"
#include "shell/configuration.h"

namespace tolv {

class TReportClass;

class TUniServerModule {
public:
    //! The module's entry URL (one session per browser tab opened there).
    static constexpr const char* kEntrada = "/tolvarinda";
    //! ms; longer when the database limits let a click wait longer (see ConfiguraServidor)
    static constexpr int kAjaxTimeout = 30000;
    static constexpr int kAjaxTimeoutDesign = 1800000;   //!< ms, developer mode
    static constexpr const char* kTitulo = "KVB Módulo Tolvarinda Sanitária";

    //! `argumento`: the program's first command-line argument ("design"
    //! selects the developer mode).
    //! Runs the start-up event at `inicio`, then makes the web application.
    TUniServerModule(const Configuration& config, std::string argumento = "",
                     std::chrono::system_clock::time_point inicio = std::chrono::system_clock::now());
    ~TUniServerModule();
    TUniServerModule(const TUniServerModule&) = delete;
    TUniServerModule& operator=(const TUniServerModule&) = delete;

    fw::web::Application& App() { return *m_app; }
    const Configuration& Config() const { return m_config; }

    //! Start-up event: ConfiguraServidor, the stamped custom files, the MIME entries.
    void UniGUIServerModuleCreate(fw::web::WebConfig& web, std::chrono::system_clock::time_point agora);
    //! The custom files list: the resource's entries, then those the start-up appends.
    static std::vector<std::string> ArquivosPersonalizados(const std::string& carimbo);
    const std::vector<std::string>& CustomFiles() const { return m_arquivos; }
    //! Login of the sessions' database connections (the configuration's by default).
    void SetAcessoBancos(AcessoBancos acesso) { m_acesso = std::move(acesso); }
    //! The login the configuration names for every database.
    static AcessoBancos AcessoDaConfiguracao(const Configuration& config);
    //! The process's record of its databases' reach (failures and recoveries logged).
    EstadoBancos& Estado() { return *m_estado; }
    //! The same, for work that may outlive the module (a check of the databases left running at the stop).
    std::shared_ptr<EstadoBancos> EstadoCompartilhado() const { return m_estado; }
    //! Ajax time-out (no shorter than a click may wait for a silent
    //! database server) and the process format settings.
    void ConfiguraServidor();
    //! Every exception a session's handler leaves goes to TrataErro.
    void UniGUIServerModuleException(fw::web::Session& Sender, std::exception_ptr AException);

    int AjaxTimeout() const { return m_ajax_timeout; }
    //! First argument "design" in any case (the server's own test).
    bool ModoDesignServidor() const;
    //! First argument exactly "design" (every other test of the module).
    bool ModoDesign() const { return m_argumento == "design"; }

    //! A session data module class: one per session, made at session start
    //! after the main module and the main data module, in registration order.
    template <class T>
    void RegistraModulo() {
        m_modulos.push_back([](fw::web::Session& s) { ModuloDaSessao<T>(s); });
    }
    //! The main form class, made last at session start and shown.
    template <class F>
    void RegistraFormularioPrincipal() {
        m_principal = [](fw::web::Session& s) -> fw::web::Form& { return s.FormInstance<F>(); };
    }

    //! How the main page opens the form of an action: a tab form gives the
    //! session's instance, a report form runs modally by itself. The forms
    //! live in the layers above the shell, which register them here.
    using AbreAba = std::function<fw::web::Form&(fw::web::Session&)>;
    using AbreRelatorio = std::function<void(fw::web::Session&)>;
    void RegistraAba(std::string acao, AbreAba abre) { m_abas[std::move(acao)] = std::move(abre); }
    void RegistraRelatorio(std::string acao, AbreRelatorio abre) { m_relatorios[std::move(acao)] = std::move(abre); }
    //! The opener of an action, or null when its form is not there yet.
    const AbreAba* AbaDe(const std::string& acao) const {
        auto it = m_abas.find(acao);
        return it == m_abas.end() ? nullptr : &it->second;
    }
    const AbreRelatorio* RelatorioDe(const std::string& acao) const {
        auto it = m_relatorios.find(acao);
        return it == m_relatorios.end() ? nullptr : &it->second;
    }
    //! Makes a session's report object on its cache folder (the reports layer sets it).
    std::function<std::shared_ptr<TReportClass>(fw::web::Session&)> CriaRelatorio;

    //! Starts a session as the framework does: main module, data modules, main
    //! form; a session refused while its main form was made is not shown.
    void IniciaSessao(fw::web::Session& s);

    //! The stamp of a time, "DDMMHHNNSS".
    static std::string Carimbo(std::chrono::system_clock::time_point t);
    //! The files folder: the web folder, or the developer's fixed folder.
    std::string PastaArquivos() const;

private:
    Configuration m_config;
    std::string m_argumento;
    int m_ajax_timeout = kAjaxTimeoutDesign;
    //! Database attachments lent to the sessions while they work (declared before
    //! m_app: the sessions end first).
    fw::data::fb::AttachmentPool m_pool;
    std::shared_ptr<EstadoBancos> m_estado = std::make_shared<EstadoBancos>();
    std::shared_ptr<fw::data::fb::ServerAnswers> m_respostas = std::make_shared<fw::data::fb::ServerAnswers>();
    std::unique_ptr<fw::web::Application> m_app;
    std::vector<std::function<void(fw::web::Session&)>> m_modulos;
    std::function<fw::web::Form&(fw::web::Session&)> m_principal;
    std::vector<std::string> m_arquivos;  //!< custom files as listed
    AcessoBancos m_acesso;
    std::map<std::string, AbreAba> m_abas;
    std::map<std::string, AbreRelatorio> m_relatorios;
};

//! The web server's settings the configuration gives (the start-up event adds
//! the time-out, the module's files and MIME entries).
fw::web::WebConfig WebDaConfiguracao(const Configuration& config);

//! The folder of the running program, with a trailing separator.
std::string PastaModulo();
//! An environment variable's value; "" when unset.
std::string LeVariavelAmbiente(const std::string& Nome);

}  // namespace tolv
