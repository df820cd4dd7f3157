/*
 * Replays a string of terminal output onto a grid of cells. ReplayCells starts from a blank screen
 * and ReplayCellsResized from a copy of an earlier one; both size the cells first, then call
 * Replay, which splits the output into characters, controls and escape sequences and hands them to
 * an Emulator. The Emulator writes through a reference into that same CellScreen and itself holds
 * what lasts for one replay: colours, saved state and the pending wrap. Erasing, printing and
 * scrolling also keep the image records up to date, and the cursor is stored back at the end.
 */
#include "CellScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ReferencePicture.h"

namespace kurvalina {

namespace {

// An empty field becomes -1, so callers can tell it from a written 0: "5;;7" gives 5, -1, 7. An
// empty body gives a single -1, so the result has at least one element and p[0] can be read
// unchecked.
std::vector<int> Parameters(const std::string& body) {
    std::vector<int> out;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = body.find(';', at);
        const std::string field = body.substr(at, end == std::string::npos ? end : end - at);
        out.push_back(field.empty() ? -1 : std::atoi(field.c_str()));
        if (end == std::string::npos) {
            return out;
        }
        at = end + 1;
    }
}

struct Emulator {
    CellScreen& screen;
    int cellWidth = 0, cellHeight = 0;
    bool eraseToOwnColour = false;
    int row = 0, column = 0;
    // Set once the last column is printed: the cursor stays on that column, and the line changes
    // only when another character comes. A full row followed by CR LF therefore moves down one
    // line, not two.
    bool pendingWrap = false;
    std::uint32_t foreground = CellScreen::kDefault, background = CellScreen::kDefault;
    int savedRow = 0, savedColumn = 0;
    std::uint32_t savedForeground = CellScreen::kDefault, savedBackground = CellScreen::kDefault;
    // The Linux console's colour number set by SGR 30–37 or 90–97 (-1: none), and its bold, which
    // brightens it.
    int consoleColour = -1, savedConsoleColour = -1;
    bool bold = false, savedBold = false;

