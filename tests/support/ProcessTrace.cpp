#include "ProcessTrace.h"

#include <cstdio>
#include <fstream>

#include <sys/syscall.h>
#include <unistd.h>

namespace kurvalina {

int WaitsToWriteTo(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return -1;
    }
    long call = -1;
    unsigned long fd = 0;
    const bool read = std::fscanf(file, "%ld %lx", &call, &fd) == 2;
    std::fclose(file);
    return read && call == SYS_write ? static_cast<int>(fd) : -1;
}

bool IsStopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // The state follows the command's name, which may hold anything but ends with ')'.
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && line.compare(name, 3, ") T") == 0;
}

namespace {

const std::string kStrace = "/usr/bin/strace";

} // namespace

bool CanTraceWrites() {
    return ::access(kStrace.c_str(), X_OK) == 0;
}

std::string TracingWrites(const std::string& command, const std::string& log) {
    // LeakSanitizer cannot run under ptrace and fails the program at exit in a sanitizer build.
    return "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec " + kStrace +
           " -qq -e trace=write -o " + log + " " + command;
}

int CountWrites(const std::string& log, int fd) {
    const std::string call = "write(" + std::to_string(fd) + ",";
    std::ifstream in(log);
    std::string line;
    int writes = 0;
    while (std::getline(in, line)) {
        writes += line.rfind(call, 0) == 0 ? 1 : 0;
    }
    return writes;
}

} // namespace kurvalina
