// The text-cell picture: where it goes, which dots and colours its cells get, and that frames
// send only what changed yet leave the screen showing the whole picture.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CellScreen.h"
#include "ReferencePicture.h"
#include "RunPicture.h"
#include "Sequences.h"
#include "picture/CellPicture.h"
#include "screen/DeviceContext.h"
#include "screen/TextCells.h"
#include "terminal/Colours.h"

using namespace kurvalina;

namespace {

// The surface's size where the program does not size the window.
constexpr PixelSize kDrawn = {PixelSurface::kDefaultWidth, PixelSurface::kDefaultHeight};

using Layout = CellPicture::Layout;

// One window size in cells and the layout it must give. Layout's fields read top, left, columns,
// rows, dots across, dots high.
struct LayoutCase {
    int columns, rows;
    Layout layout;
};

// A 0 × 0 shape goes to LayoutFor as the cell size, standing for a terminal that did not tell it.
struct CellShape {
    int width, height; // pixels; 0 × 0 where unknown
};

// The cell size is passed as unknown, and the picture then gets as many dots across as down. A
// cell holds 2 × 4 dots. In 80 × 24, five text rows and the last row leave 18 rows, so 18 × 4 = 72
// dots fit down and 160 across; the smaller number wins, giving 72 / 2 = 36 columns. In 30 × 40
// the width decides instead: 60 dots, 15 rows. If either the columns or the rows are 0, the whole
// size falls back to 80 × 24, so 0 × 3 still yields a picture.
TEST(CellPictureLayout, FitsBelowTheTextAndAboveTheLastRow) {
    const LayoutCase cases[] = {
        {80, 24, {5, 0, 36, 18, 72, 72}},
        {0, 0, {5, 0, 36, 18, 72, 72}}, // unknown: 80 × 24
        {80, 0, {5, 0, 36, 18, 72, 72}},
        {122, 57, {5, 0, 102, 51, 204, 204}},
        {30, 40, {5, 0, 30, 15, 60, 60}},
        {37, 100, {5, 0, 37, 19, 74, 74}}, // an odd number of dots leaves half the last column
        {1000, 300, {5, 0, 350, 175, 700, 700}}, // never more dots than pixels
        {80, 7, {5, 0, 2, 1, 4, 4}},
        {1, 24, {5, 0, 1, 1, 2, 2}},
        {80, 6, {}}, // no row left between the text and the last row
        {0, 3, {5, 0, 36, 18, 72, 72}},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(CellPicture::LayoutFor({c.columns, c.rows, 0, 0}, {}, kDrawn), c.layout)
            << c.columns << " × " << c.rows;
    }
}

// The layout as the tests' own plain rule has it, for windows from no cells and one cell up to
// ones where 700 dots set the size, with the cell's size unknown and known (odd, even, tall, flat,
// square).
TEST(CellPictureLayout, MatchesTheReferenceForEveryWindow) {
    const CellShape shapes[] = {{0, 0},  {6, 13},  {9, 18}, {9, 19}, {7, 14},
                                {8, 13}, {12, 12}, {6, 24}, {1, 1},  {11, 3}};
    for (const CellShape& cell : shapes) {
        // Steps of one up to 12 catch the edges where a picture just starts to fit; wider steps
        // then reach 420 columns, 840 dots' worth, well past the 700-dot limit.
        for (int columns = 0; columns <= 420; columns += columns < 12 ? 1 : 17) {
            for (int rows = 0; rows <= 230; rows += rows < 12 ? 1 : 13) {
                const Layout layout = CellPicture::LayoutFor({columns, rows, 0, 0},
                                                             {cell.width, cell.height}, kDrawn);
                const ReferenceCellLayout expected =
                    ReferenceCellLayoutFor(columns, rows, cell.width, cell.height);
                // Two empty layouts count as equal whatever their other fields hold. The reference
                // has no left field, so left is compared with 0 here.
                const bool same = layout.Empty() ? expected.Empty()
                                                 : layout.top == expected.top && layout.left == 0 &&
                                                       layout.columns == expected.columns &&
                                                       layout.rows == expected.rows &&
                                                       layout.dots == expected.dots &&
                                                       layout.dotsHigh == expected.dotsHigh;
                EXPECT_TRUE(same) << columns << " x " << rows << " cells of " << cell.width << " x "
                                  << cell.height << ": " << layout.top << ", " << layout.columns
                                  << " x " << layout.rows << ", " << layout.dots << " x "
                                  << layout.dotsHigh << " dots; expected " << expected.top << ", "
                                  << expected.columns << " x " << expected.rows << ", "
                                  << expected.dots << " x " << expected.dotsHigh;
            }
        }
    }
}

// With the cell's size known, the picture is square on screen (within 5 %) and still fits.
TEST(CellPictureLayout, IsSquareOnScreenWhereTheCellSizeIsKnown) {
    const CellShape shapes[] = {{9, 21}, {9, 18}, {10, 20}, {7, 14}, {8, 13}, {12, 12}, {6, 24}};
    for (const CellShape& cell : shapes) {
        // The first element needs its std::pair spelled out: it fixes the list's element type,
        // which the bare braces after it then take on.
        for (const auto& [columns, rows] : {std::pair{80, 24}, {82, 40}, {200, 60}, {30, 70}}) {
            // The pixel size is the exact product of cells and cell size, so the two sources of
            // the cell's shape agree.
            const WindowSize size{columns, rows, columns * cell.width, rows * cell.height};
            const Layout layout = CellPicture::LayoutFor(size, {cell.width, cell.height}, kDrawn);
            const std::string where = std::to_string(cell.width) + "×" +
                                      std::to_string(cell.height) + " px cells, " +
                                      std::to_string(columns) + " × " + std::to_string(rows);
            ASSERT_FALSE(layout.Empty()) << where;
            // A dot is half a cell wide and a quarter of a cell high. With 9 × 18 cells, 72 × 72
            // dots measure 72 × 9 / 2 = 324 by 72 × 18 / 4 = 324 pixels.
            const double wide = layout.dots * cell.width / 2.0;
            const double high = layout.dotsHigh * cell.height / 4.0;
            EXPECT_NEAR(high / wide, 1.0, 0.05) << where;
            EXPECT_LE(layout.columns, columns) << where;
            EXPECT_LE(layout.top + layout.rows, rows - 1) << where << ": the last row stays free";
            // Both divisions round up, so a partly used cell still counts: 73 dots across take 37
            // columns, 73 down take 19 rows.
            EXPECT_EQ(layout.columns, (layout.dots + 1) / 2);
            EXPECT_EQ(layout.rows, (layout.dotsHigh + 3) / 4);
            EXPECT_LE(std::max(layout.dots, layout.dotsHigh), 700) << where;
            // As large as fits: one more cell each way would not.
            const double room =
                std::min(columns * cell.width, (rows - CellPicture::kTextRows - 1) * cell.height);
            // One side within a cell of the limit is enough, as the picture has to stay square.
            // The last condition excuses a picture held back by the dot limit and not by the
            // window.
            EXPECT_TRUE(wide + cell.width > room || high + cell.height > room ||
                        std::max(layout.dots, layout.dotsHigh) >= 699)
                << where << " could hold more";
        }
    }
}

// Surface colours are 0x00BBGGRR while the replayed screen reports 0xRRGGBB, so yellow goes in as
// 0x00FFFF and comes out as 0xFFFF00. Pixels 100 and 200 fall in dots 10 and 20, hence columns 5
// and 10.
TEST(CellPictureColours, InsideGnuScreenThePalettesExactColours) {
    PixelSurface surface;
    surface.Set(0, 0, 0x00FFFF);
    surface.Set(100, 0, 0xFF00FF);
    surface.Set(200, 0, 0xFFFFFF);
    CellPicture picture(ColourDepth::Palette);
    std::string out;
    picture.Encode(surface, {5, 0, 35, 18, 70, 70}, out);
    // 38;2 and 48;2 introduce 24-bit foreground and background colours; palette output has to do
    // without both.
    EXPECT_EQ(out.find("38;2"), std::string::npos);
    EXPECT_EQ(out.find("48;2"), std::string::npos);
    const CellScreen screen = ReplayCells(out, 40, 24);
    // An escape sequence the replay does not understand would be listed here, and the checks below
    // would then prove little.
    EXPECT_EQ(screen.unknown, std::vector<std::string>{});
    EXPECT_EQ(screen.At(5, 0).foreground, 0xFFFF00u);
    EXPECT_EQ(screen.At(5, 5).foreground, 0xFF00FFu);
    EXPECT_EQ(screen.At(5, 10).foreground, 0xFFFFFFu);
    EXPECT_EQ(screen.At(6, 3).background, 0x000000u);
    // The 2 is the length of "\0338", the escape that restores the saved cursor; the text's
    // colours must come right before it.
    EXPECT_EQ(out.substr(out.size() - kPaletteTextColours.size() - 2),
              std::string(kPaletteTextColours) + "\0338");
}

// 70 × 70 dots: every dot covers 10 × 10 pixels, 35 × 18 cells.
class CellPictureOf70Dots : public testing::Test {
  protected:
    const Layout layout_{5, 0, 35, 18, 70, 70};
    PixelSurface surface_;
    std::vector<CellPicture::Cell> cells_;
    std::vector<std::uint32_t> counts_;

