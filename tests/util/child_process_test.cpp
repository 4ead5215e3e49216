#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "framework/util/child_process.h"

namespace fw::util {
namespace {

//! The signals of a "SigBlk:" or "SigIgn:" line of a /proc status text, as a bit mask.
uint64_t SignalLine(const std::string& status, const std::string& name) {
    const size_t at = status.find(name + ":");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << name << " in " << status;
        return 0;
    }
    return std::stoull(status.substr(at + name.size() + 1), nullptr, 16);
}

constexpr uint64_t Bit(int signal) { return uint64_t{1} << (signal - 1); }

// The program blocks its stop signals in every thread (one waits for them)
// and may have broken pipes ignored: a program it starts has none of that,
// so a TERM or INT sent to it (or to the service's group) ends it.
TEST(ChildProcess, StartsWithTheStopSignalsNeitherBlockedNorIgnored) {
    sigset_t stop, before;
    sigemptyset(&stop);
    for (const int s : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&stop, s);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &stop, &before), 0);
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    std::ifstream own("/proc/thread-self/status");
    const std::string here((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>());
    const ProgramResult r = RunProgram({"grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"});
    sigaction(SIGPIPE, &previous, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    const uint64_t stop_bits = Bit(SIGHUP) | Bit(SIGINT) | Bit(SIGTERM);
    ASSERT_EQ(SignalLine(here, "SigBlk") & stop_bits, stop_bits);
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(SignalLine(r.output, "SigBlk") & stop_bits, 0u) << r.output;
    EXPECT_EQ(SignalLine(r.output, "SigIgn") & (stop_bits | Bit(SIGPIPE)), 0u) << r.output;
}

}  // namespace
}  // namespace fw::util
