#include "screen/ClientArea.h"

#include <algorithm>

#include "picture/BlockPicture.h"
#include "picture/CellPicture.h"
#include "picture/PictureFit.h"
#include "terminal/TmuxImages.h"

namespace kurvalina {

namespace {

PixelSize Bounded(PixelSize size) {
    return {std::min(size.width, kMostClientSide), std::min(size.height, kMostClientSide)};
}

// The room the picture has in pixels of its form; empty where it is not known.
PixelSize RoomOf(const TerminalView& view, const WindowSize& size) {
    if (size.columns <= 0 || size.rows <= 0) {
        return {};
    }
    if (view.form == PictureForm::Cells) {
        if (view.rules.cellGlyphs != CellGlyphs::Braille) {
            return BlockPicture::Room(size, view.rules.cellGlyphs);
        }
        const int rows = CellPicture::FreeRows(size);
        return rows > 0 ? PixelSize{2 * size.columns, 4 * rows} : PixelSize{};
    }
    // As the presenter fits a pixel picture: below the rows the rules keep for others.
    const CellSize cell = CellSizeOf(view.caps, size);
    WindowSize below = size;
    below.rows -= view.rules.topRow;
    PixelSize room = FittedArea(below, cell);
    if (view.rules.tmuxSide && !room.Empty()) {
        room.height = SideTmuxPassesOn(room.height, cell.height);
    }
    return room;
}

} // namespace

PixelSize ClientAreaOf(const TerminalView& view, const WindowSize& size) {
    const PixelSize room = RoomOf(view, size);
    return room.Empty() ? kDefaultClientArea : Bounded(room);
}

PixelSize ClientAreaInside(int width, int height) {
    // In long: a hostile size near INT_MIN must not wrap round.
    const long inside[] = {static_cast<long>(width) - kWindowFrame.width,
                           static_cast<long>(height) - kWindowFrame.height};
    return {static_cast<int>(std::clamp(inside[0], 1L, static_cast<long>(kMostClientSide))),
            static_cast<int>(std::clamp(inside[1], 1L, static_cast<long>(kMostClientSide)))};
}

} // namespace kurvalina
