#ifndef KURVALINA_KITTY_CANVAS_H
#define KURVALINA_KITTY_CANVAS_H

#include <cstdint>
#include <string>

#include "picture/KittyEncoder.h"
#include "picture/PixelCanvas.h"

namespace kurvalina {

// Kitty graphics: every frame the whole picture as one image at the top-left, replacing the last,
// over the text and clear at the cells the text stands in; so the picture goes again when the
// text changes. Where the rules say the terminal keeps an image under the text cleanly, the
// picture goes there once the program is done, on a black ground of its own.
class KittyCanvas : public PixelCanvas {
  public:
    KittyCanvas(const TextCells& text, const PictureRules& rules) : PixelCanvas(text, rules) {}

    void Frame(const CanvasFrame& frame, std::string& out) override;
    // The image lies over the text: text written since is hidden under it.
    bool Outdated(const PictureRoom& room) const override;
    void Cleared() override;
    // The cells the picture covers, but for those of the program's text, erased to the
    // terminal's own background, which shows an image under the text; then the picture again,
    // as the same image, under the text and opaque, black where nothing is drawn, in whole
    // cells so that no erased cell shows its background beside it.
    void PutUnderText(const CanvasFrame& frame, std::string& out) override;

  private:
    KittyEncoder kitty_;
    std::uint64_t shownText_ = 0; // TextCells::Version() when the picture was sent
    bool deleteImages_ = false;   // the next frame deletes the images left on screen first
    PixelSurface whole_{0, 0};    // the picture under the text, grown to whole cells
};

} // namespace kurvalina

#endif
