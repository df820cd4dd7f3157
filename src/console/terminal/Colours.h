#ifndef KURVALINA_COLOURS_H
#define KURVALINA_COLOURS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/EscapeSequences.h"

namespace kurvalina {

// How colours are written to the terminal: 24-bit, or as the nearest colour of the 256-colour
// palette's cube and grey ramp where 24-bit colours do not get through (GNU screen drops them).
// The cube holds the program's colours exactly: black, yellow, magenta and white. The Linux
// console has 16 colours (Console): the nearest of them, by the console's own numbers.
enum class ColourDepth { Direct, Palette, Console };

// How the program's text looks while it owns the console (kTextColours and its kin).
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

} // namespace kurvalina

#endif
