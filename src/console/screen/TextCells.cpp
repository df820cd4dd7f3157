/*
 * Follows the program's output the way a terminal would and keeps the character standing in each
 * cell. Feed sends runs of plain ASCII straight to PrintRun and passes other bytes through the
 * tokenizer, whose finished tokens print, move the cursor, erase or scroll. The cursor stays
 * inside the window throughout, and a full line wraps only when the next character comes. Rows in
 * cells_ are only as long as what was written to them, so whatever lies past their end is blank.
 * The version rises as cells turn written or blank, not when one character replaces another.
 */
#include "screen/TextCells.h"

#include <algorithm>
#include <array>

namespace kurvalina {

namespace {

// Nothing this program prints has more; anything longer is not followed.
constexpr std::size_t kMaxParams = 64;
// Caps the window's size and each sequence parameter alike, so a sum such as column_ + count stays
// below 8192 and cannot overflow. A jump to 9999;9999 reads as 4096;4096, which MoveTo then brings
// to the last cell.
constexpr int kMaxCells = 4096;

// The first two numeric parameters of a CSI sequence, all the sequences followed here use;
// missing or unreadable ones are 0.
std::array<int, 2> Numbers(std::string_view params) {
    std::array<int, 2> out{};
    const std::vector<std::string_view> fields = ParameterFields(params, out.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out[i] = std::min(std::max(ParameterNumber(fields[i], false).value_or(0), 0), kMaxCells);
    }
    return out;
}

} // namespace

// A size without columns or rows is ignored, so both stay at least 1, as the clamps in MoveTo
// need. Only the cursor is pulled into a smaller window; the cells outside it are kept.
void TextCells::Resize(int columns, int rows) {
    if (columns > 0 && rows > 0) {
        columns_ = std::min(columns, kMaxCells);
        rows_ = std::min(rows, kMaxCells);
        MoveTo(row_, column_);
    }
}

void TextCells::Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Plain ASCII text, most of what the program prints, is taken a run at a time.
        std::size_t end = i;
        // Inside a sequence printable bytes belong to the sequence, as "31m" does after ESC [,
        // hence the Pending test. Bytes from 0x80 up end a run whether char is signed or not.
        while (!tokens_.Pending() && end < bytes.size() && bytes[end] >= 0x20 &&
               bytes[end] < 0x7f) {
            ++end;
        }
        if (end > i) {
            PrintRun(bytes.data() + i, static_cast<int>(end - i));
            i = end;
        } else {
            Step(static_cast<unsigned char>(bytes[i++]));
        }
    }
}

void TextCells::Clear() {
    if (!cells_.empty()) {
        cells_.clear();
        ++version_;
    }
    row_ = column_ = 0;
    // A continuation byte that comes next has no character left to join.
    printedRow_ = -1;
    wrapPending_ = false;
}

void TextCells::ShowCursor(bool shown) {
    if (shown != cursorShown_) {
        cursorShown_ = shown;
        ++version_;
    }
}

bool TextCells::Written(int row, int column) const {
    if (cursorShown_ && row == row_ && column == column_) {
        return true;
    }
    return !Glyph(row, column).empty();
}

// The view points into cells_, so it holds only until the text is fed or cleared again.
std::string_view TextCells::Glyph(int row, int column) const {
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= cells_.size() ||
        static_cast<std::size_t>(column) >= cells_[row].size()) {
        return {};
    }
    const Cell& cell = cells_[row][column];
    return std::string_view(cell.bytes, cell.size);
}

std::vector<PixelRect> TextCells::Rects(int cellWidth, int cellHeight, PixelRect area) const {
    std::vector<PixelRect> rects;
    if (cellWidth <= 0 || cellHeight <= 0 || area.Empty()) {
        return rects;
    }
    // The area's far edges are exclusive: with cells 8 pixels wide, x1 = 16 ends at column 1 and
    // x1 = 17 takes in column 2. Intersect then trims the cells the area covers only in part.
    const int lastRow = std::min((area.y1 - 1) / cellHeight, rows_ - 1);
    const int lastColumn = std::min((area.x1 - 1) / cellWidth, columns_ - 1);
    for (int row = area.y0 / cellHeight; row <= lastRow; ++row) {
        for (int column = area.x0 / cellWidth; column <= lastColumn; ++column) {
            if (!Written(row, column)) {
                continue;
            }
            int end = column + 1;
            while (end <= lastColumn && Written(row, end)) {
                ++end;
            }
            const PixelRect run = PixelRect{column * cellWidth, row * cellHeight, end * cellWidth,
                                            (row + 1) * cellHeight}
                                      .Intersect(area);
            AddJoinedDown(rects, run);
            // The cell at `end` is blank or past the last column, so the loop's own step may skip
            // it.
            column = end;
        }
    }
    return rects;
}

