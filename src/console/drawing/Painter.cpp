/*
 * Draws lines and shapes by letting the raster functions cut them into horizontal runs, which go
 * to a sink that either writes one colour to the surface or drops them. Painter supplies the pen
 * and brush for this and holds a selection count on each object it points to, so one deleted by
 * the program lives until it is replaced here or the Painter ends. FillBox, FrameBox and
 * CopyPixels need no Painter: they take their colours from the caller or the source and do their
 * own clipping.
 */
#include "drawing/Painter.h"

#include <algorithm>

namespace kurvalina {

namespace {

// Runs in one colour onto a surface; the raster has clipped them to its area already.
class SurfaceSink final : public SpanSink {
  public:
    SurfaceSink(PixelSurface& surface, std::uint32_t colour) : surface_(surface), colour_(colour) {}
    void Span(int y, int x0, int x1) override { surface_.FillRow(y, x0, x1, colour_); }

  private:
    PixelSurface& surface_;
    std::uint32_t colour_;
};

// Runs that go nowhere: the inside of a shape drawn with the null brush.
class NoSink final : public SpanSink {
  public:
    void Span(int, int, int) override {}
};

// The box of the pixels a rectangle or ellipse covers: right and bottom are left out.
RasterBox BoxOf(RasterPoint a, RasterPoint b) {
    // Both ends are inclusive: corners (10, 2) and (4, 8) give columns 4 to 9 and rows 2 to 7.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1};
}

} // namespace

Painter::Painter(bool memory) {
    ObjectTable& table = ObjectTable::Get();
    pen_ = static_cast<PenObject*>(table.Stock(kBlackPen));
    brush_ = static_cast<BrushObject*>(table.Stock(kWhiteBrush));
    table.Select(*pen_);
    table.Select(*brush_);
    if (memory) {
        // The stock bitmap is shared by memory contexts, so no owner is noted in its selectedIn.
        bitmap_ = table.StockBitmap();
        table.Select(*bitmap_);
    }
}

Painter::~Painter() {
    ObjectTable& table = ObjectTable::Get();
    table.Release(*pen_);
    table.Release(*brush_);
    if (bitmap_ != nullptr) {
        if (!bitmap_->stock) {
            // Cleared before Release, which may destroy a doomed bitmap.
            bitmap_->selectedIn = nullptr;
        }
        table.Release(*bitmap_);
    }
}

DrawingObject* Painter::Select(DrawingObject& object) {
    ObjectTable& table = ObjectTable::Get();
    DrawingObject* previous = nullptr;
    if (object.kind == ObjectKind::Pen) {
        previous = pen_;
        pen_ = static_cast<PenObject*>(&object);
    } else if (object.kind == ObjectKind::Brush) {
        previous = brush_;
        brush_ = static_cast<BrushObject*>(&object);
    } else {
        // Bitmaps go through SelectBitmap, which also keeps track of their owner.
        return nullptr;
    }
    // Let go after taking the new one: selecting the same object again must not delete it.
    table.Select(object);
    table.Release(*previous);
    return previous; // a handle to answer with, no longer followed
}

BitmapObject* Painter::SelectBitmap(BitmapObject& bitmap, const void* owner) {
    if (bitmap_ == nullptr) {
        return nullptr;
    }
    // Has to come before the owner test below, which would refuse a bitmap already selected here.
    if (&bitmap == bitmap_) {
        return bitmap_;
    }
    if (!bitmap.stock && bitmap.selectedIn != nullptr) {
        return nullptr;
    }
    ObjectTable& table = ObjectTable::Get();
    BitmapObject* previous = bitmap_;
    if (!bitmap.stock) {
        bitmap.selectedIn = owner;
    }
    table.Select(bitmap);
    bitmap_ = &bitmap;
    if (!previous->stock) {
        previous->selectedIn = nullptr;
    }
    table.Release(*previous);
    // Release may just have destroyed it, so the pointer serves only as a handle value.
    return previous;
}

void Painter::Stroke(PixelSurface& target, RasterPoint a, RasterPoint b) {
    SurfaceSink pen(target, PenColour());
    // Widths of 1 and less take the thin line, which leaves out its end point b. A wide line
    // covers both ends, so with a == b it still makes a dot where the thin one draws nothing. The
    // null pen is not tested here: callers ask PenDraws first.
    if (pen_->width > 1) {
        WideLineSpans(a, b, pen_->width, target.Area(), pen);
    } else {
        LineSpans(a, b, target.Area(), pen);
    }
}

void Painter::LineTo(PixelSurface& target, RasterPoint to) {
    if (PenDraws()) {
        Stroke(target, position, to);
    }
    // The position moves even when the null pen draws nothing.
    position = to;
}

void Painter::Polyline(PixelSurface& target, const std::vector<RasterPoint>& points) {
    if (!PenDraws()) {
        return;
    }
    // Starting at 1 makes an empty list or a single point draw nothing. With a thin pen the last
    // point stays unpainted, as each segment leaves out its end.
    for (std::size_t i = 1; i < points.size(); ++i) {
        Stroke(target, points[i - 1], points[i]);
    }
}

void Painter::Rectangle(PixelSurface& target, RasterPoint a, RasterPoint b) {
    const RasterBox box = BoxOf(a, b);
    SurfaceSink fill(target, BrushColour());
    NoSink none;
    // The cast gives both arms a common type; without it the two unrelated sink classes would not
    // fit one conditional.
    SpanSink& inside = BrushFills() ? static_cast<SpanSink&>(fill) : none;
    if (!PenDraws()) {
        // Without a pen the brush covers one pixel less to the right and below.
        if (box.right > box.left && box.bottom > box.top) {
            // Corners (0, 0) and (5, 5) give a box of 0 to 4, and the brush fills 0 to 3. The
            // outline goes to the brush's sink too, or the border pixels would be missing.
            RectangleSpans({box.left, box.top, box.right - 1, box.bottom - 1}, 1, target.Area(),
                           inside, inside);
        }
        return;
    }
    // A rectangle one pixel wide or high draws nothing.
    if (box.right <= box.left || box.bottom <= box.top) {
        return;
    }
    SurfaceSink pen(target, PenColour());
    // A wide pen straddles the edge: for corners (0, 0) and (5, 5), width 3 spans -1 to 5 and
    // leaves only pixel (2, 2) to the brush.
    RectangleSpans(box, pen_->width, target.Area(), pen, inside);
}

void Painter::Ellipse(PixelSurface& target, RasterPoint a, RasterPoint b) {
    const RasterBox box = BoxOf(a, b);
    if (box.right <= box.left || box.bottom <= box.top) {
        return;
    }
    SurfaceSink fill(target, BrushColour());
    NoSink none;
    SpanSink& inside = BrushFills() ? static_cast<SpanSink&>(fill) : none;
    if (!PenDraws()) {
        // Without a pen the brush covers the same pixels the outline would have.
        EllipseSpans(box, 1, target.Area(), inside, inside);
        return;
    }
    SurfaceSink pen(target, PenColour());
    EllipseSpans(box, pen_->width, target.Area(), pen, inside);
}

void Painter::Polygon(PixelSurface& target, const std::vector<RasterPoint>& points) {
    // Filled first, so that the outline lies over the edges of the fill. Crossings are paired
    // along each row, so a part the outline winds around twice, such as the centre of a
    // five-pointed star, stays unfilled.
    if (BrushFills()) {
        SurfaceSink fill(target, BrushColour());
        PolygonSpans(points, target.Area(), fill);
    }
    if (PenDraws() && points.size() > 1) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The remainder leads the last point back to the first. Two points give a line there
            // and back, which paints both ends even with a thin pen.
            Stroke(target, points[i], points[(i + 1) % points.size()]);
        }
    }
}

