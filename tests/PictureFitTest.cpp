// The picture fitted to a small window: its side, and what of the picture survives the scaling.
#include <gtest/gtest.h>

#include <vector>

#include "ReferencePicture.h"
#include "RunPicture.h"
#include "picture/PictureFit.h"
#include "screen/DeviceContext.h"

using namespace kurvalina;

namespace {

TEST(FittedSide, IsTheLargestSquareAboveTheLastRowUpTo700) {
    struct SideCase {
        const char* what;
        WindowSize size;
        CellSize cell;
        int side;
    };
    const SideCase cases[] = {
        {"80 x 24 of 6 x 13: 23 rows high", {80, 24, 480, 312}, {6, 13}, 299},
        {"room for all of it", {122, 57, 732, 741}, {6, 13}, 700},
        {"just enough", {117, 55, 0, 0}, {6, 13}, 700},
        {"one pixel short", {116, 55, 0, 0}, {6, 13}, 696},
        {"narrow: the width decides", {40, 30, 0, 0}, {6, 13}, 240},
        {"two rows: one for the picture", {80, 2, 0, 0}, {6, 13}, 13},
        {"one column", {1, 50, 0, 0}, {6, 13}, 6},
        {"one row: nothing above the last", {80, 1, 0, 0}, {6, 13}, 0},
        {"no columns", {0, 24, 0, 0}, {6, 13}, 0},
        {"unknown window", {0, 0, 0, 0}, {6, 13}, 0},
        {"unknown cell", {80, 24, 0, 0}, {}, 0},
        {"huge cells", {80, 24, 0, 0}, {100, 200}, 700},
    };
    for (const SideCase& c : cases) {
        EXPECT_EQ(FittedSide(c.size, c.cell), c.side) << c.what;
    }
}

PixelSurface RunSurface() {
    DeviceContext dc;
    DrawRun(dc);
    return dc.surface;
}

TEST(FitPicture, AtSide700ThePictureIsUnchanged) {
    const PixelSurface source = RunSurface();
    PixelSurface fitted;
    FitPicture(source, 700, fitted);
    ASSERT_EQ(fitted.Width(), 700);
    ASSERT_EQ(fitted.Height(), 700);
    EXPECT_EQ(fitted.Palette(), source.Palette());
    int different = 0;
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 700; ++x) {
            different += fitted.IndexAt(x, y) != source.IndexAt(x, y);
        }
    }
    EXPECT_EQ(different, 0);
}

// The axes are lines one pixel wide, the curves one pixel per column: scaled down, none of them
// may break up, at any side.
TEST(FitPicture, KeepsEveryOnePixelLineOfTheRunsPicture) {
    const PixelSurface source = RunSurface();
    const std::uint32_t kYellow = 0x00FFFF, kMagenta = 0xFF00FF;
    for (const int side : {699, 500, 350, 299, 240, 100, 13, 1}) {
        SCOPED_TRACE(side);
        PixelSurface fitted;
        FitPicture(source, side, fitted);
        ASSERT_EQ(fitted.Width(), side);
        ASSERT_EQ(fitted.Height(), side);
        const int axis = 350 * side / 700;
        int gaps = 0;
        for (int i = 0; i < side; ++i) {
            // The horizontal axis, yellow but where the curves and the vertical axis cross it.
            gaps += fitted.IndexAt(i, axis) == PixelSurface::kUndrawn;
            gaps += fitted.IndexAt(axis, i) == PixelSurface::kUndrawn;
            // The sine is drawn in every column; no column of the fitted picture is empty.
            bool any = false;
            for (int y = 0; y < side; ++y) {
                any = any || fitted.IndexAt(i, y) != PixelSurface::kUndrawn;
            }
            gaps += !any;
        }
        EXPECT_EQ(gaps, 0);
        // Away from the curves (the sine starts on the horizontal axis), the axes keep their
        // colours.
        if (side >= 100) {
            EXPECT_EQ(fitted.Palette()[fitted.IndexAt(3 * side / 20, axis)], kYellow);
            EXPECT_EQ(fitted.Palette()[fitted.IndexAt(axis, side - 1)], kMagenta);
        }
        // Every drawn pixel lands where the scaling puts it, and nothing else is drawn.
        std::vector<bool> reached(static_cast<std::size_t>(side) * side, false);
        int lost = 0;
        for (int y = 0; y < 700; ++y) {
            for (int x = 0; x < 700; ++x) {
                if (source.IndexAt(x, y) != PixelSurface::kUndrawn) {
                    const int fx = x * side / 700, fy = y * side / 700;
                    reached[static_cast<std::size_t>(fy) * side + fx] = true;
                    lost += fitted.IndexAt(fx, fy) == PixelSurface::kUndrawn;
                }
            }
        }
        int invented = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                invented += fitted.IndexAt(x, y) != PixelSurface::kUndrawn &&
                            !reached[static_cast<std::size_t>(y) * side + x];
            }
        }
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(invented, 0);
    }
}

