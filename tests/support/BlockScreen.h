#ifndef KURVALINA_TESTS_BLOCK_SCREEN_H
#define KURVALINA_TESTS_BLOCK_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

#include "CellScreen.h"

namespace kurvalina {

// A block picture read back from the text cells a screen shows, as a console draws them: each
// cell is two pixels, its top half and its bottom half. A blank shows its background in both, ▀
// its foreground on top and its background below, ▄ the other way round, █ its foreground in
// both. Any other character is no block cell.
struct BlockScreen {
    struct Halves {
        std::uint32_t top = 0, bottom = 0; // 0xRRGGBB, or CellScreen::kDefault
    };
    int columns = 0, rows = 0;
    std::vector<Halves> cells;       // row by row
    std::vector<std::string> others; // "row, column: character" of what is no block cell

    const Halves& At(int row, int column) const {
        return cells[static_cast<std::size_t>(row) * columns + column];
    }
};

// The columns × rows cells of `screen` from (top, left) on.
BlockScreen ReadBlocks(const CellScreen& screen, int top, int left, int columns, int rows);

} // namespace kurvalina

#endif
