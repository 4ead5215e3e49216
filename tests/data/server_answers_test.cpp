// What of a call's time counts as its server's silence: only stretches of a
// second or more in which the server answered no call, clipped to the call.
#include "framework/data/firebird/server_answers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using fw::data::fb::ServerAnswers;
using std::chrono::milliseconds;

TEST(ServerAnswers, OnlyTheServersSilenceWithinACallCounts) {
    const auto t0 = ServerAnswers::Clock::now();
    const auto at = [&](int ms) { return t0 + milliseconds(ms); };
    ServerAnswers a;
    const std::string s = "localhost/3050";
    // Another user's calls answered every 400 ms while one long call runs.
    EXPECT_EQ(a.Ended(s, at(0), at(100), true), milliseconds(0));
    for (int t = 500; t <= 2900; t += 400)
        EXPECT_EQ(a.Ended(s, at(t - 50), at(t), true), milliseconds(0));
    EXPECT_EQ(a.Ended(s, at(200), at(3000), true), milliseconds(0)) << "a long call on a working server";
    // Then nothing for 5 s: a call begun within it counts its part of it.
    EXPECT_EQ(a.Ended(s, at(6000), at(8000), true), milliseconds(2000));
    EXPECT_EQ(a.Ended(s, at(2000), at(8010), true), milliseconds(5000)) << "begun before: from the last answer";
    // Cut off (last answer at 8010): a silence of under a second is not
    // counted; one that lasts is, from the call's start.
    EXPECT_EQ(a.Ended(s, at(8500), at(8900), false), milliseconds(0));
    EXPECT_EQ(a.Ended(s, at(8500), at(9500), false), milliseconds(1000));
    // Another server's answers say nothing of this one's.
    EXPECT_EQ(a.Ended("other/3050", at(9000), at(10500), true), milliseconds(1500)) << "nothing known before it";
    EXPECT_EQ(a.Ended(s, at(8500), at(11010), false), milliseconds(2510));
}

}  // namespace
