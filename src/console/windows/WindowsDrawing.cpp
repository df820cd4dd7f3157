// The drawing calls on the window's context in a pseudo console: GDI's pens and brushes read
// back and mirrored by ours, the shapes drawn into the surface the terminal shows, and BitBlt
// between it and GDI's memory contexts through a 32-bit DIB section. Any other context is GDI's.
#include "windows/WindowsConsole.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "drawing/DrawingObjects.h"
#include "drawing/Painter.h"
#include "screen/DeviceContext.h"

using namespace kurvalina;

namespace {

// The GDI objects the program selected into the pseudo console's context, by context: what
// SelectObject answers when they are replaced.
struct Selected {
    // Compared by address only, to notice that another context has taken its place; never followed
    // from here.
    DeviceContext* dc = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
};
// One record is enough for one context at a time; selecting into another starts it afresh.
Selected selected;

Selected& SelectedIn(DeviceContext& dc) {
    if (selected.dc != &dc) {
        // The pen and brush a new GDI context starts with, so the first selection returns what a
        // program expects from GDI.
        selected = {&dc, GetStockObject(BLACK_PEN), GetStockObject(WHITE_BRUSH)};
    }
    return selected;
}

// Ours in place of a GDI pen or brush, read from it; null for anything else.
DrawingObject* Mirror(HGDIOBJ object) {
    // The mirror copies the object's values at the moment of selection. Only the null style, the
    // width and the colour of a pen carry over; other pen styles are not passed on.
    ObjectTable& table = ObjectTable::Get();
    switch (GetObjectType(object)) {
    case OBJ_PEN: {
        LOGPEN pen{};
        if (GetObjectW(object, sizeof pen, &pen) == 0) {
            return nullptr;
        }
        // GDI draws a pen of width 0 one pixel wide, so 0 becomes 1.
        PenObject* ours = table.AddPen(pen.lopnStyle == PS_NULL, std::max<LONG>(1, pen.lopnWidth.x),
                                       pen.lopnColor);
        // The stock DC pen is known by its handle alone, as its LOGPEN does not tell it from an
        // ordinary pen.
        ours->followsDc = object == GetStockObject(DC_PEN);
        return ours;
    }
    case OBJ_BRUSH: {
        LOGBRUSH brush{};
        if (GetObjectW(object, sizeof brush, &brush) == 0) {
            return nullptr;
        }
        BrushObject* ours = table.AddBrush(brush.lbColor);
        ours->null = brush.lbStyle == BS_NULL;
        ours->followsDc = object == GetStockObject(DC_BRUSH);
        return ours;
    }
    default:
        return nullptr;
    }
}

// The colour a GDI brush fills with in this context, or false for no brush or the null brush.
bool BrushColour(DeviceContext& dc, HBRUSH brush, std::uint32_t& colour) {
    LOGBRUSH logical{};
    // The type is checked first, so that GetObjectW fills a LOGBRUSH and not some other object's
    // structure.
    if (GetObjectType(brush) != OBJ_BRUSH || GetObjectW(brush, sizeof logical, &logical) == 0 ||
        logical.lbStyle == BS_NULL) {
        return false;
    }
    // The DC brush's colour lives in our painter: ConsoleSetDCBrushColor() keeps it there, and GDI
    // does not learn of it for this context.
    colour = brush == GetStockObject(DC_BRUSH) ? dc.painter.dcBrushColour : logical.lbColor;
    return true;
}

std::vector<RasterPoint> PointsOf(const POINT* points, int count) {
    // A count of zero or less gives an empty list; points must hold at least count entries.
    std::vector<RasterPoint> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({points[i].x, points[i].y});
    }
    return out;
}

// A width × height 32-bit DIB section in a memory context of its own, top row first.
class Dib {
  public:
    Dib(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(NULL)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // The negative height is what makes the DIB top-down, so that row 0 in At() and Set() is
        // the top one.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        if (dc_ != nullptr && bitmap_ != nullptr) {
            // old_ is set only when the context, the bitmap and the selection all succeeded, so
            // Ready() and the destructor go by it.
            old_ = SelectObject(dc_, bitmap_);
        }
    }
    ~Dib() {
        // The order matters: GDI does not delete a bitmap that is still selected, so the old one
        // goes back first and the context goes last.
        if (old_ != nullptr) {
            SelectObject(dc_, old_);
        }
        if (bitmap_ != nullptr) {
            DeleteObject(bitmap_);
        }
        if (dc_ != nullptr) {
            DeleteDC(dc_);
        }
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    bool Ready() const { return old_ != nullptr && bits_ != nullptr; }
    HDC Context() const { return dc_; }
    // 0x00RRGGBB in the DIB, 0x00BBGGRR in COLORREF.
    std::uint32_t At(int x, int y) const {
        // Rows of 32-bit pixels need no padding, so the index is simply y * width + x. The caller
        // keeps x and y inside the DIB; nothing is checked here.
        const std::uint32_t p = bits_[static_cast<std::size_t>(y) * width_ + x];
        // Red and blue change places: 0x00112233 becomes 0x00332211.
        return ((p & 0xff) << 16) | (p & 0xff00) | ((p >> 16) & 0xff);
    }
    void Set(int x, int y, std::uint32_t colour) {
        // The same exchange as in At(), which is its own inverse; the top byte is left zero.
        bits_[static_cast<std::size_t>(y) * width_ + x] =
            ((colour & 0xff) << 16) | (colour & 0xff00) | ((colour >> 16) & 0xff);
    }

  private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

} // namespace

