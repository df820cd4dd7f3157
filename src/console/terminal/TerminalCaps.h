#ifndef KURVALINA_TERMINAL_CAPS_H
#define KURVALINA_TERMINAL_CAPS_H

#include <string>

namespace kurvalina {

// What the terminal told us about itself. Sizes are 0 where it said nothing.
struct TerminalCaps {
    bool answered = false; // the primary device attributes arrived
    bool sixel = false;    // attribute 4 in that answer
    bool kitty = false;    // the kitty graphics query was answered OK
    int cellWidth = 0;     // from CSI 6;height;width t
    int cellHeight = 0;
    int areaWidth = 0; // text area in pixels, from CSI 4;height;width t
    int areaHeight = 0;
    int areaColumns = 0; // text area in cells, from CSI 8;rows;columns t
    int areaRows = 0;
    int windowX = -1; // the window's top-left corner on the screen, from CSI 3;x;y t
    int windowY = -1;
    int screenWidth = 0; // the screen in pixels, from CSI 5;height;width t
    int screenHeight = 0;
    int screenColumns = 0; // the screen in cells, from CSI 9;rows;columns t
    int screenRows = 0;
    // The console's font shows the half blocks ▀ and ▄ and the full block █ (its Unicode map,
    // read from the device, holds them).
    bool halfBlocks = false;
    // Name and version as the terminal reports them (XTVERSION), e.g. "tmux 3.5a"; empty when
    // it said nothing.
    std::string version{};
};

} // namespace kurvalina

#endif
