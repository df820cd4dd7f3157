// Writes what a terminal should show of the run's picture, drawn by the program's own routines and
// fitted by the tests' plain reference (never the program's own fitting), for the end-to-end
// checks to compare a terminal's screen against:
//   kurvalina_expected_picture OUT.ppm          the drawn 700 × 700 picture, as a binary PPM
//   kurvalina_expected_picture OUT.ppm SIDE     that picture fitted to SIDE × SIDE pixels
//   kurvalina_expected_picture --cells COLUMNS ROWS OUT.txt
//                                               the text-cell picture for a window of that many
//                                               cells: its first row (0-based), then its rows
//   kurvalina_expected_picture --blocks half|full COLUMNS ROWS OUT.txt
//                                               the block-cell picture the Linux console shows in
//                                               a screen of that many cells, in half blocks (▀ ▄)
//                                               or full ones (█): a line "TOP LEFT COLUMNS ROWS
//                                               SIDE" (its first row and column, 0-based, its size
//                                               in cells, its side in pixels), then a line per
//                                               row of cells, each cell two hex digits: the
//                                               console colour numbers of its top and bottom half
//                                               (0-7 as SGR 30-37 set them, 8-f as SGR 90-97; 0
//                                               black where nothing is drawn)
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ReferencePicture.h"
#include "RunPicture.h"
#include "screen/DeviceContext.h"

using namespace kurvalina;

namespace {

bool ParseInt(const char* text, int low, int high, int& value) {
    std::string_view s(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size() && value >= low && value <= high;
}

bool WriteFile(const char* path, const std::string& bytes) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(path);
        return false;
    }
    return true;
}

std::string Ppm(const ReferenceImage& picture) {
    std::string ppm =
        "P6\n" + std::to_string(picture.side) + ' ' + std::to_string(picture.side) + "\n255\n";
    for (int y = 0; y < picture.side; ++y) {
        for (int x = 0; x < picture.side; ++x) {
            const std::uint32_t rgb = picture.Shown(x, y);
            ppm += static_cast<char>((rgb >> 16) & 0xff);
            ppm += static_cast<char>((rgb >> 8) & 0xff);
            ppm += static_cast<char>(rgb & 0xff);
        }
    }
    return ppm;
}

std::string CellText(const PixelSurface& picture, const ReferenceCellLayout& layout) {
    const std::vector<ReferenceCell> cells = ReferenceCells(picture, layout);
    std::string text = std::to_string(layout.top) + '\n';
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < layout.columns; ++c) {
            const std::uint8_t dots = cells[static_cast<std::size_t>(r) * layout.columns + c].dots;
            text += '\xe2';
            text += static_cast<char>(0xa0 | (dots >> 6));
            text += static_cast<char>(0x80 | (dots & 0x3f));
        }
        text += '\n';
    }
    return text;
}

std::string BlockText(const PixelSurface& picture, const ReferenceBlockLayout& layout) {
    const std::vector<ReferenceBlockCell> cells = ReferenceBlockCells(picture, layout);
    std::string text = std::to_string(layout.top) + " 0 " + std::to_string(layout.columns) + ' ' +
                       std::to_string(layout.rows) + ' ' + std::to_string(layout.side) + '\n';
    constexpr char kHex[] = "0123456789abcdef";
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < layout.columns; ++c) {
            const ReferenceBlockCell& cell =
                cells[static_cast<std::size_t>(r) * layout.columns + c];
            text += kHex[cell.top];
            text += kHex[cell.bottom];
        }
        text += '\n';
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    DeviceContext dc;
    DrawRun(dc);
    int side = 0, columns = 0, rows = 0;
    if (argc == 2) {
        return WriteFile(argv[1], Ppm(ReferenceFit(dc.surface, PixelSurface::kDefaultWidth))) ? 0
                                                                                              : 1;
    }
    if (argc == 3 && ParseInt(argv[2], 1, PixelSurface::kDefaultWidth, side)) {
        return WriteFile(argv[1], Ppm(ReferenceFit(dc.surface, side))) ? 0 : 1;
    }
    // With the cell's size in pixels, the braille picture is square on screen.
    int cellWidth = 0, cellHeight = 0;
    if ((argc == 5 || (argc == 7 && ParseInt(argv[5], 1, 1000, cellWidth) &&
                       ParseInt(argv[6], 1, 1000, cellHeight))) &&
        std::string_view(argv[1]) == "--cells" && ParseInt(argv[2], 1, 10000, columns) &&
        ParseInt(argv[3], 1, 10000, rows)) {
        const ReferenceCellLayout layout =
            ReferenceCellLayoutFor(columns, rows, cellWidth, cellHeight);
        return WriteFile(argv[4], CellText(dc.surface, layout)) ? 0 : 1;
    }
    if (argc == 6 && std::string_view(argv[1]) == "--blocks" &&
        (std::string_view(argv[2]) == "half" || std::string_view(argv[2]) == "full") &&
        ParseInt(argv[3], 1, 10000, columns) && ParseInt(argv[4], 1, 10000, rows)) {
        const ReferenceBlockLayout layout =
            ReferenceBlockLayoutFor(columns, rows, std::string_view(argv[2]) == "half");
        return WriteFile(argv[5], BlockText(dc.surface, layout)) ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: %s OUT.ppm [SIDE] | --cells COLUMNS ROWS OUT.txt [CELL_WIDTH CELL_HEIGHT] "
                 "| --blocks half|full COLUMNS ROWS OUT.txt\n",
                 argv[0]);
    return 2;
}
