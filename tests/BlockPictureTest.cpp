// The block-cell picture for the Linux console: where it goes, which blocks and colours its
// cells get, and that frames send only what changed yet leave the screen showing the whole
// picture, read back by the tests' own decoder and compared with their own reference.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "BlockScreen.h"
#include "CellScreen.h"
#include "ReferencePicture.h"
#include "RunPicture.h"
#include "Sequences.h"
#include "picture/BlockPicture.h"
#include "screen/DeviceContext.h"
#include "terminal/Colours.h"

using namespace kurvalina;

namespace {

// The surface's size where the program does not size the window.
constexpr PixelSize kDrawn = {PixelSurface::kDefaultWidth, PixelSurface::kDefaultHeight};

using Layout = BlockPicture::Layout;
using Glyph = BlockPicture::Glyph;

Layout FromReference(const ReferenceBlockLayout& l) {
    return {l.top,
            0,
            l.columns,
            l.rows,
            {l.side, l.side},
            l.half ? CellGlyphs::HalfBlocks : CellGlyphs::FullBlocks};
}

// Cells of the screen that do not show the reference's block picture; the first few reported.
int WrongCells(const CellScreen& screen, const ReferenceBlockLayout& layout,
               const PixelSurface& drawing) {
    const BlockScreen shown = ReadBlocks(screen, layout.top, 0, layout.columns, layout.rows);
    EXPECT_EQ(shown.others, std::vector<std::string>{});
    const std::vector<ReferenceBlockCell> expected = ReferenceBlockCells(drawing, layout);
    int wrong = 0;
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < layout.columns; ++c) {
            const ReferenceBlockCell& want =
                expected[static_cast<std::size_t>(r) * layout.columns + c];
            const BlockScreen::Halves& got = shown.At(r, c);
            if ((got.top != kConsoleColours[want.top] ||
                 got.bottom != kConsoleColours[want.bottom]) &&
                ++wrong <= 3) {
                ADD_FAILURE() << "cell " << r << ", " << c << " shows " << std::hex << got.top
                              << " over " << got.bottom << ", expected "
                              << kConsoleColours[want.top] << " over "
                              << kConsoleColours[want.bottom];
            }
        }
    }
    return wrong;
}

TEST(BlockPictureLayout, FitsBelowTheTextSquareOnTheConsolesCells) {
    const struct {
        int columns, rows;
        CellGlyphs glyphs;
        Layout layout;
    } cases[] = {
        // fbcon at 1024 × 768: 42 rows below the text; 84 half-block pixels, 42 full ones.
        {128, 48, CellGlyphs::HalfBlocks, {5, 0, 84, 42, {84, 84}, CellGlyphs::HalfBlocks}},
        {128, 48, CellGlyphs::FullBlocks, {5, 0, 84, 42, {42, 42}, CellGlyphs::FullBlocks}},
        // vgacon: 19 rows below the text.
        {80, 25, CellGlyphs::HalfBlocks, {5, 0, 38, 19, {38, 38}, CellGlyphs::HalfBlocks}},
        {80, 25, CellGlyphs::FullBlocks, {5, 0, 38, 19, {19, 19}, CellGlyphs::FullBlocks}},
        {0, 0, CellGlyphs::HalfBlocks, {5, 0, 36, 18, {36, 36}, CellGlyphs::HalfBlocks}}, // 80 × 24
        // Narrow: the columns set the side; an odd side leaves a last row of top pixels.
        {37, 100, CellGlyphs::HalfBlocks, {5, 0, 37, 19, {37, 37}, CellGlyphs::HalfBlocks}},
        {37, 100, CellGlyphs::FullBlocks, {5, 0, 36, 18, {18, 18}, CellGlyphs::FullBlocks}},
        {1, 24, CellGlyphs::HalfBlocks, {5, 0, 1, 1, {1, 1}, CellGlyphs::HalfBlocks}},
        {1, 24, CellGlyphs::FullBlocks, {}}, // no room for a pixel two cells wide
        {80, 6, CellGlyphs::HalfBlocks, {}}, // no row between the text and the last row
        {80, 7, CellGlyphs::FullBlocks, {5, 0, 2, 1, {1, 1}, CellGlyphs::FullBlocks}},
        // Never more pixels than the drawing has.
        {2000, 400, CellGlyphs::HalfBlocks, {5, 0, 700, 350, {700, 700}, CellGlyphs::HalfBlocks}},
        {2000, 800, CellGlyphs::FullBlocks, {5, 0, 1400, 700, {700, 700}, CellGlyphs::FullBlocks}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BlockPicture::LayoutFor({c.columns, c.rows, 0, 0}, c.glyphs, kDrawn), c.layout)
            << c.columns << " × " << c.rows << (c.glyphs == CellGlyphs::HalfBlocks ? " half" : "");
    }
}

