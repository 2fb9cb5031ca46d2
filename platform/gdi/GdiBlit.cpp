// Block transfers: PatBlt, BitBlt, StretchBlt and StretchDIBits with ternary
// raster operations, one-bit colour conversion and stretching.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"

using namespace gdi;

namespace {

// What Transfer reads from. The surface is borrowed and must outlive the call. X and Y are the
// source point that meets the destination's starting corner; a negative W or H runs leftwards or
// upwards from there, which is how mirroring is expressed.
struct Source {
    cairo_surface_t* Surface = nullptr;  // RGB24
    double X = 0, Y = 0, W = 0, H = 0;   // source rectangle, W/H negative when mirrored
    bool Mono = false;                   // 1-bit source: black takes the text colour, white the background
    COLORREF Bk = 0;                     // the source DC's background, for colour-to-mono
};

// A raster operation byte is a truth table indexed by pattern (4), source (2) and destination (1).
// An operand matters if flipping its bit changes some result, so the table is compared with itself
// shifted. For 0xCC the source test gives 0x33 and the pattern test 0; for 0xF0 it is the other
// way round.
bool UsesSource(uint8_t rop) { return ((rop >> 2) ^ rop) & 0x33; }
bool UsesPattern(uint8_t rop) { return ((rop >> 4) ^ rop) & 0x0F; }

// Brush colour at one device pixel, for the per-pixel path of Transfer. Tiles and hatches are
// anchored at device 0, 0 and not at the rectangle, so adjacent blits continue the same pattern.
uint32_t PatternPixel(DeviceContext* dc, BrushObject* brush, int x, int y) {
    if (!brush) return 0;
    switch (brush->Log.lbStyle) {
    case BS_SOLID: return ToPixel(brush->Log.lbColor);
    case BS_PATTERN: {
        if (!brush->Pattern) return 0;
        int w = cairo_image_surface_get_width(brush->Pattern), h = cairo_image_surface_get_height(brush->Pattern);
        const unsigned char* data = cairo_image_surface_get_data(brush->Pattern);
        int stride = cairo_image_surface_get_stride(brush->Pattern);
        // The second modulo keeps the index in range for negative coordinates: with a width of 8,
        // x = -3 gives -3, then 5.
        uint32_t p = reinterpret_cast<const uint32_t*>(data + ((y % h + h) % h) * stride)[(x % w + w) % w] & 0xFFFFFF;
        if (brush->PatternMono) return p ? ToPixel(dc->A.BkColor) : ToPixel(dc->A.TextColor);
        return p;
    }
    case BS_HATCHED: {
        // Hatches repeat every 8 pixels. The masks give 0..7, so the falling diagonal is where
        // both are equal and the rising one where they add up to 7.
        int hx = x & 7, hy = y & 7;
        bool on;
        switch (brush->Log.lbHatch) {
        case HS_HORIZONTAL: on = hy == 0; break;
        case HS_VERTICAL: on = hx == 0; break;
        case HS_FDIAGONAL: on = hx == hy; break;
        case HS_BDIAGONAL: on = hx + hy == 7; break;
        case HS_CROSS: on = hx == 0 || hy == 0; break;
        default: on = hx == hy || hx + hy == 7; break;
        }
        return on ? ToPixel(brush->Log.lbColor) : ToPixel(dc->A.BkColor);
    }
    default: return 0;
    }
}

// Destination rectangle dx, dy, dw, dh in device pixels (dw, dh may be negative).
BOOL Transfer(DeviceContext* dc, double dx, double dy, double dw, double dh, const Source* src, DWORD ropCode) {
    // The operation's truth table is in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
    uint8_t rop = static_cast<uint8_t>((ropCode >> 16) & 0xFF);
    if (UsesSource(rop) && (!src || !src->Surface)) return FALSE;
    DrawScope scope(dc);
    cairo_t* cr = scope.Cr();
    if (!cr) return FALSE;
    // Besides having nothing to draw, an empty rectangle would make the source mapping below
    // divide by zero.
    if (dw == 0 || dh == 0) return TRUE;
    double left = std::min(dx, dx + dw), top = std::min(dy, dy + dh);
    double width = std::fabs(dw), height = std::fabs(dh);
    BrushObject* brush = FindBrush(dc->A.Brush);
    BitmapObject* destBitmap = dc->DCKind == GdiDCKind::Memory ? FindBitmap(dc->A.Bitmap) : nullptr;
    bool destMono = destBitmap && destBitmap->Mono;

    // cairo can do a copy itself only when no colour conversion is involved. A one-bit source
    // needs the text and background colours, and a one-bit destination needs each result reduced
    // to black or white.
    bool simpleCopy = rop == 0xCC && src && !src->Mono && !destMono;
    // PATCOPY is left out for a one-bit destination because the brush colour has to be thresholded
    // first; pure black and pure white need no such step.
    bool solidFill = rop == 0x00 || rop == 0xFF || (rop == 0xF0 && !destMono);
    // A vector device takes this branch for every operation, as it has no pixels to read back; a
    // raster device only for the simple cases.
    if (!dc->Raster() || simpleCopy || solidFill) {
        cairo_new_path(cr);
        cairo_rectangle(cr, left, top, width, height);
        if (rop == 0x00 || rop == 0xFF) {
            dc->SetSourceColor(cr, rop ? RGB(255, 255, 255) : RGB(0, 0, 0));
            cairo_fill(cr);
            return TRUE;
        }
        // On a vector device operations that mix pattern and destination also end here and paint
        // the plain pattern. If no brush source can be set, nothing is filled and the pending
        // rectangle is dropped.
        if (rop == 0xF0 || (!UsesSource(rop) && UsesPattern(rop))) {
            if (SetBrushSource(dc, cr, brush)) cairo_fill(cr);
            cairo_new_path(cr);
            return TRUE;
        }
        if (!UsesSource(rop)) {  // DSTINVERT and its like on a vector device
            // Difference with white is 255 minus the old value, so 200 becomes 55. The operator is
            // put back afterwards because later drawing shares this context.
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            dc->SetSourceColor(cr, RGB(255, 255, 255));
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            return TRUE;
        }
        cairo_save(cr);
        // The clip holds the paint to the destination rectangle, since the image may be larger
        // than the part wanted. It uses up the current path.
        cairo_clip(cr);
        cairo_translate(cr, dx, dy);
        // The three transforms together take source X, Y to dx, dy and X + W to dx + dw. Unequal
        // signs mirror: with dx 100, dw -50, X 0 and W 50, source column 0 lands at 100 and column
        // 50 at 50.
        cairo_scale(cr, dw / src->W, dh / src->H);
        cairo_translate(cr, -src->X, -src->Y);
        cairo_surface_t* image = src->Surface;
        cairo_surface_t* converted = nullptr;
        if (src->Mono) {
            // One-bit pictures take the destination's text and background colours.
            int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
            // Reached on vector devices only, since a one-bit source on a raster device goes pixel
            // by pixel. The colours go into a copy so that the source bitmap stays as it is.
            converted = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
            cairo_surface_flush(image);
            const unsigned char* sd = cairo_image_surface_get_data(image);
            unsigned char* cd = cairo_image_surface_get_data(converted);
            int ss = cairo_image_surface_get_stride(image), cs = cairo_image_surface_get_stride(converted);
            uint32_t fg = ToPixel(dc->A.TextColor), bg = ToPixel(dc->A.BkColor);
            for (int y = 0; y < h; ++y) {
                auto* in = reinterpret_cast<const uint32_t*>(sd + y * ss);
                auto* out = reinterpret_cast<uint32_t*>(cd + y * cs);
                for (int x = 0; x < w; ++x) out[x] = 0xFF000000u | ((in[x] & 0xFFFFFF) ? bg : fg);
            }
            cairo_surface_mark_dirty(converted);
            image = converted;
        }
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr),
                                 dc->A.StretchMode == HALFTONE ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        // Samples just beyond the image repeat its edge pixel; otherwise a scaled picture could
        // fade into transparency along its border.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        // The blends match the bitwise operations for channels of 0 and 255 and differ in between:
        // 0xF0 AND 0x0F is 0, while multiplying gives about 14. Source operations without a case
        // here are painted as a copy.
        switch (rop) {
        case 0x88: cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY); break;  // SRCAND
        case 0xEE: cairo_set_operator(cr, CAIRO_OPERATOR_LIGHTEN); break;   // SRCPAINT
        case 0x66: cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE); break;  // SRCINVERT
        default: break;
        }
        cairo_paint(cr);
        cairo_restore(cr);
        dc->SourceChanged();
        if (converted) cairo_surface_destroy(converted);
        if (rop == 0x33) {  // NOTSRCCOPY: copy, then invert
            cairo_new_path(cr);
            // The rectangle has to be built again, because the clip above consumed the first one.
            cairo_rectangle(cr, left, top, width, height);
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
            dc->SetSourceColor(cr, RGB(255, 255, 255));
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        return TRUE;
    }

    // Raster destination, any operation: pixel by pixel.
    cairo_surface_t* target = dc->Surface;
    // Pixels are read and written directly from here on, so pending cairo drawing must reach
    // memory first; mark_dirty at the end tells cairo about the changes.
    cairo_surface_flush(target);
    int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    unsigned char* td = cairo_image_surface_get_data(target);
    int ts = cairo_image_surface_get_stride(target);
    const unsigned char* sd = nullptr;
    int ss = 0, sw = 0, sh = 0;
    if (src && src->Surface) {
        cairo_surface_flush(src->Surface);
        sd = cairo_image_surface_get_data(src->Surface);
        ss = cairo_image_surface_get_stride(src->Surface);
        sw = cairo_image_surface_get_width(src->Surface);
        sh = cairo_image_surface_get_height(src->Surface);
    }
    // Both edges are rounded, not the width, so that neighbouring pieces meet without gap or
    // overlap: left 10.4 and width 5.2 cover pixels 10 to 15.
    RECT area{static_cast<LONG>(std::lround(left)), static_cast<LONG>(std::lround(top)),
              static_cast<LONG>(std::lround(left + width)), static_cast<LONG>(std::lround(top + height))};
    Region region;
    // Direct writes bypass cairo's own clipping. The surface bounds keep them inside the buffer,
    // and the DC's clip region has to be applied by hand.
    region.SetRect(RECT{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, tw),
                        std::min<LONG>(area.bottom, th)});
    if (dc->A.Clipped) region.Intersect(dc->A.Clip);
    uint32_t fg = ToPixel(dc->A.TextColor), bg = ToPixel(dc->A.BkColor);
    bool needSource = UsesSource(rop), needPattern = UsesPattern(rop);
    for (const RECT& r : region.Rects) {
        for (int y = r.top; y < r.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(td + y * ts);
            int sy = 0;
            if (needSource) sy = static_cast<int>(std::floor(src->Y + (y + 0.5 - dy) * src->H / dh));
            for (int x = r.left; x < r.right; ++x) {
                uint32_t s = 0;
                if (needSource) {
                    // Sampling at the pixel centre keeps the choice even and, when mirrored,
                    // inside the source. Stretching two columns to four gives 0, 0, 1, 1; with X 2
                    // and W -2 it gives 1, 1, 0, 0, where sampling at the pixel edge would start
                    // at column 2, outside.
                    int sx = static_cast<int>(std::floor(src->X + (x + 0.5 - dx) * src->W / dw));
                    // Destination pixels whose source point is outside the surface keep their old
                    // value, whatever the operation.
                    if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
                    s = reinterpret_cast<const uint32_t*>(sd + sy * ss)[sx] & 0xFFFFFF;
                    // Colour to one-bit depends on an exact match: pixels equal to the source DC's
                    // background turn white, all others black. Between two one-bit bitmaps the
                    // destination's text and background colours are applied first and the result
                    // is thresholded below.
                    if (src->Mono)
                        s = s ? bg : fg;
                    else if (destMono)
                        s = s == ToPixel(src->Bk) ? 0xFFFFFF : 0;
                }
                uint32_t p = needPattern ? PatternPixel(dc, brush, x, y) : 0;
                uint32_t v = Rop3(rop, p, s, row[x] & 0xFFFFFF);
                if (destMono) {
                    // Weights 3, 6 and 1 add up to 10, hence the limit of 1280. Pure green (1530)
                    // turns white, pure red (765) black. This keeps one-bit surfaces strictly
                    // black and white, which the zero tests on one-bit sources and patterns rely
                    // on.
                    uint32_t lum = ((v >> 16) & 0xFF) * 3 + ((v >> 8) & 0xFF) * 6 + (v & 0xFF);
                    v = lum >= 128 * 10 ? 0xFFFFFF : 0;
                }
                row[x] = 0xFF000000u | v;
            }
        }
    }
    cairo_surface_mark_dirty(target);
    return TRUE;
}

