// What a kitty frame does on its own: the whole picture at the top-left whatever changed, and the
// images a cleared screen may keep deleted before the new one is placed. Once the program is done,
// the picture under the text where the rules allow it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <utility>

#include "KittyScreen.h"
#include "picture/KittyCanvas.h"

using namespace kurvalina;

namespace {

constexpr int kCellWidth = 6, kCellHeight = 13;
// An 80 x 24 window of 6 x 13 pixel cells: the picture fitted to 299 pixels a side.
const PictureRoom kRoom = {{80, 24, 480, 312}, {kCellWidth, kCellHeight}, {700, 700}, {299, 299}};

class KittyCanvasTest : public testing::Test {
  protected:
    KittyCanvasTest() { text_.Resize(80, 24); }

    std::string Frame(PixelRect dirty, bool whole) {
        std::string out;
        canvas_.Frame({surface_, dirty, whole, kRoom, fitted_}, out);
        return out;
    }

    PixelSurface surface_;
    PixelSurface fitted_{0, 0};
    TextCells text_;
    KittyCanvas canvas_{text_, {}};
};

PictureRules UnderText() {
    PictureRules rules;
    rules.kittyUnderText = true;
    return rules;
}

// The cells the output erases with ECH right after a cursor move, as (row, column).
std::set<std::pair<int, int>> ErasedCells(const std::string& out) {
    std::set<std::pair<int, int>> cells;
    const std::regex erase("\033\\[(\\d+);(\\d+)H\033\\[(\\d+)X");
    for (std::sregex_iterator i(out.begin(), out.end(), erase), end; i != end; ++i) {
        const int row = std::stoi((*i)[1]) - 1, column = std::stoi((*i)[2]) - 1;
        for (int c = column; c < column + std::stoi((*i)[3]); ++c) {
            cells.insert({row, c});
        }
    }
    return cells;
}

TEST_F(KittyCanvasTest, AfterAClearTheOldImagesGoBeforeTheNewOneIsPlaced) {
    surface_.Set(0, 0, 0xFFFFFF);
    surface_.Set(699, 699, 0xFFFFFF);
    canvas_.Cleared();
    const std::string first = Frame(surface_.Area(), true);
    EXPECT_EQ(first.rfind("\033_Ga=d,d=A,q=2\033\\", 0), 0u) << first.substr(0, 40);
    const KittyScreen screen = ReplayKitty(first, kCellWidth, kCellHeight, 700, 700);
    ASSERT_FALSE(screen.decodeFailed);
    EXPECT_EQ(screen.deletions, 1);
    ASSERT_EQ(screen.transmissions.size(), 1u);
    EXPECT_EQ(screen.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(screen.At(298, 298), 0xFFFFFFu);

    // Sent again after a loss, the image replaces the one before: nothing to delete.
    canvas_.Lost();
    const std::string again = Frame({}, false);
    EXPECT_EQ(again.find("a=d"), std::string::npos);
    EXPECT_EQ(ReplayKitty(again, kCellWidth, kCellHeight, 700, 700).transmissions.size(), 1u);
}

TEST_F(KittyCanvasTest, AFewChangedPixelsBringTheWholePictureToTheTopLeft) {
    surface_.Set(0, 0, 0xFFFFFF);
    Frame(surface_.Area(), true);
    surface_.Set(699, 699, 0x00FFFF);
    const std::string out = Frame({699, 699, 700, 700}, false);
    const KittyScreen screen = ReplayKitty("\033[10;20H" + out, kCellWidth, kCellHeight, 700, 700);
    ASSERT_FALSE(screen.decodeFailed);
    ASSERT_EQ(screen.transmissions.size(), 1u);
    EXPECT_EQ(screen.transmissions[0].row, 0);
    EXPECT_EQ(screen.transmissions[0].column, 0);
    EXPECT_EQ(screen.transmissions[0].image.width, 299);
    EXPECT_EQ(screen.transmissions[0].image.height, 299);
    EXPECT_EQ(screen.At(0, 0), 0xFFFFFFu) << "the pixel drawn before";
    EXPECT_EQ(screen.At(298, 298), 0xFFFF00u) << "the pixel changed";
    EXPECT_EQ(Frame({}, false), "") << "nothing changed";
}

// 299 pixels a side in cells of 6 x 13: 50 columns (the last one 5 pixels wide) and 23 rows.
TEST_F(KittyCanvasTest, UnderTheTextTheCellsAroundTheTextAreErasedAndThePictureIsOpaque) {
    KittyCanvas canvas(text_, UnderText());
    text_.Feed("Hi\r\n  abc\033[3;70Hfar");
    text_.ShowCursor(true); // its cell, (2, 8), is erased too: it waits for what comes next
    text_.Feed("\033[2;8H");
    surface_.Set(0, 0, 0xFFFFFF);     // under "H": black
    surface_.Set(350, 350, 0x00FF00); // to (149, 149)
    surface_.Set(699, 699, 0xFF00FF);
    std::string out = "before";
    canvas.PutUnderText({surface_, {}, true, kRoom, fitted_}, out);

    ASSERT_EQ(out.rfind("before\0337\033[0m", 0), 0u) << "cursor and colours kept, then SGR 0";
    EXPECT_EQ(out.substr(out.size() - 2), "\0338");
    std::set<std::pair<int, int>> expected;
    for (int row = 0; row < 23; ++row) {
        for (int column = 0; column < 50; ++column) {
            const bool text = (row == 0 && column < 2) || (row == 1 && column < 5);
            if (!text) {
                expected.insert({row, column});
            }
        }
    }
    EXPECT_EQ(ErasedCells(out), expected);

    const KittyScreen screen = ReplayKitty(out, kCellWidth, kCellHeight, 480, 312);
    ASSERT_FALSE(screen.decodeFailed);
    ASSERT_EQ(screen.transmissions.size(), 1u);
    const KittyScreen::Transmission& under = screen.transmissions[0];
    EXPECT_EQ(under.keys.at("z"), "-1");
    EXPECT_EQ(under.keys.at("i"), std::to_string(KittyEncoder::kImageId));
    EXPECT_EQ(under.keys.at("p"), std::to_string(KittyEncoder::kPlacementId));
    EXPECT_EQ(under.row, 0);
    EXPECT_EQ(under.column, 0);
    ASSERT_EQ(under.image.width, 300) << "whole cells";
    ASSERT_EQ(under.image.height, 299);
    int clear = 0;
    for (int y = 0; y < under.image.height; ++y) {
        for (int x = 0; x < under.image.width; ++x) {
            clear += under.image.Alpha(x, y) != 255;
        }
    }
    EXPECT_EQ(clear, 0);
    EXPECT_EQ(under.image.At(0, 0), 0x000000u) << "the text's cell";
    EXPECT_EQ(under.image.At(149, 149), 0x00FF00u);
    EXPECT_EQ(under.image.At(298, 298), 0xFF00FFu);
    EXPECT_EQ(under.image.At(299, 298), 0x000000u) << "grown to whole cells with black";
}

struct NotUnderCase {
    const char* name;
    bool rule;
    bool drawn;
    PictureRoom room;
};

class KittyNotUnderText : public testing::TestWithParam<NotUnderCase> {};

// Without the rule, with nothing drawn, or with no room for a picture, nothing is erased and
// nothing is placed: the picture stays as it was.
TEST_P(KittyNotUnderText, SendsNothing) {
    const NotUnderCase& c = GetParam();
    PixelSurface surface;
    PixelSurface fitted{0, 0};
    TextCells text;
    if (c.drawn) {
        surface.Set(10, 10, 0xFFFFFF);
    }
    KittyCanvas canvas(text, c.rule ? UnderText() : PictureRules{});
    std::string out;
    canvas.PutUnderText({surface, {}, true, c.room, fitted}, out);
    EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KittyNotUnderText,
    testing::Values(NotUnderCase{"WithoutTheRule", false, true, kRoom},
                    NotUnderCase{"NothingDrawn", true, false, kRoom},
                    NotUnderCase{"NoRoom", true, true, {{80, 1, 480, 13}, {6, 13}, {700, 700}, {}}},
                    NotUnderCase{
                        "NoCellSize", true, true, {{80, 24, 0, 0}, {}, {700, 700}, {299, 299}}}),
    [](const testing::TestParamInfo<NotUnderCase>& info) { return info.param.name; });

} // namespace
