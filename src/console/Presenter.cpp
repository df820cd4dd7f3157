#include "Presenter.h"

#include <algorithm>
#include <string>

#include "CursorTo.h"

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

} // namespace

PictureForm ChoosePictureForm(const TerminalCaps& caps, const WindowSize& size) {
    const bool placeable = CellSizeOf(caps, size).Known();
    if (caps.kitty && placeable) {
        return PictureForm::Kitty;
    }
    if (caps.sixel && placeable) {
        return PictureForm::Sixel;
    }
    return PictureForm::Cells;
}

Presenter::Presenter(PictureForm form, const TerminalCaps& caps, PixelSurface& surface,
                     const TextCells& text, Output output, SizeSource size, TextSync sync,
                     PictureRules rules, ColourDepth depth)
    : form_(form), caps_(caps), rules_(rules), surface_(surface), text_(text),
      output_(std::move(output)), size_(std::move(size)), sync_(std::move(sync)),
      pacer_(rules.frameInterval), cells_(depth) {}

CellPicture::Layout Presenter::LayoutNow() const {
    const WindowSize size = size_();
    return CellPicture::LayoutFor(size, CellSizeOf(caps_, size));
}

int Presenter::SideNow(CellSize& cell) const {
    WindowSize size = size_();
    cell = CellSizeOf(caps_, size);
    size.rows -= rules_.topRow;
    // A terminal that does not tell its size gets the picture as drawn.
    const int side = size.columns > 0 ? FittedSide(size, cell) : PixelSurface::kWidth;
    return rules_.wholeSixelRows && cell.Known() ? SideInWholeSixelRows(side, cell.height) : side;
}

const PixelSurface& Presenter::Picture() {
    if (side_ >= PixelSurface::kWidth) {
        return surface_;
    }
    FitPicture(surface_, side_, fitted_);
    return fitted_;
}

void Presenter::Cleared() {
    surface_.TakeDirty();
    // Not every version of kitty deletes images when the screen is cleared.
    deleteImages_ = form_ == PictureForm::Kitty;
    cells_.Forget();
    shownSide_ = -1;
    drawingFrames_ = 0;
    // The surface is empty now: its whole picture is the black ground.
    if (form_ == PictureForm::Cells || rules_.groundFrame) {
        SendFrame(true);
    }
}

void Presenter::Changed() {
    const bool allowed = rules_.drawingFrames < 0 || drawingFrames_ < rules_.drawingFrames;
    if (allowed && pacer_.Due(FramePacer::Clock::now())) {
        const std::uint64_t before = frames_;
        SendFrame(rules_.wholeFrames);
        drawingFrames_ += static_cast<int>(frames_ - before);
    }
}

void Presenter::Finish() {
    SendFrame(true);
}

void Presenter::Refresh() {
    if (form_ == PictureForm::Cells) {
        if (LayoutNow() != shownLayout_) {
            SendFrame(true);
        }
        return;
    }
    CellSize cell;
    const int side = SideNow(cell);
    const bool textMoved = form_ == PictureForm::Kitty && text_.Version() != shownText_;
    const WindowSize size = size_();
    const bool dropped = rules_.resizeDropsPicture &&
                         (size.columns != shownSize_.columns || size.rows != shownSize_.rows);
    if (side != shownSide_ || textMoved || dropped) {
        SendFrame(true);
    }
}

void Presenter::Repainted() {
    Lost();
    // Not every version of kitty deletes images when the screen is cleared.
    deleteImages_ = form_ == PictureForm::Kitty;
    SendFrame(true);
}

void Presenter::Lost() {
    shownSide_ = -1;
    shownLayout_ = {};
    cells_.Forget();
}

