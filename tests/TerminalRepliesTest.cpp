// The reply parser: real terminals' answers, whole and in pieces, mixed with keys, and hostile
// input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/TerminalReplies.h"

using namespace kurvalina;

namespace {

using Keys = std::vector<std::string>;

// Terminal input goes through the reply parser and comes out as two things: a TerminalCaps filled
// from the answers, and the keys typed among them. ParseTerminalInput takes an input whole, while
// a ReplyReader holds an unfinished sequence from one Feed to the next; the tables of replies and
// of answers without ESC are run both ways and must give the same result. Feed adds to the caps
// and keys passed in, Pending tells whether something is unfinished, and Flush ends the input.
// ExpectAnswer has to come before Feed where answers may lack their ESC, and the attributes answer
// switches that off again.
struct ReplyCase {
    const char* name;
    std::string input;
    // answered stands for the attributes report, ESC [? up to c; a size report alone does not set
    // it. sixel needs a whole 4 after the first number: 62;22;4 has it, 63;1;42;6 and 4;1;2 do
    // not. kitty needs OK for image 31, wherever i=31 stands among the keys.
    bool answered, sixel, kitty;
    // Width comes first here, but the reports send the height first: ESC [6;13;6t is a cell 6 wide
    // and 13 high. 0 means that no usable size came; a report with a zero, missing or oversized
    // number leaves both at 0.
    int cellWidth, cellHeight, areaWidth, areaHeight;
};

// Answers as the terminals send them to this program's queries (kitty, CSI 16t, CSI 14t, DA1).
const ReplyCase kReplies[] = {
    {"XtermVt340", "\033[6;13;6t\033[4;741;732t\033[?63;1;2;4;6;9;15;16;22;28c", true, true, false,
     6, 13, 732, 741},
    {"XtermDefault", "\033[?64;1;2;6;9;15;16;17;18;21;22;28c", true, false, false, 0, 0, 0, 0},
    {"Mlterm", "\033[6;22;10t\033[?63;1;2;3;4;6;7;15;18;22;29c", true, true, false, 10, 22, 0, 0},
    {"Kitty", "\033_Gi=31;OK\033\\\033[6;20;9t\033[4;1140;1098t\033[?62;c", true, false, true, 9,
     20, 1098, 1140},
    {"KittyEndedByBel", "\033_Gi=31;OK\a\033[?62;c", true, false, true, 0, 0, 0, 0},
    {"Tmux", "\033[?1;2c", true, false, false, 0, 0, 0, 0},
    {"Attribute42IsNotSixel", "\033[?63;1;42;6c", true, false, false, 0, 0, 0, 0},
    {"FourAsTheClassIsNotSixel", "\033[?4;1;2c", true, false, false, 0, 0, 0, 0},
    {"SixelLast", "\033[?62;22;4c", true, true, false, 0, 0, 0, 0},
    {"KittyErrorIsNoKitty", "\033_Gi=31;ENOTSUPPORTED:no\033\\\033[?62;c", true, false, false, 0, 0,
     0, 0},
    {"KittyAnswerForAnotherImage", "\033_Gi=3;OK\033\\\033[?62;c", true, false, false, 0, 0, 0, 0},
    {"KittyAnswerWithMoreKeys", "\033_Gp=2,i=31;OK\033\\\033[?62;c", true, false, true, 0, 0, 0, 0},
    {"RepliesInAnotherOrder", "\033[?62;4c\033[6;20;9t\033_Gi=31;OK\033\\", true, true, true, 9, 20,
     0, 0},
    {"ZeroOrMissingSizesAreIgnored", "\033[6;0;9t\033[6;;9t\033[4;100t\033[?62c", true, false,
     false, 0, 0, 0, 0},
    {"OversizedNumbersAreIgnored", "\033[6;99999999;9t\033[?62;c", true, false, false, 0, 0, 0, 0},
    {"OtherReportsAreNoAnswer", "\033[>41;379;0c\033P>|XTerm(379)\033\\\033]11;rgb:0/0/0\a", false,
     false, false, 0, 0, 0, 0},
    {"NoReplyAtAll", "", false, false, false, 0, 0, 0, 0},
};

// The text in how tells which way of feeding failed, as the same row is checked whole, split and
// byte by byte.
void ExpectCaps(const TerminalCaps& caps, const ReplyCase& c, const std::string& how) {
    EXPECT_EQ(caps.answered, c.answered) << how;
    EXPECT_EQ(caps.sixel, c.sixel) << how;
    EXPECT_EQ(caps.kitty, c.kitty) << how;
    EXPECT_EQ(caps.cellWidth, c.cellWidth) << how;
    EXPECT_EQ(caps.cellHeight, c.cellHeight) << how;
    EXPECT_EQ(caps.areaWidth, c.areaWidth) << how;
    EXPECT_EQ(caps.areaHeight, c.areaHeight) << how;
}

// The name and version some terminals report (XTVERSION), whole and split anywhere.
TEST(ReplyVersion, IsKeptAsReported) {
    // A version comes from a DCS string that opens with >| and is kept as text, without being
    // taken apart. The row with _G carries the same text in an APC string and must give none.
    const struct {
        std::string input, version;
    } cases[] = {
        {"\033P>|tmux 3.5a\033\\\033[?1;2;4c", "tmux 3.5a"},
        {"\033P>|XTerm(398)\033\\\033[?64;1;2c", "XTerm(398)"},
        {"\033P>|kitty(0.41.1)\a\033[?62;c", "kitty(0.41.1)"},
        {"\033P1$r0m\033\\\033[?62;c", ""}, // another DCS report
        {"\033_G>|tmux 3.5a\033\\\033[?62;c", ""},
        {"\033[?62;c", ""},
    };
    for (const auto& c : cases) {
        // Splits at 0 and at the full length make one of the two feeds empty, which must change
        // nothing.
        for (std::size_t split = 0; split <= c.input.size(); ++split) {
            TerminalCaps caps;
            Keys keys;
            ReplyReader reader;
            reader.Feed(std::string_view(c.input).substr(0, split), caps, keys);
            reader.Feed(std::string_view(c.input).substr(split), caps, keys);
            // Flushed before the checks, so that an ESC wrongly held back, say from a split inside
            // the closing ESC \, would show up among the keys.
            reader.Flush(keys);
            EXPECT_EQ(caps.version, c.version) << "split at " << split;
            EXPECT_TRUE(caps.answered);
            EXPECT_EQ(keys, Keys{});
        }
    }
}

// The instances run as RealTerminals/Replies, so the plain tests named Replies further down form a
// suite of their own.
class Replies : public testing::TestWithParam<ReplyCase> {};

// Reports that answer none of the queries, such as ESC [>41;379;0c, must be swallowed too: they
// set nothing and give no keys.
TEST_P(Replies, WholeInOneRead) {
    const ParsedInput parsed = ParseTerminalInput(GetParam().input);
    ExpectCaps(parsed.caps, GetParam(), "whole");
    EXPECT_EQ(parsed.keys, Keys{});
}

TEST_P(Replies, SplitAtEveryByte) {
    const std::string& input = GetParam().input;
    // Both halves hold at least one byte, and the empty input skips the loop. At split 1 the first
    // feed is a lone ESC, which must be held until the next byte tells whether it is a key.
    for (std::size_t split = 1; split < input.size(); ++split) {
        // New for each split: Feed adds to what is there, so an answer found at one split would
        // hide its loss at the next.
        TerminalCaps caps;
        Keys keys;
        ReplyReader reader;
        reader.Feed(std::string_view(input).substr(0, split), caps, keys);
        reader.Feed(std::string_view(input).substr(split), caps, keys);
        reader.Flush(keys);
        ExpectCaps(caps, GetParam(), "split at " + std::to_string(split));
        EXPECT_EQ(keys, Keys{}) << "split at " << split;
    }
}

TEST_P(Replies, OneByteAtATime) {
    TerminalCaps caps;
    Keys keys;
    ReplyReader reader;
    for (char c : GetParam().input) {
        // The view covers the loop's own copy of one byte, which is gone after this round, so the
        // reader must store what it still needs.
        reader.Feed(std::string_view(&c, 1), caps, keys);
    }
    // Checked before Flush, which clears the unfinished state.
    EXPECT_FALSE(reader.Pending()) << "a complete reply leaves nothing unfinished";
    reader.Flush(keys);
    ExpectCaps(caps, GetParam(), "byte by byte");
    EXPECT_EQ(keys, Keys{});
}

TEST_P(Replies, AfterKeysTheUserTyped) {
    // Four keys in seven bytes: a letter, an arrow of three bytes, a UTF-8 letter of two, and
    // Enter. They must come out whole and in order, and the reply after them must still be seen.
    const std::string typed = "a\033[A\303\251\r";
    const ParsedInput parsed = ParseTerminalInput(typed + GetParam().input);
    ExpectCaps(parsed.caps, GetParam(), "after keys");
    EXPECT_EQ(parsed.keys, (Keys{"a", "\033[A", "\303\251", "\r"}));
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, Replies, testing::ValuesIn(kReplies),
                         [](const testing::TestParamInfo<ReplyCase>& info) {
                             // GoogleTest takes letters, digits and underscores in these names and
                             // wants them unique, hence rows named without spaces.
                             return info.param.name;
                         });

// The window's and the screen's sizes and the window's place, as the terminals answer them.
struct WindowReplyCase {
    const char* name;
    std::string input;
    // A window at 0, 0 is a real place, so a place not told is -1, -1, while a size not told is 0.
    int areaColumns, areaRows, windowX, windowY, screenWidth, screenHeight, screenColumns,
        screenRows;
};

// The place report gives x before y, the size reports height or rows first: ESC [3;100;10t is x
// 100, y 10, and ESC [8;24;80t is 80 columns by 24 rows. A report counts as a whole or not at all:
// 5;0;1366 leaves the screen width at 0 too.
const WindowReplyCase kWindowReplies[] = {
    {"Xterm",
     "\033[3;100;10t\033[4;312;480t\033[5;768;1366t\033[8;24;80t\033[9;59;227t\033[6;13;6t"
     "\033[?64;1;2;6;9;15;16;17;18;21;22;28c",
     80, 24, 100, 10, 1366, 768, 227, 59},
    {"Vte", "\033[3;0;0t\033[4;552;800t\033[8;24;80t\033[9;33;136t\033[?65;1;9c", 80, 24, 0, 0, 0,
     0, 136, 33},
    {"Urxvt", "\033[3;0;0t\033[4;316;496t\033[8;24;80t\033[9;24;80t\033[?1;2c", 80, 24, 0, 0, 0, 0,
     80, 24},
    {"NegativeOrMissingPlaceIgnored", "\033[3;-5;7t\033[3;;7t\033[5;0;1366t\033[?62c", 0, 0, -1, -1,
     0, 0, 0, 0},
};

class WindowReplies : public testing::TestWithParam<WindowReplyCase> {};

// The cell and pixel area sizes that some rows also carry are not compared here; the table of
// replies covers those.
TEST_P(WindowReplies, AreReadAsTheSizesAndPlaceTheyName) {
    const WindowReplyCase& c = GetParam();
    const ParsedInput parsed = ParseTerminalInput(c.input);
    EXPECT_TRUE(parsed.caps.answered);
    EXPECT_EQ(parsed.keys, Keys{});
    EXPECT_EQ(parsed.caps.areaColumns, c.areaColumns);
    EXPECT_EQ(parsed.caps.areaRows, c.areaRows);
    EXPECT_EQ(parsed.caps.windowX, c.windowX);
    EXPECT_EQ(parsed.caps.windowY, c.windowY);
    EXPECT_EQ(parsed.caps.screenWidth, c.screenWidth);
    EXPECT_EQ(parsed.caps.screenHeight, c.screenHeight);
    EXPECT_EQ(parsed.caps.screenColumns, c.screenColumns);
    EXPECT_EQ(parsed.caps.screenRows, c.screenRows);
}

INSTANTIATE_TEST_SUITE_P(RealTerminals, WindowReplies, testing::ValuesIn(kWindowReplies),
                         [](const testing::TestParamInfo<WindowReplyCase>& info) {
                             return info.param.name;
                         });

struct KeyCase {
    const char* name;
    std::string input;
    Keys keys;
};

// ESC and one byte make an Alt key, and ESC P or ESC ] count as such when the input ends there,
// although they also open control strings. Inside an unfinished sequence \030 drops the sequence
// and itself, while \r drops the sequence and is then read as a key. A UTF-8 lead byte takes its
// continuation bytes along; \303 before a has none, so both are keys.
const KeyCase kKeys[] = {
    {"Letters", "ab", {"a", "b"}},
    {"ControlKeys", "\r\003\177", {"\r", "\003", "\177"}},
    {"Arrows", "\033[A\033OB", {"\033[A", "\033OB"}},
    {"CtrlUp", "\033[1;5A", {"\033[1;5A"}},
    {"FunctionKey", "\033[15~", {"\033[15~"}},
    {"Utf8",
     "\303\251\342\202\254\360\237\230\200",
     {"\303\251", "\342\202\254", "\360\237\230\200"}},
    {"BrokenUtf8IsStillAKey", "\303a", {"\303", "a"}},
    {"StrayContinuationByte", "\251", {"\251"}},
    {"AltKey", "\033x", {"\033x"}},
    {"LoneEscAtTheEnd", "\033", {"\033"}},
    {"EscTwice", "\033\033", {"\033", "\033"}},
    {"EscThenReply", "\033\033[?62;22c", {"\033"}},
    {"AltP", "\033P", {"\033P"}},
    {"AltRightBracket", "\033]", {"\033]"}},
    {"CancelledSequenceKeepsNoKey", "\033[12\030a", {"a"}},
    {"ControlInsideCsiIsReadAfresh", "\033[1\rb", {"\r", "b"}},
};

class TypedKeys : public testing::TestWithParam<KeyCase> {};

// answered is left out because the EscThenReply row does hold a real attributes answer, one
// without a 4.
TEST_P(TypedKeys, AreWholeKeysAndNoAnswer) {
    const ParsedInput parsed = ParseTerminalInput(GetParam().input);
    EXPECT_EQ(parsed.keys, GetParam().keys);
    EXPECT_FALSE(parsed.caps.sixel);
    EXPECT_FALSE(parsed.caps.kitty);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedKeys, testing::ValuesIn(kKeys),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return info.param.name;
                         });

