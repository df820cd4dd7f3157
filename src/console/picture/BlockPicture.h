#ifndef KURVALINA_BLOCK_PICTURE_H
#define KURVALINA_BLOCK_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "picture/CellPicture.h"
#include "picture/PixelSurface.h"
#include "screen/WindowSize.h"
#include "terminal/Colours.h"

namespace kurvalina {

// The surface drawn with block characters, for a console whose fonts have no braille: the picture
// fitted to the room below the rows the run writes its text to as FitPicture fits it (every drawn
// pixel lands somewhere, the colour that came into use last wins), its aspect ratio kept on a
// screen whose cells are twice as tall as wide. With half blocks a cell holds two pixels, one over
// the other: ▀ where the top one is drawn, ▄ the bottom one, █ both; with the full block alone a
// pixel is █ in two cells side by side. The ground stays black, as the console shows backgrounds
// only in its 8 dark colours: colours go to the foreground only, so a cell whose two pixels differ
// takes the colour of the one whose colour came into use last, as where pixels meet in the
// fitting; both pixels stay lit. Only cells that differ from what the screen shows are sent.
class BlockPicture {
  public:
    struct Layout {
        int top = 0, left = 0; // zero-based row and column of its top-left cell
        int columns = 0, rows = 0;
        PixelSize pixels; // the fitted picture
        CellGlyphs glyphs = CellGlyphs::FullBlocks;
        bool Empty() const { return pixels.Empty(); }
        bool operator==(const Layout&) const = default;
    };

    // The room between the text rows and the last row (left free, as writing there could scroll
    // the screen) in pixels of `glyphs`: half blocks (HalfBlocks) or full ones (any other).
    // Empty when nothing fits; 80 × 24 cells where the size is unknown. The console never tells
    // its cells' size in pixels: they count as twice as tall as wide, as its fonts (8 × 16) draw
    // them, so these pixels are square.
    static PixelSize Room(const WindowSize& size, CellGlyphs glyphs);
    // The largest picture of a surface `drawn` in size that fits the room, at the left edge.
    static Layout LayoutFor(const WindowSize& size, CellGlyphs glyphs, PixelSize drawn);

    enum class Glyph : std::uint8_t { Blank, Upper, Lower, Full };
    struct Cell {
        Glyph glyph = Glyph::Blank;
        std::uint32_t colour = 0; // 0x00BBGGRR; 0 where blank
        bool operator==(const Cell&) const = default;
    };

    explicit BlockPicture(ColourDepth depth) : depth_(depth) {}

    // Appends the cells that changed since the last frame, cursor saved and restored and
    // attributes reset at the end; nothing when none changed. A new layout sends every cell.
    void Encode(const PixelSurface& surface, const Layout& layout, std::string& out);
    // The screen no longer shows the picture (it was cleared): the next frame sends every cell.
    void Forget();

    // The cells of the surface for a layout, row by row; `fitted` holds the fitted picture.
    static void Compute(const PixelSurface& surface, const Layout& layout, PixelSurface& fitted,
                        std::vector<Cell>& cells);

  private:
    ColourDepth depth_;
    Layout layout_;
    bool known_ = false; // shown_ is what the screen shows
    std::vector<Cell> shown_;
    std::vector<Cell> next_;
    PixelSurface fitted_{0, 0};
};

} // namespace kurvalina

#endif
