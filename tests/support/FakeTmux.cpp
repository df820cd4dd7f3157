/*
 * Puts a temporary folder in front of PATH, so that a `tmux` script written there is found first,
 * and undoes it on destruction.
 */
#include "FakeTmux.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace kurvalina {

namespace fs = std::filesystem;

FakeTmux::FakeTmux(bool inPane) {
    char pattern[] = "/tmp/kurvalina-tmux-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("no temporary folder for the fake tmux");
    }
    dir_ = pattern;
    const char* path = std::getenv("PATH");
    // An unset PATH is remembered as empty.
    oldPath_ = path != nullptr ? path : "";
    ::setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    if (inPane) {
        ::setenv("TMUX", "/tmp/tmux-0/default,1234,0", 1);
    } else {
        ::unsetenv("TMUX");
    }
}

FakeTmux::~FakeTmux() {
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("TMUX");
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void FakeTmux::Script(const std::string& body) const {
    const fs::path script = dir_ / "tmux";
    // The stream is a temporary, so the script is written and closed before it becomes executable.
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
}

} // namespace kurvalina
