// What SetPixel costs a program that draws a 700 × 700 fractal pixel by pixel, against the same
// loop writing the pixels into a plain array, and what reaches the terminal meanwhile: the final
// picture and the paced frames, never a frame per call.
//
// The parent plays a sixel terminal (FakeTerminal) and runs this program again in it as the child,
// which measures in the terminal and writes its figures to a file named on its command line.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <kurvalina/ConsoleWindow.h>

#include "FakeTerminal.h"
#include "Sequences.h"

namespace {

constexpr int kSide = 700;
constexpr int kRounds = 15;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A Mandelbrot set in 64 shades of blue and green, as such programs draw it.
COLORREF FractalColour(int x, int y) {
    const double cr = -2.2 + 3.0 * x / kSide;
    const double ci = -1.5 + 3.0 * y / kSide;
    double zr = 0, zi = 0;
    int n = 0;
    for (; n < 64 && zr * zr + zi * zi < 4; ++n) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2 * zr * zi + ci;
        zr = t;
    }
    return n == 64 ? 0 : static_cast<COLORREF>((n * 4) << 8 | (255 - n * 3) << 16);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keeps the array's stores: the compiler must assume the memory is read.
void Escape(void* p) {
    asm volatile("" : : "g"(p) : "memory");
}

int Child(const char* resultPath) {
    std::vector<COLORREF> colours(kSide * kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            colours[y * kSide + x] = FractalColour(x, y);
        }
    }
    std::vector<double> arrayMs, setPixelMs, arrayFractalMs, setPixelFractalMs;
    std::vector<COLORREF> plain(kSide * kSide);
    HWND hWnd = GetConsoleWindow();
    HDC hDC = GetDC(hWnd);
    if (hDC == nullptr) {
        return 1;
    }
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                plain[y * kSide + x] = colours[y * kSide + x];
            }
        }
        Escape(plain.data());
        arrayMs.push_back(MsSince(start));

        start = Clock::now();
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                SetPixel(hDC, x, y, colours[y * kSide + x]);
            }
        }
        setPixelMs.push_back(MsSince(start));
    }
    // The program as written: each pixel computed, then stored.
    for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                plain[y * kSide + x] = FractalColour(x, y);
            }
        }
        Escape(plain.data());
        arrayFractalMs.push_back(MsSince(start));

        start = Clock::now();
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                SetPixel(hDC, x, y, FractalColour(x, y));
            }
        }
        setPixelFractalMs.push_back(MsSince(start));
    }
    ReleaseDC(hWnd, hDC);
    std::FILE* out = std::fopen(resultPath, "w");
    if (out == nullptr) {
        return 1;
    }
    std::fprintf(out, "%f %f %f %f\n", Median(arrayMs), Median(setPixelMs), Median(arrayFractalMs),
                 Median(setPixelFractalMs));
    std::fclose(out);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        return Child(argv[2]);
    }
    char path[] = "/tmp/kurvalina-setpixel-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        return 1;
    }
    ::close(fd);
    kurvalina::FakeTerminal terminal;
    terminal.prompt.clear(); // the child ends without a prompt
    terminal.timeoutMs = 60000;
    const kurvalina::FakeTerminal::Result run = terminal.Run("/proc/self/exe", {"--child", path});
    double arrayMs = 0, setPixelMs = 0, arrayFractalMs = 0, setPixelFractalMs = 0;
    std::FILE* in = std::fopen(path, "r");
    const bool read = in != nullptr && std::fscanf(in, "%lf %lf %lf %lf", &arrayMs, &setPixelMs,
                                                   &arrayFractalMs, &setPixelFractalMs) == 4;
    if (in != nullptr) {
        std::fclose(in);
    }
    ::unlink(path);
    if (run.timedOut || run.status != 0 || !read) {
        std::fprintf(stderr, "the drawing run failed: status %d\n", run.status);
        return 1;
    }
    const std::size_t lastFrame = run.screen.rfind("\033P");
    const std::size_t lastFrameEnd = run.screen.find("\033\\", lastFrame);
    const std::size_t finalBytes =
        lastFrame == std::string::npos || lastFrameEnd == std::string::npos
            ? 0
            : lastFrameEnd + 2 - lastFrame;
    const int calls = kSide * kSide;
    std::printf("700 x 700 pixels, %d SetPixel calls a round, in a sixel terminal (medians)\n",
                calls);
    std::printf("  stored colours:  array %.2f ms, SetPixel %.2f ms: %.2f x (%.1f ns a call)\n",
                arrayMs, setPixelMs, setPixelMs / arrayMs, setPixelMs * 1e6 / calls);
    std::printf("  fractal drawn:   array %.2f ms, SetPixel %.2f ms: %.2f x (target <= 2 x)\n",
                arrayFractalMs, setPixelFractalMs, setPixelFractalMs / arrayFractalMs);
    std::printf("  bytes sent       %zu for %d rounds of %d calls\n", run.screen.size(),
                kRounds + 3, calls);
    std::printf("  sixel images     %zu (a frame may be several images)\n",
                kurvalina::Occurrences(run.screen, "\033P"));
    std::printf("  final image      %zu bytes\n", finalBytes);
    return 0;
}
