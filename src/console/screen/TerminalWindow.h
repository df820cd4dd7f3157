#ifndef KURVALINA_VT_CONSOLE_H
#define KURVALINA_VT_CONSOLE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "picture/PixelSurface.h"
#include "picture/Presenter.h"
#include "screen/ClientArea.h"
#include "screen/DeviceContext.h"
#include "screen/TextCells.h"
#include "screen/WindowRequest.h"
#include "terminal/Colours.h"
#include "terminal/TerminalDevice.h"
#include "terminal/TerminalView.h"

namespace kurvalina {

inline constexpr std::string_view kPausePrompt = "Press any key to continue . . .";

// The console window on a terminal that takes VT: the picture over the program's text, the
// whole window painted again whenever its size changes, "cls" and "pause". The same on every
// system; only the terminal underneath differs.
class TerminalWindow {
  public:
    // The stream the program's text goes to, looked up at each use: the stream may be replaced.
    using TextStream = std::FILE* (*)();

    // Where `notesText`, the text printed through Print() is noted here; otherwise whatever
    // passes the stream notes it.
    TerminalWindow(TerminalDevice& terminal, const TerminalIdentity& identity, TextStream textOut,
                   bool notesText);
    TerminalWindow(const TerminalWindow&) = delete;
    TerminalWindow& operator=(const TerminalWindow&) = delete;

    // Text is sent in few large writes: before each frame, and when the program waits. The buffer
    // is given: without one, glibc takes the device's block size (1 KiB for a terminal) whatever
    // size is asked for. Before anything is printed.
    void BufferText();
    // The program's text, noted where this console notes it.
    void Print(std::string_view bytes);
    // Text goes first, then the picture's bytes, in the order they were made.
    void Send(std::string_view bytes);
    // One round of queries, and what the terminal answered, its profile and its host make the
    // view of it. The first one settles the window's client area unless a move did.
    void Ask(std::string_view queries);

    // The window's client area in pixels: as the window offered it when the terminal was first
    // asked, until the program moves the window; then as the program asked. The default until
    // either.
    PixelSize ClientArea() const { return client_; }
    bool ClientAreaKnown() const { return clientKnown_; }
    // The window, frame and all, in screen pixels: where the program last moved it ((0, 0)
    // before), as large as the client area and the frame.
    PixelRect WindowRect() const;
    // The program moves the window to (x, y) and sizes it `width` × `height`, frame and all. The
    // surface being drawn takes the new client area's size, keeping the pixels that fit, and
    // the whole window is painted again where its picture had been shown.
    void Move(int x, int y, int width, int height);

    // A surface, black at first, until EndPicture, shown in the form the terminal's answers and
    // its profile allow; the cursor is hidden meanwhile.
    DeviceContext* StartPicture();
    // The whole picture, now; it stays on show and is shown again when the window changes.
    void EndPicture(DeviceContext* dc);
    // The surface handed out and not given back yet; null when none is.
    DeviceContext* Drawing() const { return dc_; }
    // The program pauses (it sleeps, or waits for a key): its text and what it drew since the
    // last frame go out now.
    void Settle();
    // Colour 0x00BBGGRR at (x, y), and a frame where one is due. False outside the surface.
    bool Draw(DeviceContext& dc, int x, int y, std::uint32_t colour);
    // The surface changed by a shape or a copy: a frame where one is due, or at once when `now`
    // (a whole picture copied in goes out as one frame).
    void Drew(DeviceContext& dc, bool now);

    // The whole window again at its size now: black, the text, then the picture over them.
    void Repaint();
    // Whatever the terminal did to the window when its size changed, the whole of it is painted
    // again; otherwise a picture over the text is brought up to date with the text.
    void FollowWindowSize();
    // Light text on black from here on, and the whole screen, scrollback too, black.
    void Clear();
    // Prompts and waits for one key, following the window's size meanwhile. After the key the
    // program is taken to be done with the screen: the picture it shows goes under the text
    // where the terminal's profile allows it.
    void Pause();

    TerminalDevice& terminal;
    TextCells text;    // where the program's text stands on the terminal
    TerminalView view; // what the program goes by for the terminal
    WindowClaim claim; // whether the window's size is still the program's doing

  private:
    Presenter* PictureShown();

    TextStream textOut_;
    bool notesText_;
    bool clientKnown_ = false;
    PixelSize client_ = kDefaultClientArea;
    int windowX_ = 0, windowY_ = 0;
    WindowSize painted_;          // the window's size when it was last painted whole
    int rowsDrawn_ = 0;           // the rows the screen had when what it shows was drawn
    DeviceContext* dc_ = nullptr; // handed out by StartPicture, until EndPicture
    // The picture the window keeps showing after EndPicture.
    std::unique_ptr<DeviceContext> shown_;
};

} // namespace kurvalina

#endif
