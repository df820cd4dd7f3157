/*
 * Draws lines, wide lines, polygons, rectangles and ellipses into pixel sets and checks which
 * pixels come out. The shape functions send horizontal runs to a Grid, which expands them into
 * pixels and itself fails the test on a bad run. Small helpers wrap one call each and return the
 * collected set. The tests then compare that set with exact arithmetic, known counts, probe pixels
 * or a second drawing of the same shape.
 */
#include "drawing/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace kurvalina {
namespace {

using Pixel = std::pair<int, int>; // x, y

// Collects the runs as pixels, and fails on a run outside the clip or given twice.
class Grid final : public SpanSink {
  public:
    explicit Grid(PixelRect clip) : clip_(clip) {}
    // A run covers x0 up to but not including x1, so an empty or reversed one fails here. The
    // EXPECT checks don't stop the loop, so one faulty run reports each bad pixel.
    void Span(int y, int x0, int x1) override {
        EXPECT_LT(x0, x1);
        for (int x = x0; x < x1; ++x) {
            EXPECT_TRUE(clip_.Contains(x, y)) << x << "," << y;
            // insert() returns false in its second member when the pixel is already held. Without
            // this check the set would silently merge duplicates and the size checks would still
            // pass.
            EXPECT_TRUE(pixels.insert({x, y}).second) << "twice: " << x << "," << y;
        }
    }
    std::set<Pixel> pixels;

