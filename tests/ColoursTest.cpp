// Colours as the terminal gets them: 24-bit, or the palette's exact colours inside GNU screen.
#include <gtest/gtest.h>

#include <string>

#include "Colours.h"

namespace {

struct PaletteCase {
    const char* what;
    std::uint32_t bgr; // 0x00BBGGRR
    int index;
};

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

TEST(Colours, EachDepthWritesItsOwnSequences) {
    std::string out;
    AppendForeground(out, 0xFF00FF, ColourDepth::Direct);
    AppendForeground(out, 0xFF00FF, ColourDepth::Palette);
    EXPECT_EQ(out, "\033[38;2;255;0;255m\033[38;5;201m");
    EXPECT_EQ(TextColours(ColourDepth::Palette), "\033[0m\033[38;5;250;48;5;16m");
    EXPECT_EQ(BlackBackground(ColourDepth::Palette), "\033[48;5;16m");
}

} // namespace
