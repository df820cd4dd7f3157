// The whole run in a window of one row, where no picture fits, against the same run in a window
// with room for the whole picture: processor time and time to the pause prompt, for a sixel and a
// kitty terminal. Repeated, and the medians reported. Goal: at most twice the normal run's time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FakeTerminal.h"

using namespace kurvalina;

namespace {

struct Medians {
    double cpuMs, promptMs;
};

bool Measure(FakeTerminal& terminal, int runs, Medians& medians) {
    std::vector<double> cpu, prompt;
    for (int i = 0; i < runs; ++i) {
        const FakeTerminal::Result run = terminal.Run(KURVALINA_EXE);
        if (run.timedOut || run.status != 0 || run.cpuMs < 0 || run.msToPrompt < 0) {
            std::fprintf(stderr, "run %d failed: status %d\n", i, run.status);
            return false;
        }
        cpu.push_back(run.cpuMs);
        prompt.push_back(run.msToPrompt);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(prompt.begin(), prompt.end());
    medians = {cpu[cpu.size() / 2], prompt[prompt.size() / 2]};
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const winsize normal{57, 122, 122 * 6, 57 * 13};
    const winsize oneRow{1, 122, 122 * 6, 13};
    std::printf("whole run, one-row window against a normal one (%d runs, medians)\n", runs);
    for (const bool kitty : {false, true}) {
        FakeTerminal terminal;
        if (kitty) {
            terminal.kittyReply = "\033_Gi=31;OK\033\\";
            terminal.attributesReply = "\033[?62;c";
        }
        Medians big{}, small{};
        terminal.size = normal;
        if (!Measure(terminal, runs, big)) {
            return 1;
        }
        terminal.size = oneRow;
        if (!Measure(terminal, runs, small)) {
            return 1;
        }
        const double ratio = small.cpuMs / std::max(big.cpuMs, 1.0);
        std::printf("  %-5s  CPU %6.1f ms normal, %6.1f ms one row: %.2fx (goal <= 2x)%s\n",
                    kitty ? "kitty" : "sixel", big.cpuMs, small.cpuMs, ratio,
                    ratio <= 2 ? "" : "  MISSED");
        std::printf("         prompt after %6.1f ms normal, %6.1f ms one row\n", big.promptMs,
                    small.promptMs);
    }
    return 0;
}
