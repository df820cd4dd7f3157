// The whole program as a process, on a pseudo-terminal that plays a terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>

#include <unistd.h>

#include "BlockScreen.h"
#include "CellScreen.h"
#include "FakeTerminal.h"
#include "FinalPicture.h"
#include "KittyScreen.h"
#include "ProcessTrace.h"
#include "ReferencePicture.h"
#include "RunPicture.h"
#include "Sequences.h"
#include "SixelScreen.h"
#include "screen/DeviceContext.h"
#include "screen/TextCells.h"
#include "terminal/Colours.h"
#include "terminal/TerminalReplies.h"

using namespace kurvalina;

namespace {

const std::string kProgram = KURVALINA_EXE;
const std::string kPrompt = "Press any key to continue . . .";
const std::string kNote = "\n\rSinus soll nur den Wertebereich zeigen";
const std::string kLastStatus = "\r\nu16XPos=349=X:4.985714    ply60.000000=Y:0.993212   ";

TEST(Program, DrawsThePictureInASixelTerminalAndEndsOnOneKey) {
    FakeTerminal terminal;
    FakeTerminal::Result run = terminal.Run(kProgram);

    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.typedBeforeExit, 1);
    EXPECT_EQ(run.unreadInput, 0);
    EXPECT_TRUE(SameModes(run.before, run.after));

    const std::string& out = run.screen;
    // The title pushed before anything else (a multiplexer may take a query for a title), then
    // the queries; the title set, the window moved and sized in cells (734 × 742 pixels in
    // 6 × 13 cells), light text on black from then on, screen and scrollback cleared.
    EXPECT_EQ(out.rfind("\033[22;0t", 0), 0u);
    EXPECT_EQ(out.find(std::string(kWindowQueries).append(kCapabilityQueries)),
              std::string("\033[22;0t").size());
    const std::size_t title = out.find("\033]2;Kurvalina\033\\");
    const std::size_t move = out.find("\033[3;100;10t\033[8;58;123t");
    const std::size_t cls = out.find(std::string(kTextColours) + "\033[H\033[2J\033[3J");
    ASSERT_NE(title, std::string::npos);
    ASSERT_NE(move, std::string::npos);
    ASSERT_NE(cls, std::string::npos);
    EXPECT_LT(title, move);
    EXPECT_LT(move, cls);

    EXPECT_EQ(Occurrences(out, "\r\nu16XPos="), 700u);
    const std::size_t last = out.find(kLastStatus);
    const std::size_t note = out.find(kNote);
    const std::size_t bell = out.find("\n\r\a");
    const std::size_t prompt = out.find(kPrompt);
    ASSERT_NE(last, std::string::npos);
    EXPECT_LT(last, note);
    EXPECT_LT(note, bell);
    EXPECT_LT(bell, prompt);
    // The terminal's own colours, then its title back on the way out.
    const std::size_t reset = out.find("\033[0m", prompt);
    EXPECT_LT(reset, out.find("\033[23;0t", prompt));

    // The text reads light grey on black while the program runs; what the shell prints next
    // takes the terminal's own colours.
    const CellScreen text = ReplayCells(out + "$", 122, 57, 6, 13);
    EXPECT_EQ(text.RowText(2), "Sinus soll nur den Wertebereich zeigen");
    EXPECT_EQ(text.At(2, 0).foreground, 0xC0C0C0u);
    EXPECT_EQ(text.At(2, 0).background, 0u);
    EXPECT_EQ(text.At(4, 0).text, "$");
    EXPECT_EQ(text.At(4, 0).foreground, CellScreen::kDefault);
    EXPECT_EQ(text.At(4, 0).background, CellScreen::kDefault);
    EXPECT_EQ(text.textCovered, std::vector<CellScreen::Position>{});

    SixelScreen screen = ReplaySixel(out, 6, 13, 700, 700);
    ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
    ASSERT_GE(screen.headers.size(), 2u);
    for (std::size_t i = 0; i < screen.headers.size(); ++i) {
        EXPECT_EQ(screen.headers[i], "0;1;0") << "frame " << i << ": every pixel painted";
    }
    EXPECT_EQ(CountWrongPixels([&](int x, int y) { return screen.At(x, y); },
                               SixelScreen::kUntouched, 700, 6, 13, text, {3, 31},
                               InTextCells::Anything),
              0);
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
    EXPECT_EQ(Occurrences(run.piped, "\r\nu16XPos="), 700u);
    EXPECT_NE(run.piped.find(kNote), std::string::npos);
    EXPECT_NE(run.piped.find(kPrompt), std::string::npos);
    EXPECT_EQ(run.screen.find("u16XPos="), std::string::npos);
    EXPECT_EQ(run.piped.find("\033P"), std::string::npos);
    EXPECT_NE(run.screen.find("\033P0;1;0q"), std::string::npos);
}

struct FailedOutputCase {
    const char* name;
    bool closed;
    std::string path;
    std::string reason;
};

void PrintTo(const FailedOutputCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramFailedOutput : public testing::TestWithParam<FailedOutputCase> {};

// Text that cannot be written ends the run as command-line programs end it: one line on standard
// error naming standard output and the reason, status 1, the terminal given back first. The text
// never lands on the terminal instead.
TEST_P(ProgramFailedOutput, SaysSoAndEndsWithStatus1) {
    const FailedOutputCase& c = GetParam();
    FakeTerminal terminal;
    terminal.stdoutClosed = c.closed;
    terminal.stdoutPath = c.path;
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut) << "it went on to wait for its key";
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(SameModes(run.before, run.after));
    EXPECT_EQ(run.screen.find("u16XPos="), std::string::npos);
    const std::size_t message = run.screen.find("kurvalina: standard output: " + c.reason + "\r\n");
    ASSERT_NE(message, std::string::npos) << run.screen.substr(run.screen.rfind("\033\\"));
    const std::size_t restored = run.screen.find("\033[?25h\033[23;0t");
    EXPECT_LT(restored, message) << "cursor and title given back before the message";
    EXPECT_EQ(run.screen.find("kurvalina:", message + 1), std::string::npos) << "said once";
}

