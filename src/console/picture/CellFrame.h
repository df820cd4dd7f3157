#ifndef KURVALINA_CELL_FRAME_H
#define KURVALINA_CELL_FRAME_H

#include <cstdint>
#include <string>

#include "terminal/Colours.h"

namespace kurvalina {

// One frame of a picture drawn with text cells, written cell by cell: before the first cell the
// cursor is saved and the attributes reset to an explicit black ground, whatever the terminal's
// own background is; the cursor moves only where a cell does not follow the one before, and a
// colour is set only where it changes. At the end the text's colours and the cursor come back.
// A frame with no cell writes nothing.
class CellFrame {
  public:
    CellFrame(std::string& out, ColourDepth depth) : out_(out), depth_(depth) {}

    // Readies the cell at zero-based (row, column) on the screen for one glyph, one cell wide,
    // in `colour` (0x00BBGGRR) where `coloured`, else in whatever colour is set (a blank). The
    // glyph's bytes go to the string returned.
    std::string& At(int row, int column, bool coloured, std::uint32_t colour);
    // Ends the frame: the text's colours, the cursor where it was.
    void End();

  private:
    std::string& out_;
    ColourDepth depth_;
    bool started_ = false;
    int row_ = -1, column_ = -1;        // where the cursor stands; -1: not known
    std::uint32_t colour_ = 0xffffffff; // none set yet
};

} // namespace kurvalina

#endif
