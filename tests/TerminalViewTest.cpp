// The one view of the terminal: its answers, its row of the profile and what its host tells make
// the picture form and rules, the same on every system.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "terminal/TerminalView.h"

using namespace kurvalina;

namespace {

// Feeds hand-made terminal answers, identities and host replies to ViewOf and checks the picture
// form, drawing rules and cell size it returns. No real terminal takes part: the host's replies
// come from lambdas, which in the table test also record whether they were called. That test runs
// each row through the same checks, and the other two tests each vary one input, the known pixel
// sizes or the reported version.
constexpr WindowSize k80x24{80, 24, 480, 312};

// Leaves cell and area sizes unset, so a test that expects Sixel or Kitty has to add one of them;
// without a size the form falls back to Cells.
TerminalCaps Answered(bool sixel, bool kitty, const char* version = "") {
    TerminalCaps caps;
    caps.answered = true;
    caps.sixel = sixel;
    caps.kitty = kitty;
    caps.version = version;
    return caps;
}

TerminalIdentity Identity(const char* term, bool windowsConsole = false) {
    TerminalIdentity id;
    id.term = term;
    id.windowsConsole = windowsConsole;
    return id;
}

const std::vector<FontMapEntry> kHalfBlocks{{0x2580, 223}, {0x2584, 220}, {0x2588, 219}};
// Has the full block U+2588 but neither half, which must turn the Linux console's glyphs from
// HalfBlocks to FullBlocks.
const std::vector<FontMapEntry> kFullBlockOnly{{0x2588, 219}};

struct ViewCase {
    const char* what;
    TerminalIdentity identity;
    TerminalCaps answered;
    // Both {} and std::nullopt leave this empty; clientAsked tells a question that got no answer
    // from one that was never put.
    std::optional<std::string> client; // tmux's client, where asked
    std::vector<FontMapEntry> font;    // the console's font, where asked
    PictureForm form;
    int topRow;
    bool tmuxSide;
    // Compared whatever the form is, so Sixel and Kitty rows need a value here too.
    CellGlyphs glyphs;
    bool clientAsked, fontAsked;
};

// The tmux rows differ by one step each. With sixel among the client's features the picture is
// Sixel from row 5 with tmuxSide set; without it, or with no reply, the form is Cells although
// tmux itself answered sixel. When tmux answers no sixel, the client must not be asked at all, and
// its kitty answer does not count.
const ViewCase kCases[] = {
    {"xterm as a VT340", Identity("xterm"), Answered(true, false), {}, {}, PictureForm::Sixel, 0,
     false, CellGlyphs::Braille, false, false},
    {"kitty", Identity("xterm-kitty"), Answered(false, true, "kitty(0.41.1)"), {}, {},
     PictureForm::Kitty, 0, false, CellGlyphs::Braille, false, false},
    {"a Windows console: no kitty", Identity("", true), Answered(true, true), {}, {},
     PictureForm::Sixel, 0, false, CellGlyphs::Braille, false, false},
    {"tmux whose client shows sixel", Identity("tmux-256color"),
     Answered(true, false, "tmux 3.5a"), "clipboard,sixel 6 13\n", {}, PictureForm::Sixel, 5, true,
     CellGlyphs::Braille, true, false},
    {"tmux whose client does not", Identity("tmux-256color"), Answered(true, false, "tmux 3.5a"),
     "clipboard 6 13\n", {}, PictureForm::Cells, 0, false, CellGlyphs::Braille, true, false},
    {"tmux that cannot be asked", Identity("tmux-256color"), Answered(true, false, "tmux 3.5a"),
     std::nullopt, {}, PictureForm::Cells, 0, false, CellGlyphs::Braille, true, false},
    {"tmux without sixel: nothing to ask", Identity("screen"), Answered(false, true, "tmux 3.3a"),
     {}, {}, PictureForm::Cells, 0, false, CellGlyphs::Braille, false, false},
    {"the Linux console, half blocks in its font", Identity("linux"), Answered(false, false), {},
     kHalfBlocks, PictureForm::Cells, 0, false, CellGlyphs::HalfBlocks, false, true},
    {"the Linux console, only the full block", Identity("linux"), Answered(false, false), {},
     kFullBlockOnly, PictureForm::Cells, 0, false, CellGlyphs::FullBlocks, false, true},
    {"a font with half blocks counts only where the profile draws blocks",
     Identity("xterm-256color"), Answered(false, false), {}, kHalfBlocks, PictureForm::Cells, 0,
     false, CellGlyphs::Braille, false, false},
};

TEST(TerminalView, AnswersProfileAndHostMakeTheFormAndRules) {
    for (const ViewCase& c : kCases) {
        // The checks below don't stop the loop, so a failure needs the row's name to be traceable.
        SCOPED_TRACE(c.what);
        TerminalCaps answered = c.answered;
        // 6 by 13 agrees with k80x24: 480 / 80 = 6 and 312 / 24 = 13.
        answered.cellWidth = 6;
        answered.cellHeight = 13;
        bool clientAsked = false, fontAsked = false;
        const TerminalView view = ViewOf(c.identity, answered, k80x24,
                                         {[&] {
                                              clientAsked = true;
                                              return c.client;
                                          },
                                          [&] {
                                              fontAsked = true;
                                              return c.font;
                                          }});
        EXPECT_EQ(view.form, c.form);
        EXPECT_EQ(view.rules.topRow, c.topRow);
        EXPECT_EQ(view.rules.tmuxSide, c.tmuxSide);
        EXPECT_EQ(view.rules.cellGlyphs, c.glyphs);
        // Checked both ways: a needless question fails the row just as a missing one does.
        EXPECT_EQ(clientAsked, c.clientAsked);
        EXPECT_EQ(fontAsked, c.fontAsked);
        EXPECT_EQ(view.identity.reported.name, ReadReported(c.answered.version).name);
    }
}

// The cell's size is taken from the window as it was when asked: a text area in pixels divided
// by the cells it has now, not by those of a later size.
TEST(TerminalView, TheCellSizeIsTheOneWhenAsked) {
    TerminalCaps answered = Answered(true, false);
    // 800 / 100 columns gives 8 and 480 / 40 rows gives 12; the window passed in carries no pixel
    // size of its own.
    answered.areaWidth = 800;
    answered.areaHeight = 480;
    const HostAnswers nothing{[] { return std::optional<std::string>(); },
                              [] { return std::vector<FontMapEntry>{}; }};
    const TerminalView view = ViewOf({}, answered, {100, 40, 0, 0}, nothing);
    EXPECT_EQ(view.caps.cellWidth, 8);
    EXPECT_EQ(view.caps.cellHeight, 12);
    EXPECT_EQ(view.form, PictureForm::Sixel);
    const TerminalView unplaceable = ViewOf({}, Answered(true, false), {100, 40, 0, 0}, nothing);
    EXPECT_EQ(unplaceable.form, PictureForm::Cells) << "no cell size: text cells";
}

// Konsole keeps a kitty picture under the text cleanly, kitty before 0.41 does not.
TEST(TerminalView, KittyUnderTextFromTheProfile) {
    const HostAnswers nothing{[] { return std::optional<std::string>(); },
                              [] { return std::vector<FontMapEntry>{}; }};
    TerminalCaps answered = Answered(false, true, "kitty(0.26.5)");
    answered.cellWidth = 9;
    answered.cellHeight = 20;
    EXPECT_FALSE(ViewOf(Identity("xterm-kitty"), answered, k80x24, nothing).rules.kittyUnderText);
    // Only the version changes between the two calls, so the flipped rule can come from nothing
    // else.
    answered.version = "kitty(0.41.1)";
    EXPECT_TRUE(ViewOf(Identity("xterm-kitty"), answered, k80x24, nothing).rules.kittyUnderText);
}

} // namespace
