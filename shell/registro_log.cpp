#include "shell/registro_log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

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

std::unique_ptr<spdlog::formatter> Formato() {
    auto f = std::make_unique<spdlog::pattern_formatter>();
    // ISO date and time with the zone's offset, so lines of processes and
    // machines in other zones line up.
    f->add_flag<NivelPortugues>('*').set_pattern("%Y-%m-%d %H:%M:%S.%e %z [%P] %*: %v");
    return f;
}

spdlog::level::level_enum Nivel(const std::string& nome) {
    if (nome == "debug") return spdlog::level::debug;
    if (nome == "aviso") return spdlog::level::warn;
    if (nome == "erro") return spdlog::level::err;
    return spdlog::level::info;
}

}  // namespace

void IniciaLog() {
    auto log = std::make_shared<spdlog::logger>("tolvarinda", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    log->set_formatter(Formato());
    spdlog::set_default_logger(log);
}

void ConfiguraLog(const std::string& nivel, const std::string& arquivo) {
    auto log = spdlog::default_logger();
    if (!arquivo.empty()) {
        std::error_code ec;
        const auto pasta = std::filesystem::path(arquivo).parent_path();
        if (!pasta.empty()) std::filesystem::create_directories(pasta, ec);
        try {
            auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(arquivo);
            sink->set_formatter(Formato());
            log->sinks().push_back(sink);
        } catch (const spdlog::spdlog_ex&) {
            throw std::runtime_error("[Log] Arquivo " + arquivo +
                                     " não pôde ser aberto para escrita: veja se a pasta existe e as permissões");
        }
    }
    log->set_level(Nivel(nivel));
    // Warnings and errors reach the file at once; a crash loses at most the
    // last informational lines.
    log->flush_on(spdlog::level::warn);
}

}  // namespace tolv
