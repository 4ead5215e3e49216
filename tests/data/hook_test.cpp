#include <gtest/gtest.h>

#include "framework/data/hook.h"

namespace fw::data {
namespace {

TEST(Hook, EmptyAsAStdFunctionIsAndCopiesStandAlone) {
    Hook<int(int)> h;
    EXPECT_FALSE(h);
    EXPECT_TRUE(h == nullptr);
    EXPECT_THROW(h(1), std::bad_function_call);

    // An empty std::function handed over leaves the slot empty, so `if (h) h(...)` stays safe.
    h = std::function<int(int)>();
    EXPECT_FALSE(h);

    int calls = 0;
    h = [&calls](int x) { return ++calls, x * 2; };
    ASSERT_TRUE(h);
    EXPECT_TRUE(h != nullptr);
    EXPECT_EQ(h(21), 42);

    Hook<int(int)> copy = h;
    h = nullptr;
    EXPECT_FALSE(h);
    EXPECT_EQ(copy(2), 4);  // the copy keeps its own handler
    EXPECT_EQ(calls, 2);

    // A handler that wraps the previous one, as event wiring does.
    Hook<int(int)> before = copy;
    copy = [before](int x) { return before(x) + 1; };
    EXPECT_EQ(copy(5), 11);
}

}  // namespace
}  // namespace fw::data
