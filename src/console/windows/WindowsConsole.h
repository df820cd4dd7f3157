#ifndef KURVALINA_WINDOWS_CONSOLE_H
#define KURVALINA_WINDOWS_CONSOLE_H

// The console window's own sources on Windows see the public calls (ConsoleGetDC, ...) and GDI's
// under their own names: the public header's renaming is for the program alone.

// Only the window, console and GDI calls are needed, and std::min/std::max must stay usable.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <kurvalina/ConsoleWindow.h>

#undef GetDC
#undef ReleaseDC
#undef SetPixel
#undef printf
#undef system
#undef MoveWindow
#undef GetClientRect
#undef GetWindowRect
#undef GetPixel
#undef SelectObject
#undef SetDCPenColor
#undef SetDCBrushColor
#undef MoveToEx
#undef LineTo
#undef Polyline
#undef Rectangle
#undef Ellipse
#undef Polygon
#undef FillRect
#undef FrameRect
#undef CreateCompatibleDC
#undef CreateCompatibleBitmap
#undef BitBlt

namespace kurvalina {
struct DeviceContext;
// The surface handed out in a pseudo console, when hdc is it; null for any other context.
DeviceContext* PseudoConsoleContext(HDC hdc);
// Pixels of that surface changed: the frame when one is due, or at once.
void PseudoConsoleDrew(DeviceContext& dc, bool now);
} // namespace kurvalina

#endif
