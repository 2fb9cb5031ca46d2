/*
 * Keeps a picture as 32-bit pixels in a bitmap section and moves it between streams, other
 * graphics and canvases. New pixels are built in a TBitmapSection, and AdoptSection then detaches
 * the drawing context, deletes the old section and takes the new one over, so a failure while
 * building leaves the bitmap as it was. The canvas and the direct pixel pointer work on the same
 * memory. The pixel format is only a label on that memory: it decides how alpha and file depth are
 * treated, and changing it converts nothing.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DecodedGraphic.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/ImageDrawing.h"
#include "platform/graphics/LengthPrefixedData.h"

// A canvas on a memory device context that holds the bitmap's section. The
// context is made on the first drawing call and given up whenever the
// bitmap replaces its section.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }

    void FreeContext() {
        HDC dc = HandleAllocated() ? Handle() : nullptr;
        if (!dc) return;
        SetHandle(nullptr);
        // GDI does not delete a bitmap that is still selected, so the section must leave the
        // context before AdoptSection or the destructor deletes it.
        if (FOldBitmap) SelectObject(dc, FOldBitmap);
        FOldBitmap = nullptr;
        DeleteDC(dc);
    }

protected:
    void CreateHandle() override {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc) return;
        // An empty bitmap has no section; the context then keeps its default bitmap, and
        // FOldBitmap stays null so FreeContext has nothing to put back.
        if (FBitmap->FHandle) FOldBitmap = SelectObject(dc, FBitmap->FHandle);
        SetHandle(dc);
    }

private:
    TBitmap* FBitmap;
    HGDIOBJ FOldBitmap = nullptr;
};

namespace {

// Any other depth gives pfDevice, which SaveToStream writes at 24 bits.
TPixelFormat FormatOfBits(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1: return pf1bit;
        case 4: return pf4bit;
        case 8: return pf8bit;
        case 16: return pf16bit;
        case 24: return pf24bit;
        case 32: return pf32bit;
        default: return pfDevice;
    }
}

}  // namespace

TClass TBitmap::StaticClass() { return DefineClass<TBitmap, TGraphic>(u"TBitmap"); }

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas goes first, because its destructor takes the section out of the context.
    FCanvas.reset();
    if (FHandle) DeleteObject(FHandle);
}

TCanvas* TBitmap::Canvas() {
    // The canvas lives as long as the bitmap; replacing the section frees only its context, so a
    // pointer handed out here survives a resize.
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

// A bitmap section of the given size whose pixels the caller fills.
struct TBitmapSection {
    HBITMAP Handle = nullptr;
    uint32_t* Bits = nullptr;

    TBitmapSection() = default;
    // Makes the section; the one made before goes first.
    void Make(int width, int height) {
        Free();
        // The product is taken in 64 bits because 65536 * 65536 does not fit an int. Only upper
        // limits are tested here; NewSection passes positive sizes.
        if (width > MaxImageDimension || height > MaxImageDimension || int64_t(width) * height > MaxImagePixels)
            throw EInvalidGraphicOperation(u"Bitmap too large");
        BITMAPINFO info = TopDownDibInfo(width, height);
        void* memory = nullptr;
        Handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        if (!Handle || !memory) {
            if (Handle) DeleteObject(Handle);
            throw EOutOfResources(u"Out of system resources");
        }
        Bits = static_cast<uint32_t*>(memory);
    }
    void Free() {
        if (Handle) DeleteObject(Handle);
        Handle = nullptr;
        Bits = nullptr;
    }
    ~TBitmapSection() { Free(); }
    TBitmapSection(const TBitmapSection&) = delete;
    TBitmapSection& operator=(const TBitmapSection&) = delete;
};

void TBitmap::NewSection(int width, int height, const uint32_t* copyFrom, int copyWidth, int copyHeight) {
    TBitmapSection section;
    if (width > 0 && height > 0) {
        section.Make(width, height);
        uint32_t* bits = section.Bits;
        // Opaque white everywhere first, so whatever the copy below does not cover is already
        // right.
        std::fill(bits, bits + static_cast<size_t>(width) * height, 0xFFFFFFFFu);
        if (copyFrom) {
            // Rows are copied singly because their lengths differ: going from 4 x 4 to 6 x 3
            // copies 4 pixels in each of 3 rows and leaves two white columns. copyFrom may be the
            // bitmap's own FBits, which live until AdoptSection.
            const int w = std::min(width, copyWidth), h = std::min(height, copyHeight);
            for (int y = 0; y < h; ++y)
                std::memcpy(bits + static_cast<size_t>(y) * width, copyFrom + static_cast<size_t>(y) * copyWidth,
                            static_cast<size_t>(w) * 4);
        }
    }
    AdoptSection(section, width, height);
}

void TBitmap::AdoptSection(TBitmapSection& section, int width, int height) {
    if (FCanvas) FCanvas->FreeContext();
    if (FHandle) DeleteObject(FHandle);
    FHandle = section.Handle;
    FBits = section.Bits;
    // Clearing the source passes ownership on; otherwise its destructor would delete the section
    // just adopted.
    section.Handle = nullptr;
    section.Bits = nullptr;
    FWidth = width > 0 ? width : 0;
    FHeight = height > 0 ? height : 0;
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight) return;
    if (width > 0 && height > 0) {
        NewSection(width, height, FBits, FWidth, FHeight);
    } else {
        // A bitmap with one side 0 keeps the other for later, with no section.
        NewSection(0, 0, nullptr, 0, 0);
        // Set after NewSection, which has zeroed both. An empty bitmap given width 100 becomes 100
        // x 0, and height 50 then makes a white 100 x 50 section.
        FWidth = width;
        FHeight = height;
    }
    Changed();
}

// Leaves the notification to the caller; Assign calls Changed once everything is set.
void TBitmap::TakeImage(const TDecodedImage& image, TPixelFormat format) {
    NewSection(image.Width, image.Height, image.Pixels.empty() ? nullptr : image.Pixels.data(), image.Width,
               image.Height);
    FXPelsPerMeter = image.XPelsPerMeter;
    FYPelsPerMeter = image.YPelsPerMeter;
    FPixelFormat = format;
}

void TBitmap::Assign(TPersistent* source) {
    if (!source) {
        NewSection(0, 0, nullptr, 0, 0);
        FPixelFormat = pfDevice;
        Changed();
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        if (bitmap == this) return;
        if (bitmap->FBits) {
            NewSection(bitmap->FWidth, bitmap->FHeight, bitmap->FBits, bitmap->FWidth, bitmap->FHeight);
        } else {
            // A source without a section may still remember one side, so the sizes are copied
            // separately.
            NewSection(0, 0, nullptr, 0, 0);
            FWidth = bitmap->FWidth;
            FHeight = bitmap->FHeight;
        }
        FXPelsPerMeter = bitmap->FXPelsPerMeter;
        FYPelsPerMeter = bitmap->FYPelsPerMeter;
        FPixelFormat = bitmap->FPixelFormat;
        FTransparent = bitmap->FTransparent;
        Changed();
        return;
    }
    if (auto* picture = dynamic_cast<TDecodedGraphic*>(source)) {
        const TDecodedImage& image = picture->Image();
        TakeImage(image, image.HasAlpha ? pf32bit : pf24bit);
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

void TBitmap::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    // Bytes already in memory are read where they are.
    std::vector<uint8_t> copied;
    std::span<const uint8_t> bytes;
    // The range check keeps the span's start inside the block and its length from going negative.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream); memory && start >= 0 && start <= memory->Size()) {
        bytes = std::span(static_cast<const uint8_t*>(memory->Memory()) + start,
                          static_cast<size_t>(memory->Size() - start));
    } else {
        copied = stream.ReadBytes(stream.Remaining());
        bytes = copied;
    }
    // The pixels are decoded straight into a new section, which replaces
    // the bitmap's own only when the whole file has been read.
    struct TSectionTarget : TPixelTarget {
        // If decoding throws, this section is freed with target and the bitmap keeps its old
        // picture.
        TBitmapSection Section;
        uint32_t* Rows(int width, int height) override {
            Section.Make(width, height);
            return Section.Bits;
        }
    } target;
    size_t consumed = 0;
    TDecodedImage image;
    try {
        image = DecodeBmp(bytes, &consumed, &target);
    } catch (...) {
        // A failed load puts the stream back where it was found.
        stream.SetPosition(start);
        throw;
    }
    AdoptSection(target.Section, image.Width, image.Height);
    FXPelsPerMeter = image.XPelsPerMeter;
    FYPelsPerMeter = image.YPelsPerMeter;
    FPixelFormat = FormatOfBits(image.BitsPerPixel);
    // Reading the copy may have run to the stream's end, so the position is set just behind the
    // bytes the decoder used, where following data begins.
    stream.SetPosition(start + static_cast<int64_t>(consumed));
    Changed();
}

TDecodedImage TBitmap::ToImage() const {
    TDecodedImage image;
    // A bitmap that remembers only one side yields a 0 x 0 image, keeping the sizes in step with
    // the empty pixel list.
    image.Width = FBits ? FWidth : 0;
    image.Height = FBits ? FHeight : 0;
    if (FBits) image.Pixels.assign(FBits, FBits + static_cast<size_t>(FWidth) * FHeight);
    image.HasAlpha = FPixelFormat == pf32bit;
    // Drawing through the device leaves the alpha bytes undefined.
    if (!image.HasAlpha)
        for (uint32_t& p : image.Pixels) p |= 0xFF000000u;
    image.XPelsPerMeter = FXPelsPerMeter;
    image.YPelsPerMeter = FYPelsPerMeter;
    return image;
}

void TBitmap::SaveToStream(TStream& stream) {
    // An empty bitmap writes no bytes at all, not even a header.
    if (!FBits) return;
    // Straight from the section: no copy of the pixels on the way.
    std::vector<uint8_t> file =
        EncodeBmp(FBits, FWidth, FHeight, FXPelsPerMeter, FYPelsPerMeter, FPixelFormat == pf32bit ? 32 : 24);
    stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
    if (value == FPixelFormat) return;
    FPixelFormat = value;
    Changed();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    if (!FBits) return;
    // The canvas's copy mode is passed on as the raster operation.
    DrawPixels(canvas->Handle(), rect, FBits, FWidth, FHeight, false, static_cast<DWORD>(canvas->CopyMode()));
}

void TBitmap::ReadData(TStream& stream) { ReadLengthPrefixed(stream, *this); }

void TBitmap::WriteData(TStream& stream) { WriteLengthPrefixed(stream, *this); }
