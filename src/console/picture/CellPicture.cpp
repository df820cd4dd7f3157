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

CellPicture::Layout CellPicture::LayoutFor(const WindowSize& size, CellSize cell) {
    int columns = size.columns;
    int rows = size.rows;
    if (columns <= 0 || rows <= 0) {
        columns = kDefaultColumns;
        rows = kDefaultRows;
    }
    const int freeRows = rows - kTextRows - 1;
    if (columns <= 0 || freeRows <= 0) {
        return {};
    }
    if (!cell.Known()) {
        cell = {2, 4}; // a dot a pixel each way
    }
    // The side on screen in pixels, then the dots that span it each way: a dot is half a cell
    // wide and a quarter of one high. Never more dots than the surface has pixels.
    long side = std::min(static_cast<long>(columns) * cell.width,
                         static_cast<long>(freeRows) * cell.height);
    side = std::min(
        {side, PixelSurface::kWidth * cell.width / 2L, PixelSurface::kHeight * cell.height / 4L});
    const int dots = static_cast<int>(side * 2 / cell.width);
    const int dotsHigh = static_cast<int>(side * 4 / cell.height);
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
    for (int y = 0; y < PixelSurface::kHeight; ++y) {
        const int dotY = y * layout.dotsHigh / PixelSurface::kHeight;
        if (dotY / 4 != cellRow) {
            finishRow();
            cellRow = dotY / 4;
            std::fill(counts.begin(), counts.end(), 0);
        }
        Cell* row = &cells[static_cast<std::size_t>(cellRow) * layout.columns];
        const std::uint8_t* pixels = surface.Row(y);
        for (int x = 0; x < PixelSurface::kWidth; ++x) {
            // Most of the picture is undrawn: step over it eight pixels at a time.
            if (x + 8 <= PixelSurface::kWidth) {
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
            const int dotX = x * layout.dots / PixelSurface::kWidth;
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
