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

PixelSize FittedArea(const WindowSize& size, CellSize cell) {
    if (!cell.Known() || size.columns <= 0 || size.rows <= 1) {
        return {};
    }
    // Beyond any surface's size: the picture is never scaled up.
    constexpr long kMost = 1 << 20;
    return {static_cast<int>(std::min(static_cast<long>(size.columns) * cell.width, kMost)),
            static_cast<int>(std::min(static_cast<long>(size.rows - 1) * cell.height, kMost))};
}

PixelSize FitInto(PixelSize picture, PixelSize area) {
    if (area.Empty() || picture.Empty()) {
        return {};
    }
    if (picture.width <= area.width && picture.height <= area.height) {
        return picture;
    }
    // The side that runs out of room first sets the scale.
    const long width = picture.width, height = picture.height;
    if (area.width * height <= area.height * width) {
        return {area.width, static_cast<int>(std::max(1L, height * area.width / width))};
    }
    return {static_cast<int>(std::max(1L, width * area.height / height)), area.height};
}

void FitPicture(const PixelSurface& source, PixelSize size, PixelSurface& target) {
    const int width = std::clamp(size.width, 1, source.Width());
    const int height = std::clamp(size.height, 1, source.Height());
    target.Reset(width, height, source);
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* from = source.Row(y);
        std::uint8_t* to = target.MutableRow(y * height / source.Height());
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
            std::uint8_t& pixel = to[x * width / source.Width()];
            pixel = std::max(pixel, from[x]);
        }
    }
}

} // namespace kurvalina
