#ifndef KURVALINA_TEXT_CELLS_H
#define KURVALINA_TEXT_CELLS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/PixelSurface.h"
#include "terminal/EscapeTokenizer.h"

namespace kurvalina {

// Where the program's own text stands on the screen: the cells it has written (blanks included)
// and the cursor, followed through the text and cursor sequences it prints. Pictures leave these
// cells to the text, as a console window shows text over the pixels drawn into it. Pure: no I/O.
class TextCells {
  public:
    // The window's size in cells, for wrapping at the right edge and scrolling at the bottom.
    // Text that no longer fits is cut, not wrapped, as a console window shows it.
    void Resize(int columns, int rows);
    // Bytes the terminal received as text.
    void Feed(std::string_view bytes);
    // The screen was cleared and the cursor sent home.
    void Clear();
    // While shown, the cursor's cell counts as written: a picture must not hide it.
    void ShowCursor(bool shown);

    bool Written(int row, int column) const;
    // The character the program wrote to a cell, in UTF-8; empty where it wrote none. A cell
    // outside the window keeps its character: the window shows it again when it grows.
    std::string_view Glyph(int row, int column) const;
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int CursorRow() const { return row_; }
    int CursorColumn() const { return column_; }
    // Changes whenever a cell becomes written or blank again.
    std::uint64_t Version() const { return version_; }

    // The written cells inside `area` as pixel rectangles, for cells of width × height pixels:
    // one per run of written cells in a row, joined with the same run of the rows below.
    std::vector<PixelRect> Rects(int cellWidth, int cellHeight, PixelRect area) const;

  private:
    // One cell: the UTF-8 bytes of the character written there (a longer one keeps its first
    // four); none where the cell is blank.
    struct Cell {
        char bytes[4] = {};
        std::uint8_t size = 0;
    };
    void Step(unsigned char byte);
    // A character of its own, or a control.
    void StepText(unsigned char byte);
    void FinishEscape(char final);
    // A run of characters from `text`, each taking a cell.
    void PrintRun(const char* text, int count);
    void LineFeed();
    void FinishCsi(std::string_view parameters, char final);
    void MarkWritten(int row, int from, const char* text, int count);
    void Continue(char byte); // a UTF-8 continuation byte of the character printed last
    void Erase(int row, int from, int to); // columns [from, to)
    void MoveTo(int row, int column);

    int columns_ = 80, rows_ = 24;
    int row_ = 0, column_ = 0;
    bool wrapPending_ = false; // the last column was written: the next character starts a line
    int savedRow_ = 0, savedColumn_ = 0;
    bool cursorShown_ = false;
    // An ESC inside one of its strings stays there, as the tracker has always read them: the
    // program's own strings (titles, pictures) hold none.
    EscapeTokenizer tokens_{EscapeTokenizer::EscInString::StaysInString};
    std::vector<std::vector<Cell>> cells_;     // [row][column], grown as text is written
    int printedRow_ = -1, printedColumn_ = -1; // the cell of the character printed last
    std::uint64_t version_ = 0;
};

} // namespace kurvalina

#endif
