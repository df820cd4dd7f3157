// What a sixel frame covers on its own: the changed cells where the fitted picture shows them, and
// no cell the program's text stands in, found where the picture lies on the screen.
#include <gtest/gtest.h>

#include <string>

#include "SixelScreen.h"
#include "picture/SixelCanvas.h"

using namespace kurvalina;

namespace {

constexpr int kCellWidth = 6, kCellHeight = 13;

class SixelCanvasTest : public testing::Test {
  protected:
    SixelCanvasTest() {
        text_.Resize(80, 24);
        // Both diagonals, white: a pixel sent shows white or black, one never sent stays untouched.
        for (int i = 0; i < 700; ++i) {
            surface_.Set(i, i, 0xFFFFFF);
            surface_.Set(699 - i, i, 0xFFFFFF);
        }
    }

    std::string Frame(SixelCanvas& canvas, const PictureRoom& room, PixelRect dirty, bool whole) {
        std::string out;
        canvas.Frame({surface_, dirty, whole, room, fitted_}, out);
        return out;
    }

    // The picture fitted to `side` as the terminal shows it.
    PixelSurface FittedTo(int side) {
        PixelSurface fitted;
        FitPicture(surface_, {side, side}, fitted);
        return fitted;
    }
    static std::uint32_t Shown(const PixelSurface& picture, int x, int y) {
        return picture.IndexAt(x, y) == PixelSurface::kUndrawn ? 0x000000u : 0xFFFFFFu;
    }

    PixelSurface surface_;
    PixelSurface fitted_{0, 0};
    TextCells text_;
};

// An 80 x 24 window of 6 x 13 pixel cells: the picture fitted to 299 pixels a side.
const PictureRoom kRoom = {{80, 24, 480, 312}, {kCellWidth, kCellHeight}, {700, 700}, {299, 299}};

TEST_F(SixelCanvasTest, ChangedPixelsGoInTheCellsThatShowThemAndNoOthers) {
    struct Case {
        const char* what;
        PixelRect dirty; // of the 700-pixel surface
        PixelRect cells; // of the 299-pixel picture, whole cells
    };
    const Case cases[] = {
        {"one pixel in the middle", {350, 350, 351, 351}, {144, 143, 150, 156}},
        {"the far corner, cut at the picture's edge", {699, 699, 700, 700}, {294, 286, 299, 299}},
        {"a span across cells", {0, 0, 100, 30}, {0, 0, 48, 13}},
    };
    const PixelSurface picture = FittedTo(299);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SixelCanvas canvas(text_, {});
        Frame(canvas, kRoom, surface_.Area(), true);
        const std::string out = Frame(canvas, kRoom, c.dirty, false);
        const SixelScreen screen = ReplaySixel(out, kCellWidth, kCellHeight, 700, 700);
        ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
        int wrong = 0;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 320; ++x) {
                const std::uint32_t want =
                    c.cells.Contains(x, y) ? Shown(picture, x, y) : SixelScreen::kUntouched;
                if (screen.At(x, y) != want && ++wrong <= 3) {
                    ADD_FAILURE() << x << "," << y << " " << std::hex << screen.At(x, y);
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Under tmux the picture starts five rows down: text written beside it cuts it where it lies on
// the screen, and text above it cuts nothing.
TEST_F(SixelCanvasTest, TheTextsCellsAreLeftOutWhereThePictureLiesOnTheScreen) {
    PictureRules rules;
    rules.topRow = 5;
    const int top = 5 * kCellHeight;
    const PictureRoom room = {
        {80, 24, 480, 312}, {kCellWidth, kCellHeight}, {700, 700}, {234, 234}};
    text_.Feed("\033[2;1Hstatus 123\033[8;21Hhello"); // rows 1 and 7, zero-based
    const PixelRect hello = {20 * kCellWidth, 2 * kCellHeight, 25 * kCellWidth, 3 * kCellHeight};
    SixelCanvas canvas(text_, rules);
    const std::string out = Frame(canvas, room, surface_.Area(), true);
    const SixelScreen screen = ReplaySixel(out, kCellWidth, kCellHeight, 700, 700 + top);
    ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
    const PixelSurface picture = FittedTo(234);
    int wrong = 0;
    for (int y = 0; y < top; ++y) {
        for (int x = 0; x < 300; ++x) {
            wrong += screen.At(x, y) != SixelScreen::kUntouched;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels above the picture";
    for (int y = 0; y < 234; ++y) {
        for (int x = 0; x < 234; ++x) {
            const std::uint32_t want =
                hello.Contains(x, y) ? SixelScreen::kUntouched : Shown(picture, x, y);
            if (screen.At(x, y + top) != want && ++wrong <= 3) {
                ADD_FAILURE() << x << "," << y << " " << std::hex << screen.At(x, y + top);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(SixelCanvasTest, AChangeWhollyInTheTextsCellsSendsNothing) {
    SixelCanvas canvas(text_, {});
    Frame(canvas, kRoom, surface_.Area(), true);
    text_.Feed("\033[12;25Hx"); // the cell of the middle pixel: row 11, column 24
    EXPECT_EQ(Frame(canvas, kRoom, {350, 350, 351, 351}, false), "");
    EXPECT_NE(Frame(canvas, kRoom, {360, 350, 361, 351}, false), "") << "the cell beside it";
}

} // namespace
