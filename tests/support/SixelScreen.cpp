/*
 * Rebuilds the picture part of a terminal's screen from recorded output. ReplaySixel goes from one
 * ESC to the next, offering each to a PictureCursor first; what that does not take is either a DCS
 * string, treated as an image, or skipped. Decode hands each image to sixel2png through temporary
 * files, and the result is painted at the cursor's cell over what was there. A failed decode is
 * noted in the result and the replay goes on.
 */
#include "SixelScreen.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

#include "PictureCursor.h"
#include "Png.h"

namespace kurvalina {

namespace {

// Register 0 is the black ground. Decoded, undrawn pixels come out black too, so register 0 is
// recoloured to tell the two apart.
constexpr std::string_view kGround = "#0;2;0;0;0";
// Sixel gives colour parts in percent, so green 100 decodes to 0xFF and matches kMarked.
constexpr std::string_view kMarkedGround = "#0;2;0;100;0";
constexpr std::uint32_t kMarked = 0x00FF00; // a colour the run never draws

// Decodes one image with sixel2png; where it cannot, says why in `why`.
RgbImage Decode(std::string sixel, std::string& why) {
    char dir[] = "/tmp/sixelscreenXXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        why = std::string("no folder for sixel2png's files: ") + std::strerror(errno);
        return {};
    }
    const std::string in = std::string(dir) + "/in.six", out = std::string(dir) + "/out.png";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // command runs.
    std::ofstream(in, std::ios::binary) << sixel;
    const std::string command = "sixel2png -i " + in + " -o " + out + " 2>/dev/null";
    RgbImage image;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        // The shell's status for a command it cannot find.
        why =
            "sixel2png (Debian package libsixel-bin) is not installed, and the tests decode sixel "
            "with it: tools/install-packages installs it";
    } else if (status != 0) {
        why = "sixel2png failed on a sixel image of " + std::to_string(sixel.size()) +
              " bytes (wait status " + std::to_string(status) + ")";
    } else {
        image = ReadPngFile(out);
        // Width 0 is also how ReplaySixel recognises a failure.
        if (image.width == 0) {
            why = "sixel2png wrote no PNG that libpng reads";
        }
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
    // Requiring one more byte after ESC keeps output[i + 1] below in range.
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
        // An image cut off by the end of the output is left out altogether.
        if (end == std::string::npos) {
            break;
        }
        std::string sixel = output.substr(i, end + 2 - i);
        const std::size_t at = i;
        i = end + 2;
        const std::size_t q = sixel.find('q');
        // Skips ESC and P and stops before q: for ESC P0;1;0q, q is at 7 and the header is the 5
        // bytes "0;1;0".
        screen.headers.push_back(sixel.substr(2, q - 2));
        // Taken before the ground is recoloured, which makes the sixel two bytes longer.
        screen.sizes.push_back(sixel.size());
        const bool opaque = screen.headers.back().rfind("0;0", 0) == 0;
        if (std::size_t g = sixel.find(kGround); g != std::string::npos) {
            sixel.replace(g, kGround.size(), kMarkedGround);
        }
        std::string why;
        RgbImage image = Decode(sixel, why);
        // The header and size are already stored but no placement follows, so after a failure the
        // indexes of placements no longer match those of headers.
        if (image.width == 0) {
            if (!screen.decodeFailed) {
                screen.decodeError = why;
            }
            screen.decodeFailed = true;
            continue;
        }
        screen.placements.push_back({cursor.row, cursor.column, image.width, image.height, at});
        // With cells of 6 by 13, row 2 and column 3 give left 18 and top 26. The loops clip at the
        // right and bottom edges.
        const int left = cursor.column * cellWidth, top = cursor.row * cellHeight;
        for (int y = 0; y < image.height && top + y < height; ++y) {
            for (int x = 0; x < image.width && left + x < width; ++x) {
                std::uint32_t colour = image.At(x, y);
                // Black here means undrawn, as drawn ground arrives as kMarked and is turned back
                // to 0 below. An opaque image paints its undrawn pixels black too.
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

} // namespace kurvalina
