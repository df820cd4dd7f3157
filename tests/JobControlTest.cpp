// The program as a job of an interactive bash: stopped, continued in the background and the
// foreground, started in the background, with signals the shell ignores.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <ostream>
#include <string>

#include "CellScreen.h"
#include "ProcessTrace.h"
#include "ShellTerminal.h"

using namespace kurvalina;

namespace {

const std::string kProgram = KURVALINA_EXE;
const std::string kPausePrompt = "Press any key to continue . . .";
constexpr std::size_t kNone = std::string::npos;

class JobControl : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(shell_.Started());
        at_ = shell_.WaitFor(ShellTerminal::kPrompt, 0);
        ASSERT_NE(at_, kNone) << "no shell prompt";
    }

    // Runs a command line and waits for the next shell prompt.
    void Run(const std::string& line) {
        shell_.Type(line + "\r");
        at_ = shell_.WaitFor(ShellTerminal::kPrompt, at_);
        ASSERT_NE(at_, kNone) << "no prompt after " << line;
    }

    void StartProgramAndWaitForItsPrompt() {
        shell_.Type(kProgram + "\r");
        at_ = shell_.WaitFor(kPausePrompt, at_);
        ASSERT_NE(at_, kNone) << "the program never asked for its key";
    }

    // Ends the program at its prompt with one key and checks it exited with 0.
    void EndProgramWithAKey() {
        shell_.Settle(300);
        shell_.Type("x");
        shell_.Type("echo status=$?\r");
        EXPECT_NE(shell_.WaitFor("status=0", at_), kNone) << shell_.Output().substr(at_);
    }

    ShellTerminal shell_;
    std::size_t at_ = 0; // how far the output has been looked at
};

// Stopped at its prompt and continued in the background, the program leaves the terminal to the
// shell: the line editor still works (an arrow key moves the cursor instead of being printed).
TEST_F(JobControl, ContinuedInTheBackgroundItLeavesTheShellsModesAlone) {
    StartProgramAndWaitForItsPrompt();
    shell_.Type("\032"); // Ctrl-Z
    at_ = shell_.WaitFor("Stopped", at_);
    ASSERT_NE(at_, kNone);
    at_ = shell_.WaitFor(ShellTerminal::kPrompt, at_);
    Run("bg");
    shell_.Settle(700); // it goes on, and stops again when it reads its key

    shell_.Type("echo ab\033[Dc\r");
    EXPECT_NE(shell_.WaitFor("acb", at_), kNone) << shell_.Output().substr(at_);
    EXPECT_EQ(shell_.Modes().c_lflag & (ICANON | ECHO), 0u) << "the shell's line editor's mode";

    shell_.Type("fg\r");
    at_ = shell_.WaitFor(kProgram, at_);
    EndProgramWithAKey();
}

// Ctrl-Z while the program's output is on its way over a slow link: the terminal drops what it
// has not shown yet and goes back to the shell with its cursor, colours and title. After `fg`
// the program goes on to its prompt, with no part of a cut-off image shown as text.
TEST_F(JobControl, CtrlZWhileDrawingGivesTheTerminalBackUntilFg) {
    shell_.SetSlow(true);
    shell_.Type(kProgram + "\r");
    ASSERT_NE(shell_.WaitFor("\033P", at_, 10000), kNone) << "no picture";
    for (int i = 0; i < 500 && WaitsToWriteTo(shell_.Foreground()) < 0; ++i) {
        shell_.Settle(10);
    }
    ASSERT_GE(WaitsToWriteTo(shell_.Foreground()), 0) << "the program does not wait for the link";
    shell_.Type("\032");
    shell_.SetSlow(false);
    const std::size_t drawing = shell_.Output().size();
    const std::size_t stopped = shell_.WaitFor("Stopped", drawing, 10000);
    ASSERT_NE(stopped, kNone) << "not stopped";
    const std::string given = shell_.Output().substr(drawing, stopped - drawing);
    const std::size_t cursor = given.find("\033[?25h");
    EXPECT_NE(cursor, kNone) << "cursor not shown";
    EXPECT_NE(given.find("\033[23;0t"), kNone) << "title not given back";
    EXPECT_NE(given.find("\033[0m"), kNone) << "colours not given back";
    EXPECT_EQ(given.find("\033[?25l", cursor == kNone ? 0 : cursor), kNone);
    at_ = shell_.WaitFor(ShellTerminal::kPrompt, stopped);
    ASSERT_NE(at_, kNone);

    shell_.Type("fg\r");
    const std::size_t continued = shell_.WaitFor(kProgram, at_);
    at_ = shell_.WaitFor(kPausePrompt, continued, 10000);
    ASSERT_NE(at_, kNone) << "it did not go on";
    const std::string taken = shell_.Output().substr(continued, at_ - continued);
    EXPECT_NE(taken.find("\033[22;0t\033]2;Kurvalina\033\\"), kNone) << "title not taken again";
    EndProgramWithAKey();

    // Sixel data cut off by the stop would show as text: '#' selects its colours, '~' is a full
    // column, and neither is in any text of the program or the shell here.
    const CellScreen screen = ReplayCells(shell_.Output(), 122, 57, 6, 13);
    for (int row = 0; row < 57; ++row) {
        const std::string text = screen.RowText(row);
        EXPECT_EQ(text.find_first_of("#~"), kNone) << "row " << row << ": " << text;
    }
}

