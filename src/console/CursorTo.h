#ifndef KURVALINA_CURSOR_TO_H
#define KURVALINA_CURSOR_TO_H

#include <string>

// Appends CUP, the move of the cursor to a cell: `row` and `column` count from 0, the sequence
// from 1.
inline void AppendCursorTo(std::string& out, int row, int column) {
    out += "\033[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

#endif
