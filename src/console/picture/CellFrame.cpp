/*
 * Builds one frame's escape sequences lazily, tracking cursor and colour between cells to leave
 * out redundant ones.
 */
#include "picture/CellFrame.h"

#include "terminal/EscapeSequences.h"

namespace kurvalina {

std::string& CellFrame::At(int row, int column, bool coloured, std::uint32_t colour) {
    if (!started_) {
        out_ += kCursorSaved;
        out_ += kColoursReset;
        out_ += BlackBackground(depth_);
        started_ = true;
    }
    if (row_ != row || column_ != column) {
        AppendCursorTo(out_, row, column);
        row_ = row;
    }
    if (coloured && colour != colour_) {
        colour_ = colour;
        AppendForeground(out_, colour, depth_);
    }
    // Assumes the caller appends exactly one single-width glyph before the next call: after column
    // 4, column 5 needs no cursor move.
    column_ = column + 1;
    return out_;
}

void CellFrame::End() {
    if (started_) {
        out_ += TextColours(depth_); // back to the text's colours, whatever the restore brings back
        out_ += kCursorRestored;
    }
}

} // namespace kurvalina
