#include "terminal/TerminalProfile.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "picture/CellPicture.h"

namespace kurvalina {

namespace {

// One measured quirk: which terminal, in which versions it was measured, what it changes in the
// profile and why.
struct TerminalQuirk {
    const char* terminal;
    const char* measured;
    bool (*matches)(const TerminalIdentity&);
    void (*apply)(TerminalProfile&);
    const char* reason;
};

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A tmux that reports itself, whatever TERM it was given: users set TERM to their terminal's
// name inside tmux too.
bool IsTmux(const TerminalIdentity& id) {
    return id.reported.name == "tmux";
}

bool IsKittyFrom041(const TerminalIdentity& id) {
    return id.reported.name == "kitty" && id.reported.AtLeast(0, 41);
}

// tmux keeps a sixel image with its pane and draws it again on every redraw, but drops it for
// good when text is written over its cells, a row it touches is erased or edited, lines are
// inserted or deleted above it, the screen is cleared or the pane's size changes, and keeps at
// most 10 over all panes: the picture goes below the rows the run writes its text to, whole each
// time, so the newest covers the ones before; a few while drawing and the last one, well under
// tmux's 10; again after any resize; and of a side tmux passes on unchanged.
constexpr PictureRules kSixelThroughTmux{.topRow = CellPicture::kTextRows,
                                         .wholeFrames = true,
                                         .frameInterval = std::chrono::milliseconds(500),
                                         .drawingFrames = 3,
                                         .groundFrame = false,
                                         .resizeDropsPicture = true,
                                         .tmuxSide = true};

// What every terminal gets for one terminal's sake, harmless to the others, so no row:
// - the window's size asked in cells: VTE swaps width and height of a size in pixels
//   (posix/PosixConsoleWindow.cpp; Konsole's row asks in pixels; docs/TERMINALS.md, Window size
//   asked in cells);
// - rows cut where the window narrows at the end: VTE rewraps a row erased in a colour onto two
//   (ClearPastColumn, WindowRepaint.h; docs/TERMINALS.md, Rows cut where the window narrows);
// - the screen scrolled up before the erase of a repaint: xterm keeps the rows of an image below
//   a window made shorter and brings them back when output scrolls (WindowRepaint.h;
//   docs/TERMINALS.md, Scroll before the erase of a repaint);
// - the colour reset apart from the colours: mlterm drops 24-bit colours after a reset in the same
//   sequence (Colours.h; docs/TERMINALS.md, Colour reset apart);
// - every sixel pixel painted, black too: terminals fill an image's ground each their own way
//   (PixelCanvas, SixelEncoder; docs/TERMINALS.md, Every sixel pixel painted);
// - the title pushed before any query: tmux takes an unknown string for the pane's title
//   (docs/TERMINALS.md, Title pushed before any query).

// Debian's terminfo is no guide here: it gives urxvt and terminology `bce`, which they do not
// honour, and denies it to tmux and GNU screen. The rows are measured.
const std::array kQuirks = {
    TerminalQuirk{
        "GNU screen", "4.9.0, 4.9.1", [](const TerminalIdentity& id) { return id.screenSession; },
        [](TerminalProfile& p) {
            p.colours = ColourDepth::Palette;
            p.eraseKeepsBackground = false;
        },
        "drops 24-bit colours and shows the text in its default colours; erases to its default "
        "background unless told otherwise (docs/TERMINALS.md, GNU screen)"},
    TerminalQuirk{"urxvt", "9.30, 9.31",
                  [](const TerminalIdentity& id) { return id.term.starts_with("rxvt"); },
                  [](TerminalProfile& p) { p.eraseKeepsBackground = false; },
                  "erases to its own background (white by default), not the current one "
                  "(docs/TERMINALS.md, urxvt)"},
    TerminalQuirk{"terminology", "1.13, 1.14",
                  [](const TerminalIdentity& id) { return id.terminology; },
                  [](TerminalProfile& p) { p.eraseKeepsBackground = false; },
                  "erases to its own background (#202020), not the current one "
                  "(docs/TERMINALS.md, terminology)"},
    TerminalQuirk{
        "tmux", "3.3a, 3.5a", IsTmux,
        [](TerminalProfile& p) {
            p.multiplexer = Multiplexer::Tmux;
            p.eraseKeepsBackground = false;
            p.kittyGraphics = false;
            p.sixelRules = kSixelThroughTmux;
        },
        "passes an erase in a colour on as a rectangle fill (DECFRA) to a terminal that reports "
        "one, and xterm as a VT340 reports it and ignores it; kitty graphics never pass it "
        "(docs/TERMINALS.md, tmux)"},
    TerminalQuirk{
        "Konsole", "22.12, 25.04", [](const TerminalIdentity& id) { return id.konsole; },
        [](TerminalProfile& p) {
            p.windowInPixels = true;
            p.kittyUnderText = true;
        },
        "takes a size in cells for its screen but keeps its window, so the top of the screen, "
        "picture and all, ends up out of view; a size in pixels it ignores. In 22.12 an image "
        "under the text (z<0) scrolls with it cleanly, and shows only in cells of the default "
        "background (docs/TERMINALS.md, Konsole)"},
    TerminalQuirk{"kitty", "0.26.5, 0.41.1", IsKittyFrom041,
                  [](TerminalProfile& p) { p.kittyUnderText = true; },
                  "0.41.1 scrolls an image under the text (z<0) cleanly with it; 0.26.5 leaves "
                  "pieces of older frames and of the cursor behind, so there it stays over the "
                  "text (docs/TERMINALS.md, kitty)"},
    TerminalQuirk{
        "Terminal.app", "not here: reported up to Terminal 2.14 (macOS 15)",
        [](const TerminalIdentity& id) { return id.program == "Apple_Terminal"; },
        [](TerminalProfile& p) { p.colours = ColourDepth::Palette; },
        "shows 24-bit colours as other colours and blinking text, the 256-colour palette right "
        "(crossterm issue 819, vim issue 3500, catppuccin/nvim pull 295, longcat pull 30). "
        "macOS 26's is said to take 24-bit colours, but no source names its TERM_PROGRAM_VERSION "
        "(docs/TERMINALS.md, Terminal.app)"},
    TerminalQuirk{
        "Linux console", "Linux 6.1 fbcon and vgacon, Debian 12",
        [](const TerminalIdentity& id) { return id.term == "linux"; },
        [](TerminalProfile& p) {
            p.colours = ColourDepth::Console;
            p.blockCells = true;
        },
        "16 colours: a 24-bit one shows as the nearest, so the text's grey turns white, and a "
        "background only as one of the 8 dark ones. None of its fonts has braille (every braille "
        "cell shows as a stand-in glyph); nearly all have the full block, some the half blocks "
        "(docs/TERMINALS.md, The Linux console)"},
    TerminalQuirk{
        "Windows console", "Windows Terminal 1.22, Wine 8.0",
        [](const TerminalIdentity& id) { return id.windowsConsole; },
        [](TerminalProfile& p) { p.kittyGraphics = false; },
        "no stable host shows kitty graphics, and the kitty encoder needs libraries the Windows "
        "build does without (docs/TERMINALS.md, The Windows console)"},
};

// The forms of reported names the table tells apart, the longer prefix first.
constexpr struct {
    std::string_view prefix, name;
} kReportedForms[] = {{"tmux next-", "tmux"}, {"tmux ", "tmux"}, {"kitty(", "kitty"}};

// The number at the front of text, and the text after it; nullopt where there is none.
std::optional<int> LeadingNumber(std::string_view& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || value < 0 || end == text.data()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

} // namespace

ReportedTerminal ReadReported(std::string_view reported) {
    for (const auto& form : kReportedForms) {
        if (!reported.starts_with(form.prefix)) {
            continue;
        }
        reported.remove_prefix(form.prefix.size());
        const std::optional<int> major = LeadingNumber(reported);
        if (!major || !reported.starts_with('.')) {
            return {};
        }
        reported.remove_prefix(1);
        const std::optional<int> minor = LeadingNumber(reported);
        if (!minor) {
            return {};
        }
        return {std::string(form.name), *major, *minor};
    }
    return {};
}

TerminalIdentity IdentityFromEnvironment() {
    TerminalIdentity id;
    if (const char* term = std::getenv("TERM")) {
        id.term = term;
    }
    id.terminology = Set("TERMINOLOGY");
    id.screenSession = Set("STY");
    id.konsole = Set("KONSOLE_VERSION");
    if (const char* program = std::getenv("TERM_PROGRAM")) {
        id.program = program;
    }
    return id;
}

TerminalProfile ProfileOf(const TerminalIdentity& identity) {
    TerminalProfile profile;
    for (const TerminalQuirk& quirk : kQuirks) {
        if (quirk.matches(identity)) {
            quirk.apply(profile);
        }
    }
    return profile;
}

} // namespace kurvalina
