/*
 * Supplies a frame's picture at window size and picks the canvas class that draws a given form.
 */
#include "picture/PictureCanvas.h"

#include "picture/BlockCanvas.h"
#include "picture/CellCanvas.h"
#include "picture/KittyCanvas.h"
#include "picture/SixelCanvas.h"

namespace kurvalina {

const PixelSurface& CanvasFrame::Picture() const {
    if (room.picture == surface.Size()) {
        return surface;
    }
    // Every call that gets here scales again into the same surface, so the reference returned
    // holds only until fitted is next written.
    FitPicture(surface, room.picture, fitted);
    return fitted;
}

std::unique_ptr<PictureCanvas> CanvasFor(PictureForm form, const TextCells& text,
                                         const PictureRules& rules, ColourDepth depth) {
    switch (form) {
    case PictureForm::Kitty:
        return std::make_unique<KittyCanvas>(text, rules);
    case PictureForm::Sixel:
        return std::make_unique<SixelCanvas>(text, rules);
    case PictureForm::Cells:
        break;
    }
    // Cells leaves the switch, and the glyph rule decides: half and full blocks share BlockCanvas.
    if (rules.cellGlyphs != CellGlyphs::Braille) {
        return std::make_unique<BlockCanvas>(rules.cellGlyphs, depth);
    }
    return std::make_unique<CellCanvas>(depth);
}

} // namespace kurvalina
