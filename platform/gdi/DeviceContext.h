// Inside the device-context layer: one device context with all the state GDI
// keeps, its coordinate mapping and clip, and the Cairo target it draws on
// (an image surface for raster DCs, a PDF surface page by page for printers,
// none for information DCs). Not for use outside platform/gdi.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/FontCache.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiObjects.h"

namespace gdi {

// What SaveDC keeps.
struct Attributes {
    HFONT Font = nullptr;
    HPEN Pen = nullptr;
    HBRUSH Brush = nullptr;
    HBITMAP Bitmap = nullptr;
    HPALETTE Palette = nullptr;
    COLORREF TextColor = RGB(0, 0, 0);
    COLORREF BkColor = RGB(255, 255, 255);
    int BkMode = OPAQUE;
    UINT TextAlign = 0;
    int Rop2 = R2_COPYPEN;
    int StretchMode = BLACKONWHITE;
    int PolyFillMode = ALTERNATE;
    POINT Cp;
    int MapMode = MM_TEXT;
    POINT WindowOrg;
    SIZE WindowExt{1, 1};
    POINT ViewportOrg;
    SIZE ViewportExt{1, 1};
    bool Clipped = false;
    Region Clip;  // device units
    int BreakExtra = 0;
    int BreakCount = 0;
};

// Device capabilities of a DC.
struct Caps {
    int Technology = DT_RASDISPLAY;
    int Width = 0;   // HORZRES
    int Height = 0;  // VERTRES
    int DpiX = 96;
    int DpiY = 96;
    int BitsPixel = 32;
    int SizePalette = 0;
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int OffsetX = 0;
    int OffsetY = 0;
};

class DeviceContext : public Object {
public:
    explicit DeviceContext(GdiDCKind kind);
    ~DeviceContext() override;

    GdiDCKind DCKind;
    Caps Device;
    Attributes A;
    std::vector<Attributes> Saved;

    // --- target -----------------------------------------------------------------
    cairo_surface_t* Surface = nullptr;  // image DCs own a reference; memory DCs use the bitmap's
    cairo_t* Cr = nullptr;
    bool Raster() const { return DCKind != GdiDCKind::Printer && DCKind != GdiDCKind::Information; }
    // The cairo context to draw with, or null when this DC cannot draw now.
    cairo_t* Target();
    void SetSurface(cairo_surface_t* surface);  // raster DCs; null drops the target
    int TargetWidth() const;                    // device pixels of the drawable area
    int TargetHeight() const;

    // --- selection ------------------------------------------------------------------
    HGDIOBJ Select(Object* object);  // returns the previous handle of that kind
    void DeselectAll();

