// TBitmap: a BMP picture held as a 32-bit device-independent bitmap section,
// with a canvas to draw on it, a settable size and the pixel format it was
// read with (and is written back in, at 24 or 32 bits).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Graphic.h"

struct TDecodedImage;
struct TBitmapSection;
class TBitmapCanvas;

// Ordinal order is the framework's.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TBitmap : public TGraphic {
public:
    KIV_CLASS_INFO

    TBitmap();
    ~TBitmap() override;

    // Takes another bitmap, any decoded picture, or nothing (null empties it).
    void Assign(TPersistent* source) override;

    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    // The picture is kept where old and new size overlap; new parts are white.
    void SetWidth(int value) override { SetSize(value, FHeight); }
    void SetHeight(int value) override { SetSize(FWidth, value); }
    void SetSize(int width, int height);

    // A BMP file; EInvalidGraphic for anything else or a broken file.
    void LoadFromStream(TStream& stream) override;
    // Nothing for an empty bitmap; 32 bits per pixel for pf32bit, else 24.
    void SaveToStream(TStream& stream) override;

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);

    // The bitmap section; null while the bitmap is empty. Owned by the bitmap.
    HBITMAP Handle() const { return FHandle; }
    // A canvas drawing on the bitmap; owned by the bitmap.
    TCanvas* Canvas();
    // The pixels as a decoded picture (rows top first).
    TDecodedImage ToImage() const;

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;
    // A 32-bit length, then the BMP file.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) override;

private:
    friend class TBitmapCanvas;
    void TakeImage(const TDecodedImage& image, TPixelFormat format);
    // Replaces the bitmap section; the canvas lets go of the old one first.
    void NewSection(int width, int height, const uint32_t* copyFrom, int copyWidth, int copyHeight);
    // Takes Section over as the bitmap's section (an empty one empties it).
    void AdoptSection(TBitmapSection& Section, int width, int height);

    HBITMAP FHandle = nullptr;
    uint32_t* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    int FXPelsPerMeter = 0;
    int FYPelsPerMeter = 0;
    TPixelFormat FPixelFormat = pfDevice;
    std::unique_ptr<TBitmapCanvas> FCanvas;
};
