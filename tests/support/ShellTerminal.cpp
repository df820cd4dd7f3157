/*
 * Runs bash on the slave side of a pseudo-terminal while the test plays the terminal on the master
 * side. There is no reader thread: output is collected, and attributes queries are answered, just
 * while ReadFor runs. WaitFor and Settle call it to make progress, and Type falls back on it when
 * a write is refused. All offsets refer to output_, which only grows, so a position from WaitFor
 * stays good for a later search.
 */
#include "ShellTerminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kurvalina {

namespace {

const std::string kAttributesQuery = "\033[c";
const std::string kAttributes = "\033[?63;1;2;4;6;9;15;16;22;28c"; // xterm -ti vt340

// While slow: this much every 10 ms.
constexpr std::size_t kSlowChunk = 64;

} // namespace

ShellTerminal::ShellTerminal() {
    // Rows, columns, then width and height in pixels: 732 by 741, which makes a cell 6 by 13.
    winsize size{57, 122, 122 * 6, 57 * 13};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        return;
    }
    shell_ = ::fork();
    // The child needs a session of its own before it can take the slave as controlling terminal,
    // and bash needs that for job control.
    if (shell_ == 0) {
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        for (int fd = 0; fd < 3; ++fd) {
            ::dup2(slave_, fd);
        }
        ::close(slave_);
        ::close(master_);
        // A plain shell: no start files, a prompt easy to find, no history file.
        ::setenv("PS1", "\\n$ ", 1);
        ::setenv("TERM", "xterm", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1); // its job messages in English
        ::unsetenv("PROMPT_COMMAND");
        ::execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
}

ShellTerminal::~ShellTerminal() {
    if (shell_ > 0) {
        // A hang-up ends the shell, which hangs up its jobs and continues the stopped ones; one
        // that ignores it is killed.
        ::kill(shell_, SIGHUP);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        int raw = 0;
        while (::waitpid(shell_, &raw, WNOHANG) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            // Keeps draining, since a shell blocked on a full terminal could not exit.
            ReadFor(10);
        }
        // If the loop above already reaped the shell, this returns -1 rather than 0 and the kill
        // is skipped.
        if (::waitpid(shell_, &raw, WNOHANG) == 0) {
            ::kill(shell_, SIGKILL);
            ::waitpid(shell_, &raw, 0);
        }
        // Whatever is left in the session (a job that ignores hang-ups) goes too.
        const pid_t group = ::tcgetpgrp(master_);
        if (group > 0 && group != shell_) {
            ::kill(-group, SIGKILL);
        }
    }
    if (slave_ >= 0) {
        ::close(slave_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void ShellTerminal::Type(const std::string& keys) {
    std::size_t done = 0;
    for (int tries = 0; done < keys.size() && tries < 100; ++tries) {
        ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            // The input side is full; reading lets a shell that is stuck writing output get back
            // to its input.
            ReadFor(10);
        }
    }
}

void ShellTerminal::ReadFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        pollfd pfd{master_, POLLIN, 0};
        ::poll(&pfd, 1, 10);
        char buffer[65536];
        // At 64 bytes and a 10 ms pause, slow mode passes at most about 6400 bytes a second.
        ssize_t n = ::read(master_, buffer, slow_ ? kSlowChunk : sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
            if (slow_) {
                ::poll(nullptr, 0, 10); // the link takes no more for now, whatever is waiting
            }
        }
        // Searching the kept output rather than the last read also finds a query split across two
        // reads.
        for (std::size_t at = output_.find(kAttributesQuery, answered_); at != std::string::npos;
             at = output_.find(kAttributesQuery, answered_)) {
            // Moved on before Type, which may call ReadFor again and would otherwise answer the
            // same query twice.
            answered_ = at + kAttributesQuery.size();
            Type(kAttributes);
        }
    } while (std::chrono::steady_clock::now() < end);
}

std::size_t ShellTerminal::WaitFor(const std::string& text, std::size_t from, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // Looked for before the deadline is checked, so text already read is found even with a
        // timeout of 0.
        const std::size_t at = output_.find(text, from);
        if (at != std::string::npos) {
            return at + text.size();
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return std::string::npos;
        }
        ReadFor(10);
    }
}

void ShellTerminal::Settle(int ms) {
    ReadFor(ms);
}

termios ShellTerminal::Modes() const {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    return modes;
}

pid_t ShellTerminal::Foreground() const {
    return ::tcgetpgrp(master_);
}

void ShellTerminal::KillShell() {
    if (shell_ > 0) {
        ::kill(shell_, SIGKILL);
        int raw = 0;
        ::waitpid(shell_, &raw, 0);
        // The reaped pid may be reused, so at 0 the destructor sends it no signal.
        shell_ = 0;
    }
}

} // namespace kurvalina
