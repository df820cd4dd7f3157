#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>

#include "terminal/EscapeSequences.h"
// Last: its clear() macro would rewrite the clear() members of the headers above.
#include <kurvalina/MyCodeTools.h>

namespace {

void WriteToStandardOutput(const char* text, std::size_t size) {
    std::fwrite(text, 1, size, stdout);
}

kurvalina::TextWriter writer = WriteToStandardOutput;

void Write(std::string_view text) {
    writer(text.data(), text.size());
}

constexpr std::size_t kEssqSize = 100;

// The cursor move of gotoxy, shared with CheckPrint so that both send the same bytes: the row's
// position, then the column's. An int has at most 11 characters, so the move is at most 28 long.
void FormatCursorMove(char (&essq)[kEssqSize], int x, int y) {
    std::string move;
    kurvalina::AppendRowThenColumn(move, y, x);
    *std::copy(move.begin(), move.end(), essq) = '\0';
}

int64_t CalendarSeconds() {
#ifdef _WIN32
    return _time64(nullptr);
#else
    return time(nullptr);
#endif
}

// Sleeps until just after the calendar clock leaves i64Second. The whole-second clock may be
// read from a coarse source that ticks a little after the precise one: once the precise clock is
// past the boundary, only short naps are left until the whole-second clock follows.
void SleepPastSecond(int64_t i64Second) {
    using namespace std::chrono;
    const auto tpNow = system_clock::now();
    const auto tpBoundary = sys_seconds(seconds(i64Second + 1));
    auto nap = duration_cast<nanoseconds>(tpBoundary - tpNow) + milliseconds(1);
    // A clock stepped back must not turn into one long sleep: read it again at least every second.
    nap = std::clamp<nanoseconds>(nap, milliseconds(1), seconds(1));
    std::this_thread::sleep_for(nap);
}

} // namespace

void kurvalina::SetTextWriter(TextWriter textWriter) {
    writer = textWriter != nullptr ? textWriter : WriteToStandardOutput;
}

void kurvalina::ClearScreen() {
    Write(kHomeThenEraseBelow);
}

void gotoxy(int x, int y) {
    char essq[kEssqSize];
    FormatCursorMove(essq, x, y);
    Write(essq);
}

void PrintSpaces(uint8_t u8Space) {
    char caSpace[UINT8_MAX + 1];
    caSpace[0] = '\0'; // a count of 0 prints the empty string
    for (uint8_t u8NN = 0; u8NN < u8Space; u8NN++) {
        caSpace[u8NN] = ' ';
        caSpace[u8NN + 1] = '\0';
    }
    Write(caSpace);
}

void Delay(int delay) {
    int64_t i64Clock = CalendarSeconds();
    int32_t now = static_cast<int32_t>(i64Clock);
    // Wrapping arithmetic: "now <= later" written as a difference stays right for any delay and
    // across the wrap of the 32-bit seconds counter.
    const int32_t later =
        static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(delay));
    while (static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(now)) >= 0) {
        SleepPastSecond(i64Clock);
        i64Clock = CalendarSeconds();
        now = static_cast<int32_t>(i64Clock);
    }
}

void CheckPrint() {
    constexpr uint8_t u8Rows = 89;           // the fill runs nine rows past CHARMAX_Y
    constexpr std::size_t kLongestStep = 12; // ESC[89d ESC[127G and the glyph
    // 11,520 cursor moves printed one by one would reach an unbuffered or line-buffered console
    // as thousands of writes: the pattern is assembled here and handed to stdout in one go.
    std::string strPattern;
    strPattern.reserve(std::size_t{CHARMAX_X} * (u8Rows + 1) * kLongestStep);
    char essq[kEssqSize];
    const auto PutAt = [&](uint8_t u8Col, uint8_t u8Row, char cGlyph) {
        FormatCursorMove(essq, u8Col, u8Row);
        strPattern += essq;
        strPattern += cGlyph;
    };
    // Kept across columns: each "+" lands in the row the previous column's fill stopped at.
    uint8_t u8NN = 0;
    for (uint8_t u8XX = 0; u8XX < CHARMAX_X; u8XX++) {
        PutAt(u8XX, u8NN, '+');
        for (u8NN = 0; u8NN < u8Rows; u8NN++) {
            PutAt(u8XX, u8NN, '*');
        }
    }
    Write(strPattern);
    std::fflush(stdout);
}

double AhochX(double dA, double dX) {
    return std::exp(std::log(dA) * dX);
}

void AchseBeschriften(int XLinks, int XRechts, int yOben, int yUnten) {
    gotoxy(0, 33);
    Write(std::to_string(XLinks));
    gotoxy(125, 33);
    Write(std::to_string(XRechts));
    gotoxy(64, 1);
    Write(std::to_string(yOben));
    gotoxy(64, 79);
    Write(std::to_string(yUnten));
}
