#include "Presenter.h"

#include <algorithm>
#include <string>

namespace {

// About 30 frames a second while drawing.
constexpr auto kFrameInterval = std::chrono::milliseconds(33);

void AppendCursorTo(std::string& out, int row, int column) {
    out += "\033[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(column + 1);
    out += 'H';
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
    surface_.TakeDirty();
    frame_.clear();
    switch (form_) {
    case PictureForm::Kitty:
        // Not every version deletes images when the screen is cleared. The surface is empty
        // now: the new image is the black ground alone.
        frame_ = KittyEncoder::kDeleteAll;
        AppendKittyImage();
        break;
    case PictureForm::Sixel: {
        // The black ground, which the terminal paints from the raster size.
        const PixelRect visible = Visible(CellSizeOf(caps_, size_()));
        frame_ = "\0337\033[H";
        SixelEncoder::Options options;
        options.opaque = true;
        sixel_.Encode(surface_, visible, options, frame_);
        frame_ += "\0338";
        for (int y = visible.y0; y < visible.y1; ++y) {
            groundShown_[y] = visible.x1;
        }
        break;
    }
    case PictureForm::Cells:
        // The screen is blank: every cell of the black area goes out again.
        cells_.Forget();
        cells_.Encode(surface_, CellPicture::LayoutFor(size_()), frame_);
        break;
    }
    Send();
}

void Presenter::Changed() {
    if (pacer_.Due(FramePacer::Clock::now())) {
        SendFrame(false);
    }
}

void Presenter::Finish() {
    SendFrame(true);
}

void Presenter::SendFrame(bool whole) {
    switch (form_) {
    case PictureForm::Kitty:
        SendKittyFrame(whole);
        return;
    case PictureForm::Sixel:
        SendSixelFrame(whole);
        return;
    case PictureForm::Cells:
        frame_.clear();
        surface_.TakeDirty();
        cells_.Encode(surface_, CellPicture::LayoutFor(size_()), frame_);
        Send();
        return;
    }
}

void Presenter::SendKittyFrame(bool whole) {
    if (surface_.TakeDirty().Empty() && !whole) {
        return;
    }
    frame_.clear();
    AppendKittyImage();
    Send();
}

void Presenter::AppendKittyImage() {
    std::string image = "\0337\033[H";
    kitty_.Encode(surface_, Visible(CellSizeOf(caps_, size_())), KittyEncoder::Format::Png, image);
    if (!kitty_.Payload().empty()) { // else the window shows no part of the picture
        frame_ += image;
        frame_ += "\0338";
    }
}

void Presenter::SendSixelFrame(bool whole) {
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
    if (frame_.empty()) {
        return;
    }
    output_(frame_);
    pacer_.Sent(FramePacer::Clock::now());
    ++frames_;
    bytes_ += frame_.size();
}