TEST(Replies, AnUnfinishedReplyIsPendingAndNeverAKey) {
    // One cut for each kind of sequence: APC, DCS, OSC and CSI. The OSC one stops at an ESC that
    // could begin its end mark, so that ESC must not be taken for a key.
    for (const std::string cut :
         {"\033_Gi=31;O", "\033P>|XTerm(3", "\033]11;rgb:0/0/0\033", "\033[?62;4;22"}) {
        TerminalCaps caps;
        Keys keys;
        ReplyReader reader;
        reader.Feed(cut, caps, keys);
        EXPECT_TRUE(reader.Pending()) << cut;
        // A half reply that has its ESC is dropped here. One without ESC is handed out as keys
        // instead, as the CutShortAtTheEnd row shows.
        reader.Flush(keys);
        EXPECT_EQ(keys, Keys{}) << cut;
        EXPECT_FALSE(reader.Pending());
        // The reader starts afresh after a flush.
        reader.Feed("\033[?62;4cx", caps, keys);
        // A reader still inside the old string would swallow this answer and the x after it.
        EXPECT_TRUE(caps.sixel);
        EXPECT_EQ(keys, Keys{"x"});
    }
}

TEST(Replies, HostileInputIsDroppedWithinBoundsAndTheRealAnswerStillCounts) {
    const std::string longCsi = "\033[" + std::string(100000, '1') + "c";
    // 5000 fields of 4 make over 10,000 bytes; if the report were believed, sixel would be set.
    const std::string manyFields = "\033[?62;" + [] {
        std::string s;
        for (int i = 0; i < 5000; ++i) {
            s += "4;";
        }
        return s;
    }() + "c";
    // Shaped like a kitty answer with OK, but its first part is 100,000 bytes long.
    const std::string longString = "\033_G" + std::string(100000, 'i') + ";OK\033\\";
    const std::string longOsc = "\033]" + std::string(100000, 'x');
    for (const std::string& garbage : {longCsi, manyFields, longString}) {
        // The real answer has no 4 in it, so sixel could come only from the oversized report
        // before it. The dropped bytes must not turn into keys either.
        const ParsedInput parsed = ParseTerminalInput(garbage + "\033[?62;22c");
        EXPECT_TRUE(parsed.caps.answered);
        EXPECT_FALSE(parsed.caps.sixel) << "an oversized reply is not believed";
        EXPECT_FALSE(parsed.caps.kitty);
        EXPECT_EQ(parsed.keys, Keys{});
    }
    // A string that never ends swallows what follows, but only as long as it lasts.
    const ParsedInput unended = ParseTerminalInput(longOsc);
    EXPECT_FALSE(unended.caps.answered);
    EXPECT_EQ(unended.keys, Keys{});
}

