#include "ConsoleWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

#include "Colours.h"
#include "DeviceContext.h"
#include "EraseColour.h"
#include "Multiplexer.h"
#include "OutputTap.h"
#include "SignalHandlers.h"
#include "Terminal.h"
#include "TextCells.h"
#include "TmuxClient.h"
#include "WindowRepaint.h"
#include "WindowRequest.h"

namespace {

// Long enough for a terminal over a slow link, or one that has just started (kitty answers its
// first command after up to 300 ms); short enough to be a small wait when one never answers.
constexpr auto kQueryTimeout = std::chrono::milliseconds(500);
// tmux answers its clients' commands at once; a busy server may take a little longer.
constexpr auto kTmuxTimeout = std::chrono::milliseconds(1000);
constexpr const char* kPausePrompt = "Press any key to continue . . .";

} // namespace

struct ConsoleWindow {
    std::unique_ptr<Terminal> terminal;
    TextCells text;    // where the program's text stands on the terminal
    TerminalCaps caps; // what the terminal answered when the surface was handed out
    ColourDepth colours = ColourDepth::Direct;
    bool eraseKeepsBackground = true; // an erase in black leaves the cells black
    WindowSize painted;               // the window's size when it was last painted whole
    int rowsDrawn = 0;                // the rows the screen had when what it shows was drawn
    WindowClaim claim;                // whether the window's size is still the program's doing
    DeviceContext* dc = nullptr;      // the surface handed out by GetDC, until ReleaseDC
    // The picture the window keeps showing after ReleaseDC: shown again when the window's size
    // changes while the program waits for its key.
    std::unique_ptr<DeviceContext> shown;

    // Text goes through standard output, pictures straight to the terminal: whatever text is
    // still buffered goes first, so both arrive in the order they were made.
    void Send(std::string_view bytes) {
        std::fflush(stdout);
        terminal->Write(bytes);
    }

    // How this terminal erases, from its environment and from what it reported of itself.
    void LearnErase() {
        eraseKeepsBackground = EraseKeepsBackground(std::getenv("TERM"), std::getenv("TERMINOLOGY"),
                                                    std::getenv("STY"), caps.version);
    }

    void PushTitle() {
        if (!terminal->TitlePushed()) {
            Send("\033[22;0t"); // keep the user's title on the terminal's stack
            terminal->NoteTitlePushed();
        }
    }

    Presenter* PictureShown() {
        DeviceContext* picture = dc != nullptr ? dc : shown.get();
        return picture != nullptr ? picture->presenter.get() : nullptr;
    }

    // The whole window again at its size now: black, the text, then the picture over them.
    void Repaint() {
        std::fflush(stdout); // the text still buffered is part of what is painted
        painted = terminal->Size();
        if (claim.TakenByUser(painted.columns, painted.rows)) {
            terminal->NoteWindowTakenByUser();
        }
        text.Resize(painted.columns, painted.rows);
        Send(RepaintWindow(text, colours, eraseKeepsBackground, rowsDrawn - painted.rows));
        rowsDrawn = painted.rows;
        terminal->NoteColoursSet(TextColours(colours));
        if (Presenter* presenter = PictureShown()) {
            terminal->TakeOutputLost(); // all of it goes out again anyway
            presenter->Repainted();
        }
    }
};

