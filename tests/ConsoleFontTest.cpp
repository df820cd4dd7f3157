// Which blocks the Linux console's font shows, from its Unicode map; and that a terminal that is
// no console gives no map.
#include <gtest/gtest.h>

#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "terminal/ConsoleFont.h"

using namespace kurvalina;

namespace {

// A map as a console font's: several characters may share a glyph, and the entries come in no
// particular order.
std::vector<FontMapEntry> Map(std::initializer_list<std::uint16_t> characters) {
    std::vector<FontMapEntry> map{{0x0041, 65}, {0x0391, 65}, {0x00e4, 132}, {0xfffd, 254}};
    std::uint16_t glyph = 200;
    for (const std::uint16_t character : characters) {
        map.push_back({character, glyph++});
    }
    map.push_back({0x0020, 32});
    return map;
}

TEST(ConsoleFont, HalfBlocksWhereTheMapHoldsBothHalvesAndTheFullBlock) {
    const struct {
        const char* what;
        std::vector<FontMapEntry> map;
        bool halfBlocks;
    } cases[] = {
        {"the kernel's font, Unifont", Map({0x2588, 0x2584, 0x2580, 0x258c, 0x2590}), true},
        {"Lat15-Fixed16: the full block alone", Map({0x2588, 0x2591, 0x2592}), false},
        {"the upper half missing", Map({0x2588, 0x2584}), false},
        {"the lower half missing", Map({0x2580, 0x2588}), false},
        {"the full block missing", Map({0x2580, 0x2584}), false},
        {"the neighbours only (▁ ▅ ▉)", Map({0x2581, 0x2585, 0x2589}), false},
        {"no map", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontShowsHalfBlocks(c.map), c.halfBlocks) << c.what;
    }
}

TEST(ConsoleFont, AllOfTheCharactersOrNot) {
    const std::vector<FontMapEntry> map = Map({0x2588});
    EXPECT_TRUE(FontShowsAll(map, {}));
    EXPECT_TRUE(FontShowsAll(map, {u'A', u'\u2588'}));
    EXPECT_FALSE(FontShowsAll(map, {u'A', u'\u2588', u'\u2800'})) << "no braille";
}

// A pseudo-terminal (what every terminal emulator and ssh gives the program), a file and a closed
// descriptor have no console font: the full blocks are drawn there.
TEST(ConsoleFont, NothingIsReadFromAnythingButAConsole) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(ReadFontMap(slave).empty());
    EXPECT_TRUE(ReadFontMap(master).empty());
    ::close(master);
    ::close(slave);
    const int file = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    EXPECT_TRUE(ReadFontMap(file).empty());
    ::close(file);
    EXPECT_TRUE(ReadFontMap(-1).empty());
}

} // namespace
