// The whole run on a pseudo-terminal that answers like a sixel terminal, up to the pause prompt:
// wall time, bytes and frames sent, peak memory. Repeated, and the median reported.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FakeTerminal.h"
#include "Sequences.h"

using namespace kurvalina;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    FakeTerminal terminal;
    std::vector<double> ms;
    FakeTerminal::Result last;
    for (int i = 0; i < runs; ++i) {
        last = terminal.Run(KURVALINA_EXE);
        if (last.timedOut || last.status != 0 || last.msToPrompt < 0) {
            std::fprintf(stderr, "run %d failed: status %d\n", i, last.status);
            return 1;
        }
        ms.push_back(last.msToPrompt);
    }
    std::sort(ms.begin(), ms.end());
    const std::size_t lastFrame = last.screen.rfind("\033P");
    const std::size_t lastFrameEnd = last.screen.find("\033\\", lastFrame);
    std::printf("whole run to the pause prompt (sixel terminal, %d runs)\n", runs);
    std::printf("  wall time      median %.1f ms, min %.1f ms, max %.1f ms (target <= 30 ms)\n",
                ms[ms.size() / 2], ms.front(), ms.back());
    std::printf("  bytes sent     %zu\n", last.screen.size());
    // A frame is split into several images around the text.
    std::printf("  sixel images   %zu\n", Occurrences(last.screen, "\033P"));
    std::printf("  last image     %zu bytes\n", lastFrameEnd + 2 - lastFrame);
    std::printf("  peak memory    %ld KiB\n", last.peakKb);
    return 0;
}
