#ifndef KURVALINA_TESTS_SIXEL_SCREEN_H
#define KURVALINA_TESTS_SIXEL_SCREEN_H

#include <cstdint>
#include <string>
#include <vector>

namespace kurvalina {

// The pixels a sixel terminal would show after the given output, as far as pictures go: each
// sixel image is decoded with libsixel's sixel2png and laid where the cursor stood, honouring
// transparency (P2=1) and the painted raster area (P2=0); the colour painted last wins. Text is
// not drawn.
struct SixelScreen {
    static constexpr std::uint32_t kUntouched = 0xFF000000; // no picture ever covered the pixel

    // Where an image was placed (the cursor's cell) and its size in pixels, as decoded.
    struct Placement {
        int row = 0, column = 0, width = 0, height = 0;
        std::size_t at = 0; // where its DCS starts in the output
    };

    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB or kUntouched
    std::vector<std::string> headers;  // each image's DCS parameters, e.g. "0;1;0"
    std::vector<std::size_t> sizes;    // each image's length in bytes
    std::vector<Placement> placements;
    bool decodeFailed = false;
    std::string decodeError; // why the first image that failed could not be decoded

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

SixelScreen ReplaySixel(const std::string& output, int cellWidth, int cellHeight, int width,
                        int height);

} // namespace kurvalina

#endif