void TextCells::Step(unsigned char byte) {
    const EscapeTokenizer::Token token = tokens_.Step(byte);
    switch (token.kind) {
    case EscapeTokenizer::Kind::Text:
        StepText(byte);
        return;
    case EscapeTokenizer::Kind::Escape:
        FinishEscape(tokens_.Final());
        return;
    case EscapeTokenizer::Kind::Csi:
        FinishCsi(tokens_.Parameters().substr(0, kMaxParams), tokens_.Final());
        return;
    case EscapeTokenizer::Kind::Ss3: {
        // A single shift changes the character set of the next character only: it is printed.
        const char shifted = tokens_.Final();
        PrintRun(&shifted, 1);
        return;
    }
    case EscapeTokenizer::Kind::Cancelled:
        // Where the token asks for it, the byte that cut a sequence short is stepped through
        // again, so that it is not lost with the sequence.
        if (token.again) {
            Step(byte);
        }
        return;
    case EscapeTokenizer::Kind::Pending:
    case EscapeTokenizer::Kind::String:
        return;
    }
}

void TextCells::StepText(unsigned char byte) {
    if (byte == '\r') {
        MoveTo(row_, 0);
    } else if (byte == '\n' || byte == '\v' || byte == '\f') {
        // The column is kept: a new line starts at the left only if a '\r' is fed as well.
        LineFeed();
    } else if (byte == '\b') {
        MoveTo(row_, column_ - 1);
    } else if (byte == '\t') {
        // The next multiple of 8: column 5 goes to 8, column 8 to 16. The cells passed over are
        // not marked written.
        MoveTo(row_, (column_ / 8 + 1) * 8);
    } else if (byte >= 0x80 && byte < 0xc0) {
        Continue(static_cast<char>(byte));
    } else if (byte >= 0x20 && byte != 0x7f) {
        // A UTF-8 character takes one cell: its first byte's.
        const char first = static_cast<char>(byte);
        PrintRun(&first, 1);
    }
}

void TextCells::FinishEscape(char final) {
    switch (final) {
    case '7':
        savedRow_ = row_;
        savedColumn_ = column_;
        return;
    case '8':
        // The window may have shrunk since the position was saved; MoveTo clamps it. With nothing
        // saved this is the top left.
        MoveTo(savedRow_, savedColumn_);
        return;
    case 'D':
        LineFeed();
        return;
    case 'E':
        MoveTo(row_, 0);
        LineFeed();
        return;
    case 'M':
        MoveTo(row_ - 1, column_);
        return;
    case 'c':
        Clear();
        return;
    default:
        return;
    }
}

// With 80 columns and the cursor at column 78, "abc" puts "ab" in columns 78 and 79 and leaves the
// wrap pending; the second round moves to the next row and prints "c" at column 0. Had the text
// ended after "ab", a following "\r\n" would move down one row, not two. column_ is always below
// columns_, so each round prints at least one character.
void TextCells::PrintRun(const char* text, int count) {
    while (count > 0) {
        if (wrapPending_) {
            MoveTo(row_, 0);
            LineFeed();
        }
        // As far as the end of the line: the character there leaves the cursor on it.
        const int n = std::min(count, columns_ - column_);
        MarkWritten(row_, column_, text, n);
        printedRow_ = row_;
        printedColumn_ = column_ + n - 1;
        if (column_ + n < columns_) {
            column_ += n;
        } else {
            column_ = columns_ - 1;
            wrapPending_ = true;
        }
        text += n;
        count -= n;
    }
}

// Adds to the cell printed last, since the cursor has already moved on: for C3 A9 the first byte
// takes the cell and the second joins it. A cell erased in between stays blank, and bytes beyond
// the fourth are dropped.
void TextCells::Continue(char byte) {
    if (printedRow_ < 0 || static_cast<std::size_t>(printedRow_) >= cells_.size() ||
        static_cast<std::size_t>(printedColumn_) >= cells_[printedRow_].size()) {
        return;
    }
    Cell& cell = cells_[printedRow_][printedColumn_];
    if (cell.size != 0 && cell.size < sizeof cell.bytes) {
        cell.bytes[cell.size++] = byte;
    }
}

