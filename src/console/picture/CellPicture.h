#ifndef KURVALINA_CELL_PICTURE_H
#define KURVALINA_CELL_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "picture/PictureFit.h"
#include "picture/PictureRules.h"
#include "picture/PixelSurface.h"
#include "screen/WindowSize.h"
#include "terminal/Colours.h"

namespace kurvalina {

// The surface drawn with text: Unicode braille cells of 2 × 4 dots in colour on a black area, for
// terminals that show no pictures. A dot is lit when any pixel it covers is drawn; a
// cell takes the colour that most of its drawn pixels have (the colour drawn first on a tie).
// Only cells that differ from what the screen shows are sent.
class CellPicture {
  public:
    // Where the picture goes on the screen, in cells, and how many dots it spans each way.
    struct Layout {
        int top = 0, left = 0; // zero-based row and column of its top-left cell
        int columns = 0, rows = 0;
        // The surface becomes dots × dotsHigh, as many as keep its aspect ratio on screen.
        int dots = 0, dotsHigh = 0;
        bool Empty() const { return dots <= 0; }
        bool operator==(const Layout&) const = default;
    };

    // The rows at the top of the screen the run writes its text to: the status line on the 2nd,
    // the note on the 3rd, the bell and the prompt on the 4th, the shell's prompt after it on
    // the 5th. The picture starts below them, so no text is ever written over it nor it over text.
    static constexpr int kTextRows = 5;
    // Assumed when the terminal does not tell its size.
    static constexpr int kDefaultColumns = 80;
    static constexpr int kDefaultRows = 24;

    // The largest picture of a surface `drawn` in size that fits between the text rows and the
    // last row (left free, as writing there could scroll the screen), at the left edge, never
    // more dots than the surface has pixels. Empty when nothing fits. With the cell's size in
    // pixels, it keeps the surface's aspect ratio on screen; without, a dot counts as square.
    static Layout LayoutFor(const WindowSize& size, CellSize cell, PixelSize drawn);
    // The rows of cells the picture has below the text rows and above the last row; the window
    // counts as kDefaultColumns × kDefaultRows where its size is unknown.
    static int FreeRows(const WindowSize& size);

    explicit CellPicture(ColourDepth depth = ColourDepth::Direct) : depth_(depth) {}

    struct Cell {
        std::uint8_t dots = 0;    // braille bits: U+2800 + dots
        std::uint32_t colour = 0; // 0x00BBGGRR; 0 where no dot is lit
        bool operator==(const Cell&) const = default;
    };

    // Appends the cells that changed since the last frame, cursor saved and restored and
    // attributes reset at the end; nothing when none changed. A new layout sends every cell.
    void Encode(const PixelSurface& surface, const Layout& layout, std::string& out);
    // The screen no longer shows the picture (it was cleared): the next frame sends every cell.
    void Forget();

    // The cells as last sent, row by row.
    const std::vector<Cell>& Shown() const { return shown_; }
    const Layout& ShownLayout() const { return layout_; }

    // The cells of the surface for a layout.
    static void Compute(const PixelSurface& surface, const Layout& layout, std::vector<Cell>& cells,
                        std::vector<std::uint32_t>& counts);

  private:
    ColourDepth depth_;
    Layout layout_;
    bool known_ = false; // shown_ is what the screen shows
    std::vector<Cell> shown_;
    std::vector<Cell> next_;
    std::vector<std::uint32_t> counts_; // pixels of each colour per cell of one cell row
};

} // namespace kurvalina

#endif
