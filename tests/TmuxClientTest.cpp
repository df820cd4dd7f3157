// Asking tmux through its command: only under tmux, with fixed arguments, and never waiting long.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "FakeTmux.h"
#include "posix/TmuxClient.h"

using namespace kurvalina;

namespace {

namespace fs = std::filesystem;

// A `tmux` of the test's own first on PATH, with TMUX set as tmux sets it in a pane.
class TmuxClientTest : public testing::Test {
  protected:
    FakeTmux tmux_;
};

TEST_F(TmuxClientTest, AnswersWhatTmuxPrintsForTheFormat) {
    const struct {
        const char* script;
        std::optional<std::string> answer;
    } cases[] = {
        {"printf '%s|' \"$@\"", "display-message|-p|#{a} #{b}|"},
        {"echo 'clipboard,sixel 6 13'", "clipboard,sixel 6 13\n"},
        {"echo 'no server running' >&2; exit 1", std::nullopt},
        {"kill -9 $$", std::nullopt},
        {"read line; echo \"read:$line\"", "read:\n"}, // nothing to read: not the terminal
    };
    for (const auto& c : cases) {
        tmux_.Script(c.script);
        EXPECT_EQ(AskTmux("#{a} #{b}", std::chrono::milliseconds(5000)), c.answer) << c.script;
    }
}

TEST_F(TmuxClientTest, ATmuxThatDoesNotEndInTimeIsNotWaitedFor) {
    for (const std::string script : {"exec sleep 30", "echo 'sixel 6 13'; exec sleep 30"}) {
        tmux_.Script(script);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(AskTmux("#{a}", std::chrono::milliseconds(200)), std::nullopt) << script;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << script;
    }
}

TEST_F(TmuxClientTest, OutsideTmuxNothingIsRun) {
    const fs::path ran = tmux_.Dir() / "ran";
    tmux_.Script("touch '" + ran.string() + "'; echo 'sixel 6 13'");
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value == nullptr) {
            ::unsetenv("TMUX");
        } else {
            ::setenv("TMUX", value, 1);
        }
        EXPECT_EQ(AskTmux("#{a}", std::chrono::milliseconds(5000)), std::nullopt);
    }
    EXPECT_FALSE(fs::exists(ran));
}

} // namespace
