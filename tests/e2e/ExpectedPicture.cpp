// Writes the picture the run draws, as the program's own routines make it, to a binary PPM file:
// the end-to-end check compares a terminal's screen against it.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "RunPicture.h"
#include "main.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ppm\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint32_t> picture = RunPicture();
    std::vector<unsigned char> rgb;
    rgb.reserve(picture.size() * 3);
    for (const std::uint32_t pixel : picture) {
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", WIN_X_WIDTH, WIN_Y_WIDTH);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
