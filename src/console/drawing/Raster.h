#ifndef KURVALINA_RASTER_H
#define KURVALINA_RASTER_H

#include <cstdint>
#include <vector>

#include "picture/PixelSurface.h"

namespace kurvalina {

// Which pixels GDI's lines, rectangles, ellipses and polygons cover, as runs of pixels per row.
// Coordinates are pixel indices (a pixel's centre lies at its index). Every function clips to
// `clip` before it loops, so a shape far larger than the surface costs only the surface's rows.

struct RasterPoint {
    std::int64_t x = 0, y = 0;
};

// Receives [x0, x1) on row y, already inside the clip.
class SpanSink {
  public:
    virtual void Span(int y, int x0, int x1) = 0;

  protected:
    ~SpanSink() = default;
};

// A one-pixel line from a up to b, b itself left out. Along the longer axis every pixel gets
// one; across it the pixel nearest the exact line, an exact half going to the lower index.
void LineSpans(RasterPoint a, RasterPoint b, const PixelRect& clip, SpanSink& sink);

// A line `width` pixels wide with round ends: the pixels whose centres lie within half the width
// of the segment from a to b, both ends included.
void WideLineSpans(RasterPoint a, RasterPoint b, int width, const PixelRect& clip, SpanSink& sink);

// Alternate (even-odd) fill: on each row y, the pixels whose centres lie between the 1st and 2nd,
// 3rd and 4th, ... crossings of the edges (an edge counts from its top end to just above its
// bottom end; a pixel exactly on a left crossing is in, on a right crossing out).
void PolygonSpans(const std::vector<RasterPoint>& points, const PixelRect& clip, SpanSink& sink);

// An axis-aligned box by its corner pixels, both included: left <= right, top <= bottom.
struct RasterBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The outline of a rectangle drawn with a pen `width` pixels wide over the box's edge pixels
// (a wide pen from width / 2 before each edge pixel to (width - 1) / 2 after it, the four outer
// corner pixels left out), and the inside left for the brush.
void RectangleSpans(const RasterBox& box, int width, const PixelRect& clip, SpanSink& outline,
                    SpanSink& inside);

// The ellipse inscribed in the box: its pixels split into the outline (those with a neighbour
// left, right, above or below outside it) and the inside. A pen wider than one pixel widens the
// outline across the box's edge as for a rectangle.
void EllipseSpans(const RasterBox& box, int width, const PixelRect& clip, SpanSink& outline,
                  SpanSink& inside);

} // namespace kurvalina

#endif
