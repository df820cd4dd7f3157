#ifndef KURVALINA_CONSOLE_FONT_H
#define KURVALINA_CONSOLE_FONT_H

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kurvalina {

// One entry of the Linux console's Unicode map: a character and the glyph of the loaded font that
// shows it. A character with no entry shows as the font's stand-in glyph.
struct FontMapEntry {
    std::uint16_t unicode = 0;
    std::uint16_t glyph = 0;
};

// Every one of `characters` has a glyph in the map.
bool FontShowsAll(const std::vector<FontMapEntry>& map, std::initializer_list<char16_t> characters);

// The font shows the half blocks ▀ ▄ and the full block █: the kernel's own font and Unifont do,
// Lat15-Fixed16, Uni2 and Uni3, the fonts console-setup loads by default, do not.
bool FontShowsHalfBlocks(const std::vector<FontMapEntry>& map);

// The Unicode map of the font the console behind `fd` shows (GIO_UNIMAP); empty where `fd` is no
// Linux console or the map cannot be read.
std::vector<FontMapEntry> ReadFontMap(int fd);

} // namespace kurvalina

#endif
