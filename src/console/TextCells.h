#ifndef KURVALINA_TEXT_CELLS_H
#define KURVALINA_TEXT_CELLS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PixelSurface.h"

// How the program's text looks while it owns the console, as a console window shows it: light
// grey on black, in 24-bit colours, so that no theme remaps them. The reset goes apart: mlterm
// ignores 24-bit colours that follow it in the same sequence.
inline constexpr std::string_view kTextColours = "\033[0m\033[38;2;192;192;192;48;2;0;0;0m";

// Where the program's own text stands on the screen: the cells it has written (blanks included)
// and the cursor, followed through the text and cursor sequences it prints. Pictures leave these
// cells to the text, as a console window shows text over the pixels drawn into it. Pure: no I/O.
class TextCells {
  public:
    // The window's size in cells, for wrapping at the right edge and scrolling at the bottom.
    void Resize(int columns, int rows);
    // Bytes the terminal received as text.
    void Feed(std::string_view bytes);
    // The screen was cleared and the cursor sent home.
    void Clear();
    // While shown, the cursor's cell counts as written: a picture must not hide it.
    void ShowCursor(bool shown);

    bool Written(int row, int column) const;
    int CursorRow() const { return row_; }
    int CursorColumn() const { return column_; }
    // Changes whenever a cell becomes written or blank again.
    std::uint64_t Version() const { return version_; }

    // The written cells inside `area` as pixel rectangles, for cells of width × height pixels:
    // one per run of written cells in a row, joined with the same run of the rows below.
    std::vector<PixelRect> Rects(int cellWidth, int cellHeight, PixelRect area) const;

  private:
    enum class State { Ground, Esc, Csi, String, StringEsc };
    void Step(unsigned char byte);
    void PrintRun(int count); // characters, each taking a cell
    void LineFeed();
    void FinishCsi(char final);
    void MarkWritten(int row, int from, int to); // columns [from, to)
    void Erase(int row, int from, int to);       // columns [from, to)
    void MoveTo(int row, int column);

    int columns_ = 80, rows_ = 24;
    int row_ = 0, column_ = 0;
    bool wrapPending_ = false; // the last column was written: the next character starts a line
    int savedRow_ = 0, savedColumn_ = 0;
    bool cursorShown_ = false;
    State state_ = State::Ground;
    std::string params_;
    std::vector<std::vector<char>> cells_; // [row][column]: 1 where written; grown as needed
    std::uint64_t version_ = 0;
};

#endif