// Drawn pixels of several colours landing on one: the colour that came into use last wins,
// wherever each was drawn and in whatever order the pixels were set.
TEST(FitPicture, TheColourThatCameIntoUseLastWins) {
    const std::uint32_t kFirst = 0x00FFFF, kSecond = 0xFF00FF, kThird = 0xFFFFFF;
    PixelSurface source;
    source.Set(0, 0, kFirst);
    source.Set(1, 1, kSecond);
    source.Set(2, 2, kThird);
    // At side 100 each target pixel gathers 7 × 7 source pixels.
    source.Set(13, 13, kThird);  // (1, 1): third over the first below it
    source.Set(8, 8, kFirst);    //
    source.Set(20, 27, kSecond); // (2, 3): second alone
    source.Set(34, 34, kFirst);  // (4, 4): first over nothing, ...
    source.Set(35, 35, kSecond); // (5, 5): ... and second beside it in the next pixel
    source.Set(36, 36, kFirst);  //          over the first, set later
    PixelSurface fitted;
    FitPicture(source, 100, fitted);
    struct Landing {
        int x, y;
        std::uint32_t colour;
    };
    for (const Landing l : {Landing{0, 0, kThird}, Landing{1, 1, kThird}, Landing{2, 3, kSecond},
                            Landing{4, 4, kFirst}, Landing{5, 5, kSecond}}) {
        EXPECT_EQ(fitted.Palette()[fitted.IndexAt(l.x, l.y)], l.colour) << l.x << "," << l.y;
    }
    EXPECT_EQ(fitted.IndexAt(3, 3), PixelSurface::kUndrawn);
}

// The pixels of a fitted picture that differ from the reference's, the first few reported.
int WrongPixels(const PixelSurface& fitted, const ReferenceImage& expected) {
    if (fitted.Width() != expected.side || fitted.Height() != expected.side) {
        ADD_FAILURE() << "fitted to " << fitted.Width() << " x " << fitted.Height() << ", expected "
                      << expected.side;
        return -1;
    }
    int wrong = 0;
    for (int y = 0; y < expected.side; ++y) {
        for (int x = 0; x < expected.side; ++x) {
            const std::uint8_t index = fitted.IndexAt(x, y);
            const std::uint32_t bgr = fitted.Palette()[index];
            const std::uint32_t got =
                index == PixelSurface::kUndrawn
                    ? ReferenceImage::kNothing
                    : ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff);
            if (got != expected.At(x, y) && ++wrong <= 3) {
                ADD_FAILURE() << "(" << x << ", " << y << ") is " << std::hex << got
                              << ", expected " << expected.At(x, y);
            }
        }
    }
    return wrong;
}

// Every pixel of the fitted picture, against the tests' own plain scaling, for sides below and
// above half the drawing, odd and even, and the smallest.
TEST(FitPicture, MatchesTheReferenceScalingAtEverySide) {
    struct SourceCase {
        const char* what;
        PixelSurface surface;
    };
    const SourceCase sources[] = {{"the run's picture", RunSurface()},
                                  {"scattered pixels", ScatteredDrawing()}};
    for (const SourceCase& source : sources) {
        for (const int side :
             {1, 2, 3, 7, 13, 99, 100, 240, 299, 349, 350, 351, 499, 696, 699, 700}) {
            SCOPED_TRACE(std::string(source.what) + ", side " + std::to_string(side));
            PixelSurface fitted;
            FitPicture(source.surface, side, fitted);
            EXPECT_EQ(WrongPixels(fitted, ReferenceFit(source.surface, side)), 0);
        }
    }
}

// No side beyond the drawing's: more room gives the picture unscaled, none a single pixel.
TEST(FitPicture, SidesOutsideOneTo700AreClamped) {
    const PixelSurface source = ScatteredDrawing();
    struct ClampCase {
        int side, fitted;
    };
    for (const ClampCase c : {ClampCase{0, 1}, {-3, 1}, {701, 700}, {5000, 700}}) {
        SCOPED_TRACE(c.side);
        PixelSurface fitted;
        FitPicture(source, c.side, fitted);
        EXPECT_EQ(WrongPixels(fitted, ReferenceFit(source, c.fitted)), 0);
    }
}

} // namespace
