/*
 * Decodes PNG data as RGBA with libpng's simplified API and splits it into separate colour and
 * opacity arrays, for bytes in memory and files alike.
 */
#include "Png.h"

#include <fstream>
#include <iterator>

#include <png.h>

namespace kurvalina {

std::uint32_t RgbImage::At(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

RgbImage ReadPng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    // The size depends on the format set above, four bytes a pixel: a 2 × 3 image takes 24.
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    RgbImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        out.rgb.insert(out.rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
        out.alpha.push_back(rgba[i + 3]);
    }
    return out;
}

// A file that cannot be opened reads as no bytes, which libpng refuses, so the result is the empty
// image.
RgbImage ReadPngFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return ReadPng(std::string(std::istreambuf_iterator<char>(in), {}));
}

} // namespace kurvalina
