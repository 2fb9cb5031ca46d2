// Feeds arbitrary bytes to the graphic loader of the output layer and to its
// own bitmap reader, and draws whatever loads onto a small raster image: any
// input must load or be refused with EInvalidGraphic, and drawing never reads
// past the loaded bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "output/KivDraw.h"
#include "output/KivImg.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GdiRasterDevice device;
    device.Width = 32;
    device.Height = 32;
    device.DpiX = device.DpiY = 150;
    device.SizePalette = (size & 1) ? 256 : 0;
    HDC dc = GdiCreateImageDC(device);

    try {
        TBytesStream stream(data, static_cast<int64_t>(size));
        std::unique_ptr<TGraphic> graphic = KivGetGraphic(&stream);
        // Drawing goes through the any-format image, which may refuse what a
        // more lenient loader took; that refusal is an EInvalidGraphic too.
        if (graphic)
            KivStretchDrawBitMap(dc, TRect{1, 1, 20, 20}, graphic.get());
    } catch (const EInvalidGraphic&) {
    }
    try {
        TBytesStream stream(data, static_cast<int64_t>(size));
        TKivBitmap bitmap;
        bitmap.LoadFromStream(&stream);
        bitmap.StretchDraw(dc, TRect{0, 0, 15, 15});
        bitmap.SetPixelsPerInch(600);  // keeps the natural size small
        bitmap.Draw(dc, 2, 2);
    } catch (const EInvalidGraphic&) {
    }

    DeleteDC(dc);
    return 0;
}
