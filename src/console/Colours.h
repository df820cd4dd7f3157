#ifndef KURVALINA_COLOURS_H
#define KURVALINA_COLOURS_H

#include <cstdint>
#include <string>
#include <string_view>

// How colours are written to the terminal: 24-bit, or as the nearest colour of the 256-colour
// palette's cube and grey ramp where 24-bit colours do not get through (GNU screen drops them).
// The cube holds the program's colours exactly: black, yellow, magenta and white. The Linux
// console has 16 colours (Console): the nearest of them, by the console's own numbers.
enum class ColourDepth { Direct, Palette, Console };

// How the program's text looks while it owns the console, as a console window shows it: light
// grey on black, in colours no theme remaps. The reset goes apart: mlterm ignores 24-bit colours
// that follow it in the same sequence.
inline constexpr std::string_view kTextColours = "\033[0m\033[38;2;192;192;192;48;2;0;0;0m";
inline constexpr std::string_view kPaletteTextColours = "\033[0m\033[38;5;250;48;5;16m";
// The console's light grey on black: its 24-bit nearest to the text's grey is white.
inline constexpr std::string_view kConsoleTextColours = "\033[0m\033[37;40m";
std::string_view TextColours(ColourDepth depth);

// The palette colour nearest to 0x00BBGGRR, from the cube (16–231) and the grey ramp (232–255).
std::uint8_t PaletteIndex(std::uint32_t bgr);
// The colour of the Linux console's default palette nearest to 0x00BBGGRR: 0–7 as SGR 30–37 set
// them, 8–15 their bright forms (SGR 90–97).
int ConsoleColourIndex(std::uint32_t bgr);
// The SGR sequence that sets the foreground to 0x00BBGGRR.
void AppendForeground(std::string& out, std::uint32_t bgr, ColourDepth depth);
// The SGR sequence that sets a black background.
std::string_view BlackBackground(ColourDepth depth);

#endif