COLORREF ConsoleGetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return GetPixel(hdc, x, y);
    }
    const PixelSurface& surface = dc->surface;
    // Checked before the lookup, since IndexAt() is given the coordinates as they are; CLR_INVALID
    // is also GDI's answer outside a context.
    if (x < 0 || x >= surface.Width() || y < 0 || y >= surface.Height()) {
        return CLR_INVALID;
    }
    // The surface holds palette indices, so the colour takes a second lookup.
    return surface.Palette()[surface.IndexAt(x, y)];
}

HGDIOBJ ConsoleSelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return SelectObject(hdc, object);
    }
    DrawingObject* ours = Mirror(object);
    // Nothing has changed yet, so a refused object leaves the earlier selection in force.
    if (ours == nullptr) {
        return nullptr; // a bitmap goes into a memory context only
    }
    Selected& in = SelectedIn(*dc);
    // Pens and brushes are kept apart, so selecting one answers with the object of its own kind.
    HGDIOBJ& slot = ours->kind == ObjectKind::Pen ? in.pen : in.brush;
    // The program gets back its own GDI handle and never the mirror, so the usual way of selecting
    // the old object again works: it is simply mirrored anew.
    const HGDIOBJ previous = slot;
    slot = object;
    // The new mirror has to be in the painter before the old one is deleted, or the painter would
    // still hold it.
    DrawingObject* replaced = dc->painter.Select(*ours);
    // The mirror is ours alone: deleted once let go (a stock one stays).
    ObjectTable::Get().Delete(replaced);
    ObjectTable::Get().Delete(ours); // goes when the context lets it go
    return previous;
}

COLORREF ConsoleSetDCPenColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return SetDCPenColor(hdc, color);
    }
    // exchange stores the new colour and returns the one before it, as GDI's call does. The mask
    // keeps the 24 colour bits.
    return std::exchange(dc->painter.dcPenColour, color & 0xFFFFFF);
}

COLORREF ConsoleSetDCBrushColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return SetDCBrushColor(hdc, color);
    }
    return std::exchange(dc->painter.dcBrushColour, color & 0xFFFFFF);
}

BOOL ConsoleMoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return MoveToEx(hdc, x, y, previous);
    }
    // The old position is read out before it is overwritten; a caller that does not want it passes
    // null.
    if (previous != nullptr) {
        previous->x = static_cast<LONG>(dc->painter.position.x);
        previous->y = static_cast<LONG>(dc->painter.position.y);
    }
    dc->painter.position = {x, y};
    return TRUE;
}

BOOL ConsoleLineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return LineTo(hdc, x, y);
    }
    dc->painter.LineTo(dc->surface, {x, y});
    // False leaves the frame until one is due, so a run of short lines need not cost a frame each.
    PseudoConsoleDrew(*dc, false);
    return TRUE;
}

BOOL ConsolePolyline(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return Polyline(hdc, points, count);
    }
    // Tested before PointsOf() reads the array; a single point makes no line, and nothing is
    // drawn.
    if (points == nullptr || count < 2) {
        return FALSE;
    }
    dc->painter.Polyline(dc->surface, PointsOf(points, count));
    PseudoConsoleDrew(*dc, false);
    return TRUE;
}

BOOL ConsoleRectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return Rectangle(hdc, left, top, right, bottom);
    }
    dc->painter.Rectangle(dc->surface, {left, top}, {right, bottom});
    PseudoConsoleDrew(*dc, false);
    return TRUE;
}

BOOL ConsoleEllipse(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return Ellipse(hdc, left, top, right, bottom);
    }
    dc->painter.Ellipse(dc->surface, {left, top}, {right, bottom});
    PseudoConsoleDrew(*dc, false);
    return TRUE;
}

