#ifndef KURVALINA_ESCAPE_SEQUENCES_H
#define KURVALINA_ESCAPE_SEQUENCES_H

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace kurvalina {

// Every escape sequence the program writes, each spelled here once: the fixed ones by name, the
// ones that carry numbers by the functions that append them. What they mean to the program goes
// with their use.

// Texts joined at compile time, for a fixed text made of several sequences. The characters end
// with a NUL, so the text also serves where C strings are written.
template <const std::string_view&... Parts> class Joined {
    static constexpr auto Characters() {
        std::array<char, (Parts.size() + ... + 1)> characters{};
        auto at = characters.begin();
        ((at = std::copy(Parts.begin(), Parts.end(), at)), ...);
        return characters;
    }
    static constexpr auto kCharacters = Characters();

  public:
    static constexpr std::string_view kText{kCharacters.data(), kCharacters.size() - 1};
};
template <const std::string_view&... Parts>
inline constexpr std::string_view kJoined = Joined<Parts...>::kText;

template <std::integral Number> void AppendNumber(std::string& out, Number value) {
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

// Introducers and ends.
inline constexpr std::string_view kCsi = "\033[";
inline constexpr std::string_view kStringEnd = "\033\\"; // ST, the end of a control string
// CAN: ends whatever sequence the terminal was reading.
inline constexpr std::string_view kCancel = "\030";

// CSI with numeric parameters, then `final`.
template <std::integral... Numbers>
void AppendCsi(std::string& out, char final, Numbers... numbers) {
    out += kCsi;
    const char* separator = "";
    ((out += separator, AppendNumber(out, numbers), separator = ";"), ...);
    out += final;
}

// The cursor.
inline constexpr std::string_view kCursorHidden = "\033[?25l";
inline constexpr std::string_view kCursorShown = "\033[?25h";
inline constexpr std::string_view kCursorSaved = "\0337";    // DECSC
inline constexpr std::string_view kCursorRestored = "\0338"; // DECRC
inline constexpr std::string_view kCursorHome = "\033[H";
inline constexpr std::string_view kCursorDown = "\033[B";
// CUP, the move to a cell: `row` and `column` count from 0, the sequence from 1.
inline void AppendCursorTo(std::string& out, int row, int column) {
    AppendCsi(out, 'H', row + 1, column + 1);
}
// VPA to `row`, then CHA to `column`, both as they are given.
inline void AppendRowThenColumn(std::string& out, int row, int column) {
    AppendCsi(out, 'd', row);
    AppendCsi(out, 'G', column);
}

// The screen.
inline constexpr std::string_view kEraseBelow = "\033[J";
inline constexpr std::string_view kEraseScreen = "\033[2J";
inline constexpr std::string_view kEraseScrollback = "\033[3J";
inline constexpr std::string_view kEraseToLineEnd = "\033[K";
inline constexpr std::string_view kWrapOff = "\033[?7l";
inline constexpr std::string_view kWrapOn = "\033[?7h";
inline constexpr std::string_view kHomeThenEraseBelow = kJoined<kCursorHome, kEraseBelow>;
inline void AppendScrollUp(std::string& out, int rows) {
    AppendCsi(out, 'S', rows);
}
// ECH: blanks `cells` cells from the cursor on.
inline void AppendEraseCells(std::string& out, int cells) {
    AppendCsi(out, 'X', cells);
}

// Colours: SGR.
inline constexpr std::string_view kColoursReset = "\033[0m";
template <std::integral... Numbers> void AppendSgr(std::string& out, Numbers... numbers) {
    AppendCsi(out, 'm', numbers...);
}
inline constexpr std::string_view kBlackBackground = "\033[48;2;0;0;0m";
inline constexpr std::string_view kPaletteBlackBackground = "\033[48;5;16m";
inline constexpr std::string_view kConsoleBlackBackground = "\033[40m";
inline constexpr std::string_view kGreyOnBlack = "\033[38;2;192;192;192;48;2;0;0;0m";
inline constexpr std::string_view kPaletteGreyOnBlack = "\033[38;5;250;48;5;16m";
inline constexpr std::string_view kConsoleGreyOnBlack = "\033[37;40m";
// How the program's text looks while it owns the console, as a console window shows it: light
// grey on black, in colours no theme remaps. The reset goes apart: mlterm ignores 24-bit colours
// that follow it in the same sequence.
inline constexpr std::string_view kTextColours = kJoined<kColoursReset, kGreyOnBlack>;
inline constexpr std::string_view kPaletteTextColours = kJoined<kColoursReset, kPaletteGreyOnBlack>;
// The console's light grey on black: its 24-bit nearest to the text's grey is white.
inline constexpr std::string_view kConsoleTextColours = kJoined<kColoursReset, kConsoleGreyOnBlack>;

// The window's title: pushed on the terminal's stack, set (ended by kStringEnd), popped.
inline constexpr std::string_view kTitlePushed = "\033[22;0t";
inline constexpr std::string_view kTitlePopped = "\033[23;0t";
inline constexpr std::string_view kTitleStart = "\033]2;";

// XTWINOPS: CSI kind;first;second t.
inline void AppendWindowOperation(std::string& out, int kind, int first, int second) {
    AppendCsi(out, 't', kind, first, second);
}

// Pictures. A kitty graphics command: its keys, then after ';' its data, then kStringEnd.
inline constexpr std::string_view kKittyCommand = "\033_G";
// The id the kitty graphics query uses; its answer names it.
inline constexpr std::string_view kKittyQueryId = "i=31";
inline constexpr std::string_view kKittyQueryRest = ",s=1,v=1,a=q,t=d,f=24;AAAA";
inline constexpr std::string_view kKittyDeleteKeys = "a=d,d=A,q=2";
// Deletes every image placed on the screen and frees its data.
inline constexpr std::string_view kKittyDeleteAll =
    kJoined<kKittyCommand, kKittyDeleteKeys, kStringEnd>;
// A sixel image, its raster attributes next. P2=1: what the terminal would fill the raster area
// with is never seen, as every pixel is painted.
inline constexpr std::string_view kSixelStart = "\033P0;1;0q\"";

// The queries.
inline constexpr std::string_view kKittyQuery =
    kJoined<kKittyCommand, kKittyQueryId, kKittyQueryRest, kStringEnd>;
inline constexpr std::string_view kSizeAndIdentityQueries = "\033[16t\033[14t\033[>q\033[c";
// Asked in one write: the kitty graphics query, the cell size and the text area in pixels, the
// terminal's name and version, and the primary device attributes last. Every terminal answers the
// last one, so its answer ends the wait.
inline constexpr std::string_view kCapabilityQueries =
    kJoined<kKittyQuery, kSizeAndIdentityQueries>;
// Where the window can be asked for a size, asked in the same write before those: the text area
// in cells, the window's place, and the screen in pixels and in cells.
inline constexpr std::string_view kWindowQueries = "\033[18t\033[13t\033[15t\033[19t";

} // namespace kurvalina

#endif
