// What tmux lets through: whether its client shows sixel, and the side of a picture it passes on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "terminal/TmuxImages.h"

using namespace kurvalina;

namespace {

struct ClientCase {
    const char* name;
    const char* expanded;
    bool sixel;
};

// As tmux 3.5a expands kTmuxClientFormat, with the newline display-message ends it with.
const ClientCase kClients[] = {
    {"XtermVt340",
     "bpaste,ccolour,clipboard,cstyle,extkeys,focus,margins,mouse,sixel,sync,title 6 13\n", true},
    {"SixelFirst", "sixel,title 9 20", true},
    {"PlainXterm", "bpaste,ccolour,clipboard,cstyle,extkeys,focus,margins,mouse,title 6 13\n",
     false},
    {"SixelButNoCellSize", "clipboard,sixel,title 0 0\n", false},
    {"SixelButNoCellHeight", "sixel 6 0\n", false},
    {"NameInsideAnother", "nosixel,sixels 6 13\n", false},
    {"NoSizes", "sixel\n", false},
    {"OneSize", "sixel 6\n", false},
    {"TrailingJunk", "sixel 6 13 x\n", false},
    {"Empty", "", false},
};

class Clients : public testing::TestWithParam<ClientCase> {};

TEST_P(Clients, ShowSixelOnlyWithTheFeatureAndACellSize) {
    EXPECT_EQ(ClientShowsSixel(GetParam().expanded), GetParam().sixel);
}

INSTANTIATE_TEST_SUITE_P(Multiplexer, Clients, testing::ValuesIn(kClients),
                         [](const auto& info) { return std::string(info.param.name); });

TerminalCaps TmuxCaps(bool sixel) {
    TerminalCaps caps;
    caps.answered = true;
    caps.sixel = sixel;
    caps.cellWidth = 6;
    caps.cellHeight = 13;
    caps.version = "tmux 3.5a";
    return caps;
}

TEST(Multiplexer, SixelStaysOnlyWhereTheClientShowsIt) {
    struct Case {
        bool tmuxSixel;
        std::optional<std::string> client;
        bool sixel, asked;
    };
    const Case cases[] = {
        {true, "clipboard,sixel,title 6 13\n", true, true},
        {true, "clipboard,title 6 13\n", false, true},
        {true, std::nullopt, false, true}, // tmux could not be asked
        {false, "clipboard,sixel,title 6 13\n", false, false},
    };
    for (const Case& c : cases) {
        int asked = 0;
        TerminalCaps caps = TmuxCaps(c.tmuxSixel);
        caps.kitty = true;
        const TerminalCaps through = ThroughMultiplexer(caps, [&] {
            ++asked;
            return c.client;
        });
        EXPECT_EQ(through.sixel, c.sixel) << c.client.value_or("(none)");
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        EXPECT_EQ(through.cellWidth, 6);
        EXPECT_EQ(through.version, "tmux 3.5a");
    }
}

// What tmux 3.5a does with an image of `side` rows in cells `cellHeight` high, as read in its
// image-sixel.c: the rows of cells covered hold `covered` pixels, scaled to the whole sixel rows
// they hold; output row y shows input row y * covered / out. True where every row keeps its place.
bool TmuxKeepsEveryRow(int side, int cellHeight) {
    const int covered = (side + cellHeight - 1) / cellHeight * cellHeight;
    const int out = covered / 6 * 6;
    for (int y = 0; y < side && y < out; ++y) {
        if (y * covered / out != y) {
            return false;
        }
    }
    return side <= out;
}

// The largest side tmux passes on pixel for pixel: whole sixel rows, each row where it was.
TEST(Multiplexer, SideTmuxPassesOnIsTheLargestItKeepsPixelForPixel) {
    struct SideCase {
        int side, cellHeight, kept;
    };
    const SideCase cases[] = {
        {234, 13, 234}, // 18 rows of 13 pixels: 39 sixel rows, nothing scaled
        {221, 13, 168}, // 80 × 24 with tmux's status line: 13 rows, one pixel cut
        {402, 13, 402}, // 100 × 40 with the status line: 31 rows, one pixel cut
        {247, 13, 246}, {559, 13, 558}, {104, 13, 90}, {700, 13, 696},
        {65, 13, 12},                   // one row of cells
        {5, 13, 0},     {0, 13, 0},
        {474, 12, 474}, // cells of 12 pixels hold whole sixel rows
        {475, 12, 474}, {359, 16, 336},
    };
    for (const SideCase& c : cases) {
        const int kept = SideTmuxPassesOn(c.side, c.cellHeight);
        EXPECT_EQ(kept, c.kept) << c.side << " in cells of " << c.cellHeight;
        if (kept > 0) {
            EXPECT_EQ(kept % 6, 0) << "no spare rows in the last sixel row";
            EXPECT_TRUE(TmuxKeepsEveryRow(kept, c.cellHeight)) << kept;
        }
        for (int larger = kept + 6 - kept % 6; larger <= c.side; larger += 6) {
            EXPECT_FALSE(TmuxKeepsEveryRow(larger, c.cellHeight))
                << larger << " would pass too, in cells of " << c.cellHeight;
        }
    }
}

} // namespace
