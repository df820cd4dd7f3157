#ifndef KURVALINA_PICTURE_CANVAS_H
#define KURVALINA_PICTURE_CANVAS_H

#include <memory>
#include <string>

#include "picture/PictureFit.h"
#include "picture/PictureRules.h"
#include "picture/PixelSurface.h"
#include "screen/TextCells.h"
#include "screen/WindowSize.h"
#include "terminal/Colours.h"

namespace kurvalina {

// How the picture reaches the terminal.
enum class PictureForm { Kitty, Sixel, Cells };

// The window as a frame finds it.
struct PictureRoom {
    WindowSize size;
    CellSize cell;
    PixelSize drawn;   // the surface's size
    PixelSize picture; // the pixel picture fitted to the window; empty where none fits
};

// One frame as the presenter asks a canvas for it.
struct CanvasFrame {
    const PixelSurface& surface; // the picture as drawn
    PixelRect dirty;             // what changed of it since the last frame
    bool whole = false;          // the whole picture, not only what changed
    PictureRoom room;
    PixelSurface& fitted; // holds the picture fitted to the window where that is smaller

    // The picture as the window shows it, room.picture (not empty) in size: the surface, or the
    // surface fitted to it.
    const PixelSurface& Picture() const;
};

// The picture in one form on the screen: how a frame of it is encoded and placed, and what the
// screen shows of it since.
class PictureCanvas {
  public:
    virtual ~PictureCanvas() = default;

    // Appends what `frame` brings to the screen; nothing where it brings nothing.
    virtual void Frame(const CanvasFrame& frame, std::string& out) = 0;
    // Whether the picture on screen is no longer the one a window of `room` should show.
    virtual bool Outdated(const PictureRoom& room) const = 0;
    // Whether a cleared screen gets a frame of the black ground.
    virtual bool GroundOnClear() const = 0;
    // The screen was cleared or painted again: none of the picture is on it, and no image the
    // terminal keeps may stay.
    virtual void Cleared() = 0;
    // What was sent may not all have arrived: the next frame sends the whole picture.
    virtual void Lost() = 0;
    // The program is done with the screen: where the canvas and its rules allow, the picture in
    // `frame` goes under the text, so that what is written after the run shows over it. Appends
    // nothing elsewhere.
    virtual void PutUnderText(const CanvasFrame&, std::string&) {}
};

// The canvas of a form, its pixel pictures placed by `rules`, around the cells of `text`.
std::unique_ptr<PictureCanvas> CanvasFor(PictureForm form, const TextCells& text,
                                         const PictureRules& rules, ColourDepth depth);

} // namespace kurvalina

#endif
