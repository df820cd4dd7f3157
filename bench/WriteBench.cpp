// How the run's output goes out: the writes of its text to standard output (to the terminal and
// to a file, counted with strace), and the run's time to the prompt against a program that writes
// the same bytes at once. Repeated, and the medians reported.
//
//   kurvalina_write_bench [RUNS]
//   kurvalina_write_bench --replay FILE   (the comparison program: FILE in one write, then a key)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "FakeTerminal.h"
#include "ProcessTrace.h"

namespace {

int Replay(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        return 1;
    }
    char key;
    return ::read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    if (argc == 3 && std::string(argv[1]) == "--replay") {
        return Replay(argv[2]);
    }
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

    FakeTerminal terminal;
    std::vector<double> program, replay;
    const std::string bytesFile = "/tmp/kurvalina-write-bench-screen." + std::to_string(::getpid());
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
        }
    }
    FakeTerminal writer;
    writer.attributesReply.clear(); // it asks nothing: its bytes only look like questions
    writer.typed = {"\r"};          // its terminal reads whole lines
    for (int i = 0; i < runs; ++i) {
        FakeTerminal::Result run = writer.Run(argv[0], {"--replay", bytesFile});
        if (run.timedOut || run.status != 0 || run.msToPrompt < 0) {
            std::fprintf(stderr, "replay %d failed: status %d\n", i, run.status);
            return 1;
        }
        replay.push_back(run.msToPrompt);
    }
    std::remove(bytesFile.c_str());
    const double ours = Median(program), atOnce = Median(replay);
    std::printf("time to the prompt, median of %d runs\n", runs);
    std::printf("  the program             %.1f ms\n", ours);
    std::printf("  its bytes in one write  %.1f ms\n", atOnce);
    std::printf("  ratio                   %.2f (target <= 1.2)\n", ours / atOnce);
    return 0;
}
