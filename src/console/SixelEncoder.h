#ifndef KURVALINA_SIXEL_ENCODER_H
#define KURVALINA_SIXEL_ENCODER_H

#include <array>
#include <string>
#include <vector>

#include "PixelSurface.h"

// Turns an area of the surface into one sixel image (DCS q … ST), colour register n holding
// palette entry n. Undrawn pixels stay transparent, except where the caller asks for black.
class SixelEncoder {
  public:
    struct Options {
        // P2=0: the terminal first paints the whole raster area with register 0 (black). Otherwise
        // pixels that are not sent keep what the screen showed (P2=1).
        bool opaque = false;
        // Per surface row, how far from the left the black ground is already on screen. Undrawn
        // pixels of the area right of that are sent black. Null: undrawn is always transparent.
        const std::vector<int>* groundShown = nullptr;
    };

    // Appends the image of `area` to out.
    void Encode(const PixelSurface& surface, PixelRect area, const Options& options,
                std::string& out);

  private:
    // Six rows' worth of pixels of one colour, one sixel character each, and where they lie.
    std::vector<std::uint8_t> bands_;
    std::array<int, 256> first_{};
    std::array<int, 256> last_{};
};

#endif
