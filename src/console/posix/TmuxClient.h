#ifndef KURVALINA_TMUX_CLIENT_H
#define KURVALINA_TMUX_CLIENT_H

#include <chrono>
#include <optional>
#include <string>

namespace kurvalina {

// `format` as tmux expands it for the client that shows this process's pane: runs
// `tmux display-message -p FORMAT` (the tmux found on PATH), only where TMUX says this process
// runs under tmux, and waits for it at most `timeout`. nullopt where it could not be asked, did
// not answer in time or failed. `format` is the program's own: no outside text goes into the
// command.
std::optional<std::string> AskTmux(const char* format, std::chrono::milliseconds timeout);

} // namespace kurvalina

#endif
