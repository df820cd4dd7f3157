#include "Colours.h"
#include "WindowsConsole.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "ConsoleChoice.h"
#include "DeviceContext.h"
#include "TerminalInput.h"
#include "TextCells.h"
#include "WindowsConsoleDevice.h"

namespace {

// As on other terminals: long enough for a slow host, short when none answers.
constexpr auto kQueryTimeout = std::chrono::milliseconds(500);
constexpr const char* kPausePrompt = "Press any key to continue . . .";
// Text leaves in few large writes: before each frame, and when the program waits.
constexpr std::size_t kTextBuffer = 1 << 16;

// The console window of a pseudo console: the picture goes out through the console as VT.
struct VtConsole {
    explicit VtConsole(ConsoleDevice& d) : device(d), input(d) {}

    ConsoleDevice& device;
    TerminalInput input;
    TextCells text; // where the program's text stands
    TerminalCaps caps;
    DeviceContext* dc = nullptr; // handed out by GetDC, until ReleaseDC
    // The picture shown after ReleaseDC, shown again when the window's size changes.
    std::unique_ptr<DeviceContext> shown;
};

VtConsole* vt = nullptr; // lives until the program ends

void FlushText() {
    std::fflush(stdout);
}

// Text first, then the picture, in the order they were made.
void Send(std::string_view bytes) {
    FlushText();
    vt->device.Write(bytes);
}

void FollowWindowSize() {
    const WindowSize size = vt->device.Size();
    vt->text.Resize(size.columns, size.rows);
    DeviceContext* picture = vt->dc != nullptr ? vt->dc : vt->shown.get();
    if (picture != nullptr && picture->presenter) {
        FlushText();
        picture->presenter->Refresh();
    }
}

bool IsVtContext(HDC hDC) {
    return vt != nullptr && vt->dc != nullptr && hDC == reinterpret_cast<HDC>(vt->dc);
}

ConsoleFacts FactsOf(HWND hWnd) {
    ConsoleFacts facts;
    facts.windowVisible = IsWindowVisible(hWnd) != 0;
    DWORD mode = 0;
    facts.vtOutput = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 &&
                     (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    return facts;
}

// The pseudo console's window at GetDC: modes, the window's size, one round of queries.
HDC VtGetDC() {
    vt->device.EnterOutputMode();
    vt->device.EnterInputMode();
    const WindowSize size = vt->device.Size();
    vt->text.Resize(size.columns, size.rows);
    // A console that shows the queries as text would show them again whenever it redraws that
    // line, and its host would answer them again, after the wait: they are taken off the screen.
    const COORD before = vt->device.Cursor();
    vt->caps = vt->input.Query(kCapabilityQueries, kQueryTimeout);
    vt->device.EraseTextSince(before);
    auto* dc = new DeviceContext;
    dc->presenter = std::make_unique<Presenter>(
        ChooseConsolePictureForm(vt->caps, vt->device.Size()), vt->caps, dc->surface, vt->text,
        [](std::string_view bytes) { Send(bytes); }, [] { return vt->device.Size(); },
        [] { FlushText(); });
    Send("\033[?25l"); // no cursor blinking through the picture while it is drawn
    vt->device.NoteCursorHidden(true);
    vt->dc = dc;
    return reinterpret_cast<HDC>(dc);
}

} // namespace

void EnableControlSequences() {
    ConsoleDevice::Get(); // notes the console's modes before anything changes them
    const HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD dwMode = 0;
    if (hOut == NULL || hOut == INVALID_HANDLE_VALUE || !GetConsoleMode(hOut, &dwMode)) {
        return;
    }
    SetConsoleMode(hOut, dwMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

HDC ConsoleGetDC(HWND hWnd) {
    if (vt == nullptr && hWnd != nullptr && ChooseConsolePath(FactsOf(hWnd)) == ConsolePath::Vt) {
        if (ConsoleDevice* device = ConsoleDevice::Get()) {
            vt = new VtConsole(*device);
            // Before anything is printed.
            static char textBuffer[kTextBuffer];
            std::setvbuf(stdout, textBuffer, _IOFBF, sizeof textBuffer);
        }
    }
    return vt != nullptr ? VtGetDC() : GetDC(hWnd);
}

int ConsoleReleaseDC(HWND hWnd, HDC hDC) {
    if (!IsVtContext(hDC)) {
        return ReleaseDC(hWnd, hDC);
    }
    vt->dc->presenter->Finish();
    Send("\033[?25h");
    vt->device.NoteCursorHidden(false);
    // From here the cursor waits after the text: a picture shown again leaves its cell free.
    vt->text.ShowCursor(true);
    vt->shown.reset(vt->dc);
    vt->dc = nullptr;
    return 1;
}

COLORREF ConsoleSetPixel(HDC hDC, int x, int y, COLORREF color) {
    if (!IsVtContext(hDC)) {
        return SetPixel(hDC, x, y, color);
    }
    if (!vt->dc->surface.Set(x, y, color)) {
        return CLR_INVALID;
    }
    vt->dc->presenter->Changed();
    return color & 0xFFFFFF;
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
            vt->text.Feed(text);
            written = static_cast<int>(std::fwrite(text.data(), 1, text.size(), stdout));
        }
    }
    va_end(arguments);
    return written;
}

int ConsoleCommand(const char* command) {
    if (vt == nullptr || command == nullptr) {
        std::fflush(stdout);
        return std::system(command);
    }
    if (std::strcmp(command, "cls") == 0) {
        // Light text on black from here on, and the whole screen cleared to black.
        std::string clear(kTextColours);
        clear += "\033[H\033[2J\033[3J";
        Send(clear);
        vt->device.NoteColoursSet();
        vt->text.Clear();
        if (vt->dc != nullptr) {
            vt->dc->surface.Clear();
            vt->dc->presenter->Cleared();
        }
        return 0;
    }
    if (std::strcmp(command, "pause") == 0) {
        ConsolePrintf("%s", kPausePrompt);
        // The prompt may have come into cells a picture covers.
        FollowWindowSize();
        FlushText();
        std::string key;
        vt->input.ReadKey(key, FollowWindowSize);
        ConsolePrintf("\n");
        FlushText();
        return 0;
    }
    return -1;
}