BOOL ConsolePolygon(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return Polygon(hdc, points, count);
    }
    // Two points are enough to be accepted here, the same limit as for a polyline.
    if (points == nullptr || count < 2) {
        return FALSE;
    }
    dc->painter.Polygon(dc->surface, PointsOf(points, count));
    PseudoConsoleDrew(*dc, false);
    return TRUE;
}

int ConsoleFillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return FillRect(hdc, rect, brush);
    }
    std::uint32_t colour = 0;
    // Kept apart from BrushColour(), whose false also covers the null brush: no brush at all is a
    // failure and returns 0, while a null brush draws nothing and returns 1.
    if (rect == nullptr || GetObjectType(brush) != OBJ_BRUSH) {
        return 0;
    }
    if (BrushColour(*dc, brush, colour)) {
        FillBox(dc->surface, rect->left, rect->top, rect->right, rect->bottom, colour);
        PseudoConsoleDrew(*dc, false);
    }
    return 1;
}

int ConsoleFrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = PseudoConsoleContext(hdc);
    if (dc == nullptr) {
        return FrameRect(hdc, rect, brush);
    }
    std::uint32_t colour = 0;
    if (rect == nullptr || GetObjectType(brush) != OBJ_BRUSH) {
        return 0;
    }
    // As in ConsoleFillRect(), a null brush leaves the surface untouched, asks for no frame and
    // still counts as success.
    if (BrushColour(*dc, brush, colour)) {
        FrameBox(dc->surface, rect->left, rect->top, rect->right, rect->bottom, colour);
        PseudoConsoleDrew(*dc, false);
    }
    return 1;
}

// The surface's HDC is really a pointer to our DeviceContext, so GDI must not be given it; NULL
// asks for the screen instead.
HDC ConsoleCreateCompatibleDC(HDC hdc) {
    // Compatible with the screen: the pseudo console's surface is true colour too.
    return CreateCompatibleDC(PseudoConsoleContext(hdc) != nullptr ? NULL : hdc);
}

HBITMAP ConsoleCreateCompatibleBitmap(HDC hdc, int width, int height) {
    if (PseudoConsoleContext(hdc) == nullptr) {
        return CreateCompatibleBitmap(hdc, width, height);
    }
    // The screen's own context is used because a bitmap made compatible with a fresh memory
    // context would be monochrome. The context is released here; the bitmap belongs to the caller.
    HDC screen = GetDC(NULL);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(NULL, screen);
    return bitmap;
}

BOOL ConsoleBitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                   int sourceY, DWORD rop) {
    DeviceContext* to = PseudoConsoleContext(target);
    DeviceContext* from = PseudoConsoleContext(source);
    if (to == nullptr && from == nullptr) {
        return BitBlt(target, x, y, width, height, source, sourceX, sourceY, rop);
    }
    // Only a plain copy is supported once the surface is involved. An empty area is a copy that
    // succeeds with nothing to do; any other operation fails, whatever the size.
    if (rop != SRCCOPY || width <= 0 || height <= 0) {
        return rop == SRCCOPY ? TRUE : FALSE;
    }
    // PseudoConsoleContext() knows one surface at a time, so source and target are the same one
    // here and the two areas may overlap.
    if (to != nullptr && from != nullptr) {
        CopyPixels(to->surface, x, y, width, height, from->surface, sourceX, sourceY);
        // True shows the result at once, where the single shapes wait until a frame is due.
        PseudoConsoleDrew(*to, true);
        return TRUE;
    }
    Dib dib(width, height);
    if (!dib.Ready()) {
        return FALSE;
    }
    if (to != nullptr) {
        // GDI copies its pixels into the DIB; they go into the surface as one frame.
        if (!BitBlt(dib.Context(), 0, 0, width, height, source, sourceX, sourceY, SRCCOPY)) {
            return FALSE;
        }
        // An intermediate surface of exactly the copied size, so that CopyPixels() can place it
        // just as it does a copy within the surface.
        PixelSurface pixels(width, height);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                pixels.Set(column, row, dib.At(column, row));
            }
        }
        CopyPixels(to->surface, x, y, width, height, pixels, 0, 0);
        PseudoConsoleDrew(*to, true);
        return TRUE;
    }
    // The other direction: the surface's pixels are put into the DIB one by one, and GDI then
    // copies that to the target.
    const PixelSurface& surface = from->surface;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int sx = sourceX + column, sy = sourceY + row;
            // Pixels outside the surface become black: with sourceX at -2, the first two columns
            // are 0. Without the test, IndexAt() would be asked for places that do not exist.
            const bool inside = sx >= 0 && sx < surface.Width() && sy >= 0 && sy < surface.Height();
            dib.Set(column, row, inside ? surface.Palette()[surface.IndexAt(sx, sy)] : 0);
        }
    }
    return BitBlt(target, x, y, width, height, dib.Context(), 0, 0, SRCCOPY);
}
