/*
 * Times the frames and passes the encoded bytes to the output callback. A frame runs one path:
 * pending text is synced, the dirty area is taken from the surface, the window is measured anew,
 * the canvas encodes into frame_, and Send() restarts the pacer and counts what went out.
 * Changed() and Settle() keep to the rules' budget of drawing frames, which Cleared() resets;
 * Finish(), Refresh() and Repainted() send whole pictures outside it.
 */
#include "picture/Presenter.h"

#include <algorithm>
#include <string>

#include "terminal/TmuxImages.h"

namespace kurvalina {

Presenter::Presenter(PictureForm form, const TerminalCaps& caps, PixelSurface& surface,
                     const TextCells& text, Output output, SizeSource size, TextSync sync,
                     PictureRules rules, ColourDepth depth)
    : form_(form), caps_(caps), rules_(rules), surface_(surface), output_(std::move(output)),
      size_(std::move(size)), sync_(std::move(sync)), pacer_(rules.frameInterval),
      canvas_(CanvasFor(form, text, rules, depth)) {}

PictureRoom Presenter::RoomNow() const {
    PictureRoom room;
    room.size = size_();
    room.cell = CellSizeOf(caps_, room.size);
    WindowSize below = room.size;
    below.rows -= rules_.topRow;
    room.drawn = surface_.Size();
    // A terminal that does not tell its size gets the picture as drawn.
    room.picture =
        below.columns > 0 ? FitInto(room.drawn, FittedArea(below, room.cell)) : room.drawn;
    // The height is settled first and the width scaled to it: 800 × 600 cut to a height of 300
    // becomes 400 × 300. The width stays at least 1, and a height of 0 leaves no picture at all.
    if (rules_.tmuxSide && room.cell.Known() && !room.picture.Empty()) {
        // Only the height matters to tmux; the width follows it, as the aspect ratio does.
        const int height = SideTmuxPassesOn(room.picture.height, room.cell.height);
        room.picture =
            height > 0
                ? PixelSize{std::max(1, room.picture.width * height / room.picture.height), height}
                : PixelSize{};
    }
    return room;
}

void Presenter::Cleared() {
    // Changes from before the clear are dropped, so they cannot count as dirty in the next frame.
    surface_.TakeDirty();
    canvas_->Cleared();
    drawingFrames_ = 0;
    // The surface is empty now: its whole picture is the black ground.
    if (canvas_->GroundOnClear()) {
        SendFrame(true);
    }
}

void Presenter::Changed(bool now) {
    // A forced change leaves the countdown as it is, since `now` is tested first.
    if (!now && --changesUntilClock_ > 0) {
        return;
    }
    const FramePacer::Clock::time_point clock = FramePacer::Clock::now();
    if (!now) {
        // Reads under 1 ms apart double the stride (1, 2, 4, up to 256); one slower gap sets it
        // back to 1.
        const bool fast = clock - clockRead_ < std::chrono::milliseconds(1);
        changesPerClockRead_ =
            fast ? std::min(2 * changesPerClockRead_, kMaxChangesPerClockRead) : 1;
        changesUntilClock_ = changesPerClockRead_;
        clockRead_ = clock;
    }
    // A negative limit means no limit, and 0 allows no frame while drawing.
    const bool allowed = rules_.drawingFrames < 0 || drawingFrames_ < rules_.drawingFrames;
    if (allowed && (now || pacer_.Due(clock))) {
        // Send() does not count an empty frame, so comparing frames_ keeps such a frame from using
        // up the budget.
        const std::uint64_t before = frames_;
        SendFrame(rules_.wholeFrames);
        drawingFrames_ += static_cast<int>(frames_ - before);
    }
}

void Presenter::Settle() {
    const bool allowed = rules_.drawingFrames < 0 || drawingFrames_ < rules_.drawingFrames;
    if (allowed && surface_.Dirty()) {
        const std::uint64_t before = frames_;
        SendFrame(rules_.wholeFrames);
        drawingFrames_ += static_cast<int>(frames_ - before);
    }
}

void Presenter::Finish() {
    SendFrame(true);
}

void Presenter::Refresh() {
    if (canvas_->Outdated(RoomNow())) {
        SendFrame(true);
    }
}

void Presenter::Repainted() {
    canvas_->Cleared();
    SendFrame(true);
}

void Presenter::Lost() {
    canvas_->Lost();
}

void Presenter::PutUnderText() {
    if (sync_) {
        sync_();
    }
    frame_.clear();
    // The surface's dirty area is not taken here, so it stays pending for the next frame.
    canvas_->PutUnderText({surface_, {}, true, RoomNow(), fitted_}, frame_);
    Send();
}

void Presenter::SendFrame(bool whole) {
    if (sync_) {
        sync_();
    }
    const PixelRect dirty = surface_.TakeDirty();
    frame_.clear();
    canvas_->Frame({surface_, dirty, whole, RoomNow(), fitted_}, frame_);
    Send();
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

} // namespace kurvalina
