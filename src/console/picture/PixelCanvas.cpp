/*
 * Judges from the size and window last recorded by Shown whether the picture on screen still holds
 * and how much a frame must send.
 */
#include "picture/PixelCanvas.h"

namespace kurvalina {

bool PixelCanvas::Outdated(const PictureRoom& room) const {
    const bool dropped = rules_.resizeDropsPicture && (room.size.columns != shownSize_.columns ||
                                                       room.size.rows != shownSize_.rows);
    return room.picture != shown_ || dropped;
}

PixelCanvas::Extent PixelCanvas::ExtentOf(const CanvasFrame& frame) const {
    const PictureRoom& room = frame.room;
    // After Lost, shown_ is empty and differs from any size, so the whole picture goes.
    const bool whole = frame.whole || room.picture != shown_;
    if (room.picture.Empty() || !room.cell.Known() || (!whole && frame.dirty.Empty())) {
        return Extent::None;
    }
    return whole ? Extent::Whole : Extent::Changed;
}

void PixelCanvas::Shown(const PictureRoom& room) {
    shown_ = room.picture;
    shownSize_ = room.size;
}

} // namespace kurvalina
