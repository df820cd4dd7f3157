#include "ReferencePicture.h"

#include <algorithm>
#include <map>
#include <random>

namespace kurvalina {

namespace {

constexpr int kDrawn = 700; // the drawing's side

std::uint32_t Rgb(std::uint32_t bgr) {
    return ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff);
}

// Unicode braille numbers the dots 1-2-3 down the left column, 4-5-6 down the right and 7, 8
// below those; dot n is bit n - 1 of the character's offset from U+2800.
std::uint8_t BrailleBit(int column, int row) {
    static const int kDotNumber[4][2] = {{1, 4}, {2, 5}, {3, 6}, {7, 8}};
    return static_cast<std::uint8_t>(1u << (kDotNumber[row][column] - 1));
}

} // namespace

int ReferenceSide(int columns, int rows, int cellWidth, int cellHeight) {
    if (columns <= 0 || rows <= 1 || cellWidth <= 0 || cellHeight <= 0) {
        return 0;
    }
    const int wide = columns * cellWidth;
    const int high = (rows - 1) * cellHeight;
    return std::min({wide, high, kDrawn});
}

ReferenceImage ReferenceFit(const PixelSurface& drawing, int side) {
    if (side <= 0) {
        return {};
    }
    // Per target pixel the palette index of the winner so far: a later index came into use later.
    std::vector<int> winner(static_cast<std::size_t>(side) * side, PixelSurface::kUndrawn);
    for (int y = 0; y < kDrawn; ++y) {
        for (int x = 0; x < kDrawn; ++x) {
            const int index = drawing.IndexAt(x, y);
            if (index == PixelSurface::kUndrawn) {
                continue;
            }
            const int tx = x * side / kDrawn;
            const int ty = y * side / kDrawn;
            int& there = winner[static_cast<std::size_t>(ty) * side + tx];
            if (index > there) {
                there = index;
            }
        }
    }
    ReferenceImage image;
    image.side = side;
    for (const int index : winner) {
        image.pixels.push_back(index == PixelSurface::kUndrawn
                                   ? ReferenceImage::kNothing
                                   : Rgb(drawing.Palette()[static_cast<std::size_t>(index)]));
    }
    return image;
}

ReferenceCellLayout ReferenceCellLayoutFor(int columns, int rows, int cellWidth, int cellHeight) {
    if (columns <= 0 || rows <= 0) {
        columns = 80;
        rows = 24;
    }
    const int textRows = 5;
    const int freeRows = rows - textRows - 1; // the last row stays free too
    if (freeRows <= 0) {
        return {};
    }
    if (cellWidth <= 0 || cellHeight <= 0) {
        cellWidth = 2; // a dot a pixel each way
        cellHeight = 4;
    }
    // The side on the screen in pixels: the room there is, and no more than 700 dots span
    // (350 cells' width, 175 cells' height).
    const long side =
        std::min({static_cast<long>(columns) * cellWidth, static_cast<long>(freeRows) * cellHeight,
                  350L * cellWidth, 175L * cellHeight});
    ReferenceCellLayout layout;
    layout.dots = static_cast<int>(side * 2 / cellWidth); // whole dots only
    layout.dotsHigh = static_cast<int>(side * 4 / cellHeight);
    if (layout.dots == 0 || layout.dotsHigh == 0) {
        return {};
    }
    layout.top = textRows;
    // Every cell a dot lies in, a half-filled one too.
    layout.columns = (layout.dots + 1) / 2;
    layout.rows = (layout.dotsHigh + 3) / 4;
    return layout;
}