// Fills a Source from a raster DC; false for a missing or non-raster one. The surface still
// belongs to the DC.
bool SourceFromDC(DeviceContext* s, int x, int y, int w, int h, Source& out) {
    if (!s || !s->Raster()) return false;
    s->Target();
    if (!s->Surface) return false;
    // Brings in bytes the program has written straight into a selected DIB section since the last
    // call.
    if (BitmapObject* dib = s->DibSelected()) dib->SyncFromDib();
    POINT a = s->ToDevice(x, y);
    // Both corners are mapped instead of scaling the size, so a source mapping that runs upwards
    // or leftwards shows up as a negative W or H.
    POINT b = s->ToDevice(x + w, y + h);
    out.Surface = s->Surface;
    out.X = a.x;
    out.Y = a.y;
    out.W = b.x - a.x;
    out.H = b.y - a.y;
    BitmapObject* bm = s->DCKind == GdiDCKind::Memory ? FindBitmap(s->A.Bitmap) : nullptr;
    out.Mono = bm && bm->Mono;
    out.Bk = s->A.BkColor;
    return true;
}

void LogBlit(DeviceContext* dc, const char* name, std::initializer_list<int64_t> args) {
    // Tested first so that no entry is built when logging is off.
    if (!dc->LogOn) return;
    GdiLogEntry e;
    e.Name = name;
    LogArgs(e, args);
    dc->Record(std::move(e));
}

}  // namespace

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return FALSE;
    LogBlit(dc, "PatBlt", {x, y, width, height, rop});
    uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
    // There is no source DC here, so SRCCOPY and its like fail; they have been logged by then.
    if (UsesSource(code)) return FALSE;
    POINT a = dc->ToDevice(x, y), b = dc->ToDevice(x + width, y + height);
    return Transfer(dc, a.x, a.y, b.x - a.x, b.y - a.y, nullptr, rop);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC srcDC, int xSrc, int ySrc, DWORD rop) {
    DeviceContext* dc = FindDC(dest);
    if (!dc) return FALSE;
    LogBlit(dc, "BitBlt", {x, y, width, height, xSrc, ySrc, rop});
    Source src;
    Source* sp = nullptr;
    // For operations such as PATCOPY the source handle is not looked at and may be 0.
    if (UsesSource(static_cast<uint8_t>((rop >> 16) & 0xFF))) {
        if (!SourceFromDC(FindDC(srcDC), xSrc, ySrc, width, height, src)) return FALSE;
        sp = &src;
    }
    POINT a = dc->ToDevice(x, y), b = dc->ToDevice(x + width, y + height);
    if (sp) {
        // Without stretching the source keeps its own pixel size.
        double w = b.x - a.x, hgt = b.y - a.y;
        if (w != sp->W || hgt != sp->H) {
            sp->W = std::copysign(std::fabs(sp->W), w);
            sp->H = std::copysign(std::fabs(sp->H), hgt);
        }
    }
    return Transfer(dc, a.x, a.y, b.x - a.x, b.y - a.y, sp, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC srcDC, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
    DeviceContext* dc = FindDC(dest);
    if (!dc) return FALSE;
    LogBlit(dc, "StretchBlt", {x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, rop});
    Source src;
    Source* sp = nullptr;
    if (UsesSource(static_cast<uint8_t>((rop >> 16) & 0xFF))) {
        if (!SourceFromDC(FindDC(srcDC), xSrc, ySrc, srcWidth, srcHeight, src)) return FALSE;
        // Transfer divides by the source size when it scales through cairo, so a source that maps
        // to no pixels is refused here.
        if (src.W == 0 || src.H == 0) return FALSE;
        sp = &src;
    }
    POINT a = dc->ToDevice(x, y), b = dc->ToDevice(x + width, y + height);
    return Transfer(dc, a.x, a.y, b.x - a.x, b.y - a.y, sp, rop);
}

BOOL InvertRect(HDC h, const RECT* rect) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !rect) return FALSE;
    LogBlit(dc, "InvertRect", {rect->left, rect->top, rect->right, rect->bottom});
    RECT d = dc->ToDevice(*rect);
    // DSTINVERT depends on neither source nor pattern, so the brush selected in the DC has no
    // influence.
    return Transfer(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, nullptr, DSTINVERT);
}

