// Which terminals leave the current background where they erase, told from the environment.
#include <gtest/gtest.h>

#include "EraseColour.h"

namespace {

struct EraseCase {
    const char* what;
    const char* term;
    const char* terminology;
    const char* screenSession;
    bool keepsBackground;
};

TEST(EraseColour, OnlyUrxvtTerminologyAndGnuScreenEraseToAnotherColour) {
    const EraseCase cases[] = {
        {"xterm", "xterm", nullptr, nullptr, true},
        {"VTE, kitty, foot, mlterm", "xterm-256color", nullptr, nullptr, true},
        {"kitty's own", "xterm-kitty", nullptr, nullptr, true},
        {"tmux", "tmux-256color", nullptr, nullptr, true},
        {"no TERM at all", nullptr, nullptr, nullptr, true},
        {"an empty TERMINOLOGY", "xterm-256color", "", nullptr, true},
        {"urxvt", "rxvt-unicode-256color", nullptr, nullptr, false},
        {"urxvt, plain", "rxvt-unicode", nullptr, nullptr, false},
        {"terminology", "xterm-256color", "1", nullptr, false},
        {"GNU screen", "screen.xterm-256color", nullptr, "4242.pts-0.host", false},
        {"rxvt only at the start", "xterm-rxvt", nullptr, nullptr, true},
    };
    for (const EraseCase& c : cases) {
        EXPECT_EQ(EraseKeepsBackground(c.term, c.terminology, c.screenSession), c.keepsBackground)
            << c.what;
    }
}

} // namespace
