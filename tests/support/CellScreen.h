#ifndef KURVALINA_TESTS_CELL_SCREEN_H
#define KURVALINA_TESTS_CELL_SCREEN_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kurvalina {

// The text cells a terminal would show after the given output: a small terminal that knows
// printing with UTF-8 and auto-wrap, CR, LF with scrolling, BS, ESC 7 / ESC 8, the cursor moves
// CSI H, f, d, G, A, B, C, D, the erases CSI J, K and X, scrolling up with CSI S, and SGR 0, 39, 49,
// 38;2, 48;2, and 38;5 and 48;5 of the palette's cube and grey ramp; SGR 22, 30–37, 40–47 and
// 90–97 as the Linux console shows them: in its default palette, 90–97 as bold and 30–37, bold
// brightening 30–37 until SGR 22 or 0. Modes, window operations, the version query and control
// strings (OSC, DCS, APC) are read and ignored; anything else is counted as unknown. Given the cell size, a sixel image (DCS q with raster attributes) covers the cells
// under its raster area from the cursor on, as xterm lays it over the text there. Each image is
// also kept as tmux 3.5 keeps it, and dropped where tmux drops it: when text is printed into its
// cells, a line it touches is erased, the screen is cleared from a row above its bottom, or it
// scrolls off the top. Apart from that each row of an image counts as shown, as xterm keeps it,
// until an erase reaches that row or it scrolls off the top.
struct CellScreen {
    static constexpr std::uint32_t kDefault = 0xFF000000; // the terminal's own colour

    struct Cell {
        std::string text = " ";                                     // one character, UTF-8
        std::uint32_t foreground = kDefault, background = kDefault; // 0xRRGGBB or kDefault
        // Printed to (a blank too, but not a blank in the colour of its ground: that is paint) and
        // not erased since.
        bool written = false;
        bool picture = false; // a sixel image lies over it
        // A character was printed to it, paint too: a terminal that rewraps counts its row's
        // length to the last such cell.
        bool printed = false;
    };
    struct Position {
        int row = 0, column = 0;
        bool operator==(const Position&) const = default;
    };

    int columns = 0, rows = 0;
    std::vector<Cell> cells;
    int scrolled = 0;                  // lines scrolled off the top
    std::vector<std::string> unknown;  // sequences this screen does not interpret
    std::vector<Position> textCovered; // written cells a sixel image was laid over
    int sixelImages = 0;
    struct Image {
        int row = 0, column = 0, rows = 0, columns = 0; // in cells
        bool dropped = false;
        std::vector<bool> rowsGone; // of its rows, those an erase reached or that left the top
        bool Touches(int r) const { return r >= row && r < row + rows; }
        bool RowsShown() const {
            return std::find(rowsGone.begin(), rowsGone.end(), false) != rowsGone.end();
        }
    };
    std::vector<Image> images; // in the order they came
    Position cursor;           // where the output left it

    const Cell& At(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * columns + column];
    }
    // The row's characters, trailing spaces removed.
    std::string RowText(int row) const;
};

// With eraseToOwnColour, erased cells take the terminal's own colour, not the current background
// (as urxvt and terminology erase).
CellScreen ReplayCells(const std::string& output, int columns, int rows, int cellWidth = 0,
                       int cellHeight = 0, bool eraseToOwnColour = false);

// The output replayed on the screen `before` once its window is columns x rows, as xterm keeps a
// screen that shrinks: the cells cut at the new edges and every image kept where it was, also one
// wholly below the new bottom, which no erase reaches until scrolling brings it up into view.
CellScreen ReplayCellsResized(const CellScreen& before, const std::string& output, int columns,
                              int rows, int cellWidth, int cellHeight);

} // namespace kurvalina

#endif
