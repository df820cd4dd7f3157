// A text changed by the program and read by a signal handler.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include <sys/time.h>

#include "posix/SignalSafeText.h"

using namespace kurvalina;

namespace {

TEST(SignalSafeText, ShowsTheTextPublishedLast) {
    SignalSafeText text;
    EXPECT_EQ(text.View(), "");
    // Longer, shorter, then longer again: no bytes of an earlier text show through.
    for (const std::string next : {"\033[?25h\033[23;0t", "\033[23;0t", "", "\033[?25l\033[0m"}) {
        ASSERT_TRUE(text.Publish(next));
        EXPECT_EQ(text.View(), next);
    }
    text.Clear();
    EXPECT_EQ(text.View(), "");
}

TEST(SignalSafeText, ATextThatDoesNotFitLeavesNothing) {
    SignalSafeText text;
    const std::string full(SignalSafeText::kCapacity, 'a');
    ASSERT_TRUE(text.Publish(full));
    EXPECT_EQ(text.View(), full);
    EXPECT_FALSE(text.Publish(full + "b"));
    EXPECT_EQ(text.View(), "") << "the old text is no longer the program's state";
}

constexpr char kShort[] = "\033[23;0t";
const std::string kLong = "\033\\\033[0m\033[?7h\033[?25h" + std::string(300, 'x') + "\033[23;0t";

SignalSafeText* watched = nullptr;
volatile sig_atomic_t seen = 0, torn = 0;

void OnTimer(int) {
    const std::string_view now = watched->View();
    const bool whole =
        (now.size() == sizeof kShort - 1 && std::memcmp(now.data(), kShort, now.size()) == 0) ||
        (now.size() == kLong.size() && std::memcmp(now.data(), kLong.data(), now.size()) == 0);
    torn = torn + (whole ? 0 : 1);
    seen = seen + 1;
}

// A timer's signal looks at the text while the program switches it between a short and a long
// one as fast as it can: the handler finds one or the other whole, every time.
TEST(SignalSafeText, AHandlerNeverFindsATornText) {
    SignalSafeText text;
    text.Publish(kShort);
    watched = &text;
    seen = 0;
    torn = 0;
    struct sigaction action {
    }, before{};
    action.sa_handler = OnTimer;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ASSERT_EQ(::sigaction(SIGALRM, &action, &before), 0);
    const itimerval every{{0, 100}, {0, 100}}, off{};
    ::setitimer(ITIMER_REAL, &every, nullptr);
    for (long i = 0; seen < 5000; ++i) {
        text.Publish(i % 2 == 0 ? std::string_view(kLong) : std::string_view(kShort));
    }
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    EXPECT_EQ(torn, 0) << "of " << seen;
}

} // namespace
