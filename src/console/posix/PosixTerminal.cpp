#include "posix/PosixTerminal.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "posix/DescriptorWait.h"
#include "posix/SignalHandlers.h"
#include "posix/TmuxClient.h"
#include "terminal/EscapeSequences.h"

namespace kurvalina {

namespace {

// How long restoring the terminal may wait for it to take output: one that takes none (Ctrl-S in
// a terminal we do not own the input of, a frozen emulator, a stalled link) must not keep a
// signal from ending the program.
constexpr int kRestoreWriteMs = 200;

// tmux answers its clients' commands at once; a busy server may take a little longer.
constexpr auto kTmuxTimeout = std::chrono::milliseconds(1000);

// Ends whatever sequence the terminal was reading when the rest of it was dropped (CAN), and a
// control string where CAN does not end one (ST), so what follows is read as commands.
constexpr std::string_view kCancelSequence = kJoined<kCancel, kStringEnd>;

// Writes what the terminal takes within timeoutMs, retrying short writes; a terminal that went
// away is not an error here. False when not everything was written.
bool WriteWithin(int fd, const char* data, std::size_t size, int timeoutMs) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        return false;
    }
    int left = timeoutMs;
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0) {
            break;
        }
        // Waits in small steps: the time spent is counted without a clock, which is not safe in
        // a signal handler everywhere.
        const int step = std::min(left, 20);
        WaitForDescriptor(fd, POLLOUT, step);
        left -= step;
    }
    ::fcntl(fd, F_SETFL, flags);
    return size == 0;
}

} // namespace

std::unique_ptr<PosixTerminal> PosixTerminal::OpenControlling() {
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
    return std::make_unique<PosixTerminal>(fd);
}

PosixTerminal::PosixTerminal(int fd) : fd_(fd) {}

PosixTerminal::~PosixTerminal() {
    Restore();
    ForgetRestoreTerminal(*this);
    ::close(fd_);
}

bool PosixTerminal::InForeground() const {
    return ::tcgetpgrp(fd_) == ::getpgrp();
}

bool PosixTerminal::Controlling() const {
    return ::tcgetpgrp(fd_) >= 0;
}

bool PosixTerminal::IsStandardInput() const {
    // A session has one controlling terminal. fstat() cannot tell: a descriptor opened through
    // /dev/tty reports that device, not the terminal behind it.
    return ::isatty(STDIN_FILENO) && ::tcgetsid(STDIN_FILENO) == ::getsid(0) &&
           ::tcgetsid(fd_) == ::getsid(0);
}

bool PosixTerminal::IsStandardOutput() const {
    return ::isatty(STDOUT_FILENO) && ::tcgetsid(STDOUT_FILENO) == ::getsid(0) &&
           ::tcgetsid(fd_) == ::getsid(0);
}

bool PosixTerminal::EnterInputMode() {
    if (modeChanged_) {
        return true;
    }
    if (!InForeground() || ::tcgetattr(fd_, &saved_) != 0) {
        return false;
    }
    mode_ = saved_;
    mode_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S is a key while the program reads the keys: output that stopped on it would keep
    // the program from ending, even on a signal.
    mode_.c_iflag &= ~static_cast<tcflag_t>(IXON);
    mode_.c_cc[VMIN] = 1;
    mode_.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &mode_) != 0) {
        return false;
    }
    modeChanged_ = true;
    return true;
}

void PosixTerminal::LeaveInputMode() {
    // As Restore(): no foreground to wait for on a terminal no longer ours.
    if (modeChanged_ && (InForeground() || !Controlling())) {
        if (OurModeInPlace()) {
            ::tcsetattr(fd_, TCSANOW, &saved_);
        }
        modeChanged_ = false;
    }
}

bool PosixTerminal::KeyWaiting() {
    if (input_.KeyWaiting()) {
        return true;
    }
    return InForeground() && EnterInputMode() && WaitForDescriptor(fd_, POLLIN, 0) > 0;
}

