/*
 * Turns colours given as 0x00BBGGRR, red in the lowest byte, into what a terminal of a given
 * colour depth understands. AppendForeground chooses by depth: an index into the 256-colour
 * palette, one of the console's sixteen colours, or the three components as they are. Both indices
 * come from the smallest squared distance in RGB, and nothing is kept between calls.
 */
#include "terminal/Colours.h"

#include <array>
#include <cstdlib>

namespace kurvalina {

namespace {

// The steps are uneven, 95 and then 40 each, so the nearest is searched for rather than computed
// by a division.
constexpr std::array<int, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

// The Linux console's default palette as 0xRRGGBB, in the order SGR 30–37 and 90–97 name it.
constexpr std::array<std::uint32_t, 16> kConsolePalette{
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

// A tie goes to the lower level: 115 is 20 away from both 95 and 135 and gives index 1.
int NearestLevel(int value) {
    int best = 0;
    for (int i = 1; i < static_cast<int>(kCubeLevels.size()); ++i) {
        if (std::abs(kCubeLevels[i] - value) < std::abs(kCubeLevels[best] - value)) {
            best = i;
        }
    }
    return best;
}

// Squared, as it is only compared; the largest value, 3 · 255², fits an int easily.
int Distance(int r, int g, int b, int r2, int g2, int b2) {
    return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}

} // namespace

std::string_view TextColours(ColourDepth depth) {
    switch (depth) {
    case ColourDepth::Palette:
        return kPaletteTextColours;
    case ColourDepth::Console:
        return kConsoleTextColours;
    case ColourDepth::Direct:
        break;
    }
    return kTextColours;
}

// Takes the better of the colour cube and the grey ramp, the cube on a tie. For 0x808080 the cube
// offers 135 in each component (index 102, distance 147) and the ramp exactly 128 (step 12), so
// the result is 244.
std::uint8_t PaletteIndex(std::uint32_t bgr) {
    const int r = bgr & 0xff, g = (bgr >> 8) & 0xff, b = (bgr >> 16) & 0xff;
    const int ri = NearestLevel(r), gi = NearestLevel(g), bi = NearestLevel(b);
    const int cube = 16 + 36 * ri + 6 * gi + bi;
    const int cubeDistance = Distance(r, g, b, kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]);
    // Grey ramp: 232 + i is 8 + 10·i in each component.
    const int average = (r + g + b) / 3;
    // Adding 5 rounds to the nearest step; the cap at 23 keeps the index within 255.
    const int step = average < 8 ? 0 : std::min((average - 8 + 5) / 10, 23);
    const int grey = 8 + 10 * step;
    if (Distance(r, g, b, grey, grey, grey) < cubeDistance) {
        return static_cast<std::uint8_t>(232 + step);
    }
    return static_cast<std::uint8_t>(cube);
}

// Returns 0–7 for the dark colours and 8–15 for the bright, the lower on a tie. Pure red,
// 0x0000FF, gives 1: it is nearer to AA0000 (7225) than to FF5555 (14450).
int ConsoleColourIndex(std::uint32_t bgr) {
    const int r = bgr & 0xff, g = (bgr >> 8) & 0xff, b = (bgr >> 16) & 0xff;
    int best = 0, bestDistance = 0;
    for (int i = 0; i < static_cast<int>(kConsolePalette.size()); ++i) {
        const std::uint32_t rgb = kConsolePalette[static_cast<std::size_t>(i)];
        const int distance =
            Distance(r, g, b, static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff),
                     static_cast<int>(rgb & 0xff));
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void AppendForeground(std::string& out, std::uint32_t bgr, ColourDepth depth) {
    if (depth == ColourDepth::Palette) {
        AppendSgr(out, 38, 5, PaletteIndex(bgr));
        return;
    }
    if (depth == ColourDepth::Console) {
        // The console takes 90–97 as bold and 30–37, and bold as bright: a dark colour ends the
        // bold a bright one before it left on.
        const int index = ConsoleColourIndex(bgr);
        if (index < 8) {
            AppendSgr(out, 22, 30 + index);
        } else {
            AppendSgr(out, 90 + index % 8);
        }
        return;
    }
    // Red goes first, from the lowest byte: 0x00FF8040 gives 64, 128, 255.
    AppendSgr(out, 38, 2, bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

// Needs the same depth as the AppendForeground call it is paired with, so that one terminal
// understands both.
std::string_view BlackBackground(ColourDepth depth) {
    switch (depth) {
    case ColourDepth::Palette:
        return kPaletteBlackBackground;
    case ColourDepth::Console:
        return kConsoleBlackBackground;
    case ColourDepth::Direct:
        break;
    }
    return kBlackBackground;
}

} // namespace kurvalina
