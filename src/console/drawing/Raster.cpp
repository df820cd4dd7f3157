#include "drawing/Raster.h"

#include <algorithm>
#include <cmath>

namespace kurvalina {

namespace {

// Deltas of int coordinates reach 2^32, so a delta times a step needs more than 64 bits.
__extension__ typedef __int128 Wide;

// Division rounding towards minus infinity, for any signs (d != 0).
Wide FloorDiv(Wide n, Wide d) {
    Wide q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) {
        --q;
    }
    return q;
}

std::int64_t CeilDiv(Wide n, Wide d) {
    return static_cast<std::int64_t>(-FloorDiv(-n, d));
}

// A run on row y, cut to the clip; nothing when it misses.
void ClippedSpan(std::int64_t y, std::int64_t x0, std::int64_t x1, const PixelRect& clip,
                 SpanSink& sink) {
    if (y < clip.y0 || y >= clip.y1) {
        return;
    }
    x0 = std::max<std::int64_t>(x0, clip.x0);
    x1 = std::min<std::int64_t>(x1, clip.x1);
    if (x0 < x1) {
        sink.Span(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
    }
}

// The steps i in [0, count) whose position start + direction * i lies in [low, high).
void StepsInside(std::int64_t start, int direction, std::int64_t count, std::int64_t low,
                 std::int64_t high, std::int64_t& first, std::int64_t& end) {
    if (direction > 0) {
        first = std::max<std::int64_t>(0, low - start);
        end = std::min<std::int64_t>(count, high - start);
    } else {
        first = std::max<std::int64_t>(0, start - (high - 1));
        end = std::min<std::int64_t>(count, start - low + 1);
    }
}

// The ellipse inscribed in a box, row by row: GDI's ellipse lies a little inside its box. Radii
// of half the box's sides less 0.09 pixel gave GDI's own pixels (under Wine) for seven boxes in
// ten from 5 x 5 to 21 x 21 (the rest 1.4 pixels apart on average), and the plus of a 3 x 3 box;
// no other inset did better on both. Columns [x0, x1) of row y; empty outside.
struct EllipseRows {
    double cx, cy, a, b;

    explicit EllipseRows(const RasterBox& box)
        : cx((box.left + box.right + 1) / 2.0), cy((box.top + box.bottom + 1) / 2.0),
          a((box.right - box.left + 1) / 2.0 - 0.09), b((box.bottom - box.top + 1) / 2.0 - 0.09) {}

    void Row(std::int64_t y, std::int64_t& x0, std::int64_t& x1) const {
        const double dy = static_cast<double>(y) + 0.5 - cy;
        if (a <= 0 || b <= 0 || std::fabs(dy) > b) {
            x0 = x1 = 0;
            return;
        }
        const double half = a * std::sqrt(1.0 - (dy / b) * (dy / b));
        x0 = static_cast<std::int64_t>(std::ceil(cx - half - 0.5));
        x1 = static_cast<std::int64_t>(std::floor(cx + half - 0.5)) + 1;
        if (x1 < x0) {
            x1 = x0;
        }
    }
};

} // namespace

// ceil((minor * 2i - major) / 2major) for i = first, first + 1, ...: the offset across the line
// at each step, carried from step to step once the first is divided out.
class AcrossSteps {
  public:
    AcrossSteps(std::int64_t minor, std::int64_t major, std::int64_t first)
        : step_(2 * minor), divisor_(2 * major) {
        const Wide numerator = Wide(2) * minor * first - major;
        offset_ = CeilDiv(numerator, divisor_);
        rest_ = static_cast<std::int64_t>(numerator - Wide(offset_) * divisor_); // (-d, 0]
    }
    std::int64_t Offset() const { return offset_; }
    void Next() {
        rest_ += step_;
        if (rest_ > 0) {
            rest_ -= divisor_;
            ++offset_;
        } else if (rest_ <= -divisor_) {
            rest_ += divisor_;
            --offset_;
        }
    }

