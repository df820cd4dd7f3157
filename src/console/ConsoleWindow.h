#ifndef KURVALINA_CONSOLE_WINDOW_H
#define KURVALINA_CONSOLE_WINDOW_H

// The console window as the plotter sees it: the Win32 calls where they exist, and our own
// console window with the same names where they don't, so the plotter reads the same on both.

#ifdef _WIN32

#include "windows/WindowsConsole.h"

#include <cstdio>
#include <cstdlib>

// The plotter's drawing goes through the console window: straight to GDI where the window is on
// screen, as VT through a pseudo console, whose window nobody sees. Its text goes through the
// console window too, which keeps the picture off it.
#define GetDC ConsoleGetDC
#define ReleaseDC ConsoleReleaseDC
#define SetPixel ConsoleSetPixel
#define printf ConsolePrintf
// In a pseudo console the client area is the room the terminal behind it has, as elsewhere.
#define MoveWindow ConsoleMoveWindow
#define GetClientRect ConsoleGetClientRect
#define GetWindowRect ConsoleGetWindowRect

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
// A pixel surface of the window's client area, shown in the terminal's text area, black at first.
HDC GetDC(HWND hWnd);
// Sends the whole picture and gives the surface back.
int ReleaseDC(HWND hWnd, HDC hDC);
// Colour 0x00BBGGRR at client pixel (x, y). Only memory is touched; frames follow.
COLORREF SetPixel(HDC hDC, int x, int y, COLORREF color);
// Asks the terminal to move the window and size its text area; it may ignore that. The client
// area becomes the size less the window's frame, and the surface being drawn follows it.
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
using LONG = std::int32_t; // 32 bits, as Win32's everywhere
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
// The client area: 0, 0, its width and height. Until MoveWindow, the room the terminal's window
// has for the picture, in the picture's own pixels (700 × 700 where the terminal tells too little).
BOOL GetClientRect(HWND hWnd, RECT* lpRect);
// The window, frame and all, where MoveWindow last put it (0, 0 before).
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
// The window title; the one it replaces comes back at exit.
BOOL SetConsoleTitleA(const char* title);
// "cls" clears the screen and its scrollback; "pause" prompts and waits for one key. No shell is
// started, and no other command exists.
int ConsoleCommand(const char* command);

#endif

#endif
