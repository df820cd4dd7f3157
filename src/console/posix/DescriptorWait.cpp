/*
 * Waits with poll() first and turns to select() only when poll() answers POLLNVAL for a descriptor
 * that fcntl() shows to be open.
 */
#include "posix/DescriptorWait.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/select.h>

namespace kurvalina {

namespace {

int SelectFor(int fd, short events, int timeoutMs) {
    // FD_SET on a number this large would write outside the fd_set.
    if (fd >= FD_SETSIZE) {
        // select() cannot name it: the wait still takes its time, and finds nothing.
        ::poll(nullptr, 0, timeoutMs);
        return 0;
    }
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    if (events & POLLIN) {
        FD_SET(fd, &readable);
    }
    if (events & POLLOUT) {
        FD_SET(fd, &writable);
    }
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000. A negative timeout passes
    // null instead, which waits without limit.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(fd + 1, &readable, &writable, nullptr, timeoutMs < 0 ? nullptr : &timeout);
}

} // namespace

int WaitForDescriptor(int fd, short events, int timeoutMs) {
    pollfd pfd{fd, events, 0};
    const int ready = ::poll(&pfd, 1, timeoutMs);
    if (ready == 1 && (pfd.revents & POLLNVAL)) {
        if (::fcntl(fd, F_GETFD) < 0) {
            errno = EBADF;
            return -1; // really not open
        }
        return SelectFor(fd, events, timeoutMs);
    }
    return ready;
}

} // namespace kurvalina
