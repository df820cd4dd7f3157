#include "picture/SixelCanvas.h"

#include <algorithm>
#include <vector>

#include "terminal/EscapeSequences.h"

namespace kurvalina {

namespace {

// `area` less the rectangles in `holes`, as rectangles that span whole rows of cells: a sixel
// image covers its cells whole in some terminals, text included, so none may reach into a hole.
std::vector<PixelRect> Around(PixelRect area, const std::vector<PixelRect>& holes, int rowHeight) {
    std::vector<PixelRect> parts;
    for (int y0 = area.y0; y0 < area.y1;) {
        const int y1 = std::min(area.y1, (y0 / rowHeight + 1) * rowHeight);
        // The holes crossing this row of cells, left to right.
        std::vector<PixelRect> cuts;
        for (const PixelRect& h : holes) {
            const PixelRect cut = h.Intersect({area.x0, y0, area.x1, y1});
            if (!cut.Empty()) {
                cuts.push_back(cut);
            }
        }
        std::sort(cuts.begin(), cuts.end(),
                  [](const PixelRect& a, const PixelRect& b) { return a.x0 < b.x0; });
        int x = area.x0;
        std::vector<PixelRect> row;
        for (const PixelRect& cut : cuts) {
            if (cut.x0 > x) {
                row.push_back({x, y0, cut.x0, y1});
            }
            x = std::max(x, cut.x1);
        }
        if (x < area.x1) {
            row.push_back({x, y0, area.x1, y1});
        }
        for (const PixelRect& part : row) {
            AddJoinedDown(parts, part);
        }
        y0 = y1;
    }
    return parts;
}

// The changed pixels of a surface `drawn` in size where the picture fitted to `shown` shows
// them, widened to whole cells.
PixelRect ChangedCells(PixelRect dirty, PixelSize drawn, PixelSize shown, CellSize cell) {
    const int x1 = (dirty.x1 - 1) * shown.width / drawn.width + 1;
    const int y1 = (dirty.y1 - 1) * shown.height / drawn.height + 1;
    PixelRect area = {dirty.x0 * shown.width / drawn.width, dirty.y0 * shown.height / drawn.height,
                      x1, y1};
    area.x0 -= area.x0 % cell.width;
    area.y0 -= area.y0 % cell.height;
    area.x1 = area.x1 + (cell.width - area.x1 % cell.width) % cell.width;
    area.y1 = area.y1 + (cell.height - area.y1 % cell.height) % cell.height;
    return area;
}

} // namespace

void SixelCanvas::Frame(const CanvasFrame& frame, std::string& out) {
    const Extent extent = ExtentOf(frame);
    if (extent == Extent::None) {
        return;
    }
    const PictureRoom& room = frame.room;
    const PixelSurface& picture = frame.Picture();
    const PixelRect area = extent == Extent::Whole ? picture.Area()
                                                   : ChangedCells(frame.dirty, frame.surface.Size(),
                                                                  room.picture, room.cell)
                                                         .Intersect(picture.Area());
    // Where a resize drops the picture, nothing of the larger one is left to cover.
    const bool shrank =
        shown_ && (shown_->width > room.picture.width || shown_->height > room.picture.height);
    if (shrank && !rules_.resizeDropsPicture) {
        AppendStaleGround(frame, out);
    }
    Append(picture, area, room.cell, out);
    Shown(room);
}

void SixelCanvas::Append(const PixelSurface& picture, PixelRect area, CellSize cell,
                         std::string& out) {
    // The text's cells are found where the picture lies on the screen, then taken back to it.
    const int top = rules_.topRow * cell.height;
    std::vector<PixelRect> holes =
        text_.Rects(cell.width, cell.height, {area.x0, area.y0 + top, area.x1, area.y1 + top});
    for (PixelRect& hole : holes) {
        hole.y0 -= top;
        hole.y1 -= top;
    }
    const std::vector<PixelRect> parts = Around(area, holes, cell.height);
    if (parts.empty()) {
        return;
    }
    out += kCursorSaved;
    for (const PixelRect& part : parts) {
        // Parts start at a cell's corner: areas are widened to whole cells, holes are cells.
        AppendCursorTo(out, rules_.topRow + part.y0 / cell.height, part.x0 / cell.width);
        sixel_.Encode(picture, part, out);
    }
    out += kCursorRestored;
}

void SixelCanvas::AppendStaleGround(const CanvasFrame& frame, std::string& out) {
    // The larger picture shown before, as far as the window still shows it, less the new one.
    const PictureRoom& room = frame.room;
    const int width = std::min(shown_->width, room.size.columns * room.cell.width);
    const int height =
        std::min(shown_->height, (room.size.rows - rules_.topRow - 1) * room.cell.height);
    if (width <= 0 || height <= 0) {
        return;
    }
    blank_.Reset(width, height, frame.surface);
    // From the cells the new picture ends in: it is drawn over them next.
    const int right = room.picture.width - room.picture.width % room.cell.width;
    const int below = room.picture.height - room.picture.height % room.cell.height;
    Append(blank_, {right, 0, width, std::min(below, height)}, room.cell, out);
    Append(blank_, {0, below, width, height}, room.cell, out);
}

} // namespace kurvalina
