// The device-context calls: objects, DC state, mapping, clipping, text,
// shapes, blits and device-independent bitmaps, and printing. They behave as
// the framework's platform calls do at the seams the library relies on
// (answers, failure values, what is selected and what survives a deletion).
//
// Not thread-safe: every call is made on the GUI thread, as on the framework.
//
// Box rules on every device: right and bottom edges of a rectangle are
// outside. A shape's pen (width 1) runs on the outermost pixels inside its box;
// a wider pen is centred on that line, PS_INSIDEFRAME keeps it inside. With
// the null pen, Rectangle fills one pixel less to the right and bottom.
// Lines and fills are not anti-aliased on raster devices; text is.
// Styled pens (dash, dot, ...) draw styled only when they are one device pixel
// wide; wider ones draw solid. Pattern brushes from one-bit bitmaps paint 0
// bits in the text colour and 1 bits in the background colour, whatever the
// background mode; hatch brushes leave the gaps alone in TRANSPARENT mode.
#pragma once

#include "platform/gdi/GdiTypes.h"

// --- Objects -------------------------------------------------------------------
HGDIOBJ GetStockObject(int index);
// Returns the object selected before, or 0 when the handle or kind is wrong
// (a bitmap is selected into one memory DC at a time). Regions go to SelectClipRgn.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT objectType);  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_PAL
// FALSE for an unknown handle and for an object selected into some DC (it
// stays alive); stock objects answer TRUE and stay.
BOOL DeleteObject(HGDIOBJ object);
// Copies LOGFONTW, LOGPEN, LOGBRUSH, BITMAP or a palette's entry count (WORD)
// into buffer; with buffer null answers the size needed; 0 on failure.
int GetObjectW(HGDIOBJ object, int size, void* buffer);
DWORD GetObjectType(HGDIOBJ object);

HFONT CreateFontIndirectW(const LOGFONTW* logFont);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* logPen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The brush keeps its own copy of the bitmap; the bitmap may be deleted afterwards.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush);

// bitsPerPixel 1 (one-bit rows padded to 16 bits), 24 or 32; bits may be null.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The pixels live in *bits in the layout the header describes. Changes made
// through *bits are seen by the next call on the DC it is selected into, and
// drawing there is written back to *bits after each call.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Entries mapped; 0 on a device without a palette (true colour).
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// The static colours of a palette device (first and last ten entries); 0 on true colour.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int GetRgnBox(HRGN region, RECT* rect);

// --- Device contexts ---------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);  // 0 means the screen; holds a 1x1 one-bit bitmap at first
BOOL DeleteDC(HDC dc);
// GetDC(0) is a DC on the screen; other windows are answered by the provider
// that the windowing layer installs (GdiSetWindowDCProvider).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// An information DC for measuring: driver "DISPLAY" (or null) measures like
// the screen, anything else like the PDF printer with the given device mode.
HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devMode);
// On a printer DC: takes the device mode's paper, orientation and resolution;
// outside a page at once, inside a page from the next StartPage. Answers the
// DC, or 0 for any other kind of DC.
HDC ResetDCW(HDC dc, const DEVMODEW* devMode);
int GetDeviceCaps(HDC dc, int index);

int SaveDC(HDC dc);                // the new save level, 0 on failure
BOOL RestoreDC(HDC dc, int level);  // level > 0 absolute, < 0 relative to the newest

COLORREF SetTextColor(HDC dc, COLORREF color);  // answers the previous value
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT flags);  // GDI_ERROR on a bad DC
UINT GetTextAlign(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
// Extra space spread over the break characters (blanks) of the next text
// calls, extents included; the first (extra mod count) blanks get one unit more.
BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount);

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL GetCurrentPositionEx(HDC dc, POINT* position);

// --- Mapping ------------------------------------------------------------------------
int SetMapMode(HDC dc, int mode);  // answers the previous mode
int GetMapMode(HDC dc);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);      // ignored outside the two scalable modes
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL GetWindowExtEx(HDC dc, SIZE* size);
BOOL GetViewportExtEx(HDC dc, SIZE* size);
BOOL GetWindowOrgEx(HDC dc, POINT* point);
BOOL GetViewportOrgEx(HDC dc, POINT* point);
BOOL LPtoDP(HDC dc, POINT* points, int count);
BOOL DPtoLP(HDC dc, POINT* points, int count);

// --- Clipping (rectangles in logical units, kept in device units) -------------------
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);  // region in device units; 0 removes the clip
int GetClipBox(HDC dc, RECT* rect);      // logical units; without a clip the whole device

// --- Text ---------------------------------------------------------------------------
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// dx: one logical advance per character (may be null).
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
// count -1: text is zero-terminated. Answers the height of the text drawn (or measured).
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths);
int GetTextFaceW(HDC dc, int count, WCHAR* faceName);  // the face really used

// --- Lines and shapes ------------------------------------------------------------------
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
// Counter-clockwise from the radial through (xStart, yStart) to the one through (xEnd, yEnd).
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);  // CLR_INVALID off raster devices
COLORREF GetPixel(HDC dc, int x, int y);                  // CLR_INVALID outside the bitmap or off raster

// --- Blits -----------------------------------------------------------------------------
// Any ternary raster operation works on raster destinations; a PDF destination
// takes SRCCOPY, NOTSRCCOPY, PATCOPY, BLACKNESS, WHITENESS, DSTINVERT exactly and
// SRCAND, SRCPAINT, SRCINVERT by their nearest blend. Sources are raster DCs.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
// Takes BITMAPINFOHEADER (and the larger info headers) or BITMAPCOREHEADER blocks;
// 1, 4, 8, 16, 24, 32 bits, BI_RGB and BI_BITFIELDS, bottom-up or top-down.
// The pixel block is trusted to hold what the header says; answers the number
// of scan lines drawn, 0 on a header it refuses.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// --- Printing ------------------------------------------------------------------------
int StartDocW(HDC dc, const DOCINFOW* docInfo);  // a job id > 0, or SP_ERROR
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);    // SP_ERROR when the file could not be written
int AbortDoc(HDC dc);  // removes the partial file
