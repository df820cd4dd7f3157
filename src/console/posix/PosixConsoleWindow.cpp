#include <kurvalina/ConsoleWindow.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "posix/DrawingContexts.h"
#include "posix/OutputTap.h"
#include "posix/PosixTerminal.h"
#include "posix/SignalHandlers.h"
#include "screen/DeviceContext.h"
#include "screen/TerminalWindow.h"
#include "screen/WindowRequest.h"
#include "terminal/Colours.h"
#include "terminal/EscapeSequences.h"
#include "terminal/TerminalProfile.h"

using namespace kurvalina;

namespace {

// Looked up at each use: the tap replaces the stream.
std::FILE* StandardOutput() {
    return stdout;
}

} // namespace

struct kurvalina::ConsoleWindow {
    explicit ConsoleWindow(std::unique_ptr<PosixTerminal> t)
        : terminal(std::move(t)), vt(*terminal, IdentityFromEnvironment(), StandardOutput, false) {}

    std::unique_ptr<PosixTerminal> terminal;
    // Its text is noted as it leaves standard output: printf is the C library's own here.
    TerminalWindow vt;

    void PushTitle() {
        if (!terminal->TitlePushed()) {
            vt.Send(kTitlePushed); // keep the user's title on the terminal's stack
            terminal->NoteTitlePushed();
        }
    }

    void Ask() {
        // First of all: a terminal or multiplexer may take a query it does not know for a title.
        PushTitle();
        vt.Ask(std::string(kWindowQueries).append(kCapabilityQueries));
    }

    // Until the program sizes the window, its client area is the room the terminal's window has.
    void LearnClientArea() {
        if (!vt.ClientAreaKnown()) {
            Ask();
        }
    }
};

namespace {

ConsoleWindow* console = nullptr; // lives until the program ends: the exit handlers use it
bool taken = false;               // the console window was asked for once
unsigned leftToProgram = 0;       // kSignalHandlers, kOutputTap, kEndOnHangup

// Handles are only ever compared with the ones handed out: one from anywhere else (another
// library, an integer cast to a pointer, one given back already) is never dereferenced.
bool IsConsole(HWND hWnd) {
    return hWnd != nullptr && hWnd == console;
}

// The device contexts handed out and not given back, each with the window it was asked for.
struct HandedOutDc {
    HDC hDC;
    HWND hWnd;
};
std::vector<HandedOutDc>& HandedOut() {
    static auto* contexts = new std::vector<HandedOutDc>; // used by calls made at exit too
    return *contexts;
}

HDC HandOut(HDC hDC, HWND hWnd) {
    HandedOut().push_back({hDC, hWnd});
    return hDC;
}

bool IsHandedOut(HDC hDC) {
    const auto& contexts = HandedOut();
    return hDC != nullptr && std::any_of(contexts.begin(), contexts.end(),
                                         [&](const HandedOutDc& dc) { return dc.hDC == hDC; });
}

// The terminal went away and the program keeps running: the calls that need it fail. Only
// asked where the program took that on itself; otherwise the hang-up ends it.
bool Gone() {
    return (leftToProgram & kEndOnHangup) != 0 && console != nullptr &&
           !console->terminal->Controlling();
}

// A failed write of the text ends the run as command-line programs end it: the text is
// incomplete, so the run failed. The terminal is given back first, so the line reads as text.
// A program that keeps the ending to itself gets the failed write instead.
void FailOutput(int error) {
    if ((leftToProgram & kEndOnHangup) != 0) {
        return;
    }
    if (console != nullptr) {
        console->terminal->Leave(kLateAnswerWait);
    }
#if defined(__GLIBC__)
    const char* name = program_invocation_short_name;
#else
    const char* name = getprogname();
#endif
    const std::string line =
        std::string(name) + ": standard output: " + std::strerror(error) + "\n";
    if (::write(STDERR_FILENO, line.data(), line.size()) < 0) {
        // Nowhere left to say it; the status still does.
    }
    ::_exit(1);
}

// The bytes of a key read by _getch and not yet returned: conio gives a key a byte a call.
std::string pendingKey;

int TakePendingByte() {
    const unsigned char byte = static_cast<unsigned char>(pendingKey.front());
    pendingKey.erase(0, 1);
    return byte;
}

// The terminal's input mode for one call of _getch or _kbhit, and as found again after it.
class ModeAsFound {
  public:
    explicit ModeAsFound(PosixTerminal& terminal)
        : terminal_(terminal), wasInMode_(terminal.InInputMode()) {}
    ~ModeAsFound() {
        if (!wasInMode_) {
            terminal_.LeaveInputMode();
        }
    }
    ModeAsFound(const ModeAsFound&) = delete;
    ModeAsFound& operator=(const ModeAsFound&) = delete;

