// What LineTo costs against SetPixel for the same pixels (10,000 lines of 100 pixels each, drawn
// on the window), and what an animation drawn off screen and shown with one BitBlt a frame sends
// to the terminal: one frame a BitBlt, never one a call.
//
// The parent plays a sixel terminal (FakeTerminal) and runs this program again in it as the child,
// which measures in the terminal and writes its figures to a file named on its command line.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <kurvalina/ConsoleWindow.h>

#include "FakeTerminal.h"
#include "Sequences.h"

namespace {

constexpr int kLines = 10000;
constexpr int kLength = 100; // pixels a line: LineTo leaves its end out
constexpr int kRounds = 7;
constexpr int kFrames = 30;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Line {
    int x0, y0, x1, y1;
    COLORREF colour;
};

// Lines in every direction, each 100 steps along its longer axis, inside a 600 × 600 square.
std::vector<Line> MakeLines() {
    std::vector<Line> lines;
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    for (int i = 0; i < kLines; ++i) {
        const int x0 = 100 + next(400), y0 = 100 + next(400);
        const int across = next(2 * kLength + 1) - kLength;
        const int sign = next(2) == 0 ? 1 : -1;
        const bool xMajor = next(2) == 0;
        const int dx = xMajor ? sign * kLength : across, dy = xMajor ? across : sign * kLength;
        // Sixteen colours, as a drawing program's lines have: the colours' palette never fills.
        const int shade = next(16);
        lines.push_back({x0, y0, x0 + dx, y0 + dy, RGB(shade * 16, 255 - shade * 16, 128)});
    }
    return lines;
}

// The pixels of each line as GDI picks them, worked out here on their own: along the longer axis
// one a step, across it the nearest, exact halves to the lower index.
std::vector<POINT> PixelsOf(const std::vector<Line>& lines) {
    std::vector<POINT> pixels;
    for (const Line& l : lines) {
        const long long dx = l.x1 - l.x0, dy = l.y1 - l.y0;
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const long long major = xMajor ? std::llabs(dx) : std::llabs(dy);
        const long long minor = xMajor ? dy : dx;
        for (long long i = 0; i < major; ++i) {
            const long long n = 2 * minor * i - major, d = 2 * major; // ceil(n / d)
            const long long offset = n >= 0 ? (n + d - 1) / d : -((-n) / d);
            const long long along = i * ((xMajor ? dx : dy) > 0 ? 1 : -1);
            pixels.push_back(xMajor ? POINT{LONG(l.x0 + along), LONG(l.y0 + offset)}
                                    : POINT{LONG(l.x0 + offset), LONG(l.y0 + along)});
        }
    }
    return pixels;
}

int LinesChild(const char* resultPath) {
    const std::vector<Line> lines = MakeLines();
    const std::vector<POINT> pixels = PixelsOf(lines);
    HWND hWnd = GetConsoleWindow();
    HDC hDC = GetDC(hWnd);
    if (hDC == nullptr) {
        return 1;
    }
    std::vector<double> lineMs, setPixelMs;
    std::vector<HPEN> pens;
    for (const Line& l : lines) {
        pens.push_back(CreatePen(PS_SOLID, 1, l.colour));
    }
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        for (int i = 0; i < kLines; ++i) {
            const Line& l = lines[i];
            SelectObject(hDC, pens[i]);
            MoveToEx(hDC, l.x0, l.y0, NULL);
            LineTo(hDC, l.x1, l.y1);
        }
        lineMs.push_back(MsSince(start));

        start = Clock::now();
        for (int i = 0; i < kLines; ++i) {
            const COLORREF colour = lines[i].colour;
            for (int p = i * kLength; p < (i + 1) * kLength; ++p) {
                SetPixel(hDC, pixels[p].x, pixels[p].y, colour);
            }
        }
        setPixelMs.push_back(MsSince(start));
    }
    SelectObject(hDC, GetStockObject(BLACK_PEN));
    for (HPEN pen : pens) {
        DeleteObject(pen);
    }
    ReleaseDC(hWnd, hDC);
    std::FILE* out = std::fopen(resultPath, "w");
    if (out == nullptr) {
        return 1;
    }
    std::fprintf(out, "%f %f %zu\n", Median(lineMs), Median(setPixelMs), pixels.size());
    std::fclose(out);
    return 0;
}

