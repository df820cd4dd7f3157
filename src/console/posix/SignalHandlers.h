#ifndef KURVALINA_SIGNAL_HANDLERS_H
#define KURVALINA_SIGNAL_HANDLERS_H

#include <csignal>

namespace kurvalina {

class PosixTerminal;

// Restores the terminal at exit and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (which then end
// the program as they would have; one ignored at the start stays ignored), gives it back while the
// program is stopped (SIGTSTP) and takes it again when continued, and lets a change of the
// window's size end a wait for a key early. Job control works as for any program: in the
// background it is stopped when it reads the terminal, and when it writes where tostop is set.
// While one of those signals restores the terminal, the others wait: it is restored once, whole.
// Without `signals` only the restore at exit is installed, and no signal handler; without
// `hangup`, SIGHUP is left as the program has it.
void InstallRestoreHandlers(PosixTerminal& terminal, bool signals, bool hangup);
// The terminal is going away: the handlers leave it alone from now on.
void ForgetRestoreTerminal(const PosixTerminal& terminal);
// True once after the window's size changed (SIGWINCH, once the handlers are installed).
bool TakeWindowResized();

// Holds back the signals that restore the terminal, or give it back, while it lives: what the
// program is restoring itself no handler restores again halfway. Safe in a signal handler.
class RestoreSignalsHeld {
  public:
    RestoreSignalsHeld();
    ~RestoreSignalsHeld();
    RestoreSignalsHeld(const RestoreSignalsHeld&) = delete;
    RestoreSignalsHeld& operator=(const RestoreSignalsHeld&) = delete;

  private:
    sigset_t before_{};
};

} // namespace kurvalina

#endif