  private:
    std::int64_t step_, divisor_;
    std::int64_t offset_ = 0, rest_ = 0;
};

void LineSpans(RasterPoint a, RasterPoint b, const PixelRect& clip, SpanSink& sink) {
    const std::int64_t dx = b.x - a.x;
    const std::int64_t dy = b.y - a.y;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0) {
        return;
    }
    // Across the longer axis: offset = ceil(minor * i / major - 1/2), exact halves rounding down.
    if (adx >= ady) {
        const int sx = dx > 0 ? 1 : -1;
        std::int64_t first = 0, end = 0;
        StepsInside(a.x, sx, adx, clip.x0, clip.x1, first, end);
        if (first >= end) {
            return;
        }
        // Pixels of a row come one after the other: they go as one run.
        AcrossSteps across(dy, adx, first);
        std::int64_t runY = a.y + across.Offset(), runFrom = a.x + sx * first, runTo = runFrom;
        for (std::int64_t i = first + 1; i < end; ++i) {
            across.Next();
            const std::int64_t y = a.y + across.Offset();
            const std::int64_t x = a.x + sx * i;
            if (y != runY) {
                ClippedSpan(runY, std::min(runFrom, runTo), std::max(runFrom, runTo) + 1, clip,
                            sink);
                runY = y;
                runFrom = x;
            }
            runTo = x;
        }
        ClippedSpan(runY, std::min(runFrom, runTo), std::max(runFrom, runTo) + 1, clip, sink);
    } else {
        const int sy = dy > 0 ? 1 : -1;
        std::int64_t first = 0, end = 0;
        StepsInside(a.y, sy, ady, clip.y0, clip.y1, first, end);
        if (first >= end) {
            return;
        }
        AcrossSteps across(dx, ady, first);
        for (std::int64_t i = first; i < end; ++i, across.Next()) {
            const std::int64_t x = a.x + across.Offset();
            ClippedSpan(a.y + sy * i, x, x + 1, clip, sink);
        }
    }
}

void WideLineSpans(RasterPoint a, RasterPoint b, int width, const PixelRect& clip, SpanSink& sink) {
    // Within half the width, less half a pixel: a pen 3 wide keeps a diagonal neighbour of an end
    // out, as GDI's round ends do.
    const double reach = width / 2.0;
    const double limit = reach * reach - 0.5;
    const std::int64_t margin = width / 2 + 1;
    const std::int64_t y0 = std::max<std::int64_t>(std::min(a.y, b.y) - margin, clip.y0);
    const std::int64_t y1 = std::min<std::int64_t>(std::max(a.y, b.y) + margin + 1, clip.y1);
    const std::int64_t x0 = std::max<std::int64_t>(std::min(a.x, b.x) - margin, clip.x0);
    const std::int64_t x1 = std::min<std::int64_t>(std::max(a.x, b.x) + margin + 1, clip.x1);
    const double dx = static_cast<double>(b.x - a.x);
    const double dy = static_cast<double>(b.y - a.y);
    const double length2 = dx * dx + dy * dy;
    for (std::int64_t y = y0; y < y1; ++y) {
        std::int64_t runStart = x1;
        for (std::int64_t x = x0; x <= x1; ++x) {
            bool in = false;
            if (x < x1) {
                const double px = static_cast<double>(x - a.x);
                const double py = static_cast<double>(y - a.y);
                double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = px - t * dx;
                const double ey = py - t * dy;
                in = ex * ex + ey * ey <= limit;
            }
            if (in && runStart == x1) {
                runStart = x;
            } else if (!in && runStart != x1) {
                ClippedSpan(y, runStart, x, clip, sink);
                runStart = x1;
            }
        }
    }
}

