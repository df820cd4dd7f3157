// The tests' own reference for the fitted, the braille and the block picture, against results
// worked out by hand: the program's pictures are checked against it, so it must be right by itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "ReferencePicture.h"

using namespace kurvalina;

namespace {

TEST(ReferenceSide, IsAllTheRoomAboveTheLastRowUpTo700) {
    struct SideCase {
        int columns, rows, cellWidth, cellHeight, side;
    };
    const SideCase cases[] = {
        {80, 24, 6, 13, 299},  // 23 rows of 13
        {40, 30, 6, 13, 240},  // 40 columns of 6
        {122, 57, 6, 13, 700}, // room for 732 × 728
        {1, 50, 6, 13, 6},     {80, 2, 6, 13, 13}, {80, 1, 6, 13, 0},
        {0, 24, 6, 13, 0},     {80, 24, 0, 0, 0},
    };
    for (const SideCase& c : cases) {
        EXPECT_EQ(ReferenceSide(c.columns, c.rows, c.cellWidth, c.cellHeight), c.side)
            << c.columns << " x " << c.rows;
    }
}

// At side 100 each target pixel gathers 7 × 7 drawn ones: (0–6, 0–6) land on (0, 0), and so on.
TEST(ReferenceFit, DrawnPixelsLandRoundedDownAndTheColourThatCameIntoUseLastWins) {
    PixelSurface drawing;
    drawing.Set(0, 0, 0x0000FF);     // red, in use first
    drawing.Set(13, 20, 0x00FF00);   // green second: (1, 2)
    drawing.Set(699, 699, 0xFF0000); // blue last: (99, 99)
    drawing.Set(6, 6, 0xFF0000);     // (0, 0): blue over red
    drawing.Set(14, 20, 0x0000FF);   // (2, 2): red alone
    drawing.Set(8, 15, 0x0000FF);    // (1, 2): red set after green, and green still wins
    const ReferenceImage fitted = ReferenceFit(drawing, 100);
    ASSERT_EQ(fitted.side, 100);
    EXPECT_EQ(fitted.At(0, 0), 0x0000FFu);
    EXPECT_EQ(fitted.At(1, 2), 0x00FF00u);
    EXPECT_EQ(fitted.At(2, 2), 0xFF0000u);
    EXPECT_EQ(fitted.At(99, 99), 0x0000FFu);
    EXPECT_EQ(fitted.At(1, 1), ReferenceImage::kNothing);
    EXPECT_EQ(fitted.Shown(1, 1), 0x000000u);

    // At side 1 everything lands on the one pixel; at 700 each stays where it is.
    EXPECT_EQ(ReferenceFit(drawing, 1).At(0, 0), 0x0000FFu);
    const ReferenceImage whole = ReferenceFit(drawing, 700);
    EXPECT_EQ(whole.At(6, 6), 0x0000FFu);
    EXPECT_EQ(whole.At(0, 0), 0xFF0000u);
    EXPECT_EQ(whole.At(1, 0), ReferenceImage::kNothing);
    // Side 3: pixels 0–233 land on 0, 234–466 on 1, 467–699 on 2.
    PixelSurface edges;
    edges.Set(233, 234, 0xFFFFFF);
    edges.Set(467, 466, 0xFFFFFF);
    const ReferenceImage three = ReferenceFit(edges, 3);
    EXPECT_EQ(three.At(0, 1), 0xFFFFFFu);
    EXPECT_EQ(three.At(2, 1), 0xFFFFFFu);
    EXPECT_EQ(three.At(1, 1), ReferenceImage::kNothing);
}

TEST(ReferenceCellLayout, BelowTheTextAboveTheLastRowSquareOnScreen) {
    struct LayoutCase {
        const char* what;
        int columns, rows, cellWidth, cellHeight;
        ReferenceCellLayout layout;
    };
    const LayoutCase cases[] = {
        {"18 free rows of 4 dots", 80, 24, 0, 0, {5, 36, 18, 72, 72}},
        {"unknown size: 80 x 24", 0, 0, 0, 0, {5, 36, 18, 72, 72}},
        {"37 columns: half the last one", 37, 100, 0, 0, {5, 37, 19, 74, 74}},
        {"no more than 700 dots", 1000, 300, 0, 0, {5, 350, 175, 700, 700}},
        {"one free row", 80, 7, 0, 0, {5, 2, 1, 4, 4}},
        {"no free row", 80, 6, 0, 0, {}},
        // 324 pixels high: 648 / 9 dots wide, 1296 / 18 high.
        {"9 x 18 cells", 80, 24, 9, 18, {5, 36, 18, 72, 72}},
        // 240 pixels wide: 60 dots wide, 960 / 13 = 73 high.
        {"8 x 13 cells, narrow", 30, 70, 8, 13, {5, 30, 19, 60, 73}},
        // 54 × 14 = 756 pixels high: 1512 / 7 dots wide, 3024 / 14 high.
        {"7 x 14 cells", 200, 60, 7, 14, {5, 108, 54, 216, 216}},
        // 175 cells' height of 2 pixels (700 dots) = 350 pixels: 350 / 2 dots wide.
        {"flat cells: 700 dots high", 400, 400, 4, 2, {5, 88, 175, 175, 700}},
    };
    for (const LayoutCase& c : cases) {
        const ReferenceCellLayout got =
            ReferenceCellLayoutFor(c.columns, c.rows, c.cellWidth, c.cellHeight);
        EXPECT_EQ(got.top, c.layout.top) << c.what;
        EXPECT_EQ(got.columns, c.layout.columns) << c.what;
        EXPECT_EQ(got.rows, c.layout.rows) << c.what;
        EXPECT_EQ(got.dots, c.layout.dots) << c.what;
        EXPECT_EQ(got.dotsHigh, c.layout.dotsHigh) << c.what;
    }
}

// 70 × 70 dots: each covers 10 × 10 pixels, a cell 20 × 40.
TEST(ReferenceCells, DotsInBrailleOrderAndTheColourOfMostPixels) {
    const ReferenceCellLayout layout{5, 35, 18, 70, 70};
    struct DotCase {
        int x, y;
        std::size_t cell;
        std::uint8_t dots;
    };
    const DotCase dots[] = {
        {0, 0, 0, 0x01},  {10, 0, 0, 0x08},  {0, 10, 0, 0x02},       {19, 29, 0, 0x20},
        {0, 30, 0, 0x40}, {19, 39, 0, 0x80}, {20, 40, 35 + 1, 0x01}, {699, 699, 17 * 35 + 34, 0x10},
    };
    for (const DotCase& d : dots) {
        PixelSurface drawing;
        drawing.Set(d.x, d.y, 0x123456);
        const std::vector<ReferenceCell> cells = ReferenceCells(drawing, layout);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const bool here = i == d.cell;
            ASSERT_EQ(cells[i].dots, here ? d.dots : 0) << d.x << ", " << d.y << ": cell " << i;
            ASSERT_EQ(cells[i].colour, here ? 0x123456u : 0u) << d.x << ", " << d.y;
        }
    }

