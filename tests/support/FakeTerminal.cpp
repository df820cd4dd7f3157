/*
 * Runs a program on a pseudo-terminal while one loop in the parent plays the terminal, then
 * reports how the program ended and what it left behind. Each pass reads output first, since
 * resizes on request, query answers, the stall and the prompt actions are triggered by searching
 * the text gathered so far. Run and Stall share the raw wait status and `exited`: whichever reaps
 * the child sets both, so it is not waited for twice. Once the child is gone, late answers are
 * delivered and the remaining output, modes and unread input are collected. A simpler runner uses
 * pipes and no terminal.
 */
#include "FakeTerminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessTrace.h"

namespace kurvalina {

namespace {

// Folds a wait status into one number as a shell does: exit(3) gives 3, death by SIGKILL (9) gives
// 137. A status that is neither, such as a stop, gives -1.
int StatusOf(int raw) {
    if (WIFEXITED(raw)) {
        return WEXITSTATUS(raw);
    }
    if (WIFSIGNALED(raw)) {
        return 128 + WTERMSIG(raw);
    }
    return -1;
}

// The terminal's input buffer holds a few KB: a longer answer goes in as the program reads it,
// for at most two seconds.
void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (done < text.size() && std::chrono::steady_clock::now() < giveUp) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // The master is non-blocking, so a full input buffer shows up as EAGAIN. Waiting at most
        // 20 ms for room brings the loop back to its time limit even if the program never reads.
        if (n < 0 && errno == EAGAIN) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 20);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Any other error drops the rest of the text without a report to the caller.
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Reads what is available, up to `most` bytes; false once the other side is gone.
// Gives the terminal each text-area size in cells asked for in `screen` since `seen`, the pixels
// kept in proportion.
void TakeWindowSizes(int master, const std::string& screen, std::size_t& seen) {
    static const std::regex request("\033\\[8;([0-9]+);([0-9]+)t");
    std::smatch match;
    // The search resumes at `seen`, so a request already honoured is not applied again on the next
    // pass.
    auto from = screen.cbegin() + static_cast<std::ptrdiff_t>(seen);
    while (std::regex_search(from, screen.cend(), match, request)) {
        winsize now{};
        ::ioctl(master, TIOCGWINSZ, &now);
        winsize next{static_cast<unsigned short>(std::stoi(match[1])),
                     static_cast<unsigned short>(std::stoi(match[2])), 0, 0};
        // Dividing first yields whole pixels per cell: 732 pixels over 122 columns is 6, so 100
        // columns become 600 pixels. With a zero row or column count the pixel sizes stay 0, which
        // also avoids dividing by zero.
        if (now.ws_col > 0 && now.ws_row > 0) {
            next.ws_xpixel = static_cast<unsigned short>(now.ws_xpixel / now.ws_col * next.ws_col);
            next.ws_ypixel = static_cast<unsigned short>(now.ws_ypixel / now.ws_row * next.ws_row);
        }
        ::ioctl(master, TIOCSWINSZ, &next); // the foreground group gets SIGWINCH
        from = match[0].second;
    }
    // A request cut at the end of what arrived so far is searched again with its rest.
    const std::size_t kLongest = 16;
    // The larger of the two positions wins: the end of the last match, so that it is not found
    // twice, or 16 bytes before the end, so that a split request is still whole when its rest
    // arrives.
    seen = std::max(static_cast<std::size_t>(from - screen.cbegin()),
                    screen.size() > kLongest ? screen.size() - kLongest : 0);
}

// Does one read and appends it to `into`. An interrupted read, or a non-blocking descriptor with
// nothing to give, still counts as alive; end of file and other errors return false.
bool Drain(int fd, std::string& into, std::size_t most = 65536) {
    char buffer[65536];
    ssize_t n = ::read(fd, buffer, std::min(most, sizeof buffer));
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

// Replaces the calling process, so it belongs in a forked child. The argument pointers borrow from
// `program` and `args`, which stay alive until execv takes over. If execv fails, _exit(127) ends
// the child with the shell's "command not found" status, without running the exit handlers or
// flushing the stdio buffers copied from the parent.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

} // namespace

// Stops reading the master simply by staying in this function, so the program's output backs up
// until its writes block. If the child ends here it is reaped here, and `raw` and `exited` carry
// that back to Run.
void FakeTerminal::Stall(pid_t child, int& raw, bool& exited, Result& result) const {
    result.stalledAt = result.screen.size();
    ::poll(nullptr, 0, kStallMs);
    // Sampled before the signal goes out, so it describes the program as the stall left it.
    result.wasBlocked = WaitsToWriteTo(child) >= 0;
    if (signalWhenStalled == 0) {
        return;
    }
    ::kill(child, signalWhenStalled);
    const auto sent = std::chrono::steady_clock::now();
    // The child is checked about every 5 ms, so msSignalToEnd can be late by roughly that much. If
    // the time runs out, `exited` stays false and Run goes back to reading.
    while (std::chrono::steady_clock::now() - sent < std::chrono::milliseconds(kStallEndMs)) {
        if (::waitpid(child, &raw, WNOHANG) == child) {
            exited = true;
            result.msSignalToEnd =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                    .count();
            return;
        }
        ::poll(nullptr, 0, 5);
    }
}

FakeTerminal::Result FakeTerminal::Run(const std::string& program,
                                       const std::vector<std::string>& args) const {
    Result result;
    int master = -1, slave = -1;
    winsize ws = size;
    // A failure here returns the default Result, whose status is -1.
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        return result;
    }
    int pipeFds[2] = {-1, -1};
    if (stdoutToPipe && ::pipe(pipeFds) != 0) {
        return result;
    }
    // TOSTOP is set or cleared before the fork, so the program starts under it, and before
    // `before` is recorded, so the later comparison of modes does not see it as a change.
    if (background) {
        termios modes{};
        ::tcgetattr(master, &modes);
        if (tostop) {
            modes.c_lflag |= TOSTOP;
        } else {
            modes.c_lflag &= ~static_cast<tcflag_t>(TOSTOP);
        }
        ::tcsetattr(master, TCSANOW, &modes);
    }
    ::tcgetattr(master, &result.before);

