// Device contexts: making and ending them, selection, save and restore, the
// attribute calls, mapping, clipping and device capabilities.
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gdi/Gdi.h"

namespace gdi {

namespace {

// Handed out by reference, so that GdiSetScreen can assign through it; screen, information and
// compatible DCs copy its values when they are made and don't follow later changes.
GdiRasterDevice& Screen() {
    static GdiRasterDevice screen;
    return screen;
}

// One image behind every screen DC, made when a screen DC first draws.
cairo_surface_t*& ScreenSurface() {
    // This pointer owns one reference to the image. Each screen DC that draws takes another
    // through SetSurface, so replacing the image here leaves those DCs with a valid surface.
    static cairo_surface_t* surface = nullptr;
    return surface;
}

// Null until GdiSetWindowDCProvider is called; GetDC for a window then answers null.
GdiWindowDCProvider& WindowProvider() {
    static GdiWindowDCProvider p = nullptr;
    return p;
}
GdiWindowDCRelease& WindowRelease() {
    static GdiWindowDCRelease r = nullptr;
    return r;
}

// A resolution of zero or less becomes 96. DpiX and DpiY are divisors in GetDeviceCaps and
// MakeIsotropic, so they must not be zero.
Caps RasterCaps(const GdiRasterDevice& d) {
    Caps c;
    c.Technology = d.Technology;
    c.Width = d.Width;
    c.Height = d.Height;
    c.DpiX = d.DpiX > 0 ? d.DpiX : 96;
    c.DpiY = d.DpiY > 0 ? d.DpiY : 96;
    c.BitsPixel = d.BitsPixel;
    c.SizePalette = d.SizePalette;
    if (d.Technology == DT_RASPRINTER) {
        c.PhysicalWidth = d.Width;
        c.PhysicalHeight = d.Height;
    }
    return c;
}

// Antialiasing is off so that shapes cover whole pixels and no blended colours appear at their
// edges. The caller owns the context.
cairo_t* NewContext(cairo_surface_t* surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
}

}  // namespace

DeviceContext::DeviceContext(GdiDCKind kind) : Object(ObjKind::DC), DCKind(kind) {
    Glyphs.reserve(256);
    Advances.reserve(256);
}

// The order matters: text still waiting is discarded, not drawn, and an open document is closed
// while Cr and Surface still exist. DeselectAll then gives back the selection counts, and the
// context goes before the surface it draws on.
DeviceContext::~DeviceContext() {
    DropText();
    if (InDoc) CloseDocument(true);
    DeselectAll();
    if (Cr) cairo_destroy(Cr);
    if (Surface) cairo_surface_destroy(Surface);
}

// Draws the glyphs gathered so far with a single cairo call, in the font and colour stored with
// them rather than those now selected. Without a target, as with a printer DC between pages, they
// are thrown away.
void DeviceContext::FlushText() {
    if (PendingGlyphs.empty()) return;
    if (cairo_t* cr = Target()) {
        cairo_set_scaled_font(cr, PendingFont);
        SetSourceColor(cr, PendingColor);
        cairo_show_glyphs(cr, PendingGlyphs.data(), static_cast<int>(PendingGlyphs.size()));
        ++TextDrawCalls;
    }
    DropText();
}

// PendingFont is a counted reference held for the waiting glyphs, so it is released together with
// them and set to null to prevent a second release.
void DeviceContext::DropText() {
    PendingGlyphs.clear();
    if (PendingFont) cairo_scaled_font_destroy(PendingFont);
    PendingFont = nullptr;
}

// Takes its own reference, so the caller keeps its own and must release it. The old surface is let
// go before the new one is referenced, so a caller passing the current surface again must hold a
// reference itself.
void DeviceContext::SetSurface(cairo_surface_t* surface) {
    if (Cr) cairo_destroy(Cr);
    Cr = nullptr;
    if (Surface) cairo_surface_destroy(Surface);
    Surface = surface ? cairo_surface_reference(surface) : nullptr;
    if (Surface) Cr = NewContext(Surface);
    // A fresh cairo context has neither the clip nor the source colour of the old one, so both are
    // marked as needing to be set again.
    ClipDirty = true;
    SourceChanged();
}

// The context to draw on, or null when drawing must have no effect: an information DC never has
// one, a printer DC only inside a page. A screen DC gets its surface here on first use, so callers
// must use this and not read Cr directly.
cairo_t* DeviceContext::Target() {
    switch (DCKind) {
    case GdiDCKind::Information: return nullptr;
    case GdiDCKind::Printer: return InPage ? Cr : nullptr;
    case GdiDCKind::Screen:
        if (!Surface) {
            cairo_surface_t*& shared = ScreenSurface();
            // The first screen DC to draw creates the image at its own device size and paints it
            // white; later ones find it and share the pixels.
            if (!shared) {
                shared = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Device.Width, Device.Height);
                cairo_t* cr = cairo_create(shared);
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_paint(cr);
                cairo_destroy(cr);
            }
            SetSurface(shared);
        }
        return Cr;
    default: return Cr;
    }
}

// A memory DC is as large as its selected bitmap, while its Device describes the device it is
// compatible with. Zero is the answer when no bitmap is found.
int DeviceContext::TargetWidth() const {
    if (DCKind == GdiDCKind::Memory) {
        BitmapObject* b = FindBitmap(A.Bitmap);
        return b ? b->Width : 0;
    }
    return Device.Width;
}

int DeviceContext::TargetHeight() const {
    if (DCKind == GdiDCKind::Memory) {
        BitmapObject* b = FindBitmap(A.Bitmap);
        return b ? b->Height : 0;
    }
    return Device.Height;
}

