#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PixelSurface.h"
#include "SixelEncoder.h"
#include "SixelScreen.h"

namespace {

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
    SixelEncoder().Encode(surface, {0, 0, 10, 7}, {}, out);
    EXPECT_EQ(out, "\033P0;1;0q\"1;1;10;7"
                   "#0;2;0;0;0#1;2;100;100;0#2;2;100;100;100"
                   "#1!10@-#2??@\033\\");
}

// A scattered picture in several colours comes back from libsixel's decoder as it was drawn,
// undrawn pixels transparent, for the whole surface and for an area away from the origin.
TEST(SixelEncoder, DecodesToTheSurfaceWithUndrawnPixelsTransparent) {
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
    // The second area is a whole number of bands high: libsixel's decoder fills undrawn pixels
    // with white when data of the last band lies below the raster height.
    for (PixelRect area : {PixelSurface::Bounds(), PixelRect{13, 7, 250, 103}}) {
        std::string out;
        SixelEncoder().Encode(surface, area, {}, out);
        SixelScreen screen = ReplaySixel(out, 1, 1, area.Width(), area.Height());
        ASSERT_FALSE(screen.decodeFailed);
        int wrong = 0;
        for (int y = area.y0; y < area.y1; ++y) {
            for (int x = area.x0; x < area.x1; ++x) {
                const std::uint8_t index = surface.IndexAt(x, y);
                const std::uint32_t expected = index == PixelSurface::kUndrawn
                                                   ? SixelScreen::kUntouched
                                                   : Rgb(surface.Palette()[index]);
                if (screen.At(x - area.x0, y - area.y0) != expected && ++wrong < 4) {
                    ADD_FAILURE() << x << "," << y << " " << std::hex
                                  << screen.At(x - area.x0, y - area.y0) << " vs " << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "area at " << area.x0 << "," << area.y0;
    }
}

TEST(SixelEncoder, PaintsTheGroundBlackWhereTheScreenDoesNotShowItYet) {
    PixelSurface surface;
    surface.Set(5, 5, 0xFFFFFF);
    surface.Set(150, 20, 0xFFFFFF);
    std::vector<int> groundShown(700, 0);
    for (int y = 0; y < 12; ++y) {
        groundShown[y] = 100; // the top rows are black up to column 100 already
    }
    SixelEncoder::Options options;
    options.groundShown = &groundShown;
    std::string out;
    SixelEncoder().Encode(surface, {0, 0, 200, 24}, options, out);
    SixelScreen screen = ReplaySixel(out, 1, 1, 200, 24);
    ASSERT_FALSE(screen.decodeFailed);
    EXPECT_EQ(screen.At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(screen.At(150, 20), 0xFFFFFFu);
    EXPECT_EQ(screen.At(99, 11), SixelScreen::kUntouched); // shown already: left alone
    EXPECT_EQ(screen.At(100, 11), 0u);
    EXPECT_EQ(screen.At(0, 12), 0u);
    EXPECT_EQ(screen.At(199, 23), 0u);
}

TEST(SixelEncoder, OpaqueGroundOfAnEmptySurfaceCarriesOneDataByte) {
    PixelSurface surface;
    SixelEncoder::Options options;
    options.opaque = true;
    std::string out;
    SixelEncoder().Encode(surface, {0, 0, 700, 690}, options, out);
    // xterm paints the raster area of an opaque image only once it holds data.
    EXPECT_EQ(out, "\033P0;0;0q\"1;1;700;690#0;2;0;0;0#0~\033\\");
}

TEST(SixelEncoder, EmptyAreaWritesNothing) {
    PixelSurface surface;
    surface.Set(1, 1, 0xFFFFFF);
    std::string out;
    SixelEncoder().Encode(surface, {10, 10, 10, 20}, {}, out);
    SixelEncoder().Encode(surface, {700, 0, 800, 10}, {}, out);
    EXPECT_EQ(out, "");
}

TEST(SixelEncoder, TrailingEmptyBandsAreNotSent) {
    // A band break after the last band with pixels would move the cursor below the picture and
    // can scroll the screen.
    PixelSurface surface;
    surface.Set(0, 0, 0xFFFFFF);
    std::string out;
    SixelEncoder().Encode(surface, PixelSurface::Bounds(), {}, out);
    EXPECT_EQ(out.find('-'), std::string::npos);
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
