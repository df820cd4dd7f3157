#ifndef KURVALINA_DEVICE_CONTEXT_H
#define KURVALINA_DEVICE_CONTEXT_H

#include <memory>
#include <utility>

#include "drawing/Painter.h"
#include "picture/PixelSurface.h"
#include "picture/Presenter.h"

namespace kurvalina {

// What an HDC points at: the pixels, and what shows them. Without a presenter (no terminal) the
// drawing stays in memory. A memory context (CreateCompatibleDC) draws into its bitmap instead.
struct DeviceContext {
    DeviceContext() = default;
    // A window's surface of that size.
    explicit DeviceContext(PixelSurface pixels) : surface(std::move(pixels)) {}
    // A memory context, which draws into its bitmap.
    struct Memory {};
    explicit DeviceContext(Memory) : surface(0, 0), painter(true) {}

    PixelSurface surface;
    std::unique_ptr<Presenter> presenter;
    Painter painter{false}; // pen, brush, position, and a memory context's bitmap

    // Where drawing lands: the bitmap of a memory context, the window's surface otherwise.
    PixelSurface& Target() {
        return painter.Bitmap() != nullptr ? painter.Bitmap()->pixels : surface;
    }
};

} // namespace kurvalina

#endif
