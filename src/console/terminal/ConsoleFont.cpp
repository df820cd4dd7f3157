#include "terminal/ConsoleFont.h"

#include <algorithm>

#if defined(__linux__)
#include <cerrno>

#include <linux/kd.h>
#include <sys/ioctl.h>
#endif

namespace kurvalina {

bool FontShowsAll(const std::vector<FontMapEntry>& map,
                  std::initializer_list<char16_t> characters) {
    return std::all_of(characters.begin(), characters.end(), [&map](char16_t character) {
        return std::any_of(map.begin(), map.end(), [character](const FontMapEntry& entry) {
            return entry.unicode == character;
        });
    });
}

bool FontShowsHalfBlocks(const std::vector<FontMapEntry>& map) {
    return FontShowsAll(map, {u'\u2580', u'\u2584', u'\u2588'});
}

std::vector<FontMapEntry> ReadFontMap([[maybe_unused]] int fd) {
    std::vector<FontMapEntry> map;
#if defined(__linux__)
    // Asked with no room, the console tells how many entries it has; a font loaded between the
    // two asks changes that, so it is asked again.
    unimapdesc desc{0, nullptr};
    std::vector<unipair> pairs;
    for (int attempt = 0; attempt < 3; ++attempt) {
        desc.entries = pairs.data();
        desc.entry_ct = static_cast<unsigned short>(pairs.size());
        if (::ioctl(fd, GIO_UNIMAP, &desc) == 0) {
            pairs.resize(desc.entry_ct);
            for (const unipair& pair : pairs) {
                map.push_back({pair.unicode, pair.fontpos});
            }
            return map;
        }
        if (errno != ENOMEM) {
            return map; // no console, or not ours to read
        }
        pairs.resize(desc.entry_ct);
    }
#endif
    return map;
}

} // namespace kurvalina
