/*
 * Builds the byte strings that put the fitted picture on screen as a kitty image. Frame sends it
 * over the text and records the text version and window it was made for; Outdated compares against
 * that record, and Cleared voids it and queues a delete for the next Frame. PutUnderText sends a
 * last copy grown to whole cells, after erasing the cells around the text.
 */
#include "picture/KittyCanvas.h"

#include <algorithm>
#include <vector>

#include "terminal/EscapeSequences.h"

namespace kurvalina {

void KittyCanvas::Frame(const CanvasFrame& frame, std::string& out) {
    // The delete goes out ahead of the early return below, so old images leave the screen even
    // when this frame has no picture to send.
    if (deleteImages_) {
        out += kKittyDeleteAll;
        deleteImages_ = false;
    }
    // Undrawn pixels are clear: with nothing drawn there is nothing to show.
    if (ExtentOf(frame) == Extent::None || frame.surface.Blank()) {
        return;
    }
    const PixelSurface& picture = frame.Picture();
    const CellSize cell = frame.room.cell;
    const std::vector<PixelRect> holes = text_.Rects(cell.width, cell.height, picture.Area());
    // The cursor moves are gathered apart from out, so when the encoder yields nothing they are
    // dropped with it.
    std::string image(kCursorSaved);
    image += kCursorHome;
    kitty_.Encode(picture, picture.Area(), image, holes);
    if (!kitty_.Payload().empty()) {
        out += image;
        out += kCursorRestored;
    }
    shownText_ = text_.Version();
    Shown(frame.room);
}

bool KittyCanvas::Outdated(const PictureRoom& room) const {
    return PixelCanvas::Outdated(room) || text_.Version() != shownText_;
}

void KittyCanvas::Cleared() {
    // Lost empties shown_, which makes Outdated true and the next frame a whole one.
    Lost();
    // Not every version of kitty deletes images when the screen is cleared.
    deleteImages_ = true;
}

void KittyCanvas::PutUnderText(const CanvasFrame& frame, std::string& out) {
    const PictureRoom& room = frame.room;
    if (!rules_.kittyUnderText || room.picture.Empty() || !room.cell.Known() ||
        frame.surface.Blank()) {
        return;
    }
    const PixelSurface& picture = frame.Picture();
    const CellSize cell = room.cell;
    // Rounds up to whole cells: 805 pixels at 10 a cell give (805 + 9) / 10 = 81 columns.
    int columns = (picture.Width() + cell.width - 1) / cell.width;
    int rows = (picture.Height() + cell.height - 1) / cell.height;
    if (room.size.columns > 0 && room.size.rows > 0) {
        columns = std::min(columns, room.size.columns);
        rows = std::min(rows, room.size.rows);
    }
    // Reset takes over the picture's palette, so the rows can be copied below as bare indices. The
    // limit above can leave whole_ smaller than the picture, hence the minimum each way.
    whole_.Reset(columns * cell.width, rows * cell.height, picture);
    const int width = std::min(picture.Width(), whole_.Width());
    for (int y = 0; y < std::min(picture.Height(), whole_.Height()); ++y) {
        std::copy_n(picture.Row(y), width, whole_.MutableRow(y));
    }
    // The text's cells keep their black, and the picture is black there too: nothing of it
    // crosses the text. The cursor's cell is not among them: it waits for what comes next.
    std::string image(kCursorSaved);
    image += kColoursReset;
    std::vector<PixelRect> holes;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns;) {
            const bool text = !text_.Glyph(row, column).empty();
            int end = column + 1;
            // Extends the run while cells are of the same kind: "ab", two empty cells and "c" make
            // a text run 0 to 2, an erased run 2 to 4 and a text run 4 to 5.
            while (end < columns && text_.Glyph(row, end).empty() != text) {
                ++end;
            }
            if (text) {
                AddJoinedDown(holes, {column * cell.width, row * cell.height, end * cell.width,
                                      (row + 1) * cell.height});
            } else {
                AppendCursorTo(image, row, column);
                AppendEraseCells(image, end - column);
            }
            column = end;
        }
    }
    // The erasing left the cursor elsewhere, and the image is placed where the cursor stands.
    image += kCursorHome;
    kitty_.Encode(whole_, whole_.Area(), image, holes, KittyLayer::UnderText);
    if (!kitty_.Payload().empty()) {
        out += image;
        out += kCursorRestored;
    }
}

} // namespace kurvalina
