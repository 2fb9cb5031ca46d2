// Pictures for output: telling picture formats apart in a stream and loading
// the first one that fits into a graphic object, and TKivBitmap, a BMP image
// kept as a device-independent bitmap that draws itself on a device context
// at the size the device's resolution calls for, with a palette of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Streams.h"

class TGraphic;

// Each takes a stream and answers false (or null) for a null one.
// A new graphic of the first format that loads from the stream, or null.
// After a load the stream stands where the graphic's loader left it.
std::unique_ptr<TGraphic> KivGetGraphic(TStream* Stream);
// The whole stream is a database graphic-field header (count 1, type 0x0100,
// length of the rest) followed by its data: the stream is then left behind the
// header, otherwise at position 0.
bool KivIsBlob(TStream* Stream);
// These look at the bytes at the stream's position and leave it unchanged.
bool KivIsBitmap(TStream* Stream);
bool KivIsEMF(TStream* Stream);
bool KivIsPlaceWMF(TStream* Stream);
bool KivIsIcon(TStream* Stream);

class TKivImage {
public:
    virtual ~TKivImage() = default;
};

enum TKivBitmapType { kbtNone, kbtWindows, kbtPresMan };

class TKivBitmap : public TKivImage {
public:
    TKivBitmap();
    ~TKivBitmap() override;
    TKivBitmap(const TKivBitmap&) = delete;
    TKivBitmap& operator=(const TKivBitmap&) = delete;

    void Clear();
    // A BMP file image from the stream's position. Anything that is not a BMP
    // file, or a BMP with a header kind other than core or info, leaves the
    // bitmap empty; a BMP whose counts, sizes or offsets do not fit its bytes
    // raises EInvalidGraphic and leaves it empty as well.
    void LoadFromStream(TStream* Stream);
    // Rect's right and bottom edges count as inside.
    void StretchDraw(HDC hnd, const TRect& Rect);
    // At the natural size for the device, top-left corner at (x, y).
    void Draw(HDC hnd, int x, int y);

    // Natural size in pixels of hnd: from the header's pixels per metre, or
    // from PixelsPerInch when the header gives none.
    int GetWidth(HDC hnd) const;
    int GetHeight(HDC hnd) const;

    // Pixel size; the height is the real one also for rows stored top-down.
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t Value) { FWidth = Value; }
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t Value) { FHeight = Value; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }

    TKivBitmapType BitmapType() const { return FBitmapType; }
    bool Monochrome() const { return FMonochrome; }
    // The palette made on the first draw; null before it or when none is needed.
    HPALETTE Palette() const { return FPalette; }
    // The header block handed to GDI (info or core header, then colour table).
    const BITMAPINFO* BitmapInfo() const;

private:
    void InitBitmap();
    void CreateBitmapInfo(uint32_t TableAt);
    void MakePalette();
    void CreateWinPalette();
    void CreatePMPalette();
    // Pixels of the device per inch of the bitmap, horizontally or vertically.
    int Resolution(int32_t PelsPerMeter) const;

    HPALETTE FPalette = nullptr;
    const uint8_t* FDIBBits = nullptr;
    bool FMonochrome = false;
    TKivBitmapType FBitmapType = kbtNone;
    BITMAPFILEHEADER FBitmapFileHeader;
    TMemoryStream FBitmapStream;
    BITMAPCOREHEADER FCoreHeader;
    BITMAPINFOHEADER FInfoHeader;
    uint32_t FColorSize = 0;
    // The header block for GDI: BITMAPINFO (kbtWindows) or BITMAPCOREINFO (kbtPresMan).
    std::vector<uint8_t> FBitmapInfo;
    size_t FImageSize = 0;  // pixel bytes GDI reads from FDIBBits
    HDC FDC = nullptr;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FPixelsPerInch = 0;
};
