#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "SixelScreen.h"
#include "picture/PixelSurface.h"
#include "picture/SixelEncoder.h"

using namespace kurvalina;

namespace {

// A whole surface of the default size.
constexpr PixelRect kWhole = {0, 0, PixelSurface::kDefaultWidth, PixelSurface::kDefaultHeight};

std::uint32_t Rgb(std::uint32_t bgr) {
    return ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff);
}

TEST(SixelEncoder, SmallPictureIsEncodedExactly) {
    PixelSurface surface;
    for (int x = 0; x < 10; ++x) {
        surface.Set(x, 0, 0x00FFFF); // yellow, palette entry 1
    }
    surface.Set(2, 6, 0xFFFFFF); // white, entry 2, in the second band
    std::string out;
    SixelEncoder().Encode(surface, {0, 0, 10, 7}, out);
    // Each band black first, its colours over it; the second band holds one row only.
    EXPECT_EQ(out, "\033P0;1;0q\"1;1;10;7"
                   "#0;2;0;0;0#1;2;100;100;0#2;2;100;100;100"
                   "#0!10~$#1!10@-#0!10@$??#2@\033\\");
}

TEST(SixelEncoder, ColoursInDifferentColumnsShareAPass) {
    PixelSurface surface;
    for (int x = 0; x < 3; ++x) {
        surface.Set(x, 0, 0x00FFFF); // yellow, entry 1
    }
    for (int y = 0; y < 3; ++y) {
        surface.Set(5, y, 0xFF00FF); // magenta, entry 2
    }
    surface.Set(5, 4, 0xFFFFFF); // white, entry 3, below the magenta in the same column
    std::string out;
    SixelEncoder().Encode(surface, {0, 0, 8, 6}, out);
    // Yellow and magenta in one pass after the black; white, sharing a column, in a second.
    EXPECT_EQ(out, "\033P0;1;0q\"1;1;8;6"
                   "#0;2;0;0;0#1;2;100;100;0#2;2;100;0;100#3;2;100;100;100"
                   "#0!8~$#1@@@??#2F$!5?#3O\033\\");
}