    CellScreen::Cell& At(int r, int c) {
        return screen.cells[static_cast<std::size_t>(r) * screen.columns + c];
    }
    // Clears columns from up to, but not including, to. The fresh cell also resets written,
    // picture and printed. Images are dropped by line, even when the erased columns lie beside
    // them.
    void Erase(int r, int from, int to) {
        for (int c = from; c < to; ++c) {
            At(r, c) = CellScreen::Cell{" ", CellScreen::kDefault,
                                        eraseToOwnColour ? CellScreen::kDefault : background};
        }
        DropImagesOn(r, r + 1);
    }
    void DropImagesOn(int fromRow, int toRow) {
        for (CellScreen::Image& image : screen.images) {
            for (int r = fromRow; r < toRow; ++r) {
                if (image.Touches(r)) {
                    image.dropped = true;
                    // Touches has just confirmed that r lies within the image, which keeps this
                    // index in range.
                    image.rowsGone[r - image.row] = true;
                }
            }
        }
    }
    void LineFeed() {
        if (row + 1 < screen.rows) {
            ++row;
            return;
        }
        ScrollUp();
    }
    // The screen's rows up by one, the cursor where it was.
    void ScrollUp() {
        // Taking out the first row moves the others up by one index row; resize then adds a blank
        // row at the end, which Erase below paints in the current background.
        screen.cells.erase(screen.cells.begin(), screen.cells.begin() + screen.columns);
        screen.cells.resize(screen.cells.size() + screen.columns);
        // tmux moves its images up with the text; one that leaves the top is gone.
        for (CellScreen::Image& image : screen.images) {
            image.dropped = image.dropped || image.row == 0;
            if (image.Touches(0)) {
                image.rowsGone[-image.row] = true;
            }
            --image.row;
        }
        // Must follow the image loop: Erase marks images by line, so they need their new rows
        // first.
        Erase(screen.rows - 1, 0, screen.columns);
        ++screen.scrolled;
    }
    void Print(const std::string& character) {
        // The wrap put off by the previous character happens now, before the cell is chosen, and
        // may scroll the screen.
        if (pendingWrap) {
            column = 0;
            LineFeed();
            pendingWrap = false;
        }
        // A blank in the colour of its ground is paint, not text.
        const bool paint =
            character == " " && foreground == background && background != CellScreen::kDefault;
        At(row, column) = CellScreen::Cell{character, foreground, background, !paint, false, true};
        for (CellScreen::Image& image : screen.images) {
            // Only dropped is set, as tmux would; rowsGone stays as it is, because it follows
            // xterm, where text does not end an image row.
            image.dropped = image.dropped || (image.Touches(row) && column >= image.column &&
                                              column < image.column + image.columns);
        }
        if (column + 1 < screen.columns) {
            ++column;
        } else {
            pendingWrap = true;
        }
    }
    void MoveTo(int r, int c) {
        row = std::clamp(r, 0, screen.rows - 1);
        column = std::clamp(c, 0, screen.columns - 1);
        pendingWrap = false;
    }
    // A sixel image at the cursor: its raster area covers whole cells, the text in them included.
    void Sixel(const std::string& body) {
        const std::size_t q = body.find('q');
        int width = 0, height = 0;
        // The skipped %*d fields are not counted by sscanf, so 2 means both width and height were
        // read. Without a cell size, or without raster attributes after the q, the string is
        // ignored.
        if (cellWidth <= 0 || q == std::string::npos ||
            std::sscanf(body.c_str() + q + 1, "\"%*d;%*d;%d;%d", &width, &height) != 2) {
            return;
        }
        ++screen.sixelImages;
        // Rounds up to whole cells and cuts at the screen's edge: a height of 30 with cells 20
        // high takes (30 + 19) / 20 = 2 rows. An image never scrolls the screen here, nor does it
        // move the cursor.
        const int lastRow = std::min(screen.rows, row + (height + cellHeight - 1) / cellHeight);
        const int lastColumn =
            std::min(screen.columns, column + (width + cellWidth - 1) / cellWidth);
        screen.images.push_back({row, column, lastRow - row, lastColumn - column, false,
                                 std::vector<bool>(lastRow - row, false)});
        for (int r = row; r < lastRow; ++r) {
            for (int c = column; c < lastColumn; ++c) {
                // Has to be checked before the cell is overwritten, which clears written; a second
                // image over the same cells thus reports no text again.
                if (At(r, c).written) {
                    screen.textCovered.push_back({r, c});
                }
                At(r, c) =
                    CellScreen::Cell{" ", CellScreen::kDefault, CellScreen::kDefault, false, true};
            }
        }
    }
    // 0xRRGGBB of a colour of the 256-colour palette's cube (16–231) or grey ramp (232–255).
    static std::uint32_t PaletteColour(int index) {
        if (index >= 232) {
            const std::uint32_t grey = 8 + 10 * (index - 232);
            return (grey << 16) | (grey << 8) | grey;
        }
        // Index 208 becomes 192 after subtracting 16: 192 / 36 = 5, 192 / 6 % 6 = 2 and 192 % 6 =
        // 0 pick 255, 135, 0, that is 0xFF8700.
        const int levels[] = {0, 95, 135, 175, 215, 255};
        index -= 16;
        return (std::uint32_t(levels[index / 36]) << 16) |
               (std::uint32_t(levels[index / 6 % 6]) << 8) | std::uint32_t(levels[index % 6]);
    }
    // SGR: false when it holds something this screen does not know.
    bool Rendition(const std::vector<int>& p) {
        // Codes take effect one by one, so those before an unknown code stay applied while those
        // after it are skipped.
        for (std::size_t i = 0; i < p.size(); ++i) {
            const int code = p[i] < 0 ? 0 : p[i];
            if (code == 0) {
                foreground = background = CellScreen::kDefault;
                consoleColour = -1;
                bold = false;
            } else if (code == 39) {
                foreground = CellScreen::kDefault;
                consoleColour = -1;
            } else if (code == 22) {
                bold = false;
            } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
                // Both ranges reduce to 0–7: 31 and 91 each give 1, and bold then tells them
                // apart.
                consoleColour = code % 10;
                bold = bold || code >= 90;
            } else if (code >= 40 && code <= 47) {
                background = kConsoleColours[code - 40];
            } else if (code == 49) {
                background = CellScreen::kDefault;
            } else if ((code == 38 || code == 48) && i + 4 < p.size() && p[i + 1] == 2) {
                const std::uint32_t colour = (std::uint32_t(p[i + 2]) << 16) |
                                             (std::uint32_t(p[i + 3]) << 8) |
                                             std::uint32_t(p[i + 4]);
                (code == 38 ? foreground : background) = colour;
                // A direct foreground colour ends the console colour, or the step after this chain
                // would overwrite it at once. A background colour leaves it alone.
                consoleColour = code == 38 ? -1 : consoleColour;
                i += 4;
            } else if ((code == 38 || code == 48) && i + 2 < p.size() && p[i + 1] == 5 &&
                       p[i + 2] >= 16 && p[i + 2] <= 255) {
                (code == 38 ? foreground : background) = PaletteColour(p[i + 2]);
                consoleColour = code == 38 ? -1 : consoleColour;
                i += 2;
            } else {
                return false;
            }
            // Worked out anew after each code, since bold may have changed without the colour: 91
            // shows entry 9, and a following 22 brings it back to entry 1.
            if (consoleColour >= 0) {
                foreground = kConsoleColours[consoleColour + (bold ? 8 : 0)];
            }
        }
        return true;
    }
    bool Csi(const std::string& body, char final) {
        const bool privateMode = !body.empty() && body[0] == '?';
        const std::vector<int> p = Parameters(privateMode ? body.substr(1) : body);
        // Missing, empty and zero parameters all give the default, so "CSI H" and "CSI 0;0H" both
        // go to the top left cell.
        auto arg = [&](std::size_t i, int otherwise) {
            return i < p.size() && p[i] > 0 ? p[i] : otherwise;
        };
        if (privateMode) {
            return final == 'h' || final == 'l';
        }
        if (!body.empty() && body[0] == '>') {
            return final == 'q'; // the version is asked: the answer goes to the input
        }
        switch (final) {
        case 'H':
        case 'f':
            MoveTo(arg(0, 1) - 1, arg(1, 1) - 1);
            return true;
        case 'd':
            MoveTo(arg(0, 1) - 1, column);
            return true;
        case 'G':
            MoveTo(row, arg(0, 1) - 1);
            return true;
        case 'A':
            MoveTo(row - arg(0, 1), column);
            return true;
        case 'B':
            MoveTo(row + arg(0, 1), column);
            return true;
        case 'C':
            MoveTo(row, column + arg(0, 1));
            return true;
        case 'D':
            MoveTo(row, column - arg(0, 1));
            return true;
        case 'J': {
            const int mode = p[0] < 0 ? 0 : p[0];
            if (mode == 3) {
                return true; // scrollback only
            }
            // With the cursor at row 2, column 5, mode 0 clears row 2 from column 5 and the rows
            // below; mode 1 clears rows 0 and 1 and columns 0 to 5 of row 2; mode 2 clears every
            // row.
            const int from = mode == 0 ? row : 0, to = mode == 1 ? row + 1 : screen.rows;
            for (int r = from; r < to; ++r) {
                Erase(r, r == row && mode == 0 ? column : 0,
                      r == row && mode == 1 ? column + 1 : screen.columns);
            }
            return mode <= 2;
        }
        case 'K': {
            const int mode = p[0] < 0 ? 0 : p[0];
            Erase(row, mode == 0 ? column : 0, mode == 1 ? column + 1 : screen.columns);
            return mode <= 2;
        }
        case 'S':
            for (int n = arg(0, 1); n > 0; --n) {
                ScrollUp();
            }
            return true;
        case 'X':
            Erase(row, column, std::min(screen.columns, column + arg(0, 1)));
            return true;
        case 'm':
            return Rendition(p);
        case 't':
            return true; // window operations
        case 'c':
            return true; // the device attributes are asked: the answer goes to the input
        default:
            return false;
        }
    }
};

} // namespace

