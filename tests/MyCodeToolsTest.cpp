/*
 * Checks console helpers by the exact bytes they print, a delay by clocks and processor time, and
 * a power function by its values. Most output tests run the call inside Captured and compare the
 * text with literal escape sequences. The cursor pattern is also parsed into steps and replayed on
 * a character grid, then printed again into a counting stream to see how it is buffered. All of
 * this shares the process-wide stdout, so each redirection flushes the old stream first and has to
 * be undone before the next one begins.
 */
#include <gtest/gtest.h>

#include <stdio_ext.h>
#include <time.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Last: its clear() macro would rewrite the clear() members of the headers above.
#include <kurvalina/MyCodeTools.h>

namespace {

// Returns what fn prints to stdout. Calls can't be nested, as gtest allows one stdout capture at a
// time.
template <typename Fn> std::string Captured(Fn&& fn) {
    // Text still buffered from earlier would otherwise be written during the capture and counted
    // as output of fn.
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// Leaves non-zero bytes where the next call's locals will live, so that a buffer the callee
// forgets to terminate prints this garbage instead of an accidental zero.
[[gnu::noinline]] void DirtyStack() {
    // volatile keeps the compiler from dropping writes to an array that nobody reads.
    volatile char vcaJunk[4096];
    for (volatile char& cByte : vcaJunk) {
        cByte = 'X';
    }
}

// ---- gotoxy, PrintSpaces, clear() ----

struct GotoCase {
    int x;
    int y;
    std::string_view expected;
};

// gtest finds this by argument type and uses it to show the parameter in failure messages instead
// of raw bytes.
void PrintTo(const GotoCase& gc, std::ostream* pOs) {
    *pOs << "gotoxy(" << gc.x << ", " << gc.y << ")";
}

class GotoxyTest : public testing::TestWithParam<GotoCase> {};

// The arguments are column, then row, but the row goes out first: gotoxy(12, 5) gives
// "\033[5d\033[12G". Zero and negative values are printed as they are, without clamping.
TEST_P(GotoxyTest, WritesRowThenColumnAndNothingElse) {
    const GotoCase& tc = GetParam();
    EXPECT_EQ(Captured([&] { gotoxy(tc.x, tc.y); }), tc.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, GotoxyTest,
    testing::Values(GotoCase{12, 5, "\033[5d\033[12G"}, GotoCase{0, 0, "\033[0d\033[0G"},
                    GotoCase{-1, 3, "\033[3d\033[-1G"}, GotoCase{1, 0, "\033[0d\033[1G"},
                    GotoCase{INT_MAX, 7, "\033[7d\033[2147483647G"},
                    GotoCase{INT_MIN, INT_MIN, "\033[-2147483648d\033[-2147483648G"}));

TEST(Gotoxy, LongestOutputIs28Characters) {
    // Each half takes 14 characters: escape and bracket, the 11 of "-2147483648", and the final
    // letter.
    EXPECT_EQ(Captured([] { gotoxy(INT_MIN, INT_MIN); }).size(), 28u);
}

class PrintSpacesTest : public testing::TestWithParam<int> {};

TEST_P(PrintSpacesTest, WritesExactlyThatManySpaces) {
    const uint8_t u8Count = static_cast<uint8_t>(GetParam());
    const std::string strOut = Captured([&] {
        // Must come directly before PrintSpaces, since another call in between could overwrite the
        // junk on the stack.
        DirtyStack();
        PrintSpaces(u8Count);
    });
    EXPECT_EQ(strOut, std::string(u8Count, ' '));
}

INSTANTIATE_TEST_SUITE_P(Counts, PrintSpacesTest, testing::Values(0, 1, 30, 255));

TEST(ClearMacro, HomesThenErasesToEndOfScreen) {
    EXPECT_EQ(Captured([] { clear(); }), "\033[H\033[J");
}

// ---- Delay ----

double CpuSeconds() {
    // Counts processor time of the whole process, which stands still while it sleeps; that is how
    // the test tells sleeping from spinning.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double SubSecond(std::chrono::system_clock::time_point tp) {
    using namespace std::chrono;
    // Rounding down to the full second leaves a value from 0 up to but not including 1: 12.75 s
    // gives 0.75.
    return duration<double>(tp - floor<seconds>(tp)).count();
}

// Starts each run half-way through a second, far from the tick of the seconds counter, so that
// where Delay begins counting is known.
void WaitForMidSecond() {
    using namespace std::chrono;
    const double dFrac = SubSecond(system_clock::now());
    // At 0.2 it waits 0.3 s; at 0.8 the middle of this second has passed, so it waits 0.7 s for
    // the next one.
    const double dWait = dFrac < 0.5 ? 0.5 - dFrac : 1.5 - dFrac;
    std::this_thread::sleep_for(duration<double>(dWait));
}

class DelayTest : public testing::TestWithParam<int> {};

TEST_P(DelayTest, ReturnsAtFirstTickPastDelayWithoutBurningCpu) {
    using namespace std::chrono;
    const int delay = GetParam();
    WaitForMidSecond();
    const auto tpStart = system_clock::now();
    const time_t tStart = time(nullptr);
    // The duration is taken from the steady clock, which adjustments of the system time don't
    // move; the system clock only tells the position within the second.
    const auto tpSteady0 = steady_clock::now();
    const double dCpu0 = CpuSeconds();

    Delay(delay);

    const double dCpu = CpuSeconds() - dCpu0;
    const double dWall = duration<double>(steady_clock::now() - tpSteady0).count();
    const time_t tEnd = time(nullptr);

    // A non-negative delay ends at the boundary where the counter passes start + delay.
    const double dExpected = delay < 0 ? 0.0 : (delay + 1) - SubSecond(tpStart);
    // Started at half a second, Delay(1) should take 2 - 0.5 = 1.5 s and Delay(0) 0.5 s. The
    // margin is wider upwards because a sleeping process may be woken late.
    EXPECT_GE(dWall, dExpected - 0.05);
    EXPECT_LE(dWall, dExpected + 0.35);
    EXPECT_EQ(tEnd, delay < 0 ? tStart : tStart + delay + 1);
    // Waiting means sleeping: a polling spin would use about as much processor time as wall time.
    EXPECT_LT(dCpu, 0.02) << "wall " << dWall << " s";
    // Tighter than the fixed limit only for very short waits: a negative delay may use about 1 ms,
    // while after 0.5 s this bound is 0.026 and the 0.02 above decides.
    EXPECT_LT(dCpu, dWall / 20 + 0.001);
}

INSTANTIATE_TEST_SUITE_P(Seconds, DelayTest, testing::Values(-3, 0, 1));

// ---- CheckPrint ----

constexpr int kColumns = 128;
// Rows 0 to 88 are filled, and the "+" signs go to row 89, so a screen needs kFillRows + 1 rows.
constexpr int kFillRows = 89;

struct Step {
    int col;
    int row;
    char glyph;
};

// Reads the output strictly as "ESC[<row>d ESC[<col>G <glyph>" steps; anything else fails.
std::vector<Step> ParseSteps(std::string_view sv) {
    std::vector<Step> steps;
    // Takes one "ESC[digits" sequence ending in cEnd off the front of sv. It reads at most four
    // digits and no sign, so value can't overflow; a fifth digit fails the comparison with cEnd.
    // After a failure sv may be partly consumed, so the caller must stop parsing.
    const auto Number = [&](char cEnd, int& value) {
        if (sv.size() < 2 || sv[0] != '\033' || sv[1] != '[') {
            return false;
        }
        sv.remove_prefix(2);
        std::size_t n = 0;
        value = 0;
        while (n < sv.size() && n < 4 && sv[n] >= '0' && sv[n] <= '9') {
            value = value * 10 + (sv[n] - '0');
            ++n;
        }
        if (n == 0 || n >= sv.size() || sv[n] != cEnd) {
            return false;
        }
        sv.remove_prefix(n + 1);
        return true;
    };
    while (!sv.empty()) {
        Step step{};
        // The order of the calls matters, as each consumes text: row first, then column. An escape
        // where the glyph belongs means that the glyph is missing.
        if (!Number('d', step.row) || !Number('G', step.col) || sv.empty() || sv[0] == '\033') {
            ADD_FAILURE() << "not a cursor step after " << steps.size() << " steps";
            return steps;
        }
        step.glyph = sv[0];
        sv.remove_prefix(1);
        steps.push_back(step);
    }
    return steps;
}

// The pattern written column by column: the "+" in the row the previous column's fill ended at.
std::string ExpectedPattern() {
    std::string strOut;
    const auto Put = [&](int col, int row, char cGlyph) {
        strOut += "\033[" + std::to_string(row) + "d\033[" + std::to_string(col) + "G";
        strOut += cGlyph;
    };
    for (int col = 0; col < kColumns; ++col) {
        Put(col, col == 0 ? 0 : kFillRows, '+');
        for (int row = 0; row < kFillRows; ++row) {
            Put(col, row, '*');
        }
    }
    return strOut;
}

TEST(CheckPrint, CursorStepsAndResultingScreen) {
    const std::vector<Step> steps = ParseSteps(Captured([] { CheckPrint(); }));
    // 128 columns of one "+" and 89 stars each: 128 * 90 = 11520.
    ASSERT_EQ(steps.size(), 11520u);
    EXPECT_EQ(steps.front().col, 0);
    EXPECT_EQ(steps.front().row, 0);
    EXPECT_EQ(steps.front().glyph, '+');
    EXPECT_EQ(steps.back().col, 127);
    EXPECT_EQ(steps.back().row, 88);
    EXPECT_EQ(steps.back().glyph, '*');

    // Each column opens with its "+"; from column 1 on it sits in row 89, below the fill.
    for (int col = 0; col < kColumns; ++col) {
        // A column takes 90 steps, so the "+" of column 2 is step 180.
        const Step& plus = steps[static_cast<std::size_t>(col) * (kFillRows + 1)];
        EXPECT_EQ(plus.glyph, '+') << "column " << col;
        EXPECT_EQ(plus.col, col);
        EXPECT_EQ(plus.row, col == 0 ? 0 : kFillRows) << "column " << col;
    }

    char screen[kFillRows + 1][kColumns];
    std::memset(screen, ' ', sizeof screen);
    for (const Step& step : steps) {
        // Stops before a step outside the grid would write past the array.
        ASSERT_TRUE(step.col >= 0 && step.col < kColumns && step.row >= 0 && step.row <= kFillRows)
            << "step to column " << step.col << " row " << step.row;
        screen[step.row][step.col] = step.glyph;
    }
    for (int row = 0; row <= kFillRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            // The "+" of column 0 was put in row 0 and then covered by a star, so the bottom row
            // stays blank there.
            const char cWant = row < kFillRows ? '*' : (col == 0 ? ' ' : '+');
            ASSERT_EQ(screen[row][col], cWant) << "column " << col << " row " << row;
        }
    }
}

// stdout replaced by a stream whose writer counts how often stdio hands it data: one call per
// write the program would make to the console.
struct Sink {
    std::string strBytes;
    int writes = 0;
};

// Reports all bytes as taken; a smaller number would tell stdio that the write fell short.
ssize_t SinkWrite(void* pCookie, const char* pcData, size_t size) {
    Sink* pSink = static_cast<Sink*>(pCookie);
    pSink->strBytes.append(pcData, size);
    ++pSink->writes;
    return static_cast<ssize_t>(size);
}

// Points stdout at another stream for the length of a scope. It neither owns nor flushes the
// replacement, so the caller must close it, and only after the scope has ended.
class StdoutSwap {
  public:
    explicit StdoutSwap(FILE* pReplacement) : pSaved_(stdout) {
        fflush(stdout);
        stdout = pReplacement;
    }
    ~StdoutSwap() { stdout = pSaved_; }
    StdoutSwap(const StdoutSwap&) = delete;
    StdoutSwap& operator=(const StdoutSwap&) = delete;

  private:
    FILE* pSaved_;
};

struct BufferCase {
    std::string_view name;
    int mode;
    std::size_t size;
    bool ownBuffer;
};

void PrintTo(const BufferCase& bc, std::ostream* pOs) {
    *pOs << bc.name;
}

class CheckPrintBufferingTest : public testing::TestWithParam<BufferCase> {};

TEST_P(CheckPrintBufferingTest, FewWritesExactBytesBufferingUnchanged) {
    const BufferCase& bc = GetParam();
    Sink sink;
    // The members are read, write, seek and close; with no close function, fclose only flushes and
    // frees the stream.
    FILE* pStream = fopencookie(&sink, "w", {nullptr, SinkWrite, nullptr, nullptr});
    ASSERT_NE(pStream, nullptr);
    std::vector<char> vcOwn(bc.ownBuffer ? bc.size : 0);
    // Must precede any output on the stream. A buffer passed here stays in use until fclose, so
    // vcOwn has to live that long.
    ASSERT_EQ(setvbuf(pStream, bc.ownBuffer ? vcOwn.data() : nullptr, bc.mode, bc.size), 0);

    int iLineBuffered = 0;
    std::size_t bufferSize = 0;
    int writesDuring = 0;
    std::string strAfterCall;
    bool bAfterInOwnBuffer = false;
    {
        StdoutSwap swap(pStream);
        printf("before");
        // Sampled after the first output: stdio sets up its own buffer only then.
        iLineBuffered = __flbf(pStream);
        bufferSize = __fbufsize(pStream);
        // "before" may already have reached the sink when unbuffered, or still be waiting in the
        // buffer, so only writes from here on are counted.
        const int writesBefore = sink.writes;
        CheckPrint();
        writesDuring = sink.writes - writesBefore;
        strAfterCall = sink.strBytes;
        printf("after");
        // "after" has to wait in the caller's buffer: nothing new in the sink, and the word at the
        // very start of vcOwn, which also shows that CheckPrint left the buffer empty.
        bAfterInOwnBuffer = bc.ownBuffer && bc.mode == _IOFBF && sink.strBytes == strAfterCall &&
                            std::memcmp(vcOwn.data(), "after", 5) == 0;
    }
    EXPECT_EQ(__flbf(pStream), iLineBuffered);
    EXPECT_EQ(__fbufsize(pStream), bufferSize);
    // Flushes the waiting "after", so the check of the full text has to follow it, while the
    // buffer queries above need the stream still open.
    fclose(pStream);

    // Written out in full by the time it returns, in order with the text around it.
    EXPECT_TRUE(strAfterCall == "before" + ExpectedPattern())
        << "got " << strAfterCall.size() << " bytes";
    EXPECT_TRUE(sink.strBytes == "before" + ExpectedPattern() + "after");
    EXPECT_LE(writesDuring, 3);
    if (bc.ownBuffer) {
        EXPECT_TRUE(bAfterInOwnBuffer) << "later text no longer goes to the caller's buffer";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CheckPrintBufferingTest,
                         testing::Values(BufferCase{"Unbuffered", _IONBF, 0, false},
                                         BufferCase{"LineBuffered", _IOLBF, 1024, false},
                                         BufferCase{"FullyBuffered", _IOFBF, 4096, false},
                                         BufferCase{"CallersBuffer", _IOFBF, 512, true}),
                         [](const testing::TestParamInfo<BufferCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- AhochX ----

struct PowerCase {
    double a;
    double x;
    double expected;
};

void PrintTo(const PowerCase& pc, std::ostream* pOs) {
    *pOs << "AhochX(" << pc.a << ", " << pc.x << ")";
}

class AhochXTest : public testing::TestWithParam<PowerCase> {};

TEST_P(AhochXTest, IsExpOfLogTimesExponent) {
    const PowerCase& pc = GetParam();
    const double dGot = AhochX(pc.a, pc.x);
    // NaN equals nothing, itself included, so it needs its own test. Infinity and zero are
    // compared exactly because a tolerance relative to them is useless; for 1024 it is about
    // 1e-10.
    if (std::isnan(pc.expected)) {
        EXPECT_TRUE(std::isnan(dGot)) << dGot;
    } else if (std::isinf(pc.expected) || pc.expected == 0) {
        EXPECT_EQ(dGot, pc.expected);
    } else {
        EXPECT_NEAR(dGot, pc.expected, std::fabs(pc.expected) * 1e-13);
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Where pow() and exp(log()) part ways: negative bases, 0 to the 0, 1 to the infinity, NaN to
// the 0 are all NaN here.
INSTANTIATE_TEST_SUITE_P(
    Powers, AhochXTest,
    testing::Values(PowerCase{2, 10, 1024}, PowerCase{9, 0.5, 3}, PowerCase{10, -2, 0.01},
                    PowerCase{std::numbers::e, 1, std::numbers::e}, PowerCase{1, 123, 1},
                    PowerCase{0, 2, 0}, PowerCase{0, -1, kInf}, PowerCase{0, 0, kNaN},
                    PowerCase{-2, 2, kNaN}, PowerCase{-8, 1.0 / 3, kNaN}, PowerCase{-1, 0, kNaN},
                    PowerCase{1, kInf, kNaN}, PowerCase{kInf, 0, kNaN}, PowerCase{kNaN, 0, kNaN},
                    PowerCase{2, kInf, kInf}, PowerCase{2, -kInf, 0}, PowerCase{0.5, kInf, 0}));

// ---- AchseBeschriften ----

struct AxisCase {
    int left;
    int right;
    int top;
    int bottom;
    std::string_view expected;
};

class AchseBeschriftenTest : public testing::TestWithParam<AxisCase> {};

// Left and right go to row 33 at columns 0 and 125, top and bottom to column 64 at rows 1 and 79.
// Each number is printed in full without padding, even INT_MIN.
TEST_P(AchseBeschriftenTest, FourNumbersAtFixedCellsInOrder) {
    const AxisCase& ac = GetParam();
    EXPECT_EQ(Captured([&] { AchseBeschriften(ac.left, ac.right, ac.top, ac.bottom); }),
              ac.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, AchseBeschriftenTest,
    testing::Values(
        AxisCase{-5, 5, 1, -1,
                 "\033[33d\033[0G-5\033[33d\033[125G5\033[1d\033[64G1\033[79d\033[64G-1"},
        AxisCase{INT_MIN, INT_MAX, 0, 1000,
                 "\033[33d\033[0G-2147483648\033[33d\033[125G2147483647\033[1d\033[64G0"
                 "\033[79d\033[64G1000"}));

} // namespace
