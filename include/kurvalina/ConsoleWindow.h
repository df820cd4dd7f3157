#ifndef KURVALINA_CONSOLE_WINDOW_H
#define KURVALINA_CONSOLE_WINDOW_H

// The console window as the plotter sees it: the Win32 calls where they exist, and our own
// console window with the same names where they don't, so the plotter reads the same on both.

#ifdef _WIN32

#include <windows.h>

#include <cstdio>
#include <cstdlib>

// Lets the console interpret the cursor sequences of the console tools (consoles before Windows
// 10 refuse and keep showing text; a file or pipe gets the bytes as they are). From here on the
// console's modes and output code page are put back at every exit.
void EnableControlSequences();
// GetDC, ReleaseDC and SetPixel for the console window: GDI's where the console window is on
// screen; in a pseudo console, whose window is never shown, the picture goes out as VT instead.
HDC ConsoleGetDC(HWND hWnd);
int ConsoleReleaseDC(HWND hWnd, HDC hDC);
COLORREF ConsoleSetPixel(HDC hDC, int x, int y, COLORREF color);
// "cls" and "pause": the command interpreter's, or the same done through the pseudo console.
int ConsoleCommand(const char* command);
// printf, with the text noted where it goes to a pseudo console: pictures leave its cells to it.
int ConsolePrintf(const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#endif
    ;

// The program's drawing goes through the console window: straight to GDI where the window is on
// screen, as VT through a pseudo console, whose window nobody sees. Its text goes through the
// console window too, which keeps the picture off it.
#define GetDC ConsoleGetDC
#define ReleaseDC ConsoleReleaseDC
#define SetPixel ConsoleSetPixel
#define printf ConsolePrintf

#else

#include <cstdint>

using BOOL = int;
using COLORREF = std::uint32_t;
namespace kurvalina {
struct ConsoleWindow;
struct DeviceContext;
} // namespace kurvalina
using HWND = kurvalina::ConsoleWindow*;
using HDC = kurvalina::DeviceContext*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#define CLR_INVALID 0xFFFFFFFFu

// A terminal interprets control sequences as it is.
inline void EnableControlSequences() {}

// The terminal this process runs in, or null when it has none. Nothing is written before it is
// asked for something.
HWND GetConsoleWindow();
// A 700 × 700 pixel surface shown in the terminal's text area, black at first.
HDC GetDC(HWND hWnd);
// Sends the whole picture and gives the surface back.
int ReleaseDC(HWND hWnd, HDC hDC);
// Colour 0x00BBGGRR at client pixel (x, y). Only memory is touched; frames follow.
COLORREF SetPixel(HDC hDC, int x, int y, COLORREF color);
// Asks the terminal to move the window and size its text area; it may ignore that.
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
// The window title; the one it replaces comes back at exit.
BOOL SetConsoleTitleA(const char* title);
// "cls" clears the screen and its scrollback; "pause" prompts and waits for one key. No shell is
// started, and no other command exists.
int ConsoleCommand(const char* command);

#endif

#endif
