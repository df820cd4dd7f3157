// Judges what the Windows program sent through a pseudo console after its window was resized:
// the whole window painted again at the new size. From the first whole-screen erase after the
// resize to the end of the picture sent whole after it (where the cursor comes back), replayed
// over a screen full of stray text in the terminal's own colours (whatever the terminal kept of
// the old screen):
//  - every cell is black, and no stray text is left;
//  - the program's text is back in its rows: at the prompt the last status line, the note and the
//    prompt with the cursor after it; while drawing, a status line;
//  - the picture covers the new size's fitted square at the top left, outside the text cells,
//    and nothing beyond it: at the prompt, the run's whole picture pixel for pixel;
//  - no picture sent after the resize reaches beyond the fitted size.
// Wine's pseudo console renders the program's output again as screen text: what it adds (CR LF at
// the right edge, cursor hiding, erases to the line's end) is taken out first.
//
// Usage: kurvalina_resize_repaint_check <output> <from> <to> <columns> <rows> drawing|prompt
// The output's bytes [from, to) are those sent at the new size of columns × rows cells; the cells
// are 10 × 20 pixels, as the pseudo console host answers. Exit status 0 when all checks pass, 1
// when one fails, 2 on bad arguments. The findings go to standard error: standard output takes
// the status lines the drawing routines print, and is discarded.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "CellScreen.h"
#include "FinalPicture.h"
#include "SixelScreen.h"

using namespace kurvalina;

