#ifndef KURVALINA_PICTURE_FIT_H
#define KURVALINA_PICTURE_FIT_H

#include "picture/PixelSurface.h"
#include "screen/WindowSize.h"
#include "terminal/TerminalCaps.h"

namespace kurvalina {

struct CellSize {
    int width = 0, height = 0; // pixels; 0 when unknown
    bool Known() const { return width > 0 && height > 0; }
};

// The size of one text cell: from the window size where its pixel fields are plausible and hold
// whole cells, else from the terminal's answer about its cells, else from plausible pixel fields
// all the same, else from its text area in pixels, else unknown.
CellSize CellSizeOf(const TerminalCaps& caps, const WindowSize& size);

// The area the picture can use at the top-left of the text area: the rows above the last one
// (writing in the last row could scroll the screen), every column. Empty when nothing fits or the
// window's size is unknown.
PixelSize FittedArea(const WindowSize& size, CellSize cell);

// A picture of `picture` pixels made to fit `area`: as it is where it fits, else scaled down
// (never up) to the largest size that fits with its aspect ratio kept, at least 1 pixel each way.
// Empty when the area is.
PixelSize FitInto(PixelSize picture, PixelSize area);

// The picture scaled down to `size` (each way from 1 to the source's size). Source pixel (x, y)
// lands on (x · width / source width, y · height / source height), so every pixel drawn lands
// somewhere and no 1-pixel line is lost. Where drawn pixels of several colours land on one, the
// colour that came into use last wins: for the run's picture the white curves over the magenta
// axis over the yellow one.
void FitPicture(const PixelSurface& source, PixelSize size, PixelSurface& target);

} // namespace kurvalina

#endif