    // --- mapping -------------------------------------------------------------------
    double ScaleX = 1, ScaleY = 1;  // logical to device
    bool Identity = true;            // MM_TEXT-like: scales 1 and only origins
    void UpdateMapping();
    double DevX(double x) const { return (x - A.WindowOrg.x) * ScaleX + A.ViewportOrg.x; }
    double DevY(double y) const { return (y - A.WindowOrg.y) * ScaleY + A.ViewportOrg.y; }
    // Device coordinates are held to 27 bits, as GDI's are, so that any
    // logical coordinate (they come from page files too) maps without overflow
    // and extents of device boxes always fit an int.
    static constexpr double DeviceLimit = 1 << 27;
    static int ClampDevice(double v) {
        if (!(v > -DeviceLimit)) return -static_cast<int>(DeviceLimit);  // also NaN
        if (v > DeviceLimit) return static_cast<int>(DeviceLimit);
        return static_cast<int>(std::lround(v));
    }
    // For sums that only have to stay a valid int (positions, origins).
    static LONG ClampToLong(double v) {
        if (!(v > std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();  // also NaN
        if (v >= std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
        return static_cast<LONG>(std::lround(v));
    }
    int IDevX(int x) const {
        return Identity ? ClampDevice(double(x) - A.WindowOrg.x + A.ViewportOrg.x) : ClampDevice(DevX(x));
    }
    int IDevY(int y) const {
        return Identity ? ClampDevice(double(y) - A.WindowOrg.y + A.ViewportOrg.y) : ClampDevice(DevY(y));
    }
    POINT ToDevice(int x, int y) const { return POINT{IDevX(x), IDevY(y)}; }
    POINT ToLogical(int x, int y) const;
    RECT ToDevice(const RECT& r) const;  // ordered left < right, top < bottom
    int LogicalWidth(double deviceWidth) const;
    int LogicalHeight(double deviceHeight) const;

    // --- clip ----------------------------------------------------------------------
    bool ClipDirty = true;
    void ApplyClip();

    // --- fonts -------------------------------------------------------------------------
    std::shared_ptr<FontInstance> Realized;
    HFONT RealizedFor = nullptr;
    unsigned RealizedGen = 0;
    FontInstance* Font();  // the realised selected font

    // --- source caching -------------------------------------------------------------
    bool SourceSolid = false;
    COLORREF SourceColor = 0;
    void SetSourceColor(cairo_t* cr, COLORREF color);
    void SourceChanged() { SourceSolid = false; }

    // --- log -------------------------------------------------------------------------
    bool LogOn = false;
    std::vector<GdiLogEntry> Log;
    void Record(GdiLogEntry entry);
    std::string TextState();
    std::string ShapeState();
    std::string FillState(HBRUSH brush);
    // UTF-16 units measured by text-extent queries, for GdiMeasuredTextUnits,
    // and glyph hand-overs to Cairo, for GdiTextDrawCalls.
    int64_t MeasuredUnits = 0;
    int64_t TextDrawCalls = 0;

    // --- DIB sections -----------------------------------------------------------------
    BitmapObject* DibSelected();  // the selected bitmap when it is a DIB section

    // --- printers -----------------------------------------------------------------------
    std::string PdfPath;
    GdiPrinterMargins Margins;
    double PaperWidthPt = 0;  // the paper in PDF points, exact
    double PaperHeightPt = 0;
    DEVMODEW DevMode;
    bool HasDevMode = false;
    bool InDoc = false;
    bool InPage = false;
    int Pages = 0;
    std::FILE* File = nullptr;
    std::string FilePath;
    bool WriteFailed = false;
    void ApplyDevMode(const DEVMODEW* mode, int dpiX, int dpiY);
    void CloseDocument(bool abort);

    // --- text waiting for Cairo (printers) ---------------------------------------------
    // Runs of text in one font and colour, drawn one after the other, go to
    // Cairo in one call: a line of labels or a line drawn character by
    // character costs one call, not one per run. Anything else drawn, a clip
    // change and the end of the page hand the waiting glyphs over first.
    std::vector<cairo_glyph_t> PendingGlyphs;
    cairo_scaled_font_t* PendingFont = nullptr;
    COLORREF PendingColor = 0;
    void FlushText();
    void DropText();

    // Reused buffers, so that drawing does not allocate once warmed up.
    std::vector<cairo_glyph_t> Glyphs;
    std::vector<int> Advances;
    std::vector<double> GlyphSteps;
};

// Each drawing call opens a scope: DIB sections are synchronised around it and
// the clip brought up to date.
class DrawScope {
public:
    // KeepText: the call adds to the text waiting for Cairo rather than
    // drawing something else, so that text stays waiting (unless the clip
    // changes).
    explicit DrawScope(DeviceContext* dc, bool KeepText = false);
    ~DrawScope();
    cairo_t* Cr() const { return FCr; }

private:
    BitmapObject* FDib;
    cairo_t* FCr;
};

// Text formatting for log lines.
std::string LogText(const char16_t* text, size_t count);
std::string LogColor(COLORREF c);
void LogArgs(GdiLogEntry& e, std::initializer_list<int64_t> args);
std::string DescribeObject(Object* object, std::vector<int64_t>& args, std::u16string& text);

// Ternary raster operation on 32-bit pixels: rop3 is the truth-table byte.
inline uint32_t Rop3(uint8_t rop3, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    if (rop3 & 0x01) r |= ~p & ~s & ~d;
    if (rop3 & 0x02) r |= ~p & ~s & d;
    if (rop3 & 0x04) r |= ~p & s & ~d;
    if (rop3 & 0x08) r |= ~p & s & d;
    if (rop3 & 0x10) r |= p & ~s & ~d;
    if (rop3 & 0x20) r |= p & ~s & d;
    if (rop3 & 0x40) r |= p & s & ~d;
    if (rop3 & 0x80) r |= p & s & d;
    return r & 0x00FFFFFF;
}
// Binary raster operation (R2_ code) on 32-bit pixels.
inline uint32_t Rop2(int mode, uint32_t p, uint32_t d) {
    unsigned c = static_cast<unsigned>(mode - 1) & 0xF;
    uint32_t r = 0;
    if (c & 1) r |= ~p & ~d;
    if (c & 2) r |= ~p & d;
    if (c & 4) r |= p & ~d;
    if (c & 8) r |= p & d;
    return r & 0x00FFFFFF;
}

// Sets the DC's brush as the cairo source; false for the null brush.
bool SetBrushSource(DeviceContext* dc, cairo_t* cr, BrushObject* brush);

}  // namespace gdi