    pid_t child = ::fork();
    // setsid comes first because only a session leader without a controlling terminal can acquire
    // one with TIOCSCTTY.
    if (child == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(stdinFromNull ? null : slave, STDIN_FILENO);
        ::dup2(stdoutToPipe ? pipeFds[1] : slave, STDOUT_FILENO);
        // Comes after the pipe or terminal was put on standard output, so a path overrides both.
        if (!stdoutPath.empty()) {
            const int file = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(file, STDOUT_FILENO);
            ::close(file);
        }
        ::dup2(slave, STDERR_FILENO);
        if (stdoutClosed) {
            ::close(STDOUT_FILENO);
        }
        // Ignored signals stay ignored across execv, unlike handlers, so the program starts with
        // them already set.
        for (int signal : ignoredSignals) {
            ::signal(signal, SIG_IGN);
        }
        // Closes the originals now that the standard descriptors are duplicates. Pipe ends that
        // were not created are -1 and fail the test, as would any descriptor that is itself 0, 1
        // or 2.
        for (int fd : {master, slave, null, pipeFds[0], pipeFds[1]}) {
            if (fd > STDERR_FILENO) {
                ::close(fd);
            }
        }
        // The session leader stays in the foreground group and only supervises; the worker moves
        // to a group of its own and so is in the background. In this mode `child` in the parent is
        // the supervisor, which hands the worker's result on as its own exit status.
        if (background) {
            pid_t worker = ::fork();
            if (worker == 0) {
                ::setpgid(0, 0);
                Exec(program, args);
            }
            // WUNTRACED makes waitpid return on a stop as well as on an end. Without it a worker
            // stopped by SIGTTOU would leave the supervisor waiting until the timeout.
            int raw = 0;
            ::waitpid(worker, &raw, WUNTRACED);
            if (WIFSTOPPED(raw)) {
                ::kill(worker, SIGKILL);
                ::_exit(kStoppedStatus);
            }
            ::_exit(StatusOf(raw));
        }
        Exec(program, args);
    }
    // The terminal side keeps the slave open too, to see what input was left unread at the end.
    if (stdoutToPipe) {
        ::close(pipeFds[1]);
        ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    bool answered = false, exited = false, stalled = false, restAnswered = answerRest.empty();
    // The maximum time point means "query not seen yet". It keeps the answer from being due and
    // also marks that the query still has to be looked for; nextTypingAt does the same for the
    // prompt.
    auto answerAt = std::chrono::steady_clock::time_point::max();
    auto nextPipeRead = start, nextResize = start + std::chrono::milliseconds(resizeEveryMs);
    bool resized = false;
    std::size_t sizeRequestsSeen = 0; // bytes of the screen searched for window sizes
    std::size_t nextTyped = 0;
    auto nextTypingAt = std::chrono::steady_clock::time_point::max();
    int raw = 0;
    while (true) {
        // A slow reader is not woken by the pipe: it reads on its own time.
        pollfd fds[2] = {{master, POLLIN, 0},
                         {stdoutToPipe && !slowPipe ? pipeFds[0] : -1, POLLIN, 0}};
        ::poll(fds, 2, slowPipe || resizeEveryMs > 0 ? 2 : 20);
        bool alive = Drain(master, result.screen);
        const auto now = std::chrono::steady_clock::now();
        // With slowPipe one read of at most 2048 bytes is made per 10 ms, about 200 KB a second,
        // so a fast writer fills the pipe and blocks. Otherwise nextPipeRead stays at the start
        // time and each pass reads.
        if (stdoutToPipe && now >= nextPipeRead) {
            Drain(pipeFds[0], result.piped, slowPipe ? kSlowPipeChunk : 65536);
            if (slowPipe) {
                nextPipeRead = now + std::chrono::milliseconds(kSlowPipeGapMs);
            }
        }
        if (resizeEveryMs > 0 && now >= nextResize) {
            // Alternates between one row less and the full size, for example 56, 57, 56, so each
            // step is a real change of size.
            winsize next = size;
            next.ws_row -= resized ? 0 : 1;
            resized = !resized;
            ::ioctl(master, TIOCSWINSZ, &next); // the foreground group gets SIGWINCH
            nextResize = now + std::chrono::milliseconds(resizeEveryMs);
        }
        if (honoursWindowSize) {
            TakeWindowSizes(master, result.screen, sizeRequestsSeen);
        }
        // The device attributes request sets the clock for all answers. The delay counts from the
        // pass in which it was noticed, and answerAt is set only once.
        if (answerAt == std::chrono::steady_clock::time_point::max() &&
            result.screen.find("\033[c") != std::string::npos) {
            answerAt = now + std::chrono::milliseconds(answerDelayMs);
            if (!typedEarly.empty()) {
                WriteAll(master, typedEarly);
            }
        }
        if (!answered && now >= answerAt) {
            answered = true;
            WriteAll(master, kittyReply + cellSizeReply + attributesReply);
        }
        // The rest is timed from when the first answers were due, and goes out only after them.
        if (answered && !restAnswered &&
            now >= answerAt + std::chrono::milliseconds(answerRestDelayMs)) {
            restAnswered = true;
            WriteAll(master, answerRest);
        }
        if (!stalled && !stallAfter.empty() &&
            result.screen.find(stallAfter) != std::string::npos) {
            stalled = true;
            Stall(child, raw, exited, result);
        }
        const std::string& text = stdoutToPipe ? result.piped : result.screen;
        // Runs once, in the first pass where the prompt is in the text. The prompt is looked for
        // in the pipe when standard output goes there, because the screen then lacks it.
        if (nextTypingAt == std::chrono::steady_clock::time_point::max() && !prompt.empty() &&
            text.find(prompt) != std::string::npos) {
            nextTypingAt = now + std::chrono::milliseconds(typingDelayMs);
            result.msToPrompt = std::chrono::duration<double, std::milli>(now - start).count();
            if (signalAtPrompt != 0) {
                ::kill(child, signalAtPrompt);
                nextTypingAt = now + std::chrono::milliseconds(kTypingGapMs);
            }
            if (resizeAtPrompt.ws_row > 0) {
                // Recorded before the size changes, so screen bytes from this offset on include
                // the whole reaction to the resize.
                result.resizedAt = result.screen.size();
                winsize resized = resizeAtPrompt;
                ::ioctl(master, TIOCSWINSZ, &resized); // the foreground group gets SIGWINCH
                nextTypingAt = now + std::chrono::milliseconds(kTypingGapMs);
            }
            if (suspendAtPrompt) {
                ::kill(child, suspendSignal);
                if (suspendSignal == SIGSTOP) {
                    // Blocks until the kernel reports the stop, so the modes read below are those
                    // of a program that no longer runs. The child is not reaped by this.
                    int stopped = 0;
                    ::waitpid(child, &stopped, WUNTRACED);
                } else {
                    // The program is a session leader here, its group orphaned: it is never
                    // stopped by SIGTSTP, only told.
                    ::poll(nullptr, 0, kTypingGapMs);
                }
                // Takes in what was written before the stop until 50 ms pass in silence, so
                // stoppedAt separates it from what follows SIGCONT. The modes are saved before
                // being overwritten, and put back before the program continues, so that it wakes
                // to the shell's modes.
                pollfd pfd{master, POLLIN, 0};
                while (alive && ::poll(&pfd, 1, 50) > 0) {
                    alive = Drain(master, result.screen);
                }
                result.stoppedAt = result.screen.size();
                ::tcgetattr(master, &result.whileStopped);
                ::tcsetattr(master, TCSANOW, &result.before);
                ::kill(child, SIGCONT);
            }
        }
        if (nextTyped < typed.size() && now >= nextTypingAt) {
            // A last read just before the first key lets typedAt count output that arrived since
            // the start of the pass.
            if (nextTyped == 0) {
                Drain(master, result.screen);
                result.typedAt = result.screen.size();
            }
            WriteAll(master, typed[nextTyped++]);
            nextTypingAt = now + std::chrono::milliseconds(kTypingGapMs);
            if (!exited) {
                result.typedBeforeExit = static_cast<int>(nextTyped);
            }
        }
        rusage usage{};
        // Stall has already reaped the child, so wait4 would fail. In that case peakKb and cpuMs
        // keep their defaults, 0 and -1.
        if (exited) {
            // It ended while the terminal stalled.
        } else if (::wait4(child, &raw, WNOHANG, &usage) == child) {
            result.peakKb = usage.ru_maxrss;
            // Seconds and microseconds both become milliseconds: 1 s and 250000 µs give 1250.
            result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
            exited = true;
        }
        if (exited) {
            // The child is gone: an answer still due arrives, for the shell to read; collect what
            // the terminal still holds, then stop.
            if (!answered && answerAt != std::chrono::steady_clock::time_point::max()) {
                std::this_thread::sleep_until(answerAt);
                WriteAll(master, kittyReply + cellSizeReply + attributesReply);
                answered = true;
            }
            if (answered && !restAnswered) {
                std::this_thread::sleep_until(answerAt +
                                              std::chrono::milliseconds(answerRestDelayMs));
                WriteAll(master, answerRest);
            }
            pollfd pfd{master, POLLIN, 0};
            while (alive && ::poll(&pfd, 1, 50) > 0) {
                alive = Drain(master, result.screen);
            }
            break;
        }
        // Checked after the wait, so a program that ended in this same pass is not reported as
        // timed out. A killed one is reaped here and gets status 137.
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            ::kill(child, SIGKILL);
            ::waitpid(child, &raw, 0);
            break;
        }
    }
    if (stdoutToPipe) {
        // The read end is non-blocking, so an empty pipe looks alive to Drain; 20 ms without data
        // ends the loop even if another process still holds the write end.
        while (Drain(pipeFds[0], result.piped)) {
            pollfd pfd{pipeFds[0], POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0) {
                break;
            }
        }
        ::close(pipeFds[0]);
    }
    ::tcgetattr(master, &result.after);
    ::ioctl(slave, FIONREAD, &result.unreadInput);
    // Read as the shell would get it, all at once: not waiting for a whole line.
    termios raw_input = result.after;
    // Leaving canonical mode makes an unfinished line readable, and VMIN and VTIME of 0 make read
    // return 0 at once when nothing is left, which ends the loop. `after` was captured earlier, so
    // this change does not appear in the result.
    raw_input.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_input.c_cc[VMIN] = 0;
    raw_input.c_cc[VTIME] = 0;
    ::tcsetattr(slave, TCSANOW, &raw_input);
    char left[256];
    ssize_t n;
    while ((n = ::read(slave, left, sizeof left)) > 0) {
        result.leftForShell.append(left, static_cast<std::size_t>(n));
    }
    ::close(slave);
    ::close(master);
    result.status = StatusOf(raw);
    return result;
}

// Compares field by field; line speeds are not part of the comparison.
bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

DetachedRun RunWithoutTerminal(const std::string& program) {
    DetachedRun run;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        return run;
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid(); // no controlling terminal from here on
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (int fd : {null, out[0], out[1], err[0], err[1]}) {
            ::close(fd);
        }
        Exec(program, {});
    }
    ::close(out[1]);
    ::close(err[1]);
    int raw = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms for up to ten seconds; after that the child is killed and its status
    // becomes 137.
    while (::waitpid(child, &raw, WNOHANG) != child) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &raw, 0);
            break;
        }
        ::usleep(5000);
    }
    char buffer[4096];
    ssize_t n;
    // The parent closed its own write ends after the fork; otherwise these reads would never reach
    // end of file.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) {
        run.out.append(buffer, static_cast<std::size_t>(n));
    }
    while ((n = ::read(err[0], buffer, sizeof buffer)) > 0) {
        run.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    ::close(err[0]);
    run.status = StatusOf(raw);
    return run;
}

} // namespace kurvalina
