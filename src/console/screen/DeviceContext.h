#ifndef KURVALINA_DEVICE_CONTEXT_H
#define KURVALINA_DEVICE_CONTEXT_H

#include <memory>

#include "picture/PixelSurface.h"
#include "picture/Presenter.h"

namespace kurvalina {

// What an HDC points at: the pixels, and what shows them. Without a presenter (no terminal) the
// drawing stays in memory.
struct DeviceContext {
    PixelSurface surface;
    std::unique_ptr<Presenter> presenter;
};

} // namespace kurvalina

#endif
