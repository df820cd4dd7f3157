#ifndef KURVALINA_DEVICE_CONTEXT_H
#define KURVALINA_DEVICE_CONTEXT_H

#include <memory>

#include "PixelSurface.h"
#include "Presenter.h"

// What an HDC points at: the pixels, and what shows them. Without a presenter (no terminal) the
// drawing stays in memory.
struct DeviceContext {
    PixelSurface surface;
    std::unique_ptr<Presenter> presenter;
};

#endif
