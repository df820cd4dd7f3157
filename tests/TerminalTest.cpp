// The terminal device on a pseudo-terminal of its own, in a child process that has it as its
// controlling terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Terminal.h"

namespace {

struct PtyRun {
    termios before{}, after{};
    int status = -1; // the child's exit status; 99: it did not end in time
};

// Runs `body` in a child whose controlling terminal is a new pseudo-terminal; the child's exit
// status is what `body` returns.
PtyRun RunOnPty(const std::function<int(int slave)>& body) {
    PtyRun run;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        return run;
    }
    ::tcgetattr(slave, &run.before);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::_exit(body(slave));
    }
    int raw = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(child, &raw, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &raw, 0);
            raw = 99 << 8;
            break;
        }
        ::usleep(2000);
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    ::tcgetattr(slave, &run.after);
    ::close(slave);
    ::close(master);
    return run;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

struct TwoCopiesCase {
    const char* name;
    bool firstEndsFirst;
};

void PrintTo(const TwoCopiesCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoCopies : public testing::TestWithParam<TwoCopiesCase> {};

// Two copies started from one shell share the terminal: the second finds the first's input mode.
// Whichever ends last, the terminal ends as it was before either started.
TEST_P(TwoCopies, LeaveTheTerminalsOwnMode) {
    const bool firstEndsFirst = GetParam().firstEndsFirst;
    PtyRun run = RunOnPty([firstEndsFirst](int slave) {
        Terminal first(::dup(slave));
        Terminal second(::dup(slave));
        if (!first.EnterInputMode() || !second.EnterInputMode()) {
            return 1;
        }
        termios raw{};
        ::tcgetattr(slave, &raw);
        if ((raw.c_lflag & ICANON) != 0) {
            return 2;
        }
        if (firstEndsFirst) {
            first.Restore();
            second.Restore();
        } else {
            second.Restore();
            first.Restore();
        }
        return 0;
    });
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(SameModes(run.before, run.after));
}

INSTANTIATE_TEST_SUITE_P(Ending, TwoCopies,
                         testing::Values(TwoCopiesCase{"FirstStartedEndsFirst", true},
                                         TwoCopiesCase{"SecondStartedEndsFirst", false}),
                         [](const testing::TestParamInfo<TwoCopiesCase>& info) {
                             return info.param.name;
                         });

} // namespace