std::string CellScreen::RowText(int row) const {
    std::string text;
    for (int c = 0; c < columns; ++c) {
        text += At(row, c).text;
    }
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
    // goes.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

namespace {

void Replay(CellScreen& screen, const std::string& output, int cellWidth, int cellHeight,
            bool eraseToOwnColour) {
    Emulator terminal{screen, cellWidth, cellHeight, eraseToOwnColour};
    terminal.MoveTo(screen.cursor.row, screen.cursor.column);
    std::size_t i = 0;
    while (i < output.size()) {
        const unsigned char byte = static_cast<unsigned char>(output[i]);
        if (byte == 0x1b && i + 1 < output.size()) {
            const char kind = output[i + 1];
            if (kind == '7') {
                terminal.savedRow = terminal.row;
                terminal.savedColumn = terminal.column;
                terminal.savedForeground = terminal.foreground;
                terminal.savedBackground = terminal.background;
                terminal.savedConsoleColour = terminal.consoleColour;
                terminal.savedBold = terminal.bold;
                i += 2;
            } else if (kind == '8') {
                // MoveTo also cancels a pending wrap, which ESC 7 does not save. With no earlier
                // ESC 7 this goes to the top left in default colours.
                terminal.MoveTo(terminal.savedRow, terminal.savedColumn);
                terminal.foreground = terminal.savedForeground;
                terminal.background = terminal.savedBackground;
                terminal.consoleColour = terminal.savedConsoleColour;
                terminal.bold = terminal.savedBold;
                i += 2;
            } else if (kind == '[') {
                std::size_t end = i + 2;
                // Parameter bytes lie below 0x40, and the first byte from 0x40 to 0x7e is the
                // final one that names the command.
                while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7e)) {
                    ++end;
                }
                // A sequence cut off by the end of the output ends the replay without being
                // counted as unknown.
                if (end == output.size()) {
                    break;
                }
                const std::string body = output.substr(i + 2, end - i - 2);
                if (!terminal.Csi(body, output[end])) {
                    screen.unknown.push_back(output.substr(i, end + 1 - i));
                }
                i = end + 1;
            } else if (kind == ']' || kind == 'P' || kind == '_') {
                const std::size_t st = output.find("\033\\", i + 2);
                const std::size_t bel = kind == ']' ? output.find('\a', i + 2) : std::string::npos;
                // The nearer terminator wins; npos is the largest value, so one that was not found
                // loses. BEL ends only an OSC.
                const std::size_t end = std::min(st, bel);
                if (end == std::string::npos) {
                    break;
                }
                if (kind == 'P') {
                    terminal.Sixel(output.substr(i + 2, end - i - 2));
                }
                i = end + (end == st ? 2 : 1);
            } else if (kind == '\\') {
                i += 2; // a string terminator with no string: nothing to end
            } else {
                screen.unknown.push_back(output.substr(i, 2));
                i += 2;
            }
            continue;
        }
        if (byte == '\r') {
            terminal.MoveTo(terminal.row, 0);
        } else if (byte == '\n') {
            // Were the wrap left pending, the next character would move down a second line. The
            // column is kept, as a bare LF does.
            terminal.pendingWrap = false;
            terminal.LineFeed();
        } else if (byte == '\b') {
            terminal.MoveTo(terminal.row, terminal.column - 1);
        } else if (byte == '\a') {
            // the bell shows nothing
        } else if (byte >= 0x20 && byte != 0x7f) {
            // The lead byte gives the length in UTF-8: 0xE2, which begins the block characters,
            // means three bytes. Each character takes one cell, whatever its width.
            const std::size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
            terminal.Print(output.substr(i, length));
            i += length;
            continue;
        } else {
            screen.unknown.push_back(output.substr(i, 1));
        }
        ++i;
    }
    // A pending wrap is not stored, nor are the colours: a later replay on this screen starts with
    // the defaults.
    screen.cursor = {terminal.row, terminal.column};
}

} // namespace

