// The whole program on a pseudo-terminal answering as tmux does, with a `tmux` of the test's own
// on PATH that tells what tmux's client shows: sixel below the text only where the client shows
// it, braille otherwise, and tmux asked only where it can pass sixel on.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "CellScreen.h"
#include "FakeTerminal.h"
#include "FakeTmux.h"

using namespace kurvalina;

namespace {

namespace fs = std::filesystem;

const std::string kProgram = KURVALINA_EXE;

struct TmuxCase {
    const char* name;
    const char* version;    // tmux's answers: its version
    const char* attributes; // and its device attributes
    const char* client;     // what `tmux display-message -p` prints; nullptr: no TMUX set
    bool sixel, asked;
};

const TmuxCase kCases[] = {
    {"Tmux35InSixelTerminal", "tmux 3.5a", "\033[?1;2;4c",
     "bpaste,clipboard,focus,mouse,RGB,sixel,title 6 13", true, true},
    {"Tmux35InTerminalWithoutSixel", "tmux 3.5a", "\033[?1;2;4c",
     "bpaste,clipboard,focus,margins,mouse,RGB,title 6 13", false, true},
    {"Tmux35ClientWithoutCellSize", "tmux 3.5a", "\033[?1;2;4c", "sixel,title 0 0", false, true},
    {"Tmux35NotAskable", "tmux 3.5a", "\033[?1;2;4c", nullptr, false, false},
    {"Tmux33", "tmux 3.3a", "\033[?1;2c", "sixel,title 6 13", false, false},
};

// The run in a window of `rows` rows of 80 cells of 6 × 13 pixels, answered as tmux answers.
FakeTerminal::Result RunUnderTmux(const TmuxCase& c, unsigned short rows) {
    FakeTerminal terminal;
    terminal.kittyReply.clear();
    terminal.cellSizeReply = std::string("\033[6;13;6t\033P>|") + c.version + "\033\\";
    terminal.attributesReply = c.attributes;
    terminal.size = {rows, 80, 0, 0};
    return terminal.Run(kProgram);
}

class TmuxProgram : public testing::TestWithParam<TmuxCase> {
  protected:
    void SetUp() override {
        const TmuxCase& c = GetParam();
        tmux_.emplace(c.client != nullptr);
        asked_ = tmux_->Dir() / "asked";
        tmux_->Script("touch '" + asked_.string() + "'\necho '" +
                      (c.client != nullptr ? c.client : "") + "'");
    }

    std::optional<FakeTmux> tmux_;
    fs::path asked_;
};

TEST_P(TmuxProgram, SixelOnlyWhereTheClientShowsItAndThenBelowTheText) {
    const TmuxCase& c = GetParam();
    const FakeTerminal::Result run = RunUnderTmux(c, 24);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(fs::exists(asked_), c.asked);

    const std::string& out = run.screen;
    EXPECT_EQ(out.find("\033P0;") != std::string::npos, c.sixel);
    EXPECT_EQ(out.find("\xe2\xa1") != std::string::npos ||
                  out.find("\xe2\xa0") != std::string::npos,
              !c.sixel)
        << "braille";
    // tmux may pass an erase in black on as a rectangle fill that its client's terminal ignores:
    // the black is written to every cell the picture leaves, whatever an erase leaves.
    const CellScreen screen = ReplayCells(out, 80, 24, 6, 13, true);
    for (int row = 0; row < 24; ++row) {
        for (int column = 0; column < 80; ++column) {
            const CellScreen::Cell& cell = screen.At(row, column);
            ASSERT_TRUE(cell.picture || cell.background == 0x000000u)
                << "cell " << row << ", " << column;
        }
    }
    EXPECT_EQ(screen.RowText(1).rfind("u16XPos=349=X:4.985714", 0), 0u) << screen.RowText(1);
    EXPECT_EQ(screen.RowText(2), "Sinus soll nur den Wertebereich zeigen");
    EXPECT_EQ(screen.RowText(3), "Press any key to continue . . .");
    if (!c.sixel) {
        return;
    }
    // 80 × 19 cells below the text rows hold 234 pixels: 39 × 18 cells.
    ASSERT_FALSE(screen.images.empty());
    EXPECT_LE(screen.images.size(), 4u);
    for (const CellScreen::Image& image : screen.images) {
        EXPECT_EQ(image.row, 5);
        EXPECT_EQ(image.column, 0);
        EXPECT_EQ(image.columns, 39);
        EXPECT_EQ(image.rows, 18);
    }
    EXPECT_FALSE(screen.images.back().dropped);
    EXPECT_EQ(screen.textCovered, std::vector<CellScreen::Position>{});
}

INSTANTIATE_TEST_SUITE_P(Terminals, TmuxProgram, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TmuxCase>& info) {
                             return info.param.name;
                         });

// tmux encodes every image again for its client, scaled from the rows of cells it covers to the
// whole sixel rows those hold: the 19 rows of cells between the text rows and the last row hold
// 247 pixels, 41 sixel rows and one pixel; a picture of 246 pixels keeps every row there.
TEST(TmuxSixel, PictureIsASideTmuxPassesOn) {
    const TmuxCase& c = kCases[0];
    ASSERT_TRUE(c.sixel);
    const FakeTmux tmux;
    tmux.Script(std::string("echo '") + c.client + "'");
    const FakeTerminal::Result run = RunUnderTmux(c, 25);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
    const CellScreen screen = ReplayCells(run.screen, 80, 25, 6, 13);
    ASSERT_FALSE(screen.images.empty());
    EXPECT_FALSE(screen.images.back().dropped);
    std::size_t at = 0;
    int images = 0;
    constexpr std::string_view kStart = "\033P0;1;0q\"1;1;";
    while ((at = run.screen.find(kStart, at)) != std::string::npos) {
        at += kStart.size();
        const std::size_t end = run.screen.find_first_not_of("0123456789;", at);
        EXPECT_EQ(run.screen.substr(at, end - at), "246;246");
        ++images;
    }
    EXPECT_EQ(images, static_cast<int>(screen.images.size()));
}

} // namespace
