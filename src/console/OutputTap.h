#ifndef KURVALINA_OUTPUT_TAP_H
#define KURVALINA_OUTPUT_TAP_H

#include <functional>
#include <string_view>

// Puts a tap on standard output: what the program prints still goes to its descriptor, in the
// same few large writes, and each write is shown to `watch` once it has gone out. False (and
// nothing changed) where the C library offers no way to do it.
bool TapStandardOutput(std::function<void(std::string_view)> watch);

#endif
