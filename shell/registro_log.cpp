#include "shell/registro_log.h"

#include <spdlog/details/file_helper.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "framework/util/file_access.h"
#include "framework/util/text.h"

namespace tolv {

namespace {

//! The level's name in the log's language.
class NivelPortugues : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        const std::string_view nome = Nome(msg.level);
        dest.append(nome.data(), nome.data() + nome.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<NivelPortugues>(); }

private:
    static std::string_view Nome(spdlog::level::level_enum nivel) {
        switch (nivel) {
            case spdlog::level::trace: return "rastro";
            case spdlog::level::debug: return "debug";
            case spdlog::level::info: return "info";
            case spdlog::level::warn: return "aviso";
            case spdlog::level::err: return "erro";
            case spdlog::level::critical: return "crítico";
            default: return "";
        }
    }
};

//! The message on one line, whatever breaks it holds (the engine's texts
//! run over several): a reader takes one line for one entry.
class MensagemNumaLinha : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        const std::string_view texto(msg.payload.data(), msg.payload.size());
        if (texto.find_first_of("\r\n") == std::string_view::npos) {
            dest.append(texto.data(), texto.data() + texto.size());
            return;
        }
        const std::string linha = fw::util::OneLine(texto);
        dest.append(linha.data(), linha.data() + linha.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<MensagemNumaLinha>(); }
};

std::unique_ptr<spdlog::formatter> Formato() {
    auto f = std::make_unique<spdlog::pattern_formatter>();
    // ISO date and time with the zone's offset, so lines of processes and
    // machines in other zones line up.
    f->add_flag<NivelPortugues>('*').add_flag<MensagemNumaLinha>('~').set_pattern(
        "%Y-%m-%d %H:%M:%S.%e %z [%P] %*: %~");
    return f;
}

//! How many warnings and errors were logged (at the level set), for a
//! check to end on.
class ContaAvisos final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    ContagemDoLog Contagem() const { return {m_avisos.load(), m_erros.load()}; }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (msg.level == spdlog::level::warn) ++m_avisos;
        else if (msg.level >= spdlog::level::err && msg.level <= spdlog::level::critical) ++m_erros;
    }
    void flush_() override {}

private:
    std::atomic<size_t> m_avisos{0}, m_erros{0};
};

//! The log file, appended to, and opened again at the same path on request.
class ArquivoDeLog final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit ArquivoDeLog(const std::string& caminho) : m_arquivo(Abre(caminho)) {}

    std::string Caminho() {
        std::lock_guard lock(mutex_);
        return m_arquivo->filename();
    }
    //! The file now at the path; the old one stays when it can't be opened.
    void Reabre() {
        std::lock_guard lock(mutex_);
        auto novo = Abre(m_arquivo->filename());  // throws first
        m_arquivo = std::move(novo);
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t linha;
        formatter_->format(msg, linha);
        m_arquivo->write(linha);
    }
    void flush_() override { m_arquivo->flush(); }

private:
    static std::unique_ptr<spdlog::details::file_helper> Abre(const std::string& caminho) {
        auto f = std::make_unique<spdlog::details::file_helper>();
        f->open(caminho, false);
        return f;
    }

    std::unique_ptr<spdlog::details::file_helper> m_arquivo;
};

spdlog::level::level_enum Nivel(const std::string& nome) {
    if (nome == "debug") return spdlog::level::debug;
    if (nome == "aviso") return spdlog::level::warn;
    if (nome == "erro") return spdlog::level::err;
    return spdlog::level::info;
}

}  // namespace

void IniciaLog() {
    auto log = std::make_shared<spdlog::logger>(
        "tolvarinda", spdlog::sinks_init_list{std::make_shared<spdlog::sinks::stderr_sink_mt>(), std::make_shared<ContaAvisos>()});
    log->set_formatter(Formato());
    spdlog::set_default_logger(log);
}

void ConfiguraLog(const std::string& nivel, const std::string& arquivo, bool cria) {
    auto log = spdlog::default_logger();
    if (!arquivo.empty()) {
        std::error_code ec;
        const bool existe = std::filesystem::exists(arquivo, ec);
        if (const auto problema = fw::util::WriteProblem(arquivo))
            throw std::runtime_error("[Log] Arquivo " + arquivo + ": " + *problema);
        if (cria || existe) {
            const auto pasta = std::filesystem::path(arquivo).parent_path();
            if (!pasta.empty()) std::filesystem::create_directories(pasta, ec);
            try {
                auto sink = std::make_shared<ArquivoDeLog>(arquivo);
                sink->set_formatter(Formato());
                log->sinks().push_back(sink);
            } catch (const spdlog::spdlog_ex&) {
                throw std::runtime_error("[Log] Arquivo " + arquivo +
                                         " não pôde ser aberto para escrita: veja se a pasta existe e as permissões");
            }
        }
    }
    log->set_level(Nivel(nivel));
    // Every line reaches the file as it is written: an operator following
    // the file sees a recovery when it happens, not at the next warning.
    log->flush_on(spdlog::level::trace);
}

ContagemDoLog Contagem() {
    for (const auto& sink : spdlog::default_logger()->sinks())
        if (const auto* c = dynamic_cast<const ContaAvisos*>(sink.get())) return c->Contagem();
    return {};
}

void ReabreLog() {
    auto log = spdlog::default_logger();
    ArquivoDeLog* arquivo = nullptr;
    for (const auto& sink : log->sinks())
        if (auto* a = dynamic_cast<ArquivoDeLog*>(sink.get())) arquivo = a;
    if (!arquivo) {
        spdlog::info("sinal HUP: sem [Log] Arquivo, nada a reabrir; o programa continua");
        return;
    }
    const std::string caminho = arquivo->Caminho();
    // Said in the log's words: the library's own text is English.
    if (const auto problema = fw::util::WriteProblem(caminho)) {
        spdlog::error("sinal HUP: arquivo de log {} não pôde ser reaberto ({}); o anterior continua em uso", caminho,
                      *problema);
        return;
    }
    try {
        arquivo->Reabre();
        spdlog::info("sinal HUP: arquivo de log {} reaberto", caminho);
    } catch (const spdlog::spdlog_ex&) {
        spdlog::error("sinal HUP: arquivo de log {} não pôde ser reaberto para escrita; o anterior continua em uso",
                      caminho);
    }
}

}  // namespace tolv
