#ifndef KURVALINA_TESTS_PNG_H
#define KURVALINA_TESTS_PNG_H

#include <cstdint>
#include <string>
#include <vector>

// An RGB picture read with libpng: pixel (x, y) is rgb[3 * (y * width + x)] …
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t At(int x, int y) const; // 0xRRGGBB
};

// Empty image when the data is not a PNG libpng can read.
RgbImage ReadPng(const std::string& bytes);
RgbImage ReadPngFile(const std::string& path);

#endif
