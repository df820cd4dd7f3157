#ifndef KURVALINA_TERMINAL_DEVICE_H
#define KURVALINA_TERMINAL_DEVICE_H

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/WindowSize.h"
#include "terminal/ConsoleFont.h"
#include "terminal/TerminalCaps.h"

namespace kurvalina {

// The bytes to and from a terminal: what the input logic needs of it. The device differs between
// systems (a terminal device on POSIX, the console's handles on Windows), the waiting and parsing
// do not.
class TerminalChannel {
  public:
    enum class Read { Bytes, Nothing, Ended };

    virtual ~TerminalChannel() = default;
    // Writes everything; a device that went away is not an error here.
    virtual void Write(std::string_view bytes) = 0;
    // Up to `size` bytes, as many as have come, once one comes within the timeout (-1: no limit);
    // `got` tells how many. Nothing also when the wait was interrupted, for instance by a change
    // of the window's size.
    virtual Read ReadBytes(int timeoutMs, char* bytes, std::size_t size, std::size_t& got) = 0;
};

// What the console window needs of the terminal it shows itself on: a terminal device on POSIX
// systems, the console's own handles in a Windows pseudo console. Whatever it changes is noted
// here, so that it is put back at the end, however the program ends.
class TerminalDevice : public TerminalChannel {
  public:
    virtual WindowSize Size() const = 0;
    // Sends the queries and reads until the primary device attributes come back or the timeout
    // passes. Keys typed meanwhile are kept for the pause.
    virtual TerminalCaps Query(std::string_view queries, std::chrono::milliseconds timeout) = 0;
    // Waits for the key that ends a pause. `follow` runs now and then while none comes, and soon
    // after the window's size changed.
    virtual void WaitForKey(const std::function<void()>& follow) = 0;
    // What the host tells beyond the terminal's answers, nothing where it cannot: tmux's client
    // with `format` expanded, and the characters of a Linux console's loaded font.
    virtual std::optional<std::string> AskMultiplexerClient(const char* format) = 0;
    virtual std::vector<FontMapEntry> FontMap() const = 0;
    // True once after the window's size changed.
    virtual bool TakeResized() = 0;
    // True once after what was sent may not all have arrived (stopped and continued meanwhile).
    virtual bool TakeOutputLost() = 0;

    virtual void NoteCursorHidden(bool hidden) = 0;
    virtual void NoteColoursSet(std::string_view colours) = 0; // the sequence that set them
    // The user gave the window a size of their own: it is not asked back at the end.
    virtual void NoteWindowTakenByUser() = 0;
    // Sent before the window's size is given back (empty: nothing): readies the screen for it.
    virtual void NoteWindowCut(std::string_view cut) = 0;
};

} // namespace kurvalina

#endif
