// The input logic both systems share: a round of queries and whole keys read over a device that
// hands out what it has, with pauses where nothing comes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "terminal/TerminalInput.h"

using namespace kurvalina;

namespace {

using Keys = std::vector<std::string>;

// Plays back what a terminal sends: each chunk as it arrived, as much of it a read as is asked
// for, an empty chunk as a read that timed out, then the end of input.
class ScriptedDevice : public TerminalChannel {
  public:
    explicit ScriptedDevice(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

    void Write(std::string_view bytes) override { written += bytes; }

    Read ReadBytes(int timeoutMs, char* bytes, std::size_t size, std::size_t& got) override {
        while (chunk_ < chunks_.size()) {
            const std::string& chunk = chunks_[chunk_];
            if (chunk.empty()) {
                ++chunk_;
                // A short sleep stands for the wait, so a caller's deadline comes.
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(timeoutMs < 0 ? 2 : std::min(timeoutMs, 2)));
                return Read::Nothing;
            }
            if (offset_ < chunk.size()) {
                got = chunk.copy(bytes, size, offset_);
                offset_ += got;
                return Read::Bytes;
            }
            ++chunk_;
            offset_ = 0;
        }
        return Read::Ended;
    }

    // What was never read.
    std::string Unread() const {
        std::string rest;
        for (std::size_t i = chunk_; i < chunks_.size(); ++i) {
            rest += chunks_[i].substr(i == chunk_ ? offset_ : 0);
        }
        return rest;
    }

    std::string written;

  private:
    std::vector<std::string> chunks_;
    std::size_t chunk_ = 0, offset_ = 0;
};

struct InputCase {
    const char* name;
    std::vector<std::string> chunks;
    bool answered, sixel;
    int cellWidth;
    Keys keys;
    int idles; // waits for a key that ended with nothing
};

const InputCase kCases[] = {
    {"AnswerThenKey", {"\033[?61;4c", "x"}, true, true, 0, {"x"}, 0},
    {"KeysTypedDuringTheQueryComeFirst",
     {"a", "\033[6;20;10t\033[?62c", "b"},
     true,
     false,
     10,
     {"a", "b"},
     0},
    {"AnswerWithoutEsc", {"[6;20;10t[?61;4c", "\r"}, true, true, 10, {"\r"}, 0},
    {"AnswerWithoutEscAfterATypedBracket", {"[", "[?61;4c", "q"}, true, true, 0, {"[", "q"}, 0},
    {"NoAnswerAndTheKeyWhileWaiting", {"", "", "x"}, false, false, 0, {"x"}, 0},
    {"LoneEscIsAKeyOnceNothingFollows",
     {"\033[?62c", "\033", "", "y"},
     true,
     false,
     0,
     {"\033", "y"},
     0},
    {"ArrowIsOneKey", {"\033[?62c", "\033[A"}, true, false, 0, {"\033[A"}, 0},
    {"WaitsBetweenKeysGoIdle", {"\033[?62c", "", "", "k"}, true, false, 0, {"k"}, 2},
    {"LateAnswerWithEscIsNoKey", {"", "\033[?62c", "z"}, true, false, 0, {"z"}, 0},
};

class Input : public testing::TestWithParam<InputCase> {};

TEST_P(Input, QueryThenKeysUntilTheEnd) {
    const InputCase& c = GetParam();
    ScriptedDevice device(c.chunks);
    TerminalInput input(device);
    const TerminalCaps caps = input.Query("QUERIES", std::chrono::milliseconds(50));
    EXPECT_EQ(device.written, "QUERIES");
    EXPECT_EQ(caps.answered, c.answered);
    EXPECT_EQ(caps.sixel, c.sixel);
    EXPECT_EQ(caps.cellWidth, c.cellWidth);
    EXPECT_EQ(input.AnswerOutstanding(), !c.answered && device.Unread().empty());
    Keys keys;
    int idles = 0;
    std::string key;
    while (input.ReadKey(key, [&] { ++idles; })) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(idles, c.idles);
}

INSTANTIATE_TEST_SUITE_P(Devices, Input, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<InputCase>& info) {
                             return info.param.name;
                         });

// The answer is read as it came, keys that came with it taken in order; a key is read no
// further than it goes.
TEST(Input, AnAnswerIsReadInOnePieceAndAKeyNoFurtherThanItEnds) {
    ScriptedDevice device({"x\033[?62;4cab", "\033[Bc\033[A", "d"});
    TerminalInput input(device);
    EXPECT_TRUE(input.Query("Q", std::chrono::milliseconds(50)).sixel);
    EXPECT_EQ(device.Unread(), "\033[Bc\033[Ad") << "the answer in one read, nothing after it";
    std::string key;
    for (const char* expected : {"x", "a", "b", "\033[B"}) {
        ASSERT_TRUE(input.ReadKey(key));
        EXPECT_EQ(key, expected);
    }
    EXPECT_EQ(device.Unread(), "c\033[Ad") << "the keys after the one taken stay in the device";
    EXPECT_EQ(input.TakeKeys(), "");
}

TEST(Input, AnUnansweredQueryEndsAtItsTimeout) {
    ScriptedDevice device(std::vector<std::string>(1000, ""));
    TerminalInput input(device);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(input.Query("Q", std::chrono::milliseconds(40)).answered);
    const auto took = std::chrono::steady_clock::now() - start;
    // Its deadline is kept to the millisecond.
    EXPECT_GE(took, std::chrono::milliseconds(39));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_TRUE(input.AnswerOutstanding());
}

} // namespace
