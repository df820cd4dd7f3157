#ifndef KURVALINA_TERMINAL_H
#define KURVALINA_TERMINAL_H

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <termios.h>

#include "posix/SignalSafeText.h"
#include "screen/WindowSize.h"
#include "terminal/ConsoleFont.h"
#include "terminal/RestoreTexts.h"
#include "terminal/TerminalDevice.h"
#include "terminal/TerminalInput.h"
#include "terminal/TerminalReplies.h"

namespace kurvalina {

// The terminal device behind the console window: its modes, queries and what it sends back.
// Whatever it changes (input mode, cursor, title) is put back by Restore(), which also runs at
// exit and on the signals that end the program.
class PosixTerminal final : public TerminalDevice {
  public:
    // The process's controlling terminal, or null when it has none.
    static std::unique_ptr<PosixTerminal> OpenControlling();
    // A terminal on an open descriptor (a pseudo-terminal in tests). It is closed with the object.
    explicit PosixTerminal(int fd);
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    int Fd() const { return fd_; }
    // Only the foreground process group may change modes or read replies; anyone else is stopped.
    bool InForeground() const;
    // Still the controlling terminal of our session: false once that session is gone.
    bool Controlling() const;
    // True when standard input, or standard output, is this same terminal.
    bool IsStandardInput() const;
    bool IsStandardOutput() const;

    // Non-canonical input without echo, signals kept. False when not allowed or not possible.
    bool EnterInputMode();
    bool InInputMode() const { return modeChanged_; }
    // The mode found put back, nothing else: between keys the program reads itself (_getch).
    void LeaveInputMode();
    // A key is waiting: read already, or ready on the terminal in input mode. Does not wait.
    bool KeyWaiting();
    // Writes everything, retrying short writes; a terminal that went away is not an error here.
    // A write cut by a stop (Ctrl-Z) is not finished after it: the terminal dropped what it had
    // not shown yet, and the rest would show as text.
    void Write(std::string_view bytes) override;
    // True once after the program was stopped and continued in the foreground: what was sent
    // before may not all have arrived, so the picture is due again whole.
    bool TakeOutputLost() override;
    // True once after the window's size changed (SIGWINCH, once the handlers are installed).
    bool TakeResized() override;
    // Sends the queries and reads until the primary device attributes come back or the timeout
    // passes. Keys typed meanwhile are kept for ReadKey.
    TerminalCaps Query(std::string_view queries, std::chrono::milliseconds timeout) override;
    // Waits for one whole key; replies that arrive late are skipped. False at end of input.
    // `idle` runs now and then while nothing comes, and soon after the window's size changed.
    bool ReadKey(std::string& key, const std::function<void()>& idle = {});
    // One key from this terminal where it is standard input; otherwise a byte of standard input.
    void WaitForKey(const std::function<void()>& follow) override;
    WindowSize Size() const override;
    // tmux, asked where it runs this process's pane (TMUX set).
    std::optional<std::string> AskMultiplexerClient(const char* format) override;
    // The Unicode map of the font a Linux console shows; empty on any other terminal.
    std::vector<FontMapEntry> FontMap() const override;

    // What Restore() must undo, and Resume() do again after a stop.
    void NoteCursorHidden(bool hidden) override;
    void NoteTitlePushed();
    void NoteTitle(std::string_view title); // the text of the title set
    void NoteColoursSet(std::string_view colours) override;
    // The window was asked to change with `request`; `giveBack` asks for it as it was found. The
    // first size found is the one given back.
    void NoteWindowChanged(std::string_view request, std::string_view giveBack);
    // The user gave the window a size of their own: it is neither asked back nor asked again.
    void NoteWindowTakenByUser() override;
    void NoteWindowCut(std::string_view cut) override;
    bool TitlePushed() const { return changes_.titlePushed; }
    // Gives the terminal back while the program is stopped (Ctrl-Z), and takes it again when it
    // is continued in the foreground: input mode, cursor, colours, title and window size. Safe to
    // call from a signal handler.
    void Suspend();
    void Resume();
    // Puts back input mode, cursor, colours, title and window size. Safe to call more than once
    // and from a signal handler: it never waits long for a terminal that takes no output, but
    // drops what that terminal has not read yet so the restoring bytes still reach it. Once
    // restored, a stop has nothing to give back and nothing to take again.
    void Restore();
    // The program ends: answers still on their way are read first (for at most `wait`) so none
    // reaches the shell, then the terminal is restored, and the keys typed ahead that the program
    // did not take go back to the terminal's input for the shell where the system allows it.
    void Leave(std::chrono::milliseconds wait);

  private:
    // Only in the foreground, in our input mode: the keys go to the foreground job, so waiting
    // anywhere else would never end.
    Read ReadBytes(int timeoutMs, char* bytes, std::size_t size, std::size_t& got) override;
    Read ReadInBackground(char* bytes, std::size_t size, std::size_t& got);
    void UpdateRestoreText();
    // A process in the background may write only where the terminal lets it (no tostop); one
    // that writes anyway is stopped, which a signal handler must never be.
    bool MayWrite() const;
    // Our input mode is still in place: another program (a second copy started from the same
    // shell) may have put its own, or the one found, meanwhile.
    bool OurModeInPlace() const;
    // Where another program changed the mode while we wait for a key, the mode it left is the
    // terminal's own from then on, and ours goes over it again.
    void TakeModeAgain();

    int fd_;
    bool modeChanged_ = false;
    termios saved_{};
    termios mode_{}; // ours, while modeChanged_
    TerminalChanges changes_;
    volatile sig_atomic_t suspended_ = 0;
    volatile sig_atomic_t stops_ = 0; // how often given back so far
    volatile sig_atomic_t outputLost_ = 0;
    // What Restore() and Suspend() write, and Resume() after a stop: kept ready so a signal
    // handler can send them, whole whenever the signal comes.
    SignalSafeText restoreText_, resumeText_;
    TerminalInput input_{*this};
};

// Waits for one byte of standard input, whatever it is connected to.
void WaitForStandardInputByte();

} // namespace kurvalina

#endif
