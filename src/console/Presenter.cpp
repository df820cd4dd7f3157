#include "Presenter.h"

#include <algorithm>
#include <string>

namespace {

// About 30 frames a second while drawing.
constexpr auto kFrameInterval = std::chrono::milliseconds(33);

bool Plausible(int cellWidth, int cellHeight) {
    return cellWidth >= 2 && cellHeight >= 4 && cellWidth <= 1000 && cellHeight <= 1000;
}

void AppendCursorTo(std::string& out, int row, int column) {
    out += "\033[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
}

} // namespace

CellSize CellSizeOf(const TerminalCaps& caps, const WindowSize& size) {
    if (size.columns > 0 && size.rows > 0) {
        int width = size.width / size.columns;
        int height = size.height / size.rows;
        if (Plausible(width, height)) {
            return {width, height};
        }
    }
    if (Plausible(caps.cellWidth, caps.cellHeight)) {
        return {caps.cellWidth, caps.cellHeight};
    }
    return {};
}

PictureForm ChoosePictureForm(const TerminalCaps& caps, const WindowSize&) {
    return caps.sixel ? PictureForm::Sixel : PictureForm::None;
}

Presenter::Presenter(PictureForm form, const TerminalCaps& caps, PixelSurface& surface,
                     Output output, SizeSource size)
    : form_(form), caps_(caps), surface_(surface), output_(std::move(output)),
      size_(std::move(size)), pacer_(kFrameInterval), groundShown_(PixelSurface::kHeight, 0) {}

PixelRect Presenter::Visible(CellSize cell) const {
    WindowSize size = size_();
    if (!cell.Known() || size.columns <= 0 || size.rows <= 0) {
        return PixelSurface::Bounds();
    }
    return PixelSurface::Bounds().Intersect(
        {0, 0, size.columns * cell.width, (size.rows - 1) * cell.height});
}

void Presenter::Cleared() {
    std::fill(groundShown_.begin(), groundShown_.end(), 0);
    if (form_ == PictureForm::None) {
        return;
    }
    // The surface is empty now: the frame is the black ground alone, which the terminal paints
    // from the raster size without a single data byte.
    const PixelRect visible = Visible(CellSizeOf(caps_, size_()));
    frame_ = "\0337\033[H";
    SixelEncoder::Options options;
    options.opaque = true;
    sixel_.Encode(surface_, visible, options, frame_);
    frame_ += "\0338";
    for (int y = visible.y0; y < visible.y1; ++y) {
        groundShown_[y] = visible.x1;
    }
    surface_.TakeDirty();
    Send();
}

void Presenter::Changed() {
    if (form_ != PictureForm::None && pacer_.Due(FramePacer::Clock::now())) {
        SendFrame(false);
    }
}

void Presenter::Finish() {
    if (form_ != PictureForm::None) {
        SendFrame(true);
    }
}

void Presenter::SendFrame(bool whole) {
    const CellSize cell = CellSizeOf(caps_, size_());
    const PixelRect visible = Visible(cell);
    PixelRect area = surface_.TakeDirty();
    if (whole) {
        area = PixelSurface::Bounds();
    }
    // Rows whose black ground is not on screen yet go along in this frame.
    for (int y = visible.y0; y < visible.y1; ++y) {
        if (groundShown_[y] < visible.x1) {
            area = area.Union({groundShown_[y], y, visible.x1, y + 1});
        }
    }
    area = area.Intersect(visible);
    if (area.Empty()) {
        return;
    }
    // A picture starts at a cell's top-left corner.
    if (cell.Known()) {
        area.x0 -= area.x0 % cell.width;
        area.y0 -= area.y0 % cell.height;
    } else {
        area.x0 = 0;
        area.y0 = 0;
    }

    frame_.clear();
    frame_ += "\0337";
    AppendCursorTo(frame_, cell.Known() ? area.y0 / cell.height : 0,
                   cell.Known() ? area.x0 / cell.width : 0);
    SixelEncoder::Options options;
    options.groundShown = &groundShown_;
    sixel_.Encode(surface_, area, options, frame_);
    frame_ += "\0338";
    for (int y = area.y0; y < area.y1; ++y) {
        groundShown_[y] = std::max(groundShown_[y], visible.x1);
    }
    Send();
}

void Presenter::Send() {
    output_(frame_);
    pacer_.Sent(FramePacer::Clock::now());
    ++frames_;
    bytes_ += frame_.size();
}
