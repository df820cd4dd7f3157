#ifndef KURVALINA_DESCRIPTOR_WAIT_H
#define KURVALINA_DESCRIPTOR_WAIT_H

#include <poll.h>

namespace kurvalina {

// Waits at most timeoutMs for the descriptor to be ready for `events` (POLLIN, POLLOUT), as
// poll() does for one descriptor: > 0 ready, 0 the time ran out, -1 with errno set. Every wait of
// the program on its terminal goes through here.
//
// macOS's poll() does not support devices: for a terminal it answers POLLNVAL at once and never
// waits, so a wait through it alone would spin, or leave a blocking read() to wait with no
// timeout. Where poll() refuses an open descriptor so, select() waits instead. Both are
// async-signal-safe: the restore in a signal handler waits through here too.
int WaitForDescriptor(int fd, short events, int timeoutMs);

} // namespace kurvalina

#endif
