// The bytes that give the terminal back and take it again, within the room they are kept in.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Sequences.h"
#include "terminal/RestoreTexts.h"

using namespace kurvalina;

namespace {

// Sets all four flags and fills every text but windowCut, which Cut() adds. Sizes count in the
// cases with little room: the colours take 23 bytes, the window request 19 and the give-back 10.
TerminalChanges AllChanged(std::string title) {
    TerminalChanges changes;
    changes.cursorHidden = changes.titlePushed = changes.coloursSet = changes.windowChanged = true;
    changes.title = std::move(title);
    changes.colours = "\033[0m\033[38;5;250;48;5;16m";
    changes.windowRequest = "\033[3;0;0t\033[8;50;200t";
    changes.windowGiveBack = "\033[8;24;80t";
    return changes;
}

// The name becomes part of the gtest name, so it must be unique and hold only letters and digits.
// The room is a limit in bytes on each of the two texts separately, not on their sum.
struct TextsCase {
    const char* name;
    TerminalChanges changes;
    std::size_t room;
    std::string restore, resume;
};

// gtest finds this through the argument's namespace, so it has to stay beside the type; without it
// a failing case would be printed as raw bytes.
void PrintTo(const TextsCase& c, std::ostream* os) {
    *os << c.name;
}

class Texts : public testing::TestWithParam<TextsCase> {};

TEST_P(Texts, UndoAndRedoWhatChangedInWholeSequences) {
    const TextsCase& c = GetParam();
    EXPECT_EQ(Visible(RestoreText(c.changes, c.room)), Visible(c.restore));
    EXPECT_EQ(Visible(ResumeText(c.changes, c.room)), Visible(c.resume));
}

TerminalChanges CursorHidden() {
    TerminalChanges changes;
    changes.cursorHidden = true;
    return changes;
}

// The pushed flag and the text are separate: with an empty title the push and pop are still
// expected, but no title sequence between them.
TerminalChanges TitleOnly(std::string title) {
    TerminalChanges changes;
    changes.titlePushed = true;
    changes.title = std::move(title);
    return changes;
}

// Only the colours and the give-back outgrow the room of 120. The request stays short, so the
// resume text keeps it while the restore text loses its counterpart.
TerminalChanges LongColours() {
    TerminalChanges changes = AllChanged("T");
    changes.colours = std::string(500, 'c');
    changes.windowGiveBack = std::string(500, 'g');
    return changes;
}

// Saves the cursor, clears two rows from column 81, the first beyond the 80 columns given back,
// and returns the cursor.
TerminalChanges Cut() {
    TerminalChanges changes = AllChanged("T");
    changes.windowCut = "\0337\033[0m\033[1;81H\033[K\033[B\033[K\0338";
    return changes;
}

// The string terminator comes first, to end a control string left open, such as a title sent in
// part; otherwise the terminal could swallow what follows. The whole is 2 + 4 + 5 + 6 + 7 + 10 =
// 34 bytes.
const std::string kAllRestored = "\033\\\033[0m\033[?7h\033[?25h\033[23;0t\033[8;24;80t";

// The title gives way to the other parts. In 40 bytes the push, colours and cursor take 7 + 23 + 6
// = 36; the 4 left hold neither the title's 6 bytes of framing nor the 19 of the request. On the
// restore side the cut's 24 bytes would make 34 into 58, so it is dropped.
INSTANTIATE_TEST_SUITE_P(
    Terminal, Texts,
    testing::Values(
        TextsCase{"NothingChanged", {}, 512, "", ""},
        TextsCase{"CursorHidden", CursorHidden(), 512, "\033\\\033[0m\033[?7h\033[?25h",
                  "\033[?25l"},
        TextsCase{"TitlePushedWithoutText", TitleOnly(""), 512, "\033[23;0t", "\033[22;0t"},
        TextsCase{"AllChanged", AllChanged("Kurvalina"), 512, kAllRestored,
                  "\033[22;0t\033]2;Kurvalina\033\\\033[0m\033[38;5;250;48;5;16m\033[?25l"
                  "\033[3;0;0t\033[8;50;200t"},
        // 7 + 6 bytes of title framing leave 3 for the title: "ab" and not half of "é".
        TextsCase{"TitleCutBeforeACharacter", TitleOnly("ab\u00e9cd"), 16, "\033[23;0t",
                  "\033[22;0t\033]2;ab\033\\"},
        TextsCase{"NoRoomForAnyTitle", TitleOnly("abc"), 13, "\033[23;0t", "\033[22;0t"},
        // Window request and give-back too long for the room: left out whole, the rest kept.
        // The rows cut before the give-back; without room for both, the give-back alone.
        TextsCase{"CutBeforeTheGiveBack", Cut(), 512,
                  "\033\\\033[0m\033[?7h\033[?25h\033[23;0t"
                  "\0337\033[0m\033[1;81H\033[K\033[B\033[K\0338\033[8;24;80t",
                  "\033[22;0t\033]2;T\033\\\033[0m\033[38;5;250;48;5;16m\033[?25l"
                  "\033[3;0;0t\033[8;50;200t"},
        TextsCase{"NoRoomForTheCut", Cut(), 40, kAllRestored,
                  "\033[22;0t\033[0m\033[38;5;250;48;5;16m\033[?25l"},
        TextsCase{"PartsTooLongLeftOut", LongColours(), 120,
                  "\033\\\033[0m\033[?7h\033[?25h\033[23;0t",
                  "\033[22;0t\033]2;T\033\\\033[?25l\033[3;0;0t\033[8;50;200t"}),
    [](const testing::TestParamInfo<TextsCase>& info) { return info.param.name; });

// Any room, any title: never more than the room, never a sequence or a character cut.
TEST(TextsWithin, AnyRoomKeepsWholeSequencesAndCharacters) {
    // Characters of two, three and four bytes, 65 bytes in all. The full resume text is then 126
    // bytes, so rooms up to 160 also cover the case where everything fits.
    const std::string title = "Plot \u00e4\u20ac\xf0\x9f\x93\x88 of sin(x) " + std::string(40, 'y');
    const TerminalChanges changes = AllChanged(title);
    for (std::size_t room = 0; room <= 160; ++room) {
        const std::string restore = RestoreText(changes, room);
        const std::string resume = ResumeText(changes, room);
        EXPECT_LE(restore.size(), room);
        EXPECT_LE(resume.size(), room);
        EXPECT_EQ(FirstBrokenSequence(restore), std::string::npos) << room << Visible(restore);
        EXPECT_EQ(FirstBrokenSequence(resume), std::string::npos) << room << Visible(resume);
        const std::size_t start = resume.find("\033]2;");
        if (start == std::string::npos) {
            continue;
        }
        // The 4 skips the bytes that open the title sequence. With the opening at 7 and the
        // terminator at 13, the title is 13 - 7 - 4 = 2 bytes long.
        const std::string shown =
            resume.substr(start + 4, resume.find("\033\\", start) - start - 4);
        EXPECT_TRUE(title.starts_with(shown)) << room;
        // A UTF-8 continuation byte has 10 as its top bits. Cutting after the first byte of "ä"
        // (c3 a4) would leave a4 next, and a4 & c0 is 80, so the check fails.
        EXPECT_TRUE(shown.size() == title.size() || (title[shown.size()] & 0xc0) != 0x80)
            << room << ": a character cut";
    }
}

// What the program noted, in order, and what giving the terminal back then sends: the same notes
// whether a POSIX terminal or a Windows console took them.
struct NotesCase {
    // A plain function pointer, so the lambdas in the cases must not capture anything.
    const char* name;
    void (*notes)(TerminalChanges&);
    std::string restore;
};

void PrintTo(const NotesCase& c, std::ostream* os) {
    *os << c.name;
}

class Notes : public testing::TestWithParam<NotesCase> {};

// Each case starts from fresh changes, and 512 bytes is ample, so an empty result means nothing to
// undo rather than something left out for want of room.
TEST_P(Notes, AreWhatGivingTheTerminalBackUndoes) {
    TerminalChanges changes;
    GetParam().notes(changes);
    EXPECT_EQ(Visible(RestoreText(changes, 512)), Visible(GetParam().restore));
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, Notes,
    testing::Values(NotesCase{"CursorHiddenThenShown",
                              [](TerminalChanges& c) {
                                  c.NoteCursorHidden(true);
                                  c.NoteCursorHidden(false);
                              },
                              ""},
                    NotesCase{"ColoursSet",
                              [](TerminalChanges& c) { c.NoteColoursSet("\033[0m\033[37;40m"); },
                              "\033\\\033[0m\033[?7h"},
                    NotesCase{"TheFirstSizeFoundIsGivenBack",
                              [](TerminalChanges& c) {
                                  c.NoteWindowChanged("\033[8;50;200t", "\033[8;24;80t");
                                  // The give-back here is the size the program itself asked for a
                                  // line earlier. Keeping it would leave the user with 50 x 200
                                  // instead of the 24 x 80 found at first.
                                  c.NoteWindowChanged("\033[8;40;100t", "\033[8;50;200t");
                              },
                              "\033[8;24;80t"},
                    NotesCase{"WindowTakenByUserIsNotAskedBack",
                              [](TerminalChanges& c) {
                                  c.NoteWindowChanged("\033[8;50;200t", "\033[8;24;80t");
                                  c.NoteWindowCut("\033[K");
                                  // Must drop the noted cut as well as the give-back: clearing
                                  // rows for a resize that is no longer sent would wipe text for
                                  // nothing.
                                  c.NoteWindowTakenByUser();
                              },
                              ""},
                    NotesCase{"NothingLeftOnceRestored",
                              [](TerminalChanges& c) {
                                  c.NoteCursorHidden(true);
                                  c.NoteTitlePushed();
                                  c.NoteTitle("Kurvalina");
                                  c.NoteColoursSet("\033[0m");
                                  c.NoteWindowChanged("\033[8;50;200t", "\033[8;24;80t");
                                  // Has to forget every earlier note; one left set would be undone
                                  // a second time, for instance by popping another title.
                                  c.NoteRestored();
                              },
                              ""}),
    [](const testing::TestParamInfo<NotesCase>& info) { return info.param.name; });

} // namespace