TEST(Replies, ControlStringsEndAtCancelAndTheRestIsRead) {
    const ParsedInput parsed = ParseTerminalInput("\033_Gi=31;OK\030\033[?62;4cq");
    EXPECT_FALSE(parsed.caps.kitty) << "a cancelled string is no answer";
    EXPECT_TRUE(parsed.caps.sixel);
    EXPECT_EQ(parsed.keys, Keys{"q"});
}

// Answers that lost their ESC on the way (a Windows console without VT input hands them over so),
// while the reader expects an answer. Whatever is not such an answer was typed, one key a byte.
struct BareCase {
    const char* name;
    std::string input;
    bool answered, sixel;
    int cellWidth, cellHeight, areaWidth, areaHeight;
    Keys keys;
};

// The (1, c) builds a string of one character. "[A" thus becomes two keys, where the same bytes
// after an ESC are one arrow key.
Keys EachByte(const std::string& bytes) {
    Keys keys;
    for (char c : bytes) {
        keys.emplace_back(1, c);
    }
    return keys;
}

// Without ESC the accepted forms are narrow: 6 or 4 with two sizes up to t, or ? and numbers up to
// c. Anything else goes back to single keys, as in the row of 82 bytes, which gives 82 keys. A new
// bracket drops the attempt before it and starts another: "[6;[6;20;10t" gives the keys [, 6 and ;
// and then a cell of 10 by 20.
const BareCase kBare[] = {
    {"WindowsTerminal",
     "[6;20;10t[4;600;800t[?61;4;6;7;14;21;22;23;24;28;32;42c",
     true,
     true,
     10,
     20,
     800,
     600,
     {}},
    {"AttributesAlone", "[?61;4;6;7;14;21;22;23;24;28;32;42c", true, true, 0, 0, 0, 0, {}},
    {"AttributesWithoutSixel", "[?61;6;7;42c", true, false, 0, 0, 0, 0, {}},
    {"CellSizeAlone", "[6;20;10t", false, false, 10, 20, 0, 0, {}},
    {"AreaSizeAlone", "[4;600;800t", false, false, 0, 0, 800, 600, {}},
    {"BesideAnswersWithTheirEsc", "\033[6;20;10t[?61;4c", true, true, 10, 20, 0, 0, {}},
    {"TypedBeforeTheAnswer", "a[x[?61;4c", true, true, 0, 0, 0, 0, {"a", "[", "x"}},
    {"TypedAfterTheAnswer", "[?61;4cq", true, true, 0, 0, 0, 0, {"q"}},
    {"TypedBracketJustBefore", "[[?61;4c", true, true, 0, 0, 0, 0, {"["}},
    {"TypedStartJustBefore", "[6;[6;20;10t", false, false, 10, 20, 0, 0, EachByte("[6;")},
    {"BracketBeforeAnAnswerWithItsEsc", "[\033[?62;4c", true, true, 0, 0, 0, 0, {"["}},
    {"LooksLikeAnArrow", "[A", false, false, 0, 0, 0, 0, EachByte("[A")},
    {"SizeWithTwoNumbers", "[6;20t", false, false, 0, 0, 0, 0, EachByte("[6;20t")},
    {"SizeOfAnotherKind", "[9;20;10t", false, false, 0, 0, 0, 0, EachByte("[9;20;10t")},
    {"ModeReportIsNoAnswerOfOurs", "[?61;4h", false, false, 0, 0, 0, 0, EachByte("[?61;4h")},
    {"CutShortAtTheEnd", "[6;2", false, false, 0, 0, 0, 0, EachByte("[6;2")},
    {"CutByAControl", "[6;2\r", false, false, 0, 0, 0, 0, EachByte("[6;2\r")},
    {"LongerThanAnyAnswer", "[" + std::string(80, '1') + "t", false, false, 0, 0, 0, 0,
     EachByte("[" + std::string(80, '1') + "t")},
    // The attributes end the wait: what looks like an answer after them was typed.
    {"AfterTheAttributesNoMore", "[?61;4c[6;20;10t", true, true, 0, 0, 0, 0, EachByte("[6;20;10t")},
};

