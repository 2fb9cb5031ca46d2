// Inside the device-context layer: the one handle table that holds every GDI
// object and DC, and the objects themselves. Not for use outside platform/gdi.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

enum class ObjKind : uint8_t { None, Font, Pen, Brush, Bitmap, Palette, Region, DC };

struct Object {
    explicit Object(ObjKind kind) : Kind(kind) {}
    virtual ~Object() = default;
    ObjKind Kind;
    bool Stock = false;
    int SelectCount = 0;  // DCs that have it selected now
    uintptr_t Handle = 0;
};

struct FontObject : Object {
    FontObject() : Object(ObjKind::Font) {}
    LOGFONTW Log;
};

struct PenObject : Object {
    PenObject() : Object(ObjKind::Pen) {}
    LOGPEN Log;
};

// A rectangle list region in device units; the rectangles never overlap.
struct Region {
    std::vector<RECT> Rects;
    bool Empty() const { return Rects.empty(); }
    RECT Box() const;
    void SetRect(const RECT& r);
    void Intersect(const RECT& r);
    void Exclude(const RECT& r);
    void Intersect(const Region& other);
    void Unite(const Region& other);
    void Subtract(const Region& other);
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;
    int Complexity() const { return Rects.empty() ? NULLREGION : (Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION); }
};

struct RegionObject : Object {
    RegionObject() : Object(ObjKind::Region) {}
    Region Rgn;
};

struct PaletteObject : Object {
    PaletteObject() : Object(ObjKind::Palette) {}
    std::vector<PALETTEENTRY> Entries;
};

// The layout of device-independent pixels, checked against the header.
struct DibFormat {
    int Width = 0;
    int Height = 0;       // always positive
    bool TopDown = false;
    int BitCount = 0;
    DWORD Compression = BI_RGB;
    size_t Stride = 0;    // bytes per row, DWORD aligned
    uint32_t Masks[3] = {0, 0, 0};
    std::vector<uint32_t> Colors;  // 0x00RRGGBB per table entry
    size_t ImageSize() const { return Stride * static_cast<size_t>(Height); }
};

class DeviceContext;

struct BitmapObject : Object {
    BitmapObject() : Object(ObjKind::Bitmap) {}
    ~BitmapObject() override;
    int Width = 0;
    int Height = 0;
    int BitsPixel = 32;
    bool Mono = false;
    cairo_surface_t* Surface = nullptr;  // RGB24, always present
    DeviceContext* SelectedInto = nullptr;
    // DIB sections: the pixels the caller sees, in the header's layout.
    bool IsDibSection = false;
    DibFormat Dib;
    std::vector<uint8_t> DibBits;
    void SyncFromDib();  // caller's pixels into the surface
    void SyncToDib();    // surface into the caller's pixels
};

struct BrushObject : Object {
    BrushObject() : Object(ObjKind::Brush) {}
    ~BrushObject() override;
    LOGBRUSH Log;
    // Pattern brushes keep their own copy of the bitmap.
    cairo_surface_t* Pattern = nullptr;
    bool PatternMono = false;
    // Cached device pattern for hatch and mono pattern brushes.
    cairo_pattern_t* Cached = nullptr;
    COLORREF CachedText = CLR_INVALID;
    COLORREF CachedBk = CLR_INVALID;
    int CachedMode = 0;
};

// --- Handle table --------------------------------------------------------------
uintptr_t Register(std::unique_ptr<Object> object);
Object* Find(const void* handle);
// Frees the slot; the handle value is never given out again for this slot
// generation.
void Release(const void* handle);
Object* StockObject(int index);
BitmapObject* StockBitmap();  // the 1x1 one-bit bitmap of new memory DCs
int LiveObjects();
int LiveDCs();

template <typename T, ObjKind K>
T* FindAs(const void* handle) {
    Object* o = Find(handle);
    return o && o->Kind == K ? static_cast<T*>(o) : nullptr;
}
inline FontObject* FindFont(const void* h) { return FindAs<FontObject, ObjKind::Font>(h); }
inline PenObject* FindPen(const void* h) { return FindAs<PenObject, ObjKind::Pen>(h); }
inline BrushObject* FindBrush(const void* h) { return FindAs<BrushObject, ObjKind::Brush>(h); }
inline BitmapObject* FindBitmap(const void* h) { return FindAs<BitmapObject, ObjKind::Bitmap>(h); }
inline PaletteObject* FindPalette(const void* h) { return FindAs<PaletteObject, ObjKind::Palette>(h); }
inline RegionObject* FindRegion(const void* h) { return FindAs<RegionObject, ObjKind::Region>(h); }
DeviceContext* FindDC(const void* h);

inline void* ToHandle(uintptr_t value) { return reinterpret_cast<void*>(value); }

// --- Bitmaps and DIBs --------------------------------------------------------------
// Creates the surface; false when the size is refused.
bool InitBitmap(BitmapObject& bitmap, int width, int height, int bitsPixel);
// Parses a BITMAPINFO (or BITMAPCOREINFO) block; false for a header it refuses.
// With DIB_PAL_COLORS the colour table holds indexes into palette.
bool ParseDib(const BITMAPINFO* info, UINT usage, const PaletteObject* palette, DibFormat& format);
// Decodes rows [y0, y0 + h) (top-down numbering) and columns [x0, x0 + w) into
// 0x00RRGGBB pixels.
void DecodeDib(const DibFormat& format, const uint8_t* bits, int x0, int y0, int w, int h, uint32_t* out,
               size_t outStridePixels);
void EncodeDib(const DibFormat& format, const uint32_t* pixels, size_t stridePixels, uint8_t* bits);

// Colour of a COLORREF in the surface's pixel layout.
inline uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF FromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

}  // namespace gdi
