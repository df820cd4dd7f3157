#include "screen/TerminalWindow.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "screen/WindowRepaint.h"
#include "terminal/EscapeSequences.h"
#include "terminal/TmuxImages.h"

namespace kurvalina {

namespace {

// Long enough for a terminal over a slow link, or one that has just started (kitty answers its
// first command after up to 300 ms); short enough to be a small wait when one never answers.
constexpr auto kQueryTimeout = std::chrono::milliseconds(500);

} // namespace

TerminalWindow::TerminalWindow(TerminalDevice& t, const TerminalIdentity& id, TextStream textOut,
                               bool notesText)
    : terminal(t), textOut_(textOut), notesText_(notesText) {
    view.identity = id;
    view.profile = ProfileOf(id);
    const WindowSize size = terminal.Size();
    text.Resize(size.columns, size.rows);
    rowsDrawn_ = size.rows;
}

void TerminalWindow::BufferText() {
    static char buffer[1 << 16];
    std::setvbuf(textOut_(), buffer, _IOFBF, sizeof buffer);
}

void TerminalWindow::Print(std::string_view bytes) {
    if (notesText_) {
        text.Feed(bytes);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), textOut_());
}

void TerminalWindow::Send(std::string_view bytes) {
    std::fflush(textOut_());
    terminal.Write(bytes);
}

void TerminalWindow::Ask(std::string_view queries) {
    const TerminalCaps answered = terminal.Query(queries, kQueryTimeout);
    view = ViewOf(view.identity, answered, terminal.Size(),
                  {[this] { return terminal.AskMultiplexerClient(kTmuxClientFormat); },
                   [this] { return terminal.FontMap(); }});
    if (!clientKnown_) {
        client_ = ClientAreaOf(view, terminal.Size());
        clientKnown_ = true;
    }
}

PixelRect TerminalWindow::WindowRect() const {
    // Far enough out, the window's far edge stops at the last coordinate there is.
    const auto edge = [](int start, int size) {
        return static_cast<int>(
            std::min(static_cast<long long>(start) + size, static_cast<long long>(INT_MAX)));
    };
    return {windowX_, windowY_, edge(windowX_, client_.width + kWindowFrame.width),
            edge(windowY_, client_.height + kWindowFrame.height)};
}

void TerminalWindow::Move(int x, int y, int width, int height) {
    windowX_ = x;
    windowY_ = y;
    client_ = ClientAreaInside(width, height);
    clientKnown_ = true;
    if (dc_ == nullptr || dc_->surface.Size() == client_) {
        return;
    }
    dc_->surface.Resize(client_.width, client_.height);
    // A picture of the old size may be on the screen, larger than the new one.
    if (dc_->presenter->Frames() > 0) {
        Repaint();
    }
}

DeviceContext* TerminalWindow::StartPicture() {
    auto* dc = new DeviceContext(PixelSurface(client_.width, client_.height));
    dc->presenter = std::make_unique<Presenter>(
        view.form, view.caps, dc->surface, text, [this](std::string_view bytes) { Send(bytes); },
        [this] { return terminal.Size(); }, [this] { std::fflush(textOut_()); }, view.rules,
        view.profile.colours);
    Send(kCursorHidden); // no cursor blinking through the picture while it is drawn
    terminal.NoteCursorHidden(true);
    dc_ = dc;
    return dc;
}

void TerminalWindow::EndPicture(DeviceContext* dc) {
    dc->presenter->Finish();
    Send(kCursorShown);
    terminal.NoteCursorHidden(false);
    // From here the cursor waits after the text: a picture shown again leaves its cell free.
    text.ShowCursor(true);
    if (dc_ == dc) {
        dc_ = nullptr;
    }
    shown_.reset(dc);
}

void TerminalWindow::Settle() {
    std::fflush(textOut_());
    if (dc_ != nullptr && dc_->presenter) {
        dc_->presenter->Settle();
    }
}

bool TerminalWindow::Draw(DeviceContext& dc, int x, int y, std::uint32_t colour) {
    if (!dc.surface.Set(x, y, colour)) {
        return false;
    }
    Drew(dc, false);
    return true;
}

void TerminalWindow::Drew(DeviceContext& dc, bool now) {
    if (dc.presenter) {
        if (terminal.TakeResized()) {
            FollowWindowSize();
        }
        if (terminal.TakeOutputLost()) {
            dc.presenter->Lost(); // stopped and continued meanwhile
        }
        dc.presenter->Changed(now);
    }
}

Presenter* TerminalWindow::PictureShown() {
    DeviceContext* picture = dc_ != nullptr ? dc_ : shown_.get();
    return picture != nullptr ? picture->presenter.get() : nullptr;
}

void TerminalWindow::Repaint() {
    std::fflush(textOut_()); // the text still buffered is part of what is painted
    painted_ = terminal.Size();
    if (claim.TakenByUser(painted_.columns, painted_.rows)) {
        terminal.NoteWindowTakenByUser();
    }
    // The screen as it stands stays when the window is given back, cut where it narrows.
    const int givenBack = claim.ColumnsGivenBack();
    terminal.NoteWindowCut(givenBack > 0 && givenBack < painted_.columns
                               ? ClearPastColumn(givenBack, painted_.rows)
                               : "");
    text.Resize(painted_.columns, painted_.rows);
    Send(RepaintWindow(text, view.profile.colours, view.profile.eraseKeepsBackground,
                       rowsDrawn_ - painted_.rows));
    rowsDrawn_ = painted_.rows;
    terminal.NoteColoursSet(TextColours(view.profile.colours));
    if (Presenter* presenter = PictureShown()) {
        terminal.TakeOutputLost(); // all of it goes out again anyway
        presenter->Repainted();
    }
}

void TerminalWindow::FollowWindowSize() {
    if (terminal.Size() != painted_) {
        Repaint();
        return;
    }
    if (Presenter* presenter = PictureShown()) {
        if (terminal.TakeOutputLost()) {
            presenter->Lost();
        }
        std::fflush(textOut_());
        presenter->Refresh();
    }
}

void TerminalWindow::Clear() {
    text.Clear();
    if (dc_ != nullptr) {
        dc_->surface.Clear();
    }
    Repaint();
}

void TerminalWindow::Pause() {
    Print(kPausePrompt);
    std::fflush(textOut_());
    // The prompt and the cursor after it may have come into cells a picture covers.
    FollowWindowSize();
    terminal.WaitForKey([this] { FollowWindowSize(); });
    Print("\n");
    std::fflush(textOut_());
    // What the terminal shows next (the shell's text, once the program ends) goes over the
    // picture. A picture still being drawn stays over the text: its frames go on.
    if (dc_ == nullptr && shown_ && shown_->presenter) {
        shown_->presenter->PutUnderText();
    }
}

} // namespace kurvalina
