#ifndef KURVALINA_TESTS_RUN_PICTURE_H
#define KURVALINA_TESTS_RUN_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

// The picture the run draws, taken from the program's own routines drawing into memory: the
// status lines they print are thrown away. Pixels are 0xRRGGBB, undrawn ones black.
std::vector<std::uint32_t> RunPicture();

// Everything the routines print to standard output while drawing the run's curves.
std::string CaptureStdout(void (*draw)());

#endif
