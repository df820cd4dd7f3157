#ifndef KURVALINA_TESTS_RUN_PICTURE_H
#define KURVALINA_TESTS_RUN_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace kurvalina {

struct DeviceContext;

// Draws what the run draws, in its order, with the program's own routines into dc; the status
// lines they print are thrown away.
void DrawRun(DeviceContext& dc);

// That picture as 0xRRGGBB pixels, undrawn ones black.
std::vector<std::uint32_t> RunPicture();

// Everything the routines print to standard output while drawing the run's curves.
std::string CaptureStdout(void (*draw)());

} // namespace kurvalina

#endif
