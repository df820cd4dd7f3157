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

// The side of the square the picture is shown in: the whole 700 pixels where the text area above
// the last row holds them (writing in the last row could scroll the screen), else as many as it
// holds. 0 when nothing fits or the window's size is unknown.
int FittedSide(const WindowSize& size, CellSize cell);

// The picture scaled down to side × side pixels (side 1–700). Source pixel (x, y) lands on
// (x · side / 700, y · side / 700), so every pixel drawn lands somewhere and no 1-pixel line is
// lost. Where drawn pixels of several colours land on one, the colour that came into use last
// wins: for the run's picture the white curves over the magenta axis over the yellow one.
void FitPicture(const PixelSurface& source, int side, PixelSurface& target);

} // namespace kurvalina

#endif
