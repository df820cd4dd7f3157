#include "windows/WindowsConsole.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/TerminalWindow.h"
#include "windows/ConsoleChoice.h"
#include "windows/WindowsConsoleDevice.h"
// Last: its clear() macro would rewrite the clear() members of the headers above.
#include <kurvalina/MyCodeTools.h>

using namespace kurvalina;

namespace {

// The console window of a pseudo console: the picture goes out through the console as VT.
TerminalWindow* vt = nullptr; // lives until the program ends

std::FILE* StandardOutput() {
    return stdout;
}

// The console tools' text, noted as the plotter's own printf is.
void PrintToolsText(const char* text, std::size_t size) {
    vt->Print(std::string_view(text, size));
}

bool IsVtContext(HDC hDC) {
    return vt != nullptr && vt->Drawing() != nullptr && hDC == reinterpret_cast<HDC>(vt->Drawing());
}

ConsoleFacts FactsOf(HWND hWnd) {
    ConsoleFacts facts;
    facts.windowVisible = IsWindowVisible(hWnd) != 0;
    DWORD mode = 0;
    facts.vtOutput = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 &&
                     (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    return facts;
}

// The console window as a terminal where the console is a pseudo console; null elsewhere.
TerminalWindow* VtOf(HWND hWnd) {
    if (vt == nullptr && hWnd != nullptr && ChooseConsolePath(FactsOf(hWnd)) == ConsolePath::Vt) {
        if (WindowsConsoleDevice* device = WindowsConsoleDevice::Get()) {
            device->EnterOutputMode();
            device->EnterInputMode();
            // Text printed goes through ConsolePrintf or the tools' writer, which have it noted.
            TerminalIdentity identity = IdentityFromEnvironment();
            identity.windowsConsole = true;
            vt = new TerminalWindow(*device, identity, StandardOutput, true);
            vt->BufferText(); // before anything is printed
            SetTextWriter(PrintToolsText);
        }
    }
    return vt;
}

// The client area is the room the terminal has until the program sizes the window.
TerminalWindow* VtWithClientArea(HWND hWnd) {
    TerminalWindow* window = VtOf(hWnd);
    if (window != nullptr && !window->ClientAreaKnown()) {
        window->Ask(kCapabilityQueries);
    }
    return window;
}

} // namespace

DeviceContext* kurvalina::PseudoConsoleContext(HDC hdc) {
    return IsVtContext(hdc) ? reinterpret_cast<DeviceContext*>(hdc) : nullptr;
}

void kurvalina::PseudoConsoleDrew(DeviceContext& dc, bool now) {
    vt->Drew(dc, now);
}

void EnableControlSequences() {
    WindowsConsoleDevice::Get(); // notes the console's modes before anything changes them
    const HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD dwMode = 0;
    if (hOut == NULL || hOut == INVALID_HANDLE_VALUE || !GetConsoleMode(hOut, &dwMode)) {
        return;
    }
    SetConsoleMode(hOut, dwMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

HDC ConsoleGetDC(HWND hWnd) {
    if (VtOf(hWnd) == nullptr) {
        return GetDC(hWnd);
    }
    // One round of queries, then the surface.
    vt->Ask(kCapabilityQueries);
    return reinterpret_cast<HDC>(vt->StartPicture());
}

int ConsoleReleaseDC(HWND hWnd, HDC hDC) {
    if (!IsVtContext(hDC)) {
        return ReleaseDC(hWnd, hDC);
    }
    vt->EndPicture(reinterpret_cast<DeviceContext*>(hDC));
    return 1;
}

COLORREF ConsoleSetPixel(HDC hDC, int x, int y, COLORREF color) {
    if (!IsVtContext(hDC)) {
        return SetPixel(hDC, x, y, color);
    }
    return vt->Draw(*reinterpret_cast<DeviceContext*>(hDC), x, y, color) ? color & 0xFFFFFF
                                                                         : CLR_INVALID;
}

BOOL ConsoleMoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint) {
    const BOOL moved = MoveWindow(hWnd, x, y, width, height, repaint);
    if (TerminalWindow* window = VtOf(hWnd)) {
        window->Move(x, y, width, height);
    }
    return moved;
}

BOOL ConsoleGetClientRect(HWND hWnd, RECT* lpRect) {
    TerminalWindow* window = VtWithClientArea(hWnd);
    if (window == nullptr || lpRect == nullptr) {
        return GetClientRect(hWnd, lpRect);
    }
    const PixelSize client = window->ClientArea();
    *lpRect = {0, 0, client.width, client.height};
    return TRUE;
}

BOOL ConsoleGetWindowRect(HWND hWnd, RECT* lpRect) {
    TerminalWindow* window = VtWithClientArea(hWnd);
    if (window == nullptr || lpRect == nullptr) {
        return GetWindowRect(hWnd, lpRect);
    }
    const PixelRect outer = window->WindowRect();
    *lpRect = {outer.x0, outer.y0, outer.x1, outer.y1};
    return TRUE;
}

int ConsolePrintf(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    int written = 0;
    if (vt == nullptr) {
        written = std::vprintf(format, arguments);
    } else {
        std::va_list measure;
        va_copy(measure, arguments);
        const int size = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (size >= 0) {
            std::string text(static_cast<std::size_t>(size) + 1, '\0');
            std::vsnprintf(text.data(), text.size(), format, arguments);
            text.pop_back();
            vt->Print(text);
            written = size;
        }
    }
    va_end(arguments);
    return written;
}

int ConsoleCommand(const char* command) {
    if (vt != nullptr && command != nullptr) {
        if (std::strcmp(command, "cls") == 0) {
            vt->Clear();
            return 0;
        }
        if (std::strcmp(command, "pause") == 0) {
            vt->Pause();
            return 0;
        }
    }
    std::fflush(stdout);
    return std::system(command);
}