namespace {

// [left, right) × [top, bottom) cut to the surface; nothing when empty.
void FillClipped(PixelSurface& target, std::int64_t left, std::int64_t top, std::int64_t right,
                 std::int64_t bottom, std::uint32_t colour) {
    const PixelRect area = target.Area();
    left = std::max<std::int64_t>(left, area.x0);
    right = std::min<std::int64_t>(right, area.x1);
    top = std::max<std::int64_t>(top, area.y0);
    bottom = std::min<std::int64_t>(bottom, area.y1);
    for (std::int64_t y = top; y < bottom && left < right; ++y) {
        // Once cut, the values lie within the surface's area, so narrowing them to int loses
        // nothing.
        target.FillRow(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right),
                       colour);
    }
}

} // namespace

void FillBox(PixelSurface& target, std::int64_t left, std::int64_t top, std::int64_t right,
             std::int64_t bottom, std::uint32_t colour) {
    // Left 10 and right 4 become 5 and 11, covering columns 5 to 10. Equal sides are not swapped
    // and fill nothing.
    if (right < left) {
        std::swap(left, right);
        ++left;
        ++right;
    }
    if (bottom < top) {
        std::swap(top, bottom);
        ++top;
        ++bottom;
    }
    FillClipped(target, left, top, right, bottom, colour);
}

