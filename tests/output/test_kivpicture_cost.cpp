// What drawing a picture costs: bitmaps and decoded pictures are drawn from
// the pixels they hold, not copied through another picture first, and a
// recorded picture plays from the one buffer it is decoded into.
#include <gtest/gtest.h>

#include "../platform/graphics/HeapPeak.h"
#include "output/KivDraw.h"
#include "output/KivFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PngImage.h"

namespace {

// The `int64_t(4)` at the front makes the whole product 64-bit. At four bytes a pixel it comes to
// 7,200,000 bytes.
constexpr int Width = 1500, Height = 1200;
constexpr int64_t PixelBytes = int64_t(4) * Width * Height;

class TSmallDC {
public:
    TSmallDC() {
        GdiRasterDevice device;
        device.Width = device.Height = 64;
        FDC = GdiCreateImageDC(device);
        // Logging has to be on before the drawing, since `Blits()` counts only what the log holds.
        GdiSetCallLog(FDC, true);
    }
    ~TSmallDC() { DeleteDC(FDC); }
    HDC Handle() const { return FDC; }
    int Blits() const {
        int n = 0;
        for (const GdiLogEntry& e : GdiGetCallLog(FDC))
            if (e.Name == "StretchDIBits") ++n;
        return n;
    }

private:
    HDC FDC;
};

// Navy covers the left 750 columns. Shrunk from 1500 to 30 pixels, target column 3 comes from
// about source column 150, so the pixel the test reads is well inside the navy.
void Paint(TBitmap& bitmap) {
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(Width, Height);
    bitmap.Canvas()->Brush()->SetColor(clNavy);
    bitmap.Canvas()->FillRect(TRect{0, 0, Width / 2, Height});
}

}  // namespace

TEST(KivPictureCost, BitmapsAndDecodedPicturesDrawFromTheirOwnPixels) {
    if (!THeapPeak::Counts()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    TBitmap bitmap;
    Paint(bitmap);
    TPngImage png;
    png.Assign(&bitmap);
    for (TGraphic* graphic : {static_cast<TGraphic*>(&bitmap), static_cast<TGraphic*>(&png)}) {
        SCOPED_TRACE(graphic->ClassName() == u"TBitmap" ? "bitmap" : "PNG");
        TSmallDC dc;
        // Declared after the bitmap, the PNG and the DC, so that their own memory is already
        // allocated when measuring begins.
        THeapPeak heap;
        KivStretchDrawBitMap(dc.Handle(), TRect{0, 0, 30, 30}, graphic);
        KivDrawBitMap(dc.Handle(), 2, 2, graphic);
        // The limit is 720,000 bytes. A full copy at even 24 bits a pixel takes 5,400,000 and
        // would break it.
        EXPECT_LT(heap.Peak(), PixelBytes / 10);
        EXPECT_EQ(dc.Blits(), 2);
        EXPECT_EQ(GetPixel(dc.Handle(), 3, 3) & 0xFFFFFF, static_cast<COLORREF>(ColorToRGB(clNavy)));
    }
}

TEST(KivPictureCost, ARecordedPicturePlaysFromTheOneBufferItIsDecodedInto) {
    if (!THeapPeak::Counts()) GTEST_SKIP() << "the sanitizer's allocator is not counted";
    TBitmap bitmap;
    Paint(bitmap);
    TKivKivFile file;
    file.BeginDoc();
    file.StretchDraw(TRect{0, 0, 30, 30}, &bitmap);
    file.EndDoc();
    TSmallDC dc;
    THeapPeak heap;
    // The limit below adds 5,400,000 bytes for the BMP, 7,200,000 for the decoded pixels and
    // 720,000 of slack, 13,320,000 in all. A second 24-bit copy would not fit.
    file.PlayPage(dc.Handle(), 1);
    // The recorded BMP and its decoded pixels, nothing more of that size.
    EXPECT_LT(heap.Peak(), 3 * Width * Height + PixelBytes + PixelBytes / 10);
    EXPECT_EQ(dc.Blits(), 1);
    EXPECT_TRUE(file.ExceptionText().empty());
}
