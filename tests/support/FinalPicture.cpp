/*
 * Renders the reference picture at a given size and checks a replayed screen against it pixel by
 * pixel. CountWrongPixels gets its expected pixels from RunPictureAt, then decides for each
 * position whether the picture, the untouched colour or no particular value is wanted.
 */
#include "FinalPicture.h"

#include <gtest/gtest.h>

#include "ReferencePicture.h"
#include "RunPicture.h"
#include "screen/DeviceContext.h"

namespace kurvalina {

std::vector<std::uint32_t> RunPictureAt(int side) {
    DeviceContext dc;
    DrawRun(dc);
    const ReferenceImage fitted = ReferenceFit(dc.surface, side);
    std::vector<std::uint32_t> picture;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            picture.push_back(fitted.Shown(x, y));
        }
    }
    return picture;
}

int CountWrongPixels(const std::function<std::uint32_t(int, int)>& at, std::uint32_t untouched,
                     int side, int cellWidth, int cellHeight, const CellScreen& text,
                     CellScreen::Position cursor, InTextCells rule) {
    const std::vector<std::uint32_t> expected = RunPictureAt(side);
    int wrong = 0;
    // Covers 700 × 700 pixels whatever `side` is: with side 350, pixel (400, 10) must be
    // untouched, even in a text cell.
    for (int y = 0; y < 700; ++y) {
        for (int x = 0; x < 700; ++x) {
            const CellScreen::Position cell{y / cellHeight, x / cellWidth};
            const bool written = (cell.row < text.rows && cell.column < text.columns &&
                                  text.At(cell.row, cell.column).written) ||
                                 cell == cursor;
            std::uint32_t want = untouched;
            if (x < side && y < side) {
                if (written && rule == InTextCells::Anything) {
                    continue;
                }
                const std::uint32_t drawn = expected[static_cast<std::size_t>(y) * side + x];
                // Under Hole, a drawn value of 0 counts as transparent; under Anything it must
                // really show as 0.
                want = written || (drawn == 0 && rule == InTextCells::Hole) ? untouched : drawn;
            }
            // Each mismatch raises the count, but only the first five are reported.
            if (at(x, y) != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << at(x, y)
                              << ", expected " << want << (written ? " (text cell)" : "");
            }
        }
    }
    return wrong;
}

} // namespace kurvalina
