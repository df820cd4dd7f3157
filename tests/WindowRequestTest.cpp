// What the window is asked for, and given back, from what the terminal told of it and its screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "screen/WindowRequest.h"

using namespace kurvalina;

namespace {

struct PlanCase {
    const char* name;
    WindowFound found;
    bool inPixels;
    std::string request, giveBack;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

WindowFound Found(int columns, int rows, CellSize cell, int screenWidth = 0, int screenHeight = 0,
                  int x = -1, int y = -1) {
    WindowFound found;
    found.columns = columns;
    found.rows = rows;
    found.width = columns * cell.width;
    found.height = rows * cell.height;
    found.cell = cell;
    found.x = x;
    found.y = y;
    found.screenWidth = screenWidth;
    found.screenHeight = screenHeight;
    return found;
}

const std::string kMove = "\033[3;100;10t";

// 734 × 742 pixels asked at (100, 10).
const PlanCase kPlans[] = {
    // 734 / 6 and 742 / 13, rounded up; given back as found.
    {"GrowsBoth", Found(80, 24, {6, 13}), false, kMove + "\033[8;58;123t", "\033[8;24;80t"},
    // VTE honours a narrower window: the 80 columns it has stay (80 × 10 ≥ 734).
    {"NeverNarrower", Found(80, 24, {10, 23}), false, kMove + "\033[8;33;80t", "\033[8;24;80t"},
    {"NeverShorter", Found(60, 40, {10, 23}), false, kMove + "\033[8;40;74t", "\033[8;40;60t"},
    {"AlreadyBigEnoughAsksNoSize", Found(130, 60, {6, 13}), false, kMove, ""},
    // 1366 × 768 screen: 768 − 10 − the frame's 96 leaves 662 pixels, 28 rows of 23.
    {"StopsAtTheScreensBottom", Found(80, 24, {10, 23}, 1366, 768, 0, 0), false,
     kMove + "\033[8;28;80t", "\033[8;24;80t"},
    // It does not move: it grows down from 300, where 768 − 300 − 96 leaves 372 pixels.
    {"GrowsFromWhereItStands", Found(80, 10, {10, 23}, 1366, 768, 0, 300), false,
     kMove + "\033[8;16;80t", "\033[8;10;80t"},
    {"StopsAtTheScreensRightEdge", Found(40, 24, {10, 23}, 600, 2000), false,
     kMove + "\033[8;33;46t", "\033[8;24;40t"},
    // A screen reported as large as the window (urxvt answers its own size): no room to grow.
    {"ScreenNoBiggerThanTheWindow", Found(80, 24, {8, 17}, 640, 408, 0, 0), false, kMove, ""},
    // Already larger than the screen leaves: kept, never shrunk to fit.
    {"TallerThanTheScreenKept", Found(80, 40, {10, 23}, 1366, 768), false, kMove, ""},
    {"WiderGrowsTallerOnly", Found(130, 24, {6, 13}, 1366, 768), false, kMove + "\033[8;50;130t",
     "\033[8;24;130t"},
    {"UnknownCellSizeAsksNoSize", Found(80, 24, {}), false, kMove, ""},
    {"UnknownSizeAsksNoSize", Found(0, 0, {6, 13}), false, kMove, ""},
    // Konsole, in pixels: each dimension grown to the pixels asked.
    {"InPixels", Found(80, 24, {9, 18}), true, kMove + "\033[4;742;734t", "\033[4;432;720t"},
    {"InPixelsNeverNarrower", Found(90, 24, {9, 18}), true, kMove + "\033[4;742;810t",
     "\033[4;432;810t"},
    {"InPixelsStopsAtTheScreen", Found(90, 24, {9, 18}, 1366, 768), true, kMove + "\033[4;662;810t",
     "\033[4;432;810t"},
};

class WindowPlans : public testing::TestWithParam<PlanCase> {};

TEST_P(WindowPlans, AsksForAWindowThatFitsAndGivesBackOnlyWhatChanged) {
    const PlanCase& c = GetParam();
    const WindowRequest plan = PlanWindow(c.found, 100, 10, 734, 742, c.inPixels);
    EXPECT_EQ(plan.request, c.request);
    EXPECT_EQ(plan.giveBack, c.giveBack);
}

INSTANTIATE_TEST_SUITE_P(At100x10, WindowPlans, testing::ValuesIn(kPlans),
                         [](const testing::TestParamInfo<PlanCase>& info) {
                             return info.param.name;
                         });

struct FoundCase {
    const char* name;
    TerminalCaps caps;
    WindowSize size;
    int columns, rows, width, height, cellWidth, cellHeight, screenWidth, screenHeight;
};

TerminalCaps Caps(int areaColumns, int areaRows, int areaWidth, int areaHeight, int screenColumns,
                  int screenRows, int screenWidth, int screenHeight) {
    TerminalCaps caps;
    caps.areaColumns = areaColumns;
    caps.areaRows = areaRows;
    caps.areaWidth = areaWidth;
    caps.areaHeight = areaHeight;
    caps.screenColumns = screenColumns;
    caps.screenRows = screenRows;
    caps.screenWidth = screenWidth;
    caps.screenHeight = screenHeight;
    return caps;
}

const FoundCase kFound[] = {
    // xterm: the device has it all; the screen in pixels wins over the one in cells.
    {"Xterm",
     Caps(80, 24, 480, 312, 227, 59, 1366, 768),
     {80, 24, 480, 312},
     80,
     24,
     480,
     312,
     6,
     13,
     1366,
     768},
    // VTE: no pixels on the device, no screen in pixels; its screen in cells times the cell.
    {"Vte",
     Caps(80, 24, 800, 552, 136, 33, 0, 0),
     {80, 24, 0, 0},
     80,
     24,
     800,
     552,
     10,
     23,
     1360,
     759},
    // tmux answers the cells the other way round: the device's count is the one taken.
    {"TmuxReversed", Caps(24, 80, 0, 0, 0, 0, 0, 0), {80, 24, 0, 0}, 80, 24, 0, 0, 0, 0, 0, 0},
    // A link that does not carry the window's size: the terminal's answers.
    {"NothingOnTheDevice", Caps(100, 30, 900, 540, 0, 0, 0, 0), {}, 100, 30, 900, 540, 0, 0, 0, 0},
};

class WindowFinding : public testing::TestWithParam<FoundCase> {};

TEST_P(WindowFinding, TakesEachFactFromWhereItIsSure) {
    const FoundCase& c = GetParam();
    const WindowFound found = FindWindow(c.caps, c.size);
    EXPECT_EQ(found.columns, c.columns);
    EXPECT_EQ(found.rows, c.rows);
    EXPECT_EQ(found.width, c.width);
    EXPECT_EQ(found.height, c.height);
    EXPECT_EQ(found.cell.width, c.cellWidth);
    EXPECT_EQ(found.cell.height, c.cellHeight);
    EXPECT_EQ(found.screenWidth, c.screenWidth);
    EXPECT_EQ(found.screenHeight, c.screenHeight);
}

INSTANTIATE_TEST_SUITE_P(Terminals, WindowFinding, testing::ValuesIn(kFound),
                         [](const testing::TestParamInfo<FoundCase>& info) {
                             return info.param.name;
                         });

// Sizes the window takes one after the other, from 80 × 24 with 123 × 58 asked for; `taken`: the
// one that makes it the user's (-1: none does).
struct ClaimCase {
    const char* name;
    bool asked;
    std::vector<std::pair<int, int>> sizes;
    int taken;
};

const ClaimCase kClaims[] = {
    {"AskedAndKept", true, {{80, 24}, {123, 58}, {123, 58}}, -1},
    {"ShrunkByTheUser", true, {{80, 24}, {123, 58}, {100, 40}, {123, 58}}, 2},
    {"GrownByTheUser", true, {{123, 58}, {160, 70}}, 1},
    {"CutByTheScreenThenKept", true, {{80, 24}, {123, 50}, {123, 50}}, -1},
    {"CutByTheScreenThenResized", true, {{123, 50}, {90, 30}}, 1},
    // The user's own size goes back to the size found: asking for that changes nothing.
    {"BackToTheSizeFound", true, {{123, 58}, {80, 24}}, -1},
    // Nothing asked, nothing to give back: no size is anyone's in particular.
    {"NothingAsked", false, {{100, 40}, {90, 30}}, -1},
};

class WindowClaims : public testing::TestWithParam<ClaimCase> {};

TEST_P(WindowClaims, TheWindowIsTheUsersFromTheFirstSizeTheProgramDidNotMake) {
    const ClaimCase& c = GetParam();
    WindowRequest request;
    if (c.asked) {
        request = PlanWindow(Found(80, 24, {6, 13}), 100, 10, 734, 742, false);
        ASSERT_EQ(request.giveBack, "\033[8;24;80t");
    }
    WindowClaim claim(80, 24, request);
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        EXPECT_EQ(claim.TakenByUser(c.sizes[i].first, c.sizes[i].second),
                  static_cast<int>(i) == c.taken)
            << c.sizes[i].first << " x " << c.sizes[i].second;
    }
}

INSTANTIATE_TEST_SUITE_P(From80x24, WindowClaims, testing::ValuesIn(kClaims),
                         [](const testing::TestParamInfo<ClaimCase>& info) {
                             return info.param.name;
                         });

} // namespace
