// The whole window painted again after a change of its size: whatever the terminal left on the
// screen, the result is what a start at that size shows.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "CellScreen.h"
#include "screen/TextCells.h"
#include "screen/WindowRepaint.h"
#include "terminal/Colours.h"

using namespace kurvalina;

namespace {

// The run's text at the prompt, as it prints it.
const std::string kRunText = "\033[0d\033[1G                              \033[0d\033[1G"
                             "\r\nu16XPos=349=X:4.985714    ply60.000000=Y:0.993212   "
                             "\n\rSinus soll nur den Wertebereich zeigen\n\r\a"
                             "Press any key to continue . . .";

// What a terminal may have made of the screen on its own: text rewrapped or scrolled to other
// rows, in the terminal's colours, and a sixel image's cells.
const std::string kLeftOver = "\033[0mstale text\r\nu16XPos=349=X:4.98\r\n5714    ply60\033[5;3H"
                              "\033Pq\"1;1;60;26#0~\033\\\033[38;2;1;2;3m\033[9;9Hold";

struct Window {
    int columns, rows;
};

// How the terminal erases: to the current background, or to its own colour (urxvt, terminology).
struct Erase {
    const char* name;
    bool keepsBackground;
};
constexpr Erase kErases[] = {{"ToTheBackground", true}, {"ToItsOwnColour", false}};

// `text` painted on the screen as a start at that size leaves it: the text in its colours,
// every other cell black; printed black only where the erase does not leave it black.
void ExpectPainted(const CellScreen& screen, const TextCells& text, ColourDepth depth,
                   bool eraseKeepsBackground) {
    const std::uint32_t grey = depth == ColourDepth::Palette ? 0xBCBCBC : 0xC0C0C0;
    for (int r = 0; r < screen.rows; ++r) {
        for (int c = 0; c < screen.columns; ++c) {
            const CellScreen::Cell& cell = screen.At(r, c);
            const std::string_view glyph = text.Glyph(r, c);
            SCOPED_TRACE("cell " + std::to_string(r) + ", " + std::to_string(c));
            EXPECT_EQ(cell.background, 0x000000u);
            EXPECT_FALSE(cell.picture);
            if (glyph.empty()) {
                EXPECT_EQ(cell.text, " ");
                EXPECT_FALSE(cell.written) << "a black cell passes for text";
                EXPECT_NE(cell.printed, eraseKeepsBackground)
                    << "a row is as long as its text where the erase gives the black";
            } else {
                EXPECT_EQ(cell.text, glyph);
                EXPECT_EQ(cell.foreground, grey);
                EXPECT_TRUE(cell.written);
            }
        }
    }
    EXPECT_EQ(screen.cursor, (CellScreen::Position{text.CursorRow(), text.CursorColumn()}));
}

class WindowRepaintAt : public testing::TestWithParam<std::tuple<Window, Erase>> {};

TEST_P(WindowRepaintAt, LeavesWhatAStartAtThatSizeShows) {
    const auto [window, erase] = GetParam();
    TextCells text;
    text.Resize(80, 24);
    text.Feed(kRunText);
    text.Resize(window.columns, window.rows);
    for (const ColourDepth depth : {ColourDepth::Direct, ColourDepth::Palette}) {
        SCOPED_TRACE(depth == ColourDepth::Palette ? "palette" : "direct");
        const std::string repaint = RepaintWindow(text, depth, erase.keepsBackground, 0);
        const CellScreen screen = ReplayCells(kLeftOver + repaint, window.columns, window.rows, 6,
                                              13, !erase.keepsBackground);
        EXPECT_EQ(screen.unknown, std::vector<std::string>{});
        ExpectPainted(screen, text, depth, erase.keepsBackground);
        if (depth == ColourDepth::Palette) {
            EXPECT_EQ(repaint.find("38;2"), std::string::npos);
            EXPECT_EQ(repaint.find("48;2"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowRepaintAt,
                         testing::Combine(testing::Values(Window{80, 24}, Window{40, 12},
                                                          Window{20, 3}, Window{150, 50}),
                                          testing::ValuesIn(kErases)),
                         [](const testing::TestParamInfo<WindowRepaintAt::ParamType>& info) {
                             const Window window = std::get<0>(info.param);
                             return std::to_string(window.columns) + "x" +
                                    std::to_string(window.rows) + std::get<1>(info.param).name;
                         });

TEST(WindowRepaint, CutsRowsThatNoLongerFitAndShowsThemAgainWhenTheWindowGrows) {
    TextCells text;
    text.Resize(80, 24);
    text.Feed(kRunText);
    text.Resize(20, 3);
    CellScreen screen = ReplayCells(RepaintWindow(text, ColourDepth::Direct, true, 0), 20, 3);
    EXPECT_EQ(screen.RowText(1), "u16XPos=349=X:4.9857") << "cut, not wrapped";
    EXPECT_EQ(screen.RowText(2), "Sinus soll nur den W");
    EXPECT_EQ(screen.cursor, (CellScreen::Position{2, 19})) << "the cursor in the window";

    text.Resize(80, 24);
    screen = ReplayCells(kLeftOver + RepaintWindow(text, ColourDepth::Direct, true, 0), 80, 24);
    EXPECT_EQ(screen.RowText(1), "u16XPos=349=X:4.985714    ply60.000000=Y:0.993212");
    EXPECT_EQ(screen.RowText(2), "Sinus soll nur den Wertebereich zeigen");
    EXPECT_EQ(screen.RowText(3), "Press any key to continue . . .");
}

// The window's rows before and after its size changed, and the row of an image drawn before
// the change, two rows high: below the new bottom, across it, in view, at the old bottom.
struct Change {
    int rowsBefore, rowsAfter, imageRow;
};
constexpr Change kChanges[] = {{57, 28, 30}, {57, 28, 40}, {57, 28, 27}, {57, 28, 10},
                               {57, 3, 55},  {40, 39, 39}, {24, 57, 20}};

TEST(WindowRepaint, ReachesImagesTheTerminalKeepsBelowTheWindow) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(std::to_string(change.rowsBefore) + " to " + std::to_string(change.rowsAfter) +
                     " rows, image on row " + std::to_string(change.imageRow));
        const CellScreen drawn = ReplayCells("[" + std::to_string(change.imageRow + 1) +
                                                 ";1HP0;1;0q\"1;1;700;26#1~\033\\",
                                             122, change.rowsBefore, 6, 13);
        ASSERT_EQ(drawn.images.size(), 1u);
        TextCells text;
        text.Resize(122, change.rowsBefore);
        text.Feed(kRunText);
        text.Resize(60, change.rowsAfter);
        const std::string repaint =
            RepaintWindow(text, ColourDepth::Direct, true, change.rowsBefore - change.rowsAfter);
        const CellScreen screen = ReplayCellsResized(drawn, repaint, 60, change.rowsAfter, 6, 13);
        EXPECT_FALSE(screen.images[0].RowsShown())
            << "the image comes into view with the next scroll";
        EXPECT_EQ(screen.unknown, std::vector<std::string>{});
        ExpectPainted(screen, text, ColourDepth::Direct, true);
    }
}

TEST(WindowRepaint, KeepsCharactersOfSeveralBytes) {
    TextCells text;
    text.Resize(10, 2);
    text.Feed("x\u00e4\u2800\xf0\x9f\x99\x82y");
    const CellScreen screen =
        ReplayCells(RepaintWindow(text, ColourDepth::Direct, false, 0), 10, 2);
    EXPECT_EQ(screen.RowText(0), "x\u00e4\u2800\xf0\x9f\x99\x82y");
}

} // namespace
