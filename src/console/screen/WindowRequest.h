#ifndef KURVALINA_WINDOW_REQUEST_H
#define KURVALINA_WINDOW_REQUEST_H

#include <string>

#include "picture/PictureFit.h"
#include "screen/WindowSize.h"
#include "terminal/TerminalCaps.h"

namespace kurvalina {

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
    int columns = 0, rows = 0; // the text area asked for in cells; 0 where asked in pixels
};

// Asks for the window at (x, y) with a text area that holds width × height pixels, in cells
// (CSI 8 t) or, with inPixels, in pixels (CSI 4 t). A dimension is only ever grown, and never
// past the screen's edge where the screen's size is known; one that cannot grow is asked for as
// found. The size is given back only where it was asked to change.
WindowRequest PlanWindow(const WindowFound& found, int x, int y, int width, int height,
                         bool inPixels);

// Whether the window still has the size the program gave it, so that giving back the size found
// undoes the program's change and nothing else. The program's are the size found (asking for it
// again changes nothing), the size asked for, and the first other size the window takes (the
// request as the terminal or its window manager cut it). Any other size was made by the user:
// from then on the window is the user's, and nothing is asked back.
class WindowClaim {
  public:
    WindowClaim() = default;
    WindowClaim(int columns, int rows, const WindowRequest& request);
    // The window now has this size: true when that makes it the user's (once only).
    bool TakenByUser(int columns, int rows);
    // The columns the window is given back, 0 where nothing is.
    int ColumnsGivenBack() const { return claimed_ ? found_.columns : 0; }

  private:
    struct Cells {
        int columns = 0, rows = 0;
        bool operator==(const Cells&) const = default;
    };
    bool claimed_ = false;
    bool answered_ = false;
    Cells found_, asked_, answer_;
};

} // namespace kurvalina

#endif