void TextCells::LineFeed() {
    wrapPending_ = false;
    if (row_ + 1 < rows_) {
        ++row_;
        return;
    }
    // The screen scrolls up by a row, its text with it; rows cut off below a window that shrank
    // are gone then.
    printedRow_ = -1;
    // Without this cut, removing the top row would pull a hidden row up into the window.
    if (cells_.size() > static_cast<std::size_t>(rows_)) {
        cells_.resize(rows_);
    }
    if (!cells_.empty()) {
        cells_.erase(cells_.begin());
        ++version_;
    }
}

void TextCells::FinishCsi(std::string_view parameters, char final) {
    if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) {
        return; // private sequences (modes and the like) move nothing
    }
    const std::array<int, 2> p = Numbers(parameters);
    const int first = p[0];
    // Moves take a missing or zero parameter as 1, while K and J read `first` itself, where 0 is a
    // choice of its own.
    const int count = std::max(first, 1);
    switch (final) {
    case 'H':
    case 'f':
        // Sequences count from 1 and the cells from 0: 5;10 is row 4, column 9, and no parameters
        // mean the top left.
        MoveTo(count - 1, std::max(p[1], 1) - 1);
        return;
    case 'd':
        MoveTo(count - 1, column_);
        return;
    case 'G':
    case '`':
        MoveTo(row_, count - 1);
        return;
    // Relative moves stop at the window's edges and never scroll.
    case 'A':
        MoveTo(row_ - count, column_);
        return;
    case 'B':
        MoveTo(row_ + count, column_);
        return;
    case 'C':
        MoveTo(row_, column_ + count);
        return;
    case 'D':
        MoveTo(row_, column_ - count);
        return;
    case 'K':
        if (first == 0) {
            Erase(row_, column_, columns_);
        } else if (first == 1) {
            // `to` is exclusive, and the cursor's own cell is erased too.
            Erase(row_, 0, column_ + 1);
        } else if (first == 2) {
            Erase(row_, 0, columns_);
        }
        return;
    case 'J':
        if (first == 0) {
            Erase(row_, column_, columns_);
            for (int r = row_ + 1; r < rows_; ++r) {
                Erase(r, 0, columns_);
            }
        } else if (first == 1) {
            for (int r = 0; r < row_; ++r) {
                Erase(r, 0, columns_);
            }
            Erase(row_, 0, column_ + 1);
        } else if (first == 2 || first == 3) {
            const int row = row_, column = column_;
            Clear();
            MoveTo(row, column); // erasing the display leaves the cursor where it is
        }
        return;
    default:
        return;
    }
}

void TextCells::MarkWritten(int row, int from, const char* text, int count) {
    if (row < 0 || row >= rows_ || from < 0 || count <= 0 || from + count > columns_) {
        return;
    }
    if (static_cast<std::size_t>(row) >= cells_.size()) {
        cells_.resize(row + 1);
    }
    // Taken only after cells_ has grown, as growing may move the rows in memory.
    std::vector<Cell>& line = cells_[row];
    if (static_cast<std::size_t>(from + count) > line.size()) {
        line.resize(from + count);
    }
    bool blankBefore = false;
    for (int i = 0; i < count; ++i) {
        Cell& cell = line[from + i];
        blankBefore |= cell.size == 0;
        cell.bytes[0] = text[i];
        // Drops the continuation bytes of the character that stood here; Continue adds those of
        // the new one.
        cell.size = 1;
    }
    if (blankBefore) {
        ++version_;
    }
}

void TextCells::Erase(int row, int from, int to) {
    // Only cells written so far can become blank: a wide window's empty rows cost nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= cells_.size()) {
        return;
    }
    // To the end of the line takes the part a narrower window cuts off with it.
    std::vector<Cell>& line = cells_[row];
    if (to >= columns_ && line.size() > static_cast<std::size_t>(to)) {
        line.resize(to);
    }
    const int end = std::min(to, static_cast<int>(line.size()));
    bool writtenBefore = false;
    for (int column = std::max(from, 0); column < end; ++column) {
        writtenBefore |= line[column].size != 0;
        // Size 0 alone makes a cell blank; its old bytes stay but are not read.
        line[column].size = 0;
    }
    if (writtenBefore) {
        ++version_;
    }
}

// Any explicit move drops a pending wrap, so the next character prints where the cursor now
// stands.
void TextCells::MoveTo(int row, int column) {
    row_ = std::clamp(row, 0, rows_ - 1);
    column_ = std::clamp(column, 0, columns_ - 1);
    wrapPending_ = false;
}

} // namespace kurvalina