// DIB sections keep a second copy of their pixels outside the cairo surface, so callers use this
// to learn whether the two must be brought into step around drawing.
BitmapObject* DeviceContext::DibSelected() {
    if (DCKind != GdiDCKind::Memory) return nullptr;
    BitmapObject* b = FindBitmap(A.Bitmap);
    return b && b->IsDibSection ? b : nullptr;
}

namespace {
// Puts the object in the slot and moves one selection count from the old object to the new.
// Selecting what is already there changes nothing, so the count can't rise twice for one slot; an
// old handle that no longer resolves is passed over.
template <typename H>
bool Swap(H& slot, Object* object) {
    if (slot == ToHandle(object->Handle)) return false;
    if (Object* old = Find(slot)) old->SelectCount--;
    object->SelectCount++;
    slot = static_cast<H>(ToHandle(object->Handle));
    return true;
}
}  // namespace

// Returns the handle selected before, or null when the object is refused, in which case the DC is
// unchanged. SelectCount stays right only if selections go through here instead of writing the
// handles in A.
HGDIOBJ DeviceContext::Select(Object* object) {
    switch (object->Kind) {
    case ObjKind::Font: {
        HGDIOBJ prev = A.Font;
        Swap(A.Font, object);
        return prev;
    }
    case ObjKind::Pen: {
        HGDIOBJ prev = A.Pen;
        Swap(A.Pen, object);
        return prev;
    }
    case ObjKind::Brush: {
        HGDIOBJ prev = A.Brush;
        Swap(A.Brush, object);
        return prev;
    }
    case ObjKind::Palette: {
        HGDIOBJ prev = A.Palette;
        Swap(A.Palette, object);
        return prev;
    }
    case ObjKind::Bitmap: {
        // Only memory DCs draw on a bitmap; the other kinds have a surface of their own.
        if (DCKind != GdiDCKind::Memory) return nullptr;
        auto* b = static_cast<BitmapObject*>(object);
        HGDIOBJ prev = A.Bitmap;
        // Leaving early keeps the current cairo context with its clip and source, which SetSurface
        // would throw away.
        if (prev == ToHandle(b->Handle)) return prev;
        // The stock one-bit bitmap sits in every new memory DC at once.
        if (!b->Stock && b->SelectedInto && b->SelectedInto != this) return nullptr;
        // The outgoing bitmap must still be found through A.Bitmap, so this comes before Swap. A
        // DIB section gets the drawn pixels written back, and clearing SelectedInto lets another
        // DC select the bitmap.
        if (BitmapObject* old = FindBitmap(A.Bitmap)) {
            if (old->IsDibSection) old->SyncToDib();
            if (!old->Stock) old->SelectedInto = nullptr;
        }
        Swap(A.Bitmap, object);
        if (!b->Stock) b->SelectedInto = this;
        // From here drawing lands on the new bitmap. SetSurface also marks the clip for applying
        // again, since the clip belongs to the DC and outlives the change of bitmap.
        SetSurface(b->Surface);
        return prev;
    }
    default: return nullptr;
    }
}

// Gives back the counts taken by Swap and leaves the handles null, so a second call does nothing.
void DeviceContext::DeselectAll() {
    auto drop = [](auto& handle) {
        if (Object* o = Find(handle)) o->SelectCount--;
        handle = nullptr;
    };
    // Must come before the drops, which clear A.Bitmap and with it the way to the bitmap. Stock
    // bitmaps never record a DC in SelectedInto.
    if (BitmapObject* b = FindBitmap(A.Bitmap); b && !b->Stock) b->SelectedInto = nullptr;
    drop(A.Font);
    drop(A.Pen);
    drop(A.Brush);
    drop(A.Bitmap);
    drop(A.Palette);
}

// Derives ScaleX, ScaleY and Identity from the map mode and extents. It must run after any change
// to those, because the conversions read only the derived values and the origins.
void DeviceContext::UpdateMapping() {
    switch (A.MapMode) {
    case MM_TEXT:
        A.WindowExt = SIZE{1, 1};
        A.ViewportExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC:
    case MM_HIMETRIC:
    case MM_LOENGLISH:
    case MM_HIENGLISH:
    case MM_TWIPS: {
        // Logical units per inch. With the device's dots per inch as viewport extent, the quotient
        // is pixels per unit: in MM_LOMETRIC at 96 dpi, 96 / 254 is about 0.378, so 254 units, or
        // 25.4 mm, cover 96 pixels.
        int units = A.MapMode == MM_LOMETRIC   ? 254
                    : A.MapMode == MM_HIMETRIC ? 2540
                    : A.MapMode == MM_LOENGLISH ? 100
                    : A.MapMode == MM_HIENGLISH ? 1000
                                               : 1440;
        A.WindowExt = SIZE{units, units};
        // The negative height makes y grow upwards, as the metric and English modes and MM_TWIPS
        // require.
        A.ViewportExt = SIZE{Device.DpiX, -Device.DpiY};
        break;
    }
    // The isotropic and anisotropic modes keep the extents they find, which SetExtent may have
    // changed.
    default: break;
    }
    // A zero window extent falls back to a scale of 1 to avoid dividing by zero.
    ScaleX = A.WindowExt.cx ? static_cast<double>(A.ViewportExt.cx) / A.WindowExt.cx : 1.0;
    ScaleY = A.WindowExt.cy ? static_cast<double>(A.ViewportExt.cy) / A.WindowExt.cy : 1.0;
    // Identity speaks of the scale only; the origins can still be non-zero and are applied in both
    // branches of ToLogical.
    Identity = ScaleX == 1.0 && ScaleY == 1.0;
    // The font was realized for the old scale, so forgetting its handle makes Font() realize it
    // again.
    RealizedFor = nullptr;
}

