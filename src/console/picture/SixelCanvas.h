#ifndef KURVALINA_SIXEL_CANVAS_H
#define KURVALINA_SIXEL_CANVAS_H

#include <string>

#include "picture/PixelCanvas.h"
#include "picture/SixelEncoder.h"

namespace kurvalina {

// Sixel images of the picture, each placed at its cell with the cursor saved and restored. A frame
// carries the cells that changed, or the whole picture, in parts around the cells of the program's
// text; where the picture shrank, what the window still shows of the larger one turns black.
class SixelCanvas : public PixelCanvas {
  public:
    SixelCanvas(const TextCells& text, const PictureRules& rules) : PixelCanvas(text, rules) {}

    void Frame(const CanvasFrame& frame, std::string& out) override;
    // A cleared screen keeps no sixel image.
    void Cleared() override { Lost(); }

  private:
    // `area` of `picture` (whole cells), less the text's cells.
    void Append(const PixelSurface& picture, PixelRect area, CellSize cell, std::string& out);
    // Black over what is left on screen of a larger picture shown before the window shrank.
    void AppendStaleGround(const CanvasFrame& frame, std::string& out);

    SixelEncoder sixel_;
    // Sized when first needed: most runs never need it, and fresh memory costs time at start.
    PixelSurface blank_{0, 0};
};

} // namespace kurvalina

#endif
