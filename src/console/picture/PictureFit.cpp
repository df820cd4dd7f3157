#include "picture/PictureFit.h"

#include <algorithm>
#include <cstring>

namespace kurvalina {

namespace {

bool Plausible(int cellWidth, int cellHeight) {
    return cellWidth >= 2 && cellHeight >= 4 && cellWidth <= 1000 && cellHeight <= 1000;
}

} // namespace

CellSize CellSizeOf(const TerminalCaps& caps, const WindowSize& size) {
    const bool cells = size.columns > 0 && size.rows > 0;
    const CellSize fromWindow =
        cells ? CellSize{size.width / size.columns, size.height / size.rows} : CellSize{};
    const bool windowPlausible = cells && Plausible(fromWindow.width, fromWindow.height);
    // A window with a part of a cell to spare (mlterm's, once resized) counts it in its pixels:
    // the terminal's own answer is exact then.
    if (windowPlausible && size.width % size.columns == 0 && size.height % size.rows == 0) {
        return fromWindow;
    }
    if (Plausible(caps.cellWidth, caps.cellHeight)) {
        return {caps.cellWidth, caps.cellHeight};
    }
    if (windowPlausible) {
        return fromWindow;
    }
    if (cells) {
        int width = caps.areaWidth / size.columns;
        int height = caps.areaHeight / size.rows;
        if (Plausible(width, height)) {
            return {width, height};
        }
    }
    return {};
}

int FittedSide(const WindowSize& size, CellSize cell) {
    if (!cell.Known() || size.columns <= 0 || size.rows <= 1) {
        return 0;
    }
    const long width = static_cast<long>(size.columns) * cell.width;
    const long height = static_cast<long>(size.rows - 1) * cell.height;
    return static_cast<int>(std::min({width, height, static_cast<long>(PixelSurface::kWidth)}));
}

void FitPicture(const PixelSurface& source, int side, PixelSurface& target) {
    side = std::clamp(side, 1, PixelSurface::kWidth);
    target.Reset(side, side, source);
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* from = source.Row(y);
        std::uint8_t* to = target.MutableRow(y * side / source.Height());
        for (int x = 0; x < source.Width(); ++x) {
            // Most of the picture is undrawn: step over it eight pixels at a time.
            if (x + 8 <= source.Width()) {
                std::uint64_t word;
                std::memcpy(&word, from + x, 8);
                if (word == 0) {
                    x += 7;
                    continue;
                }
            }
            std::uint8_t& pixel = to[x * side / source.Width()];
            pixel = std::max(pixel, from[x]);
        }
    }
}

} // namespace kurvalina