void FrameBox(PixelSurface& target, std::int64_t left, std::int64_t top, std::int64_t right,
              std::int64_t bottom, std::uint32_t colour) {
    if (right <= left || bottom <= top) {
        return;
    }
    FillClipped(target, left, top, right, top + 1, colour);
    FillClipped(target, left, bottom - 1, right, bottom, colour);
    // The sides skip the top and bottom rows already drawn; in a box one or two pixels high their
    // range is empty.
    FillClipped(target, left, top + 1, left + 1, bottom - 1, colour);
    FillClipped(target, right - 1, top + 1, right, bottom - 1, colour);
}

PixelRect CopyPixels(PixelSurface& target, int dx, int dy, int width, int height,
                     const PixelSurface& source, int sx, int sy) {
    if (width <= 0 || height <= 0) {
        return {};
    }
    if (&target == &source) {
        // Within one surface the areas may overlap: copy from what it held before.
        const PixelSurface before = source;
        // Without the copy, moving an area down one row would read rows just overwritten and
        // repeat the first. The copy is a different object, so this recurses only once.
        return CopyPixels(target, dx, dy, width, height, before, sx, sy);
    }
    // Cut to the source, then to the target, moving both sides together.
    std::int64_t x0 =
        std::max<std::int64_t>({0, -static_cast<std::int64_t>(sx), -static_cast<std::int64_t>(dx)});
    std::int64_t y0 =
        std::max<std::int64_t>({0, -static_cast<std::int64_t>(sy), -static_cast<std::int64_t>(dy)});
    // These bounds are offsets into the block, not coordinates. With sx = -2, dx = 5, width 10, a
    // source 6 wide and a target 20 wide, they run from 2 to 8: source columns 0 to 5 land on
    // target columns 7 to 12.
    std::int64_t x1 = std::min<std::int64_t>({width, static_cast<std::int64_t>(source.Width()) - sx,
                                              static_cast<std::int64_t>(target.Width()) - dx});
    std::int64_t y1 =
        std::min<std::int64_t>({height, static_cast<std::int64_t>(source.Height()) - sy,
                                static_cast<std::int64_t>(target.Height()) - dy});
    if (x0 >= x1 || y0 >= y1) {
        return {};
    }
    // An index has meaning only in its own surface's palette, so the target is given the colour
    // itself.
    const std::vector<std::uint32_t>& palette = source.Palette();
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint8_t* from = source.Row(static_cast<int>(sy + y));
        std::int64_t x = x0;
        while (x < x1) {
            // Runs of one colour go as one.
            const std::uint8_t index = from[sx + x];
            std::int64_t end = x + 1;
            // The bound is tested before the read, so the scan stays inside the cut.
            while (end < x1 && from[sx + end] == index) {
                ++end;
            }
            target.FillRow(static_cast<int>(dy + y), static_cast<int>(dx + x),
                           static_cast<int>(dx + end), palette[index]);
            x = end;
        }
    }
    return {static_cast<int>(dx + x0), static_cast<int>(dy + y0), static_cast<int>(dx + x1),
            static_cast<int>(dy + y1)};
}

} // namespace kurvalina
