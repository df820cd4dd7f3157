// What the program does differently per terminal, told from the environment and from the name and
// version the terminal reports: one row per terminal as people run it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "terminal/TerminalProfile.h"

using namespace kurvalina;

namespace {

// Each row of kCases pairs a TerminalIdentity with the TerminalProfile it must give; one test runs
// ProfileOf over the rows and compares the results field by field. Small builder functions make
// both sides: some put an identity together from TERM, reported text and flags, the others start
// from a default profile and change the fields in which a terminal differs. Two more tests check
// where an identity comes from, ReadReported for the text a terminal sends and
// IdentityFromEnvironment for the variables. The last of them changes the process's own
// environment and puts TERM and TERM_PROGRAM back.
struct ProfileCase {
    const char* what;
    TerminalIdentity identity;
    TerminalProfile profile;
};

// The reported text goes through ReadReported, so a row tests the reading and the choice of
// profile together. Text that cannot be read, such as "kitty(0.", leaves an empty name, and its
// row expects the default profile.
TerminalIdentity Term(const char* term, const char* reported = "") {
    TerminalIdentity id;
    id.term = term;
    id.reported = ReadReported(reported);
    return id;
}

// The identity is taken by value and the changed copy returned, so a call can wrap Term() inside a
// table row.
TerminalIdentity With(TerminalIdentity id, bool TerminalIdentity::*flag) {
    id.*flag = true;
    return id;
}

// TERM is one that gives Direct() by itself, so a different profile in such a row comes from the
// program's name alone.
TerminalIdentity Program(const char* program) {
    TerminalIdentity id = Term("xterm-256color");
    id.program = program;
    return id;
}

// The expectation is whatever TerminalProfile holds by default; changing a default there changes
// what these rows ask for.
TerminalProfile Direct() {
    return {};
}

// Also the base of Screen() and Tmux(), so a change here reaches their rows too.
TerminalProfile NoBlackErase() {
    TerminalProfile p;
    p.eraseKeepsBackground = false;
    return p;
}

// GNU screen in urxvt expects this same profile: the palette must survive when the urxvt rule
// applies as well.
TerminalProfile Screen() {
    TerminalProfile p = NoBlackErase();
    p.colours = ColourDepth::Palette;
    return p;
}

TerminalProfile Palette() {
    TerminalProfile p;
    p.colours = ColourDepth::Palette;
    return p;
}

// The reported name decides, not TERM: "tmux 3.4" under xterm-256color expects this profile, while
// tmux-256color with nothing reported expects Direct().
TerminalProfile Tmux() {
    TerminalProfile p = NoBlackErase();
    p.multiplexer = Multiplexer::Tmux;
    p.kittyGraphics = false;
    // Below the five text rows, whole and few, of a side tmux keeps.
    p.sixelRules.topRow = 5;
    p.sixelRules.wholeFrames = true;
    p.sixelRules.drawingFrames = 3;
    p.sixelRules.groundFrame = false;
    p.sixelRules.resizeDropsPicture = true;
    p.sixelRules.tmuxSide = true;
    return p;
}

// For kitty from 0.41 on: 0.41.1 and 1.2.0 expect it, 0.40.9 does not.
TerminalProfile UnderText() {
    TerminalProfile p;
    p.kittyUnderText = true;
    return p;
}

TerminalProfile Konsole() {
    TerminalProfile p;
    p.windowInPixels = true;
    p.kittyUnderText = true;
    return p;
}

// TERM has to be exactly "linux"; "linuxish" and "LINUX" expect Direct().
TerminalProfile LinuxConsole() {
    TerminalProfile p;
    p.colours = ColourDepth::Console;
    p.blockCells = true;
    return p;
}

// Told by the flag, as TERM is empty in its row; an empty TERM without the flag expects Direct().
TerminalProfile WindowsConsole() {
    TerminalProfile p;
    p.kittyGraphics = false;
    return p;
}

const ProfileCase kCases[] = {
    {"xterm", Term("xterm", "XTerm(398)"), Direct()},
    {"VTE, foot, mlterm: nothing reported", Term("xterm-256color"), Direct()},
    {"kitty 0.26.5", Term("xterm-kitty", "kitty(0.26.5)"), Direct()},
    {"kitty 0.41.1", Term("xterm-kitty", "kitty(0.41.1)"), UnderText()},
    {"kitty 0.40.9", Term("xterm-kitty", "kitty(0.40.9)"), Direct()},
    {"kitty 1.2", Term("xterm-kitty", "kitty(1.2.0)"), UnderText()},
    {"kitty, version cut short", Term("xterm-kitty", "kitty(0."), Direct()},
    {"kitty, no minor", Term("xterm-kitty", "kitty(0.)"), Direct()},
    {"no TERM at all", Term(""), Direct()},
    {"urxvt", Term("rxvt-unicode-256color"), NoBlackErase()},
    {"urxvt, plain", Term("rxvt-unicode"), NoBlackErase()},
    {"rxvt only at the start", Term("xterm-rxvt"), Direct()},
    {"terminology", With(Term("xterm-256color"), &TerminalIdentity::terminology), NoBlackErase()},
    {"GNU screen", With(Term("screen.xterm-256color"), &TerminalIdentity::screenSession), Screen()},
    {"tmux's TERM before tmux answered", Term("tmux-256color"), Direct()},
    {"tmux 3.5a", Term("tmux-256color", "tmux 3.5a"), Tmux()},
    {"tmux 3.3a, TERM as it sets it by default", Term("screen", "tmux 3.3a"), Tmux()},
    {"a tmux built from git", Term("tmux-256color", "tmux next-3.6"), Tmux()},
    {"tmux, TERM set to another terminal's", Term("xterm-256color", "tmux 3.4"), Tmux()},
    {"a name that only starts like tmux's", Term("xterm", "tmuxterm 1.0"), Direct()},
    {"Konsole", With(Term("xterm-256color"), &TerminalIdentity::konsole), Konsole()},
    {"Terminal.app", Program("Apple_Terminal"), Palette()},
    {"iTerm2: asked like any other", Program("iTerm.app"), Direct()},
    {"WezTerm", Program("WezTerm"), Direct()},
    {"Windows Terminal", With(Term(""), &TerminalIdentity::windowsConsole), WindowsConsole()},
    {"the Linux console", Term("linux"), LinuxConsole()},
    {"a name that only starts like the console's", Term("linuxish"), Direct()},
    {"the console's name in capitals", Term("LINUX"), Direct()},
    {"GNU screen on the console", With(Term("screen"), &TerminalIdentity::screenSession), Screen()},
    // GNU screen in urxvt: both rows apply, and they agree on the erase.
    {"GNU screen in urxvt", With(Term("rxvt-unicode-256color"), &TerminalIdentity::screenSession),
     Screen()},
};

// Fields are compared one by one so that a failure names the field as well as the row. A field
// added to TerminalProfile or PictureRules goes unchecked until it gets a line here.
TEST(TerminalProfile, EachTerminalGetsItsOwnRowAndNoOther) {
    for (const ProfileCase& c : kCases) {
        const TerminalProfile p = ProfileOf(c.identity);
        EXPECT_EQ(p.colours, c.profile.colours) << c.what;
        EXPECT_EQ(p.eraseKeepsBackground, c.profile.eraseKeepsBackground) << c.what;
        EXPECT_EQ(p.windowInPixels, c.profile.windowInPixels) << c.what;
        EXPECT_EQ(p.kittyUnderText, c.profile.kittyUnderText) << c.what;
        EXPECT_EQ(p.multiplexer, c.profile.multiplexer) << c.what;
        EXPECT_EQ(p.kittyGraphics, c.profile.kittyGraphics) << c.what;
        EXPECT_EQ(p.blockCells, c.profile.blockCells) << c.what;
        const PictureRules& r = p.sixelRules;
        const PictureRules& want = c.profile.sixelRules;
        EXPECT_EQ(r.topRow, want.topRow) << c.what;
        EXPECT_EQ(r.wholeFrames, want.wholeFrames) << c.what;
        EXPECT_EQ(r.drawingFrames, want.drawingFrames) << c.what;
        EXPECT_EQ(r.groundFrame, want.groundFrame) << c.what;
        EXPECT_EQ(r.resizeDropsPicture, want.resizeDropsPicture) << c.what;
        EXPECT_EQ(r.tmuxSide, want.tmuxSide) << c.what;
    }
}

// The names terminals report, read once for every row that needs them.
TEST(TerminalProfile, AReportedNameIsReadOnce) {
    // Text without a full major.minor gives an empty name and 0, 0, not a name with half a
    // version: "tmux 3" is refused like "tmux". The minor is a whole number, so 3.10 gives 10, and
    // a letter after it is left out, so 3.5a gives 5. 99999999999 does not fit a 32-bit int and is
    // refused too.
    const struct {
        const char* reported;
        const char* name;
        int major, minor;
    } cases[] = {
        {"tmux 3.5a", "tmux", 3, 5},
        {"tmux 3.3a", "tmux", 3, 3},
        {"tmux 3.4", "tmux", 3, 4},
        {"tmux next-3.6", "tmux", 3, 6},
        {"tmux 3.10", "tmux", 3, 10},
        {"kitty(0.41.1)", "kitty", 0, 41},
        {"kitty(0.26.5)", "kitty", 0, 26},
        {"XTerm(398)", "", 0, 0}, // no row tells xterm's versions apart
        {"tmux", "", 0, 0},
        {"tmux 3", "", 0, 0},
        {"tmux master", "", 0, 0},
        {"tmux -3.5", "", 0, 0},
        {"tmux 99999999999.1", "", 0, 0},
        {"kitty(0.", "", 0, 0},
        {"kitty(0.)", "", 0, 0},
        {"tmuxterm 1.0", "", 0, 0},
        {"", "", 0, 0},
    };
    for (const auto& c : cases) {
        const ReportedTerminal read = ReadReported(c.reported);
        EXPECT_EQ(read.name, c.name) << c.reported;
        EXPECT_EQ(read.major, c.major) << c.reported;
        EXPECT_EQ(read.minor, c.minor) << c.reported;
    }
    // The major number is compared first: 1.2.0 passes although its minor, 2, is below 41, and
    // 0.40.9 fails by its minor.
    EXPECT_TRUE(ReadReported("kitty(0.41.1)").AtLeast(0, 41));
    EXPECT_TRUE(ReadReported("kitty(1.2.0)").AtLeast(0, 41));
    EXPECT_FALSE(ReadReported("kitty(0.40.9)").AtLeast(0, 41));
}

// The environment as terminals set it: an empty variable is an unset one.
TEST(TerminalProfile, TheEnvironmentIsReadAsTerminalsSetIt) {
    const struct {
        const char* name;
        bool TerminalIdentity::*flag;
    } variables[] = {
        {"TERMINOLOGY", &TerminalIdentity::terminology},
        {"STY", &TerminalIdentity::screenSession},
        {"KONSOLE_VERSION", &TerminalIdentity::konsole},
    };
    const char* term = std::getenv("TERM");
    // Copied before the first setenv, which may make the pointer from getenv invalid. Afterwards
    // the pointer is just compared with null, to tell an unset variable from an empty one.
    const std::string saved = term != nullptr ? term : "";
    ::setenv("TERM", "rxvt-unicode-256color", 1);
    // Each variable is tried unset, empty and set, then removed again so that its flag is not left
    // on for the next one. The same text serves all three.
    for (const auto& v : variables) {
        ::unsetenv(v.name);
        EXPECT_FALSE(IdentityFromEnvironment().*v.flag) << v.name;
        ::setenv(v.name, "", 1);
        EXPECT_FALSE(IdentityFromEnvironment().*v.flag) << v.name << " empty";
        ::setenv(v.name, "4242.pts-0.host", 1);
        EXPECT_TRUE(IdentityFromEnvironment().*v.flag) << v.name;
        ::unsetenv(v.name);
    }
    const char* program = std::getenv("TERM_PROGRAM");
    const std::string savedProgram = program != nullptr ? program : "";
    ::setenv("TERM_PROGRAM", "Apple_Terminal", 1);
    EXPECT_EQ(IdentityFromEnvironment().program, "Apple_Terminal");
    ::unsetenv("TERM_PROGRAM");
    EXPECT_EQ(IdentityFromEnvironment().program, "");
    // Set again only if it was there before; otherwise it would be left empty instead of unset.
    if (program != nullptr) {
        ::setenv("TERM_PROGRAM", savedProgram.c_str(), 1);
    }
    const TerminalIdentity id = IdentityFromEnvironment();
    EXPECT_EQ(id.term, "rxvt-unicode-256color");
    // The environment fills in no reported name; in an identity that part comes from the
    // terminal's own answer.
    EXPECT_TRUE(id.reported.name.empty());
    EXPECT_FALSE(id.windowsConsole);
    ::unsetenv("TERM");
    // getenv returns null for an unset variable, and a std::string must not be built from null, so
    // the missing TERM has to come out as an empty string.
    EXPECT_EQ(IdentityFromEnvironment().term, "");
    if (term != nullptr) {
        ::setenv("TERM", saved.c_str(), 1);
    }
}

} // namespace
