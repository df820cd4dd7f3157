#ifndef KURVALINA_TESTS_FAKE_TERMINAL_H
#define KURVALINA_TESTS_FAKE_TERMINAL_H

#include <csignal>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <termios.h>

namespace kurvalina {

// Runs a program on a pseudo-terminal and plays the terminal: answers its queries as configured,
// types at its prompt, and records every byte it sent.
struct FakeTerminal {
    // Answers, sent in one write when the primary device attributes are asked for. Empty: no
    // answer to that query (a terminal that does not know it).
    std::string kittyReply;
    std::string cellSizeReply;
    std::string attributesReply = "\033[?63;1;2;4;6;9;15;16;22;28c"; // xterm -ti vt340
    // 122 × 57 cells of 6 × 13 pixels: room for the 700 × 700 picture.
    winsize size{57, 122, 122 * 6, 57 * 13};
    // Once this text has been seen, each of `typed` is typed in turn, kTypingGapMs apart; empty:
    // type nothing. With signalAtPrompt set, that signal is sent to the program first, and with
    // resizeAtPrompt set (rows > 0) the window takes that size (the program gets SIGWINCH); the
    // typing then starts kTypingGapMs later.
    std::string prompt = "Press any key to continue . . .";
    std::vector<std::string> typed{"x"};
    // The first of `typed` goes in this long after the prompt was seen.
    int typingDelayMs = 0;
    int signalAtPrompt = 0;
    winsize resizeAtPrompt{};
    // Set to be ignored when the program starts, as a shell does for a background job.
    std::vector<int> ignoredSignals;
    // At the prompt the program is stopped, the terminal's modes are put back as they were
    // before the run (as a shell does when a job stops), and the program is continued.
    bool suspendAtPrompt = false;
    // How it is stopped there: SIGSTOP as by a debugger, or SIGTSTP as by Ctrl-Z (which, with no
    // shell around, only tells the program). The modes then are kept before the shell's are put
    // in place.
    int suspendSignal = SIGSTOP;
    static constexpr int kTypingGapMs = 300;
    // Typed as soon as the program has asked its queries (before any answer).
    std::string typedEarly;
    // The answers go out this long after the queries were seen, and later than the program waits
    // for them when it is more than that.
    int answerDelayMs = 0;
    // Sent this much later than the answers above, as over a link that splits them.
    std::string answerRest;
    int answerRestDelayMs = 0;
    // Once this text has been seen, the terminal takes no more output (a frozen emulator, a
    // stalled link); after kStallMs the program gets signalWhenStalled, and the terminal reads
    // again once the program has ended or kStallEndMs have passed.
    std::string stallAfter;
    int signalWhenStalled = 0;
    static constexpr int kStallMs = 500;
    static constexpr int kStallEndMs = 3000;
    // Standard output goes to a pipe instead of the terminal; with slowPipe set, its reader
    // takes kSlowPipeChunk bytes every kSlowPipeGapMs.
    bool stdoutToPipe = false;
    bool slowPipe = false;
    static constexpr int kSlowPipeChunk = 2048;
    static constexpr int kSlowPipeGapMs = 10;
    // Standard output goes to this file instead of the terminal.
    std::string stdoutPath;
    // While the program runs, the window's size changes every this many milliseconds, between
    // `size` and one row less (0: never).
    int resizeEveryMs = 0;
    // The window takes the size the program asks for in cells (CSI 8;rows;columns t), as VTE and
    // mlterm do; the program gets SIGWINCH.
    bool honoursWindowSize = false;
    // Standard output is closed.
    bool stdoutClosed = false;
    // Standard input comes from /dev/null instead of the terminal.
    bool stdinFromNull = false;
    // The program runs in a process group of its own that is not the terminal's foreground
    // group, with TOSTOP set unless told otherwise: a background write or mode change would stop
    // it. A background job that is stopped ends with status kStoppedStatus.
    bool background = false;
    bool tostop = true;
    static constexpr int kStoppedStatus = 200;
    int timeoutMs = 10000;

    struct Result {
        int status = -1; // exit status, or 128 + the signal that ended it
        bool timedOut = false;
        int typedBeforeExit = 0;   // how many of `typed` went in while the program still ran
        int unreadInput = -1;      // bytes typed or answered that the program never read
        double msToPrompt = -1;    // from the start until the prompt had arrived
        double msSignalToEnd = -1; // from signalWhenStalled until the program had ended
        bool wasBlocked = false;   // the program was waiting for the stalled terminal then
        std::size_t stalledAt = std::string::npos; // bytes of `screen` when the terminal stalled
        long peakKb = 0;                           // the program's peak resident memory
        double cpuMs = -1;                         // the program's processor time, user and system
        std::string screen;                        // what reached the terminal
        std::string piped;                         // standard output when stdoutToPipe
        std::string leftForShell; // input the program never read, as the shell gets it
        std::size_t resizedAt = std::string::npos; // bytes of `screen` before the resize
        std::size_t typedAt = std::string::npos;   // bytes of `screen` before the first key
        // Bytes of `screen` when the program had stopped at the prompt, and the modes then.
        std::size_t stoppedAt = std::string::npos;
        termios whileStopped{};
        termios before{}, after{};
    };
    Result Run(const std::string& program, const std::vector<std::string>& args = {}) const;

  private:
    void Stall(pid_t child, int& raw, bool& exited, Result& result) const;
};

// Two sets of terminal modes are the same in every flag and control character.
bool SameModes(const termios& a, const termios& b);

// Runs a program with no controlling terminal, standard input from /dev/null, standard output and
// error to pipes.
struct DetachedRun {
    int status = -1;
    std::string out, err;
};
DetachedRun RunWithoutTerminal(const std::string& program);

} // namespace kurvalina

#endif
