// The whole program as a process, on a pseudo-terminal that plays a terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "FakeTerminal.h"
#include "RunPicture.h"
#include "SixelScreen.h"

namespace {

const std::string kProgram = KURVALINA_EXE;
const std::string kPrompt = "Press any key to continue . . .";
const std::string kNote = "\n\rSinus soll nur den Wertebereich zeigen";
const std::string kLastStatus = "\r\nu16XPos=349=X:4.985714    ply60.000000=Y:0.993212   ";

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) {
        ++n;
    }
    return n;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(Program, DrawsThePictureInASixelTerminalAndEndsOnOneKey) {
    FakeTerminal terminal;
    FakeTerminal::Result run = terminal.Run(kProgram);

    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.typedBeforeExit, 1);
    EXPECT_EQ(run.unreadInput, 0);
    EXPECT_TRUE(SameModes(run.before, run.after));

    const std::string& out = run.screen;
    // Title saved and set, window moved and sized, screen and scrollback cleared, in that order.
    const std::size_t title = out.find("\033[22;0t\033]2;Kurvalina\033\\");
    const std::size_t move = out.find("\033[3;100;10t\033[4;742;734t");
    const std::size_t cls = out.find("\033[H\033[2J\033[3J");
    ASSERT_NE(title, std::string::npos);
    ASSERT_NE(move, std::string::npos);
    ASSERT_NE(cls, std::string::npos);
    EXPECT_LT(title, move);
    EXPECT_LT(move, cls);

    EXPECT_EQ(Count(out, "\r\nu16XPos="), 700u);
    const std::size_t last = out.find(kLastStatus);
    const std::size_t note = out.find(kNote);
    const std::size_t bell = out.find("\n\r\a");
    const std::size_t prompt = out.find(kPrompt);
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(last, note);
    EXPECT_LT(note, bell);
    EXPECT_LT(bell, prompt);
    // Title back and cursor shown on the way out.
    EXPECT_NE(out.find("\033[23;0t", prompt), std::string::npos);

    SixelScreen screen = ReplaySixel(out, 6, 13, 700, 700);
    ASSERT_FALSE(screen.decodeFailed);
    ASSERT_GE(screen.headers.size(), 2u);
    EXPECT_EQ(screen.headers.front(), "0;0;0"); // the black ground, painted by the terminal
    for (std::size_t i = 1; i < screen.headers.size(); ++i) {
        EXPECT_EQ(screen.headers[i], "0;1;0") << "frame " << i << " must keep text visible";
    }
    const std::vector<std::uint32_t> expected = RunPicture();
    int wrong = 0;
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 700; ++x) {
            if (screen.At(x, y) != expected[static_cast<std::size_t>(y) * 700 + x] &&
                ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << screen.At(x, y) << ", drawn " << expected[y * 700 + x];
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Program, WithoutAControllingTerminalExitsWith255AndWritesNothing) {
    DetachedRun run = RunWithoutTerminal(kProgram);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(Program, TextGoesToRedirectedOutputAndThePictureToTheTerminal) {
    FakeTerminal terminal;
    terminal.stdoutToPipe = true;
    FakeTerminal::Result run = terminal.Run(kProgram);

    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Count(run.piped, "\r\nu16XPos="), 700u);
    EXPECT_NE(run.piped.find(kNote), std::string::npos);
    EXPECT_NE(run.piped.find(kPrompt), std::string::npos);
    EXPECT_EQ(run.screen.find("u16XPos="), std::string::npos);
    EXPECT_EQ(run.piped.find("\033P"), std::string::npos);
    EXPECT_NE(run.screen.find("\033P0;1;0q"), std::string::npos);
}

TEST(Program, WithStandardOutputClosedTheTextIsLostButNotMisplaced) {
    FakeTerminal terminal;
    terminal.stdoutClosed = true;
    terminal.stdinFromNull = true;
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen.find("u16XPos="), std::string::npos);
    EXPECT_NE(run.screen.find("\033P0;1;0q"), std::string::npos);
}

TEST(Program, PauseEndsAtTheEndOfStandardInput) {
    FakeTerminal terminal;
    terminal.stdinFromNull = true;
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(SameModes(run.before, run.after));
}

TEST(Program, AWholeKeyIsConsumedAndNothingLeaksIntoTheShell) {
    FakeTerminal terminal;
    terminal.typed = {"\033[1;5A"}; // Ctrl+Up, one key of six bytes
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.unreadInput, 0);
}

TEST(Program, AfterAStopAndContinueThePauseStillTakesOneKey) {
    FakeTerminal terminal;
    terminal.suspendAtPrompt = true;
    terminal.typed = {"xyz"};
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut) << "the pause waited for a whole line";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.unreadInput, 2) << "only the first key is the program's";
    EXPECT_TRUE(SameModes(run.before, run.after));
}

TEST(Program, ALateAnswerIsNotTakenForTheKey) {
    FakeTerminal terminal;
    terminal.attributesReply.clear();                          // nothing answers in time ...
    terminal.typed = {"\033[?63;1;2;4;6;9;15;16;22;28c", "x"}; // ... then it does, then a key
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.typedBeforeExit, 2) << "the late answer ended the pause";
    EXPECT_EQ(run.unreadInput, 0);
    EXPECT_EQ(run.screen.find("\033P"), std::string::npos); // no picture without an answer
    EXPECT_NE(run.screen.find(kLastStatus), std::string::npos);
}

TEST(Program, KeysTypedWhileTheTerminalIsAskedWaitForThePause) {
    FakeTerminal terminal;
    terminal.typedEarly = "q";
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.unreadInput, 0);
    EXPECT_NE(run.screen.find("\033P0;1;0q"), std::string::npos) << "the answer was still read";
}

struct SignalCase {
    const char* name;
    int signal;
    std::string typed; // empty: sent with kill()
};

class ProgramSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(ProgramSignal, RestoresTheTerminalAndEndsWithTheSignalsStatus) {
    FakeTerminal terminal;
    if (GetParam().typed.empty()) {
        terminal.signalAtPrompt = GetParam().signal;
    } else {
        terminal.typed = {GetParam().typed};
    }
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 128 + GetParam().signal);
    EXPECT_TRUE(SameModes(run.before, run.after));
    EXPECT_NE(run.screen.find("\033[23;0t", run.screen.find(kPrompt)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    AtThePause, ProgramSignal,
    testing::Values(SignalCase{"CtrlC", SIGINT, "\003"}, SignalCase{"Interrupt", SIGINT, ""},
                    SignalCase{"Terminate", SIGTERM, ""}, SignalCase{"HangUp", SIGHUP, ""}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

} // namespace

namespace {

TEST(Program, InTheBackgroundAsksNothingAndIsNeverStopped) {
    FakeTerminal terminal;
    terminal.background = true;
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0) << "200 means the terminal stopped it";
    EXPECT_EQ(run.screen.find("\033[c"), std::string::npos);
    EXPECT_NE(run.screen.find(kLastStatus), std::string::npos);
    EXPECT_TRUE(SameModes(run.before, run.after));
}

} // namespace