// The layout as the tests' own plain rule has it, for windows from none and one cell up to ones
// where 700 pixels set the size.
TEST(BlockPictureLayout, MatchesTheReferenceForEveryWindow) {
    for (const bool half : {true, false}) {
        for (int columns = 0; columns <= 1500; columns += columns < 12 ? 1 : 37) {
            for (int rows = 0; rows <= 760; rows += rows < 12 ? 1 : 29) {
                const Layout layout = BlockPicture::LayoutFor(
                    {columns, rows, 0, 0}, half ? CellGlyphs::HalfBlocks : CellGlyphs::FullBlocks,
                    kDrawn);
                const ReferenceBlockLayout expected = ReferenceBlockLayoutFor(columns, rows, half);
                const Layout want = expected.Empty() ? Layout{} : FromReference(expected);
                EXPECT_EQ(layout, want) << columns << " x " << rows << (half ? " half" : " full")
                                        << ": " << layout.columns << " x " << layout.rows
                                        << " cells, side " << layout.pixels.width;
            }
        }
    }
}

PixelSurface RunDrawing() {
    DeviceContext dc;
    DrawRun(dc);
    return dc.surface;
}

// The whole picture in one frame, replayed on a screen and read back, against the tests' own
// block rule, for the windows of both console drivers and windows small and large, in both kinds
// of blocks.
TEST(BlockPictureCells, ShowTheReferencePictureForEveryLayout) {
    struct DrawingCase {
        const char* what;
        PixelSurface surface;
    };
    const DrawingCase drawings[] = {{"the run's picture", RunDrawing()},
                                    {"scattered pixels", ScatteredDrawing()}};
    const struct {
        int columns, rows;
    } windows[] = {{128, 48}, {80, 25}, {1, 7}, {3, 8}, {37, 100}, {700, 360}, {1400, 300}};
    for (const DrawingCase& drawing : drawings) {
        for (const auto& window : windows) {
            for (const bool half : {true, false}) {
                const ReferenceBlockLayout layout =
                    ReferenceBlockLayoutFor(window.columns, window.rows, half);
                if (layout.Empty()) {
                    continue;
                }
                SCOPED_TRACE(std::string(drawing.what) + ", " + std::to_string(window.columns) +
                             " x " + std::to_string(window.rows) + (half ? ", half" : ", full"));
                BlockPicture picture(ColourDepth::Console);
                std::string out;
                picture.Encode(drawing.surface, FromReference(layout), out);
                const CellScreen screen = ReplayCells(out, window.columns, window.rows);
                EXPECT_EQ(screen.unknown, std::vector<std::string>{});
                EXPECT_EQ(screen.scrolled, 0);
                EXPECT_EQ(WrongCells(screen, layout, drawing.surface), 0);
            }
        }
    }
}

