// What a text-cell frame does on its own: the picture below the rows of the run's text and above
// the last row, whatever the window, laid out again when the window changes.
#include <gtest/gtest.h>

#include <string>

#include "CellScreen.h"
#include "picture/CellCanvas.h"

using namespace kurvalina;

namespace {

struct Window {
    const char* what;
    WindowSize size;
    CellSize cell;
};

class CellCanvasTest : public testing::Test {
  protected:
    CellCanvasTest() {
        for (int i = 0; i < 700; ++i) {
            surface_.Set(i, i, 0xFFFFFF);
            surface_.Set(699 - i, i, 0x00FFFF);
        }
    }

    std::string Frame(CellCanvas& canvas, const PictureRoom& room) {
        std::string out;
        canvas.Frame({surface_, surface_.Area(), true, room, fitted_}, out);
        return out;
    }

    PixelSurface surface_;
    PixelSurface fitted_{0, 0};
};

TEST_F(CellCanvasTest, TheTextRowsAndTheLastRowKeepTheirText) {
    const Window windows[] = {
        {"80 x 24, 6 x 13 pixel cells", {80, 24, 480, 312}, {6, 13}},
        {"122 x 57, 6 x 13 pixel cells", {122, 57, 732, 741}, {6, 13}},
        {"80 x 24, pixels unknown", {80, 24, 0, 0}, {}},
        {"12 x 9, pixels unknown", {12, 9, 0, 0}, {}},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.what);
        // Every cell of the text rows and of the last row written.
        std::string screenText;
        for (const int row : {1, 2, 3, 4, 5, w.size.rows}) {
            screenText += "\033[" + std::to_string(row) + ";1H" + std::string(w.size.columns, 'x');
        }
        CellCanvas canvas(ColourDepth::Direct);
        const std::string out = screenText + Frame(canvas, {w.size, w.cell, {700, 700}, {}});
        const CellScreen screen = ReplayCells(out, w.size.columns, w.size.rows);
        for (const int row : {0, 1, 2, 3, 4, w.size.rows - 1}) {
            EXPECT_EQ(screen.RowText(row), std::string(w.size.columns, 'x')) << "row " << row;
        }
        EXPECT_EQ(screen.At(5, 0).text.rfind("\xE2", 0), 0u) << "a braille cell below them";
        EXPECT_EQ(screen.At(w.size.rows - 2, 0).text.rfind("\xE2", 0), 0u) << "the last row up";
    }
}

TEST_F(CellCanvasTest, AWindowOfAnotherLayoutGetsThePictureAgainWhole) {
    const PictureRoom small = {{80, 24, 480, 312}, {6, 13}, {700, 700}, {299, 299}};
    const PictureRoom large = {{122, 57, 732, 741}, {6, 13}, {700, 700}, {700, 700}};
    CellCanvas canvas(ColourDepth::Direct);
    const std::string first = Frame(canvas, small);
    EXPECT_FALSE(canvas.Outdated(small));
    ASSERT_TRUE(canvas.Outdated(large));

    // On a blank screen the frame alone shows the picture as a first frame there does.
    const std::string again = Frame(canvas, large);
    CellCanvas fresh(ColourDepth::Direct);
    const CellScreen alone = ReplayCells(again, 122, 57);
    const CellScreen whole = ReplayCells(Frame(fresh, large), 122, 57);
    int wrong = 0;
    for (std::size_t i = 0; i < whole.cells.size(); ++i) {
        wrong += alone.cells[i].text != whole.cells[i].text;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_FALSE(canvas.Outdated(large));
}

} // namespace
