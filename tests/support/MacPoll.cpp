// Loaded with LD_PRELOAD, makes poll() answer as macOS's does for terminal devices: at once, with
// POLLNVAL, never waiting. It acts in the program under test alone; every other process that
// inherits it (the test runner, a shell, stty) keeps the real poll().
#include <cstring>

#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace {

using PollFunction = int (*)(pollfd*, nfds_t, int);
PollFunction realPoll = nullptr;
bool acting = false;

// Looked up before main, never in a signal handler.
__attribute__((constructor)) void Start() {
    realPoll = reinterpret_cast<PollFunction>(::dlsym(RTLD_NEXT, "poll"));
    acting = std::strcmp(program_invocation_short_name, "kurvalina") == 0;
}

} // namespace

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
    if (!acting) {
        return realPoll(fds, count, timeout);
    }
    int refused = 0;
    for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].fd >= 0 && ::isatty(fds[i].fd)) {
            ++refused;
        }
    }
    if (refused == 0) {
        return realPoll(fds, count, timeout);
    }
    // The others are looked at without waiting, as a poll() that returns at once would.
    const int saved = errno;
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
        fds[i].revents = 0;
        if (fds[i].fd >= 0 && ::isatty(fds[i].fd)) {
            fds[i].revents = POLLNVAL;
        } else if (fds[i].fd >= 0) {
            realPoll(&fds[i], 1, 0);
        }
        ready += fds[i].revents != 0 ? 1 : 0;
    }
    errno = saved;
    return ready;
}
