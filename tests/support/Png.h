#ifndef KURVALINA_TESTS_PNG_H
#define KURVALINA_TESTS_PNG_H

#include <cstdint>
#include <string>
#include <vector>

namespace kurvalina {

// An RGB picture read with libpng: pixel (x, y) is rgb[3 * (y * width + x)] …, its opacity
// alpha[y * width + x] (no alpha: every pixel opaque).
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> alpha;
    std::uint32_t At(int x, int y) const; // 0xRRGGBB
    int Alpha(int x, int y) const {
        return alpha.empty() ? 255 : alpha[static_cast<std::size_t>(y) * width + x];
    }
};

// Empty image when the data is not a PNG libpng can read.
RgbImage ReadPng(const std::string& bytes);
RgbImage ReadPngFile(const std::string& path);

} // namespace kurvalina

#endif
