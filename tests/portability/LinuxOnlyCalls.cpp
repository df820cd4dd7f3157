// Not built: what tools/check-portable-calls must find (the pipe2 call) and must leave alone (a
// comment naming epoll_wait, glibc's own branch).
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int OpenPipe(int ends[2]) {
    return ::pipe2(ends, O_CLOEXEC);
}

std::FILE* Stream(cookie_io_functions_t io) {
#if defined(__GLIBC__)
    return ::fopencookie(nullptr, "w", io);
#else
    return nullptr;
#endif
}
