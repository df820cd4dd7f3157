/*
 * Derives the block layout from the current room on each frame and keeps it, so a later room check
 * can tell whether the screen is stale.
 */
#include "picture/BlockCanvas.h"

namespace kurvalina {

void BlockCanvas::Frame(const CanvasFrame& frame, std::string& out) {
    shown_ = BlockPicture::LayoutFor(frame.room.size, glyphs_, frame.surface.Size());
    blocks_.Encode(frame.surface, shown_, out);
}

bool BlockCanvas::Outdated(const PictureRoom& room) const {
    return BlockPicture::LayoutFor(room.size, glyphs_, room.drawn) != shown_;
}

void BlockCanvas::Lost() {
    shown_ = {};
    blocks_.Forget();
}

} // namespace kurvalina
