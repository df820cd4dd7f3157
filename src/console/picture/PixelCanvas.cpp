#include "picture/PixelCanvas.h"

namespace kurvalina {

bool PixelCanvas::Outdated(const PictureRoom& room) const {
    const bool dropped = rules_.resizeDropsPicture && (room.size.columns != shownSize_.columns ||
                                                       room.size.rows != shownSize_.rows);
    return room.side != shownSide_ || dropped;
}

PixelCanvas::Extent PixelCanvas::ExtentOf(const CanvasFrame& frame) const {
    const PictureRoom& room = frame.room;
    const bool whole = frame.whole || room.side != shownSide_;
    if (room.side <= 0 || !room.cell.Known() || (!whole && frame.dirty.Empty())) {
        return Extent::None;
    }
    return whole ? Extent::Whole : Extent::Changed;
}

void PixelCanvas::Shown(const PictureRoom& room) {
    shownSide_ = room.side;
    shownSize_ = room.size;
}

} // namespace kurvalina