namespace {

constexpr int kCellWidth = 10, kCellHeight = 20;
constexpr int kTextRows = 5; // the rows the run writes its text to
const std::string kPrompt = "Press any key to continue . . .";
const std::string kNote = "Sinus soll nur den Wertebereich zeigen";
const std::string kLastStatus = "u16XPos=349=X:4.985714    ply60.000000=Y:0.993212";
// The whole-window erase; the rows a shorter window lost may be scrolled up into it first.
const std::string kErase = "\033[2J\033[3J";

int failures = 0;

void Fail(const std::string& what) {
    std::cerr << "   - " << what << "\n";
    ++failures;
}

// The program's bytes as it wrote them, without what Wine's rendering adds.
std::string Plain(const std::string& raw) {
    static const std::regex added("\033\\[\\?25[hl]|\033\\[K|\r\n");
    return std::regex_replace(raw, added, "");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: " << argv[0]
                  << " <output> <from> <to> <columns> <rows> drawing|prompt\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), {}};
    const std::size_t from = std::strtoul(argv[2], nullptr, 10);
    const std::size_t to = std::min<std::size_t>(std::strtoul(argv[3], nullptr, 10), all.size());
    const int columns = std::atoi(argv[4]), rows = std::atoi(argv[5]);
    const bool atPrompt = std::string(argv[6]) == "prompt";
    if (!file || from >= to || columns <= 0 || rows <= 1) {
        std::cerr << "nothing to judge in " << argv[1] << " [" << from << ", " << to << ")\n";
        return 2;
    }
    const std::string after = Plain(all.substr(from, to - from));

    const std::size_t repaint = after.find(kErase);
    if (repaint == std::string::npos) {
        Fail("no whole-window erase after the resize: the window is not painted again");
        return 1;
    }
    // The picture goes over the text with the cursor saved, and ends with it restored.
    const std::size_t picture = after.find("\033P", repaint);
    const std::size_t pictureEnd =
        picture == std::string::npos ? std::string::npos : after.find("\0338", picture);
    if (pictureEnd == std::string::npos) {
        Fail("no picture after the whole-window erase");
        return 1;
    }
    const std::string painted = after.substr(0, pictureEnd + 2);
    const std::string repainted = painted.substr(repaint);

    std::string leftOver = "\033[0m";
    for (int row = 1; row <= rows; ++row) {
        leftOver += "\033[" + std::to_string(row) + ";1H" + std::string(columns, '#');
    }
    const CellScreen screen =
        ReplayCells(leftOver + painted, columns, rows, kCellWidth, kCellHeight);
    int notBlack = 0, stray = 0;
    for (const CellScreen::Cell& cell : screen.cells) {
        notBlack += !cell.picture && cell.background != 0x000000u;
        stray += cell.text == "#";
    }
    if (notBlack != 0) {
        Fail(std::to_string(notBlack) + " cells not black");
    }
    if (stray != 0) {
        Fail(std::to_string(stray) + " cells of the old screen left");
    }
    std::vector<std::string> want(rows);
    if (atPrompt) {
        want[1] = kLastStatus;
        want[2] = kNote;
        want[3] = kPrompt;
    }
    for (int row = 0; row < rows; ++row) {
        const std::string text = screen.RowText(row);
        const bool status = !atPrompt && row == 1;
        if (status ? text.rfind("u16XPos=", 0) != 0 : text != want[row]) {
            Fail("row " + std::to_string(row) + " reads \"" + text + "\", expected \"" +
                 (status ? "u16XPos=..." : want[row]) + "\"");
        }
    }
    if (atPrompt && screen.cursor != CellScreen::Position{3, static_cast<int>(kPrompt.size())}) {
        Fail("the cursor is at " + std::to_string(screen.cursor.row) + ", " +
             std::to_string(screen.cursor.column) + ", not after the prompt");
    }

    const int side = std::min({700, columns * kCellWidth, (rows - 1) * kCellHeight});
    const SixelScreen pixels = ReplaySixel(repainted, kCellWidth, kCellHeight, 700, 700);
    if (pixels.decodeFailed || pixels.placements.empty()) {
        Fail("the picture after the erase cannot be decoded" +
             (pixels.decodeError.empty() ? "" : ": " + pixels.decodeError));
        return 1;
    }
    const std::vector<std::uint32_t> expected = RunPictureAt(side);
    int wrong = 0;
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 700; ++x) {
            const CellScreen::Position cell{y / kCellHeight, x / kCellWidth};
            const bool inText = cell.row < rows && cell.column < columns &&
                                (screen.At(cell.row, cell.column).written || cell == screen.cursor);
            const std::uint32_t at = pixels.At(x, y);
            bool right = at == SixelScreen::kUntouched;
            if (x < side && y < side && !inText) {
                // While drawing, the picture so far: any colour, but all of the square.
                right = atPrompt ? at == expected[static_cast<std::size_t>(y) * side + x]
                                 : at != SixelScreen::kUntouched;
            } else if (inText) {
                right = true; // the text's
            }
            // Wine's console host sends its screen as updates of its own, behind the picture it
            // passes on: a blank written on black never shows, and a longer status line may show
            // only after the frame. A cell of the text rows left clear may be text's.
            right = right || (cell.row < kTextRows && at == SixelScreen::kUntouched);
            if (!right && ++wrong <= 3) {
                std::cerr << "   pixel (" << x << ", " << y << ") is " << std::hex << at << std::dec
                          << "\n";
            }
        }
    }
    if (wrong != 0) {
        Fail(std::to_string(wrong) + " pixels wrong for the picture fitted to " +
             std::to_string(side) + " x " + std::to_string(side));
    }
    // Frames sent later stay inside the fitted picture as well.
    const SixelScreen later = ReplaySixel(after.substr(repaint), kCellWidth, kCellHeight, 700, 700);
    int outside = 0;
    for (int y = 0; y < 700 && !later.decodeFailed; ++y) {
        for (int x = 0; x < 700; ++x) {
            outside += (x >= side || y >= side) && later.At(x, y) != SixelScreen::kUntouched;
        }
    }
    if (outside != 0) {
        Fail(std::to_string(outside) + " pixels of a picture beyond " + std::to_string(side) +
             " x " + std::to_string(side));
    }
    std::cerr << (failures == 0 ? "   repainted whole at " : "   not repainted whole at ")
              << columns << " x " << rows << ", picture " << side << " x " << side << "\n";
    return failures == 0 ? 0 : 1;
}
