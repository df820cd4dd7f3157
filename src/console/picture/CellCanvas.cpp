/*
 * Lays braille cells out from the window and the cell's pixel size, so a change in either can make
 * the kept layout outdated.
 */
#include "picture/CellCanvas.h"

namespace kurvalina {

void CellCanvas::Frame(const CanvasFrame& frame, std::string& out) {
    shown_ = CellPicture::LayoutFor(frame.room.size, frame.room.cell, frame.surface.Size());
    cells_.Encode(frame.surface, shown_, out);
}

bool CellCanvas::Outdated(const PictureRoom& room) const {
    return CellPicture::LayoutFor(room.size, room.cell, room.drawn) != shown_;
}

void CellCanvas::Lost() {
    shown_ = {};
    cells_.Forget();
}

} // namespace kurvalina