    PixelSurface drawing;
    drawing.Set(100, 100, 0x00FF00); // green comes into use first, elsewhere
    drawing.Set(0, 0, 0x0000FF);
    drawing.Set(1, 1, 0x0000FF);
    drawing.Set(2, 2, 0x00FF00);
    EXPECT_EQ(ReferenceCells(drawing, layout)[0].colour, 0x0000FFu) << "two red against one green";
    EXPECT_EQ(ReferenceCells(drawing, layout)[0].dots, 0x01);
    drawing.Set(3, 3, 0x00FF00);
    EXPECT_EQ(ReferenceCells(drawing, layout)[0].colour, 0x00FF00u) << "a tie: green came first";
}

TEST(ReferenceBlockLayout, BelowTheTextAboveTheLastRowSquareOnTheConsole) {
    const struct {
        const char* what;
        int columns, rows;
        bool half;
        ReferenceBlockLayout layout;
    } cases[] = {
        {"fbcon: 42 free rows of 2 pixels", 128, 48, true, {5, 84, 42, 84, true}},
        {"fbcon: 42 free rows, 64 pixels of 2 cells", 128, 48, false, {5, 84, 42, 42, false}},
        {"vgacon: 19 free rows", 80, 25, true, {5, 38, 19, 38, true}},
        {"vgacon, full blocks", 80, 25, false, {5, 38, 19, 19, false}},
        {"unknown size: 80 x 24", 0, 0, true, {5, 36, 18, 36, true}},
        {"37 columns: a last row of top halves", 37, 100, true, {5, 37, 19, 37, true}},
        {"one column holds no full-block pixel", 1, 24, false, {}},
        {"no free row", 80, 6, true, {}},
        {"no more than 700 pixels", 2000, 400, true, {5, 700, 350, 700, true}},
    };
    for (const auto& c : cases) {
        const ReferenceBlockLayout got = ReferenceBlockLayoutFor(c.columns, c.rows, c.half);
        EXPECT_EQ(got.side, c.layout.side) << c.what;
        if (c.layout.Empty()) {
            continue;
        }
        EXPECT_EQ(got.top, c.layout.top) << c.what;
        EXPECT_EQ(got.columns, c.layout.columns) << c.what;
        EXPECT_EQ(got.rows, c.layout.rows) << c.what;
        EXPECT_EQ(got.half, c.layout.half) << c.what;
    }
}