class BareAnswers : public testing::TestWithParam<BareCase> {
  protected:
    void Expect(const TerminalCaps& caps, const Keys& keys, const std::string& how) const {
        const BareCase& c = GetParam();
        EXPECT_EQ(caps.answered, c.answered) << how;
        EXPECT_EQ(caps.sixel, c.sixel) << how;
        // False for all rows, as none of them holds a kitty answer.
        EXPECT_FALSE(caps.kitty) << how;
        EXPECT_EQ(caps.cellWidth, c.cellWidth) << how;
        EXPECT_EQ(caps.cellHeight, c.cellHeight) << how;
        EXPECT_EQ(caps.areaWidth, c.areaWidth) << how;
        EXPECT_EQ(caps.areaHeight, c.areaHeight) << how;
        EXPECT_EQ(keys, c.keys) << how;
    }
};

TEST_P(BareAnswers, WholeInOneRead) {
    // The second argument does what ExpectAnswer(true) does for a reader.
    const ParsedInput parsed = ParseTerminalInput(GetParam().input, true);
    Expect(parsed.caps, parsed.keys, "whole");
}

TEST_P(BareAnswers, OneByteAtATime) {
    TerminalCaps caps;
    Keys keys;
    ReplyReader reader;
    // Set before the first byte; otherwise the bracket and all that follows it would be read as
    // typed keys.
    reader.ExpectAnswer(true);
    for (char c : GetParam().input) {
        reader.Feed(std::string_view(&c, 1), caps, keys);
    }
    // Bytes held in the hope of an answer come out here as keys when none was completed: "[6;2"
    // gives four.
    reader.Flush(keys);
    Expect(caps, keys, "byte by byte");
    // The reader stops expecting by itself once the attributes came. A size alone leaves it on,
    // since the attributes are still to come.
    EXPECT_EQ(reader.AnswerExpected(), !GetParam().answered);
}

