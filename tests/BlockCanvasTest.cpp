// Block cells as a picture form: chosen where the terminal's profile says its fonts have no
// braille, in half blocks where its font has them; laid out for the window as it is.
#include <gtest/gtest.h>

#include <string>

#include "BlockScreen.h"
#include "CellScreen.h"
#include "ReferencePicture.h"
#include "picture/PictureCanvas.h"

using namespace kurvalina;

namespace {

class BlockCanvasTest : public testing::Test {
  protected:
    // A white and a yellow diagonal. The side is even, so they never share a pixel: in row 349
    // they are at columns 349 and 350.
    BlockCanvasTest() {
        for (int i = 0; i < 700; ++i) {
            surface_.Set(i, i, 0xFFFFFF);
            surface_.Set(699 - i, i, 0x00FFFF);
        }
    }

    // The string starts empty on each call, so it holds only what this one frame sent, and is
    // empty if the canvas had nothing to send.
    std::string Frame(PictureCanvas& canvas, const WindowSize& size) {
        std::string out;
        canvas.Frame({surface_, surface_.Area(), true, {size, {}, surface_.Size(), {}}, fitted_},
                     out);
        return out;
    }

    // The cells of the block picture a window of `size` shows after `out` that differ from the
    // reference; the text rows and the last row must keep their text.
    int WrongCells(const std::string& out, const WindowSize& size, bool half) {
        std::string text;
        for (const int row : {1, 2, 3, 4, 5, size.rows}) {
            text += "\033[" + std::to_string(row) + ";1H" + std::string(size.columns, 'x');
        }
        // The replay starts from a new screen, not from what earlier frames left, so a frame that
        // sends only part of the picture shows up as wrong cells.
        const CellScreen screen = ReplayCells(text + out, size.columns, size.rows);
        for (const int row : {0, 1, 2, 3, 4, size.rows - 1}) {
            // Cursor rows count from 1 and RowText from 0. A picture written over the text fails
            // here, and so does one that scrolls the screen.
            EXPECT_EQ(screen.RowText(row), std::string(size.columns, 'x')) << "row " << row;
        }
        const ReferenceBlockLayout layout = ReferenceBlockLayoutFor(size.columns, size.rows, half);
        const BlockScreen shown = ReadBlocks(screen, layout.top, 0, layout.columns, layout.rows);
        EXPECT_EQ(shown.others, std::vector<std::string>{});
        const std::vector<ReferenceBlockCell> expected = ReferenceBlockCells(surface_, layout);
        int wrong = 0;
        for (int r = 0; r < layout.rows; ++r) {
            for (int c = 0; c < layout.columns; ++c) {
                const ReferenceBlockCell& want =
                    expected[static_cast<std::size_t>(r) * layout.columns + c];
                // The reference holds palette indices, the screen colours. A cell wrong in both
                // halves still counts once.
                wrong += shown.At(r, c).top != kConsoleColours[want.top] ||
                         shown.At(r, c).bottom != kConsoleColours[want.bottom];
            }
        }
        return wrong;
    }

    PixelSurface surface_;
    PixelSurface fitted_{0, 0};
    TextCells text_;
};

TEST_F(BlockCanvasTest, ShowsThePictureForTheWindowAsItIsAndAgainWhereItChanged) {
    for (const CellGlyphs glyphs : {CellGlyphs::HalfBlocks, CellGlyphs::FullBlocks}) {
        const bool half = glyphs == CellGlyphs::HalfBlocks;
        SCOPED_TRACE(half ? "half blocks" : "full blocks");
        PictureRules rules;
        rules.cellGlyphs = glyphs;
        // A new canvas for each kind of block, so that its first frame has nothing sent before it.
        const std::unique_ptr<PictureCanvas> canvas =
            CanvasFor(PictureForm::Cells, text_, rules, ColourDepth::Console);
        EXPECT_TRUE(canvas->GroundOnClear());

        // Both have rows 16 pixels high (768 / 48 and 400 / 25) and a pixel width of 0, so the
        // layout has to come from the columns and rows.
        const WindowSize console{128, 48, 0, 768}, vga{80, 25, 0, 400};
        const std::string first = Frame(*canvas, console);
        EXPECT_EQ(WrongCells(first, console, half), 0);
        EXPECT_FALSE(canvas->Outdated({console, {}, surface_.Size(), {}}));
        EXPECT_EQ(Frame(*canvas, console), "") << "nothing changed";

        // Asked before the next frame, which takes on the new layout.
        EXPECT_TRUE(canvas->Outdated({vga, {}, surface_.Size(), {}}));
        EXPECT_EQ(WrongCells(Frame(*canvas, vga), vga, half), 0) << "the new layout whole";

        // Neither drawing nor window has changed since the last frame, which alone would give an
        // empty frame as above; Cleared is what makes the canvas send everything again.
        canvas->Cleared();
        EXPECT_EQ(WrongCells(Frame(*canvas, vga), vga, half), 0) << "whole after a clear";
    }
}

} // namespace
