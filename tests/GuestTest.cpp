// The console window in a program other than the plotter (guest/GuestProgram.cpp), on a
// pseudo-terminal: the ways out the plotter never takes, bad handles, conio's keys, and what the
// library does to the process, each part left to the program.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeTerminal.h"
#include "terminal/EscapeSequences.h"

using namespace kurvalina;

namespace {

const std::string kGuest = KURVALINA_GUEST;

FakeTerminal::Result RunGuest(const std::string& scenario, std::vector<std::string> typed = {},
                              const std::string& prompt = "never printed") {
    FakeTerminal terminal;
    terminal.prompt = prompt;
    terminal.typed = std::move(typed);
    // Typed while the program waits for it: a key typed before is echoed by the terminal's own
    // mode, as on any terminal.
    terminal.typingDelayMs = 200;
    return terminal.Run(kGuest, {scenario});
}

// The cursor hidden for the picture is shown again, and the modes are those found.
void ExpectRestored(const FakeTerminal::Result& run) {
    EXPECT_TRUE(SameModes(run.before, run.after)) << "input mode not given back";
    const std::size_t hidden = run.screen.rfind(kCursorHidden);
    ASSERT_NE(hidden, std::string::npos);
    EXPECT_NE(run.screen.find(kCursorShown, hidden), std::string::npos) << "cursor left hidden";
}

struct Ending {
    const char* scenario;
    int status;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
    return out << ending.scenario;
}

class GuestEnding : public testing::TestWithParam<Ending> {};

TEST_P(GuestEnding, RestoresTheTerminalWithTheContextNeverGivenBack) {
    const FakeTerminal::Result run = RunGuest(GetParam().scenario);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_NE(run.screen.find("drawn"), std::string::npos);
    ExpectRestored(run);
}

INSTANTIATE_TEST_SUITE_P(MidDrawing, GuestEnding,
                         testing::Values(Ending{"return", 0}, Ending{"exit", 3},
                                         Ending{"sigterm", 128 + SIGTERM}));

TEST(Guest, BadHandlesAndPlacesGetWin32sAnswers) {
    const FakeTerminal::Result run = RunGuest("bad-calls");
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);
    // "= name value" at the end of each line, after whatever the picture and queries left there.
    std::map<std::string, unsigned long> said;
    const std::regex pair("= ([a-z][a-z0-9-]*) ([0-9]+)\r?$");
    std::istringstream lines(run.screen);
    for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        if (std::regex_search(line, found, pair)) {
            said[found[1]] = std::stoul(found[2]);
        }
    }
    constexpr unsigned long kInvalid = 0xFFFFFFFF;
    const std::map<std::string, unsigned long> expected = {
        {"early-setpixel-null", kInvalid},
        {"early-setpixel-foreign", kInvalid},
        {"early-getpixel-foreign", kInvalid},
        {"early-releasedc-foreign", 0},
        {"early-getdc-foreign", 0},
        {"early-movewindow-null", 0},
        {"untouched-before", 1}, // no handler installed by the calls above or at start
        {"movewindow-foreign", 0},
        {"setpixel-inside", 0x030201},
        {"getpixel-set", 0x030201},
        {"getpixel-undrawn", 0},
        {"setpixelv-inside", 1},
        {"setpixel-int-min", kInvalid},
        {"setpixel-int-max", kInvalid},
        {"setpixel-right-edge", kInvalid},
        {"setpixel-bottom-edge", kInvalid},
        {"getclientrect-foreign", 0},
        {"getclientrect-no-rect", 0},
        {"getwindowrect-foreign", 0},
        {"setpixelv-outside", 0},
        {"getpixel-int-min", kInvalid},
        {"getpixel-int-max", kInvalid},
        {"releasedc-wrong-window", 0},
        {"releasedc", 1},
        {"releasedc-again", 0},
        {"setpixel-released", kInvalid},
        {"getpixel-released", kInvalid},
        {"memory-setpixel", 0xFF0000},
        {"memory-getpixel", 0xFF0000},
        {"memory-releasedc", 1},
    };
    EXPECT_EQ(said, expected);
    ExpectRestored(run);
}

struct Keys {
    const char* typed;
    const char* read; // the four values the guest prints
};

std::ostream& operator<<(std::ostream& out, const Keys& keys) {
    return out << testing::PrintToString(std::string(keys.typed));
}

class GuestKeys : public testing::TestWithParam<Keys> {};

TEST_P(GuestKeys, GetchTakesAKeyAByteACallWithoutEchoAndLeavesTheModeAsFound) {
    const FakeTerminal::Result run = RunGuest("keys", {GetParam().typed}, "key?");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.screen.find(std::string("keys ") + GetParam().read), std::string::npos)
        << run.screen;
    EXPECT_EQ(run.screen.find(GetParam().typed), std::string::npos) << "echoed";
    EXPECT_TRUE(SameModes(run.before, run.after));
    EXPECT_EQ(run.unreadInput, 0);
}

INSTANTIATE_TEST_SUITE_P(Typed, GuestKeys,
                         testing::Values(Keys{"q", "113 0 -1 -1"}, Keys{"\033[A", "27 1 91 65"}));

TEST(Guest, WithTheSignalHandlersLeftToItNoneIsInstalled) {
    const FakeTerminal::Result run = RunGuest("leave-signals");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    // The tap still in place; asked again once the console is taken, the answer is no.
    EXPECT_NE(run.screen.find("handlers 0 stdout 1 again 0"), std::string::npos) << run.screen;
    ExpectRestored(run); // at the return from main, by the library still
}

TEST(Guest, WithTheTapLeftToItStandardOutputIsItsOwn) {
    const FakeTerminal::Result run = RunGuest("leave-tap");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.screen.find("handlers 1 stdout 0 again 0"), std::string::npos) << run.screen;
    ExpectRestored(run);
}

// The terminal hangs up under a guest that keeps that ending to itself: it goes on, and the calls
// that need the terminal fail.
TEST(Guest, WithTheHangupLeftToItTheCallsFailAndTheProgramGoesOn) {
    char path[] = "/tmp/kurvalina-guest-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    int master = -1;
    winsize size{24, 80, 0, 0};
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(kGuest.c_str(), kGuest.c_str(), "hangup", path, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find("ready") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd in{master, POLLIN, 0};
        if (::poll(&in, 1, 100) > 0) {
            char bytes[4096];
            const ssize_t n = ::read(master, bytes, sizeof bytes);
            if (n <= 0) {
                break;
            }
            seen.append(bytes, static_cast<std::size_t>(n));
        }
    }
    ::close(master); // the terminal is gone
    int status = -1;
    while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    std::ifstream results(path);
    std::string said((std::istreambuf_iterator<char>(results)), std::istreambuf_iterator<char>());
    ::unlink(path);
    ASSERT_NE(seen.find("ready"), std::string::npos);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(said, "setpixel 4294967295 movewindow 0 title 0 getdc 0\n");
}

} // namespace