// Device points come from any caller and origins from page files, so the
// arithmetic is done in doubles.
POINT DeviceContext::ToLogical(int x, int y) const {
    // At scale 1 the origins are enough: with ViewportOrg.x 10 and WindowOrg.x 5, device x 30
    // becomes 30 - 10 + 5 = 25.
    if (Identity)
        return POINT{ClampToLong(double(x) - A.ViewportOrg.x + A.WindowOrg.x),
                     ClampToLong(double(y) - A.ViewportOrg.y + A.WindowOrg.y)};
    // The viewport origin is in device units and comes off before the division; the window origin
    // is in logical units and is added after it.
    return POINT{ClampToLong((double(x) - A.ViewportOrg.x) / ScaleX + A.WindowOrg.x),
                 ClampToLong((double(y) - A.ViewportOrg.y) / ScaleY + A.WindowOrg.y)};
}

// A negative scale swaps top and bottom, so the corners are sorted again: the result has left <=
// right and top <= bottom even if the input had not.
RECT DeviceContext::ToDevice(const RECT& r) const {
    POINT a = ToDevice(r.left, r.top);
    POINT b = ToDevice(r.right, r.bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A length has no direction and no origin, so the size of the scale counts and not its sign. In
// MM_LOMETRIC at 96 dpi, 96 pixels come back as 254 units.
int DeviceContext::LogicalWidth(double deviceWidth) const {
    return static_cast<int>(std::lround(deviceWidth / std::fabs(ScaleX)));
}

int DeviceContext::LogicalHeight(double deviceHeight) const {
    return static_cast<int>(std::lround(deviceHeight / std::fabs(ScaleY)));
}

// Does nothing without a context and leaves ClipDirty set, so the clip is applied once there is
// one. The rectangles are in device units, as is the context.
void DeviceContext::ApplyClip() {
    if (!Cr) return;
    // cairo_clip can only narrow the clip in force, so the old one has to be removed first or a
    // larger new clip would have no effect.
    cairo_reset_clip(Cr);
    if (A.Clipped) {
        cairo_new_path(Cr);
        for (const RECT& r : A.Clip.Rects)
            cairo_rectangle(Cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        // Clipped with no rectangles means that everything is cut away, unlike not clipped; the
        // rectangle without area makes cairo draw nothing.
        if (A.Clip.Rects.empty()) cairo_rectangle(Cr, 0, 0, 0, 0);
        cairo_clip(Cr);
    }
    ClipDirty = false;
}

// Keeps the realized font until another font is selected, FontGeneration() moves on, or
// UpdateMapping clears RealizedFor. The pointer belongs to Realized, so don't hold it across a
// change of font or mapping.
FontInstance* DeviceContext::Font() {
    if (!Realized || RealizedFor != A.Font || RealizedGen != FontGeneration()) {
        FontObject* f = FindFont(A.Font);
        // The selected font may no longer exist; text then uses the system font.
        if (!f) f = static_cast<FontObject*>(StockObject(SYSTEM_FONT));
        Realized = RealizeFont(f->Log, std::fabs(ScaleX), std::fabs(ScaleY));
        RealizedFor = A.Font;
        RealizedGen = FontGeneration();
    }
    return Realized.get();
}

// Skips the cairo call when the context already has this colour. Code that gives the context
// another source must reset SourceSolid, or the next call here may wrongly do nothing.
void DeviceContext::SetSourceColor(cairo_t* cr, COLORREF color) {
    if (SourceSolid && SourceColor == color) return;
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
    SourceSolid = true;
    SourceColor = color;
}

// Prepares the DC for one drawing operation and undoes nothing but the DIB copy at the end.
// Target() comes first because it may attach a surface, which sets ClipDirty. If it is null, FCr
// and FDib stay null and the scope has no effect.
DrawScope::DrawScope(DeviceContext* dc, bool KeepText) : FDib(nullptr), FCr(dc->Target()) {
    if (!FCr) return;
    // Waiting text belongs to the old clip, so it must be drawn before ApplyClip, even when the
    // caller asked to keep it. Otherwise it is drawn now so that it lies below what follows.
    if (!KeepText || dc->ClipDirty) dc->FlushText();
    FDib = dc->DibSelected();
    // The program can write a DIB section's bits directly, so they are brought into the surface
    // before anything is drawn over them.
    if (FDib) FDib->SyncFromDib();
    if (dc->ClipDirty) dc->ApplyClip();
}

DrawScope::~DrawScope() {
    // Copies the result to the DIB bits, where the program may read it as soon as the drawing call
    // returns.
    if (FDib) FDib->SyncToDib();
}

}  // namespace gdi

using namespace gdi;

// --- Making DCs ------------------------------------------------------------------------

namespace {

// Gives a new DC its stock objects and scale, then hands ownership to the handle table. No bitmap
// is selected here, since only memory DCs take one; CreateCompatibleDC adds it.
HDC RegisterDC(std::unique_ptr<DeviceContext> dc) {
    DeviceContext* raw = dc.get();
    raw->Select(StockObject(SYSTEM_FONT));
    raw->Select(StockObject(BLACK_PEN));
    raw->Select(StockObject(WHITE_BRUSH));
    raw->Select(StockObject(DEFAULT_PALETTE));
    raw->UpdateMapping();
    return static_cast<HDC>(ToHandle(Register(std::move(dc))));
}

}  // namespace

void GdiSetScreen(const GdiRasterDevice& screen) {
    // DCs that already exist keep the values they copied. Dropping the shared image makes the next
    // screen DC that needs one create it at its own size.
    Screen() = screen;
    cairo_surface_t*& shared = ScreenSurface();
    if (shared) {
        cairo_surface_destroy(shared);  // DCs already made keep their reference
        shared = nullptr;
    }
}

GdiRasterDevice GdiGetScreen() { return Screen(); }

HDC GdiCreateImageDC(const GdiRasterDevice& device) {
    // The product is taken in 64 bits so that it can't overflow. The limit is 2^28 pixels, so
    // 16384 x 16384 just passes; at four bytes per pixel that is 1 GiB.
    if (device.Width <= 0 || device.Height <= 0 ||
        static_cast<int64_t>(device.Width) * device.Height > (int64_t{1} << 28))
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, device.Width, device.Height);
    // cairo reports failure through the surface's status and not with a null pointer, and even a
    // failed surface is to be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto dc = std::make_unique<DeviceContext>(GdiDCKind::Image);
    dc->Device = RasterCaps(device);
    dc->SetSurface(s);
    // SetSurface took its own reference, so this one is released and the DC alone keeps the image
    // alive.
    cairo_surface_destroy(s);
    // A new cairo image starts with zero pixels, which is black here; it is painted white to start
    // like paper.
    cairo_set_source_rgb(dc->Cr, 1, 1, 1);
    cairo_paint(dc->Cr);
    return RegisterDC(std::move(dc));
}

// Copies the capabilities of the other DC, or of the screen for null. A handle that isn't null but
// names no DC fails instead of falling back to the screen.
HDC CreateCompatibleDC(HDC other) {
    Caps caps;
    if (other) {
        DeviceContext* o = FindDC(other);
        if (!o) return nullptr;
        caps = o->Device;
        // Bitmaps prepared for a printer DC still report a printer's technology.
        if (caps.Technology == DT_RASPRINTER || o->DCKind == GdiDCKind::Printer) caps.Technology = DT_RASPRINTER;
    } else {
        caps = RasterCaps(Screen());
    }
    auto dc = std::make_unique<DeviceContext>(GdiDCKind::Memory);
    dc->Device = caps;
    HDC h = RegisterDC(std::move(dc));
    // Until the program selects its own bitmap, the DC draws on the stock one-bit bitmap, which
    // several memory DCs may share.
    FindDC(h)->Select(StockBitmap());
    return h;
}

BOOL DeleteDC(HDC h) {
    // A handle of another kind, such as a pen's, is turned down here and its object is left alone.
    if (!FindDC(h)) return FALSE;
    Release(h);
    return TRUE;
}

HDC GetDC(HWND window) {
    // DCs for windows come wholly from the installed provider. Each call for the whole screen
    // makes a new DC with its own attributes over the shared image.
    if (window) return WindowProvider() ? WindowProvider()(window) : nullptr;
    auto dc = std::make_unique<DeviceContext>(GdiDCKind::Screen);
    dc->Device = RasterCaps(Screen());
    return RegisterDC(std::move(dc));
}

int ReleaseDC(HWND window, HDC h) {
    // Goes back to the release function that belongs to the provider, so pass the same window as
    // to GetDC. Without one nothing is released and the answer is 0.
    if (window) return WindowRelease() ? WindowRelease()(window, h) : 0;
    DeviceContext* dc = FindDC(h);
    // Memory, image and printer DCs are refused here; DeleteDC ends those.
    if (!dc || dc->DCKind != GdiDCKind::Screen) return 0;
    Release(h);
    return 1;
}

void GdiSetWindowDCProvider(GdiWindowDCProvider provider, GdiWindowDCRelease release) {
    WindowProvider() = provider;
    WindowRelease() = release;
}

// A null or empty driver name, or DISPLAY in any mix of upper and lower case, means the screen.
// Any other name gets a printer information context, and neither the device nor the port is looked
// at.
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devMode) {
    std::u16string_view name = driver ? std::u16string_view(driver) : std::u16string_view();
    bool display = name.empty();
    if (!display) {
        std::u16string upper(name);
        for (auto& c : upper)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        display = upper == u"DISPLAY";
    }
    if (!display) return GdiCreatePrinterIC(devMode, 300, 300);
    // This kind answers questions about metrics but its Target() is null, so drawing on it leaves
    // no trace.
    auto dc = std::make_unique<DeviceContext>(GdiDCKind::Information);
    dc->Device = RasterCaps(Screen());
    return RegisterDC(std::move(dc));
}