INSTANTIATE_TEST_SUITE_P(
    StandardOutput, ProgramFailedOutput,
    testing::Values(FailedOutputCase{"DeviceFull", false, "/dev/full", "No space left on device"},
                    FailedOutputCase{"Closed", true, "", "Bad file descriptor"}),
    [](const testing::TestParamInfo<FailedOutputCase>& info) { return info.param.name; });

// A reader that stops early ends the program the way it ends any program: by SIGPIPE, quietly,
// with the terminal given back.
TEST(Program, AReaderThatClosesThePipeEndsItQuietlyBySigpipe) {
    FakeTerminal terminal;
    terminal.prompt.clear();
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(
        "/bin/bash", {"-c", kProgram + " | head -c 100 >/dev/null; echo status=${PIPESTATUS[0]}"});
    ASSERT_FALSE(run.timedOut);
    EXPECT_NE(run.screen.find("status=" + std::to_string(128 + SIGPIPE)), std::string::npos)
        << run.screen.substr(run.screen.rfind("\033\\"));
    EXPECT_NE(run.screen.find("\033[?25h\033[23;0t"), std::string::npos) << "not given back";
    EXPECT_EQ(run.screen.find("kurvalina:"), std::string::npos) << "not quiet";
    EXPECT_TRUE(SameModes(run.before, run.after));
}

// Resizing the window while a slow reader takes the text: not one byte is lost.
TEST(Program, TextThroughASlowPipeSurvivesAResizeStorm) {
    const std::string file =
        testing::TempDir() + "kurvalina-text-" + std::to_string(::getpid()) + ".out";
    FakeTerminal reference;
    reference.stdoutPath = file;
    reference.prompt.clear();
    reference.typedEarly = "x";
    ASSERT_EQ(reference.Run(kProgram).status, 0);
    std::string expected;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
            expected.append(buffer, n);
        }
        std::fclose(f);
    }
    std::remove(file.c_str());
    ASSERT_NE(expected.find(kPrompt), std::string::npos);

    FakeTerminal terminal;
    terminal.stdoutToPipe = true;
    terminal.slowPipe = true;
    terminal.resizeEveryMs = 3;
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.piped.size(), expected.size());
    EXPECT_TRUE(run.piped == expected) << "the text differs from the same run into a file";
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

struct SlowAnswerCase {
    const char* name;
    std::string answer, rest; // the rest 200 ms after the answer
};

void PrintTo(const SlowAnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramSlowAnswer : public testing::TestWithParam<SlowAnswerCase> {};

// A terminal behind a slow link answers 0.7 s late, after the program has stopped waiting for
// it: a sequence begun is never taken for the key while the answer may still come, and nothing
// of the answer reaches the shell. The key typed a second later ends the pause.
TEST_P(ProgramSlowAnswer, IsNotTakenForTheKey) {
    FakeTerminal terminal;
    terminal.attributesReply = GetParam().answer;
    terminal.answerRest = GetParam().rest;
    terminal.answerDelayMs = 700;
    terminal.answerRestDelayMs = 200;
    terminal.typingDelayMs = 1500;
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.typedBeforeExit, 1) << "it ended before the key";
    EXPECT_EQ(run.leftForShell, "");
    EXPECT_TRUE(SameModes(run.before, run.after));
}

INSTANTIATE_TEST_SUITE_P(
    Link, ProgramSlowAnswer,
    testing::Values(SlowAnswerCase{"SplitAfterItsCsi", "\033[", "4;480;800t\033[?62;4c"},
                    SlowAnswerCase{"CutShort", "\033[?62;4;22", ""}),
    [](const testing::TestParamInfo<SlowAnswerCase>& info) { return info.param.name; });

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

// With the program reading the keys, Ctrl-S is one of them: it does not stop the output.
TEST(Program, CtrlSAtThePauseIsAKey) {
    FakeTerminal terminal;
    terminal.typed = {"\023"};
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.typedBeforeExit, 1);
    EXPECT_NE(run.screen.find("\033[23;0t", run.screen.find(kPrompt)), std::string::npos);
}

struct WritesCase {
    const char* name;
    bool toFile;
};

void PrintTo(const WritesCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramWrites : public testing::TestWithParam<WritesCase> {};

// The text of a run goes out in a few large writes, to a terminal as to a file.
TEST_P(ProgramWrites, SendsItsTextInAFewWrites) {
    if (!CanTraceWrites()) {
        GTEST_SKIP() << "strace is not installed";
    }
    // Tests run side by side: each its own files.
    const std::string name = testing::TempDir() + "kurvalina-writes-" + std::to_string(::getpid());
    const std::string log = name + ".log", out = name + ".out";
    FakeTerminal terminal;
    std::string redirect;
    if (GetParam().toFile) {
        redirect = " >" + out;
        terminal.prompt.clear(); // it goes to the file: the key is typed early instead
        terminal.typedEarly = "x";
    }
    FakeTerminal::Result run =
        terminal.Run("/bin/sh", {"-c", TracingWrites(kProgram + redirect, log)});
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);
    const int writes = CountWrites(log, STDOUT_FILENO);
    std::remove(log.c_str());
    std::remove(out.c_str());
    EXPECT_GT(writes, 0) << "nothing traced";
    EXPECT_LE(writes, 8);
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, ProgramWrites,
                         testing::Values(WritesCase{"ToTheTerminal", false},
                                         WritesCase{"ToAFile", true}),
                         [](const testing::TestParamInfo<WritesCase>& info) {
                             return info.param.name;
                         });

