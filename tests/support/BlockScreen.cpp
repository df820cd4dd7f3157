/*
 * Turns a rectangle of screen cells into pairs of colours, upper and lower pixel, by which
 * half-block character stands in each cell; the characters are matched as UTF-8 text.
 */
#include "BlockScreen.h"

namespace kurvalina {

BlockScreen ReadBlocks(const CellScreen& screen, int top, int left, int columns, int rows) {
    BlockScreen blocks;
    blocks.columns = columns;
    blocks.rows = rows;
    for (int r = top; r < top + rows; ++r) {
        for (int c = left; c < left + columns; ++c) {
            const CellScreen::Cell& cell = screen.At(r, c);
            const std::uint32_t ink = cell.foreground, ground = cell.background;
            if (cell.text == " ") {
                blocks.cells.push_back({ground, ground});
            } else if (cell.text == "\u2580") {
                blocks.cells.push_back({ink, ground});
            } else if (cell.text == "\u2584") {
                blocks.cells.push_back({ground, ink});
            } else if (cell.text == "\u2588") {
                blocks.cells.push_back({ink, ink});
            } else {
                // An entry is pushed here too, since BlockScreen::At finds cells by position. The
                // row and column noted are the screen's, not counted from top and left.
                blocks.cells.push_back({CellScreen::kDefault, CellScreen::kDefault});
                blocks.others.push_back(std::to_string(r) + ", " + std::to_string(c) + ": " +
                                        cell.text);
            }
        }
    }
    return blocks;
}

} // namespace kurvalina