// --- Selection ------------------------------------------------------------------------

HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
    DeviceContext* dc = FindDC(h);
    Object* o = Find(object);
    if (!dc || !o) return nullptr;
    // A region is not kept as a selected object: SelectClipRgn copies it into the clip and writes
    // its own log entry. The result is the complexity code in the form of a handle, so it must not
    // be selected back later.
    if (o->Kind == ObjKind::Region) {
        int r = SelectClipRgn(h, static_cast<HRGN>(object));
        return ToHandle(static_cast<uintptr_t>(r));
    }
    // Palettes have to go through SelectPalette.
    if (o->Kind == ObjKind::Palette || o->Kind == ObjKind::DC) return nullptr;
    HGDIOBJ prev = dc->Select(o);
    // A refused selection returns null and leaves no log entry.
    if (prev && dc->LogOn) {
        GdiLogEntry e;
        e.Name = "SelectObject";
        std::string body = DescribeObject(o, e.Args, e.Text);
        e.Line = "SelectObject(" + body + ")";
        dc->Record(std::move(e));
    }
    return prev;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_FONT: return dc->A.Font;
    case OBJ_PEN: return dc->A.Pen;
    case OBJ_BRUSH: return dc->A.Brush;
    case OBJ_BITMAP: return dc->A.Bitmap;
    case OBJ_PAL: return dc->A.Palette;
    default: return nullptr;
    }
}

HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL forceBackground) {
    DeviceContext* dc = FindDC(h);
    PaletteObject* p = FindPalette(palette);
    if (!dc || !p) return nullptr;
    // The palette takes effect as the current one whatever forceBackground says; that flag only
    // reaches the log.
    HGDIOBJ prev = dc->Select(p);
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "SelectPalette";
        LogArgs(e, {static_cast<int64_t>(p->Entries.size()), forceBackground ? 1 : 0});
        dc->Record(std::move(e));
    }
    return static_cast<HPALETTE>(prev);
}

UINT RealizePalette(HDC h) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return static_cast<UINT>(GDI_ERROR);
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "RealizePalette";
        LogArgs(e, {});
        dc->Record(std::move(e));
    }
    // The call is logged even when it has no effect: a device without a palette and the stock
    // palette both give 0. Otherwise the answer is the number of entries that fit, so 300 entries
    // on a 256-colour device give 256.
    if (dc->Device.SizePalette <= 0) return 0;
    PaletteObject* p = FindPalette(dc->A.Palette);
    if (!p || p->Stock) return 0;
    return static_cast<UINT>(std::min<size_t>(p->Entries.size(), static_cast<size_t>(dc->Device.SizePalette)));
}

UINT GetSystemPaletteEntries(HDC h, UINT start, UINT count, PALETTEENTRY* entries) {
    DeviceContext* dc = FindDC(h);
    if (!dc || dc->Device.SizePalette <= 0) return 0;
    UINT size = static_cast<UINT>(dc->Device.SizePalette);
    // Without a buffer the call only asks for the size of the palette.
    if (!entries) return size;
    auto* stock = static_cast<PaletteObject*>(StockObject(DEFAULT_PALETTE));
    UINT n = 0;
    for (UINT i = start; i < size && n < count; ++i, ++n) {
        PALETTEENTRY e;
        // The first ten slots take stock entries 0 to 9 and the last ten take 10 to 19: with 256
        // slots, slot 246 gets entry 10 and slot 255 gets entry 19. Below 20 slots the two groups
        // would overlap, so the second is left out.
        if (i < 10)
            e = stock->Entries[i];
        else if (i >= size - 10 && size >= 20)
            e = stock->Entries[10 + (i - (size - 10))];
        entries[n] = e;
    }
    return n;
}

// --- Attributes -----------------------------------------------------------------------

namespace {

// Shared path of the simple setters: assign stores the new value and returns the old one, which
// becomes the result. An unknown DC gives the failure value and neither assigns nor logs. The log
// gets the value as the caller passed it.
template <typename T, typename Fn>
T SetAttr(HDC h, T failure, const char* name, int64_t logged, bool color, Fn&& assign) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return failure;
    T prev = assign(*dc);
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = name;
        e.Args.push_back(logged);
        e.Line = std::string(name) + "(" + (color ? LogColor(static_cast<COLORREF>(logged)) : std::to_string(logged)) + ")";
        dc->Record(std::move(e));
    }
    return prev;
}

}  // namespace

COLORREF SetTextColor(HDC h, COLORREF color) {
    return SetAttr<COLORREF>(h, CLR_INVALID, "SetTextColor", color, true, [&](DeviceContext& dc) {
        return std::exchange(dc.A.TextColor, color);
    });
}
COLORREF GetTextColor(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->A.TextColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC h, COLORREF color) {
    return SetAttr<COLORREF>(h, CLR_INVALID, "SetBkColor", color, true, [&](DeviceContext& dc) {
        return std::exchange(dc.A.BkColor, color);
    });
}
COLORREF GetBkColor(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->A.BkColor : CLR_INVALID;
}
int SetBkMode(HDC h, int mode) {
    // An unknown mode leaves the DC as it was and isn't logged; 0 is no valid mode, so it can
    // signal failure. The other mode setters work the same way.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return SetAttr<int>(h, 0, "SetBkMode", mode, false, [&](DeviceContext& dc) { return std::exchange(dc.A.BkMode, mode); });
}
int GetBkMode(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->A.BkMode : 0;
}
// Only the bits in TA_MASK are stored, so GetTextAlign may return less than was passed, while the
// log shows the full flags.
UINT SetTextAlign(HDC h, UINT flags) {
    return SetAttr<UINT>(h, static_cast<UINT>(GDI_ERROR), "SetTextAlign", flags, false,
                         [&](DeviceContext& dc) { return std::exchange(dc.A.TextAlign, flags & TA_MASK); });
}
UINT GetTextAlign(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->A.TextAlign : static_cast<UINT>(GDI_ERROR);
}
int SetROP2(HDC h, int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return SetAttr<int>(h, 0, "SetROP2", mode, false, [&](DeviceContext& dc) { return std::exchange(dc.A.Rop2, mode); });
}
int GetROP2(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->A.Rop2 : 0;
}
int SetStretchBltMode(HDC h, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return SetAttr<int>(h, 0, "SetStretchBltMode", mode, false,
                        [&](DeviceContext& dc) { return std::exchange(dc.A.StretchMode, mode); });
}
int GetStretchBltMode(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->A.StretchMode : 0;
}
int SetPolyFillMode(HDC h, int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return SetAttr<int>(h, 0, "SetPolyFillMode", mode, false,
                        [&](DeviceContext& dc) { return std::exchange(dc.A.PolyFillMode, mode); });
}
int GetPolyFillMode(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->A.PolyFillMode : 0;
}