std::vector<ReferenceCell> ReferenceCells(const PixelSurface& drawing,
                                          const ReferenceCellLayout& layout) {
    std::vector<ReferenceCell> cells(static_cast<std::size_t>(layout.columns) * layout.rows);
    if (layout.Empty()) {
        return cells;
    }
    // Per cell, how many drawn pixels of each palette index (the order of coming into use) it has.
    std::vector<std::map<int, int>> counts(cells.size());
    for (int y = 0; y < kDrawn; ++y) {
        for (int x = 0; x < kDrawn; ++x) {
            const int index = drawing.IndexAt(x, y);
            if (index == PixelSurface::kUndrawn) {
                continue;
            }
            const int dotX = x * layout.dots / kDrawn;
            const int dotY = y * layout.dotsHigh / kDrawn;
            const std::size_t cell = static_cast<std::size_t>(dotY / 4) * layout.columns + dotX / 2;
            cells[cell].dots |= BrailleBit(dotX % 2, dotY % 4);
            ++counts[cell][index];
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        int best = PixelSurface::kUndrawn, most = 0;
        for (const auto& [index, count] : counts[i]) { // earlier indices first: a tie keeps them
            if (count > most) {
                best = index;
                most = count;
            }
        }
        if (best != PixelSurface::kUndrawn) {
            cells[i].colour = drawing.Palette()[static_cast<std::size_t>(best)];
        }
    }
    return cells;
}

int ReferenceConsoleColour(std::uint32_t rgb) {
    const auto distance = [rgb](std::uint32_t other) {
        int sum = 0;
        for (int shift : {16, 8, 0}) {
            const int d =
                static_cast<int>((rgb >> shift) & 0xff) - static_cast<int>((other >> shift) & 0xff);
            sum += d * d;
        }
        return sum;
    };
    int best = 0;
    for (int i = 1; i < 16; ++i) {
        if (distance(kConsoleColours[i]) < distance(kConsoleColours[best])) {
            best = i;
        }
    }
    return best;
}

ReferenceBlockLayout ReferenceBlockLayoutFor(int columns, int rows, bool half) {
    if (columns <= 0 || rows <= 0) {
        columns = 80;
        rows = 24;
    }
    const int freeRows = rows - 5 - 1; // the five text rows, and the last row stays free
    if (freeRows <= 0) {
        return {};
    }
    // Pixels across and down that the room holds.
    const int across = half ? columns : columns / 2;
    const int down = half ? 2 * freeRows : freeRows;
    ReferenceBlockLayout layout;
    layout.side = std::min({across, down, kDrawn});
    if (layout.side <= 0) {
        return {};
    }
    layout.top = 5;
    layout.half = half;
    layout.columns = half ? layout.side : 2 * layout.side;
    layout.rows = half ? (layout.side + 1) / 2 : layout.side; // a cell for a lone top pixel too
    return layout;
}

std::vector<ReferenceBlockCell> ReferenceBlockCells(const PixelSurface& drawing,
                                                    const ReferenceBlockLayout& layout) {
    const std::size_t count = static_cast<std::size_t>(layout.columns) * layout.rows;
    std::vector<ReferenceBlockCell> cells(count);
    std::vector<bool> top(count), bottom(count);
    std::vector<int> winner(count, PixelSurface::kUndrawn); // a later index came into use later
    for (int y = 0; y < kDrawn && !layout.Empty(); ++y) {
        for (int x = 0; x < kDrawn; ++x) {
            const int index = drawing.IndexAt(x, y);
            if (index == PixelSurface::kUndrawn) {
                continue;
            }
            const int px = x * layout.side / kDrawn;
            const int py = y * layout.side / kDrawn;
            std::vector<std::size_t> landed;
            if (layout.half) {
                const std::size_t cell = static_cast<std::size_t>(py / 2) * layout.columns + px;
                (py % 2 == 0 ? top : bottom)[cell] = true;
                landed.push_back(cell);
            } else {
                for (int column : {2 * px, 2 * px + 1}) {
                    const std::size_t cell = static_cast<std::size_t>(py) * layout.columns + column;
                    top[cell] = bottom[cell] = true;
                    landed.push_back(cell);
                }
            }
            for (std::size_t cell : landed) {
                winner[cell] = std::max(winner[cell], index);
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (winner[i] == PixelSurface::kUndrawn) {
            continue;
        }
        const int colour =
            ReferenceConsoleColour(Rgb(drawing.Palette()[static_cast<std::size_t>(winner[i])]));
        cells[i].top = top[i] ? colour : 0;
        cells[i].bottom = bottom[i] ? colour : 0;
    }
    return cells;
}

PixelSurface ScatteredDrawing() {
    PixelSurface surface;
    std::mt19937 random(7);
    const std::uint32_t colours[] = {0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x123456, 0x0000FF, 0x00FF00};
    for (int i = 0; i < 40000; ++i) {
        const int x = static_cast<int>(random() % kDrawn);
        const int y = static_cast<int>(random() % kDrawn);
        surface.Set(x, y, colours[random() % 6]);
    }
    for (int i = 0; i < kDrawn; ++i) {
        surface.Set(i, kDrawn - 1, 0xFFFFFF);
        surface.Set(kDrawn - 1, i, 0x00FFFF);
    }
    return surface;
}

} // namespace kurvalina