void PosixTerminal::Write(std::string_view bytes) {
    const sig_atomic_t stops = stops_;
    while (!bytes.empty() && stops_ == stops) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return; // the terminal is gone; nothing useful can be done about it here
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool PosixTerminal::TakeResized() {
    return TakeWindowResized();
}

bool PosixTerminal::TakeOutputLost() {
    const bool lost = outputLost_ != 0;
    outputLost_ = 0;
    return lost;
}

TerminalCaps PosixTerminal::Query(std::string_view queries, std::chrono::milliseconds timeout) {
    if (!InForeground() || !EnterInputMode()) {
        return {};
    }
    return input_.Query(queries, timeout);
}

bool PosixTerminal::ReadKey(std::string& key, const std::function<void()>& idle) {
    return input_.ReadKey(key, idle);
}

void PosixTerminal::WaitForKey(const std::function<void()>& follow) {
    if (!IsStandardInput()) {
        WaitForStandardInputByte();
        return;
    }
    std::string key;
    ReadKey(key, follow);
}

void WaitForStandardInputByte() {
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
}

TerminalChannel::Read PosixTerminal::ReadBytes(int timeoutMs, char* bytes, std::size_t size,
                                               std::size_t& got) {
    if (!InForeground()) {
        if (!Controlling()) {
            // The session it belonged to is gone (its leader ended while we ignore hang-ups):
            // nobody will type for us, and the wait ends as at a hang-up.
            return Read::Ended;
        }
        return ReadInBackground(bytes, size, got);
    }
    if (!EnterInputMode()) {
        return Read::Ended;
    }
    const int ready = WaitForDescriptor(fd_, POLLIN, timeoutMs);
    if (ready < 0 && errno != EINTR) {
        return Read::Ended;
    }
    if (ready <= 0) {
        TakeModeAgain(); // looked at between waits, not for every byte
        return Read::Nothing;
    }
    ssize_t n = ::read(fd_, bytes, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return Read::Nothing;
    }
    got = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n > 0 ? Read::Bytes : Read::Ended;
}

TerminalChannel::Read PosixTerminal::ReadInBackground(char* bytes, std::size_t size,
                                                      std::size_t& got) {
    // The keys go to the foreground job: reading stops a background job until it is continued,
    // and is tried again then. Where no stop can come (SIGTTIN ignored, or a job no shell
    // controls any more: an orphaned process group) the read fails, and the wait ends as at a
    // hang-up. Not blocking: continued in the foreground, the wait goes on with a timeout.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
        return Read::Ended;
    }
    const ssize_t n = ::read(fd_, bytes, size);
    const int error = errno;
    ::fcntl(fd_, F_SETFL, flags);
    if (n > 0) {
        got = static_cast<std::size_t>(n);
        return Read::Bytes;
    }
    return n < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) ? Read::Nothing
                                                                                : Read::Ended;
}

WindowSize PosixTerminal::Size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) {
        return {};
    }
    return {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
}

std::optional<std::string> PosixTerminal::AskMultiplexerClient(const char* format) {
    return AskTmux(format, kTmuxTimeout);
}

std::vector<FontMapEntry> PosixTerminal::FontMap() const {
    return ReadFontMap(fd_);
}

void PosixTerminal::NoteCursorHidden(bool hidden) {
    changes_.NoteCursorHidden(hidden);
    UpdateRestoreText();
}

void PosixTerminal::NoteTitlePushed() {
    changes_.NoteTitlePushed();
    UpdateRestoreText();
}

void PosixTerminal::NoteTitle(std::string_view title) {
    changes_.NoteTitle(title);
    UpdateRestoreText();
}

void PosixTerminal::NoteColoursSet(std::string_view colours) {
    changes_.NoteColoursSet(colours);
    UpdateRestoreText();
}

void PosixTerminal::NoteWindowChanged(std::string_view request, std::string_view giveBack) {
    changes_.NoteWindowChanged(request, giveBack);
    UpdateRestoreText();
}

void PosixTerminal::NoteWindowCut(std::string_view cut) {
    changes_.NoteWindowCut(cut);
    UpdateRestoreText();
}

