#ifndef KURVALINA_PAINTER_H
#define KURVALINA_PAINTER_H

#include <cstdint>
#include <vector>

#include "drawing/DrawingObjects.h"
#include "drawing/Raster.h"
#include "picture/PixelSurface.h"

namespace kurvalina {

// What a device context draws with (its pen, brush, the colours of DC_PEN and DC_BRUSH, the
// current position and, in a memory context, its bitmap), and GDI's drawing onto a surface.
class Painter {
  public:
    // The black pen, the white brush and, for a memory context, the 1 × 1 stock bitmap, as a new
    // context of Win32's holds them.
    explicit Painter(bool memory);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // SelectObject for a pen or brush: the one it replaces.
    DrawingObject* Select(DrawingObject& object);
    // SelectObject for a bitmap, `owner` being the context: the one it replaces, or null when
    // this is no memory context or the bitmap is in another one.
    BitmapObject* SelectBitmap(BitmapObject& bitmap, const void* owner);
    // The memory context's bitmap; null for a window's.
    BitmapObject* Bitmap() const { return bitmap_; }

    std::uint32_t dcPenColour = 0;
    std::uint32_t dcBrushColour = 0xffffff;
    RasterPoint position;

    void LineTo(PixelSurface& target, RasterPoint to);
    void Polyline(PixelSurface& target, const std::vector<RasterPoint>& points);
    // The corners as given, in either order.
    void Rectangle(PixelSurface& target, RasterPoint a, RasterPoint b);
    void Ellipse(PixelSurface& target, RasterPoint a, RasterPoint b);
    void Polygon(PixelSurface& target, const std::vector<RasterPoint>& points);

  private:
    bool PenDraws() const { return !pen_->null; }
    std::uint32_t PenColour() const { return pen_->followsDc ? dcPenColour : pen_->colour; }
    bool BrushFills() const { return !brush_->null; }
    std::uint32_t BrushColour() const { return brush_->followsDc ? dcBrushColour : brush_->colour; }
    void Stroke(PixelSurface& target, RasterPoint a, RasterPoint b);

    PenObject* pen_;
    BrushObject* brush_;
    BitmapObject* bitmap_ = nullptr;
};

// FillRect: [left, right) × [top, bottom); a side given the wrong way round covers
// [right + 1, left + 1), as GDI does.
void FillBox(PixelSurface& target, std::int64_t left, std::int64_t top, std::int64_t right,
             std::int64_t bottom, std::uint32_t colour);
// FrameRect: the one-pixel border of [left, right) × [top, bottom); nothing when a side is given
// the wrong way round or is empty.
void FrameBox(PixelSurface& target, std::int64_t left, std::int64_t top, std::int64_t right,
              std::int64_t bottom, std::uint32_t colour);
// BitBlt's SRCCOPY: width × height pixels from (sx, sy) of `source` to (dx, dy) of `target`, cut
// to both surfaces. The area of `target` written, empty for none.
PixelRect CopyPixels(PixelSurface& target, int dx, int dy, int width, int height,
                     const PixelSurface& source, int sx, int sy);

} // namespace kurvalina

#endif
