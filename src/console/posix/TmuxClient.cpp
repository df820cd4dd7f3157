#include "posix/TmuxClient.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "posix/DescriptorWait.h"

extern char** environ;

namespace kurvalina {

namespace {

// More than any answer needs; the rest is left unread.
constexpr std::size_t kMaxAnswer = 4096;

} // namespace

std::optional<std::string> AskTmux(const char* format, std::chrono::milliseconds timeout) {
    const char* tmux = std::getenv("TMUX");
    if (tmux == nullptr || *tmux == '\0') {
        return std::nullopt;
    }
    int out[2];
    // pipe2() would set close-on-exec at once, but macOS has none; the program has no other
    // thread that could start a process in between.
    if (::pipe(out) != 0) {
        return std::nullopt;
    }
    ::fcntl(out[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(out[1], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing of the terminal: tmux must neither read keys meant for us nor write on the screen.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "tmux";
    char command[] = "display-message";
    char print[] = "-p";
    std::string formatCopy(format);
    char* argv[] = {program, command, print, formatCopy.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return std::nullopt;
    }

    std::string answer;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended && answer.size() < kMaxAnswer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        const int ready = WaitForDescriptor(out[0], POLLIN, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ended = true;
        } else {
            answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(out[0]);

    // It ends right after its answer; one that does not by the deadline is ended.
    int status = 0;
    pid_t done = 0;
    while (ended && std::chrono::steady_clock::now() < deadline) {
        done = ::waitpid(pid, &status, WNOHANG);
        if (done > 0 || (done < 0 && errno != EINTR)) {
            break;
        }
        done = 0;
        ::usleep(2000);
    }
    if (done == 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return answer;
}

} // namespace kurvalina
