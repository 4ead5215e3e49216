#pragma once
// What the process's log receives while it lives, message by message
// (the text only, one a line).
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

namespace tolv::testing {

class LogCapturado {
public:
    LogCapturado() : m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_texto)) {
        m_sink->set_pattern("%v");
        spdlog::default_logger()->sinks().push_back(m_sink);
    }
    ~LogCapturado() { std::erase(spdlog::default_logger()->sinks(), m_sink); }
    LogCapturado(const LogCapturado&) = delete;
    LogCapturado& operator=(const LogCapturado&) = delete;
    std::string Texto() {
        m_sink->flush();
        return m_texto.str();
    }

private:
    std::ostringstream m_texto;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
};

}  // namespace tolv::testing