  private:
    PosixTerminal& terminal_;
    bool wasInMode_;
};

// Before the program pauses, what it printed and drew goes out: on Windows both are on screen by
// then, and a program that sleeps between its frames or waits for a key expects them to be.
void Settle() {
    if (console != nullptr) {
        console->vt.Settle();
    }
}

} // namespace

bool kurvalina::LeaveToProgram(unsigned what) {
    if (taken) {
        return false;
    }
    leftToProgram = what;
    return true;
}

HWND GetConsoleWindow() {
    if (console == nullptr) {
        std::unique_ptr<PosixTerminal> terminal = PosixTerminal::OpenControlling();
        if (!terminal) {
            return nullptr;
        }
        console = new ConsoleWindow(std::move(terminal));
        taken = true;
        InstallRestoreHandlers(*console->terminal, (leftToProgram & kSignalHandlers) == 0,
                               (leftToProgram & kEndOnHangup) == 0);
        if ((leftToProgram & kOutputTap) == 0) {
            // Pictures leave the cells of the text printed on this terminal to that text.
            std::function<void(std::string_view)> watch;
            if (console->terminal->IsStandardOutput()) {
                watch = [](std::string_view bytes) { console->vt.text.Feed(bytes); };
            }
            TapStandardOutput(std::move(watch), FailOutput);
            console->vt.BufferText();
        }
    }
    return console;
}

TerminalWindow* kurvalina::ConsoleTerminalWindow() {
    return console != nullptr ? &console->vt : nullptr;
}

bool kurvalina::IsWindowContext(HDC hDC) {
    return IsHandedOut(hDC) && !(hDC->presenter && Gone());
}

HDC GetDC(HWND hWnd) {
    if (hWnd == nullptr) {
        return HandOut(new DeviceContext, nullptr); // in memory alone
    }
    if (!IsConsole(hWnd) || Gone()) {
        return nullptr;
    }
    hWnd->Ask();
    return HandOut(hWnd->vt.StartPicture(), hWnd);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    auto& contexts = HandedOut();
    const auto found = std::find_if(contexts.begin(), contexts.end(), [&](const HandedOutDc& dc) {
        return dc.hDC == hDC && dc.hWnd == hWnd;
    });
    if (hDC == nullptr || found == contexts.end()) {
        return 0;
    }
    contexts.erase(found);
    if (hWnd == nullptr) {
        delete hDC;
    } else {
        hWnd->vt.EndPicture(hDC);
    }
    return 1;
}

