#ifndef KURVALINA_CLIENT_AREA_H
#define KURVALINA_CLIENT_AREA_H

#include "picture/PixelSurface.h"
#include "screen/WindowSize.h"
#include "terminal/TerminalView.h"

namespace kurvalina {

// What a classic console window has around its client area (borders, title bar): a window
// 734 × 742 pixels big holds 700 × 700.
inline constexpr PixelSize kWindowFrame{34, 42};
// The client area where nothing tells another: the size the surface has always had.
inline constexpr PixelSize kDefaultClientArea{PixelSurface::kDefaultWidth,
                                              PixelSurface::kDefaultHeight};
// The most pixels a side of the client area takes, whatever size is asked: the surface holds a
// byte a pixel.
inline constexpr int kMostClientSide = 4096;

// The client area of the terminal's window as `view` shows pictures, at `size`: the room the
// picture has, in the picture's own pixels, so that a surface of that size is shown one to one.
// In pixels for a pixel picture; in braille dots, or block pixels, for a picture in text cells.
// The default where the terminal tells too little, or no picture fits.
PixelSize ClientAreaOf(const TerminalView& view, const WindowSize& size);

// The client area of a window `width` × `height` big, frame and all: at least a pixel each way,
// and at most kMostClientSide.
PixelSize ClientAreaInside(int width, int height);

} // namespace kurvalina

#endif
