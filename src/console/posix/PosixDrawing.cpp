/*
 * Carries out GDI-style drawing on window and memory contexts. A drawing call first checks its
 * handles, then has the context's painter or a pixel routine change the context's target surface,
 * and last reports the change so that the terminal window can show a frame. Pens, brushes and
 * bitmaps are kept in one shared ObjectTable and found there by handle, while the memory contexts
 * are kept in a set here. A picture can be built out of sight by making a memory context,
 * selecting a bitmap into it, drawing, and copying the result to a window context with BitBlt.
 */
#include <kurvalina/ConsoleWindow.h>

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <vector>

#include "drawing/DrawingObjects.h"
#include "drawing/Painter.h"
#include "posix/DrawingContexts.h"
#include "screen/DeviceContext.h"
#include "screen/TerminalWindow.h"

using namespace kurvalina;

namespace {

// Contexts from CreateCompatibleDC that DeleteDC has not ended. Handles are compared by address
// alone, so a stale or foreign pointer is refused without being dereferenced.
std::unordered_set<const void*>& MemoryContexts() {
    static auto* contexts = new std::unordered_set<const void*>; // used by calls made at exit too
    return *contexts;
}

// Pixels of the window's surface changed: the frame follows as for SetPixel, or at once.
void Drew(HDC hdc, bool now) {
    // Null until the console window is taken. Drawing on a context other than the one the window
    // is showing, such as a memory context, changes pixels but brings no frame.
    TerminalWindow* window = ConsoleTerminalWindow();
    if (window != nullptr && window->Drawing() == hdc) {
        window->Drew(*hdc, now);
    }
}

// Shapes are drawn in 64-bit arithmetic: any int coordinates give the right pixels.
RasterPoint At(int x, int y) {
    return {x, y};
}

// Callers must have checked the pointer and the count: a negative count would turn into a huge
// size in reserve().
std::vector<RasterPoint> PointsOf(const POINT* points, int count) {
    std::vector<RasterPoint> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        out.push_back({points[i].x, points[i].y});
    }
    return out;
}

BrushObject* BrushOf(HBRUSH brush) {
    return ObjectTable::Get().Find<BrushObject>(brush, ObjectKind::Brush);
}

} // namespace

bool kurvalina::IsMemoryContext(HDC hdc) {
    return MemoryContexts().count(hdc) != 0;
}

// Once the terminal is gone, a window context that has a presenter stops being drawable; a memory
// context stays so.
bool kurvalina::IsDrawable(HDC hdc) {
    return IsMemoryContext(hdc) || IsWindowContext(hdc);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // GDI makes a pen of any style and width: a negative width counts as its size, and the
    // styles drawn here are solid and null (the others are drawn solid).
    const long long size = width < 0 ? -static_cast<long long>(width) : width;
    // Widths 0 and 1 both give one pixel and -3 gives 3. INT_MIN becomes 2147483648, which fits
    // only the wider type and is cut to INT_MAX.
    const int pixels = size > 1 ? static_cast<int>(std::min<long long>(size, INT_MAX)) : 1;
    return ObjectTable::Get().AddPen(style == PS_NULL, pixels, color);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return ObjectTable::Get().AddBrush(color);
}

HGDIOBJ GetStockObject(int index) {
    return ObjectTable::Get().Stock(index);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    if (!IsDrawable(hdc)) {
        return nullptr;
    }
    DrawingObject* found = ObjectTable::Get().Find(object);
    if (found == nullptr) {
        return nullptr;
    }
    // The kind decides the path and is what makes the cast to BitmapObject valid.
    if (found->kind == ObjectKind::Bitmap) {
        return hdc->painter.SelectBitmap(*static_cast<BitmapObject*>(found), hdc);
    }
    return hdc->painter.Select(*found);
}

BOOL DeleteObject(HGDIOBJ object) {
    return ObjectTable::Get().Delete(object) ? TRUE : FALSE;
}

COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    if (!IsDrawable(hdc)) {
        return CLR_INVALID;
    }
    const COLORREF before = hdc->painter.dcPenColour;
    hdc->painter.dcPenColour = color & 0xFFFFFF;
    return before;
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    if (!IsDrawable(hdc)) {
        return CLR_INVALID;
    }
    // Brushes that follow the context read this colour at each fill, so a change affects later
    // fills and leaves pixels already painted alone.
    const COLORREF before = hdc->painter.dcBrushColour;
    hdc->painter.dcBrushColour = color & 0xFFFFFF;
    return before;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    if (!IsDrawable(hdc)) {
        return FALSE;
    }
    if (previous != nullptr) {
        previous->x = static_cast<LONG>(hdc->painter.position.x);
        previous->y = static_cast<LONG>(hdc->painter.position.y);
    }
    hdc->painter.position = At(x, y);
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    if (!IsDrawable(hdc)) {
        return FALSE;
    }
    // Only the end point is passed: the start is the position the painter keeps, which MoveToEx
    // sets.
    hdc->painter.LineTo(hdc->Target(), At(x, y));
    Drew(hdc, false);
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    if (!IsDrawable(hdc) || points == nullptr || count < 2) {
        return FALSE;
    }
    hdc->painter.Polyline(hdc->Target(), PointsOf(points, count));
    Drew(hdc, false);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    if (!IsDrawable(hdc)) {
        return FALSE;
    }
    hdc->painter.Rectangle(hdc->Target(), At(left, top), At(right, bottom));
    Drew(hdc, false);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    if (!IsDrawable(hdc)) {
        return FALSE;
    }
    hdc->painter.Ellipse(hdc->Target(), At(left, top), At(right, bottom));
    Drew(hdc, false);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    if (!IsDrawable(hdc) || points == nullptr || count < 2) {
        return FALSE;
    }
    hdc->painter.Polygon(hdc->Target(), PointsOf(points, count));
    Drew(hdc, false);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    BrushObject* found = BrushOf(brush);
    if (!IsDrawable(hdc) || rect == nullptr || found == nullptr) {
        return 0;
    }
    // A null brush is a success that paints nothing, so no frame is asked for.
    if (!found->null) {
        FillBox(hdc->Target(), rect->left, rect->top, rect->right, rect->bottom,
                found->followsDc ? hdc->painter.dcBrushColour : found->colour);
        Drew(hdc, false);
    }
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    BrushObject* found = BrushOf(brush);
    if (!IsDrawable(hdc) || rect == nullptr || found == nullptr) {
        return 0;
    }
    if (!found->null) {
        FrameBox(hdc->Target(), rect->left, rect->top, rect->right, rect->bottom,
                 found->followsDc ? hdc->painter.dcBrushColour : found->colour);
        Drew(hdc, false);
    }
    return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
    // Null is accepted; any other handle must be drawable, though nothing is taken from it.
    if (hdc != nullptr && !IsDrawable(hdc)) {
        return nullptr;
    }
    HDC memory = new DeviceContext(DeviceContext::Memory{});
    MemoryContexts().insert(memory);
    return memory;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    // Beyond 2^28 pixels (a gigabyte at GDI's 32 bits a pixel) memory runs out first.
    constexpr long long kMostPixels = 1LL << 28;
    // GDI takes a negative side as its size.
    const long long columns = width < 0 ? -static_cast<long long>(width) : width;
    const long long rows = height < 0 ? -static_cast<long long>(height) : height;
    // Each side is at most 2^31, so the product cannot overflow. 16384 by 16384 is exactly the
    // limit and passes; 16385 by 16384 is refused.
    if (!IsDrawable(hdc) || columns * rows > kMostPixels) {
        return nullptr;
    }
    // Handled before the casts below: 0 by INT_MIN passes the limit with a side of 2^31, which no
    // int holds. With neither side zero, the limit keeps both within int.
    if (columns == 0 || rows == 0) {
        return ObjectTable::Get().AddBitmap(1, 1);
    }
    return ObjectTable::Get().AddBitmap(static_cast<int>(columns), static_cast<int>(rows));
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    if (!IsDrawable(target) || !IsDrawable(source) || rop != SRCCOPY) {
        return FALSE;
    }
    const PixelRect copied =
        CopyPixels(target->Target(), x, y, width, height, source->Target(), sourceX, sourceY);
    // A copy that touched no pixel still succeeds, without a frame. Otherwise the frame is due at
    // once, where the shape calls let it follow later.
    if (!copied.Empty()) {
        Drew(target, true);
    }
    return TRUE;
}

BOOL DeleteDC(HDC hdc) {
    if (!IsMemoryContext(hdc)) {
        return FALSE;
    }
    // Taken out of the set before it is freed, so a second DeleteDC on the handle finds nothing
    // and returns FALSE.
    MemoryContexts().erase(hdc);
    delete hdc;
    return TRUE;
}
