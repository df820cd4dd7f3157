// The drawing routines in-process, on a device context that keeps its pixels in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RunPicture.h"
#include "main.h"
#include "screen/DeviceContext.h"

using namespace kurvalina;

namespace {

constexpr COLORREF kYellow = 0x00FFFF;
constexpr COLORREF kMagenta = 0xFF00FF;
constexpr COLORREF kWhite = 0xFFFFFF;

class Plotter : public testing::Test {
  protected:
    // A surface in memory, handed out as the program's is.
    void SetUp() override { hDC = GetDC(nullptr); }
    void TearDown() override {
        ReleaseDC(nullptr, hDC);
        hDC = nullptr;
    }

    bool Drawn(int x, int y) const { return hDC->surface.IndexAt(x, y) != PixelSurface::kUndrawn; }
    COLORREF ColourAt(int x, int y) const {
        return hDC->surface.Palette()[hDC->surface.IndexAt(x, y)];
    }
    std::vector<std::pair<int, int>> DrawnPixels() const {
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < WIN_Y_WIDTH; ++y) {
            for (int x = 0; x < WIN_X_WIDTH; ++x) {
                if (Drawn(x, y)) {
                    pixels.emplace_back(x, y);
                }
            }
        }
        return pixels;
    }
};

struct PlotCase {
    double x, y;
    int column, row; // -1: nothing drawn
};

class PlotPoint : public Plotter, public testing::WithParamInterface<PlotCase> {};

TEST_P(PlotPoint, LandsOnItsPixelOrNowhere) {
    const PlotCase& c = GetParam();
    PLotX_ToY(c.x, c.y);
    std::vector<std::pair<int, int>> drawn = DrawnPixels();
    if (c.column < 0) {
        EXPECT_TRUE(drawn.empty()) << "drew (" << drawn[0].first << ", " << drawn[0].second << ")";
        EXPECT_EQ(hDC->surface.Writes(), 0u);
        return;
    }
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], std::make_pair(c.column, c.row));
    EXPECT_EQ(ColourAt(c.column, c.row), kWhite);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Grid, PlotPoint,
    testing::Values(PlotCase{0, 0, 350, 350}, PlotCase{-350, 0, 0, 350}, PlotCase{0, 350, 350, 0},
                    PlotCase{349, -349, 699, 699},
                    // halves round away from zero, the rest to the nearest
                    PlotCase{2.5, -2.5, 353, 353}, PlotCase{2.4, -2.4, 352, 352},
                    PlotCase{-0.4, 0.4, 350, 350}, PlotCase{-2.5, 2.5, 347, 347},
                    // just off the grid
                    PlotCase{350, 0, -1, -1}, PlotCase{-351, 0, -1, -1}, PlotCase{0, -350, -1, -1},
                    PlotCase{0, 351, -1, -1}, PlotCase{349.5, 0, -1, -1},
                    PlotCase{-350.5, 0, -1, -1},
                    // values that would wrap onto the grid if narrowed to 16 bits first
                    PlotCase{65536, 0, -1, -1}, PlotCase{0, -65536, -1, -1},
                    PlotCase{-65536 - 350, 0, -1, -1}, PlotCase{4294967296.0, 0, -1, -1},
                    // far off and not numbers
                    PlotCase{1e300, 0, -1, -1}, PlotCase{0, -1e300, -1, -1},
                    PlotCase{kInf, 0, -1, -1}, PlotCase{0, -kInf, -1, -1},
                    PlotCase{kNaN, 0, -1, -1}, PlotCase{0, kNaN, -1, -1}));

TEST_F(Plotter, AxisCrossIsYellowAcrossAndMagentaDownWithMagentaCentre) {
    KreuzZeichnen();
    EXPECT_EQ(hDC->surface.Writes(), 1400u);
    EXPECT_EQ(DrawnPixels().size(), 1399u); // the centre is written twice
    for (int i = 0; i < 700; ++i) {
        EXPECT_EQ(ColourAt(350, i), kMagenta) << "row " << i;
        if (i != 350) {
            EXPECT_EQ(ColourAt(i, 350), kYellow) << "column " << i;
        }
    }
}

// Every sample prints its blanking and its status line; the fields of a few samples, and the
// pixel each one lands on before the axes are drawn over the curve.
struct Sample {
    int index;
    int row;
    const char* status;
};

