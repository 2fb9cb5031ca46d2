// Making the kinds of device context that have no framework call of their own
// (raster images at any resolution, PDF printers), the replaceable screen, and
// the questions tests ask of the layer: live objects, a DC's whole state, its
// pixels.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Strings.h"

// What a raster device reports through GetDeviceCaps.
struct GdiRasterDevice {
    int Width = 1920;   // pixels
    int Height = 1080;
    int DpiX = 96;
    int DpiY = 96;
    int Technology = DT_RASDISPLAY;
    int BitsPixel = 32;
    int SizePalette = 0;  // 256 for a palette device, 0 for true colour
};

// The screen that GetDC(0), CreateCompatibleDC(0) and CreateICW("DISPLAY") use;
// tests replace it (a new screen applies to DCs made afterwards).
void GdiSetScreen(const GdiRasterDevice& screen);
GdiRasterDevice GdiGetScreen();

// A raster DC drawing into its own white image of the given size.
HDC GdiCreateImageDC(const GdiRasterDevice& device);

// Unprintable margins of a printer, in thousandths of an inch.
struct GdiPrinterMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// A printer DC writing a PDF file, one PDF page per StartPage/EndPage. The
// paper and orientation come from the device mode (A4 when it names neither a
// known paper nor a length and width), the resolution from dpiX/dpiY unless the
// device mode's DM_PRINTQUALITY / DM_YRESOLUTION give positive dots per inch.
// Logical (0, 0) is the top-left corner of the printable area. The file is
// created by StartDocW. devMode may be null.
HDC GdiCreatePdfPrinterDC(const String& path, const DEVMODEW* devMode, int dpiX, int dpiY,
                          const GdiPrinterMargins& margins = {});
// The same device for measuring only.
HDC GdiCreatePrinterIC(const DEVMODEW* devMode, int dpiX, int dpiY, const GdiPrinterMargins& margins = {});

// Paper size in tenths of a millimetre for a DMPAPER_ value; false when unknown.
bool GdiPaperSize(int paper, int& widthTenthsMm, int& lengthTenthsMm);

// The windowing layer answers GetDC for real windows through this.
using GdiWindowDCProvider = HDC (*)(HWND window);
using GdiWindowDCRelease = int (*)(HWND window, HDC dc);
void GdiSetWindowDCProvider(GdiWindowDCProvider provider, GdiWindowDCRelease release);

// Live objects other than stock objects (fonts, pens, brushes, bitmaps,
// palettes, regions) and live DCs; tests compare them before and after.
int GdiLiveObjectCount();
int GdiLiveDCCount();
// UTF-16 units a DC has measured through GetTextExtentPoint32W since it was
// made (0 for an unknown DC): lets tests see how much measuring a layout costs.
int64_t GdiMeasuredTextUnits(HDC dc);
// How often a DC has handed glyphs to Cairo (0 for an unknown DC): a printer
// DC hands over the text of several runs at once.
int64_t GdiTextDrawCalls(HDC dc);

enum class GdiDCKind { Memory, Image, Screen, Printer, Information };

// Everything a DC holds, for tests and for diagnostics.
struct GdiDCState {
    GdiDCKind Kind = GdiDCKind::Memory;
    HFONT Font = nullptr;
    HPEN Pen = nullptr;
    HBRUSH Brush = nullptr;
    HBITMAP Bitmap = nullptr;  // memory DCs
    HPALETTE Palette = nullptr;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0;
    int BkMode = OPAQUE;
    UINT TextAlign = 0;
    int Rop2 = R2_COPYPEN;
    int StretchMode = BLACKONWHITE;
    int PolyFillMode = ALTERNATE;
    POINT CurrentPosition;
    int MapMode = MM_TEXT;
    POINT WindowOrg;
    SIZE WindowExt;
    POINT ViewportOrg;
    SIZE ViewportExt;
    bool Clipped = false;
    RECT ClipBox;  // device units, valid when Clipped
    int SaveLevel = 0;
    int BreakExtra = 0;
    int BreakCount = 0;
    bool InDocument = false;  // printers
    bool InPage = false;
    int PageCount = 0;        // pages ended in the current or last document
};
bool GdiGetDCState(HDC dc, GdiDCState& state);

// The image a raster DC draws on (a memory DC's selected bitmap), or the
// bitmap's own image; owned by the layer, valid until the DC or bitmap goes.
cairo_surface_t* GdiGetSurface(HDC dc);
cairo_surface_t* GdiGetBitmapSurface(HBITMAP bitmap);
// Writes a raster DC's image as PNG; false when that fails or the DC has none.
bool GdiWritePng(HDC dc, const String& path);

// Bytes of colour table and header (GdiDibInfoSize) and of pixels
// (GdiDibImageSize) that StretchDIBits and CreateDIBSection read for a header;
// 0 for a header they refuse. Callers holding outside data check it first.
size_t GdiDibInfoSize(const BITMAPINFO* info, UINT usage = DIB_RGB_COLORS);
size_t GdiDibImageSize(const BITMAPINFO* info);
