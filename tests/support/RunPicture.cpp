/*
 * Runs the program's drawing routines on an in-memory device context and turns the surface they
 * leave into pixels. The global hDC is set before the drawing, and its surface is moved out before
 * the context is released. What the routines print goes to a temporary file meanwhile.
 */
#include "RunPicture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include <unistd.h>

#include "main.h"
#include "screen/DeviceContext.h"

namespace kurvalina {

std::string CaptureStdout(void (*draw)()) {
    // Text already buffered must go to the real output, not into the file.
    std::fflush(stdout);
    char path[] = "/tmp/kurvalina-stdoutXXXXXX";
    const int file = ::mkstemp(path);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file, STDOUT_FILENO);
    draw();
    // Without this, text still buffered would come out after descriptor 1 is pointed back.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(file);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ::unlink(path);
    return text;
}

void DrawRun(DeviceContext& dc) {
    // A surface in memory, handed out as the program's is: the library takes no other handle.
    hDC = GetDC(nullptr);
    CaptureStdout([] {
        KreuzZeichnen();
        Kurvalina(-5, 5, -1.2f, 1.2f);
        FunktionSinus();
    });
    dc.surface = std::move(hDC->surface);
    ReleaseDC(nullptr, hDC);
    hDC = nullptr;
}

std::vector<std::uint32_t> RunPicture() {
    DeviceContext dc;
    DrawRun(dc);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(WIN_X_WIDTH) * WIN_Y_WIDTH);
    for (int y = 0; y < WIN_Y_WIDTH; ++y) {
        for (int x = 0; x < WIN_X_WIDTH; ++x) {
            // Palette colours are 0x00BBGGRR, so red and blue change places: 0x00FFFF becomes
            // 0xFFFF00.
            const std::uint32_t bgr = dc.surface.Palette()[dc.surface.IndexAt(x, y)];
            picture[static_cast<std::size_t>(y) * WIN_X_WIDTH + x] =
                ((bgr & 0xff) << 16) | (bgr & 0xff00) | ((bgr >> 16) & 0xff);
        }
    }
    return picture;
}

} // namespace kurvalina
