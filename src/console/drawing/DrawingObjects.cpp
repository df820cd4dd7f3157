/*
 * Keeps the process's pens, brushes and bitmaps in one map, keyed by each object's own address,
 * which doubles as its handle. A handle is looked up in that map before anything is read through
 * it. Selection is counted: Delete on an object a context still holds only marks it doomed, and
 * the Release that brings the count to zero erases it, so each Select needs its matching Release.
 */
#include "drawing/DrawingObjects.h"

namespace kurvalina {

namespace {

std::unique_ptr<PenObject> MakePen(bool null, int width, std::uint32_t colour) {
    auto pen = std::make_unique<PenObject>();
    pen->null = null;
    pen->width = width;
    // Only the low 24 bits are kept: 0x02ff8040 becomes 0xff8040.
    pen->colour = colour & 0xffffff;
    return pen;
}

std::unique_ptr<BrushObject> MakeBrush(bool null, std::uint32_t colour) {
    auto brush = std::make_unique<BrushObject>();
    brush->null = null;
    brush->colour = colour & 0xffffff;
    return brush;
}

} // namespace

ObjectTable& ObjectTable::Get() {
    static auto* table = new ObjectTable; // used by calls made at exit too
    return *table;
}

ObjectTable::ObjectTable() {
    auto stock = [this](int index, std::unique_ptr<DrawingObject> object) {
        object->stock = true;
        // The flag is set before this move empties `object`; the table owns it from here, and
        // Delete leaves it in place.
        stock_[index] = Keep(std::move(object));
    };
    stock(kWhiteBrush, MakeBrush(false, 0xffffff));
    stock(kLightGrayBrush, MakeBrush(false, 0xc0c0c0));
    stock(kGrayBrush, MakeBrush(false, 0x808080));
    stock(kDarkGrayBrush, MakeBrush(false, 0x404040));
    stock(kBlackBrush, MakeBrush(false, 0));
    stock(kNullBrush, MakeBrush(true, 0));
    stock(kWhitePen, MakePen(false, 1, 0xffffff));
    stock(kBlackPen, MakePen(false, 1, 0));
    stock(kNullPen, MakePen(true, 1, 0));
    auto dcBrush = MakeBrush(false, 0xffffff);
    // Painter then reads its own dcBrushColour, not the white given above, so contexts with
    // different colours can share this object.
    dcBrush->followsDc = true;
    stock(kDcBrush, std::move(dcBrush));
    auto dcPen = MakePen(false, 1, 0);
    dcPen->followsDc = true;
    stock(kDcPen, std::move(dcPen));
    auto bitmap = std::make_unique<BitmapObject>(1, 1);
    bitmap->stock = true;
    stockBitmap_ = static_cast<BitmapObject*>(Keep(std::move(bitmap)));
}

DrawingObject* ObjectTable::Keep(std::unique_ptr<DrawingObject> object) {
    DrawingObject* kept = object.get();
    objects_.emplace(kept, std::move(object));
    return kept;
}

PenObject* ObjectTable::AddPen(bool null, int width, std::uint32_t colour) {
    return static_cast<PenObject*>(Keep(MakePen(null, width, colour)));
}

BrushObject* ObjectTable::AddBrush(std::uint32_t colour) {
    return static_cast<BrushObject*>(Keep(MakeBrush(false, colour)));
}

BitmapObject* ObjectTable::AddBitmap(int width, int height) {
    return static_cast<BitmapObject*>(Keep(std::make_unique<BitmapObject>(width, height)));
}

DrawingObject* ObjectTable::Stock(int index) const {
    auto found = stock_.find(index);
    return found != stock_.end() ? found->second : nullptr;
}

DrawingObject* ObjectTable::Find(const void* handle) const {
    auto found = objects_.find(handle);
    // A doomed object is still in the map for the contexts that hold it, but is no longer handed
    // out.
    return found != objects_.end() && !found->second->doomed ? found->second.get() : nullptr;
}

bool ObjectTable::Delete(const void* handle) {
    auto found = objects_.find(handle);
    if (found == objects_.end() || found->second->doomed) {
        return false;
    }
    DrawingObject& object = *found->second;
    if (object.stock) {
        return true;
    }
    if (object.selections > 0) {
        // A pen held by two contexts has selections at 2: it outlives this call and the first
        // Release, and goes with the second.
        object.doomed = true;
        return true;
    }
    objects_.erase(found);
    return true;
}

// May destroy `object`, so the caller must be done with it first.
void ObjectTable::Release(DrawingObject& object) {
    --object.selections;
    if (object.selections == 0 && object.doomed) {
        objects_.erase(&object);
    }
}

std::size_t ObjectTable::Live() const {
    std::size_t live = 0;
    for (const auto& [handle, object] : objects_) {
        live += object->stock ? 0 : 1;
    }
    return live;
}

} // namespace kurvalina