namespace {

ConsoleWindow* console = nullptr; // lives until the program ends: the exit handlers use it

// Whatever the terminal did to the window when its size changed, the whole of it is painted
// again; otherwise a picture over the text is brought up to date with the text.
void FollowWindowSize() {
    if (console->terminal->Size() != console->painted) {
        console->Repaint();
        return;
    }
    if (Presenter* presenter = console->PictureShown()) {
        if (console->terminal->TakeOutputLost()) {
            presenter->Lost();
        }
        std::fflush(stdout);
        presenter->Refresh();
    }
}

// A failed write of the text ends the run as command-line programs end it: the text is
// incomplete, so the run failed. The terminal is given back first, so the line reads as text.
[[noreturn]] void FailOutput(int error) {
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

void WaitForKey() {
    if (console != nullptr && console->terminal->IsStandardInput()) {
        std::string key;
        console->terminal->ReadKey(key, FollowWindowSize);
        return;
    }
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
}

} // namespace

HWND GetConsoleWindow() {
    if (console == nullptr) {
        std::unique_ptr<Terminal> terminal = Terminal::OpenControlling();
        if (!terminal) {
            return nullptr;
        }
        console = new ConsoleWindow;
        console->terminal = std::move(terminal);
        console->colours = ColourDepthFor(std::getenv("STY"));
        console->LearnErase();
        InstallRestoreHandlers(*console->terminal);
        const WindowSize size = console->terminal->Size();
        console->text.Resize(size.columns, size.rows);
        console->rowsDrawn = size.rows;
        // Pictures leave the cells of the text printed on this terminal to that text.
        std::function<void(std::string_view)> watch;
        if (console->terminal->IsStandardOutput()) {
            watch = [](std::string_view bytes) { console->text.Feed(bytes); };
        }
        TapStandardOutput(std::move(watch), FailOutput);
        // Text is sent in few large writes: before each frame, and when the program waits. The
        // buffer is given: without one, glibc takes the device's block size (1 KiB for a
        // terminal) whatever size is asked for.
        static char textBuffer[1 << 16];
        std::setvbuf(stdout, textBuffer, _IOFBF, sizeof textBuffer);
    }
    return console;
}

HDC GetDC(HWND hWnd) {
    auto* dc = new DeviceContext;
    if (hWnd == nullptr) {
        return dc;
    }
    Terminal& terminal = *hWnd->terminal;
    // First of all: a terminal or multiplexer may take a query it does not know for a title.
    hWnd->PushTitle();
    hWnd->caps =
        terminal.Query(std::string(kWindowQueries).append(kCapabilityQueries), kQueryTimeout);
    if (TmuxVersion(hWnd->caps.version)) {
        hWnd->caps =
            ThroughMultiplexer(hWnd->caps, [] { return AskTmux(kTmuxClientFormat, kTmuxTimeout); });
    }
    hWnd->LearnErase(); // tmux tells itself only in its answers
    // The cell's size as it is now: a text area in pixels holds as many cells as the window has
    // now, not after the window's size changed.
    const CellSize cell = CellSizeOf(hWnd->caps, terminal.Size());
    if (cell.Known()) {
        hWnd->caps.cellWidth = cell.width;
        hWnd->caps.cellHeight = cell.height;
    }
    dc->presenter = std::make_unique<Presenter>(
        ChoosePictureForm(hWnd->caps, terminal.Size()), hWnd->caps, dc->surface, hWnd->text,
        [hWnd](std::string_view bytes) { hWnd->Send(bytes); },
        [&terminal] { return terminal.Size(); }, [] { std::fflush(stdout); },
        PictureRulesFor(hWnd->caps), hWnd->colours);
    hWnd->Send("\033[?25l"); // no cursor blinking through the picture while it is drawn
    terminal.NoteCursorHidden(true);
    hWnd->dc = dc;
    return dc;
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    if (hDC == nullptr) {
        return 0;
    }
    if (hDC->presenter) {
        hDC->presenter->Finish();
    }
    if (hWnd == nullptr || !hDC->presenter) {
        delete hDC;
        return 1;
    }
    hWnd->Send("\033[?25h");
    hWnd->terminal->NoteCursorHidden(false);
    hWnd->text.ShowCursor(true);
    if (hWnd->dc == hDC) {
        hWnd->dc = nullptr;
    }
    hWnd->shown.reset(hDC);
    return 1;
}

COLORREF SetPixel(HDC hDC, int x, int y, COLORREF color) {
    if (hDC == nullptr || !hDC->surface.Set(x, y, color)) {
        return CLR_INVALID;
    }
    if (hDC->presenter) {
        if (console != nullptr && Terminal::TakeResized()) {
            FollowWindowSize();
        }
        if (console != nullptr && console->terminal->TakeOutputLost()) {
            hDC->presenter->Lost(); // stopped and continued meanwhile
        }
        hDC->presenter->Changed();
    }
    return color & 0xFFFFFF;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL) {
    if (hWnd == nullptr) {
        return FALSE;
    }
    // XTWINOPS: move the window, then size its text area. In cells where their size is known:
    // some terminals (VTE) swap width and height of a size in pixels. Konsole takes a size in
    // cells for its screen but keeps its window, so the top of the screen, picture and all, ends
    // up out of view: it is asked in pixels, which it ignores.
    Terminal& terminal = *hWnd->terminal;
    const WindowFound found = FindWindow(hWnd->caps, terminal.Size());
    const WindowRequest plan =
        PlanWindow(found, x, y, width, height, std::getenv("KONSOLE_VERSION") != nullptr);
    hWnd->Send(plan.request);
    if (!plan.giveBack.empty()) {
        terminal.NoteWindowChanged(plan.request, plan.giveBack);
        hWnd->claim = WindowClaim(found.columns, found.rows, plan);
    }
    return TRUE;
}

BOOL SetConsoleTitleA(const char* title) {
    HWND hWnd = GetConsoleWindow();
    if (hWnd == nullptr || title == nullptr) {
        return FALSE;
    }
    hWnd->PushTitle();
    std::string text = "\033]2;";
    for (const char* c = title; *c != '\0'; ++c) {
        // A control character would end the title early and run the rest as a command.
        if (static_cast<unsigned char>(*c) >= 0x20 && *c != 0x7f) {
            text += *c;
        }
    }
    hWnd->terminal->NoteTitle(text.substr(4));
    text += "\033\\";
    hWnd->Send(text);
    return TRUE;
}

int ConsoleCommand(const char* command) {
    if (command == nullptr) {
        return 0; // as system(NULL): no interpreter
    }
    if (std::strcmp(command, "cls") == 0) {
        HWND hWnd = GetConsoleWindow();
        if (hWnd == nullptr) {
            return 1;
        }
        // Light text on black from here on, and the whole screen, scrollback too, black.
        hWnd->text.Clear();
        if (hWnd->dc != nullptr) {
            hWnd->dc->surface.Clear();
        }
        hWnd->Repaint();
        return 0;
    }
    if (std::strcmp(command, "pause") == 0) {
        std::fputs(kPausePrompt, stdout);
        std::fflush(stdout);
        if (console != nullptr) {
            // The prompt and the cursor after it may have come into cells a picture covers.
            FollowWindowSize();
        }
        WaitForKey();
        std::fputs("\n", stdout);
        std::fflush(stdout);
        if (console != nullptr) {
            // The screen as it stood at the prompt stays, cut where the window narrows.
            const int columns = console->claim.ColumnsGivenBack();
            const WindowSize size = console->terminal->Size();
            if (columns > 0 && columns < size.columns) {
                console->Send(ClearPastColumn(columns, size.rows));
            }
        }
        return 0;
    }
    return -1;
}
