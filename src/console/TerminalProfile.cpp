/*
 * Works out how the program must treat a terminal from what is known about it.
 * IdentityFromEnvironment collects what the environment variables tell, and ProfileOf starts from
 * a default profile and lets each matching row of the quirk table change it. Rows are independent,
 * so several may apply to one terminal, in table order. The tmux and kitty rows test the
 * terminal's own report, which IdentityFromEnvironment does not fill in, so it has to be in the
 * identity before ProfileOf is called.
 */
#include "TerminalProfile.h"

#include <array>
#include <charconv>
#include <string_view>
#include <cstdlib>

#include "Multiplexer.h"

namespace {

// One measured quirk: which terminal, in which versions it was measured, what it changes in the
// profile and why.
struct TerminalQuirk {
    const char* terminal;
    // For the reader only: nothing compares a version with this text, so a row that holds for some
    // versions only must test that in matches, as the kitty row does.
    const char* measured;
    // A plain function pointer, so a lambda given here cannot capture anything; all it decides on
    // must be in the identity.
    bool (*matches)(const TerminalIdentity&);
    // Writes only the fields the quirk concerns; the rest keep their defaults or what an earlier
    // row set.
    void (*apply)(TerminalProfile&);
    const char* reason;
};

// A variable that is set but empty counts as not set, so starting the program with STY= turns the
// GNU screen row off.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A tmux that reports itself, whatever TERM it was given: users set TERM to their terminal's
// name inside tmux too.
bool IsTmux(const TerminalIdentity& id) {
    // Only the presence of a version counts, not its number, so the row also covers versions other
    // than the measured ones.
    return TmuxVersion(id.reported).has_value();
}

// kitty from 0.41 on, as it reports itself: "kitty(0.41.1)".
bool IsKittyFrom041(const TerminalIdentity& id) {
    std::string_view reported = id.reported;
    constexpr std::string_view kName = "kitty(";
    if (!reported.starts_with(kName)) {
        return false;
    }
    reported.remove_prefix(kName.size());
    int major = 0, minor = 0;
    const char* end = reported.data() + reported.size();
    const auto [dot, majorError] = std::from_chars(reported.data(), end, major);
    // The test for the end comes before the dereference: the view is not null-terminated at its
    // end as far as this code may assume, and a report cut off after the major number stops here.
    if (majorError != std::errc() || dot == end || *dot != '.') {
        return false;
    }
    // The parts are compared as numbers, not as text. "kitty(0.41.1)" gives 0 and 41 and passes,
    // "kitty(0.26.5)" fails on 26, and a major of 1 passes with any minor. What follows the minor
    // number is not looked at.
    const auto [rest, minorError] = std::from_chars(dot + 1, end, minor);
    return minorError == std::errc() && rest != dot + 1 && (major > 0 || minor >= 41);
}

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
        "background unless told otherwise"},
    TerminalQuirk{"urxvt", "9.30, 9.31",
                  [](const TerminalIdentity& id) { return id.term.starts_with("rxvt"); },
                  [](TerminalProfile& p) { p.eraseKeepsBackground = false; },
                  "erases to its own background (white by default), not the current one"},
    TerminalQuirk{"terminology", "1.13, 1.14",
                  [](const TerminalIdentity& id) { return id.terminology; },
                  [](TerminalProfile& p) { p.eraseKeepsBackground = false; },
                  "erases to its own background (#202020), not the current one"},
    TerminalQuirk{
        "tmux", "3.3a, 3.5a", IsTmux,
        [](TerminalProfile& p) {
            p.multiplexer = Multiplexer::Tmux;
            p.eraseKeepsBackground = false;
            // No row sets this back to true, so it holds even when the Konsole row matches as
            // well.
            p.kittyGraphics = false;
        },
        "passes an erase in a colour on as a rectangle fill (DECFRA) to a terminal that reports "
        "one, and xterm as a VT340 reports it and ignores it; kitty graphics never pass it"},
    TerminalQuirk{
        "Konsole", "22.12, 25.04", [](const TerminalIdentity& id) { return id.konsole; },
        [](TerminalProfile& p) {
            p.windowInPixels = true;
            p.kittyUnderText = true;
        },
        "takes a size in cells for its screen but keeps its window, so the top of the screen, "
        "picture and all, ends up out of view; a size in pixels it ignores. In 22.12 an image "
        "under the text (z<0) scrolls with it cleanly, and shows only in cells of the default "
        "background"},
    TerminalQuirk{"kitty", "0.26.5, 0.41.1", IsKittyFrom041,
                  [](TerminalProfile& p) { p.kittyUnderText = true; },
                  "0.41.1 scrolls an image under the text (z<0) cleanly with it; 0.26.5 leaves "
                  "pieces of older frames and of the cursor behind, so there it stays over the "
                  "text"},
    TerminalQuirk{
        "Terminal.app", "not here: reported up to Terminal 2.14 (macOS 15)",
        [](const TerminalIdentity& id) { return id.program == "Apple_Terminal"; },
        [](TerminalProfile& p) { p.colours = ColourDepth::Palette; },
        "shows 24-bit colours as other colours and blinking text, the 256-colour palette right "
        "(crossterm issue 819, vim issue 3500, catppuccin/nvim pull 295, longcat pull 30). "
        "macOS 26's is said to take 24-bit colours, but no source names its TERM_PROGRAM_VERSION"},
    TerminalQuirk{
        "Linux console", "Linux 6.1 fbcon and vgacon, Debian 12",
        [](const TerminalIdentity& id) { return id.term == "linux"; },
        [](TerminalProfile& p) {
            // Replaces the Palette depth if the GNU screen row matched too, because this row comes
            // later in the table.
            p.colours = ColourDepth::Console;
            p.blockCells = true;
        },
        "16 colours: a 24-bit one shows as the nearest, so the text's grey turns white, and a "
        "background only as one of the 8 dark ones. None of its fonts has braille (every braille "
        "cell shows as a stand-in glyph); nearly all have the full block, some the half blocks"},
    TerminalQuirk{
        "Windows console", "Windows Terminal 1.22, Wine 8.0",
        [](const TerminalIdentity& id) { return id.windowsConsole; },
        [](TerminalProfile& p) { p.kittyGraphics = false; },
        "no stable host shows kitty graphics, and the kitty encoder needs libraries the Windows "
        "build does without"},
};

} // namespace

TerminalIdentity IdentityFromEnvironment() {
    TerminalIdentity id;
    // getenv gives null for a missing variable, and a string must not be assigned from null; the
    // field then keeps its initial value.
    if (const char* term = std::getenv("TERM")) {
        id.term = term;
    }
    // Child processes inherit these variables, so one may still be set inside a multiplexer
    // started from that terminal.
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
    // Does not stop at the first match. With both STY and KONSOLE_VERSION set, the profile gets
    // the palette colours and the erase rule from one row and the pixel window size from the
    // other. Where two rows write the same field, the later one wins, so reordering the table can
    // change the result.
    for (const TerminalQuirk& quirk : kQuirks) {
        if (quirk.matches(identity)) {
            quirk.apply(profile);
        }
    }
    return profile;
}
