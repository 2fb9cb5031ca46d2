/*
 * Stretches 32-bit pixels onto a device context. Opaque drawing, and a picture without a clear
 * pixel, takes one call with the caller's raster operation. Otherwise a mask and a paint buffer of
 * the same size are built and drawn over the same rectangle, the mask first, since it blackens the
 * places that the paint pass then fills.
 */
#include "platform/graphics/ImageDrawing.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/Gdi.h"

BITMAPINFO TopDownDibInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height marks the rows as top first; a positive one would turn the picture upside
    // down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

void DrawPixels(HDC dc, const TRect& rect, const uint32_t* pixels, int width, int height, bool transparent,
                DWORD rop) {
    if (!pixels || width <= 0 || height <= 0) return;
    const BITMAPINFO info = TopDownDibInfo(width, height);
    const int x = rect.left, y = rect.top, w = rect.right - rect.left, h = rect.bottom - rect.top;
    const size_t count = static_cast<size_t>(width) * height;
    auto clear = [](uint32_t p) { return (p >> 24) < 0x80; };
    if (!transparent || std::none_of(pixels, pixels + count, clear)) {
        StretchDIBits(dc, x, y, w, h, 0, 0, width, height, pixels, &info, DIB_RGB_COLORS, rop);
        return;
    }
    // White where the picture is clear, black where it paints; the picture
    // itself black where clear, so the second pass leaves those pixels alone.
    std::vector<uint32_t> mask(count), paint(count);
    // Alpha 0x7F counts as clear, 0x80 as painted. 0x40FF0000 gives a white mask and black paint,
    // so the device keeps its colour; 0xC0FF0000 gives mask 0 and paint 0x00FF0000, so the device
    // turns red.
    for (size_t i = 0; i < count; ++i) {
        bool isClear = clear(pixels[i]);
        mask[i] = isClear ? 0x00FFFFFFu : 0u;
        paint[i] = isClear ? 0u : (pixels[i] & 0x00FFFFFFu);
    }
    // This mode drops surplus rows and columns when shrinking. One that combined neighbouring
    // pixels could make mask and paint disagree along the edges.
    int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, x, y, w, h, 0, 0, width, height, mask.data(), &info, DIB_RGB_COLORS, SRCAND);
    StretchDIBits(dc, x, y, w, h, 0, 0, width, height, paint.data(), &info, DIB_RGB_COLORS, SRCPAINT);
    if (oldMode > 0) SetStretchBltMode(dc, oldMode);
}
