// Which terminals leave the current background where they erase, told from the environment and
// from the version the terminal reported.
#include <gtest/gtest.h>

#include "EraseColour.h"

namespace {

// In a row, a null pointer stands for a variable that is not set, which differs from one set to an
// empty string.
struct EraseCase {
    const char* what;
    const char* term;
    // Null and "" both expect the background kept, while "1" expects it lost, so being set is not
    // enough: the value must not be empty.
    const char* terminology;
    const char* screenSession;
    const char* version; // XTVERSION's answer; empty before the terminal was asked
    bool keepsBackground;
};

TEST(EraseColour, OnlyUrxvtTerminologyGnuScreenAndTmuxEraseToAnotherColour) {
    // Several rows stand close to a border: "rxvt-unicode" counts but "xterm-rxvt" does not, and
    // "tmux 3.4" counts but "tmuxterm 1.0" does not.
    const EraseCase cases[] = {
        {"xterm", "xterm", nullptr, nullptr, "XTerm(398)", true},
        {"VTE, kitty, foot, mlterm", "xterm-256color", nullptr, nullptr, "", true},
        {"kitty's own", "xterm-kitty", nullptr, nullptr, "kitty(0.41.1)", true},
        {"tmux's TERM before tmux answered", "tmux-256color", nullptr, nullptr, "", true},
        {"no TERM at all", nullptr, nullptr, nullptr, "", true},
        {"an empty TERMINOLOGY", "xterm-256color", "", nullptr, "", true},
        {"urxvt", "rxvt-unicode-256color", nullptr, nullptr, "", false},
        {"urxvt, plain", "rxvt-unicode", nullptr, nullptr, "", false},
        {"terminology", "xterm-256color", "1", nullptr, "", false},
        {"GNU screen", "screen.xterm-256color", nullptr, "4242.pts-0.host", "", false},
        {"rxvt only at the start", "xterm-rxvt", nullptr, nullptr, "", true},
        {"tmux 3.5a", "tmux-256color", nullptr, nullptr, "tmux 3.5a", false},
        {"tmux 3.3a, TERM as it sets it by default", "screen", nullptr, nullptr, "tmux 3.3a",
         false},
        {"a tmux built from git", "tmux-256color", nullptr, nullptr, "tmux next-3.6", false},
        {"tmux, TERM set to another terminal's", "xterm-256color", nullptr, nullptr, "tmux 3.4",
         false},
        {"a name that only starts like tmux's", "xterm", nullptr, nullptr, "tmuxterm 1.0", true},
    };
    for (const EraseCase& c : cases) {
        // The version can overrule TERM: "tmux-256color" with no answer expects true, the same
        // TERM with "tmux 3.5a" false, and "xterm-256color" with "tmux 3.4" false as well.
        EXPECT_EQ(EraseKeepsBackground(c.term, c.terminology, c.screenSession, c.version),
                  c.keepsBackground)
            << c.what;
    }
}

} // namespace
