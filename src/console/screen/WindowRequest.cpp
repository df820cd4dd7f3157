#include "screen/WindowRequest.h"

#include <algorithm>

#include "terminal/EscapeSequences.h"

namespace kurvalina {

namespace {

// Room left for what a window has besides its text area and the terminal does not report: a
// title bar, menus, a scroll bar and borders (xfce4-terminal's menus alone take 44 pixels).
constexpr int kFrameWidth = 32;
constexpr int kFrameHeight = 96;

// The most cells of `unit` pixels that fit from `start` to the screen's edge less the frame;
// `wanted` where the screen is unknown.
int Fitting(int wanted, int screen, int start, int frame, int unit) {
    if (screen <= 0) {
        return wanted;
    }
    const long room = static_cast<long>(screen) - std::max(start, 0) - frame;
    return static_cast<int>(std::clamp(room / unit, 0L, static_cast<long>(wanted)));
}

std::string WindowOperation(int kind, int first, int second) {
    std::string out;
    AppendWindowOperation(out, kind, first, second);
    return out;
}

} // namespace

WindowFound FindWindow(const TerminalCaps& caps, const WindowSize& size) {
    WindowFound found;
    found.cell = CellSizeOf(caps, size);
    const bool deviceCells = size.columns > 0 && size.rows > 0;
    found.columns = deviceCells ? size.columns : caps.areaColumns;
    found.rows = deviceCells ? size.rows : caps.areaRows;
    const bool devicePixels = CellSizeOf({}, size).Known();
    found.width = devicePixels ? size.width : caps.areaWidth;
    found.height = devicePixels ? size.height : caps.areaHeight;
    found.x = caps.windowX;
    found.y = caps.windowY;
    found.screenWidth = caps.screenWidth;
    found.screenHeight = caps.screenHeight;
    if ((found.screenWidth <= 0 || found.screenHeight <= 0) && found.cell.Known()) {
        found.screenWidth = caps.screenColumns * found.cell.width;
        found.screenHeight = caps.screenRows * found.cell.height;
    }
    return found;
}

WindowRequest PlanWindow(const WindowFound& found, int x, int y, int width, int height,
                         bool inPixels) {
    WindowRequest plan;
    plan.request = WindowOperation(3, x, y);
    const CellSize unit = inPixels ? CellSize{1, 1} : found.cell;
    const int columns = inPixels ? found.width : found.columns;
    const int rows = inPixels ? found.height : found.rows;
    // Without the size found nothing could be given back, and the window might shrink.
    if (!unit.Known() || columns <= 0 || rows <= 0) {
        return plan;
    }
    // A terminal that does not move the window grows it from where it stands.
    const int wantedColumns = Fitting((width + unit.width - 1) / unit.width, found.screenWidth,
                                      std::max(x, found.x), kFrameWidth, unit.width);
    const int wantedRows = Fitting((height + unit.height - 1) / unit.height, found.screenHeight,
                                   std::max(y, found.y), kFrameHeight, unit.height);
    const int newColumns = std::max(columns, wantedColumns);
    const int newRows = std::max(rows, wantedRows);
    if (newColumns == columns && newRows == rows) {
        return plan;
    }
    const int kind = inPixels ? 4 : 8;
    plan.request += WindowOperation(kind, newRows, newColumns);
    plan.giveBack = WindowOperation(kind, rows, columns);
    if (!inPixels) {
        plan.columns = newColumns;
        plan.rows = newRows;
    }
    return plan;
}

WindowClaim::WindowClaim(int columns, int rows, const WindowRequest& request)
    : claimed_(!request.giveBack.empty()), found_{columns, rows}, asked_{request.columns,
                                                                         request.rows} {}

bool WindowClaim::TakenByUser(int columns, int rows) {
    const Cells now{columns, rows};
    if (!claimed_ || now == found_ || now == asked_ || (answered_ && now == answer_)) {
        answered_ = answered_ || now == asked_;
        return false;
    }
    if (!answered_) {
        // What the terminal made of the request.
        answered_ = true;
        answer_ = now;
        return false;
    }
    claimed_ = false;
    return true;
}

} // namespace kurvalina
