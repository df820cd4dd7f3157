#ifndef KURVALINA_TESTS_PROCESS_TRACE_H
#define KURVALINA_TESTS_PROCESS_TRACE_H

#include <string>

#include <sys/types.h>

namespace kurvalina {

// Looking at a program from outside: what it waits in now, and what strace saw it write.

// The descriptor the process sleeps writing to, from /proc; -1 when it is not in a write.
int WaitsToWriteTo(pid_t pid);
// Stopped (by SIGSTOP or a stop signal), from /proc.
bool IsStopped(pid_t pid);

// strace is at hand.
bool CanTraceWrites();
// The shell command that runs `command` under strace, its writes logged to `log`.
std::string TracingWrites(const std::string& command, const std::string& log);
// How many writes to descriptor `fd` that log holds.
int CountWrites(const std::string& log, int fd);

} // namespace kurvalina

#endif