// A scattered picture in several colours comes back from libsixel's decoder as it was drawn,
// every pixel of the area painted (undrawn ones black) and nothing outside it, for areas of whole
// bands and for ones whose last band is cut short.
TEST(SixelEncoder, EveryPixelOfTheAreaIsPaintedItsColourOrBlack) {
    // Components of 0 or 255 only: sixel colours are given in percent.
    const std::uint32_t colours[] = {0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x0000FF, 0xFF0000};
    PixelSurface surface;
    std::mt19937 random(7);
    for (int i = 0; i < 6000; ++i) {
        surface.Set(random() % 700, random() % 700, colours[random() % 5]);
    }
    for (int x = 0; x < 700; ++x) {
        surface.Set(x, 350, 0x00FFFF); // long runs too
    }
    // Overlapping colours in one column of one band: the later register must not be lost.
    surface.Set(20, 8, 0xFF0000);
    surface.Set(20, 9, 0x0000FF);
    const PixelRect areas[] = {
        kWhole, {13, 7, 250, 103}, {13, 7, 250, 100}, {0, 0, 1, 1}, {690, 695, 700, 700}};
    for (const PixelRect area : areas) {
        std::string out;
        SixelEncoder().Encode(surface, area, out);
        // Room around the area: anything painted beyond it shows.
        const int margin = 8;
        SixelScreen screen = ReplaySixel(out, 1, 1, area.Width() + margin, area.Height() + margin);
        ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
        int wrong = 0;
        for (int y = 0; y < area.Height() + margin; ++y) {
            for (int x = 0; x < area.Width() + margin; ++x) {
                std::uint32_t expected = SixelScreen::kUntouched;
                if (x < area.Width() && y < area.Height()) {
                    expected = Rgb(surface.Palette()[surface.IndexAt(area.x0 + x, area.y0 + y)]);
                }
                if (screen.At(x, y) != expected && ++wrong < 4) {
                    ADD_FAILURE() << x << "," << y << " " << std::hex << screen.At(x, y) << " vs "
                                  << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "area at " << area.x0 << "," << area.y0 << " " << area.Width()
                            << " x " << area.Height();
    }
}

TEST(SixelEncoder, EmptyAreaWritesNothing) {
    PixelSurface surface;
    surface.Set(1, 1, 0xFFFFFF);
    std::string out;
    SixelEncoder().Encode(surface, {10, 10, 10, 20}, out);
    SixelEncoder().Encode(surface, {700, 0, 800, 10}, out);
    EXPECT_EQ(out, "");
}

TEST(SixelEncoder, EncodesSurfacesOfAnySize) {
    PixelSurface surface(7, 13);
    surface.Set(6, 12, 0xFFFFFF);
    std::string out;
    SixelEncoder().Encode(surface, {0, 0, 100, 100}, out); // clipped to the surface
    SixelScreen screen = ReplaySixel(out, 1, 1, 10, 16);
    ASSERT_FALSE(screen.decodeFailed) << screen.decodeError;
    EXPECT_EQ(screen.At(6, 12), 0xFFFFFFu);
    EXPECT_EQ(screen.At(0, 0), 0u);
    EXPECT_EQ(screen.At(7, 0), SixelScreen::kUntouched);
    EXPECT_EQ(screen.At(0, 13), SixelScreen::kUntouched);
}

TEST(SixelEncoder, NoBandBreakFollowsTheLastBand) {
    // A band break after the last band would move the cursor below the picture and can scroll
    // the screen.
    for (const int height : {1, 5, 6, 7, 12, 299, 700}) {
        PixelSurface surface;
        surface.Set(0, 0, 0xFFFFFF);
        std::string out;
        SixelEncoder().Encode(surface, {0, 0, 50, height}, out);
        EXPECT_EQ(std::count(out.begin(), out.end(), '-'), (height + 5) / 6 - 1) << height;
    }
}

TEST(PixelSurface, StoresColoursInsideAndRefusesOutside) {
    PixelSurface surface;
    EXPECT_TRUE(surface.Set(0, 0, 0xFFFFFF));
    EXPECT_TRUE(surface.Set(699, 699, 0x12345678)); // the top byte is not a colour
    EXPECT_FALSE(surface.Set(700, 0, 0xFFFFFF));
    EXPECT_FALSE(surface.Set(0, -1, 0xFFFFFF));
    EXPECT_EQ(surface.Writes(), 2u);
    EXPECT_EQ(surface.Palette()[surface.IndexAt(0, 0)], 0xFFFFFFu);
    EXPECT_EQ(surface.Palette()[surface.IndexAt(699, 699)], 0x345678u);
    EXPECT_EQ(surface.IndexAt(1, 0), PixelSurface::kUndrawn);
}

TEST(PixelSurface, DirtyAreaCoversTheChangesSinceItWasLastTaken) {
    PixelSurface surface;
    surface.Set(10, 20, 1);
    surface.Set(5, 40, 1);
    EXPECT_EQ(surface.TakeDirty(), (PixelRect{5, 20, 11, 41}));
    EXPECT_TRUE(surface.TakeDirty().Empty());
    surface.Set(3, 3, 1);
    surface.Clear();
    EXPECT_TRUE(surface.TakeDirty().Empty());
    EXPECT_EQ(surface.IndexAt(3, 3), PixelSurface::kUndrawn);
}

// Clearing skips a surface with nothing drawn: whichever way pixels came in, it still clears them.
TEST(PixelSurface, ClearingEmptiesItAgainAfterEachWayOfDrawing) {
    PixelSurface surface;
    surface.Clear();
    surface.Set(3, 3, 0xFFFFFF);
    surface.Clear();
    EXPECT_EQ(surface.IndexAt(3, 3), PixelSurface::kUndrawn);
    surface.MutableRow(5)[7] = 1;
    surface.Clear();
    EXPECT_EQ(surface.IndexAt(7, 5), PixelSurface::kUndrawn);
    surface.Set(1, 1, 0xFFFFFF);
    surface.Reset(10, 10, surface);
    surface.MutableRow(2)[2] = 1;
    surface.Clear();
    EXPECT_EQ(surface.IndexAt(2, 2), PixelSurface::kUndrawn);
}

TEST(PixelSurface, BeyondItsPaletteAColourTakesTheNearestOneKnown) {
    PixelSurface surface;
    for (std::uint32_t i = 0; i < 255; ++i) {
        surface.Set(static_cast<int>(i), 0, i << 8); // 255 greens
    }
    surface.Set(0, 1, 0x000001 | (200u << 8)); // one more: nearly green 200
    EXPECT_EQ(surface.Palette().size(), 256u);
    EXPECT_EQ(surface.Palette()[surface.IndexAt(0, 1)], 200u << 8);
}

TEST(FramePacer, LetsAFrameThroughOncePerInterval) {
    FramePacer pacer(std::chrono::milliseconds(33));
    const FramePacer::Clock::time_point start{std::chrono::seconds(100)};
    EXPECT_TRUE(pacer.Due(start));
    pacer.Sent(start);
    EXPECT_FALSE(pacer.Due(start + std::chrono::milliseconds(32)));
    EXPECT_TRUE(pacer.Due(start + std::chrono::milliseconds(33)));
}

} // namespace
