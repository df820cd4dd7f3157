/*
 * Turns a pixel surface into coloured block characters and sends the terminal just the cells that
 * differ from the previous frame. A layout is worked out from the window and the surface's size
 * first; encoding then shrinks the surface into a scratch picture, derives one cell per screen
 * position and compares it with the cells kept from last time. Those kept cells count only while
 * the layout is the same and nothing has been forgotten.
 */
#include "picture/BlockPicture.h"

#include <algorithm>
#include <string_view>

#include "picture/CellFrame.h"
#include "picture/PictureFit.h"

namespace kurvalina {

namespace {

// The glyphs in UTF-8: a blank, ▀ (U+2580), ▄ (U+2584), █ (U+2588).
constexpr std::string_view kGlyphText[] = {" ", "\xe2\x96\x80", "\xe2\x96\x84", "\xe2\x96\x88"};

} // namespace

PixelSize BlockPicture::Room(const WindowSize& size, CellGlyphs glyphs) {
    const int columns =
        size.columns > 0 && size.rows > 0 ? size.columns : CellPicture::kDefaultColumns;
    const int freeRows = CellPicture::FreeRows(size);
    if (freeRows <= 0) {
        return {};
    }
    // A half block is as wide as high on screen; a full-block pixel takes two cells' width.
    if (glyphs == CellGlyphs::HalfBlocks) {
        // With an unknown window size, 24 - 5 - 1 = 18 rows are free: 80 × 36 pixels here, 40 × 18
        // with full blocks.
        return {columns, 2 * freeRows};
    }
    return {columns / 2, freeRows};
}

BlockPicture::Layout BlockPicture::LayoutFor(const WindowSize& size, CellGlyphs glyphs,
                                             PixelSize drawn) {
    const PixelSize pixels = FitInto(drawn, Room(size, glyphs));
    if (pixels.Empty()) {
        return {};
    }
    if (glyphs == CellGlyphs::HalfBlocks) {
        // An odd height rounds up: 35 pixel rows take 18 cell rows, the last one using its upper
        // half alone.
        return {CellPicture::kTextRows,  0,      pixels.width,
                (pixels.height + 1) / 2, pixels, CellGlyphs::HalfBlocks};
    }
    return {CellPicture::kTextRows, 0,      2 * pixels.width,
            pixels.height,          pixels, CellGlyphs::FullBlocks};
}

void BlockPicture::Compute(const PixelSurface& surface, const Layout& layout, PixelSurface& fitted,
                           std::vector<Cell>& cells) {
    cells.assign(static_cast<std::size_t>(layout.columns) * layout.rows, Cell{});
    if (layout.Empty()) {
        return;
    }
    FitPicture(surface, layout.pixels, fitted);
    const std::vector<std::uint32_t>& palette = fitted.Palette();
    const bool half = layout.glyphs == CellGlyphs::HalfBlocks;
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < layout.columns; ++c) {
            Cell& cell = cells[static_cast<std::size_t>(r) * layout.columns + c];
            // A later palette index came into use later.
            std::uint8_t top, bottom;
            if (half) {
                top = fitted.IndexAt(c, 2 * r);
                // The last cell row of an odd height has no second pixel row to read, so its lower
                // half counts as undrawn.
                bottom = 2 * r + 1 < layout.pixels.height ? fitted.IndexAt(c, 2 * r + 1)
                                                          : PixelSurface::kUndrawn;
            } else {
                top = bottom = fitted.IndexAt(c / 2, r);
            }
            const bool upper = top != PixelSurface::kUndrawn;
            const bool lower = bottom != PixelSurface::kUndrawn;
            cell.glyph = upper ? (lower ? Glyph::Full : Glyph::Upper)
                               : (lower ? Glyph::Lower : Glyph::Blank);
            // The undrawn index is the lowest, so a cell with one drawn half takes that half's
            // colour. With indices 3 over 5, both halves are lit in colour 5.
            cell.colour = palette[std::max(top, bottom)];
        }
    }
}

void BlockPicture::Forget() {
    known_ = false;
}

void BlockPicture::Encode(const PixelSurface& surface, const Layout& layout, std::string& out) {
    Compute(surface, layout, fitted_, next_);
    // Tested before any old cell is read: equal layouts mean equal cell counts, which keeps the
    // index into shown_ in range.
    const bool all = !known_ || layout != layout_;
    CellFrame frame(out, depth_);
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < layout.columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * layout.columns + c;
            const Cell& cell = next_[i];
            if (!all && cell == shown_[i]) {
                continue;
            }
            // A blank is still written, as a space that erases the glyph there before, but needs
            // no foreground colour.
            const bool blank = cell.glyph == Glyph::Blank;
            frame.At(layout.top + r, layout.left + c, !blank, cell.colour) +=
                kGlyphText[static_cast<int>(cell.glyph)];
        }
    }
    frame.End();
    // The old cells become the next frame's scratch buffer, which Compute overwrites completely.
    shown_.swap(next_);
    layout_ = layout;
    known_ = true;
}

} // namespace kurvalina
