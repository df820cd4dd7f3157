#include "KittyCanvas.h"

#include <vector>

void KittyCanvas::Frame(const CanvasFrame& frame, std::string& out) {
    if (deleteImages_) {
        out += KittyEncoder::kDeleteAll;
        deleteImages_ = false;
    }
    // Undrawn pixels are clear: with nothing drawn there is nothing to show.
    if (ExtentOf(frame) == Extent::None || frame.surface.Blank()) {
        return;
    }
    const PixelSurface& picture = frame.Picture();
    const CellSize cell = frame.room.cell;
    const std::vector<PixelRect> holes = text_.Rects(cell.width, cell.height, picture.Area());
    std::string image = "\0337\033[H";
    kitty_.Encode(picture, picture.Area(), image, holes, rules_.kittyUnderText);
    if (!kitty_.Payload().empty()) {
        out += image;
        out += "\0338";
    }
    shownText_ = text_.Version();
    Shown(frame.room);
}

bool KittyCanvas::Outdated(const PictureRoom& room) const {
    return PixelCanvas::Outdated(room) || (!rules_.kittyUnderText && text_.Version() != shownText_);
}

void KittyCanvas::Cleared() {
    Lost();
    // Not every version of kitty deletes images when the screen is cleared.
    deleteImages_ = true;
}