struct TypedAheadCase {
    const char* name;
    int answerDelayMs; // 800: after the program stopped waiting for the answer
    bool stdinFromNull;
    std::string typedEarly;   // while the terminal is being asked
    std::string leftForShell; // what the shell reads afterwards
};

void PrintTo(const TypedAheadCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramTypedAhead : public testing::TestWithParam<TypedAheadCase> {};

// The first key typed ahead ends the pause, the rest are the shell's, in order; an answer still
// on its way when the program ends is read first and never reaches the shell.
TEST_P(ProgramTypedAhead, LeavesTheShellTheRestOfTheKeysAndNoAnswer) {
    const TypedAheadCase& c = GetParam();
    FakeTerminal terminal;
    terminal.answerDelayMs = c.answerDelayMs;
    terminal.stdinFromNull = c.stdinFromNull;
    terminal.typedEarly = c.typedEarly;
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.leftForShell, c.leftForShell); // the terminal turns the typed CR into NL
    EXPECT_TRUE(SameModes(run.before, run.after));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ProgramTypedAhead,
    testing::Values(TypedAheadCase{"AnsweredInTime", 0, false, "ls\r", "s\n"},
                    TypedAheadCase{"AnsweredLate", 800, false, "ls\r", "s\n"},
                    TypedAheadCase{"OneKeyAnsweredLate", 800, false, "x", ""},
                    TypedAheadCase{"AnsweredLateToNoInput", 800, true, "", ""},
                    TypedAheadCase{"EscapeAndArrow", 0, false, "x\033\033[A", "\033\033[A"}),
    [](const testing::TestParamInfo<TypedAheadCase>& info) { return info.param.name; });

struct SignalCase {
    const char* name;
    int signal;
    std::string typed; // empty: sent with kill()
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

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

class ProgramStalled : public testing::TestWithParam<SignalCase> {};

// A terminal that takes no more output (a frozen emulator, a stalled link) while the program
// draws: a signal still ends it at once, and its input mode is given back.
TEST_P(ProgramStalled, EndsOnTheSignalWhileTheTerminalTakesNoOutput) {
    FakeTerminal terminal;
    terminal.stallAfter = "\033P";
    terminal.signalWhenStalled = GetParam().signal;
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    ASSERT_TRUE(run.wasBlocked) << "the program was not waiting for the terminal";
    EXPECT_EQ(run.status, 128 + GetParam().signal);
    EXPECT_GE(run.msSignalToEnd, 0) << "still running " << FakeTerminal::kStallEndMs << " ms on";
    EXPECT_LT(run.msSignalToEnd, 1000);
    EXPECT_TRUE(SameModes(run.before, run.after));
    // Once the terminal reads again: the image cut short ended, colours, cursor and title back.
    ASSERT_NE(run.stalledAt, std::string::npos);
    const std::size_t given =
        run.screen.find("\033\\\033[0m\033[?7h\033[?25h\033[23;0t", run.stalledAt);
    EXPECT_NE(given, std::string::npos) << "the terminal was not given back";
}

INSTANTIATE_TEST_SUITE_P(WhileDrawing, ProgramStalled,
                         testing::Values(SignalCase{"Interrupt", SIGINT, ""},
                                         SignalCase{"Terminate", SIGTERM, ""},
                                         SignalCase{"HangUp", SIGHUP, ""}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return info.param.name;
                         });

} // namespace

namespace {

// A background job asks nothing and changes no mode; the terminal's job control decides the
// rest: where tostop is set its first write stops it, otherwise it draws and stops when the pause
// reads the terminal (the shell's `fg` would let it go on).
TEST(Program, InTheBackgroundWithTostopTheFirstWriteStopsIt) {
    FakeTerminal terminal;
    terminal.background = true;
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, FakeTerminal::kStoppedStatus);
    EXPECT_EQ(run.screen.find(kLastStatus), std::string::npos);
    EXPECT_TRUE(SameModes(run.before, run.after));
}

TEST(Program, InTheBackgroundWithoutTostopItDrawsAsksNothingAndStopsAtThePause) {
    FakeTerminal terminal;
    terminal.background = true;
    terminal.tostop = false;
    terminal.typed.clear();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, FakeTerminal::kStoppedStatus);
    EXPECT_EQ(run.screen.find("\033[c"), std::string::npos);
    EXPECT_NE(run.screen.find(kLastStatus), std::string::npos);
    EXPECT_NE(run.screen.find(kPrompt), std::string::npos);
    EXPECT_TRUE(SameModes(run.before, run.after));
}

