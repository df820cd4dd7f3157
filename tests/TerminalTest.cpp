// The terminal device on a pseudo-terminal of its own, in a child process that has it as its
// controlling terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeTerminal.h"
#include "ProcessTrace.h"
#include "Terminal.h"

namespace {

struct PtyRun {
    termios before{}, after{};
    std::string output; // what the child wrote, as far as read
    int status = -1;    // the child's exit status; 99: it did not end in time
};

// Reads what the non-blocking master side holds now.
void ReadAvailable(int master, std::string& output) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
    }
}

// Runs `body` in a child whose controlling terminal is a new pseudo-terminal; the child's exit
// status is what `body` returns.
// `whileRunning`, when given, is called now and then with the child's pid and the master side
// until the child ends; what it reads from the master it keeps in PtyRun::output.
PtyRun
RunOnPty(const std::function<int(int slave)>& body,
         const std::function<void(pid_t, int master, std::string& output)>& whileRunning = {}) {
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
        if (whileRunning) {
            whileRunning(child, master, run.output);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &raw, 0);
            raw = 99 << 8;
            break;
        }
        ::usleep(2000);
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // What the child wrote last is still in the terminal.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    ReadAvailable(master, run.output);
    ::tcgetattr(slave, &run.after);
    ::close(slave);
    ::close(master);
    return run;
}

struct TwoCopiesCase {
    const char* name;
    bool firstEndsFirst;
};

void PrintTo(const TwoCopiesCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoCopies : public testing::TestWithParam<TwoCopiesCase> {};

// Two copies started from one shell share the terminal: the second finds the first's input
// mode. Whichever ends last, the terminal ends as it was before either started.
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

// Two copies at their prompts: the first takes its key and ends. The other still takes a single
// key, not a whole line, and then leaves the terminal as it was before either started.
TEST(TwoCopiesAtTheirPrompts, TheOneLeftTakesAKeyAndRestoresTheFoundMode) {
    const auto start = std::chrono::steady_clock::now();
    bool typed = false;
    PtyRun run = RunOnPty(
        [](int slave) {
            Terminal first(::dup(slave));
            Terminal second(::dup(slave));
            if (!first.EnterInputMode() || !second.EnterInputMode()) {
                return 1;
            }
            first.Restore();
            std::string key;
            if (!second.ReadKey(key, [] {}) || key != "x") {
                return 2;
            }
            return 0;
        },
        [&](pid_t, int master, std::string&) {
            if (!typed &&
                std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400)) {
                typed = ::write(master, "x", 1) == 1;
            }
        });
    EXPECT_EQ(run.status, 0) << "99: it waited for a whole line";
    EXPECT_TRUE(SameModes(run.before, run.after));
}

// Stopped (Ctrl-Z) while an image is still on its way, the program gives the terminal back; what
// was left of the image is not sent after it continues, as the terminal would show it as text.
TEST(TerminalStop, AWriteCutByAStopIsNotFinishedAfterwards) {
    const std::string image = "\033Pq" + std::string(1 << 20, '~') + "\033\\";
    bool signalled = false;
    PtyRun run = RunOnPty(
        [&image](int slave) {
            Terminal terminal(::dup(slave));
            InstallRestoreHandlers(terminal);
            terminal.NoteCursorHidden(true);
            terminal.Write(image);
            return terminal.TakeOutputLost() ? 0 : 3;
        },
        [&signalled](pid_t child, int master, std::string& output) {
            if (!signalled && WaitsToWriteTo(child) >= 0) {
                // Not stopped for real: with no shell around, the group is orphaned.
                ::kill(child, SIGTSTP);
                signalled = true;
            }
            ::fcntl(master, F_SETFL, O_NONBLOCK);
            ReadAvailable(master, output);
        });
    ASSERT_TRUE(signalled) << "the write never waited";
    EXPECT_EQ(run.status, 0) << "3: the loss went unnoticed";
    const std::size_t given = run.output.find("\033\\\033[0m\033[?7h\033[?25h");
    ASSERT_NE(given, std::string::npos) << "the terminal was not given back";
    const std::size_t taken = run.output.find("\033[?25l", given);
    ASSERT_NE(taken, std::string::npos) << "the terminal was not taken again";
    EXPECT_EQ(run.output.find('~', taken), std::string::npos) << "the rest of the image came";
}

} // namespace
