// The picture fitted to a small window: its size, and what of the picture survives the scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReferencePicture.h"
#include "RunPicture.h"
#include "picture/PictureFit.h"
#include "screen/DeviceContext.h"

using namespace kurvalina;

namespace {

// The run's square picture in the area above the last row: the largest square there, up to 700.
TEST(FittedArea, TheRunsPictureIsTheLargestSquareAboveTheLastRowUpTo700) {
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
        const PixelSize fitted = FitInto({700, 700}, FittedArea(c.size, c.cell));
        EXPECT_EQ(fitted, (PixelSize{c.side, c.side})) << c.what;
    }
}

// The area itself, whatever the picture: every column, the rows above the last.
TEST(FittedArea, IsEveryColumnAndTheRowsAboveTheLast) {
    EXPECT_EQ(FittedArea({80, 24, 480, 312}, {6, 13}), (PixelSize{480, 299}));
    EXPECT_EQ(FittedArea({200, 60, 0, 0}, {10, 20}), (PixelSize{2000, 1180}));
    EXPECT_EQ(FittedArea({80, 2, 0, 0}, {6, 13}), (PixelSize{480, 13}));
}

// Scaled down, never up; the side that runs out of room first sets the scale; never below a
// pixel each way while there is room.
TEST(FitInto, KeepsTheAspectRatioAndNeverScalesUp) {
    struct FitCase {
        const char* what;
        PixelSize picture, area, fitted;
    };
    const FitCase cases[] = {
        {"fits as it is", {300, 200}, {480, 299}, {300, 200}},
        {"exactly", {480, 299}, {480, 299}, {480, 299}},
        {"wide: the width decides", {1000, 400}, {300, 300}, {300, 120}},
        {"tall: the height decides", {400, 1000}, {300, 300}, {120, 300}},
        {"wide in a wider area: the height decides", {1000, 400}, {2000, 200}, {500, 200}},
        {"square in a flat area", {700, 700}, {480, 299}, {299, 299}},
        {"rounded down", {701, 300}, {700, 700}, {700, 299}},
        {"a line keeps a pixel", {4096, 1}, {100, 100}, {100, 1}},
        {"a column keeps a pixel", {1, 4096}, {100, 100}, {1, 100}},
        {"no room", {700, 700}, {0, 299}, {}},
        {"no picture", {0, 0}, {480, 299}, {}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitInto(c.picture, c.area), c.fitted) << c.what;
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
    FitPicture(source, {700, 700}, fitted);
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
        FitPicture(source, {side, side}, fitted);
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
    FitPicture(source, {100, 100}, fitted);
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
            FitPicture(source.surface, {side, side}, fitted);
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
        FitPicture(source, {c.side, c.side}, fitted);
        EXPECT_EQ(WrongPixels(fitted, ReferenceFit(source, c.fitted)), 0);
    }
}

// A surface of any shape with a 1-pixel border and a diagonal, fitted to a small window: the fit
// keeps its aspect ratio, the border stays whole on all four edges, and every drawn pixel lands on
// a drawn one.
TEST(FitPicture, ANonSquareSurfaceKeepsItsShapeAndEveryDrawnPixel) {
    struct ShapeCase {
        PixelSize drawn, area, fitted;
    };
    const ShapeCase cases[] = {
        {{1000, 400}, {480, 299}, {480, 192}}, {{400, 1000}, {480, 299}, {119, 299}},
        {{1366, 768}, {299, 299}, {299, 168}}, {{733, 3}, {100, 100}, {100, 1}},
        {{9, 700}, {200, 13}, {1, 13}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.drawn.width) + " x " + std::to_string(c.drawn.height));
        PixelSurface source(c.drawn.width, c.drawn.height);
        const int w = c.drawn.width, h = c.drawn.height;
        for (int x = 0; x < w; ++x) {
            source.Set(x, 0, 0xFFFFFF);
            source.Set(x, h - 1, 0xFFFFFF);
        }
        for (int y = 0; y < h; ++y) {
            source.Set(0, y, 0x00FFFF);
            source.Set(w - 1, y, 0x00FFFF);
            source.Set(y * (w - 1) / std::max(1, h - 1), y, 0xFF00FF);
        }
        const PixelSize size = FitInto(c.drawn, c.area);
        ASSERT_EQ(size, c.fitted);
        PixelSurface fitted;
        FitPicture(source, size, fitted);
        ASSERT_EQ(fitted.Size(), c.fitted);
        int gaps = 0;
        for (int x = 0; x < size.width; ++x) {
            gaps += fitted.IndexAt(x, 0) == PixelSurface::kUndrawn;
            gaps += fitted.IndexAt(x, size.height - 1) == PixelSurface::kUndrawn;
        }
        for (int y = 0; y < size.height; ++y) {
            gaps += fitted.IndexAt(0, y) == PixelSurface::kUndrawn;
            gaps += fitted.IndexAt(size.width - 1, y) == PixelSurface::kUndrawn;
        }
        EXPECT_EQ(gaps, 0) << "the border has gaps";
        int lost = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                lost += source.IndexAt(x, y) != PixelSurface::kUndrawn &&
                        fitted.IndexAt(x * size.width / w, y * size.height / h) ==
                            PixelSurface::kUndrawn;
            }
        }
        EXPECT_EQ(lost, 0);
    }
}

} // namespace
