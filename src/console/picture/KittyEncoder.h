#ifndef KURVALINA_KITTY_ENCODER_H
#define KURVALINA_KITTY_ENCODER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/PixelSurface.h"

namespace kurvalina {

// Where an image lies. Over the text (z=0), undrawn pixels and holes fully transparent: the black
// cells below show through them while the program runs, and the text the shell writes over the
// picture once it is done. Some terminals paint a cell's background opaque over an image under
// the text, and kitty leaves pieces of old frames on screen where such an image scrolls. Under
// the text (z=-1), every pixel opaque, undrawn ones and holes black: text is drawn over it, and
// the image is its own black ground.
enum class KittyLayer { OverText, UnderText };

// Turns an area of the surface into kitty graphics commands (APC G … ST) that transmit it as one
// image and place it at the cursor without moving the cursor and with no reply from the terminal.
// Every image has the same id and placement id, so each one replaces the last in place.
class KittyEncoder {
  public:
    static constexpr int kImageId = 1732; // any id but the one the capability query uses
    static constexpr int kPlacementId = 1;
    // The most base64 bytes the terminal accepts in one command.
    static constexpr std::size_t kChunkSize = 4096;

    // Appends the commands for `area` as an indexed PNG as small as the palette allows (f=100),
    // undrawn in `holes` (surface coordinates); nothing when it is empty or cannot be compressed.
    void Encode(const PixelSurface& surface, PixelRect area, std::string& out,
                const std::vector<PixelRect>& holes = {}, KittyLayer layer = KittyLayer::OverText);
    // The compressed image of the last Encode, before base64.
    const std::string& Payload() const { return payload_; }

  private:
    bool WritePng(const PixelSurface& surface, PixelRect area, const std::vector<PixelRect>& holes,
                  KittyLayer layer);

    std::string payload_;
    std::vector<std::uint8_t> pixels_; // copies of the area's rows that holes cross
};

// Standard base64 with padding, appended to out.
void AppendBase64(std::string_view bytes, std::string& out);

} // namespace kurvalina

#endif