void Presenter::SendFrame(bool whole) {
    if (sync_) {
        sync_();
    }
    const PixelRect dirty = surface_.TakeDirty();
    frame_.clear();
    if (deleteImages_) {
        frame_ = KittyEncoder::kDeleteAll;
        deleteImages_ = false;
    }
    if (form_ == PictureForm::Cells) {
        shownLayout_ = LayoutNow();
        cells_.Encode(surface_, shownLayout_, frame_);
        Send();
        return;
    }
    side_ = SideNow(cell_);
    whole = whole || side_ != shownSide_;
    if (side_ <= 0 || !cell_.Known() || (!whole && dirty.Empty())) {
        Send(); // nothing of the picture: the window has no room for it, or nothing changed
        return;
    }
    if (form_ == PictureForm::Kitty && surface_.Blank()) {
        Send(); // undrawn pixels are clear: with nothing drawn there is nothing to show
        return;
    }
    const PixelSurface& picture = Picture();
    if (form_ == PictureForm::Kitty) {
        AppendKitty(picture);
    } else {
        PixelRect area = picture.Area();
        if (!whole) {
            // The changed pixels where the fitted picture shows them, widened to whole cells.
            const int scaleX = PixelSurface::kWidth, scaleY = PixelSurface::kHeight;
            area = {dirty.x0 * side_ / scaleX, dirty.y0 * side_ / scaleY,
                    (dirty.x1 - 1) * side_ / scaleX + 1, (dirty.y1 - 1) * side_ / scaleY + 1};
            area.x0 -= area.x0 % cell_.width;
            area.y0 -= area.y0 % cell_.height;
            area.x1 = area.x1 + (cell_.width - area.x1 % cell_.width) % cell_.width;
            area.y1 = area.y1 + (cell_.height - area.y1 % cell_.height) % cell_.height;
            area = area.Intersect(picture.Area());
        }
        // Where a resize drops the picture, nothing of the larger one is left to cover.
        if (shownSide_ > side_ && !rules_.resizeDropsPicture) {
            AppendStaleGround();
        }
        AppendSixel(picture, area);
    }
    shownSide_ = side_;
    shownSize_ = size_();
    Send();
}

void Presenter::AppendSixel(const PixelSurface& picture, PixelRect area) {
    // The text's cells are found where the picture lies on the screen, then taken back to it.
    const int top = rules_.topRow * cell_.height;
    std::vector<PixelRect> holes =
        text_.Rects(cell_.width, cell_.height, {area.x0, area.y0 + top, area.x1, area.y1 + top});
    for (PixelRect& hole : holes) {
        hole.y0 -= top;
        hole.y1 -= top;
    }
    const std::vector<PixelRect> parts = Around(area, holes, cell_.height);
    if (parts.empty()) {
        return;
    }
    frame_ += "\0337";
    for (const PixelRect& part : parts) {
        // Parts start at a cell's corner: areas are widened to whole cells, holes are cells.
        AppendCursorTo(frame_, rules_.topRow + part.y0 / cell_.height, part.x0 / cell_.width);
        sixel_.Encode(picture, part, frame_);
    }
    frame_ += "\0338";
}

void Presenter::AppendStaleGround() {
    // The larger picture shown before, as far as the window still shows it, less the new one.
    const WindowSize size = size_();
    const int width = std::min(shownSide_, size.columns * cell_.width);
    const int height = std::min(shownSide_, (size.rows - rules_.topRow - 1) * cell_.height);
    if (width <= 0 || height <= 0) {
        return;
    }
    blank_.Reset(width, height, surface_);
    // From the cells the new picture ends in: it is drawn over them next.
    const int right = side_ - side_ % cell_.width;
    const int below = side_ - side_ % cell_.height;
    AppendSixel(blank_, {right, 0, width, std::min(below, height)});
    AppendSixel(blank_, {0, below, width, height});
}

void Presenter::AppendKitty(const PixelSurface& picture) {
    const std::vector<PixelRect> holes = text_.Rects(cell_.width, cell_.height, picture.Area());
    std::string image = "\0337\033[H";
    kitty_.Encode(picture, picture.Area(), image, holes);
    if (!kitty_.Payload().empty()) {
        frame_ += image;
        frame_ += "\0338";
    }
    shownText_ = text_.Version();
}

void Presenter::Send() {
    // A frame's turn is taken even with nothing to send: where no picture fits, drawing costs
    // no more than where one does.
    pacer_.Sent(FramePacer::Clock::now());
    if (frame_.empty()) {
        return;
    }
    output_(frame_);
    ++frames_;
    bytes_ += frame_.size();
}
