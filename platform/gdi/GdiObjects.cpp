// The handle table, stock objects, regions and the object calls.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

// Owns the GDI objects behind a table of slots and implements the calls that create, query,
// combine and delete them. A create call fills an object and passes it to Register, which stores
// it and returns a handle; later calls turn the handle back into a pointer with Find, and
// DeleteObject ends in Release. A slot's generation goes up when its object is released, so old
// handles stop matching once the slot is reused. Stock objects live in the same table but are
// neither counted nor released. Regions are lists of rectangles that the set operations keep from
// overlapping.
struct Slot {
    std::unique_ptr<Object> Obj;
    uint32_t Generation = 1;
};

// Slots owns the objects; Stock and StockBitmap are plain pointers into them, which stay good when
// the vector grows because the objects themselves do not move. Free lists the indexes of emptied
// slots. Objects and DCs count what Register added and Release has not yet removed.
struct Table {
    std::vector<Slot> Slots;
    std::vector<uint32_t> Free;
    // Indexed by the stock constants; an index that MakeStock does not fill stays null.
    std::array<Object*, 18> Stock{};
    BitmapObject* StockBitmap = nullptr;
    int Objects = 0;
    int DCs = 0;
};

Object* AddStock(Table& t, std::unique_ptr<Object> o);

// Works on the table passed in and must not call TheTable, directly or through Register: it runs
// while the static in TheTable is still being initialised.
void MakeStock(Table& t) {
    auto brush = [&](int index, UINT style, COLORREF c) {
        auto b = std::make_unique<BrushObject>();
        b->Log.lbStyle = style;
        b->Log.lbColor = c;
        t.Stock[index] = AddStock(t, std::move(b));
    };
    brush(WHITE_BRUSH, BS_SOLID, RGB(255, 255, 255));
    brush(LTGRAY_BRUSH, BS_SOLID, RGB(192, 192, 192));
    brush(GRAY_BRUSH, BS_SOLID, RGB(128, 128, 128));
    brush(DKGRAY_BRUSH, BS_SOLID, RGB(64, 64, 64));
    brush(BLACK_BRUSH, BS_SOLID, RGB(0, 0, 0));
    brush(NULL_BRUSH, BS_NULL, 0);
    auto pen = [&](int index, UINT style, COLORREF c) {
        auto p = std::make_unique<PenObject>();
        p->Log.lopnStyle = style;
        p->Log.lopnWidth.x = 0;
        p->Log.lopnColor = c;
        t.Stock[index] = AddStock(t, std::move(p));
    };
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    pen(NULL_PEN, PS_NULL, 0);
    // height has the meaning of lfHeight: 12 and 16 below are cell heights, -11 is a character
    // height.
    auto font = [&](int index, LONG height, LONG weight, BYTE pitch, const char16_t* face) {
        auto f = std::make_unique<FontObject>();
        f->Log.lfHeight = height;
        f->Log.lfWeight = weight;
        f->Log.lfPitchAndFamily = pitch;
        std::u16string_view name(face);
        // The view ends before the terminating zero, so the zero after the name has to be in
        // lfFaceName already.
        std::copy(name.begin(), name.end(), f->Log.lfFaceName);
        t.Stock[index] = AddStock(t, std::move(f));
    };
    font(OEM_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier New");
    font(ANSI_FIXED_FONT, 12, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier New");
    font(ANSI_VAR_FONT, 12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif");
    font(SYSTEM_FONT, 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"System");
    font(DEVICE_DEFAULT_FONT, 16, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"System");
    font(SYSTEM_FIXED_FONT, 16, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier New");
    font(DEFAULT_GUI_FONT, -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Shell Dlg");
    auto pal = std::make_unique<PaletteObject>();
    const COLORREF vga[20] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
        RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
        RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
        RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
    for (COLORREF c : vga) pal->Entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
    t.Stock[DEFAULT_PALETTE] = AddStock(t, std::move(pal));
    auto bmp = std::make_unique<BitmapObject>();
    InitBitmap(*bmp, 1, 1, 1);
    // Has no index in Stock, so GetStockObject cannot return it; StockBitmap() hands it out.
    t.StockBitmap = static_cast<BitmapObject*>(AddStock(t, std::move(bmp)));
}

Table& TheTable() {
    // Never destroyed: objects of other layers may still delete handles while
    // the program shuts down.
    static Table* table = [] {
        auto* t = new Table;
        MakeStock(*t);
        return t;
    }();
    return *table;
}

// The handle holds the generation in its upper 32 bits and index + 1 in the lower, which takes a
// 64-bit uintptr_t. The first slot gives 0x100000001, and 0x200000001 after one release and reuse.
// Adding 1 keeps the lower half from being 0, the value Find rejects.
uintptr_t Insert(Table& t, std::unique_ptr<Object> object) {
    uint32_t index;
    if (!t.Free.empty()) {
        index = t.Free.back();
        t.Free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.Slots.size());
        t.Slots.emplace_back();
    }
    // Taken only after emplace_back, which may move the slots and would leave an earlier reference
    // dangling.
    Slot& s = t.Slots[index];
    uintptr_t handle = (static_cast<uintptr_t>(s.Generation) << 32) | (index + 1);
    object->Handle = handle;
    s.Obj = std::move(object);
    return handle;
}

// Goes straight to Insert, not Register, so stock objects stay out of the live counts. The raw
// pointer is read before ownership moves away.
Object* AddStock(Table& t, std::unique_ptr<Object> o) {
    o->Stock = true;
    Object* raw = o.get();
    Insert(t, std::move(o));
    return raw;
}

}  // namespace

// Kind is read here, before the object is moved into its slot. Release makes the matching
// decrement, so the two must split DCs from other objects in the same way.
uintptr_t Register(std::unique_ptr<Object> object) {
    Table& t = TheTable();
    if (object->Kind == ObjKind::DC)
        ++t.DCs;
    else
        ++t.Objects;
    return Insert(t, std::move(object));
}

// Gives null for a null handle, an index past the table or a generation that no longer matches, so
// a handle kept after its object was released does not reach the slot's next owner.
Object* Find(const void* handle) {
    Table& t = TheTable();
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    uint32_t index = static_cast<uint32_t>(v & 0xFFFFFFFFu);
    if (index == 0 || index > t.Slots.size()) return nullptr;
    Slot& s = t.Slots[index - 1];
    if (s.Generation != static_cast<uint32_t>(v >> 32)) return nullptr;
    return s.Obj.get();
}

// Ignores unknown handles and stock objects. It does not look at SelectCount; DeleteObject does
// that before calling here.
void Release(const void* handle) {
    Table& t = TheTable();
    Object* o = Find(handle);
    if (!o || o->Stock) return;
    uintptr_t v = reinterpret_cast<uintptr_t>(handle);
    uint32_t index = static_cast<uint32_t>(v & 0xFFFFFFFFu) - 1;
    if (o->Kind == ObjKind::DC)
        --t.DCs;
    else
        --t.Objects;
    // The object is taken out and the slot emptied, renumbered and put on the free list before the
    // destructor runs at the end. A destructor that comes back to the table thus finds it
    // consistent, and the old handle already fails in Find.
    std::unique_ptr<Object> dying = std::move(t.Slots[index].Obj);
    t.Slots[index].Generation++;
    t.Free.push_back(index);
    dying.reset();
}

Object* StockObject(int index) {
    Table& t = TheTable();
    if (index < 0 || index >= static_cast<int>(t.Stock.size())) return nullptr;
    return t.Stock[index];
}

BitmapObject* StockBitmap() { return TheTable().StockBitmap; }
int LiveObjects() { return TheTable().Objects; }
int LiveDCs() { return TheTable().DCs; }

DeviceContext* FindDC(const void* h) { return FindAs<DeviceContext, ObjKind::DC>(h); }

// --- Regions --------------------------------------------------------------------

namespace {
// Right and bottom edges lie outside a rectangle, so equal edges mean it is empty.
bool Valid(const RECT& r) { return r.left < r.right && r.top < r.bottom; }
// For rectangles that do not meet the result has crossed edges, so callers test it with Valid:
// 0..10 and 20..30 give left 20, right 10.
RECT Meet(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}
// Appends what is left of a, in up to four pieces: strips of full width above and below the
// overlap, then the parts left and right of it at the overlap's height, so no two pieces overlap.
// Cutting 3,3,6,6 from 0,0,10,10 leaves 0,0,10,3, then 0,6,10,10, then 0,3,3,6, then 6,3,10,6.
void SubtractOne(const RECT& a, const RECT& cut, std::vector<RECT>& out) {
    RECT m = Meet(a, cut);
    if (!Valid(m)) {
        out.push_back(a);
        return;
    }
    if (a.top < m.top) out.push_back(RECT{a.left, a.top, a.right, m.top});
    if (m.bottom < a.bottom) out.push_back(RECT{a.left, m.bottom, a.right, a.bottom});
    if (a.left < m.left) out.push_back(RECT{a.left, m.top, m.left, m.bottom});
    if (m.right < a.right) out.push_back(RECT{m.right, m.top, a.right, m.bottom});
}
}  // namespace

RECT Region::Box() const {
    if (Rects.empty()) return RECT{};
    // Starts from the first rectangle, not from zeros, which would stretch the box to the origin.
    RECT b = Rects[0];
    for (const RECT& r : Rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// Edges that are equal or in the wrong order give an empty region; CreateRectRgn sorts them before
// calling.
void Region::SetRect(const RECT& r) {
    Rects.clear();
    if (Valid(r)) Rects.push_back(r);
}

void Region::Intersect(const RECT& r) {
    std::vector<RECT> out;
    for (const RECT& a : Rects) {
        RECT m = Meet(a, r);
        if (Valid(m)) out.push_back(m);
    }
    Rects.swap(out);
}

void Region::Exclude(const RECT& r) {
    // An empty cut would leave the rectangles as they are; returning early just saves rebuilding
    // the list.
    if (!Valid(r)) return;
    std::vector<RECT> out;
    for (const RECT& a : Rects) SubtractOne(a, r, out);
    Rects.swap(out);
}

// Meets each pair of rectangles. As neither list overlaps within itself, the results do not
// overlap either.
void Region::Intersect(const Region& other) {
    std::vector<RECT> out;
    for (const RECT& a : Rects)
        for (const RECT& b : other.Rects) {
            RECT m = Meet(a, b);
            if (Valid(m)) out.push_back(m);
        }
    Rects.swap(out);
}

// other must not be this same region, because Exclude replaces Rects while the loop walks
// other.Rects.
void Region::Subtract(const Region& other) {
    for (const RECT& b : other.Rects) Exclude(b);
}

// Removes from a copy of other what this region already covers and appends the rest, which keeps
// the list free of overlaps. Uniting 0,0,10,10 with 5,0,15,10 adds only 10,0,15,10.
void Region::Unite(const Region& other) {
    Region add = other;
    for (const RECT& a : Rects) add.Exclude(a);
    Rects.insert(Rects.end(), add.Rects.begin(), add.Rects.end());
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : Rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// 0,0,10,10 contains the point 9,9 but not 10,10.
bool Region::Contains(int x, int y) const {
    for (const RECT& r : Rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// The brush holds its own reference to both Cairo objects and gives them up here, either of which
// may be null.
BrushObject::~BrushObject() {
    if (Pattern) cairo_surface_destroy(Pattern);
    if (Cached) cairo_pattern_destroy(Cached);
}

}  // namespace gdi

using namespace gdi;

// --- Calls -------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    Object* o = StockObject(index);
    return o ? ToHandle(o->Handle) : nullptr;
}

// Refuses DCs and objects whose SelectCount is above zero, which stay alive with their handle
// still good. For a stock object it reports success and deletes nothing.
BOOL DeleteObject(HGDIOBJ object) {
    Object* o = Find(object);
    if (!o || o->Kind == ObjKind::DC) return FALSE;
    if (o->Stock) return TRUE;
    if (o->SelectCount > 0) return FALSE;
    Release(object);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    Object* o = Find(object);
    if (!o) return 0;
    switch (o->Kind) {
    case ObjKind::Font: return OBJ_FONT;
    case ObjKind::Pen: return OBJ_PEN;
    case ObjKind::Brush: return OBJ_BRUSH;
    case ObjKind::Bitmap: return OBJ_BITMAP;
    case ObjKind::Palette: return OBJ_PAL;
    case ObjKind::Region: return OBJ_REGION;
    // Image, screen, printer and information contexts all report OBJ_DC.
    case ObjKind::DC: return static_cast<DeviceContext*>(o)->DCKind == GdiDCKind::Memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
    }
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
    Object* o = Find(object);
    if (!o) return 0;
    // A null buffer asks for the size needed. Otherwise at most size bytes are copied, so a short
    // buffer gets the start of the structure, and the return value is the number copied; a size of
    // 0 or less gives 0.
    auto copy = [&](const void* data, int need) {
        if (!buffer) return need;
        int n = std::min(size, need);
        if (n <= 0) return 0;
        std::memcpy(buffer, data, static_cast<size_t>(n));
        return n;
    };
    switch (o->Kind) {
    case ObjKind::Font: return copy(&static_cast<FontObject*>(o)->Log, sizeof(LOGFONTW));
    case ObjKind::Pen: return copy(&static_cast<PenObject*>(o)->Log, sizeof(LOGPEN));
    case ObjKind::Brush: return copy(&static_cast<BrushObject*>(o)->Log, sizeof(LOGBRUSH));
    case ObjKind::Palette: {
        // For a palette just the number of entries is returned; GetPaletteEntries reads the
        // colours.
        WORD n = static_cast<WORD>(static_cast<PaletteObject*>(o)->Entries.size());
        return copy(&n, sizeof(WORD));
    }
    case ObjKind::Bitmap: {
        auto* b = static_cast<BitmapObject*>(o);
        BITMAP bm;
        bm.bmWidth = b->Width;
        bm.bmHeight = b->Height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->BitsPixel);
        // Rows are rounded up to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2
        // words, so 4 bytes.
        bm.bmWidthBytes = ((b->Width * b->BitsPixel + 15) / 16) * 2;
        // A DIB section reports its own stride, and bmBits points into the bitmap object's buffer,
        // so it is good only while the bitmap lives.
        if (b->IsDibSection) {
            bm.bmWidthBytes = static_cast<LONG>(b->Dib.Stride);
            bm.bmBits = b->DibBits.data();
        }
        return copy(&bm, sizeof(BITMAP));
    }
    default: return 0;
    }
}

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
    if (!logFont) return nullptr;
    auto f = std::make_unique<FontObject>();
    f->Log = *logFont;
    // The caller may have filled the whole array; readers such as DescribeObject take the name up
    // to its zero.
    f->Log.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(ToHandle(Register(std::move(f))));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        for (int i = 0; i < LF_FACESIZE - 1 && faceName[i]; ++i) lf.lfFaceName[i] = faceName[i];
    return CreateFontIndirectW(&lf);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN lp;
    lp.lopnStyle = static_cast<UINT>(style);
    lp.lopnWidth.x = width;
    lp.lopnColor = color;
    return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
    if (!logPen) return nullptr;
    // Only the bits of PS_STYLE_MASK are checked and stored; other flags in the style are dropped.
    UINT style = logPen->lopnStyle & PS_STYLE_MASK;
    if (style > PS_INSIDEFRAME) return nullptr;
    auto p = std::make_unique<PenObject>();
    p->Log = *logPen;
    p->Log.lopnStyle = style;
    // A negative width is taken as 0, and the unused y is cleared, so GetObjectW returns these
    // adjusted values and not the caller's.
    if (p->Log.lopnWidth.x < 0) p->Log.lopnWidth.x = 0;
    p->Log.lopnWidth.y = 0;
    return static_cast<HPEN>(ToHandle(Register(std::move(p))));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = color;
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    LOGBRUSH lb;
    lb.lbStyle = BS_HATCHED;
    lb.lbColor = color;
    lb.lbHatch = static_cast<uintptr_t>(hatch);
    return CreateBrushIndirect(&lb);
}

// Copies the pixels into a surface of the brush's own, so later drawing on the bitmap, or deleting
// it, leaves the brush unchanged. lbHatch keeps the handle's number and does not hold the bitmap
// alive.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    BitmapObject* b = FindBitmap(bitmap);
    if (!b) return nullptr;
    // A DIB section's pixels can be written through its bits, so they are brought into the surface
    // before it is copied.
    if (b->IsDibSection) b->SyncFromDib();
    auto br = std::make_unique<BrushObject>();
    br->Log.lbStyle = BS_PATTERN;
    br->Log.lbHatch = reinterpret_cast<uintptr_t>(bitmap);
    cairo_surface_flush(b->Surface);
    br->Pattern = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b->Width, b->Height);
    cairo_t* cr = cairo_create(br->Pattern);
    cairo_set_source_surface(cr, b->Surface, 0, 0);
    // SOURCE replaces the target's pixels instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    br->PatternMono = b->Mono;
    return static_cast<HBRUSH>(ToHandle(Register(std::move(br))));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (!logBrush) return nullptr;
    // Must come before the range test below, which would refuse BS_PATTERN because its value is
    // above BS_HATCHED.
    if (logBrush->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(logBrush->lbHatch));
    if (logBrush->lbStyle > BS_HATCHED) return nullptr;
    if (logBrush->lbStyle == BS_HATCHED && logBrush->lbHatch > static_cast<uintptr_t>(HS_DIAGCROSS)) return nullptr;
    auto b = std::make_unique<BrushObject>();
    b->Log = *logBrush;
    // lbHatch means nothing for the styles left here, so whatever the caller had in it is not
    // kept.
    if (b->Log.lbStyle != BS_HATCHED) b->Log.lbHatch = 0;
    return static_cast<HBRUSH>(ToHandle(Register(std::move(b))));
}

// palPalEntry must really hold palNumEntries entries, as that many are read.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
    auto p = std::make_unique<PaletteObject>();
    p->Entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(ToHandle(Register(std::move(p))));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    PaletteObject* p = FindPalette(palette);
    if (!p) return 0;
    UINT size = static_cast<UINT>(p->Entries.size());
    // Without a buffer the whole size is returned, whatever start and count say.
    if (!entries) return size;
    if (start >= size) return 0;
    // start is below size here, so the subtraction cannot wrap. With 20 entries, start 15 and
    // count 10, 5 are copied.
    UINT n = std::min(count, size - start);
    std::copy_n(p->Entries.begin() + start, n, entries);
    return n;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_unique<RegionObject>();
    // Corners may come in any order: 10,10,0,0 makes the same region as 0,0,10,10. Equal edges
    // still give a handle, to an empty region.
    r->Rgn.SetRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return static_cast<HRGN>(ToHandle(Register(std::move(r))));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    RegionObject* d = FindRegion(dest);
    RegionObject* a = FindRegion(src1);
    // RGN_COPY ignores src2; using a in its place lets the null test below serve every mode.
    RegionObject* b = mode == RGN_COPY ? a : FindRegion(src2);
    if (!d || !a || !b) return ERROR;
    // Works on a copy, so dest may also be a source, and dest keeps its old contents when the mode
    // is unknown.
    Region result = a->Rgn;
    switch (mode) {
    case RGN_AND: result.Intersect(b->Rgn); break;
    case RGN_OR: result.Unite(b->Rgn); break;
    case RGN_DIFF: result.Subtract(b->Rgn); break;
    // Joins the part only in b with the part only in a. For 0,0,10,10 and 5,0,15,10 that leaves
    // 0,0,5,10 and 10,0,15,10.
    case RGN_XOR: {
        Region other = b->Rgn;
        other.Subtract(a->Rgn);
        result.Subtract(b->Rgn);
        result.Unite(other);
        break;
    }
    case RGN_COPY: break;
    default: return ERROR;
    }
    d->Rgn = std::move(result);
    // Asked of dest, since result has been moved from.
    return d->Rgn.Complexity();
}

// An empty region gives a box of zeros; the return value describes the region's shape, not the
// box.
int GetRgnBox(HRGN region, RECT* rect) {
    RegionObject* r = FindRegion(region);
    if (!r || !rect) return ERROR;
    *rect = r->Rgn.Box();
    return r->Rgn.Complexity();
}

int GdiLiveObjectCount() { return LiveObjects(); }
int GdiLiveDCCount() { return LiveDCs(); }
