#ifndef KURVALINA_CONSOLE_WINDOW_H
#define KURVALINA_CONSOLE_WINDOW_H

// The console window as a program sees it: the Win32 calls where they exist, and our own console
// window with the same names where they don't, so the program reads the same on both.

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
// MoveWindow, GetClientRect and GetWindowRect for the console window: in a pseudo console the
// client area is the terminal's room for the picture until the program sizes the window.
BOOL ConsoleMoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL ConsoleGetClientRect(HWND hWnd, RECT* lpRect);
BOOL ConsoleGetWindowRect(HWND hWnd, RECT* lpRect);
// The drawing calls that take the window's device context, and GetPixel: GDI's for GDI's
// contexts; on the context of a pseudo console they draw into the surface the terminal shows,
// with GDI's pens and brushes, and BitBlt to it sends one frame.
COLORREF ConsoleGetPixel(HDC hdc, int x, int y);
HGDIOBJ ConsoleSelectObject(HDC hdc, HGDIOBJ object);
COLORREF ConsoleSetDCPenColor(HDC hdc, COLORREF color);
COLORREF ConsoleSetDCBrushColor(HDC hdc, COLORREF color);
BOOL ConsoleMoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL ConsoleLineTo(HDC hdc, int x, int y);
BOOL ConsolePolyline(HDC hdc, const POINT* points, int count);
BOOL ConsoleRectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL ConsoleEllipse(HDC hdc, int left, int top, int right, int bottom);
BOOL ConsolePolygon(HDC hdc, const POINT* points, int count);
int ConsoleFillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int ConsoleFrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
HDC ConsoleCreateCompatibleDC(HDC hdc);
HBITMAP ConsoleCreateCompatibleBitmap(HDC hdc, int width, int height);
BOOL ConsoleBitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                   int sourceY, DWORD rop);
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
// In a pseudo console the client area is the room the terminal behind it has, as elsewhere.
#define MoveWindow ConsoleMoveWindow
#define GetClientRect ConsoleGetClientRect
#define GetWindowRect ConsoleGetWindowRect
// Shapes, selections and copies on the window's context follow its pixels.
#define GetPixel ConsoleGetPixel
#define SelectObject ConsoleSelectObject
#define SetDCPenColor ConsoleSetDCPenColor
#define SetDCBrushColor ConsoleSetDCBrushColor
#define MoveToEx ConsoleMoveToEx
#define LineTo ConsoleLineTo
#define Polyline ConsolePolyline
#define Rectangle ConsoleRectangle
#define Ellipse ConsoleEllipse
#define Polygon ConsolePolygon
#define FillRect ConsoleFillRect
#define FrameRect ConsoleFrameRect
#define CreateCompatibleDC ConsoleCreateCompatibleDC
#define CreateCompatibleBitmap ConsoleCreateCompatibleBitmap
#define BitBlt ConsoleBitBlt

#else

// Stands in for <windows.h>: the Win32 names a console-drawing program uses around its drawing.

#include <cstdint>
#include <cstdlib>

typedef int BOOL;
typedef unsigned char BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t COLORREF;
namespace kurvalina {
struct ConsoleWindow;
struct DeviceContext;
} // namespace kurvalina
typedef kurvalina::ConsoleWindow* HWND;
typedef kurvalina::DeviceContext* HDC;

struct POINT {
    LONG x;
    LONG y;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Pens, brushes and bitmaps: opaque handles, checked before use, so a deleted or foreign one gets
// Win32's failure answer and is never followed.
namespace kurvalina {
struct PenObject;
struct BrushObject;
struct BitmapObject;
} // namespace kurvalina
typedef void* HGDIOBJ;
typedef kurvalina::PenObject* HPEN;
typedef kurvalina::BrushObject* HBRUSH;
typedef kurvalina::BitmapObject* HBITMAP;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#define CLR_INVALID 0xFFFFFFFFu
#define RGB(r, g, b)                                                                               \
    static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<DWORD>(static_cast<BYTE>(g)) << 8) | \
                          (static_cast<DWORD>(static_cast<BYTE>(b)) << 16))
#define GetRValue(rgb) static_cast<BYTE>(rgb)
#define GetGValue(rgb) static_cast<BYTE>(static_cast<DWORD>(rgb) >> 8)
#define GetBValue(rgb) static_cast<BYTE>(static_cast<DWORD>(rgb) >> 16)

#define PS_SOLID 0
#define PS_NULL 5
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define DC_BRUSH 18
#define DC_PEN 19
#define SRCCOPY static_cast<DWORD>(0x00CC0020)

// A terminal interprets control sequences as it is.
inline void EnableControlSequences() {}

// What the console window does to the process once it is first asked for (GetConsoleWindow, or
// a call that needs the terminal: _getch, _kbhit, system("cls"), SetConsoleTitleA), and never
// before. A program that does these itself leaves them to itself, before that first call
// (docs/LIBRARY.md, "What the library does to your process").
namespace kurvalina {
// Handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE (the terminal restored, then the signal
// ends the process as it would have), SIGTSTP and SIGCONT (the terminal given back while
// stopped) and SIGWINCH. Left out, no handler is installed: the terminal is still restored when
// the program returns from main or calls exit(), and on a signal only if the program ends by
// exit() then.
const unsigned kSignalHandlers = 1u;
// A tap on standard output that follows the text printed, so that pictures leave its cells to
// it. Left out, standard output is left as it is, and a picture may cover text.
const unsigned kOutputTap = 2u;
// The process ended when its terminal is gone (the hang-up, a failed write of standard output).
// Left out, SIGHUP is left as the program has it, a failed write fails, and the calls needing the
// terminal fail (0, FALSE, NULL, CLR_INVALID) once it is gone.
const unsigned kEndOnHangup = 4u;
// Leaves `what` (kSignalHandlers | kOutputTap | kEndOnHangup) to the program. False, and nothing
// changed, once the console window has been asked for.
bool LeaveToProgram(unsigned what);
} // namespace kurvalina

