#include "framework/data/firebird/server_answers.h"

#include <algorithm>

namespace fw::data::fb {

namespace {
//! Silences kept per server: more within one call are not counted (a call
//! is bounded by its own limit all the same).
constexpr size_t kKept = 64;
}  // namespace

ServerAnswers::Clock::duration ServerAnswers::Ended(const std::string& server, Clock::time_point start,
                                                     Clock::time_point end, bool answered) {
    end = std::max(end, start);
    const auto within = [&](Clock::time_point from, Clock::time_point to) {
        from = std::max(from, start);
        to = std::min(to, end);
        return to > from ? to - from : Clock::duration::zero();
    };
    std::lock_guard lock(m_mutex);
    auto [it, fresh] = m_servers.try_emplace(server);
    Server& s = it->second;
    if (fresh)
        s.last = start;  // no answer known before it
    Clock::duration silent{};
    for (auto g = s.gaps.rbegin(); g != s.gaps.rend() && g->second > start; ++g)
        silent += within(g->first, g->second);
    // The silence under way when it ended, if it has lasted long enough.
    const bool silence = end - s.last >= kSilence;
    if (silence)
        silent += within(s.last, end);
    if (answered && end > s.last) {
        if (silence) {
            s.gaps.emplace_back(s.last, end);
            if (s.gaps.size() > kKept)
                s.gaps.pop_front();
        }
        s.last = end;
    }
    return silent;
}

}  // namespace fw::data::fb