TEST(ReferenceConsoleColour, TheNearestOfTheConsolesSixteen) {
    const struct {
        std::uint32_t rgb;
        int colour;
    } cases[] = {{0xFFFF00, 11}, {0xFF00FF, 13}, {0xFFFFFF, 15}, {0xC0C0C0, 7},
                 {0x000000, 0},  {0xAA5500, 3},  {0x123456, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReferenceConsoleColour(c.rgb), c.colour) << std::hex << c.rgb;
    }
}

// 70 pixels a side: each covers 10 × 10 drawn ones. With half blocks a cell is 10 drawn pixels
// wide and 20 high; with full blocks a pixel is two cells, each 10 × 10 drawn pixels.
TEST(ReferenceBlockCells, HalvesAndCellsAsDrawnPixelsLandAndTheLastColourInUseWins) {
    const ReferenceBlockLayout half{5, 70, 35, 70, true}, full{5, 140, 70, 70, false};
    const struct {
        const ReferenceBlockLayout& layout;
        int x, y;
        std::vector<std::size_t> cells;
        bool top, bottom;
    } cases[] = {
        {half, 0, 0, {0}, true, false},   {half, 9, 19, {0}, false, true},
        {half, 10, 10, {1}, false, true}, {half, 699, 699, {34 * 70 + 69}, false, true},
        {full, 0, 0, {0, 1}, true, true}, {full, 15, 15, {140 + 2, 140 + 3}, true, true},
    };
    for (const auto& c : cases) {
        PixelSurface drawing;
        drawing.Set(c.x, c.y, 0xFFFF00); // cyan, as 0x00BBGGRR: the console's bright cyan
        const std::vector<ReferenceBlockCell> cells = ReferenceBlockCells(drawing, c.layout);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const bool here = std::find(c.cells.begin(), c.cells.end(), i) != c.cells.end();
            const ReferenceBlockCell want{here && c.top ? 14 : 0, here && c.bottom ? 14 : 0};
            ASSERT_EQ(cells[i], want) << c.x << ", " << c.y << ": cell " << i;
        }
    }

    PixelSurface drawing;
    drawing.Set(100, 100, 0xFFFFFF); // white comes into use first, elsewhere
    drawing.Set(0, 0, 0x00FFFF);     // yellow on top
    drawing.Set(0, 10, 0xFFFFFF);    // white below, drawn later
    EXPECT_EQ(ReferenceBlockCells(drawing, half)[0], (ReferenceBlockCell{11, 11}))
        << "yellow came into use last: both halves in bright yellow";
}

} // namespace