CellScreen ReplayCells(const std::string& output, int columns, int rows, int cellWidth,
                       int cellHeight, bool eraseToOwnColour) {
    CellScreen screen;
    screen.columns = columns;
    screen.rows = rows;
    screen.cells.resize(static_cast<std::size_t>(columns) * rows);
    Replay(screen, output, cellWidth, cellHeight, eraseToOwnColour);
    return screen;
}

CellScreen ReplayCellsResized(const CellScreen& before, const std::string& output, int columns,
                              int rows, int cellWidth, int cellHeight) {
    CellScreen screen;
    screen.columns = columns;
    screen.rows = rows;
    screen.cells.resize(static_cast<std::size_t>(columns) * rows);
    // Copied cell by cell because the two screens may differ in width, which changes the index of
    // a given row and column. Cells beyond the old size stay blank.
    for (int r = 0; r < std::min(rows, before.rows); ++r) {
        for (int c = 0; c < std::min(columns, before.columns); ++c) {
            screen.cells[static_cast<std::size_t>(r) * columns + c] = before.At(r, c);
        }
    }
    // Images come over with their dropped and rowsGone marks, while scrolled, unknown, textCovered
    // and sixelImages start empty and count this output only.
    screen.images = before.images;
    screen.cursor = {std::min(before.cursor.row, rows - 1),
                     std::min(before.cursor.column, columns - 1)};
    Replay(screen, output, cellWidth, cellHeight, false);
    return screen;
}

} // namespace kurvalina