void PosixTerminal::NoteWindowTakenByUser() {
    changes_.NoteWindowTakenByUser();
    UpdateRestoreText();
}

void PosixTerminal::UpdateRestoreText() {
    restoreText_.Publish(RestoreText(changes_, SignalSafeText::kCapacity));
    resumeText_.Publish(ResumeText(changes_, SignalSafeText::kCapacity));
}

bool PosixTerminal::MayWrite() const {
    termios modes{};
    return InForeground() || !Controlling() || ::tcgetattr(fd_, &modes) != 0 ||
           (modes.c_lflag & TOSTOP) == 0;
}

void PosixTerminal::Suspend() {
    if (!InForeground()) {
        return; // stopped in the background: the terminal is not ours to give back
    }
    const std::string_view restore = restoreText_.View();
    WriteWithin(fd_, restore.data(), restore.size(), kRestoreWriteMs);
    if (modeChanged_) {
        ::tcsetattr(fd_, TCSANOW, &saved_);
    }
    suspended_ = 1;
    stops_ = stops_ + 1;
}

void PosixTerminal::Resume() {
    if (!InForeground()) {
        return; // continued in the background: taken again once it is in the foreground
    }
    if (modeChanged_) {
        ::tcsetattr(fd_, TCSANOW, &mode_);
    }
    if (suspended_) {
        const std::string_view resume = resumeText_.View();
        WriteWithin(fd_, resume.data(), resume.size(), kRestoreWriteMs);
        suspended_ = 0;
        outputLost_ = 1;
    }
}

bool PosixTerminal::OurModeInPlace() const {
    termios now{};
    return ::tcgetattr(fd_, &now) == 0 && now.c_iflag == mode_.c_iflag &&
           now.c_lflag == mode_.c_lflag && now.c_cc[VMIN] == mode_.c_cc[VMIN] &&
           now.c_cc[VTIME] == mode_.c_cc[VTIME];
}

void PosixTerminal::TakeModeAgain() {
    if (!modeChanged_ || suspended_ || OurModeInPlace()) {
        return;
    }
    modeChanged_ = false;
    EnterInputMode();
}

void PosixTerminal::Restore() {
    const RestoreSignalsHeld held;
    const std::string_view restore = restoreText_.View();
    if (MayWrite() && !WriteWithin(fd_, restore.data(), restore.size(), kRestoreWriteMs)) {
        // The terminal takes no output (a frozen emulator, a stalled link): what it has not read
        // yet is dropped to make room, so it shows the restored state once it reads again.
        ::tcflush(fd_, TCOFLUSH);
        WriteWithin(fd_, kCancelSequence.data(), kCancelSequence.size(), 0);
        WriteWithin(fd_, restore.data(), restore.size(), 0);
    }
    restoreText_.Clear();
    resumeText_.Clear();
    changes_.NoteRestored();
    // A terminal no longer our controlling one has no foreground for us to wait for.
    if (modeChanged_ && (InForeground() || !Controlling())) {
        if (input_.AnswerOutstanding()) {
            // The terminal never answered in time; its late answer must not reach the shell.
            ::tcflush(fd_, TCIFLUSH);
        }
        // What we found may have been another copy's input mode; the one that found the
        // terminal's own mode puts that back, whichever ends last.
        if (OurModeInPlace()) {
            ::tcsetattr(fd_, TCSANOW, &saved_);
        }
        modeChanged_ = false;
    }
}

void PosixTerminal::Leave(std::chrono::milliseconds wait) {
    std::string typed;
    // A terminal no longer our controlling one has no foreground for us to wait for.
    if (modeChanged_ && (InForeground() || !Controlling())) {
        if (input_.AnswerOutstanding()) {
            input_.AwaitAnswer(wait);
        }
        typed = input_.TakeKeys();
    }
    Restore();
    // Typed ahead for the shell: given back in the shell's own mode, so it reads them as typed.
    // Many systems refuse this now; the keys are then lost.
    for (char key : typed) {
        if (::ioctl(fd_, TIOCSTI, &key) != 0) {
            break;
        }
    }
}

} // namespace kurvalina
