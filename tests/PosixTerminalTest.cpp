// The terminal device on a pseudo-terminal of its own, in a child process that has it as its
// controlling terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <pty.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeTerminal.h"
#include "ProcessTrace.h"
#include "Sequences.h"
#include "posix/PosixTerminal.h"
#include "posix/SignalHandlers.h"
#include "terminal/Colours.h"

using namespace kurvalina;

namespace {

struct PtyRun {
    termios before{}, after{};
    std::string output; // what the child wrote, as far as read
    int status = -1;    // the child's exit status; 99: it did not end in time
    int signal = 0;     // the signal that ended the child, if one did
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
    run.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    // What the child wrote last is still in the terminal.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    ReadAvailable(master, run.output);
    ::tcgetattr(slave, &run.after);
    ::close(slave);
    ::close(master);
    return run;
}

// For RunOnPty: reads all along, so the child's writes never wait for room.
void KeepReading(pid_t, int master, std::string& output) {
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    ReadAvailable(master, output);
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
        PosixTerminal first(::dup(slave));
        PosixTerminal second(::dup(slave));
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
            PosixTerminal first(::dup(slave));
            PosixTerminal second(::dup(slave));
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
            PosixTerminal terminal(::dup(slave));
            InstallRestoreHandlers(terminal, true, true);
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

PosixTerminal* sampled = nullptr;
volatile sig_atomic_t samplesTaken = 0;

// A stop and continue as a signal handler gives them, after a mark that tells the samples apart.
void SampleHandBack(int) {
    const int saved = errno;
    if (::write(sampled->Fd(), "#", 1) == 1) {
        sampled->Suspend();
        sampled->Resume();
        samplesTaken = samplesTaken + 1;
    }
    errno = saved;
}

// The cursor hidden and shown again and again while a timer's signal gives the terminal back and
// takes it again: each text sent is the whole one of either state, never the new bytes cut to
// the old length.
TEST(TerminalHandBack, ASignalNeverSendsATornText) {
    constexpr int kSamples = 3000;
    PtyRun run = RunOnPty(
        [](int slave) {
            PosixTerminal terminal(::dup(slave));
            terminal.NoteTitlePushed();
            sampled = &terminal;
            struct sigaction action {};
            action.sa_handler = SampleHandBack;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(SIGALRM, &action, nullptr);
            itimerval every{{0, 200}, {0, 200}};
            ::setitimer(ITIMER_REAL, &every, nullptr);
            for (bool hidden = true; samplesTaken < kSamples; hidden = !hidden) {
                terminal.NoteCursorHidden(hidden);
            }
            itimerval off{};
            ::setitimer(ITIMER_REAL, &off, nullptr);
            return ::write(slave, "$", 1) == 1 ? 0 : 1;
        },
        KeepReading);
    ASSERT_EQ(run.status, 0);
    const std::size_t end = run.output.find('$');
    ASSERT_NE(end, std::string::npos);

    const std::string restoreHidden = "\033\\\033[0m\033[?7h\033[?25h\033[23;0t";
    const std::string restoreShown = "\033[23;0t";
    // Each text is published on its own: a signal between the two may find either pair.
    std::set<std::string> whole;
    for (const std::string& restore : {restoreHidden, restoreShown}) {
        for (const char* resume : {"\033[22;0t\033[?25l", "\033[22;0t"}) {
            whole.insert(restore + resume);
        }
    }
    int samples = 0, hidden = 0, torn = 0;
    std::string firstTorn;
    for (std::size_t at = run.output.find('#'); at < end;) {
        const std::size_t next = std::min(run.output.find('#', at + 1), end);
        const std::string sample = run.output.substr(at + 1, next - at - 1);
        ++samples;
        hidden += sample.starts_with(restoreHidden) ? 1 : 0;
        if (!whole.contains(sample) && torn++ == 0) {
            firstTorn = sample;
        }
        at = next;
    }
    EXPECT_GE(samples, kSamples);
    EXPECT_GT(hidden, 0) << "never sampled with the cursor hidden";
    EXPECT_LT(hidden, samples) << "never sampled with the cursor shown";
    EXPECT_EQ(torn, 0) << torn << " of " << samples << " torn, the first: " << Visible(firstTorn);
}

struct LongTitleCase {
    const char* name;
    std::string title;
};

void PrintTo(const LongTitleCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

class LongTitle : public testing::TestWithParam<LongTitleCase> {};

// However long the title, the terminal is given back and taken again with whole sequences only:
// the cursor, colours and window all again, and as much of the title as fits, cut between
// characters. A title of a few hundred bytes is kept whole.
TEST_P(LongTitle, GivenBackAndTakenAgainInWholeSequences) {
    constexpr std::size_t kTitleKept = 256;
    const std::string title = GetParam().title;
    const std::string colours(kTextColours);
    const std::string request = "\033[3;0;0t\033[8;50;200t";
    PtyRun run = RunOnPty(
        [&](int slave) {
            PosixTerminal terminal(::dup(slave));
            terminal.NoteTitlePushed();
            terminal.NoteTitle(title);
            terminal.NoteColoursSet(colours);
            terminal.NoteCursorHidden(true);
            terminal.NoteWindowChanged(request, "\033[8;24;80t");
            bool marked = ::write(slave, "#", 1) == 1;
            terminal.Suspend();
            marked = marked && ::write(slave, "#", 1) == 1;
            terminal.Resume();
            return marked && ::write(slave, "#", 1) == 1 ? 0 : 1;
        },
        KeepReading);
    ASSERT_EQ(run.status, 0);
    const std::size_t first = run.output.find('#');
    const std::size_t second = run.output.find('#', first + 1);
    const std::size_t third = run.output.find('#', second + 1);
    ASSERT_NE(third, std::string::npos);
    EXPECT_EQ(run.output.substr(first + 1, second - first - 1),
              "\033\\\033[0m\033[?7h\033[?25h\033[23;0t\033[8;24;80t");

    const std::string taken = run.output.substr(second + 1, third - second - 1);
    EXPECT_EQ(FirstBrokenSequence(taken), std::string::npos) << Visible(taken);
    EXPECT_TRUE(taken.starts_with("\033[22;0t")) << Visible(taken);
    EXPECT_NE(taken.find(colours), std::string::npos) << "colours not set again";
    EXPECT_NE(taken.find("\033[?25l"), std::string::npos) << "cursor not hidden again";
    EXPECT_NE(taken.find(request), std::string::npos) << "window not asked for again";
    const std::size_t osc = taken.find("\033]2;");
    ASSERT_NE(osc, std::string::npos) << "no title";
    const std::string shown = taken.substr(osc + 4, taken.find("\033\\", osc) - osc - 4);
    EXPECT_GE(shown.size(), std::min(title.size(), kTitleKept));
    EXPECT_TRUE(title.starts_with(shown));
    ASSERT_LE(shown.size(), title.size());
    EXPECT_TRUE(shown.size() == title.size() || (title[shown.size()] & 0xc0) != 0x80)
        << "a character cut at byte " << shown.size();
}

INSTANTIATE_TEST_SUITE_P(
    PosixTerminal, LongTitle,
    testing::Values(LongTitleCase{"Short", "Kurvalina"},
                    LongTitleCase{"FewHundredBytes", std::string(250, 'a')},
                    LongTitleCase{"ThousandBytes", std::string(1000, 'a')},
                    LongTitleCase{"Huge", std::string(100000, 'a')},
                    LongTitleCase{"TwoByteCharacters", Repeated("\u00e4", 400)},
                    LongTitleCase{"ThreeByteCharactersOffByOne",
                                  Repeated("x", 1) + Repeated("\u20ac", 300)},
                    LongTitleCase{"FourByteCharacters", Repeated("\xf0\x9f\x93\x88", 250)}),
    [](const testing::TestParamInfo<LongTitleCase>& info) { return info.param.name; });

// SIGINT and SIGTERM together (both come while the program is stopped): the second waits for the
// restore the first runs, which is sent once, and the program ends on the first as it would have.
TEST(EndingSignals, ASecondSignalWaitsForTheRestore) {
    int step = 0;
    PtyRun run = RunOnPty(
        [](int slave) {
            PosixTerminal terminal(::dup(slave));
            InstallRestoreHandlers(terminal, true, true);
            terminal.NoteCursorHidden(true);
            if (::write(slave, "#", 1) != 1) {
                return 1;
            }
            ::pause();
            return 3; // a signal did not end it
        },
        [&step](pid_t child, int master, std::string& output) {
            KeepReading(child, master, output);
            if (step == 0 && output.find('#') != std::string::npos) {
                ::kill(child, SIGSTOP);
                step = 1;
            } else if (step == 1 && IsStopped(child)) {
                ::kill(child, SIGINT);
                ::kill(child, SIGTERM);
                ::kill(child, SIGCONT);
                step = 2;
            }
        });
    ASSERT_EQ(step, 2) << "never stopped";
    EXPECT_EQ(run.signal, SIGINT) << "ended by " << run.signal << ", status " << run.status;
    std::size_t restores = 0;
    for (std::size_t at = run.output.find("\033[?25h"); at != std::string::npos;
         at = run.output.find("\033[?25h", at + 1)) {
        ++restores;
    }
    EXPECT_EQ(restores, 1u);
}

} // namespace
