/*
 * Moves a cursor model over one escape sequence per call, so that a caller scanning output knows
 * where the next picture would land.
 */
#include "PictureCursor.h"

#include <cstdio>

namespace kurvalina {

std::size_t PictureCursor::Follow(const std::string& output, std::size_t at) {
    if (at + 1 >= output.size() || output[at] != '\033') {
        return at;
    }
    switch (output[at + 1]) {
    case '7':
        savedRow = row;
        savedColumn = column;
        return at + 2;
    case '8':
        row = savedRow;
        column = savedColumn;
        return at + 2;
    case '[': {
        const std::size_t end = output.find_first_of(
            "@ABCDEFGHIJKLMNOPQRSTUVWXYZ`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
        if (end == std::string::npos) {
            return end;
        }
        if (output[end] == 'H') {
            // Omitted numbers keep the default 1, and the fields count from zero: CSI H gives 0, 0
            // and CSI 5 H gives row 4, column 0.
            int r = 1, c = 1;
            std::sscanf(output.c_str() + at + 2, "%d;%d", &r, &c);
            row = r - 1;
            column = c - 1;
        }
        return end + 1;
    }
    default:
        return at;
    }
}

} // namespace kurvalina