COLORREF SetPixel(HDC hDC, int x, int y, COLORREF color) {
    if (IsMemoryContext(hDC)) {
        return hDC->Target().Set(x, y, color) ? color & 0xFFFFFF : CLR_INVALID;
    }
    if (!IsHandedOut(hDC) || (hDC->presenter && Gone())) {
        return CLR_INVALID;
    }
    const bool set =
        console != nullptr ? console->vt.Draw(*hDC, x, y, color) : hDC->surface.Set(x, y, color);
    return set ? color & 0xFFFFFF : CLR_INVALID;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL) {
    if (!IsConsole(hWnd) || Gone()) {
        return FALSE;
    }
    // XTWINOPS: move the window, then size its text area. In cells where their size is known:
    // some terminals (VTE) swap width and height of a size in pixels.
    PosixTerminal& terminal = *hWnd->terminal;
    const WindowFound found = FindWindow(hWnd->vt.view.caps, terminal.Size());
    const WindowRequest plan =
        PlanWindow(found, x, y, width, height, hWnd->vt.view.profile.windowInPixels);
    hWnd->vt.Send(plan.request);
    if (!plan.giveBack.empty()) {
        terminal.NoteWindowChanged(plan.request, plan.giveBack);
        hWnd->vt.claim = WindowClaim(found.columns, found.rows, plan);
    }
    hWnd->vt.Move(x, y, width, height);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    if (!IsConsole(hWnd) || lpRect == nullptr) {
        return FALSE;
    }
    hWnd->LearnClientArea();
    const PixelSize client = hWnd->vt.ClientArea();
    *lpRect = {0, 0, client.width, client.height};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    if (!IsConsole(hWnd) || lpRect == nullptr) {
        return FALSE;
    }
    hWnd->LearnClientArea();
    const PixelRect window = hWnd->vt.WindowRect();
    *lpRect = {window.x0, window.y0, window.x1, window.y1};
    return TRUE;
}

BOOL SetConsoleTitleA(const char* title) {
    HWND hWnd = GetConsoleWindow();
    if (hWnd == nullptr || title == nullptr || Gone()) {
        return FALSE;
    }
    hWnd->PushTitle();
    std::string text(kTitleStart);
    for (const char* c = title; *c != '\0'; ++c) {
        // A control character would end the title early and run the rest as a command.
        if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) {
            text += *c;
        }
    }
    hWnd->terminal->NoteTitle(text.substr(kTitleStart.size()));
    text += kStringEnd;
    hWnd->vt.Send(text);
    return TRUE;
}

BOOL SetPixelV(HDC hDC, int x, int y, COLORREF color) {
    return SetPixel(hDC, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hDC, int x, int y) {
    if (!IsHandedOut(hDC) && !IsMemoryContext(hDC)) {
        return CLR_INVALID;
    }
    const PixelSurface& surface = hDC->Target();
    if (x < 0 || x >= surface.Width() || y < 0 || y >= surface.Height()) {
        return CLR_INVALID;
    }
    return surface.Palette()[surface.IndexAt(x, y)];
}

void Sleep(DWORD milliseconds) {
    Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int _getch() {
    if (!pendingKey.empty()) {
        return TakePendingByte();
    }
    HWND hWnd = GetConsoleWindow();
    Settle();
    if (hWnd == nullptr || !hWnd->terminal->IsStandardInput()) {
        unsigned char byte = 0;
        ssize_t n;
        while ((n = ::read(STDIN_FILENO, &byte, 1)) < 0 && errno == EINTR) {
        }
        return n == 1 ? byte : EOF;
    }
    const ModeAsFound mode(*hWnd->terminal);
    if (!hWnd->terminal->ReadKey(pendingKey) || pendingKey.empty()) {
        return EOF;
    }
    return TakePendingByte();
}

int _kbhit() {
    if (!pendingKey.empty()) {
        return 1;
    }
    HWND hWnd = GetConsoleWindow();
    if (hWnd == nullptr || !hWnd->terminal->IsStandardInput()) {
        return 0;
    }
    Settle();
    const ModeAsFound mode(*hWnd->terminal);
    return hWnd->terminal->KeyWaiting() ? 1 : 0;
}

int ConsoleCommand(const char* command) {
    if (command == nullptr) {
        std::fflush(stdout);
        return (std::system)(command);
    }
    if (std::strcmp(command, "cls") == 0) {
        HWND hWnd = GetConsoleWindow();
        if (hWnd == nullptr) {
            return 1;
        }
        hWnd->vt.Clear();
        return 0;
    }
    if (std::strcmp(command, "pause") == 0) {
        if (console != nullptr) {
            console->vt.Pause();
            return 0;
        }
        std::fwrite(kPausePrompt.data(), 1, kPausePrompt.size(), stdout);
        std::fflush(stdout);
        WaitForStandardInputByte();
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    std::fflush(stdout);
    // Parenthesised: the name alone, not the system() of the public header.
    return (std::system)(command);
}
