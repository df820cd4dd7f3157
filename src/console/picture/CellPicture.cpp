#include "picture/CellPicture.h"

#include <algorithm>
#include <cstring>

#include "picture/CellFrame.h"

namespace kurvalina {

namespace {

// Bit of the dot in column dx (0, 1) and row dy (0–3) of a braille cell.
constexpr std::uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

void AppendBraille(std::string& out, std::uint8_t dots) {
    // U+2800 + dots in UTF-8: E2, A0 + the top two bits, 80 + the other six.
    out += '\xe2';
    out += static_cast<char>(0xa0 | (dots >> 6));
    out += static_cast<char>(0x80 | (dots & 0x3f));
}

} // namespace

int CellPicture::FreeRows(const WindowSize& size) {
    const bool known = size.columns > 0 && size.rows > 0;
    return (known ? size.rows : kDefaultRows) - kTextRows - 1;
}

CellPicture::Layout CellPicture::LayoutFor(const WindowSize& size, CellSize cell, PixelSize drawn) {
    const bool known = size.columns > 0 && size.rows > 0;
    const int columns = known ? size.columns : kDefaultColumns;
    const int freeRows = FreeRows(size);
    if (freeRows <= 0 || drawn.Empty()) {
        return {};
    }
    if (!cell.Known()) {
        cell = {2, 4}; // a dot a pixel each way
    }
    // Screen pixels per surface pixel: the least of what the area allows each way and of one
    // dot per pixel each way (a dot is half a cell wide and a quarter of one high), as a fraction.
    struct Scale {
        long over, under;
    };
    Scale scale{static_cast<long>(columns) * cell.width, drawn.width};
    for (const Scale other : {Scale{static_cast<long>(freeRows) * cell.height, drawn.height},
                              Scale{cell.width, 2}, Scale{cell.height, 4}}) {
        if (other.over * scale.under < scale.over * other.under) {
            scale = other;
        }
    }
    // The size on screen in pixels, then the dots that span it each way.
    const long width = drawn.width * scale.over / scale.under;
    const long height = drawn.height * scale.over / scale.under;
    const int dots = static_cast<int>(width * 2 / cell.width);
    const int dotsHigh = static_cast<int>(height * 4 / cell.height);
    if (dots <= 0 || dotsHigh <= 0) {
        return {};
    }
    return {kTextRows, 0, (dots + 1) / 2, (dotsHigh + 3) / 4, dots, dotsHigh};
}

void CellPicture::Compute(const PixelSurface& surface, const Layout& layout,
                          std::vector<Cell>& cells, std::vector<std::uint32_t>& counts) {
    cells.assign(static_cast<std::size_t>(layout.columns) * layout.rows, Cell{});
    if (layout.Empty()) {
        return;
    }
    const std::vector<std::uint32_t>& palette = surface.Palette();
    const std::size_t colours = palette.size();
    counts.resize(static_cast<std::size_t>(layout.columns) * colours);
    // Pixel rows are visited in order, so one cell row's counts are complete before the next
    // cell row's begin.
    int cellRow = -1;
    auto finishRow = [&] {
        if (cellRow < 0) {
            return;
        }
        for (int c = 0; c < layout.columns; ++c) {
            Cell& cell = cells[static_cast<std::size_t>(cellRow) * layout.columns + c];
            const std::uint32_t* count = &counts[static_cast<std::size_t>(c) * colours];
            std::size_t best = 0; // none yet; a strict majority keeps the first on a tie
            for (std::size_t i = 1; i < colours; ++i) {
                if (count[i] > (best == 0 ? 0 : count[best])) {
                    best = i;
                }
            }
            cell.colour = cell.dots != 0 ? palette[best] : 0;
        }
    };
    const int width = surface.Width();
    const int height = surface.Height();
    for (int y = 0; y < height; ++y) {
        const int dotY = y * layout.dotsHigh / height;
        if (dotY / 4 != cellRow) {
            finishRow();
            cellRow = dotY / 4;
            std::fill(counts.begin(), counts.end(), 0);
        }
        Cell* row = &cells[static_cast<std::size_t>(cellRow) * layout.columns];
        const std::uint8_t* pixels = surface.Row(y);
        for (int x = 0; x < width; ++x) {
            // Most of the picture is undrawn: step over it eight pixels at a time.
            if (x + 8 <= width) {
                std::uint64_t word;
                std::memcpy(&word, pixels + x, 8);
                if (word == 0) {
                    x += 7;
                    continue;
                }
            }
            const std::uint8_t index = pixels[x];
            if (index == PixelSurface::kUndrawn) {
                continue;
            }
            const int dotX = x * layout.dots / width;
            row[dotX / 2].dots |= kDotBit[dotY % 4][dotX % 2];
            ++counts[static_cast<std::size_t>(dotX / 2) * colours + index];
        }
    }
    finishRow();
}

void CellPicture::Forget() {
    known_ = false;
}

void CellPicture::Encode(const PixelSurface& surface, const Layout& layout, std::string& out) {
    Compute(surface, layout, next_, counts_);
    const bool all = !known_ || layout != layout_;
    CellFrame frame(out, depth_);
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < layout.columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * layout.columns + c;
            const Cell& cell = next_[i];
            if (!all && cell == shown_[i]) {
                continue;
            }
            AppendBraille(frame.At(layout.top + r, layout.left + c, cell.dots != 0, cell.colour),
                          cell.dots);
        }
    }
    frame.End();
    shown_.swap(next_);
    layout_ = layout;
    known_ = true;
}

} // namespace kurvalina
