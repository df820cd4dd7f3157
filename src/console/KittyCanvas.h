#ifndef KURVALINA_KITTY_CANVAS_H
#define KURVALINA_KITTY_CANVAS_H

#include <cstdint>
#include <string>

#include "KittyEncoder.h"
#include "PixelCanvas.h"

// Kitty graphics: every frame the whole picture as one image at the top-left, replacing the last,
// over the text and clear at the cells the text stands in; so the picture goes again when the
// text changes.
class KittyCanvas : public PixelCanvas {
  public:
    KittyCanvas(const TextCells& text, const PictureRules& rules) : PixelCanvas(text, rules) {}

    void Frame(const CanvasFrame& frame, std::string& out) override;
    // An image over the text hides the text written since.
    bool Outdated(const PictureRoom& room) const override;
    void Cleared() override;

  private:
    KittyEncoder kitty_;
    std::uint64_t shownText_ = 0; // TextCells::Version() when the picture was sent
    bool deleteImages_ = false;   // the next frame deletes the images left on screen first
};

#endif
