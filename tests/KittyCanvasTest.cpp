// What a kitty frame does on its own: the whole picture at the top-left whatever changed, and the
// images a cleared screen may keep deleted before the new one is placed.
#include <gtest/gtest.h>

#include <string>

#include "KittyCanvas.h"
#include "KittyScreen.h"

namespace {

constexpr int kCellWidth = 6, kCellHeight = 13;
// An 80 x 24 window of 6 x 13 pixel cells: the picture fitted to 299 pixels a side.
const PictureRoom kRoom = {{80, 24, 480, 312}, {kCellWidth, kCellHeight}, 299};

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

TEST_F(KittyCanvasTest, AfterAClearTheOldImagesGoBeforeTheNewOneIsPlaced) {
    surface_.Set(0, 0, 0xFFFFFF);
    surface_.Set(699, 699, 0xFFFFFF);
    canvas_.Cleared();
    const std::string first = Frame(surface_.Bounds(), true);
    EXPECT_EQ(first.rfind(KittyEncoder::kDeleteAll, 0), 0u) << first.substr(0, 40);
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
    Frame(surface_.Bounds(), true);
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

} // namespace
