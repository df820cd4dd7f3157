#include "posix/OutputTap.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <unistd.h>

#include "posix/DescriptorWait.h"

namespace kurvalina {

namespace {

// Lives as long as the stream.
std::function<void(std::string_view)>* watcher = nullptr;
std::function<void(int)>* failure = nullptr;

// How long a wait for room in a non-blocking descriptor lasts before it looks again.
constexpr int kRoomWaitMs = 100;

// Writes all of it to the descriptor and shows each part that went out.
long Pass(const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDOUT_FILENO, data + done, size - done);
        if (n > 0) {
            if (*watcher) {
                (*watcher)(std::string_view(data + done, static_cast<std::size_t>(n)));
            }
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Shared with a program that made it non-blocking: wait for room, as a write would.
            WaitForDescriptor(STDOUT_FILENO, POLLOUT, kRoomWaitMs);
        } else {
            const int error = n < 0 ? errno : EIO;
            if (*failure) {
                (*failure)(error);
            }
            errno = error;
            return -1;
        }
    }
    return static_cast<long>(size);
}

// Puts the stream in place of standard output, with what watches it.
void Replace(std::FILE* stream, std::function<void(std::string_view)> watch,
             std::function<void(int)> failed) {
    std::fflush(stdout);
    watcher = new std::function<void(std::string_view)>(std::move(watch));
    failure = new std::function<void(int)>(std::move(failed));
    stdout = stream;
}

} // namespace

#if defined(__GLIBC__)

bool TapStandardOutput(std::function<void(std::string_view)> watch,
                       std::function<void(int)> failed) {
    cookie_io_functions_t io{};
    io.write = [](void*, const char* data, std::size_t size) -> ssize_t {
        return Pass(data, size);
    };
    std::FILE* stream = ::fopencookie(nullptr, "w", io);
    if (stream == nullptr) {
        return false;
    }
    Replace(stream, std::move(watch), std::move(failed)); // glibc lets stdout be replaced
    return true;
}

#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)

bool TapStandardOutput(std::function<void(std::string_view)> watch,
                       std::function<void(int)> failed) {
    std::FILE* stream = ::funopen(
        nullptr, nullptr,
        [](void*, const char* data, int size) -> int {
            return static_cast<int>(Pass(data, static_cast<std::size_t>(size)));
        },
        nullptr, nullptr);
    if (stream == nullptr) {
        return false;
    }
    Replace(stream, std::move(watch), std::move(failed));
    return true;
}

#else

bool TapStandardOutput(std::function<void(std::string_view)>, std::function<void(int)>) {
    return false;
}

#endif

} // namespace kurvalina
