#include "screen/WindowRepaint.h"

#include "terminal/EscapeSequences.h"

namespace kurvalina {

std::string RepaintWindow(const TextCells& text, ColourDepth depth, bool eraseKeepsBackground,
                          int rowsBelow) {
    const std::string_view textColours = TextColours(depth);
    std::string ground(kColoursReset);
    AppendForeground(ground, 0, depth);
    ground += BlackBackground(depth);
    std::string out(textColours);
    out += kCursorHome;
    if (rowsBelow > 0) {
        // What lies below the window's bottom now comes up into it, where the erase reaches it.
        AppendScrollUp(out, rowsBelow);
    }
    // Erasing first also drops what the terminal keeps per row, such as a row it rewrapped. No
    // wrapping while the rows are written: some terminals scroll once the last cell is written.
    out += kEraseScreen;
    out += kEraseScrollback;
    out += kWrapOff;
    bool inText = true;
    for (int row = 0; row < text.Rows(); ++row) {
        bool placed = false; // the cursor stands on this cell
        for (int column = 0; column < text.Columns(); ++column) {
            const std::string_view glyph = text.Glyph(row, column);
            if (glyph.empty() && eraseKeepsBackground) {
                placed = false; // already black, and a row stays as long as its text
                continue;
            }
            if (!placed) {
                AppendCursorTo(out, row, column);
                placed = true;
            }
            if (glyph.empty() == inText) {
                inText = !inText;
                out += inText ? textColours : std::string_view(ground);
            }
            out += glyph.empty() ? std::string_view(" ") : glyph;
        }
    }
    if (!inText) {
        out += textColours;
    }
    out += kWrapOn;
    AppendCursorTo(out, text.CursorRow(), text.CursorColumn());
    return out;
}

std::string ClearPastColumn(int columns, int rows) {
    std::string out(kCursorSaved);
    out += kColoursReset;
    AppendCursorTo(out, 0, columns);
    out += kEraseToLineEnd;
    // Down a row keeps the column: a few bytes a row, so this fits the text a signal sends.
    for (int row = 1; row < rows; ++row) {
        out += kCursorDown;
        out += kEraseToLineEnd;
    }
    out += kCursorRestored;
    return out;
}

} // namespace kurvalina