    // Recomputes the whole picture on each call and returns a reference into cells_, so use the
    // result before calling again. Cells lie row by row: row 1, column 1 is at index 36.
    const CellPicture::Cell& Compute(int row, int column) {
        CellPicture::Compute(surface_, layout_, cells_, counts_);
        return cells_[static_cast<std::size_t>(row) * layout_.columns + column];
    }
};

// Down the left half of a cell the bits are 0x01, 0x02, 0x04, 0x40, down the right half 0x08,
// 0x10, 0x20, 0x80. Pixel (350, 350) is in dot (35, 35): column 35 / 2 = 17, row 35 / 4 = 8, with
// remainders 1 and 3, so the bottom right bit, 0x80.
TEST_F(CellPictureOf70Dots, EachPixelLightsTheBrailleDotThatCoversIt) {
    struct DotCase {
        int x, y, row, column;
        std::uint8_t dots;
    };
    const DotCase cases[] = {
        {0, 0, 0, 0, 0x01},       {9, 9, 0, 0, 0x01},      {10, 0, 0, 0, 0x08},
        {0, 10, 0, 0, 0x02},      {0, 20, 0, 0, 0x04},     {15, 25, 0, 0, 0x20},
        {0, 30, 0, 0, 0x40},      {19, 39, 0, 0, 0x80},    {20, 40, 1, 1, 0x01},
        {699, 699, 17, 34, 0x10}, {350, 350, 8, 17, 0x80},
    };
    for (const DotCase& c : cases) {
        // Without this the pixels of earlier cases would stay lit. The cell buffers are
        // deliberately not emptied: Compute has to overwrite what the last case left in them.
        surface_.Clear();
        surface_.Set(c.x, c.y, 0xffffff);
        CellPicture::Compute(surface_, layout_, cells_, counts_);
        // Every cell is looked at, not just the expected one, so a dot that also spills into a
        // neighbour fails.
        for (int r = 0; r < layout_.rows; ++r) {
            for (int col = 0; col < layout_.columns; ++col) {
                const CellPicture::Cell& cell =
                    cells_[static_cast<std::size_t>(r) * layout_.columns + col];
                const bool here = r == c.row && col == c.column;
                EXPECT_EQ(cell.dots, here ? c.dots : 0)
                    << "pixel (" << c.x << ", " << c.y << "), cell " << r << ", " << col;
                EXPECT_EQ(cell.colour, here ? 0xffffffu : 0u);
            }
        }
    }
}

// Cell (0, 0) covers pixels 0 to 19 across and 0 to 39 down. Pixels are what count for the colour,
// not dots: the three red ones share a single dot, the two green ones light two, and red still
// wins.
TEST_F(CellPictureOf70Dots, ACellTakesTheColourOfMostOfItsPixels) {
    surface_.Set(100, 100, 0x00ff00); // drawn first, elsewhere: green is palette entry 1
    surface_.Set(0, 0, 0x0000ff);
    surface_.Set(1, 0, 0x0000ff);
    surface_.Set(2, 0, 0x0000ff);
    surface_.Set(0, 39, 0x00ff00);
    surface_.Set(19, 39, 0x00ff00);
    EXPECT_EQ(Compute(0, 0).colour, 0x0000ffu) << "three red pixels against two green";
    EXPECT_EQ(Compute(0, 0).dots, 0x01 | 0x40 | 0x80);

    // This lands in a dot that is already lit, so the count becomes three to three while the
    // cell's dots stay the same. The next pixel breaks the tie at four to three.
    surface_.Set(18, 38, 0x00ff00);
    EXPECT_EQ(Compute(0, 0).colour, 0x00ff00u) << "a tie goes to the colour drawn first";
    surface_.Set(17, 37, 0x00ff00);
    EXPECT_EQ(Compute(0, 0).colour, 0x00ff00u);
}

// A line one pixel high fills a tenth of each dot it crosses, so a dot must light for any pixel
// set in it; sampling one pixel per dot could lose the line. Row 355 is dot row 35, the fourth of
// cell row 8, hence the two bottom bits.
TEST_F(CellPictureOf70Dots, AThinLineSurvivesScalingDown) {
    for (int x = 0; x < 700; ++x) {
        surface_.Set(x, 355, 0x00ffff);
    }
    CellPicture::Compute(surface_, layout_, cells_, counts_);
    for (int c = 0; c < layout_.columns; ++c) {
        EXPECT_EQ(cells_[8 * layout_.columns + c].dots, 0x40 | 0x80) << "column " << c;
    }
}

// Returns the surface by value, since the context it was drawn in ends with this function.
PixelSurface RunDrawing() {
    DeviceContext dc;
    DrawRun(dc);
    return dc.surface;
}

// Every cell's dots and colour against the tests' own plain braille rule, for the layouts of
// windows small and large, dots odd and even, wider than high and back, and one dot.
TEST(CellPictureCells, MatchTheReferenceForEveryLayout) {
    struct DrawingCase {
        const char* what;
        PixelSurface surface;
    };
    const DrawingCase drawings[] = {{"the run's picture", RunDrawing()},
                                    {"scattered pixels", ScatteredDrawing()}};
    // Fields are top, columns, rows, dots across, dots high. With 349 dots the 700 pixels do not
    // divide evenly, so dots cover different numbers of pixels; with 700 each dot is one pixel.
    const ReferenceCellLayout layouts[] = {
        {5, 1, 1, 1, 1},        {5, 1, 1, 2, 4},        {5, 2, 2, 3, 5},
        {5, 36, 18, 72, 72},    {5, 37, 19, 74, 74},    {5, 30, 19, 60, 73},
        {5, 18, 36, 36, 143},   {5, 175, 88, 349, 351}, {5, 350, 175, 700, 700},
        {5, 350, 88, 700, 350},
    };
    for (const DrawingCase& drawing : drawings) {
        for (const ReferenceCellLayout& l : layouts) {
            SCOPED_TRACE(std::string(drawing.what) + ", " + std::to_string(l.dots) + " x " +
                         std::to_string(l.dotsHigh) + " dots");
            std::vector<CellPicture::Cell> cells;
            std::vector<std::uint32_t> counts;
            CellPicture::Compute(drawing.surface, {l.top, 0, l.columns, l.rows, l.dots, l.dotsHigh},
                                 cells, counts);
            const std::vector<ReferenceCell> expected = ReferenceCells(drawing.surface, l);
            // Both lists are indexed together below, so a difference in length has to stop the
            // test here.
            ASSERT_EQ(cells.size(), expected.size());
            int wrong = 0;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // The count goes up for each wrong cell, but only the first three are described,
                // which keeps a thoroughly wrong layout from flooding the log.
                if ((cells[i].dots != expected[i].dots || cells[i].colour != expected[i].colour) &&
                    ++wrong <= 3) {
                    ADD_FAILURE() << "cell " << i / l.columns << ", " << i % l.columns << ": dots "
                                  << std::hex << int(cells[i].dots) << " in " << cells[i].colour
                                  << ", expected " << int(expected[i].dots) << " in "
                                  << expected[i].colour;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Braille characters, U+2800 to U+28FF, are E2 followed by A0 to A3 and one more byte in UTF-8.
// The second byte tells them from other characters that start with E2. Should E2 come last, out[i
// + 1] is the string's closing null and does not count.
std::size_t CountBraille(const std::string& out) {
    std::size_t n = 0;
    for (std::size_t i = out.find("\xe2"); i != std::string::npos; i = out.find("\xe2", i + 1)) {
        n += static_cast<unsigned char>(out[i + 1]) >= 0xa0 &&
             static_cast<unsigned char>(out[i + 1]) <= 0xa3;
    }
    return n;
}

TEST_F(CellPictureOf70Dots, FramesSendOnlyTheCellsThatChanged) {
    CellPicture picture;
    std::string out;
    picture.Encode(surface_, layout_, out);
    EXPECT_EQ(CountBraille(out), 35u * 18u) << "the first frame paints the whole black area";
    // rfind from position 0 can match only at the start, so this checks the prefix: save the
    // cursor, reset, black background.
    EXPECT_EQ(out.rfind("\0337\033[0m\033[48;2;0;0;0m", 0), 0u);
    const std::string ending = std::string(kTextColours) + "\0338"; // the text's colours back
    // Guards the subtractions below, which would wrap round on a shorter string.
    ASSERT_GT(out.size(), ending.size());
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
    EXPECT_EQ(Occurrences(out.substr(0, out.size() - ending.size()), "38;2;"), 0u)
        << "blank cells need no colour";

    // Encode appends to the string, so it has to be emptied before each frame that is examined
    // alone.
    out.clear();
    picture.Encode(surface_, layout_, out);
    EXPECT_EQ(out, "") << "nothing changed";

    // Two neighbouring cells in one colour, one further on in another.
    surface_.Set(25, 45, 0xff8000);
    // At y = 45 the dots are in picture row 1; x = 25, 45 and 605 give columns 1, 2 and 30. The
    // first two cells touch, so two cursor moves serve all three.
    surface_.Set(45, 45, 0xff8000);
    surface_.Set(605, 45, 0x0000ff);
    out.clear();
    picture.Encode(surface_, layout_, out);
    EXPECT_EQ(CountBraille(out), 3u);
    EXPECT_EQ(Occurrences(out, "\033[7;2H"), 1u) << "picture row 1 is screen row 7 (1-based)";
    EXPECT_EQ(Occurrences(out, "H"), 2u) << "the neighbour follows without a cursor move";
    // 0xff8000 is blue 255, green 128, red 0, and the escape wants red first.
    EXPECT_EQ(Occurrences(out, "\033[38;2;0;128;255m"), 1u) << "one colour escape for both";
    EXPECT_EQ(Occurrences(out, "\033[38;2;255;0;0m"), 1u);
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending);

    out.clear();
    // The surface is unchanged since the last frame, so whatever is sent now comes from forgetting
    // alone.
    picture.Forget();
    picture.Encode(surface_, layout_, out);
    EXPECT_EQ(CountBraille(out), 35u * 18u) << "after Forget everything goes again";

    out.clear();
    const Layout smaller{5, 0, 20, 10, 40, 40};
    picture.Encode(surface_, smaller, out);
    EXPECT_EQ(CountBraille(out), 20u * 10u) << "a new layout sends every cell";
}

// Frames replayed one after the other leave the screen showing exactly the current picture.
TEST_F(CellPictureOf70Dots, TheScreenAddsUpToThePicture) {
    // One picture serves all twelve frames, since each frame builds on what it remembers having
    // sent.
    CellPicture picture;
    std::string out;
    // The fixed seed keeps runs repeatable. The order in which a compiler evaluates the three
    // random() arguments below may differ, which does no harm: the expectation is computed from
    // the surface itself.
    std::mt19937 random(3);
    const std::uint32_t colours[] = {0x00ffff, 0xff00ff, 0xffffff, 0x123456};
    for (int frame = 0; frame < 12; ++frame) {
        for (int i = 0; i < 40; ++i) {
            surface_.Set(static_cast<int>(random() % 700), static_cast<int>(random() % 700),
                         colours[random() % 4]);
        }
        // The frames pile up in one string and are replayed in one go, so a changed cell that a
        // later frame left out would show its old content.
        picture.Encode(surface_, layout_, out);
    }
    const CellScreen screen = ReplayCells(out, 40, 24);
    EXPECT_EQ(screen.unknown, std::vector<std::string>{});
    EXPECT_EQ(screen.scrolled, 0);
    const std::vector<ReferenceCell> expected = ReferenceCells(surface_, {5, 35, 18, 70, 70});
    for (int r = 0; r < layout_.rows; ++r) {
        for (int c = 0; c < layout_.columns; ++c) {
            const ReferenceCell& want = expected[static_cast<std::size_t>(r) * layout_.columns + c];
            const CellScreen::Cell& shown = screen.At(layout_.top + r, c);
            ASSERT_EQ(shown.text.size(), 3u);
            // Takes the dot bits back out of the UTF-8 bytes: two from the second, six from the
            // third. A3 81 gives 3 × 64 + 1 = 0xC1.
            const int dots = ((shown.text[1] & 0x03) << 6) | (shown.text[2] & 0x3f);
            EXPECT_EQ(dots, want.dots) << "cell " << r << ", " << c;
            EXPECT_EQ(shown.background, 0u);
            // A blank cell is sent without a colour of its own, so its foreground may be left over
            // from the cell before.
            if (want.dots != 0) {
                // Swaps the red and blue bytes: 0x123456 becomes 0x563412.
                const std::uint32_t rgb = ((want.colour & 0xff) << 16) | (want.colour & 0xff00) |
                                          ((want.colour >> 16) & 0xff);
                EXPECT_EQ(shown.foreground, rgb) << "cell " << r << ", " << c;
            }
        }
    }
    EXPECT_EQ(screen.At(0, 0).text, " ") << "the rows above stay as they were";
    EXPECT_EQ(screen.At(0, 0).background, CellScreen::kDefault);
}

} // namespace
