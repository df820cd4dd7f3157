#include "posix/SignalHandlers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>

#include "posix/PosixTerminal.h"

namespace kurvalina {

namespace {

PosixTerminal* restoreTerminal = nullptr;
bool catchStops = false; // SIGTSTP was not ignored at the start
volatile sig_atomic_t resized = 0;

// SIGPIPE too: a reader that stops early (`| head`) ends the program as usual, quietly.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

sigset_t EndingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

void OnEndingSignal(int signal) {
    if (restoreTerminal != nullptr) {
        restoreTerminal->Restore();
    }
    // The handler is gone already (SA_RESETHAND): delivered on return, the signal ends the
    // program as it would have.
    std::raise(signal);
}

// Ctrl-Z: the terminal goes back to the shell as found, then the program stops as it would have.
void OnStop(int) {
    const int saved = errno;
    if (restoreTerminal != nullptr) {
        restoreTerminal->Suspend();
    }
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    // The stop comes here, once the signal is let through. A job no shell controls any more (an
    // orphaned process group) is never stopped: it takes the terminal again at once.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    if (restoreTerminal != nullptr) {
        restoreTerminal->Resume();
    }
    errno = saved;
}

// Giving the terminal back and taking it again is not cut into by an ending signal, which would
// restore it halfway through.
void CatchStops() {
    struct sigaction action {};
    action.sa_handler = OnStop;
    action.sa_mask = EndingSignals();
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &action, nullptr);
}

// Continued, after a stop or not: in the foreground the terminal is taken again (the shell has
// put its own input mode in place meanwhile), and the next stop is caught again.
void OnContinue(int) {
    const int saved = errno;
    if (restoreTerminal != nullptr) {
        restoreTerminal->Resume();
    }
    if (catchStops) {
        CatchStops();
    }
    errno = saved;
}

void OnResize(int) {
    resized = 1;
}

void OnExit() {
    std::fflush(stdout);
    if (restoreTerminal != nullptr) {
        restoreTerminal->Leave(kLateAnswerWait);
    }
}

} // namespace

RestoreSignalsHeld::RestoreSignalsHeld() {
    sigset_t held = EndingSignals();
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

RestoreSignalsHeld::~RestoreSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void InstallRestoreHandlers(PosixTerminal& terminal, bool signals, bool hangup) {
    restoreTerminal = &terminal;
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    std::atexit(OnExit);
    if (!signals) {
        return;
    }
    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    // A second signal waits for the restore under way, then ends the program: the restore is
    // neither cut in two nor sent twice. So does a stop, or a continue that would take the
    // terminal again halfway.
    ending.sa_mask = EndingSignals();
    sigaddset(&ending.sa_mask, SIGTSTP);
    sigaddset(&ending.sa_mask, SIGCONT);
    ending.sa_flags = SA_RESETHAND;
    for (int signal : kEndingSignals) {
        if (signal == SIGHUP && !hangup) {
            continue;
        }
        struct sigaction before {};
        // A shell starts background jobs with SIGINT and SIGQUIT ignored, nohup SIGHUP: they
        // stay ignored. A SIGPIPE ignored turns into a failed write.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &ending, nullptr);
    }
    // To interrupt a wait, which then looks at the window's new size: waits (poll) end on it
    // even so, while a write in progress goes on instead of failing.
    struct sigaction resize {};
    resize.sa_handler = OnResize;
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &resize, nullptr);
    struct sigaction resume {};
    resume.sa_handler = OnContinue;
    resume.sa_mask = EndingSignals();
    resume.sa_flags = SA_RESTART;
    ::sigaction(SIGCONT, &resume, nullptr);
    struct sigaction stop {};
    if (::sigaction(SIGTSTP, nullptr, &stop) == 0 && stop.sa_handler != SIG_IGN) {
        catchStops = true;
        CatchStops();
    }
}

void ForgetRestoreTerminal(const PosixTerminal& terminal) {
    if (restoreTerminal == &terminal) {
        restoreTerminal = nullptr;
    }
}

bool TakeWindowResized() {
    const bool changed = resized != 0;
    resized = 0;
    return changed;
}

} // namespace kurvalina
