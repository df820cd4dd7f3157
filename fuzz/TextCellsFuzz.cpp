// Feeds arbitrary output to the text-cell tracker, in a window whose size comes from the input's
// first four bytes (0 to 65,535 columns and rows). Besides crashes and sanitizer reports, it checks
// what the tracker promises: the cursor stays in the window, the result (characters included)
// does not depend on how the output is split into writes, and the rectangles for the pictures
// cover exactly the written cells.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "screen/TextCells.h"

using namespace kurvalina;

namespace {

// The part of the screen compared and covered: enough for every rule, small enough to be quick.
constexpr int kCheckedColumns = 200;
constexpr int kCheckedRows = 60;

void Check(bool promise) {
    if (!promise) {
        std::abort();
    }
}

void CheckCursor(const TextCells& cells, int columns, int rows) {
    // A size the tracker does not take (either side 0) leaves its own: 80 × 24 at first.
    const bool taken = columns > 0 && rows > 0;
    const int maxColumns = taken ? std::min(columns, 4096) : 80;
    const int maxRows = taken ? std::min(rows, 4096) : 24;
    Check(cells.CursorColumn() >= 0 && cells.CursorColumn() < maxColumns);
    Check(cells.CursorRow() >= 0 && cells.CursorRow() < maxRows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    const int columns = data[0] | data[1] << 8;
    const int rows = data[2] | data[3] << 8;
    const std::size_t piece = 1 + data[4] % 13;
    const std::string_view output(reinterpret_cast<const char*>(data) + 5, size - 5);

    TextCells whole;
    whole.Resize(columns, rows);
    whole.Feed(output);
    CheckCursor(whole, columns, rows);

    TextCells split;
    split.Resize(columns, rows);
    for (std::size_t at = 0; at < output.size(); at += piece) {
        split.Feed(output.substr(at, piece));
        CheckCursor(split, columns, rows);
    }
    Check(split.CursorRow() == whole.CursorRow() && split.CursorColumn() == whole.CursorColumn());
    // How often the version moves depends on how the text came in pieces; whether it moved does
    // not.
    Check((split.Version() == 0) == (whole.Version() == 0));

    // With cells of one pixel, a rectangle's pixels are its cells.
    const PixelRect area{0, 0, kCheckedColumns, kCheckedRows};
    const std::vector<PixelRect> rects = whole.Rects(1, 1, area);
    long covered = 0;
    for (const PixelRect& rect : rects) {
        Check(!rect.Empty() && rect.Intersect(area) == rect);
        for (int row = rect.y0; row < rect.y1; ++row) {
            for (int column = rect.x0; column < rect.x1; ++column) {
                Check(whole.Written(row, column));
            }
        }
        covered += static_cast<long>(rect.Width()) * rect.Height();
    }
    long written = 0;
    for (int row = 0; row < kCheckedRows; ++row) {
        for (int column = 0; column < kCheckedColumns; ++column) {
            Check(split.Written(row, column) == whole.Written(row, column));
            Check(split.Glyph(row, column) == whole.Glyph(row, column));
            written += whole.Written(row, column) ? 1 : 0;
        }
    }
    Check(covered == written); // every written cell covered, none twice
    return 0;
}