// 70 × 41 cells: 35 rows below the text, a picture of 70 × 70 half blocks, each pixel of it
// 10 × 10 drawn pixels; cell (0, 0) holds drawn rows 0–9 on top and 10–19 below.
TEST(BlockPictureCells, ACellsTwoHalvesTakeTheColourThatCameIntoUseLast) {
    constexpr std::uint32_t kYellow = 0x00FFFF, kMagenta = 0xFF00FF, kWhite = 0xFFFFFF;
    const struct {
        const char* what;
        std::vector<std::uint32_t> first; // set far from the cell first, in this order
        std::uint32_t top, bottom;        // drawn at (5, 5) and (5, 15); 0: not drawn
        Glyph glyph;
        std::uint32_t colour;
    } cases[] = {
        {"the top alone", {}, kYellow, 0, Glyph::Upper, kYellow},
        {"the bottom alone", {}, 0, kMagenta, Glyph::Lower, kMagenta},
        {"both in one colour", {}, kWhite, kWhite, Glyph::Full, kWhite},
        {"white came into use after yellow",
         {kYellow, kWhite},
         kYellow,
         kWhite,
         Glyph::Full,
         kWhite},
        {"on either half", {kYellow, kWhite}, kWhite, kYellow, Glyph::Full, kWhite},
        {"yellow came into use after white",
         {kWhite, kYellow},
         kWhite,
         kYellow,
         Glyph::Full,
         kYellow},
        {"magenta over yellow",
         {kYellow, kMagenta, kWhite},
         kMagenta,
         kYellow,
         Glyph::Full,
         kMagenta},
    };
    const Layout layout = BlockPicture::LayoutFor({70, 41, 0, 0}, CellGlyphs::HalfBlocks, kDrawn);
    ASSERT_EQ(layout, (Layout{5, 0, 70, 35, {70, 70}, CellGlyphs::HalfBlocks}));
    for (const auto& c : cases) {
        PixelSurface surface;
        int x = 600;
        for (const std::uint32_t colour : c.first) {
            surface.Set(x, 600, colour);
            x += 20;
        }
        if (c.top != 0) {
            surface.Set(5, 5, c.top);
        }
        if (c.bottom != 0) {
            surface.Set(5, 15, c.bottom);
        }
        PixelSurface fitted(0, 0);
        std::vector<BlockPicture::Cell> cells;
        BlockPicture::Compute(surface, layout, fitted, cells);
        EXPECT_EQ(cells[0].glyph, c.glyph) << c.what;
        EXPECT_EQ(cells[0].colour, c.colour) << c.what;
        EXPECT_EQ(cells[1].glyph, Glyph::Blank) << c.what;
        EXPECT_EQ(cells[static_cast<std::size_t>(layout.columns)].glyph, Glyph::Blank) << c.what;
    }
}

// With full blocks a pixel is two cells side by side, both █ in its colour.
TEST(BlockPictureCells, AFullBlockPixelTakesTwoCells) {
    const Layout layout = BlockPicture::LayoutFor({140, 41, 0, 0}, CellGlyphs::FullBlocks, kDrawn);
    ASSERT_EQ(layout, (Layout{5, 0, 70, 35, {35, 35}, CellGlyphs::FullBlocks}));
    PixelSurface surface;
    surface.Set(20, 0, 0xFF00FF); // picture pixel (1, 0): cells 2 and 3 of row 0
    PixelSurface fitted(0, 0);
    std::vector<BlockPicture::Cell> cells;
    BlockPicture::Compute(surface, layout, fitted, cells);
    for (int c = 0; c < 6; ++c) {
        const bool lit = c == 2 || c == 3;
        EXPECT_EQ(cells[static_cast<std::size_t>(c)].glyph, lit ? Glyph::Full : Glyph::Blank) << c;
        EXPECT_EQ(cells[static_cast<std::size_t>(c)].colour, lit ? 0xFF00FFu : 0u) << c;
    }
}

class BlockPictureFrames : public testing::Test {
  protected:
    const Layout layout_ = BlockPicture::LayoutFor({70, 41, 0, 0}, CellGlyphs::HalfBlocks, kDrawn);
    PixelSurface surface_;
};

