// Which sixel frames reach the terminal, where they are placed, and what they cover.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Presenter.h"
#include "SixelScreen.h"

namespace {

class SixelPresenter : public testing::Test {
  protected:
    // 6 × 13 pixel cells.
    static WindowSize Cells(int columns, int rows) {
        return {columns, rows, columns * 6, rows * 13};
    }

    std::string Sent() {
        std::string all;
        all.swap(sent_);
        return all;
    }

    PixelSurface surface_;
    WindowSize size_ = Cells(80, 24);
    std::string sent_;
    Presenter presenter_{PictureForm::Sixel, TerminalCaps{}, surface_,
                         [this](std::string_view bytes) { sent_ += bytes; },
                         [this] { return size_; }};
};

TEST_F(SixelPresenter, ClearedScreenGetsTheBlackGroundAboveTheLastRow) {
    presenter_.Cleared();
    // 80 columns of 6 pixels; 23 rows of 13, the last text row left free so nothing scrolls.
    EXPECT_EQ(Sent(), "\0337\033[H\033P0;0;0q\"1;1;480;299#0;2;0;0;0#0~\033\\\0338");
}

TEST_F(SixelPresenter, PictureIsClippedToTheWindowAndNeverReachesTheLastRow) {
    presenter_.Cleared();
    for (int i = 0; i < 700; ++i) {
        surface_.Set(i, i, 0xFFFFFF);
        surface_.Set(699 - i, i, 0x00FFFF);
    }
    presenter_.Finish();
    SixelScreen screen = ReplaySixel(Sent(), 6, 13, 700, 700);
    ASSERT_FALSE(screen.decodeFailed);
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 700; ++x) {
            const bool inside = x < 480 && y < 299;
            if (!inside) {
                ASSERT_EQ(screen.At(x, y), SixelScreen::kUntouched) << x << "," << y;
            } else if (x == y) {
                ASSERT_EQ(screen.At(x, y), 0xFFFFFFu) << x << "," << y;
            } else if (x == 699 - y) {
                ASSERT_EQ(screen.At(x, y), 0xFFFF00u) << x << "," << y;
            } else {
                ASSERT_EQ(screen.At(x, y), 0u) << x << "," << y;
            }
        }
    }
}

TEST_F(SixelPresenter, GroundFollowsTheWindowWhenItGrowsWithoutCoveringWhatItShowedBefore) {
    presenter_.Cleared(); // 480 × 299 of black ground
    Sent();
    size_ = Cells(122, 57); // the terminal carried out the resize
    surface_.Set(10, 10, 0xFFFFFF);
    presenter_.Finish();
    const std::string frame = Sent();
    EXPECT_NE(frame.find("\033P0;1;0q"), std::string::npos) << "text must stay visible";
    SixelScreen screen = ReplaySixel(frame, 6, 13, 700, 700);
    ASSERT_FALSE(screen.decodeFailed);
    EXPECT_EQ(screen.At(10, 10), 0xFFFFFFu);
    EXPECT_EQ(screen.At(11, 10), SixelScreen::kUntouched); // black already, maybe under text
    EXPECT_EQ(screen.At(479, 298), SixelScreen::kUntouched);
    EXPECT_EQ(screen.At(480, 0), 0u); // newly shown: the ground goes out now
    EXPECT_EQ(screen.At(0, 299), 0u);
    EXPECT_EQ(screen.At(699, 699), 0u);
}

TEST_F(SixelPresenter, WhileDrawingFramesArePacedAndCarryTheChangedCellsOnly) {
    size_ = Cells(122, 57);
    presenter_.Cleared();
    Sent();
    surface_.Set(100, 50, 0xFFFFFF);
    presenter_.Changed();
    EXPECT_EQ(Sent(), "") << "a frame right after the last one";

    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    surface_.Set(103, 52, 0xFFFFFF);
    presenter_.Changed();
    const std::string frame = Sent();
    // The changed area (100..103, 50..52) grown to the cell at row 3, column 16 (zero-based).
    EXPECT_EQ(frame.rfind("\0337\033[4;17H\033P0;1;0q\"1;1;8;14", 0), 0u) << frame;
    SixelScreen screen = ReplaySixel(frame, 6, 13, 700, 700);
    EXPECT_EQ(screen.At(100, 50), 0xFFFFFFu);
    EXPECT_EQ(screen.At(103, 52), 0xFFFFFFu);
    EXPECT_EQ(screen.At(101, 50), SixelScreen::kUntouched);
    EXPECT_EQ(presenter_.Frames(), 2u);
}

} // namespace