TEST_F(Plotter, LogisticSamplesPrintTheirStatusAndLandOnTheirRow) {
    const std::string out = CaptureStdout([] { Kurvalina(-5, 5, -1.2f, 1.2f); });

    const std::string blank = "\033[0d\033[1G" + std::string(30, ' ') + "\033[0d\033[1G";
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = out.find(blank, at)) != std::string::npos;) {
        at += blank.size();
        const std::size_t next = out.find("\033[", at);
        lines.push_back(out.substr(at, next == std::string::npos ? next : next - at));
    }
    ASSERT_EQ(lines.size(), 700u);
    EXPECT_EQ(out.find(blank), 0u) << "nothing comes before the first sample's blanking";

    const Sample samples[] = {
        {0, 348, "\r\nu16XPos=-350=X:-5.000000    ply348.000000=Y:0.006693   "},
        {1, 348, "\r\nu16XPos=-349=X:-4.985714    ply348.000000=Y:0.006788   "},
        {350, 204, "\r\nu16XPos=0=X:0.000000    ply204.000000=Y:0.500000   "},
        {699, 60, "\r\nu16XPos=349=X:4.985714    ply60.000000=Y:0.993212   "},
    };
    for (const Sample& s : samples) {
        EXPECT_EQ(lines[s.index], s.status) << "sample " << s.index;
        if (s.index != 350) { // the vertical axis covers column 350 at the end
            EXPECT_EQ(ColourAt(s.index, s.row), kWhite) << "sample " << s.index;
        }
    }

    // One white pixel per column, rows falling from 348 to 60, and the axes on top.
    int previous = 348;
    for (int x = 0; x < 700; ++x) {
        int whites = 0, row = -1;
        for (int y = 0; y < 700; ++y) {
            if (Drawn(x, y) && ColourAt(x, y) == kWhite) {
                ++whites;
                row = y;
            }
        }
        if (x == 350) {
            EXPECT_EQ(whites, 0);
            EXPECT_EQ(ColourAt(350, 204), kMagenta);
            continue;
        }
        ASSERT_EQ(whites, 1) << "column " << x;
        EXPECT_LE(row, previous) << "column " << x;
        EXPECT_GE(row, 60);
        previous = row;
    }
    EXPECT_EQ(ColourAt(0, 350), kYellow);
    EXPECT_EQ(hDC->surface.Writes(), 700u + 1400u);
}

TEST_F(Plotter, LogisticStepsAreComputedInSinglePrecision) {
    // Samples whose printed x or y differ in the sixth decimal when computed in double
    // precision: x of sample 2 would be -4.971429, y of sample 63 would be 0.016302.
    const std::string out = CaptureStdout([] { Kurvalina(-5, 5, -1.2f, 1.2f); });
    EXPECT_NE(out.find("u16XPos=-348=X:-4.971428 "), std::string::npos);
    EXPECT_NE(out.find("u16XPos=-324=X:-4.628572 "), std::string::npos);
    EXPECT_NE(out.find("=Y:0.016303   "), std::string::npos);
    EXPECT_EQ(out.find("=Y:0.016302   "), std::string::npos);
}

TEST_F(Plotter, SpanAloneScalesTheCurve) {
    // The low end of the expected range does not shift the curve: only the span counts.
    CaptureStdout([] { Kurvalina(-5, 5, 0.0f, 2.4f); });
    EXPECT_EQ(ColourAt(0, 348), kWhite);
    EXPECT_EQ(ColourAt(699, 60), kWhite);
}

struct SinePoint {
    int column, row;
};

TEST_F(Plotter, SinePeriodGoesDownFirstAndStaysInsideTheGrid) {
    FunktionSinus();
    EXPECT_EQ(hDC->surface.Writes(), 700u);
    for (SinePoint p : {SinePoint{0, 350}, SinePoint{175, 699}, SinePoint{350, 350},
                        SinePoint{525, 1}, SinePoint{699, 346}}) {
        EXPECT_EQ(ColourAt(p.column, p.row), kWhite) << "column " << p.column;
    }
    for (int x = 0; x < 700; ++x) {
        int drawn = 0;
        for (int y = 0; y < 700; ++y) {
            if (Drawn(x, y)) {
                ++drawn;
                EXPECT_GE(y, 1);
            }
        }
        EXPECT_EQ(drawn, 1) << "column " << x;
    }
}

TEST(RunPicture, SineCoversTheAxesWhereTheyCross) {
    const std::vector<std::uint32_t> picture = RunPicture(); // 0xRRGGBB
    EXPECT_EQ(picture[350 * 700 + 0], 0xFFFFFFu);   // sine's first point on the horizontal axis
    EXPECT_EQ(picture[350 * 700 + 350], 0xFFFFFFu); // and at the centre
    EXPECT_EQ(picture[204 * 700 + 350], 0xFF00FFu); // the logistic point under the vertical axis
    EXPECT_EQ(picture[350 * 700 + 100], 0xFFFF00u);
}

} // namespace