// Ctrl-Z at the prompt: the terminal goes back to the shell as it was (colours, cursor, title,
// window size), and the program takes it again when it goes on. Here no shell controls the job,
// so it is not actually stopped (that is what SIGSTOP above checks): it gives back and takes
// again at once, and the pause still takes its key.
TEST(Program, CtrlZGivesTheTerminalBackAndTakesItAgain) {
    FakeTerminal terminal;
    terminal.suspendAtPrompt = true;
    terminal.suspendSignal = SIGTSTP;
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    const std::size_t prompt = run.screen.find(kPrompt);
    ASSERT_NE(prompt, std::string::npos);
    const std::size_t given = run.screen.find("\033[0m\033[?7h\033[23;0t\033[8;57;122t", prompt);
    ASSERT_NE(given, std::string::npos) << "colours, wrapping, title and window size given back";
    const std::size_t taken =
        run.screen.find("\033[22;0t\033]2;Kurvalina\033\\\033[0m\033[38;2;192;192;192;48;2;0;0;0m"
                        "\033[3;100;10t\033[8;58;123t",
                        given);
    EXPECT_NE(taken, std::string::npos) << "title, colours and window size taken again";
    EXPECT_TRUE(SameModes(run.before, run.after));
}

} // namespace

namespace {

struct WindowCase {
    const char* name;
    winsize size;
    std::string screenReply; // sent with the other answers
    int signalAtPrompt;
    std::string request, giveBack; // giveBack empty: no size asked for at all
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramWindow : public testing::TestWithParam<WindowCase> {};

// The window is asked to grow to 734 × 742 pixels, never past the screen, and is asked for as it
// was found on the way out, however the program ends.
TEST_P(ProgramWindow, GrowsWithinTheScreenAndIsGivenBackAtTheEnd) {
    const WindowCase& c = GetParam();
    FakeTerminal terminal;
    terminal.size = c.size;
    terminal.cellSizeReply = c.screenReply;
    terminal.signalAtPrompt = c.signalAtPrompt;
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, c.signalAtPrompt == 0 ? 0 : 128 + c.signalAtPrompt);
    const std::string& out = run.screen;
    const std::size_t move = out.find("\033[3;100;10t");
    ASSERT_NE(move, std::string::npos);
    EXPECT_EQ(out.find(c.request, move), move) << out.substr(move, 30);
    const std::size_t prompt = out.find(kPrompt);
    ASSERT_NE(prompt, std::string::npos);
    if (c.giveBack.empty()) {
        // No size request (a cursor move to row 8 is no request).
        EXPECT_FALSE(std::regex_search(out, std::regex("\033\\[8;[0-9]+;[0-9]+t")));
    } else {
        EXPECT_EQ(Occurrences(out.substr(prompt), c.giveBack), 1u);
    }
}

constexpr winsize kFound{57, 122, 122 * 6, 57 * 13};

INSTANTIATE_TEST_SUITE_P(
    Sizes, ProgramWindow,
    testing::Values(
        WindowCase{"KeyEndsIt", kFound, "", 0, "\033[3;100;10t\033[8;58;123t", "\033[8;57;122t"},
        WindowCase{"Terminated", kFound, "", SIGTERM, "\033[3;100;10t\033[8;58;123t",
                   "\033[8;57;122t"},
        WindowCase{"HungUp", kFound, "", SIGHUP, "\033[3;100;10t\033[8;58;123t", "\033[8;57;122t"},
        // 768 − 10 leaves 58 rows of 13 pixels, less the window's frame.
        WindowCase{"OnASmallScreen",
                   {24, 80, 80 * 6, 24 * 13},
                   "\033[5;768;1366t",
                   0,
                   "\033[3;100;10t\033[8;50;123t",
                   "\033[8;24;80t"},
        WindowCase{"OnAScreenInCells",
                   {24, 80, 80 * 6, 24 * 13},
                   "\033[9;59;227t",
                   0,
                   "\033[3;100;10t\033[8;50;123t",
                   "\033[8;24;80t"},
        WindowCase{"BigEnoughAlready", {60, 130, 130 * 6, 60 * 13}, "", 0, "\033[3;100;10t", ""}),
    [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

} // namespace

namespace {

struct UserWindowCase {
    const char* name;
    winsize userSize; // the size the user gives the window at the prompt; rows 0: none
    bool givenBack;
};

void PrintTo(const UserWindowCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgramUserWindow : public testing::TestWithParam<UserWindowCase> {};

// In a terminal that takes the size asked for, the size found is asked back at the end only
// while the window still has the program's size: a window the user resized is left as it is.
TEST_P(ProgramUserWindow, IsAskedBackOnlyWhileItHasTheProgramsSize) {
    const UserWindowCase& c = GetParam();
    FakeTerminal terminal;
    terminal.size = kFound;
    terminal.honoursWindowSize = true;
    terminal.resizeAtPrompt = c.userSize;
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);
    const std::size_t prompt = run.screen.find(kPrompt);
    ASSERT_NE(prompt, std::string::npos);
    ASSERT_NE(run.screen.rfind("\033[8;58;123t", prompt), std::string::npos) << "no size asked for";
    EXPECT_EQ(Occurrences(run.screen.substr(prompt), "\033[8;57;122t"), c.givenBack ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ProgramUserWindow,
    testing::Values(UserWindowCase{"KeptAsTheProgramMadeIt", {}, true},
                    UserWindowCase{"ShrunkByTheUser", {30, 70, 70 * 6, 30 * 13}, false},
                    UserWindowCase{"GrownByTheUser", {70, 150, 150 * 6, 70 * 13}, false}),
    [](const testing::TestParamInfo<UserWindowCase>& info) { return info.param.name; });

} // namespace

// Given back narrower at the end, by the key or by a signal, the window keeps its screen cut at
// the old edge: a row erased in black to the new edge would be rewrapped onto two by VTE. Past
// the old width every row is erased in the terminal's own colours before the size is asked back.
class ProgramNarrowerEnd : public testing::TestWithParam<int> {};

TEST_P(ProgramNarrowerEnd, ARowEndsAtTheOldEdgeBeforeTheWindowIsGivenBack) {
    FakeTerminal terminal;
    terminal.size = {24, 80, 80 * 6, 24 * 13};
    terminal.honoursWindowSize = true;
    terminal.signalAtPrompt = GetParam();
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, GetParam() == 0 ? 0 : 128 + GetParam());
    const std::size_t prompt = run.screen.find(kPrompt);
    ASSERT_NE(prompt, std::string::npos);
    const std::size_t giveBack = run.screen.find("\033[8;24;80t", prompt);
    ASSERT_NE(giveBack, std::string::npos);
    const CellScreen screen = ReplayCells(run.screen.substr(0, giveBack), 123, 58);
    for (int r = 0; r < screen.rows; ++r) {
        for (int c = 80; c < screen.columns; ++c) {
            ASSERT_EQ(screen.At(r, c).background, CellScreen::kDefault) << r << ", " << c;
            ASSERT_FALSE(screen.At(r, c).printed) << r << ", " << c;
        }
    }
    EXPECT_EQ(screen.RowText(3), kPrompt);
    EXPECT_EQ(screen.At(3, 0).background, 0x000000u) << "the screen inside the old edge kept";
    if (GetParam() == 0) {
        EXPECT_EQ(screen.cursor, (CellScreen::Position{4, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramNarrowerEnd, testing::Values(0, SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Key" : sigabbrev_np(info.param));
                         });

namespace {

const std::string kKittyOk = "\033_Gi=31;OK\033\\";
constexpr winsize kSmall{24, 80, 80 * 6, 24 * 13}; // room for 299 × 299 above the last row
constexpr winsize kBig{57, 122, 122 * 6, 57 * 13}; // room for the whole 700 × 700

struct ScreenCase {
    const char* name;
    bool kitty;
    winsize size;
    int side;
};

class ProgramScreen : public testing::TestWithParam<ScreenCase> {};

// The picture on the screen at the prompt is the run's picture as the window has room for it,
// the text readable beside it.
TEST_P(ProgramScreen, ShowsThePictureFittedToTheWindowAndLeavesTheTextCellsToTheText) {
    const ScreenCase& c = GetParam();
    FakeTerminal terminal;
    terminal.size = c.size;
    if (c.kitty) {
        terminal.kittyReply = kKittyOk;
        terminal.attributesReply = "\033[?62;c";
    }
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);

    const CellScreen text = ReplayCells(run.screen, c.size.ws_col, c.size.ws_row, 6, 13);
    EXPECT_EQ(text.scrolled, 0);
    EXPECT_EQ(text.textCovered, std::vector<CellScreen::Position>{});
    EXPECT_EQ(text.RowText(2), "Sinus soll nur den Wertebereich zeigen");
    EXPECT_EQ(text.RowText(3), kPrompt);
    const CellScreen::Position cursor{3, static_cast<int>(kPrompt.size())};
    if (c.kitty) {
        const KittyScreen screen = ReplayKitty(run.screen, 6, 13, 700, 700);
        ASSERT_FALSE(screen.decodeFailed);
        EXPECT_EQ(CountWrongPixels([&](int x, int y) { return screen.At(x, y); },
                                   KittyScreen::kUntouched, c.side, 6, 13, text, cursor,
                                   InTextCells::Hole),
                  0);
    } else {
        const SixelScreen screen = ReplaySixel(run.screen, 6, 13, 700, 700);
        ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
        EXPECT_EQ(CountWrongPixels([&](int x, int y) { return screen.At(x, y); },
                                   SixelScreen::kUntouched, c.side, 6, 13, text, cursor,
                                   InTextCells::Anything),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ProgramScreen,
                         testing::Values(ScreenCase{"SixelSmall", false, kSmall, 299},
                                         ScreenCase{"SixelBig", false, kBig, 700},
                                         ScreenCase{"KittySmall", true, kSmall, 299},
                                         ScreenCase{"KittyBig", true, kBig, 700}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return info.param.name;
                         });

struct AfterKeyCase {
    const char* name;
    bool konsole; // KONSOLE_VERSION set, as Konsole sets it
    winsize size;
    int side;
};

class ProgramAfterTheKey : public testing::TestWithParam<AfterKeyCase> {};

// Once the key is read, in Konsole the picture goes under the text, so the shell's text after the
// run shows over it: every cell the picture covers but the run's text is erased to the
// terminal's own colour, and the picture comes once more as the same image at z=-1, opaque, in
// whole cells, black where nothing is drawn and in the text's cells. In any other kitty terminal
// it stays over the text on the black cells.
TEST_P(ProgramAfterTheKey, PutsThePictureUnderTheTextOnlyWhereTheTerminalKeepsItThere) {
    const AfterKeyCase& c = GetParam();
    if (c.konsole) {
        ::setenv("KONSOLE_VERSION", "221203", 1);
    }
    FakeTerminal terminal;
    terminal.size = c.size;
    terminal.kittyReply = kKittyOk;
    terminal.attributesReply = "\033[?62;1;4c";
    FakeTerminal::Result run = terminal.Run(kProgram);
    ::unsetenv("KONSOLE_VERSION");
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);

    const KittyScreen screen = ReplayKitty(run.screen, 6, 13, 800, 800);
    ASSERT_FALSE(screen.decodeFailed);
    ASSERT_GE(screen.transmissions.size(), 2u);
    for (std::size_t i = 0; i + 1 < screen.transmissions.size(); ++i) {
        EXPECT_EQ(screen.transmissions[i].keys.count("z"), 0u) << "frame " << i << " over the text";
    }
    const KittyScreen::Transmission& last = screen.transmissions.back();
    const std::size_t key = run.screen.find('\n', run.screen.rfind(kPrompt));
    ASSERT_NE(key, std::string::npos);
    const bool lastAfterKey = run.screen.rfind("\033_Ga=T") > key;
    EXPECT_EQ(lastAfterKey, c.konsole);
    EXPECT_EQ(last.keys.count("z") != 0 ? last.keys.at("z") : "", c.konsole ? "-1" : "");

    const int columns = (c.side + 5) / 6, rows = (c.side + 12) / 13;
    const CellScreen cells = ReplayCells(run.screen, c.size.ws_col, c.size.ws_row, 6, 13);
    EXPECT_EQ(cells.RowText(3), kPrompt);
    int wrongCells = 0;
    for (int row = 0; row < c.size.ws_row; ++row) {
        for (int column = 0; column < c.size.ws_col; ++column) {
            const CellScreen::Cell& cell = cells.At(row, column);
            const bool erased = c.konsole && row < rows && column < columns && !cell.written;
            const std::uint32_t ground = erased ? CellScreen::kDefault : 0x000000u;
            if (cell.background != ground && ++wrongCells <= 5) {
                ADD_FAILURE() << "cell (" << row << ", " << column << ") on " << std::hex
                              << cell.background << ", not " << ground;
            }
        }
    }
    EXPECT_EQ(wrongCells, 0);
    if (!c.konsole) {
        return;
    }
    ASSERT_EQ(last.image.width, columns * 6);
    ASSERT_EQ(last.image.height, rows * 13);
    const std::vector<std::uint32_t> picture = RunPictureAt(c.side);
    int wrongPixels = 0;
    for (int y = 0; y < last.image.height; ++y) {
        for (int x = 0; x < last.image.width; ++x) {
            const bool text = cells.At(y / 13, x / 6).written;
            const std::uint32_t want =
                !text && x < c.side && y < c.side ? picture[y * c.side + x] : 0x000000u;
            if ((last.image.At(x, y) != want || last.image.Alpha(x, y) != 255) &&
                ++wrongPixels <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << last.image.At(x, y) << " alpha " << std::dec
                              << last.image.Alpha(x, y) << ", not " << std::hex << want;
            }
        }
    }
    EXPECT_EQ(wrongPixels, 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, ProgramAfterTheKey,
                         testing::Values(AfterKeyCase{"KonsoleSmall", true, kSmall, 299},
                                         AfterKeyCase{"KonsoleBig", true, kBig, 700},
                                         AfterKeyCase{"OtherKittyTerminal", false, kSmall, 299}),
                         [](const testing::TestParamInfo<AfterKeyCase>& info) {
                             return info.param.name;
                         });

TEST(Program, AWindowResizedAtThePromptGetsThePictureAgainAtItsNewSize) {
    FakeTerminal terminal;
    terminal.size = kSmall;
    terminal.resizeAtPrompt = kBig;
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.typedBeforeExit, 1);
    ASSERT_NE(run.resizedAt, std::string::npos);

    const SixelScreen before = ReplaySixel(run.screen.substr(0, run.resizedAt), 6, 13, 700, 700);
    ASSERT_FALSE(before.decodeFailed) << before.decodeError;
    EXPECT_EQ(before.At(299, 0), SixelScreen::kUntouched) << "the small window's picture first";
    ASSERT_NE(run.typedAt, std::string::npos);
    ASSERT_GE(run.typedAt, run.resizedAt);
    const std::string after = run.screen.substr(run.resizedAt, run.typedAt - run.resizedAt);
    ASSERT_NE(after.find("\033P"), std::string::npos)
        << "nothing sent between the resize and the key";

    const CellScreen text = ReplayCells(run.screen, 122, 57, 6, 13);
    EXPECT_EQ(text.textCovered, std::vector<CellScreen::Position>{});
    const SixelScreen screen = ReplaySixel(run.screen, 6, 13, 700, 700);
    ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
    // The whole picture at 700 × 700 over the small one.
    EXPECT_EQ(CountWrongPixels([&](int x, int y) { return screen.At(x, y); },
                               SixelScreen::kUntouched, 700, 6, 13, text,
                               {3, static_cast<int>(kPrompt.size())}, InTextCells::Anything),
              0);
}

// How the terminal erases, as the program tells it from TERM: to the current background, or to its
// own colour (urxvt).
struct EraseCase {
    const char* name;
    const char* term;
    bool toOwnColour;
};

class ProgramShrunk : public testing::TestWithParam<EraseCase> {};

// Shrunk to about half at the prompt: whatever the terminal kept of the old screen, the window
// shows what a start at its new size shows. Where the terminal erases to its own colour the black
// must be written; elsewhere a row must end with its text, or a terminal that rewraps rows when
// the window narrows again breaks them apart.
TEST_P(ProgramShrunk, IsPaintedWholeAgain) {
    constexpr winsize kHalf{28, 61, 61 * 6, 28 * 13};
    const EraseCase erase = GetParam();
    const char* outerTerm = std::getenv("TERM");
    const std::string oldTerm = outerTerm != nullptr ? outerTerm : "";
    ::setenv("TERM", erase.term, 1);
    FakeTerminal terminal;
    terminal.size = kBig;
    terminal.resizeAtPrompt = kHalf;
    FakeTerminal::Result run = terminal.Run(kProgram);
    if (outerTerm != nullptr) {
        ::setenv("TERM", oldTerm.c_str(), 1);
    } else {
        ::unsetenv("TERM");
    }
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);
    ASSERT_NE(run.resizedAt, std::string::npos);

    // Whatever the terminal made of the old screen (rewrapped, scrolled, kept): text in its own
    // colours in every cell. What the program sent after the resize must cover all of it.
    std::string leftOver = "\033[0m";
    for (int row = 1; row <= 28; ++row) {
        leftOver += "\033[" + std::to_string(row) + ";1H" + std::string(61, '#');
    }
    const std::string atPrompt = run.screen.substr(0, run.screen.rfind("\r\n"));
    const std::string after = atPrompt.substr(run.resizedAt);
    // A refresh at the old size may still have left before the program saw the resize; the
    // repaint's erase takes every earlier image off the screen, so what counts starts there.
    const std::size_t repaint = atPrompt.rfind("\033[2J\033[3J");
    ASSERT_NE(repaint, std::string::npos);
    ASSERT_GE(repaint, run.resizedAt);
    const std::string repainted = atPrompt.substr(repaint);
    const CellScreen screen = ReplayCells(leftOver + after, 61, 28, 6, 13, erase.toOwnColour);
    EXPECT_EQ(screen.RowText(0), "");
    EXPECT_EQ(screen.RowText(1), "u16XPos=349=X:4.985714    ply60.000000=Y:0.993212");
    EXPECT_EQ(screen.RowText(2), kNote.substr(2));
    EXPECT_EQ(screen.RowText(3), kPrompt);
    EXPECT_EQ(screen.cursor, (CellScreen::Position{3, static_cast<int>(kPrompt.size())}));
    EXPECT_EQ(ReplayCells(repainted, 61, 28, 6, 13, erase.toOwnColour).textCovered,
              std::vector<CellScreen::Position>{});
    // The images of the larger picture, kept as xterm keeps them: their rows below the new bottom
    // are erased too, before output after the run scrolls them into view.
    const CellScreen drawn = ReplayCells(atPrompt.substr(0, run.resizedAt), 122, 57, 6, 13);
    const CellScreen kept = ReplayCellsResized(drawn, after, 61, 28, 6, 13);
    ASSERT_FALSE(drawn.images.empty());
    int left = 0;
    for (std::size_t i = 0; i < drawn.images.size(); ++i) {
        left += kept.images[i].RowsShown();
    }
    EXPECT_EQ(left, 0) << "of " << drawn.images.size() << " images of the larger picture";
    int notBlack = 0;
    for (const CellScreen::Cell& cell : screen.cells) {
        notBlack += !cell.picture && cell.background != 0x000000u;
    }
    EXPECT_EQ(notBlack, 0) << "cells in the terminal's own colour";
    if (!erase.toOwnColour) {
        for (int row = 0; row < screen.rows; ++row) {
            for (int column = 0; column < screen.columns; ++column) {
                const CellScreen::Cell& cell = screen.At(row, column);
                EXPECT_EQ(cell.printed, cell.written)
                    << "black printed beyond the text at " << row << ", " << column;
            }
        }
    }
    // The picture fitted to the new size (61 × 27 cells of 6 × 13 pixels hold 351 × 351) over
    // the black cells, which cover what the terminal kept of the old one.
    const SixelScreen pixels = ReplaySixel(repainted, 6, 13, 700, 700);
    ASSERT_FALSE(pixels.decodeFailed) << pixels.decodeError;
    EXPECT_EQ(CountWrongPixels([&](int x, int y) { return pixels.At(x, y); },
                               SixelScreen::kUntouched, 351, 6, 13, screen, screen.cursor,
                               InTextCells::Anything),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Erases, ProgramShrunk,
    testing::Values(EraseCase{"ToTheBackground", "xterm-256color", false},
                    EraseCase{"ToItsOwnColour", "rxvt-unicode-256color", true}),
    [](const testing::TestParamInfo<EraseCase>& info) { return std::string(info.param.name); });

struct PaletteCase {
    const char* name;
    const char* variable; // what tells the terminal
    const char* value;
    const char* answer;
};

class ProgramPalette : public testing::TestWithParam<PaletteCase> {};

// GNU screen drops 24-bit colours and Terminal.app shows them wrongly: there, the palette's
// colours for the text and the picture.
TEST_P(ProgramPalette, UsesThePalettesColours) {
    ::setenv(GetParam().variable, GetParam().value, 1);
    FakeTerminal terminal;
    terminal.attributesReply = GetParam().answer;
    FakeTerminal::Result run = terminal.Run(kProgram);
    ::unsetenv(GetParam().variable);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.screen.find("38;2;"), std::string::npos);
    EXPECT_EQ(run.screen.find("48;2;"), std::string::npos);
    const CellScreen screen = ReplayCells(run.screen, 122, 57);
    EXPECT_EQ(screen.At(1, 0).foreground, 0xBCBCBCu)
        << "the status line in the grey of the palette";
    int yellow = 0, magenta = 0, white = 0;
    for (const CellScreen::Cell& cell : screen.cells) {
        yellow += cell.foreground == 0xFFFF00u;
        magenta += cell.foreground == 0xFF00FFu;
        white += cell.foreground == 0xFFFFFFu;
    }
    EXPECT_GT(yellow, 0);
    EXPECT_GT(magenta, 0);
    EXPECT_GT(white, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ProgramPalette,
    testing::Values(PaletteCase{"GnuScreen", "STY", "4242.pts-0.host", "\033[?1;2c"},
                    PaletteCase{"TerminalApp", "TERM_PROGRAM", "Apple_Terminal", "\033[?1;2c"}),
    [](const testing::TestParamInfo<PaletteCase>& info) { return info.param.name; });

struct ConsoleCase {
    const char* name;
    winsize size;
};

class ProgramOnTheLinuxConsole : public testing::TestWithParam<ConsoleCase> {};

// The Linux console answers the attributes alone and has no braille: the picture comes in block
// cells in its own 16 colours, full blocks where its font cannot be asked (as here, on a
// pseudo-terminal), the text in its light grey on black, and its own colours back at the end.
TEST_P(ProgramOnTheLinuxConsole, DrawsBlockCellsInItsSixteenColours) {
    const ConsoleCase& c = GetParam();
    const char* outerTerm = std::getenv("TERM");
    const std::string oldTerm = outerTerm != nullptr ? outerTerm : "";
    ::setenv("TERM", "linux", 1);
    FakeTerminal terminal;
    terminal.attributesReply = "\033[?6c";
    terminal.size = c.size;
    FakeTerminal::Result run = terminal.Run(kProgram);
    if (outerTerm != nullptr) {
        ::setenv("TERM", oldTerm.c_str(), 1);
    } else {
        ::unsetenv("TERM");
    }
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(SameModes(run.before, run.after));

    const std::string& out = run.screen;
    for (const char* deep : {"38;2;", "48;2;", "38;5;", "48;5;"}) {
        EXPECT_EQ(out.find(deep), std::string::npos) << deep;
    }
    for (const char* braille : {"\xe2\xa0", "\xe2\xa1", "\xe2\xa2", "\xe2\xa3"}) {
        EXPECT_EQ(out.find(braille), std::string::npos) << "braille";
    }
    const std::size_t prompt = out.find(kPrompt);
    ASSERT_NE(prompt, std::string::npos);
    const std::size_t reset = out.find("\033[0m", prompt);
    EXPECT_NE(reset, std::string::npos) << "the console's own colours back";
    const std::size_t hidden = out.rfind("\033[?25l");
    ASSERT_NE(hidden, std::string::npos);
    EXPECT_NE(out.find("\033[?25h", hidden), std::string::npos) << "and its cursor";

    const CellScreen screen = ReplayCells(out + "$", c.size.ws_col, c.size.ws_row);
    EXPECT_EQ(screen.unknown, std::vector<std::string>{});
    EXPECT_EQ(screen.scrolled, 0);
    EXPECT_EQ(screen.RowText(2), "Sinus soll nur den Wertebereich zeigen");
    EXPECT_EQ(screen.At(2, 0).foreground, 0xAAAAAAu) << "the console's light grey";
    EXPECT_EQ(screen.At(2, 0).background, 0u);
    EXPECT_EQ(screen.At(4, 0).text, "$");
    EXPECT_EQ(screen.At(4, 0).foreground, CellScreen::kDefault);
    EXPECT_EQ(screen.At(4, 0).background, CellScreen::kDefault);

    DeviceContext dc;
    DrawRun(dc);
    const ReferenceBlockLayout layout =
        ReferenceBlockLayoutFor(c.size.ws_col, c.size.ws_row, false);
    ASSERT_FALSE(layout.Empty());
    const BlockScreen shown = ReadBlocks(screen, layout.top, 0, layout.columns, layout.rows);
    EXPECT_EQ(shown.others, std::vector<std::string>{});
    const std::vector<ReferenceBlockCell> expected = ReferenceBlockCells(dc.surface, layout);
    int wrong = 0, lit = 0;
    for (int r = 0; r < layout.rows; ++r) {
        for (int col = 0; col < layout.columns; ++col) {
            const ReferenceBlockCell& want =
                expected[static_cast<std::size_t>(r) * layout.columns + col];
            const BlockScreen::Halves& got = shown.At(r, col);
            lit += want.top != 0;
            if ((got.top != kConsoleColours[want.top] ||
                 got.bottom != kConsoleColours[want.bottom]) &&
                ++wrong <= 3) {
                ADD_FAILURE() << "cell " << r << ", " << col << ": " << std::hex << got.top << " / "
                              << got.bottom << ", expected " << kConsoleColours[want.top];
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, layout.side) << "axes and curves drawn";
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgramOnTheLinuxConsole,
                         testing::Values(ConsoleCase{"Framebuffer", {48, 128, 0, 768}},
                                         ConsoleCase{"VgaText", {25, 80, 0, 400}}),
                         [](const testing::TestParamInfo<ConsoleCase>& info) {
                             return info.param.name;
                         });

struct IgnoredCase {
    const char* name;
    std::vector<std::string> typed; // at the prompt
    int signal;                     // sent at the prompt; 0: none
};

class ProgramIgnoringInterrupt : public testing::TestWithParam<IgnoredCase> {};

// A shell starts a background job with SIGINT ignored: the program keeps it so, and an
// interrupt at the prompt leaves it waiting for its key.
TEST_P(ProgramIgnoringInterrupt, KeepsWaitingForTheKey) {
    FakeTerminal terminal;
    terminal.ignoredSignals = {SIGINT};
    terminal.typed = GetParam().typed;
    terminal.signalAtPrompt = GetParam().signal;
    FakeTerminal::Result run = terminal.Run(kProgram);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.typedBeforeExit, static_cast<int>(GetParam().typed.size()))
        << "it ended before the key";
    EXPECT_EQ(run.unreadInput, 0);
    EXPECT_TRUE(SameModes(run.before, run.after));
}

INSTANTIATE_TEST_SUITE_P(AtThePause, ProgramIgnoringInterrupt,
                         testing::Values(IgnoredCase{"CtrlCThenKey", {"\003", "x"}, 0},
                                         IgnoredCase{"InterruptThenKey", {"x"}, SIGINT}),
                         [](const testing::TestParamInfo<IgnoredCase>& info) {
                             return info.param.name;
                         });

} // namespace
