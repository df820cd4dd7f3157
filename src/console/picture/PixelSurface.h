#ifndef KURVALINA_PIXEL_SURFACE_H
#define KURVALINA_PIXEL_SURFACE_H

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace kurvalina {

// A rectangle of pixels, [x0, x1) × [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    int Width() const { return Empty() ? 0 : x1 - x0; }
    int Height() const { return Empty() ? 0 : y1 - y0; }
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    PixelRect Union(const PixelRect& other) const;
    PixelRect Intersect(const PixelRect& other) const;
    bool operator==(const PixelRect&) const = default;
};

// A picture's size in pixels.
struct PixelSize {
    int width = 0, height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelSize&) const = default;
};

// Adds a row's run to rects, or grows down over it the one right above it with the same columns:
// a few rectangles for a shape made of rows. Only a few are expected, so the search is linear.
void AddJoinedDown(std::vector<PixelRect>& rects, const PixelRect& run);

// The window's client area in memory: each pixel holds an index into a small palette of the
// colours drawn so far (0 = never drawn), so a frame is encoded from one byte per pixel. The
// drawing surface is as large as the window's client area; others hold the picture fitted to the
// terminal's window.
class PixelSurface {
  public:
    // The client area where nothing tells another: the size the surface has always had.
    static constexpr int kDefaultWidth = 700;
    static constexpr int kDefaultHeight = 700;
    static constexpr std::uint8_t kUndrawn = 0;
    static constexpr int kMaxColours = 255;

    PixelSurface() : PixelSurface(kDefaultWidth, kDefaultHeight) {}
    PixelSurface(int width, int height);

    // Stores a 0x00BBGGRR colour; false (and nothing stored) outside the surface.
    bool Set(int x, int y, std::uint32_t colour);
    // Stores a colour in [x0, x1) of row y, which the caller has kept inside the surface: a
    // shape's run costs one palette look-up.
    void FillRow(int y, int x0, int x1, std::uint32_t colour);
    // Every pixel back to undrawn, nothing dirty. A surface with nothing drawn since it was made
    // or cleared is not filled again: its memory is untouched.
    void Clear();

    // A blank surface of another size with the palette of `colours`, for pictures made from it.
    void Reset(int width, int height, const PixelSurface& colours);
    // Another size, as the window's client area takes it: the pixels where both sizes overlap
    // stay, and all of it counts as changed.
    void Resize(int width, int height);

    // Nothing drawn since it was made or cleared.
    bool Blank() const { return blank_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelSize Size() const { return {width_, height_}; }
    PixelRect Area() const { return {0, 0, width_, height_}; }
    std::uint8_t IndexAt(int x, int y) const { return pixels_[y * width_ + x]; }
    const std::uint8_t* Row(int y) const { return &pixels_[y * width_]; }
    std::uint8_t* MutableRow(int y) {
        blank_ = false;
        return &pixels_[y * width_];
    }
    // palette()[i] is the colour of index i; entry 0 stands for undrawn and is black.
    const std::vector<std::uint32_t>& Palette() const { return palette_; }

    // The area changed since the last call.
    PixelRect TakeDirty();
    // Something changed since the last TakeDirty().
    bool Dirty() const { return !dirty_.Empty(); }
    std::uint64_t Writes() const { return writes_; }

  private:
    std::uint8_t IndexOf(std::uint32_t colour);

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    bool blank_ = true; // every pixel undrawn
    std::vector<std::uint32_t> palette_;
    // The indices of colours looked up lately, by a hash of the colour: a drawing of many
    // colours (a fractal, a gradient) finds its index without searching the palette.
    static constexpr int kCachedColours = 256;
    std::array<std::uint32_t, kCachedColours> cachedColour_{};
    std::array<std::uint8_t, kCachedColours> cachedIndex_{}; // kUndrawn: nothing cached
    PixelRect dirty_;
    std::uint64_t writes_ = 0;
};

// Lets a frame through at most once per interval, so a slow terminal link is not flooded while
// the curves are drawn.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;
    explicit FramePacer(Clock::duration interval) : interval_(interval) {}
    // True when a frame may be sent at `now`; the caller then sends it.
    bool Due(Clock::time_point now);
    void Sent(Clock::time_point now) { last_ = now; }

  private:
    Clock::duration interval_;
    Clock::time_point last_{};
};

} // namespace kurvalina

#endif
