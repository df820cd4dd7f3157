#ifndef KURVALINA_OUTPUT_TAP_H
#define KURVALINA_OUTPUT_TAP_H

#include <functional>
#include <string_view>

namespace kurvalina {

// Puts a tap on standard output: what the program prints still goes to its descriptor, in the
// same few large writes and every byte of them (a write cut short by a signal or a full pipe goes
// on), and each write is shown to `watch`, where given, once it has gone out. A write that fails
// for good calls `failed` with the system's error number; where that returns, the stream's write
// fails. False (and nothing changed) where the C library offers no way to do it.
bool TapStandardOutput(std::function<void(std::string_view)> watch,
                       std::function<void(int error)> failed);

} // namespace kurvalina

#endif