int StretchDIBits(HDC h, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !bits || !info) return 0;
    DibFormat f;
    // Palette-indexed colour tables are resolved against the palette of the destination DC. A
    // refused header returns before anything is logged.
    if (!ParseDib(info, usage, FindPalette(dc->A.Palette), f)) return 0;
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "StretchDIBits";
        LogArgs(e, {xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, f.BitCount, rop});
        dc->Record(std::move(e));
    }
    if (srcWidth == 0 || srcHeight == 0) return 0;
    // Source rectangle in top-down rows; a bottom-up DIB counts ySrc from its bottom.
    int64_t sx0 = std::min<int64_t>(xSrc, int64_t{xSrc} + srcWidth);
    int64_t sx1 = std::max<int64_t>(xSrc, int64_t{xSrc} + srcWidth);
    int64_t ry0 = std::min<int64_t>(ySrc, int64_t{ySrc} + srcHeight);
    int64_t ry1 = std::max<int64_t>(ySrc, int64_t{ySrc} + srcHeight);
    // In a bottom-up DIB of height 100, ySrc 10 with srcHeight 20 names rows 10 to 30 from the
    // bottom, which are rows 70 to 90 from the top.
    int64_t sy0 = f.TopDown ? ry0 : f.Height - ry1;
    int64_t sy1 = f.TopDown ? ry1 : f.Height - ry0;
    // DecodeDib does not check its rectangle, so this clamp is what keeps it within the pixel
    // rows. A request wholly outside the picture draws nothing and answers 0.
    int64_t cx0 = std::clamp<int64_t>(sx0, 0, f.Width), cx1 = std::clamp<int64_t>(sx1, 0, f.Width);
    int64_t cy0 = std::clamp<int64_t>(sy0, 0, f.Height), cy1 = std::clamp<int64_t>(sy1, 0, f.Height);
    if (cx1 <= cx0 || cy1 <= cy0) return 0;
    int w = static_cast<int>(cx1 - cx0), hgt = static_cast<int>(cy1 - cy0);
    // Only the clamped part is decoded, so a narrow strip of a large DIB costs little memory.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, hgt);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return 0;
    }
    cairo_surface_flush(image);
    DecodeDib(f, static_cast<const uint8_t*>(bits), static_cast<int>(cx0), static_cast<int>(cy0), w, hgt,
              reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image)),
              static_cast<size_t>(cairo_image_surface_get_stride(image)) / 4);
    cairo_surface_mark_dirty(image);
    // The part of the destination that the clamped source maps to.
    POINT a = dc->ToDevice(xDest, yDest), b = dc->ToDevice(xDest + destWidth, yDest + destHeight);
    double dw = b.x - a.x, dh = b.y - a.y;
    // The scale comes from the requested size, not the clamped one, so cutting the source moves
    // and shrinks the target instead of stretching what is left. Neither divisor is 0, as empty
    // source sizes have returned already.
    double scaleX = dw / (sx1 - sx0), scaleY = dh / (sy1 - sy0);
    bool flipX = srcWidth < 0, flipY = srcHeight < 0;
    Source src;
    src.Surface = image;
    // With xSrc -5, srcWidth 20 and a destination width of 40 the scale is 2: columns 0 to 15
    // exist, so drawing starts 10 pixels in and is 30 wide. In the mirrored case the missing
    // columns belong at the other end, so the offset is measured from sx1.
    double left = flipX ? a.x + (sx1 - cx1) * scaleX : a.x + (cx0 - sx0) * scaleX;
    double top = flipY ? a.y + (sy1 - cy1) * scaleY : a.y + (cy0 - sy0) * scaleY;
    double width = w * scaleX, height = hgt * scaleY;
    // Mirroring starts at the far edge of the decoded image and runs back with a negative extent.
    // Mono stays false, so even a one-bit DIB shows the colours of its own table.
    src.X = flipX ? w : 0;
    src.Y = flipY ? hgt : 0;
    src.W = flipX ? -w : w;
    src.H = flipY ? -hgt : hgt;
    BOOL ok = Transfer(dc, left, top, width, height, &src, rop);
    // Transfer has finished with the image by now, so it is released whether or not the drawing
    // succeeded.
    cairo_surface_destroy(image);
    return ok ? std::abs(srcHeight) : 0;
}
