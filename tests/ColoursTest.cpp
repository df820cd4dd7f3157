// Colours as the terminal gets them: 24-bit, the palette's exact colours inside GNU screen, or the
// Linux console's 16.
#include <gtest/gtest.h>

#include <string>

#include "ReferencePicture.h"
#include "terminal/Colours.h"

using namespace kurvalina;

namespace {

// Used for both palettes: index is 0 to 255 in the first test and 0 to 15 in the console's.
struct PaletteCase {
    const char* what;
    std::uint32_t bgr; // 0x00BBGGRR
    int index;
};

// The cube's index is 16 + 36 × red + 6 × green + blue, each a step from 0 to 5 on the levels 0,
// 95, 135, 175, 215, 255. Yellow is 16 + 180 + 30 = 226. Greys from 232 up are 8, 18, 28 and so
// on: 192 is 4 away from 188, entry 250, but 17 from the cube's 175.
TEST(Colours, ThePicturesColoursAreTheCubesExactOnesAndTheTextsGreyTheNearest) {
    const PaletteCase cases[] = {
        {"black", 0x000000, 16},
        {"yellow axis", 0x00FFFF, 226},
        {"magenta axis", 0xFF00FF, 201},
        {"white curves", 0xFFFFFF, 231},
        {"the text's grey 192 (grey ramp 188)", 0xC0C0C0, 250},
        {"red on the cube", 0x0000FF, 196},
        {"blue-ish, nearest levels 95 and 215", 0xD05A00, 16 + 36 * 0 + 6 * 1 + 4},
        {"a dark grey", 0x121212, 233},
    };
    for (const PaletteCase& c : cases) {
        EXPECT_EQ(PaletteIndex(c.bgr), c.index) << c.what;
    }
}

// Both colours go into one string, which shows that AppendForeground adds to what is there.
TEST(Colours, EachDepthWritesItsOwnSequences) {
    std::string out;
    AppendForeground(out, 0xFF00FF, ColourDepth::Direct);
    AppendForeground(out, 0xFF00FF, ColourDepth::Palette);
    EXPECT_EQ(out, "\033[38;2;255;0;255m\033[38;5;201m");
    EXPECT_EQ(TextColours(ColourDepth::Palette), "\033[0m\033[38;5;250;48;5;16m");
    EXPECT_EQ(BlackBackground(ColourDepth::Palette), "\033[48;5;16m");
}

// For pure red, the dark AA0000 is off by 85 in one channel, the bright FF5555 by 85 in two, so
// entry 1 wins.
TEST(Colours, OnTheLinuxConsoleEachColourIsTheNearestOfItsSixteen) {
    const PaletteCase cases[] = {
        {"black", 0x000000, 0},
        {"yellow axis: bright yellow", 0x00FFFF, 11},
        {"magenta axis: bright magenta", 0xFF00FF, 13},
        {"white curves", 0xFFFFFF, 15},
        {"the text's grey 192: light grey, not white", 0xC0C0C0, 7},
        {"pure red is nearer the dark red", 0x0000FF, 1},
        {"brown", 0x0055AA, 3},
        {"a dark grey", 0x505050, 8},
        {"a pale blue", 0xF06060, 12},
    };
    for (const PaletteCase& c : cases) {
        EXPECT_EQ(ConsoleColourIndex(c.bgr), c.index) << c.what;
    }
    // Each of the console's own colours (the tests' copy of its palette) is itself.
    for (int i = 0; i < 16; ++i) {
        // The copy holds 0xRRGGBB, so red and blue change places before the lookup.
        const std::uint32_t rgb = kConsoleColours[i];
        const std::uint32_t bgr = ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16);
        EXPECT_EQ(ConsoleColourIndex(bgr), i) << std::hex << rgb;
    }
}

// Entries 0 to 7 are written as 30 to 37, entries 8 to 15 as 90 to 97: bright yellow, 11, becomes
// 93. The 22 turns bold off, which would otherwise keep a dark colour bright.
TEST(Colours, TheConsolesSequencesNameItsColoursAndEndABoldBeforeADarkColour) {
    const struct {
        std::uint32_t bgr;
        const char* sequence;
    } cases[] = {
        {0x00FFFF, "\033[93m"},    {0xFF00FF, "\033[95m"},    {0xFFFFFF, "\033[97m"},
        {0x000000, "\033[22;30m"}, {0x0000FF, "\033[22;31m"}, {0xAAAAAA, "\033[22;37m"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendForeground(out, c.bgr, ColourDepth::Console);
        EXPECT_EQ(out, c.sequence) << std::hex << c.bgr;
    }
    EXPECT_EQ(TextColours(ColourDepth::Console), "\033[0m\033[37;40m");
    EXPECT_EQ(BlackBackground(ColourDepth::Console), "\033[40m");
}

} // namespace
