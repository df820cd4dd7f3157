#ifndef KURVALINA_CELL_CANVAS_H
#define KURVALINA_CELL_CANVAS_H

#include <string>

#include "picture/CellPicture.h"
#include "picture/PictureCanvas.h"

namespace kurvalina {

// The picture as braille text cells below the rows the run writes its text to, laid out for the
// window as it is: a frame sends the cells that changed, every cell where the layout changed.
class CellCanvas : public PictureCanvas {
  public:
    explicit CellCanvas(ColourDepth depth) : cells_(depth) {}

    void Frame(const CanvasFrame& frame, std::string& out) override;
    bool Outdated(const PictureRoom& room) const override;
    // The black area is cells like the picture's: only a frame puts it on the screen.
    bool GroundOnClear() const override { return true; }
    void Cleared() override { Lost(); }
    void Lost() override;

  private:
    CellPicture cells_;
    CellPicture::Layout shown_;
};

} // namespace kurvalina

#endif
