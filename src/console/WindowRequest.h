#ifndef KURVALINA_WINDOW_REQUEST_H
#define KURVALINA_WINDOW_REQUEST_H

#include <string>

#include "PictureFit.h"
#include "TerminalReplies.h"
#include "WindowSize.h"

// What the window was like before the program changed it, as far as the terminal told.
struct WindowFound {
    int columns = 0, rows = 0;             // text area in cells; 0 where unknown
    int width = 0, height = 0;             // text area in pixels; 0 where unknown
    CellSize cell;                         // unknown where the terminal said nothing of its pixels
    int x = -1, y = -1;                    // top-left corner on the screen; -1 where unknown
    int screenWidth = 0, screenHeight = 0; // pixels; 0 where unknown
};

// The text area as the terminal device has it where it says (tmux answers CSI 18 t with rows and
// columns swapped), else as the terminal answered; the screen in pixels, else in cells.
WindowFound FindWindow(const TerminalCaps& caps, const WindowSize& size);

struct WindowRequest {
    std::string request;  // sent now: the move, and the size where it grows
    std::string giveBack; // sent when the program gives the terminal back; empty: nothing to undo
};

// Asks for the window at (x, y) with a text area that holds width × height pixels, in cells
// (CSI 8 t) or, with inPixels, in pixels (CSI 4 t). A dimension is only ever grown, and never
// past the screen's edge where the screen's size is known; one that cannot grow is asked for as
// found. The size is given back only where it was asked to change.
WindowRequest PlanWindow(const WindowFound& found, int x, int y, int width, int height,
                         bool inPixels);

#endif
