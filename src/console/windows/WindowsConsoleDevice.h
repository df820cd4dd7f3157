#ifndef KURVALINA_WINDOWS_CONSOLE_DEVICE_H
#define KURVALINA_WINDOWS_CONSOLE_DEVICE_H

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "screen/WindowSize.h"
#include "terminal/RestoreTexts.h"
#include "terminal/TerminalDevice.h"
#include "terminal/TerminalInput.h"
#include "windows/WindowsConsole.h"

namespace kurvalina {

// The console's own input and output as a terminal: bytes out, bytes of keys and answers in.
class WindowsConsoleDevice final : public TerminalDevice {
  public:
    // The process's console, opened at the first call with its modes and output code page noted;
    // they, and whatever the program changed of its looks, are put back at exit, Ctrl-C,
    // Ctrl-Break and when the window is closed. Null without a console.
    static WindowsConsoleDevice* Get();

    // Each call one WriteFile, so a frame reaches the host whole.
    void Write(std::string_view bytes) override;
    WindowSize Size() const override;
    // A console that shows the queries as text would show them again whenever it redraws that
    // line, and its host would answer them again, after the wait: they are taken off the screen.
    TerminalCaps Query(std::string_view queries, std::chrono::milliseconds timeout) override;
    void WaitForKey(const std::function<void()>& follow) override;
    // The size differs from the one seen last time.
    bool TakeResized() override;
    // Nothing stops the program halfway through a write here.
    bool TakeOutputLost() override { return false; }
    // No tmux between, and no font the program could read.
    std::optional<std::string> AskMultiplexerClient(const char*) override { return std::nullopt; }
    std::vector<FontMapEntry> FontMap() const override { return {}; }

    // Answers and keys come as VT, without line input or echo.
    void EnterInputMode();
    // VT processing and UTF-8 output, for pictures and braille cells.
    void EnterOutputMode();
    // Noted as on a POSIX terminal, and undone by the same bytes.
    void NoteColoursSet(std::string_view colours) override { changes_.NoteColoursSet(colours); }
    void NoteCursorHidden(bool hidden) override { changes_.NoteCursorHidden(hidden); }
    void NoteWindowTakenByUser() override { changes_.NoteWindowTakenByUser(); }
    void NoteWindowCut(std::string_view cut) override { changes_.NoteWindowCut(cut); }
    // Undoes what the program changed, in one write, then puts back the modes and code page as
    // they were found. Safe to call more than once: what was undone is not undone again.
    void Restore();

  private:
    WindowsConsoleDevice(HANDLE input, HANDLE output);
    // Key presses as UTF-8; a change of the window's size ends the wait with nothing.
    Read ReadBytes(int timeoutMs, char* bytes, std::size_t size, std::size_t& got) override;
    // Where the cursor is in the screen buffer.
    COORD Cursor() const;
    // A console that keeps control sequences as text (Wine's) shows what was written since the
    // cursor stood at `from`: those cells are blanked and the cursor goes back. Otherwise, as
    // where sequences are interpreted, the cursor has not moved and nothing changes.
    void EraseTextSince(COORD from);
    // Takes one input event; false when none came before the deadline (GetTickCount64).
    bool TakeEvent(ULONGLONG deadline, bool limited, Read& read);

    HANDLE input_;
    HANDLE output_;
    DWORD inputMode_ = 0, outputMode_ = 0;
    bool inputModeKnown_ = false, outputModeKnown_ = false;
    UINT outputCodePage_ = 0;
    TerminalChanges changes_;
    std::string pending_;       // bytes of a key already taken from the console
    wchar_t highHalf_ = 0;      // the first half of a surrogate pair
    WindowSize seen_;           // the size when TakeResized() last looked
    TerminalInput keys_{*this}; // answers and keys over this console
};

} // namespace kurvalina

#endif