// Balls bouncing in a box, drawn off screen and shown with one BitBlt a frame.
int FramesChild(const char* resultPath) {
    HWND hWnd = GetConsoleWindow();
    HDC hDC = GetDC(hWnd);
    if (hDC == nullptr) {
        return 1;
    }
    RECT client = {0, 0, 0, 0};
    GetClientRect(hWnd, &client);
    HDC memory = CreateCompatibleDC(hDC);
    HBITMAP bitmap = CreateCompatibleBitmap(hDC, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    HBRUSH ground = CreateSolidBrush(RGB(0, 0, 40));
    SelectObject(memory, GetStockObject(DC_BRUSH));
    SelectObject(memory, GetStockObject(WHITE_PEN));
    std::vector<double> frameMs;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto start = Clock::now();
        FillRect(memory, &client, ground);
        for (int ball = 0; ball < 40; ++ball) {
            const int x =
                (ball * 37 + frame * (3 + ball % 5)) % std::max<LONG>(1, client.right - 40);
            const int y =
                (ball * 53 + frame * (2 + ball % 3)) % std::max<LONG>(1, client.bottom - 40);
            SetDCBrushColor(memory, RGB(ball * 6, 255 - ball * 6, 128));
            Ellipse(memory, x, y, x + 40, y + 40);
        }
        BitBlt(hDC, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        frameMs.push_back(MsSince(start));
    }
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(ground);
    DeleteDC(memory);
    ReleaseDC(hWnd, hDC);
    std::FILE* out = std::fopen(resultPath, "w");
    if (out == nullptr) {
        return 1;
    }
    std::fprintf(out, "%f %ld %ld\n", Median(frameMs), static_cast<long>(client.right),
                 static_cast<long>(client.bottom));
    std::fclose(out);
    return 0;
}

// Runs this program as the child in a fake sixel terminal; its figures, or empty on a failure.
std::string RunChild(const char* mode, kurvalina::FakeTerminal::Result& run) {
    char path[] = "/tmp/kurvalina-shapes-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        return "";
    }
    ::close(fd);
    kurvalina::FakeTerminal terminal;
    terminal.prompt.clear(); // the child ends without a prompt
    terminal.timeoutMs = 120000;
    run = terminal.Run("/proc/self/exe", {mode, path});
    std::string figures;
    if (std::FILE* in = std::fopen(path, "r")) {
        char line[256];
        if (std::fgets(line, sizeof line, in) != nullptr) {
            figures = line;
        }
        std::fclose(in);
    }
    ::unlink(path);
    return run.timedOut || run.status != 0 ? "" : figures;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--lines") == 0) {
        return LinesChild(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        return FramesChild(argv[2]);
    }
    kurvalina::FakeTerminal::Result lineRun, frameRun;
    double lineMs = 0, setPixelMs = 0, frameMs = 0;
    std::size_t pixels = 0;
    long width = 0, height = 0;
    if (std::sscanf(RunChild("--lines", lineRun).c_str(), "%lf %lf %zu", &lineMs, &setPixelMs,
                    &pixels) != 3 ||
        std::sscanf(RunChild("--frames", frameRun).c_str(), "%lf %ld %ld", &frameMs, &width,
                    &height) != 3) {
        std::fprintf(stderr, "a drawing run failed\n");
        return 1;
    }
    std::printf("%d lines of %d pixels on the window, in a sixel terminal (medians of %d)\n",
                kLines, kLength, kRounds);
    std::printf(
        "  LineTo %.2f ms, SetPixel of the same %zu pixels %.2f ms: %.2f x (target <= 2 x)\n",
        lineMs, pixels, setPixelMs, lineMs / setPixelMs);
    std::printf("  sixel images     %zu while drawing them %d times both ways\n",
                kurvalina::Occurrences(lineRun.screen, "\033P"), kRounds);
    std::printf("%d frames of %ld x %ld drawn off screen, each shown with one BitBlt\n", kFrames,
                width, height);
    std::printf("  a frame          %.2f ms (40 ellipses, the ground, the copy and its sixel)\n",
                frameMs);
    std::printf("  sixel images     %zu (one a BitBlt, and the whole picture at ReleaseDC)\n",
                kurvalina::Occurrences(frameRun.screen, "\033P"));
    std::printf("  bytes sent       %zu\n", frameRun.screen.size());
    return 0;
}
