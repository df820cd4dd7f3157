// What tmux lets through: its version from its own report, whether its client shows sixel, and
// the rules a picture follows under it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Multiplexer.h"

namespace {

struct VersionCase {
    const char* name;
    const char* reported;
    std::optional<int> version;
};

const VersionCase kVersions[] = {
    {"Debian13", "tmux 3.5a", 305},
    {"Debian12", "tmux 3.3a", 303},
    {"Release", "tmux 3.4", 304},
    {"GitBuild", "tmux next-3.6", 306},
    {"TwoDigitMinor", "tmux 3.10", 310},
    {"Xterm", "XTerm(398)", std::nullopt},
    {"Kitty", "kitty(0.41.1)", std::nullopt},
    {"NameOnly", "tmux", std::nullopt},
    {"NoMinor", "tmux 3", std::nullopt},
    {"NotANumber", "tmux master", std::nullopt},
    {"Negative", "tmux -3.5", std::nullopt},
    {"Huge", "tmux 99999999999.1", std::nullopt},
    {"Nothing", "", std::nullopt},
};

class Versions : public testing::TestWithParam<VersionCase> {};

TEST_P(Versions, FromTheReport) {
    EXPECT_EQ(TmuxVersion(GetParam().reported), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Multiplexer, Versions, testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.name); });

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

// tmux scales an image from the rows of cells it covers to the whole sixel rows those hold: only
// where the picture and its rows of cells are whole sixel rows is nothing scaled.
TEST(Multiplexer, SideInWholeSixelRowsIsTheLargestTmuxPassesOnUnscaled) {
    struct SideCase {
        int side, cellHeight, whole;
    };
    const SideCase cases[] = {
        {234, 13, 234}, // 18 rows of 13 pixels: 39 sixel rows
        {247, 13, 234}, {559, 13, 546}, {104, 13, 78}, {221, 13, 156},
        {700, 13, 696}, {77, 13, 72}, // 6 rows of cells, 12 sixel rows
        {65, 13, 0},                  // less than 6 rows of cells
        {474, 12, 474},               // cells of 12 pixels hold whole sixel rows
        {475, 12, 474}, {359, 16, 336}, {5, 13, 0},    {0, 13, 0},
    };
    for (const SideCase& c : cases) {
        const int whole = SideInWholeSixelRows(c.side, c.cellHeight);
        EXPECT_EQ(whole, c.whole) << c.side << " in cells of " << c.cellHeight;
        if (whole > 0) {
            // What tmux does with it: the rows of cells covered, scaled to whole sixel rows.
            const int rows = (whole + c.cellHeight - 1) / c.cellHeight;
            EXPECT_EQ(rows * c.cellHeight / 6 * 6, rows * c.cellHeight);
            EXPECT_EQ(whole % 6, 0);
        }
    }
}

} // namespace
