#ifndef KURVALINA_TESTS_FINAL_PICTURE_H
#define KURVALINA_TESTS_FINAL_PICTURE_H

#include <cstdint>
#include <functional>
#include <vector>

#include "CellScreen.h"

namespace kurvalina {

// The run's picture as a window with room for side × side pixels shows it, 0xRRGGBB row by row.
std::vector<std::uint32_t> RunPictureAt(int side);

// What a picture form may show in the cells the text has written.
enum class InTextCells {
    Anything, // the text's (sixel frames leave them alone; what was painted before stays)
    Hole,     // nothing of the picture (kitty images are transparent there, and where nothing
              // is drawn: the cells' black shows through)
};

// Compares a replayed screen of 0xRRGGBB pixels (`untouched` where no picture lies) with the
// run's picture at `side` from the top-left: every pixel outside the text cells is the
// picture's, every one outside side × side untouched. `text` says which cells the text wrote;
// `cursor` counts as one too. Reports the first few differences; returns how many there are.
int CountWrongPixels(const std::function<std::uint32_t(int, int)>& at, std::uint32_t untouched,
                     int side, int cellWidth, int cellHeight, const CellScreen& text,
                     CellScreen::Position cursor, InTextCells rule);

} // namespace kurvalina

#endif