// The terminal this process runs in, or null when it has none. Nothing is written before it is
// asked for something.
HWND GetConsoleWindow();
// A pixel surface of the window's client area, shown in the terminal's text area, black at
// first. Null for a handle that is not the console window.
HDC GetDC(HWND hWnd);
// Sends the whole picture and gives the surface back: 1, or 0 for a handle not handed out (or
// given back already).
int ReleaseDC(HWND hWnd, HDC hDC);
// Colour 0x00BBGGRR at client pixel (x, y), the colour set; CLR_INVALID outside the surface or for
// a handle not handed out. Only memory is touched; frames follow.
COLORREF SetPixel(HDC hDC, int x, int y, COLORREF color);
// SetPixel, answering whether the pixel was set.
BOOL SetPixelV(HDC hDC, int x, int y, COLORREF color);
// The colour stored at (x, y): black where nothing was drawn, CLR_INVALID outside the surface or
// for a handle not handed out.
COLORREF GetPixel(HDC hDC, int x, int y);
// Pens, brushes and shapes, drawn as GDI draws them, on the window's surface or a memory
// context's bitmap. A shape on the window's surface goes out with the next frame due.
//
// A pen `width` pixels wide (0 and 1: one pixel; wider ones have round ends; a negative width
// counts as its size); PS_NULL draws nothing, every other style draws solid.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
// WHITE_BRUSH to DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH (HOLLOW_BRUSH), WHITE_PEN, BLACK_PEN,
// NULL_PEN, DC_BRUSH, DC_PEN; null for any other index. Never to be deleted (deleting does
// nothing).
HGDIOBJ GetStockObject(int index);
// Selects a pen, brush or (into a memory context) bitmap, answering the object it replaces; null
// for a handle that is not one, or a bitmap already selected into another context.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Deletes a pen, brush or bitmap; one still selected goes when its context lets it go. FALSE
// for a handle that is not one.
BOOL DeleteObject(HGDIOBJ object);
// The colours DC_PEN and DC_BRUSH draw with in this context (black and white at first); the
// colour before, or CLR_INVALID for a context not handed out.
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
// The current position, and the previous one in *previous when it is not null.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
// A line from the current position up to (x, y), that point left out; it becomes the current
// position.
BOOL LineTo(HDC hdc, int x, int y);
// Lines through `count` points (2 at least), the last point left out; the position stays.
BOOL Polyline(HDC hdc, const POINT* points, int count);
// Outlined with the pen, filled with the brush; the right and bottom edges are left out.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// Closed, filled in alternate mode (a point inside an odd number of edges is inside).
BOOL Polygon(HDC hdc, const POINT* points, int count);
// The rectangle, its right and bottom edges left out, in the brush's colour: 1, or 0 for a null
// rectangle or a handle that is not a brush.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// The rectangle's one-pixel border in the brush's colour.
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// A memory context holding a 1 × 1 bitmap until one is selected into it.
HDC CreateCompatibleDC(HDC hdc);
// A bitmap of width × height pixels, black (a negative side counts as its size, 0 makes it 1 × 1);
// null when it is too large for memory.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Copies pixels between contexts (SRCCOPY only); copied to the window they go out as one frame.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
// Deletes a memory context, letting its objects go.
BOOL DeleteDC(HDC hdc);
// Asks the terminal to move the window and size its text area; it may ignore that. The client
// area becomes the size less the window's frame, and the surface being drawn follows it.
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
// The client area: 0, 0, its width and height. Until MoveWindow, the room the terminal's window
// has for the picture, in the picture's own pixels (700 × 700 where the terminal tells too little).
BOOL GetClientRect(HWND hWnd, RECT* lpRect);
// The window, frame and all, where MoveWindow last put it (0, 0 before).
BOOL GetWindowRect(HWND hWnd, RECT* lpRect);
// The window title; the one it replaces comes back at exit.
BOOL SetConsoleTitleA(const char* title);
// Waits `milliseconds`.
void Sleep(DWORD milliseconds);
// conio's keys: one key without echo, waiting (a key of several bytes comes a byte a call);
// whether a key is waiting, at once. The terminal's mode is as found between calls.
int _getch();
int _kbhit();

#endif

// system() as on Windows: "cls" clears the screen and its scrollback, "pause" prompts and waits
// for one key, through the console window where it shows a picture; every other command goes to
// the C library's system(). C linkage and system()'s own signature, so that <stdlib.h> declaring
// system() after this header declares this one again, harmlessly.
extern "C" int ConsoleCommand(const char* command);
namespace std {
using ::ConsoleCommand; // std::system(command) becomes std::ConsoleCommand(command)
} // namespace std
#define system(command) ConsoleCommand(command)

#endif
