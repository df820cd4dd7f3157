#ifndef KURVALINA_PIXEL_CANVAS_H
#define KURVALINA_PIXEL_CANVAS_H

#include <optional>

#include "picture/PictureCanvas.h"
#include "picture/PictureRules.h"
#include "screen/TextCells.h"
#include "screen/WindowSize.h"

namespace kurvalina {

// What the pixel canvases share: the picture, room.picture in size, at the top-left of the
// text area (rules.topRow rows down), the cells of the program's text left to it, and what the
// screen shows of it since.
class PixelCanvas : public PictureCanvas {
  public:
    bool Outdated(const PictureRoom& room) const override;
    bool GroundOnClear() const override { return rules_.groundFrame; }
    void Lost() override { shown_.reset(); }

  protected:
    PixelCanvas(const TextCells& text, const PictureRules& rules) : text_(text), rules_(rules) {}

    // How much of the picture a frame sends.
    enum class Extent { None, Changed, Whole };
    // None where the window has no room for the picture or nothing changed; Whole where the
    // frame asks for it or the picture's size is not the one on screen.
    Extent ExtentOf(const CanvasFrame& frame) const;
    // The picture as fitted to `room` went to the screen.
    void Shown(const PictureRoom& room);

    const TextCells& text_;
    PictureRules rules_;
    std::optional<PixelSize> shown_; // of the picture on screen; none when none is known there
    WindowSize shownSize_;           // the window's size when it was sent
};

} // namespace kurvalina

#endif
