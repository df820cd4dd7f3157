#ifndef KURVALINA_TESTS_PICTURE_CURSOR_H
#define KURVALINA_TESTS_PICTURE_CURSOR_H

#include <string>

namespace kurvalina {

// Follows the cursor through a terminal's output as far as placing pictures goes: CSI row;col H
// moves it, ESC 7 and ESC 8 save and restore it, every other CSI sequence is stepped over.
struct PictureCursor {
    int row = 0, column = 0;
    int savedRow = 0, savedColumn = 0;

    // If one of those sequences starts at output[at], takes it and returns where it ends;
    // otherwise returns `at`. std::string::npos when the sequence is cut off.
    std::size_t Follow(const std::string& output, std::size_t at);
};

} // namespace kurvalina

#endif