void PolygonSpans(const std::vector<RasterPoint>& points, const PixelRect& clip, SpanSink& sink) {
    const std::size_t n = points.size();
    if (n < 3) {
        return;
    }
    std::int64_t top = points[0].y, bottom = points[0].y;
    for (const RasterPoint& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max<std::int64_t>(top, clip.y0);
    bottom = std::min<std::int64_t>(bottom, clip.y1);
    std::vector<std::int64_t> crossings;
    for (std::int64_t y = top; y < bottom; ++y) {
        crossings.clear();
        for (std::size_t i = 0; i < n; ++i) {
            RasterPoint p = points[i];
            RasterPoint q = points[(i + 1) % n];
            if (p.y == q.y) {
                continue;
            }
            if (p.y > q.y) {
                std::swap(p, q);
            }
            if (y < p.y || y >= q.y) {
                continue;
            }
            // The first pixel centre at or right of the crossing.
            crossings.push_back(p.x + CeilDiv(Wide(q.x - p.x) * (y - p.y), q.y - p.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            ClippedSpan(y, crossings[i], crossings[i + 1], clip, sink);
        }
    }
}

void RectangleSpans(const RasterBox& box, int width, const PixelRect& clip, SpanSink& outline,
                    SpanSink& inside) {
    // A wide pen covers [edge - width / 2, edge + (width - 1) / 2] on every edge: an even width
    // reaches one pixel further left and up than right and down.
    const std::int64_t before = width / 2, after = (width - 1) / 2;
    const std::int64_t left = box.left - before, right = box.right + after + 1;
    const std::int64_t top = box.top - before, bottom = box.bottom + after + 1;
    const std::int64_t innerLeft = box.left + after + 1, innerRight = box.right - before;
    const std::int64_t innerTop = box.top + after + 1, innerBottom = box.bottom - before;
    const bool hollow = innerLeft < innerRight && innerTop < innerBottom;
    const std::int64_t corner = width > 1 ? 1 : 0;
    const std::int64_t y0 = std::max<std::int64_t>(top, clip.y0);
    const std::int64_t y1 = std::min<std::int64_t>(bottom, clip.y1);
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::int64_t cut = (y == top || y == bottom - 1) ? corner : 0;
        if (!hollow || y < innerTop || y >= innerBottom) {
            ClippedSpan(y, left + cut, right - cut, clip, outline);
            continue;
        }
        ClippedSpan(y, left, innerLeft, clip, outline);
        ClippedSpan(y, innerLeft, innerRight, clip, inside);
        ClippedSpan(y, innerRight, right, clip, outline);
    }
}

void EllipseSpans(const RasterBox& box, int width, const PixelRect& clip, SpanSink& outline,
                  SpanSink& inside) {
    if (width > 1) {
        const std::int64_t before = width / 2, after = (width - 1) / 2;
        const EllipseRows outer(
            {box.left - before, box.top - before, box.right + after, box.bottom + after});
        const EllipseRows inner({box.left + after + 1, box.top + after + 1, box.right - before - 1,
                                 box.bottom - before - 1});
        const std::int64_t y0 = std::max<std::int64_t>(box.top - before, clip.y0);
        const std::int64_t y1 = std::min<std::int64_t>(box.bottom + after + 1, clip.y1);
        for (std::int64_t y = y0; y < y1; ++y) {
            std::int64_t a0, a1, b0, b1;
            outer.Row(y, a0, a1);
            inner.Row(y, b0, b1);
            if (b0 >= b1) {
                ClippedSpan(y, a0, a1, clip, outline);
                continue;
            }
            ClippedSpan(y, a0, b0, clip, outline);
            ClippedSpan(y, b0, b1, clip, inside);
            ClippedSpan(y, b1, a1, clip, outline);
        }
        return;
    }
    const EllipseRows rows(box);
    const std::int64_t y0 = std::max<std::int64_t>(box.top, clip.y0);
    const std::int64_t y1 = std::min<std::int64_t>(box.bottom + 1, clip.y1);
    for (std::int64_t y = y0; y < y1; ++y) {
        std::int64_t x0, x1, above0, above1, below0, below1;
        rows.Row(y, x0, x1);
        rows.Row(y - 1, above0, above1);
        rows.Row(y + 1, below0, below1);
        // Inside: both row neighbours in, and the pixels above and below in too.
        const std::int64_t i0 = std::max({x0 + 1, above0, below0});
        const std::int64_t i1 = std::min({x1 - 1, above1, below1});
        if (i0 >= i1) {
            ClippedSpan(y, x0, x1, clip, outline);
            continue;
        }
        ClippedSpan(y, x0, i0, clip, outline);
        ClippedSpan(y, i0, i1, clip, inside);
        ClippedSpan(y, i1, x1, clip, outline);
    }
}

} // namespace kurvalina
