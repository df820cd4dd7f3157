#include "SixelScreen.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include <unistd.h>

#include "PictureCursor.h"
#include "Png.h"

namespace {

// Register 0 is the black ground. Decoded, undrawn pixels come out black too, so register 0 is
// recoloured to tell the two apart.
constexpr std::string_view kGround = "#0;2;0;0;0";
constexpr std::string_view kMarkedGround = "#0;2;0;100;0";
constexpr std::uint32_t kMarked = 0x00FF00; // a colour the run never draws

RgbImage Decode(std::string sixel) {
    char dir[] = "/tmp/sixelscreenXXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        return {};
    }
    const std::string in = std::string(dir) + "/in.six", out = std::string(dir) + "/out.png";
    std::ofstream(in, std::ios::binary) << sixel;
    const std::string command = "sixel2png -i " + in + " -o " + out + " 2>/dev/null";
    RgbImage image;
    if (std::system(command.c_str()) == 0) {
        image = ReadPngFile(out);
    }
    ::unlink(in.c_str());
    ::unlink(out.c_str());
    ::rmdir(dir);
    return image;
}

} // namespace

SixelScreen ReplaySixel(const std::string& output, int cellWidth, int cellHeight, int width,
                        int height) {
    SixelScreen screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.assign(static_cast<std::size_t>(width) * height, SixelScreen::kUntouched);
    PictureCursor cursor;
    std::size_t i = 0;
    while ((i = output.find('\033', i)) != std::string::npos && i + 1 < output.size()) {
        if (const std::size_t next = cursor.Follow(output, i); next != i) {
            i = next;
            if (next == std::string::npos) {
                break;
            }
            continue;
        }
        if (output[i + 1] != 'P') {
            i += 2;
            continue;
        }
        std::size_t end = output.find("\033\\", i);
        if (end == std::string::npos) {
            break;
        }
        std::string sixel = output.substr(i, end + 2 - i);
        const std::size_t at = i;
        i = end + 2;
        const std::size_t q = sixel.find('q');
        screen.headers.push_back(sixel.substr(2, q - 2));
        screen.sizes.push_back(sixel.size());
        const bool opaque = screen.headers.back().rfind("0;0", 0) == 0;
        if (std::size_t g = sixel.find(kGround); g != std::string::npos) {
            sixel.replace(g, kGround.size(), kMarkedGround);
        }
        RgbImage image = Decode(sixel);
        if (image.width == 0) {
            screen.decodeFailed = true;
            continue;
        }
        screen.placements.push_back({cursor.row, cursor.column, image.width, image.height, at});
        const int left = cursor.column * cellWidth, top = cursor.row * cellHeight;
        for (int y = 0; y < image.height && top + y < height; ++y) {
            for (int x = 0; x < image.width && left + x < width; ++x) {
                std::uint32_t colour = image.At(x, y);
                if (colour == 0 && !opaque) {
                    continue; // transparent
                }
                if (colour == kMarked) {
                    colour = 0;
                }
                screen.pixels[static_cast<std::size_t>(top + y) * width + left + x] = colour;
            }
        }
    }
    return screen;
}