  private:
    PixelRect clip_;
};

// Roomy enough that none of the shapes drawn with it are cut: the longest reference line runs from
// x = -36 to x = 56. A smaller rectangle would change the expected counts.
const PixelRect kWide{-100, -100, 100, 100};

std::set<Pixel> Line(RasterPoint a, RasterPoint b, PixelRect clip = kWide) {
    Grid grid(clip);
    LineSpans(a, b, clip, grid);
    return grid.pixels;
}

// Every octant, the axes and the diagonals, with and without exact halves on the way.
const RasterPoint kEnds[] = {{7, 0},   {-7, 0}, {0, 7},  {0, -7}, {8, 2},   {8, -2},  {-8, 2},
                             {-8, -2}, {2, 8},  {-2, 8}, {2, -8}, {-2, -8}, {7, 3},   {-7, -3},
                             {3, -7},  {-3, 7}, {6, 6},  {-6, 6}, {6, -6},  {-6, -6}, {31, 9}};

TEST(Raster, LineHasAPixelPerStepFromItsStartLeavingItsEndOut) {
    for (const RasterPoint end : kEnds) {
        SCOPED_TRACE(testing::Message() << "to " << end.x << "," << end.y);
        const std::set<Pixel> line = Line({0, 0}, end);
        // One pixel per step along the longer axis: a line to (8, 2) has 8 pixels, with x from 0
        // to 7.
        const std::int64_t steps = std::max(std::llabs(end.x), std::llabs(end.y));
        EXPECT_EQ(static_cast<std::int64_t>(line.size()), steps);
        EXPECT_EQ(line.count({0, 0}), 1u);
        EXPECT_EQ(line.count({static_cast<int>(end.x), static_cast<int>(end.y)}), 0u);
    }
}

TEST(Raster, LinePixelsAreTheNearestToTheExactLineExactHalvesGoingLower) {
    for (const RasterPoint end : kEnds) {
        SCOPED_TRACE(testing::Message() << "to " << end.x << "," << end.y);
        const bool xMajor = std::llabs(end.x) >= std::llabs(end.y);
        for (const auto& [x, y] : Line({0, 0}, end)) {
            const double along = xMajor ? x : y;
            const double across = xMajor ? y : x;
            // The divisor is the longer extent, which is never zero because kEnds has no (0, 0).
            const double exact =
                along * (xMajor ? double(end.y) / double(end.x) : double(end.x) / double(end.y));
            EXPECT_LE(std::fabs(across - exact), 0.5) << x << "," << y;
            // To (8, 2) the exact y at x = 2 is 0.5 and the pixel must be 0; to (8, -2) it is -0.5
            // and the pixel must be -1. Ties therefore go to the smaller coordinate, not towards
            // zero.
            if (std::fabs(std::fabs(across - exact) - 0.5) < 1e-9) {
                EXPECT_LT(across, exact) << "a tie went up at " << x << "," << y;
            }
        }
    }
}

TEST(Raster, ClippedLineKeepsTheSamePixelsEvenFromFarAway) {
    const PixelRect clip{0, 0, 20, 20};
    for (const RasterPoint end : kEnds) {
        // Depending on end, the line crosses the clip or stays within it: (7, 0) gives (-12, 3) to
        // (32, 12), while (-7, 0) gives (2, 3) to (18, 12).
        const RasterPoint a{-5 - end.x, 3 - end.y}, b{25 + end.x, 12 + end.y};
        std::set<Pixel> inside;
        // The unclipped line, filtered afterwards, is the reference. A clipped line that restarted
        // its rounding at the clip's border could pick other pixels.
        for (const Pixel& p : Line(a, b)) {
            if (clip.Contains(p.first, p.second)) {
                inside.insert(p);
            }
        }
        EXPECT_EQ(Line(a, b, clip), inside);
    }
    // Across the whole range of int: only the clipped part is visited.
    Grid grid(clip);
    // Each extent is 4294967295, too large for 32 bits. The line is an exact diagonal, so it meets
    // the clip in (0, 0) to (19, 19), 20 pixels.
    LineSpans({-2147483648LL, -2147483648LL}, {2147483647LL, 2147483647LL}, clip, grid);
    EXPECT_EQ(grid.pixels.size(), 20u);
}

TEST(Raster, WideLineCoversBothEndsAndItsWidthAcross) {
    const PixelRect clip = kWide;
    for (int width : {3, 5}) {
        // Each width needs a fresh grid, as pixels left from the previous width would count as
        // given twice. The same check makes the round ends and the body share no pixel.
        Grid grid(clip);
        WideLineSpans({0, 0}, {10, 0}, width, clip, grid);
        for (int x = 0; x <= 10; ++x) {
            // Integer division truncates towards zero, so width 3 gives rows -1 to 1 and width 5
            // gives rows -2 to 2.
            for (int dy = -width / 2; dy <= width / 2; ++dy) {
                EXPECT_EQ(grid.pixels.count({x, dy}), 1u) << width << ": " << x << "," << dy;
            }
            EXPECT_EQ(grid.pixels.count({x, width / 2 + 1}), 0u);
        }
        // Round ends: beyond each end by half the width on the line, not at the corners.
        EXPECT_EQ(grid.pixels.count({-width / 2, 0}), 1u);
        EXPECT_EQ(grid.pixels.count({10 + width / 2, 0}), 1u);
        EXPECT_EQ(grid.pixels.count({-width / 2, -width / 2}), 0u);
    }
}

std::set<Pixel> Filled(const std::vector<RasterPoint>& points) {
    Grid grid(kWide);
    PolygonSpans(points, kWide, grid);
    return grid.pixels;
}

TEST(Raster, PolygonFillsFromItsTopLeftEdgesUpToItsBottomRightOnes) {
    const std::set<Pixel> box = Filled({{3, 4}, {15, 4}, {15, 12}, {3, 12}});
    EXPECT_EQ(box.size(), 12u * 8u);
    EXPECT_EQ(box.count({3, 4}), 1u);
    EXPECT_EQ(box.count({14, 11}), 1u);
    EXPECT_EQ(box.count({15, 4}), 0u);
    EXPECT_EQ(box.count({3, 12}), 0u);
}

TEST(Raster, PolygonFillDoesNotDependOnWhereOrWhichWayItsPointsGo) {
    const std::vector<RasterPoint> concave{{2, 2}, {17, 3}, {9, 8}, {16, 17}, {3, 14}};
    const std::set<Pixel> fill = Filled(concave);
    std::vector<RasterPoint> turned(concave.rbegin(), concave.rend());
    EXPECT_EQ(Filled(turned), fill);
    // Starts the same outline at its third point, so the edge that closes the polygon is a
    // different one.
    std::vector<RasterPoint> rotated(concave.begin() + 2, concave.end());
    rotated.insert(rotated.end(), concave.begin(), concave.begin() + 2);
    EXPECT_EQ(Filled(rotated), fill);
    // The notch is out: right of the concave vertex on its row.
    EXPECT_EQ(fill.count({12, 8}), 0u);
    EXPECT_EQ(fill.count({5, 8}), 1u);
}

TEST(Raster, PolygonAlternateModeLeavesTheStarsMiddleOut) {
    // Row 10 meets the edges at about x = 4.8, 6.8, 12.6 and 14.9. The fill lies between the first
    // and second crossing and between the third and fourth, so x = 10 stays empty.
    const std::set<Pixel> star = Filled({{10, 1}, {15, 18}, {1, 7}, {19, 7}, {4, 18}});
    EXPECT_EQ(star.count({10, 10}), 0u); // inside two edges' worth: even
    EXPECT_EQ(star.count({10, 4}), 1u);  // the top point
    EXPECT_EQ(star.count({3, 8}), 1u);   // the left point
}

struct Split {
    std::set<Pixel> outline, inside;
};

Split Rect(RasterBox box, int width) {
    Grid outline(kWide), inside(kWide);
    RectangleSpans(box, width, kWide, outline, inside);
    return {outline.pixels, inside.pixels};
}

TEST(Raster, RectangleOutlineLiesOnTheBoxEdgesAndTheInsideWithin) {
    const Split thin = Rect({3, 4, 14, 11}, 1);
    // The box includes its right and bottom edges: 3 to 14 is 12 columns and 4 to 11 is 8 rows.
    // With 60 pixels inside, 36 are left for the outline.
    EXPECT_EQ(thin.outline.size() + thin.inside.size(), 12u * 8u);
    EXPECT_EQ(thin.inside.size(), 10u * 6u);
    for (const auto& [x, y] : thin.outline) {
        EXPECT_TRUE(x == 3 || x == 14 || y == 4 || y == 11) << x << "," << y;
    }
    for (int width : {3, 4, 5}) {
        SCOPED_TRACE(width);
        const Split wide = Rect({4, 4, 15, 14}, width);
        // An even width puts its extra pixel on the left and top of the edge: width 4 gives 2
        // before and 1 after.
        const int before = width / 2, after = (width - 1) / 2;
        const int x0 = 4 - before, x1 = 15 + after, y0 = 4 - before, y1 = 14 + after;
        EXPECT_EQ(wide.outline.count({x0, y0}), 0u); // round corners leave the very corner out
        EXPECT_EQ(wide.outline.count({x0 + 1, y0}), 1u);
        EXPECT_EQ(wide.outline.count({x1, y1 - 1}), 1u);
        EXPECT_EQ(wide.outline.count({x1 + 1, y1 - 1}), 0u);
        // For width 4 the inside spans x from 6 to 12 and y from 6 to 11, so 7 * 6 = 42 pixels.
        const std::size_t inner = std::size_t(11 - before - after - 1) * (10 - before - after - 1);
        EXPECT_EQ(wide.inside.size(), inner);
    }
}

Split Oval(RasterBox box) {
    Grid outline(kWide), inside(kWide);
    EllipseSpans(box, 1, kWide, outline, inside);
    return {outline.pixels, inside.pixels};
}

TEST(Raster, EllipseTouchesItsBoxIsSymmetricAndItsOutlineBoundsTheInside) {
    for (const RasterBox box :
         {RasterBox{3, 3, 13, 11}, RasterBox{3, 3, 14, 12}, RasterBox{1, 1, 17, 17},
          RasterBox{2, 8, 17, 11}, RasterBox{1, 1, 3, 8}, RasterBox{1, 1, 4, 8}}) {
        SCOPED_TRACE(testing::Message()
                     << box.right - box.left + 1 << " x " << box.bottom - box.top + 1);
        const Split oval = Oval(box);
        std::set<Pixel> all = oval.outline;
        all.insert(oval.inside.begin(), oval.inside.end());
        // These starting values lie outside all the boxes, so an empty ellipse fails the four
        // bounds checks below.
        int x0 = 1000, x1 = -1000, y0 = 1000, y1 = -1000;
        for (const auto& [x, y] : all) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            // Mirrors without halving the centre: for columns 3 to 14 the sum is 17, so x = 8
            // pairs with 9.
            const int mx = int(box.left + box.right) - x, my = int(box.top + box.bottom) - y;
            EXPECT_EQ(all.count({mx, y}), 1u) << "no mirror left-right of " << x << "," << y;
            EXPECT_EQ(all.count({x, my}), 1u) << "no mirror up-down of " << x << "," << y;
        }
        EXPECT_EQ(x0, box.left);
        EXPECT_EQ(x1, box.right);
        EXPECT_EQ(y0, box.top);
        EXPECT_EQ(y1, box.bottom);
        for (const auto& [x, y] : oval.inside) {
            for (const Pixel& n :
                 {Pixel{x - 1, y}, Pixel{x + 1, y}, Pixel{x, y - 1}, Pixel{x, y + 1}}) {
                EXPECT_EQ(all.count(n), 1u) << "inside pixel " << x << "," << y << " at the edge";
            }
        }
        // An inside pixel needs all four neighbours drawn and an outline pixel needs one missing,
        // so together the two loops also rule out a pixel that is in both sets.
        for (const auto& [x, y] : oval.outline) {
            const bool edge = !all.count({x - 1, y}) || !all.count({x + 1, y}) ||
                              !all.count({x, y - 1}) || !all.count({x, y + 1});
            EXPECT_TRUE(edge) << "outline pixel " << x << "," << y << " inside";
        }
    }
}

} // namespace
} // namespace kurvalina
