#include "picture/KittyEncoder.h"

namespace kurvalina {

// The Windows build has neither libpng nor zlib, and no Windows host shows kitty graphics: its
// pictures are never encoded this way (the Windows console's profile allows no kitty graphics), so
// nothing is compressed.
void KittyEncoder::Encode(const PixelSurface&, PixelRect, std::string&,
                          const std::vector<PixelRect>&, KittyLayer) {
    payload_.clear();
}

} // namespace kurvalina
