#ifndef KURVALINA_WINDOWS_CONSOLE_H
#define KURVALINA_WINDOWS_CONSOLE_H

// The console window's calls on Windows. Where the console window is on screen they are GDI's;
// in a pseudo console, whose window is never shown, the picture goes out as VT instead.

// Only the window, console and GDI calls are needed, and std::min/std::max must stay usable.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>

// Lets the console interpret the cursor sequences of the console tools (consoles before Windows
// 10 refuse and keep showing text; a file or pipe gets the bytes as they are). From here on the
// console's modes and output code page are put back at every exit.
void EnableControlSequences();
// GetDC, ReleaseDC and SetPixel for the console window.
HDC ConsoleGetDC(HWND hWnd);
int ConsoleReleaseDC(HWND hWnd, HDC hDC);
COLORREF ConsoleSetPixel(HDC hDC, int x, int y, COLORREF color);
// MoveWindow, GetClientRect and GetWindowRect for the console window: in a pseudo console the
// client area is the terminal's room for the picture until the program sizes the window.
BOOL ConsoleMoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL ConsoleGetClientRect(HWND hWnd, RECT* lpRect);
BOOL ConsoleGetWindowRect(HWND hWnd, RECT* lpRect);
// "cls" and "pause": the command interpreter's, or the same done through the pseudo console.
int ConsoleCommand(const char* command);
// printf, with the text noted where it goes to a pseudo console: pictures leave its cells to it.
int ConsolePrintf(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));

#endif