TEST_F(BlockPictureFrames, SendOnlyTheCellsThatChangedInTheConsolesColoursOnBlack) {
    BlockPicture picture(ColourDepth::Console);
    std::string out;
    picture.Encode(surface_, layout_, out);
    EXPECT_EQ(Occurrences(out, " "), 70u * 35u) << "the first frame paints the whole black area";
    EXPECT_EQ(out.rfind("\0337\033[0m\033[40m", 0), 0u);
    const std::string ending = std::string(kConsoleTextColours) + "\0338";
    ASSERT_GT(out.size(), ending.size());
    EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
    EXPECT_EQ(Occurrences(out.substr(0, out.size() - ending.size()), "m"), 2u)
        << "blank cells need no colour";

    out.clear();
    picture.Encode(surface_, layout_, out);
    EXPECT_EQ(out, "") << "nothing changed";

    // Two neighbouring cells in one colour, one further on in another.
    surface_.Set(15, 25, 0x00FFFF);
    surface_.Set(25, 25, 0x00FFFF);
    surface_.Set(605, 35, 0xFF00FF);
    out.clear();
    picture.Encode(surface_, layout_, out);
    EXPECT_EQ(Occurrences(out, "\xe2\x96\x80"), 2u) << "top halves of picture row 2";
    EXPECT_EQ(Occurrences(out, "\xe2\x96\x84"), 1u) << "the bottom half of picture row 3";
    EXPECT_EQ(Occurrences(out, "\033[7;2H"), 1u) << "cell row 1 is screen row 7 (1-based)";
    EXPECT_EQ(Occurrences(out, "H"), 2u) << "the neighbour follows without a cursor move";
    EXPECT_EQ(Occurrences(out, "\033[93m"), 1u) << "bright yellow, once for both";
    EXPECT_EQ(Occurrences(out, "\033[95m"), 1u) << "bright magenta";
    EXPECT_EQ(out.find("38;"), std::string::npos);
    EXPECT_EQ(out.find("48;"), std::string::npos);

    out.clear();
    picture.Forget();
    picture.Encode(surface_, layout_, out);
    EXPECT_EQ(Occurrences(out, "H"), 35u) << "after Forget every row goes again";

    out.clear();
    picture.Encode(surface_,
                   BlockPicture::LayoutFor({40, 41, 0, 0}, CellGlyphs::HalfBlocks, kDrawn), out);
    EXPECT_EQ(Occurrences(out, "H"), 20u) << "a new layout sends every cell";
}

// Frames replayed one after the other leave the screen showing exactly the current picture, on
// black, with no erase that could leave a colour behind.
TEST_F(BlockPictureFrames, TheScreenAddsUpToThePicture) {
    for (const bool half : {true, false}) {
        const ReferenceBlockLayout reference = ReferenceBlockLayoutFor(70, 41, half);
        BlockPicture picture(ColourDepth::Console);
        surface_.Clear();
        std::string out;
        std::mt19937 random(3);
        const std::uint32_t colours[] = {0x00ffff, 0xff00ff, 0xffffff, 0x123456};
        for (int frame = 0; frame < 12; ++frame) {
            for (int i = 0; i < 40; ++i) {
                surface_.Set(static_cast<int>(random() % 700), static_cast<int>(random() % 700),
                             colours[random() % 4]);
            }
            picture.Encode(surface_, FromReference(reference), out);
        }
        const CellScreen screen = ReplayCells(out, 70, 41);
        EXPECT_EQ(screen.unknown, std::vector<std::string>{});
        EXPECT_EQ(WrongCells(screen, reference, surface_), 0) << (half ? "half" : "full");
        for (int r = reference.top; r < reference.top + reference.rows; ++r) {
            for (int c = 0; c < reference.columns; ++c) {
                EXPECT_EQ(screen.At(r, c).background, 0u) << r << ", " << c;
            }
        }
        EXPECT_EQ(screen.At(0, 0).background, CellScreen::kDefault) << "the text rows stay";
        for (const char* erase : {"J", "K", "X"}) {
            EXPECT_EQ(out.find(erase), std::string::npos) << erase;
        }
    }
}

} // namespace
