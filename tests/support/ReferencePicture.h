#ifndef KURVALINA_TESTS_REFERENCE_PICTURE_H
#define KURVALINA_TESTS_REFERENCE_PICTURE_H

// What a window should show of the 700 × 700 drawing, worked out here the plainest way from the
// rules the program promises, so the tests never take the program's own scaling as the truth.
// Slow and simple on purpose.

#include <cstdint>
#include <vector>

#include "picture/PixelSurface.h"

namespace kurvalina {

// The side of the square pixel picture in a window of columns × rows cells of cellWidth ×
// cellHeight pixels: all of the room above the last row (writing there could scroll), but no
// more than the 700 pixels drawn. 0 where the last row is all there is.
int ReferenceSide(int columns, int rows, int cellWidth, int cellHeight);

// A picture of 0xRRGGBB pixels, row by row.
struct ReferenceImage {
    // Where nothing drawn lands; black on the screen.
    static constexpr std::uint32_t kNothing = 0xFF000000;

    int side = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * side + x]; }
    // As the screen shows it: black where nothing is drawn.
    std::uint32_t Shown(int x, int y) const {
        const std::uint32_t pixel = At(x, y);
        return pixel == kNothing ? 0x000000u : pixel;
    }
};

// The drawing scaled to side × side (1–700; nothing for 0): drawn pixel (x, y) lands on
// (x · side / 700, y · side / 700), rounded down. Where several drawn pixels land on one, the one
// whose colour came into use last wins (the drawing's palette lists its colours in the order they
// came into use): in the run's picture the white curves over the magenta axis over the yellow one.
ReferenceImage ReferenceFit(const PixelSurface& drawing, int side);

// Where the braille picture goes, in cells, and how many dots it has each way.
struct ReferenceCellLayout {
    int top = 0, columns = 0, rows = 0; // at the left edge
    int dots = 0, dotsHigh = 0;
    bool Empty() const { return dots == 0; }
};

// The braille picture in a window of columns × rows cells (80 × 24 where either is unknown, 0):
// below the five rows the run's text uses, above the last row, as large as fits there and square
// on the screen (a dot is half a cell wide and a quarter of one high; with the cell's size in
// pixels unknown, 0, a dot counts as square), but never more than 700 dots either way.
ReferenceCellLayout ReferenceCellLayoutFor(int columns, int rows, int cellWidth = 0,
                                           int cellHeight = 0);

// One braille cell: its lit dots as the offset from U+2800, and its colour (0x00BBGGRR, 0 where
// no dot is lit).
struct ReferenceCell {
    std::uint8_t dots = 0;
    std::uint32_t colour = 0;
};

// The drawing as cells of 2 × 4 dots, row by row: drawn pixel (x, y) lights dot
// (x · dots / 700, y · dotsHigh / 700); a cell takes the colour most of the drawn pixels that
// light its dots have, the one that came into use first on a tie.
std::vector<ReferenceCell> ReferenceCells(const PixelSurface& drawing,
                                          const ReferenceCellLayout& layout);

// The Linux console's default palette, 0xRRGGBB by its colour numbers: 0–7 as SGR 30–37 (and
// 40–47) set them, 8–15 as SGR 90–97 do.
inline constexpr std::uint32_t kConsoleColours[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

// The number of the console colour nearest to 0xRRGGBB (least squared distance; the lower number
// on a tie).
int ReferenceConsoleColour(std::uint32_t rgb);

// Where the block picture goes, in cells, and its side in pixels.
struct ReferenceBlockLayout {
    int top = 0, columns = 0, rows = 0; // at the left edge
    int side = 0;
    bool half = false; // half blocks, two pixels a cell; else full blocks, a pixel two cells wide
    bool Empty() const { return side == 0; }
};

// The block picture in a window of columns × rows cells (80 × 24 where either is unknown, 0):
// below the five rows the run's text uses, above the last row, as large as fits there and square
// on a screen whose cells are twice as tall as wide: a half-block pixel is a cell wide and half a
// cell high, a full-block pixel two cells wide and one high. Never more than 700 pixels a side.
ReferenceBlockLayout ReferenceBlockLayoutFor(int columns, int rows, bool half);

// One block cell as the console shows it: the colour numbers of its top and bottom halves.
struct ReferenceBlockCell {
    int top = 0, bottom = 0;
    bool operator==(const ReferenceBlockCell&) const = default;
};

// The drawing in block cells, row by row: drawn pixel (x, y) lands on picture pixel
// (x · side / 700, y · side / 700), which is the top (even) or bottom (odd) half of cell
// (y' / 2, x') with half blocks, and both halves of cells (y', 2x') and (y', 2x' + 1) with full
// ones. Every half a drawn pixel lands on shows; all of a cell's shown halves take the console
// colour nearest to the one that came into use last of all the drawn pixels landing in the cell.
// Halves nothing lands on are black.
std::vector<ReferenceBlockCell> ReferenceBlockCells(const PixelSurface& drawing,
                                                    const ReferenceBlockLayout& layout);

// Pixels of many colours set in no particular order, a colour used again long after it came into
// use, both far edges drawn: where several land on one, which wins shows, and so does a lost row.
PixelSurface ScatteredDrawing();

} // namespace kurvalina

#endif
