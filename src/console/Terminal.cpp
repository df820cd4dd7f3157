#include "Terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A key's escape sequence arrives in one piece; a lone Esc is known by nothing following it.
constexpr int kEscapeWaitMs = 50;

Terminal* restoreTerminal = nullptr;

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the terminal is gone; nothing useful can be done about it here
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OnEndingSignal(int signal) {
    if (restoreTerminal != nullptr) {
        restoreTerminal->Restore();
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal); // delivered on return, ending the program as the signal would have
}

void OnExit() {
    std::fflush(stdout);
    if (restoreTerminal != nullptr) {
        restoreTerminal->Restore();
    }
}

} // namespace

std::unique_ptr<Terminal> Terminal::OpenControlling() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return nullptr;
    }
    if (fd <= STDERR_FILENO) {
        // A standard stream was closed and the terminal took its number: text meant for that
        // stream must not end up on the terminal, so the terminal moves out of the way.
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        ::close(fd);
        if (moved < 0) {
            return nullptr;
        }
        fd = moved;
    }
    return std::make_unique<Terminal>(fd);
}

Terminal::Terminal(int fd) : fd_(fd) {}

Terminal::~Terminal() {
    Restore();
    if (restoreTerminal == this) {
        restoreTerminal = nullptr;
    }
    ::close(fd_);
}

bool Terminal::InForeground() const {
    return ::tcgetpgrp(fd_) == ::getpgrp();
}

bool Terminal::IsStandardInput() const {
    // A session has one controlling terminal. fstat() cannot tell: a descriptor opened through
    // /dev/tty reports that device, not the terminal behind it.
    return ::isatty(STDIN_FILENO) && ::tcgetsid(STDIN_FILENO) == ::getsid(0) &&
           ::tcgetsid(fd_) == ::getsid(0);
}

bool Terminal::EnterInputMode() {
    if (modeChanged_) {
        return true;
    }
    if (!InForeground() || ::tcgetattr(fd_, &saved_) != 0) {
        return false;
    }
    termios mode = saved_;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &mode) != 0) {
        return false;
    }
    modeChanged_ = true;
    return true;
}

void Terminal::Write(std::string_view bytes) {
    WriteAll(fd_, bytes.data(), bytes.size());
}

TerminalCaps Terminal::Query(std::string_view queries, std::chrono::milliseconds timeout) {
    if (!InForeground() || !EnterInputMode()) {
        return {};
    }
    caps_ = {};
    Write(queries);
    replyOutstanding_ = true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!caps_.answered) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()) + 1)) {
            break;
        }
    }
    if (caps_.answered) {
        replyOutstanding_ = false;
    }
    return caps_;
}

bool Terminal::ReadKey(std::string& key) {
    while (keys_.empty()) {
        if (!InForeground() || !EnterInputMode()) {
            return false; // the keys go to the foreground job; waiting would never end
        }
        std::vector<std::string> keys;
        if (reader_.Pending()) {
            if (!ReadSome(kEscapeWaitMs)) {
                return false;
            }
            if (reader_.Pending() && keys_.empty()) {
                // Still unfinished after the pause: it was typed, not sent by the terminal.
                reader_.Flush(keys);
                keys_.insert(keys_.end(), keys.begin(), keys.end());
            }
        } else if (!ReadSome(-1)) {
            return false;
        }
    }
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

bool Terminal::ReadSome(int timeoutMs) {
    pollfd pfd{fd_, POLLIN, 0};
    int ready = ::poll(&pfd, 1, timeoutMs);
    if (ready < 0) {
        return errno == EINTR;
    }
    if (ready == 0) {
        return true;
    }
    char buffer[4096];
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return true;
    }
    if (n <= 0) {
        return false;
    }
    std::vector<std::string> keys;
    reader_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), caps_, keys);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    if (caps_.answered) {
        replyOutstanding_ = false;
    }
    return true;
}

WindowSize Terminal::Size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) {
        return {};
    }
    return {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

void Terminal::NoteCursorHidden(bool hidden) {
    cursorHidden_ = hidden;
    UpdateRestoreText();
}

void Terminal::NoteTitlePushed() {
    titlePushed_ = true;
    UpdateRestoreText();
}

void Terminal::UpdateRestoreText() {
    std::string text;
    if (cursorHidden_) {
        // While pictures are drawn, one may be cut off by a signal: end its string and its
        // colours first, so the rest is read as commands and the shell gets plain text.
        text += "\033\\\033[0m\033[?25h";
    }
    if (titlePushed_) {
        text += "\033[23;0t"; // back to the title we found
    }
    std::memcpy(restoreBytes_.data(), text.data(), text.size());
    restoreSize_ = text.size();
}

void Terminal::Restore() {
    WriteAll(fd_, restoreBytes_.data(), restoreSize_);
    restoreSize_ = 0;
    cursorHidden_ = false;
    titlePushed_ = false;
    if (modeChanged_) {
        if (replyOutstanding_) {
            // The terminal never answered in time; its late answer must not reach the shell.
            ::tcflush(fd_, TCIFLUSH);
        }
        ::tcsetattr(fd_, TCSANOW, &saved_);
        modeChanged_ = false;
    }
}

void InstallRestoreHandlers(Terminal& terminal) {
    restoreTerminal = &terminal;
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::atexit(OnExit);
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ::sigaction(signal, &action, nullptr);
    }
    // Drawing from the background is allowed and never stops the program; writing to a closed
    // pipe just fails instead of killing it with the terminal still changed.
    std::signal(SIGTTOU, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}