BOOL SetTextJustification(HDC h, int breakExtra, int breakCount) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    // With no breaks to share it, the extra space is dropped as well, so a count of zero or less
    // switches justification off. The log still shows the original arguments.
    dc->A.BreakExtra = breakCount > 0 ? breakExtra : 0;
    dc->A.BreakCount = breakCount > 0 ? breakCount : 0;
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "SetTextJustification";
        LogArgs(e, {breakExtra, breakCount});
        dc->Record(std::move(e));
    }
    return TRUE;
}

// The point is stored as given, without mapping, and nothing is drawn. The old position is handed
// out before it is overwritten.
BOOL MoveToEx(HDC h, int x, int y, POINT* previous) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    if (previous) *previous = dc->A.Cp;
    dc->A.Cp = POINT{x, y};
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "MoveToEx";
        LogArgs(e, {x, y});
        dc->Record(std::move(e));
    }
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* position) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !position) return FALSE;
    *position = dc->A.Cp;
    return TRUE;
}

// --- Save and restore -------------------------------------------------------------------

int SaveDC(HDC h) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return 0;
    // The copy holds plain handles and does not raise SelectCount, so an object may be gone by the
    // time of RestoreDC, which allows for that.
    dc->Saved.push_back(dc->A);
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "SaveDC";
        LogArgs(e, {});
        dc->Record(std::move(e));
    }
    // The new depth is also the level that restores this state: the first save returns 1.
    return static_cast<int>(dc->Saved.size());
}

BOOL RestoreDC(HDC h, int level) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    int count = static_cast<int>(dc->Saved.size());
    // Positive levels count from the bottom and negative ones from the top. With three saved
    // states, level 1 gives index 0 and level -1 gives index 2. Zero and levels out of range fail
    // with nothing changed.
    int index = level < 0 ? count + level : level - 1;
    if (level == 0 || index < 0 || index >= count) return FALSE;
    Attributes saved = std::move(dc->Saved[index]);
    // Drops the restored state and those saved after it, so a level can be restored only once. The
    // wanted state was moved out just before.
    dc->Saved.resize(index);
    // Goes through Select so that counts, SelectedInto and the surface follow. A saved object that
    // no longer exists is replaced by the stock object of its kind.
    auto reselect = [&](HGDIOBJ handle, int stock) {
        Object* o = Find(handle);
        if (!o && stock >= 0) o = StockObject(stock);
        if (o) dc->Select(o);
    };
    reselect(saved.Font, SYSTEM_FONT);
    reselect(saved.Pen, BLACK_PEN);
    reselect(saved.Brush, WHITE_BRUSH);
    reselect(saved.Palette, DEFAULT_PALETTE);
    if (dc->DCKind == GdiDCKind::Memory) {
        Object* b = Find(saved.Bitmap);
        // Select refuses a bitmap that has since been selected into another DC; the current bitmap
        // then stays.
        dc->Select(b ? b : StockBitmap());
    }
    Attributes& a = dc->A;
    // The handles really selected now replace the saved ones before the whole block is copied
    // back. Otherwise A could name an object that was never reselected, and the counts would no
    // longer match.
    saved.Font = a.Font;
    saved.Pen = a.Pen;
    saved.Brush = a.Brush;
    saved.Palette = a.Palette;
    saved.Bitmap = a.Bitmap;
    a = std::move(saved);
    // The scale and the clip on the cairo context are derived from A and are not part of the saved
    // state, so both are worked out again.
    dc->UpdateMapping();
    dc->ClipDirty = true;
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "RestoreDC";
        LogArgs(e, {level});
        dc->Record(std::move(e));
    }
    return TRUE;
}

// --- Mapping ---------------------------------------------------------------------------------

namespace {

void LogPair(DeviceContext* dc, const char* name, int x, int y) {
    if (!dc->LogOn) return;
    GdiLogEntry e;
    e.Name = name;
    LogArgs(e, {x, y});
    dc->Record(std::move(e));
}

bool Scalable(const DeviceContext* dc) { return dc->A.MapMode == MM_ISOTROPIC || dc->A.MapMode == MM_ANISOTROPIC; }

// Isotropic mapping keeps one unit as long in x as in y on the device: the
// viewport extent gives way in the direction that would scale more.
void MakeIsotropic(DeviceContext* dc) {
    Attributes& a = dc->A;
    // Zero window extents are left alone because the ratios below divide by them.
    if (a.MapMode != MM_ISOTROPIC || !a.WindowExt.cx || !a.WindowExt.cy) return;
    // Corrects for pixels that aren't square, so that equal lengths are compared and not equal
    // pixel counts. At 96 dpi both ways it is 1.
    double aspect = static_cast<double>(dc->Device.DpiY) / dc->Device.DpiX;
    double sx = std::fabs(static_cast<double>(a.ViewportExt.cx) / a.WindowExt.cx);
    double sy = std::fabs(static_cast<double>(a.ViewportExt.cy) / a.WindowExt.cy) / aspect;
    // The smaller scale wins and the sign of the changed extent is kept. With a window of 100 x
    // 100 and a viewport of 200 x 100 at equal resolution, sx is 2 and sy is 1, so the viewport
    // width shrinks to 100.
    if (sx < sy) {
        long cy = std::lround(std::fabs(static_cast<double>(a.WindowExt.cy)) * sx * aspect);
        a.ViewportExt.cy = static_cast<LONG>(a.ViewportExt.cy < 0 ? -cy : cy);
    } else if (sy < sx) {
        long cx = std::lround(std::fabs(static_cast<double>(a.WindowExt.cx)) * sy);
        a.ViewportExt.cx = static_cast<LONG>(a.ViewportExt.cx < 0 ? -cx : cx);
    }
}

// Extents only count in the scalable modes; elsewhere a call is answered
// and forgotten, as GDI does.
BOOL SetExtent(HDC h, const char* name, SIZE Attributes::*extent, int x, int y, SIZE* previous) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    // The old extent is handed out and the call logged before the checks, so both happen even when
    // the new extent is ignored or refused.
    if (previous) *previous = dc->A.*extent;
    LogPair(dc, name, x, y);
    if (!Scalable(dc)) return TRUE;
    // A zero window extent would leave no scale to compute, and a zero viewport extent would give
    // a scale of 0, by which ToLogical divides.
    if (x == 0 || y == 0) return FALSE;
    dc->A.*extent = SIZE{x, y};
    // Must come before UpdateMapping, which takes the scale from the adjusted extents.
    MakeIsotropic(dc);
    dc->UpdateMapping();
    return TRUE;
}

