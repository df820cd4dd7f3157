#ifndef KURVALINA_TESTS_KITTY_SCREEN_H
#define KURVALINA_TESTS_KITTY_SCREEN_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Png.h"

namespace kurvalina {

// One kitty graphics command (APC G keys ; payload ST) as it was sent.
struct KittyCommand {
    std::map<std::string, std::string> keys;
    std::string payload; // base64, as sent
    std::string Key(const std::string& name) const;
};

// Every kitty graphics command in the output, in order.
std::vector<KittyCommand> KittyCommands(const std::string& output);

// The image one transmission carries: its base64 decoded by coreutils' base64, then PNG (f=100),
// the only format the program sends, through libpng. Empty when any of that fails.
RgbImage DecodeKittyImage(const std::map<std::string, std::string>& keys,
                          const std::string& base64);

// The pixels a kitty terminal would show after the given output: transmissions (a=T, chunks
// joined until m=0) are decoded and placed where the cursor stood (CSI H, ESC 7 / ESC 8
// followed), an image with the id of an earlier one replaces it, and a=d deletes them (d=A/a:
// all, d=I/i: the one with that id). Fully transparent pixels leave what lies below them
// showing. Text is not drawn.
struct KittyScreen {
    static constexpr std::uint32_t kUntouched = 0xFF000000; // no image covers the pixel

    struct Transmission {
        std::map<std::string, std::string> keys; // of its first command
        std::size_t chunks = 0;
        std::size_t bytes = 0; // of all its commands
        int row = 0, column = 0;
        RgbImage image;
    };

    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0xRRGGBB or kUntouched
    std::vector<Transmission> transmissions;
    int deletions = 0;
    bool decodeFailed = false;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

KittyScreen ReplayKitty(const std::string& output, int cellWidth, int cellHeight, int width,
                        int height);

} // namespace kurvalina

#endif
