// How the run's output goes out: the writes of its text to standard output (to the terminal and
// to a file, counted with strace); the run's time to the prompt against a program that writes
// the same bytes at once, and against gnuplot; the bytes of the final frame. Repeated, and the
// medians reported.
//
//   kurvalina_write_bench [RUNS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "FakeTerminal.h"
#include "ProcessTrace.h"

using namespace kurvalina;

namespace {

// The same two curves and axes as the program, in the same colours, 700 × 700 on black; then the
// same prompt.
constexpr const char* kGnuplot = "/usr/bin/gnuplot";
constexpr const char* kGnuplotScript =
    "set terminal sixelgd size 700,700 background rgb 'black';"
    "unset key; unset border; unset tics; set margins 0,0,0,0;"
    "set xrange [0:699]; set yrange [699:0]; set samples 700;"
    "set arrow from 0,350 to 699,350 nohead lc rgb 'yellow';"
    "set arrow from 350,0 to 350,699 nohead lc rgb 'magenta';"
    "plot 350 - floor(700 / (2.4 * (1 + exp(5 - x / 70.0))) + 0.5) with dots lc rgb 'white',"
    " floor(sin(x * 2 * pi / 700) * 349 + 350) with dots lc rgb 'white';"
    "unset output; pause -1 'Press any key to continue . . .'";

// The last frame of a run: from the cursor save before its first image to the restore after its
// last one (it is cut into several images around the text).
std::size_t FinalFrameBytes(const std::string& screen) {
    const std::size_t end = screen.rfind("\0338");
    const std::size_t start = screen.rfind("\0337", end);
    return end == std::string::npos || start == std::string::npos ? 0 : end + 2 - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of a / b over the runs made side by side: a busy moment slows both of a pair.
double MedianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        ratios.push_back(a[i] / b[i]);
    }
    return Median(ratios);
}

// Writes to standard output in one run under strace, standard output going where `redirect`
// (a shell redirection, or nothing for the terminal) says.
int CountTextWrites(const std::string& redirect) {
    const std::string log = "/tmp/kurvalina-write-bench." + std::to_string(::getpid());
    FakeTerminal terminal;
    if (!redirect.empty()) {
        terminal.prompt.clear(); // the prompt goes to the file: the key is typed when asked
        terminal.typedEarly = "x";
    }
    FakeTerminal::Result run = terminal.Run(
        "/bin/sh", {"-c", TracingWrites(std::string(KURVALINA_EXE) + " " + redirect, log)});
    const int writes = CountWrites(log, STDOUT_FILENO);
    std::remove(log.c_str());
    return run.status == 0 ? writes : -1;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    std::printf("text written to standard output, writes per run (target <= 8)\n");
    if (CanTraceWrites()) {
        const std::string file = "/tmp/kurvalina-write-bench-out." + std::to_string(::getpid());
        std::printf("  to the terminal  %d\n", CountTextWrites(""));
        std::printf("  to a file        %d\n", CountTextWrites(">" + file));
        std::remove(file.c_str());
    } else {
        std::printf("  (strace not found)\n");
    }

    // Alternated, so that a busy moment of the machine falls on all alike: the program, its bytes
    // written at once by a small C program, the same with the C++ runtime loaded, and gnuplot
    // drawing one sixel plot of the same curves (when it is installed).
    FakeTerminal terminal;
    FakeTerminal floor;
    floor.attributesReply.clear(); // it asks nothing: its bytes only look like questions
    floor.typed = {"\r"};          // its terminal reads whole lines
    FakeTerminal gnuplot;
    gnuplot.typed = {"\r"};
    const bool haveGnuplot = ::access(kGnuplot, X_OK) == 0;
    const std::string bytesFile = "/tmp/kurvalina-write-bench-screen." + std::to_string(::getpid());
    std::vector<double> program, atOnce, atOnceCxx, plotted;
    std::size_t finalFrame = 0;
    for (int i = 0; i < runs; ++i) {
        FakeTerminal::Result run = terminal.Run(KURVALINA_EXE);
        if (run.timedOut || run.status != 0 || run.msToPrompt < 0) {
            std::fprintf(stderr, "run %d failed: status %d\n", i, run.status);
            return 1;
        }
        program.push_back(run.msToPrompt);
        if (i == 0) {
            std::ofstream(bytesFile, std::ios::binary)
                << run.screen.substr(0, run.screen.find(terminal.prompt) + terminal.prompt.size());
            finalFrame = FinalFrameBytes(run.screen);
        }
        run = floor.Run(FLOOR_EXE, {bytesFile});
        if (run.timedOut || run.status != 0 || run.msToPrompt < 0) {
            std::fprintf(stderr, "floor %d failed: status %d\n", i, run.status);
            return 1;
        }
        atOnce.push_back(run.msToPrompt);
        run = floor.Run(CXX_FLOOR_EXE, {bytesFile});
        if (run.timedOut || run.status != 0 || run.msToPrompt < 0) {
            std::fprintf(stderr, "floor with the C++ runtime %d failed: status %d\n", i,
                         run.status);
            return 1;
        }
        atOnceCxx.push_back(run.msToPrompt);
        if (haveGnuplot) {
            run = gnuplot.Run(kGnuplot, {"-e", kGnuplotScript});
            if (run.timedOut || run.status != 0 || run.msToPrompt < 0) {
                std::fprintf(stderr, "gnuplot %d failed: status %d\n", i, run.status);
                return 1;
            }
            plotted.push_back(run.msToPrompt);
        }
    }
    std::remove(bytesFile.c_str());
    const double ours = Median(program), floorMs = Median(atOnce);
    std::printf("time to the prompt, median of %d alternated runs\n", runs);
    std::printf("  the program                   %.1f ms (fastest %.1f)\n", ours,
                *std::min_element(program.begin(), program.end()));
    std::printf("  its bytes in one write (C)    %.1f ms (fastest %.1f)\n", floorMs,
                *std::min_element(atOnce.begin(), atOnce.end()));
    std::printf("  ratio, median of the pairs    %.2f (target <= 1.2; of the medians %.2f)\n",
                MedianRatio(program, atOnce), ours / floorMs);
    std::printf(
        "  the same, C++ runtime loaded  %.1f ms: %.2f of the floor; the program %.2f of it\n",
        Median(atOnceCxx), MedianRatio(atOnceCxx, atOnce), MedianRatio(program, atOnceCxx));
    if (haveGnuplot) {
        const double theirs = Median(plotted);
        std::printf("  gnuplot, one sixel plot       %.1f ms\n", theirs);
        std::printf("  ratio to gnuplot, of pairs    %.2f (target <= 0.2; the floor %.2f)\n",
                    MedianRatio(program, plotted), MedianRatio(atOnce, plotted));
    } else {
        std::printf("  (gnuplot not installed: no comparison)\n");
    }
    std::printf("final sixel frame               %zu bytes (target <= 4096)\n", finalFrame);
    return 0;
}
