#ifndef KURVALINA_TERMINAL_PROFILE_H
#define KURVALINA_TERMINAL_PROFILE_H

#include <string>
#include <string_view>

#include "picture/PictureRules.h"
#include "terminal/Colours.h"

namespace kurvalina {

// The name and version a terminal reports of itself (XTVERSION), read once: "tmux 3.5a" and
// "tmux next-3.6" are tmux 3.5 and 3.6, "kitty(0.41.1)" kitty 0.41. Only the forms the profile
// tells apart are read; any other leaves the name empty.
struct ReportedTerminal {
    std::string name; // "tmux", "kitty"
    int major = 0, minor = 0;
    bool AtLeast(int atLeastMajor, int atLeastMinor) const {
        return major > atLeastMajor || (major == atLeastMajor && minor >= atLeastMinor);
    }
};
ReportedTerminal ReadReported(std::string_view reported);

// What tells one terminal from another: the environment it gives the program, and the name and
// version it reports of itself (XTVERSION).
struct TerminalIdentity {
    std::string term;            // TERM
    bool terminology = false;    // TERMINOLOGY set
    bool screenSession = false;  // STY set: inside GNU screen
    bool konsole = false;        // KONSOLE_VERSION set
    std::string program;         // TERM_PROGRAM, as macOS terminals set it: "Apple_Terminal"
    bool windowsConsole = false; // a Windows console, whatever hosts it
    ReportedTerminal reported;   // XTVERSION's answer; no name until asked
};

// The terminal's identity as far as the environment tells it: the one place it is read.
TerminalIdentity IdentityFromEnvironment();

// What sits between the program and the terminal the user sees.
enum class Multiplexer { None, Tmux };

// What the program does differently for the terminal it runs in. Everything the terminal can
// answer for itself (pixel sizes, sixel, kitty graphics) it is asked; these are what it cannot
// be asked, measured in the terminals named in the table below.
struct TerminalProfile {
    // 24-bit colours reach the screen.
    ColourDepth colours = ColourDepth::Direct;
    // An erase (ED, EL) leaves the cells in the current background colour, so the black ground
    // needs no more than an erase in black; where not, every cell is written.
    bool eraseKeepsBackground = true;
    // The window's size is asked in pixels (CSI 4 t), not in cells (CSI 8 t).
    bool windowInPixels = false;
    Multiplexer multiplexer = Multiplexer::None;
    // Kitty graphics may be used where the terminal answers the kitty query.
    bool kittyGraphics = true;
    // Once the program is done, its kitty picture goes under the text, so the shell's text after
    // the run shows over it: the terminal leaves nothing of such an image behind when the text
    // scrolls. Elsewhere the picture stays over the text.
    bool kittyUnderText = false;
    // No font of the terminal has braille: a picture in text cells is drawn in block characters.
    bool blockCells = false;
    // How a sixel picture goes to a terminal that shows it.
    PictureRules sixelRules;
};

// The profile of the terminal with this identity: the defaults, with every matching row applied.
TerminalProfile ProfileOf(const TerminalIdentity& identity);

} // namespace kurvalina

#endif