BOOL SetOrigin(HDC h, const char* name, POINT Attributes::*origin, int x, int y, POINT* previous) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    if (previous) *previous = dc->A.*origin;
    // No UpdateMapping is needed: the scale doesn't depend on the origins, and the conversions
    // read them directly.
    dc->A.*origin = POINT{x, y};
    LogPair(dc, name, x, y);
    return TRUE;
}

}  // namespace

int SetMapMode(HDC h, int mode) {
    DeviceContext* dc = FindDC(h);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int prev = dc->A.MapMode;
    dc->A.MapMode = mode;
    // The extents left by the previous mode carry over into the scalable modes, so they may have
    // to be evened out before the scale is taken from them.
    if (mode == MM_ISOTROPIC) MakeIsotropic(dc);
    dc->UpdateMapping();
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "SetMapMode";
        LogArgs(e, {mode});
        dc->Record(std::move(e));
    }
    return prev;
}

int GetMapMode(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->A.MapMode : 0;
}

BOOL SetWindowExtEx(HDC h, int x, int y, SIZE* previous) {
    return SetExtent(h, "SetWindowExtEx", &Attributes::WindowExt, x, y, previous);
}

BOOL SetViewportExtEx(HDC h, int x, int y, SIZE* previous) {
    return SetExtent(h, "SetViewportExtEx", &Attributes::ViewportExt, x, y, previous);
}

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* previous) {
    return SetOrigin(h, "SetWindowOrgEx", &Attributes::WindowOrg, x, y, previous);
}

BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* previous) {
    return SetOrigin(h, "SetViewportOrgEx", &Attributes::ViewportOrg, x, y, previous);
}

BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, POINT* previous) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    if (previous) *previous = dc->A.ViewportOrg;
    // The sum is formed in doubles, so a large offset can't overflow before it is brought back
    // into range.
    dc->A.ViewportOrg.x = DeviceContext::ClampToLong(double(dc->A.ViewportOrg.x) + dx);
    dc->A.ViewportOrg.y = DeviceContext::ClampToLong(double(dc->A.ViewportOrg.y) + dy);
    LogPair(dc, "OffsetViewportOrgEx", dx, dy);
    return TRUE;
}

BOOL GetWindowExtEx(HDC h, SIZE* size) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !size) return FALSE;
    *size = dc->A.WindowExt;
    return TRUE;
}
BOOL GetViewportExtEx(HDC h, SIZE* size) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !size) return FALSE;
    *size = dc->A.ViewportExt;
    return TRUE;
}
BOOL GetWindowOrgEx(HDC h, POINT* point) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !point) return FALSE;
    *point = dc->A.WindowOrg;
    return TRUE;
}
BOOL GetViewportOrgEx(HDC h, POINT* point) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !point) return FALSE;
    *point = dc->A.ViewportOrg;
    return TRUE;
}

BOOL LPtoDP(HDC h, POINT* points, int count) {
    DeviceContext* dc = FindDC(h);
    // No points at all is a success, even with a null pointer. The points are converted in place.
    if (!dc || (!points && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i].x, points[i].y);
    return TRUE;
}

BOOL DPtoLP(HDC h, POINT* points, int count) {
    DeviceContext* dc = FindDC(h);
    if (!dc || (!points && count > 0)) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = dc->ToLogical(points[i].x, points[i].y);
    return TRUE;
}

// --- Clipping --------------------------------------------------------------------------------

namespace {
void LogRect(DeviceContext* dc, const char* name, int l, int t, int r, int b) {
    if (!dc->LogOn) return;
    GdiLogEntry e;
    e.Name = name;
    LogArgs(e, {l, t, r, b});
    dc->Record(std::move(e));
}
}  // namespace

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return ERROR;
    LogRect(dc, "IntersectClipRect", left, top, right, bottom);
    // The clip is kept in device units, so later changes of mapping don't move it.
    RECT r = dc->ToDevice(RECT{left, top, right, bottom});
    // Without a clip the whole surface is open, so the rectangle itself becomes the clip; after
    // that each call can only narrow it.
    if (!dc->A.Clipped) {
        dc->A.Clip.SetRect(r);
        dc->A.Clipped = true;
    } else {
        dc->A.Clip.Intersect(r);
    }
    dc->ClipDirty = true;
    return dc->A.Clip.Complexity();
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return ERROR;
    LogRect(dc, "ExcludeClipRect", left, top, right, bottom);
    RECT r = dc->ToDevice(RECT{left, top, right, bottom});
    if (!dc->A.Clipped) {
        // Cutting a hole needs an area to cut from, so an unclipped DC first gets its whole
        // surface as the clip. On a memory DC that is the size of the bitmap selected now.
        dc->A.Clip.SetRect(RECT{0, 0, dc->TargetWidth(), dc->TargetHeight()});
        dc->A.Clipped = true;
    }
    dc->A.Clip.Exclude(r);
    dc->ClipDirty = true;
    return dc->A.Clip.Complexity();
}

