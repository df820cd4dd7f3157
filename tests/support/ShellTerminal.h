#ifndef KURVALINA_TESTS_SHELL_TERMINAL_H
#define KURVALINA_TESTS_SHELL_TERMINAL_H

#include <string>

#include <sys/types.h>
#include <termios.h>

namespace kurvalina {

// An interactive bash with job control on a pseudo-terminal, played as a sixel terminal: what a
// user types goes in, every primary device attributes query is answered, and the output is kept.
// Everything it started is ended with it.
class ShellTerminal {
  public:
    ShellTerminal();
    ~ShellTerminal();
    ShellTerminal(const ShellTerminal&) = delete;
    ShellTerminal& operator=(const ShellTerminal&) = delete;

    bool Started() const { return shell_ > 0; }
    void Type(const std::string& keys);
    // Reads until `text` has come after `from` (an offset into Output()), for at most timeoutMs.
    // The offset just past it, or npos.
    std::size_t WaitFor(const std::string& text, std::size_t from, int timeoutMs = 5000);
    // Reads whatever comes for this long.
    void Settle(int ms);
    // While slow, output is read a little at a time, as over a slow link.
    void SetSlow(bool slow) { slow_ = slow; }
    const std::string& Output() const { return output_; }
    termios Modes() const;
    // The terminal's foreground process group.
    pid_t Foreground() const;
    // The shell, the session's leader, is killed; its jobs are left to themselves.
    void KillShell();

    static constexpr const char* kPrompt = "\n$ ";

  private:
    void ReadFor(int ms);

    int master_ = -1, slave_ = -1;
    pid_t shell_ = -1;
    bool slow_ = false;
    std::size_t answered_ = 0; // queries answered so far
    std::string output_;
};

} // namespace kurvalina

#endif
