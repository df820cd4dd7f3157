/*
 * Swaps stdout for a C library stream whose writer hands the bytes to the descriptor, then shows
 * the watcher what was taken. The stream is created before anything else changes, so a failure
 * leaves stdout as it was. Both variants write through Pass and share its one watcher.
 */
#include "OutputTap.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include <unistd.h>

namespace {

std::function<void(std::string_view)>* watcher = nullptr; // lives as long as the stream

// Writes what it can to the descriptor and shows the part that went out.
long Pass(const char* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::write(STDOUT_FILENO, data, size);
    } while (n < 0 && errno == EINTR);
    // After a short write only the first n bytes are shown, so the watcher never counts text the
    // descriptor did not take.
    if (n > 0 && watcher != nullptr) {
        (*watcher)(std::string_view(data, static_cast<std::size_t>(n)));
    }
    return n;
}

} // namespace

#if defined(__GLIBC__)

bool TapStandardOutput(std::function<void(std::string_view)> watch) {
    cookie_io_functions_t io{};
    io.write = [](void*, const char* data, std::size_t size) -> ssize_t {
        return Pass(data, size);
    };
    std::FILE* stream = ::fopencookie(nullptr, "w", io);
    if (stream == nullptr) {
        return false;
    }
    // Text buffered in the old stream must leave before the swap, or it would come out after newer
    // text.
    std::fflush(stdout);
    watcher = new std::function<void(std::string_view)>(std::move(watch));
    stdout = stream; // glibc lets the standard streams be replaced
    return true;
}

#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)

bool TapStandardOutput(std::function<void(std::string_view)> watch) {
    std::FILE* stream = ::funopen(
        nullptr, nullptr,
        [](void*, const char* data, int size) -> int {
            return static_cast<int>(Pass(data, static_cast<std::size_t>(size)));
        },
        nullptr, nullptr);
    if (stream == nullptr) {
        return false;
    }
    std::fflush(stdout);
    watcher = new std::function<void(std::string_view)>(std::move(watch));
    stdout = stream;
    return true;
}

#else

bool TapStandardOutput(std::function<void(std::string_view)>) {
    // Without a stream hook, stdout stays untouched and the watcher is never called.
    return false;
}

#endif