int SelectClipRgn(HDC h, HRGN region) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return ERROR;
    RegionObject* r = FindRegion(region);
    // A handle that names no region is an error and leaves the clip alone; only a null handle
    // removes it.
    if (region && !r) return ERROR;
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "SelectClipRgn";
        if (r) {
            RECT b = r->Rgn.Box();
            LogArgs(e, {b.left, b.top, b.right, b.bottom});
        } else {
            e.Line = "SelectClipRgn(null)";
        }
        dc->Record(std::move(e));
    }
    dc->ClipDirty = true;
    if (!r) {
        dc->A.Clipped = false;
        dc->A.Clip.Rects.clear();
        return SIMPLEREGION;
    }
    dc->A.Clipped = true;
    // The region is copied, so the program may change or delete it afterwards. Its coordinates are
    // taken as device units and, unlike those of IntersectClipRect, are not mapped.
    dc->A.Clip = r->Rgn;
    return dc->A.Clip.Complexity();
}

int GetClipBox(HDC h, RECT* rect) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !rect) return ERROR;
    // An unclipped DC answers with its whole surface and SIMPLEREGION.
    RECT box = dc->A.Clipped ? dc->A.Clip.Box() : RECT{0, 0, dc->TargetWidth(), dc->TargetHeight()};
    // The box is turned into logical units; where y grows upwards the corners change places, hence
    // the sorting.
    POINT a = dc->ToLogical(box.left, box.top);
    POINT b = dc->ToLogical(box.right, box.bottom);
    *rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return dc->A.Clipped ? dc->A.Clip.Complexity() : SIMPLEREGION;
}

// --- Capabilities ------------------------------------------------------------------------------

int GetDeviceCaps(HDC h, int index) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return 0;
    const Caps& c = dc->Device;
    // Pixels to millimetres: 1920 pixels at 96 dpi are 1920 * 25.4 / 96 = 508.
    auto mm = [](int pixels, int dpi) { return static_cast<int>(std::lround(pixels * 25.4 / dpi)); };
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return c.Technology;
    case HORZSIZE: return mm(c.Width, c.DpiX);
    case VERTSIZE: return mm(c.Height, c.DpiY);
    case HORZRES: return c.Width;
    case VERTRES: return c.Height;
    case BITSPIXEL: return c.BitsPixel;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    // Above 8 bits the count is given as -1. A palette device reports its 20 reserved colours, the
    // others two to the power of their depth, so one bit gives 2.
    case NUMCOLORS: return c.BitsPixel > 8 ? -1 : (c.SizePalette > 0 ? 20 : (1 << c.BitsPixel));
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7E07;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (c.SizePalette > 0 ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return c.DpiX;
    case LOGPIXELSY: return c.DpiY;
    case SIZEPALETTE: return c.SizePalette;
    case NUMRESERVED: return c.SizePalette > 0 ? 20 : 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return c.PhysicalWidth;
    case PHYSICALHEIGHT: return c.PhysicalHeight;
    case PHYSICALOFFSETX: return c.OffsetX;
    case PHYSICALOFFSETY: return c.OffsetY;
    default: return 0;
    }
}

// --- Inspection ---------------------------------------------------------------------------------

bool GdiGetDCState(HDC h, GdiDCState& s) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return false;
    const Attributes& a = dc->A;
    s.Kind = dc->DCKind;
    s.Font = a.Font;
    s.Pen = a.Pen;
    s.Brush = a.Brush;
    s.Bitmap = a.Bitmap;
    s.Palette = a.Palette;
    s.TextColor = a.TextColor;
    s.BkColor = a.BkColor;
    s.BkMode = a.BkMode;
    s.TextAlign = a.TextAlign;
    s.Rop2 = a.Rop2;
    s.StretchMode = a.StretchMode;
    s.PolyFillMode = a.PolyFillMode;
    s.CurrentPosition = a.Cp;
    s.MapMode = a.MapMode;
    s.WindowOrg = a.WindowOrg;
    s.WindowExt = a.WindowExt;
    s.ViewportOrg = a.ViewportOrg;
    s.ViewportExt = a.ViewportExt;
    s.Clipped = a.Clipped;
    // In device units, unlike GetClipBox. An unclipped DC gives an empty box, as may a clip that
    // hides everything, so look at Clipped as well.
    s.ClipBox = a.Clipped ? a.Clip.Box() : RECT{};
    s.SaveLevel = static_cast<int>(dc->Saved.size());
    s.BreakExtra = a.BreakExtra;
    s.BreakCount = a.BreakCount;
    s.InDocument = dc->InDoc;
    s.InPage = dc->InPage;
    s.PageCount = dc->Pages;
    return true;
}

cairo_surface_t* GdiGetSurface(HDC h) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !dc->Raster()) return nullptr;
    // Called for its side effect: a screen DC that hasn't drawn yet gets its surface here.
    dc->Target();
    // Brings in pixels the program wrote directly to the DIB bits since the last drawing call.
    if (BitmapObject* b = dc->DibSelected()) b->SyncFromDib();
    // cairo may hold back drawing, so it is flushed before anyone reads the pixels. The surface
    // still belongs to the DC, and the caller must not destroy it.
    if (dc->Surface) cairo_surface_flush(dc->Surface);
    return dc->Surface;
}

bool GdiWritePng(HDC h, const String& path) {
    cairo_surface_t* s = GdiGetSurface(h);
    if (!s) return false;
    // cairo takes a narrow file name, so the path is passed as UTF-8. A file that can't be written
    // gives false.
    return cairo_surface_write_to_png(s, StringToUtf8(path).c_str()) == CAIRO_STATUS_SUCCESS;
}
