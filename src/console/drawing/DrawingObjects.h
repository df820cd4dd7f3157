#ifndef KURVALINA_DRAWING_OBJECTS_H
#define KURVALINA_DRAWING_OBJECTS_H

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "picture/PixelSurface.h"

namespace kurvalina {

// The pens, brushes and bitmaps a program makes, behind Win32's opaque handles. A handle is only
// ever followed after the table has found it alive and of the kind asked for.

enum class ObjectKind { Pen, Brush, Bitmap };

struct DrawingObject {
    explicit DrawingObject(ObjectKind k) : kind(k) {}
    virtual ~DrawingObject() = default;
    DrawingObject(const DrawingObject&) = delete;
    DrawingObject& operator=(const DrawingObject&) = delete;

    const ObjectKind kind;
    bool stock = false;  // never deleted
    int selections = 0;  // device contexts it is selected into
    bool doomed = false; // deleted while selected: goes when the last context lets it go
};

struct PenObject : DrawingObject {
    PenObject() : DrawingObject(ObjectKind::Pen) {}
    bool null = false;
    int width = 1;
    std::uint32_t colour = 0;
    bool followsDc = false; // DC_PEN: the context's own pen colour
};

struct BrushObject : DrawingObject {
    BrushObject() : DrawingObject(ObjectKind::Brush) {}
    bool null = false;
    std::uint32_t colour = 0;
    bool followsDc = false; // DC_BRUSH: the context's own brush colour
};

struct BitmapObject : DrawingObject {
    BitmapObject(int width, int height)
        : DrawingObject(ObjectKind::Bitmap), pixels(width, height) {}
    PixelSurface pixels;
    const void* selectedIn = nullptr; // a bitmap is in one context at a time
};

// Win32's stock objects, by GetStockObject's index.
enum StockIndex {
    kWhiteBrush = 0,
    kLightGrayBrush = 1,
    kGrayBrush = 2,
    kDarkGrayBrush = 3,
    kBlackBrush = 4,
    kNullBrush = 5,
    kWhitePen = 6,
    kBlackPen = 7,
    kNullPen = 8,
    kDcBrush = 18,
    kDcPen = 19,
};

class ObjectTable {
  public:
    // The table of the process, with its stock objects.
    static ObjectTable& Get();

    PenObject* AddPen(bool null, int width, std::uint32_t colour);
    BrushObject* AddBrush(std::uint32_t colour);
    BitmapObject* AddBitmap(int width, int height);
    // The stock object of that index, or null for one Win32 does not have.
    DrawingObject* Stock(int index) const;
    // The 1 × 1 bitmap a memory context holds before one is selected into it.
    BitmapObject* StockBitmap() const { return stockBitmap_; }

    // The live object behind a handle, or null for anything else.
    DrawingObject* Find(const void* handle) const;
    template <class T> T* Find(const void* handle, ObjectKind kind) const {
        DrawingObject* found = Find(handle);
        return found != nullptr && found->kind == kind ? static_cast<T*>(found) : nullptr;
    }
    // DeleteObject: false for a handle not found. A stock object stays; one still selected goes
    // when it is let go (Release).
    bool Delete(const void* handle);
    // A context took the object, or let it go.
    void Select(DrawingObject& object) { ++object.selections; }
    void Release(DrawingObject& object);
    // Objects made and not deleted yet, stock ones left out.
    std::size_t Live() const;

  private:
    ObjectTable();
    DrawingObject* Keep(std::unique_ptr<DrawingObject> object);

    std::unordered_map<const void*, std::unique_ptr<DrawingObject>> objects_;
    std::unordered_map<int, DrawingObject*> stock_;
    BitmapObject* stockBitmap_ = nullptr;
};

} // namespace kurvalina

#endif