// With tostop set, a copy started in the background stops at its first write, before it has
// written anything.
TEST_F(JobControl, InTheBackgroundWithTostopItStopsBeforeWriting) {
    Run("stty tostop");
    const std::size_t started = at_;
    shell_.Type(kProgram + " &\r");
    shell_.Settle(700);
    shell_.Type("jobs\r");
    at_ = shell_.WaitFor("Stopped", started);
    EXPECT_NE(at_, kNone) << shell_.Output().substr(started);
    EXPECT_EQ(shell_.Output().find("\033[22;0t", started), kNone) << "it wrote";
    Run("kill -9 %1; stty -tostop");
}

// Gone, or a zombie nobody has reaped yet.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return true;
    }
    const std::size_t state = line.rfind(')');
    return state == std::string::npos || line.compare(state, 3, ") Z") == 0;
}

// Hang-ups ignored (as under nohup) and the shell killed: the session is gone, and with it the
// terminal as the program's controlling one. Nobody will type for it any more, so it ends as at a
// hang-up, at once, with its input mode put back.
TEST_F(JobControl, WithHangUpsIgnoredItEndsWhenTheSessionIsGone) {
    Run("trap '' HUP");
    StartProgramAndWaitForItsPrompt();
    const pid_t program = shell_.Foreground();
    ASSERT_GT(program, 0);
    shell_.Settle(300);
    shell_.KillShell();
    const auto killed = std::chrono::steady_clock::now();
    while (!Ended(program) && std::chrono::steady_clock::now() - killed < std::chrono::seconds(3)) {
        shell_.Settle(10);
    }
    const auto took = std::chrono::steady_clock::now() - killed;
    const bool ended = Ended(program);
    ::kill(program, SIGKILL);
    ASSERT_TRUE(ended) << "still running 3 s after its session ended";
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(shell_.Modes().c_lflag & (ICANON | ECHO), tcflag_t{ICANON | ECHO})
        << "its input mode is still in place";
}

struct IgnoredCase {
    const char* name;
    const char* trap;  // the shell's command that ignores the signal
    std::string typed; // typed at the program's prompt; empty: the signal is sent with kill
    int signal;
};

void PrintTo(const IgnoredCase& c, std::ostream* os) {
    *os << c.name;
}

class JobControlIgnored : public JobControl, public testing::WithParamInterface<IgnoredCase> {};

// A signal the shell ignores stays ignored in the program: it keeps waiting for its key.
TEST_P(JobControlIgnored, ASignalIgnoredByTheShellStaysIgnored) {
    Run(GetParam().trap);
    StartProgramAndWaitForItsPrompt();
    if (GetParam().typed.empty()) {
        ASSERT_GT(shell_.Foreground(), 0);
        ::kill(-shell_.Foreground(), GetParam().signal);
    } else {
        shell_.Type(GetParam().typed);
    }
    shell_.Settle(500);
    EXPECT_EQ(shell_.Output().find(ShellTerminal::kPrompt, at_), kNone) << "it ended";
    EndProgramWithAKey();
}

INSTANTIATE_TEST_SUITE_P(Shell, JobControlIgnored,
                         testing::Values(IgnoredCase{"CtrlC", "trap '' INT", "\003", SIGINT},
                                         IgnoredCase{"HangUp", "trap '' HUP", "", SIGHUP},
                                         IgnoredCase{"Terminate", "trap '' TERM", "", SIGTERM}),
                         [](const testing::TestParamInfo<IgnoredCase>& info) {
                             return info.param.name;
                         });

} // namespace
