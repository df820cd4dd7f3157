/*
 * Stores a picture as one palette index per pixel, index 0 standing for undrawn, and tracks the
 * rectangle changed since TakeDirty last emptied it. Set and FillRow get their index from IndexOf,
 * which looks in a small cache, then in the palette, and adds the colour if there is room. Reset
 * and Resize change the size, the first dropping the pixels and the second keeping those that
 * still fit. The rectangle helpers and the frame timer's check are here too.
 */
#include "picture/PixelSurface.h"

#include <algorithm>
#include <cstdlib>

namespace kurvalina {

PixelRect PixelRect::Union(const PixelRect& other) const {
    // An empty rectangle must not count, or its corners would stretch the result.
    if (Empty()) {
        return other;
    }
    if (other.Empty()) {
        return *this;
    }
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1),
            std::max(y1, other.y1)};
}

PixelRect PixelRect::Intersect(const PixelRect& other) const {
    PixelRect r{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1),
                std::min(y1, other.y1)};
    return r.Empty() ? PixelRect{} : r;
}

// Grows a rectangle only downwards, so runs must come row by row from the top: {20, 0, 40, 16}
// followed by {20, 16, 40, 32} becomes {20, 0, 40, 32}.
void AddJoinedDown(std::vector<PixelRect>& rects, const PixelRect& run) {
    auto above = std::find_if(rects.begin(), rects.end(), [&](const PixelRect& r) {
        return r.x0 == run.x0 && r.x1 == run.x1 && r.y1 == run.y0;
    });
    if (above != rects.end()) {
        above->y1 = run.y1;
    } else {
        rects.push_back(run);
    }
}

PixelSurface::PixelSurface(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kUndrawn),
      palette_{0} {}

bool PixelSurface::Set(int x, int y, std::uint32_t colour) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) {
        return false;
    }
    pixels_[y * width_ + x] = IndexOf(colour & 0xffffff);
    blank_ = false;
    if (!dirty_.Contains(x, y)) {
        dirty_ = dirty_.Union({x, y, x + 1, y + 1});
    }
    ++writes_;
    return true;
}

// Unlike Set, this checks no bounds: the caller must keep y inside the surface and 0 <= x0 < x1 <=
// width.
void PixelSurface::FillRow(int y, int x0, int x1, std::uint32_t colour) {
    std::uint8_t* row = &pixels_[static_cast<std::size_t>(y) * width_];
    std::fill(row + x0, row + x1, IndexOf(colour & 0xffffff));
    blank_ = false;
    // The dirty area is one rectangle, so a row whose two ends lie inside it lies inside entirely.
    if (!dirty_.Contains(x0, y) || !dirty_.Contains(x1 - 1, y)) {
        dirty_ = dirty_.Union({x0, y, x1, y + 1});
    }
    writes_ += static_cast<std::uint64_t>(x1 - x0);
}

void PixelSurface::Clear() {
    if (!blank_) {
        std::fill(pixels_.begin(), pixels_.end(), kUndrawn);
        blank_ = true;
    }
    dirty_ = {};
}

void PixelSurface::Reset(int width, int height, const PixelSurface& colours) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kUndrawn);
    blank_ = true;
    palette_ = colours.palette_;
    // The cached indices belong to the old palette and would name wrong colours in the new one.
    cachedIndex_.fill(kUndrawn);
    dirty_ = {};
}

void PixelSurface::Resize(int width, int height) {
    std::vector<std::uint8_t> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kUndrawn);
    if (!blank_) {
        const int columns = std::min(width, width_);
        for (int y = 0; y < std::min(height, height_); ++y) {
            std::copy_n(Row(y), columns, &pixels[static_cast<std::size_t>(y) * width]);
        }
    }
    // The old rows lie width_ apart, so the sizes change only after the copy. Palette and cache
    // stay valid, as the indices are kept.
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
    dirty_ = Area();
}

PixelRect PixelSurface::TakeDirty() {
    PixelRect dirty = dirty_;
    dirty_ = {};
    return dirty;
}

std::uint8_t PixelSurface::IndexOf(std::uint32_t colour) {
    // The 32-bit product wraps, and its top 8 bits give a slot from 0 to 255. Colours that share a
    // slot just overwrite each other there and are found again by the search below.
    const std::size_t slot = (colour * 0x9E3779B1u) >> 24; // Fibonacci hashing, top 8 bits
    if (cachedIndex_[slot] != kUndrawn && cachedColour_[slot] == colour) {
        return cachedIndex_[slot];
    }
    // The search skips entry 0, so black that is drawn gets an index of its own, distinct from
    // undrawn.
    auto found = std::find(palette_.begin() + 1, palette_.end(), colour);
    std::size_t index = static_cast<std::size_t>(found - palette_.begin());
    if (found == palette_.end()) {
        if (palette_.size() <= kMaxColours) {
            palette_.push_back(colour);
        } else {
            // The palette is full: the nearest colour already in it stands in.
            auto distance = [colour](std::uint32_t other) {
                int d = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    d += std::abs(int((colour >> shift) & 0xff) - int((other >> shift) & 0xff));
                }
                return d;
            };
            index = 1;
            for (std::size_t i = 2; i < palette_.size(); ++i) {
                if (distance(palette_[i]) < distance(palette_[index])) {
                    index = i;
                }
            }
        }
    }
    cachedColour_[slot] = colour;
    cachedIndex_[slot] = static_cast<std::uint8_t>(index);
    return cachedIndex_[slot];
}

// Only asks; last_ is left as it is.
bool FramePacer::Due(Clock::time_point now) {
    return now - last_ >= interval_;
}

} // namespace kurvalina
