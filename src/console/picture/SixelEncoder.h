#ifndef KURVALINA_SIXEL_ENCODER_H
#define KURVALINA_SIXEL_ENCODER_H

#include <string>
#include <vector>

#include "picture/PixelSurface.h"

namespace kurvalina {

// Turns an area of a picture into one sixel image (DCS q … ST), colour register n holding palette
// entry n. Every pixel of the area is painted, the undrawn ones black: terminals fill the
// background of an image each in their own way (register 0, their own background, the text's, or
// nothing), so only pixels painted explicitly are sure to be black everywhere. Each band of six
// rows is painted black whole first, then its colours over it, which costs a few bytes a band
// where painting black around every drawn pixel would double the image. The colours share passes
// over the band where they lie in different columns.
class SixelEncoder {
  public:
    // Appends the image of `area` to out.
    void Encode(const PixelSurface& surface, PixelRect area, std::string& out);

  private:
    // What a pass paints in one column of a band: a colour and its sixel bits (none: 0).
    struct Paint {
        std::uint8_t colour = 0;
        std::uint8_t bits = 0;
        bool operator==(const Paint&) const = default;
    };
    // Adds a drawn pixel to the passes over the band; returns the pass it went to.
    int Join(int column, int width, Paint pixel);

    // The passes over the current band, one row of columns each.
    std::vector<Paint> passes_;
};

} // namespace kurvalina

#endif
