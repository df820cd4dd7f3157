#ifndef KURVALINA_BLOCK_CANVAS_H
#define KURVALINA_BLOCK_CANVAS_H

#include <string>

#include "picture/BlockPicture.h"
#include "picture/PictureCanvas.h"

namespace kurvalina {

// The picture as block cells below the rows the run writes its text to, laid out for the window
// as it is: a frame sends the cells that changed, every cell where the layout changed.
class BlockCanvas : public PictureCanvas {
  public:
    BlockCanvas(CellGlyphs glyphs, ColourDepth depth) : glyphs_(glyphs), blocks_(depth) {}

    void Frame(const CanvasFrame& frame, std::string& out) override;
    bool Outdated(const PictureRoom& room) const override;
    // The black area is cells like the picture's: only a frame puts it on the screen.
    bool GroundOnClear() const override { return true; }
    void Cleared() override { Lost(); }
    void Lost() override;

  private:
    CellGlyphs glyphs_;
    BlockPicture blocks_;
    BlockPicture::Layout shown_;
};

} // namespace kurvalina

#endif