INSTANTIATE_TEST_SUITE_P(WhileAnswersAreExpected, BareAnswers, testing::ValuesIn(kBare),
                         [](const testing::TestParamInfo<BareCase>& info) {
                             return info.param.name;
                         });

// The same bytes are an answer with sixel in the table above; here, without the second argument,
// they are 16 typed keys.
TEST(BareAnswers, AreKeysWhenNoAnswerIsExpected) {
    const std::string bare = "[6;20;10t[?61;4c";
    const ParsedInput parsed = ParseTerminalInput(bare);
    EXPECT_FALSE(parsed.caps.answered);
    EXPECT_EQ(parsed.caps.cellWidth, 0);
    EXPECT_EQ(parsed.keys, EachByte(bare));
}

TEST(BareAnswers, AnUnfinishedOneIsPendingUntilFlushed) {
    TerminalCaps caps;
    Keys keys;
    ReplyReader reader;
    reader.ExpectAnswer(true);
    // The bytes are held back and no key is given out, because a later byte can still make them an
    // answer or, with an h, plain typing.
    reader.Feed("[?61;4", caps, keys);
    EXPECT_TRUE(reader.Pending());
    EXPECT_EQ(keys, Keys{});
    // The cut falls right after the 4, which could still have become 42. The ; closes it as a
    // number of its own, so 61, 4, 6 means sixel.
    reader.Feed(";6c", caps, keys);
    EXPECT_FALSE(reader.Pending());
    EXPECT_TRUE(caps.sixel);
    EXPECT_EQ(keys, Keys{});
}

} // namespace
