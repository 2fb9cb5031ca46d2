// A picture decoded into memory: top-down rows of 32-bit pixels laid out as a
// 32-bit DIB holds them (blue, green, red, alpha bytes), plus what the source
// file said about itself. Every decoder of this layer produces one.
#pragma once

#include <cstdint>
#include <vector>

// Bounds on what a decoder accepts: at most 32768 pixels on a side and
// 67,108,864 (64 Mi) pixels in all, 256 MB of pixels. A larger picture is
// refused with EInvalidGraphic, naming its size and these limits, before any
// pixel memory is taken for it; so is one whose size its file only claims
// (a run-length picture can claim any size in a few bytes).
inline constexpr int MaxImageDimension = 32768;
inline constexpr int64_t MaxImagePixels = int64_t(1) << 26;

struct TDecodedImage {
    int Width = 0;
    int Height = 0;
    // Width * Height values, 0xAARRGGBB, rows top first.
    std::vector<uint32_t> Pixels;
    // False when the source has no alpha; the alpha bytes are then 255.
    bool HasAlpha = false;
    // What the source file held.
    int BitsPerPixel = 32;
    std::vector<uint32_t> Palette;  // 0x00RRGGBB per entry, for palette images
    int XPelsPerMeter = 0;           // 0 when the source gives no resolution
    int YPelsPerMeter = 0;

    bool Empty() const { return Width == 0 || Height == 0; }
    uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// Raises EInvalidGraphic unless width x height lies within the bounds above.
void CheckImageSize(int64_t width, int64_t height, const char* format);
// Allocates the pixel rows of `image` after checking the size.
void AllocateImage(TDecodedImage& image, int64_t width, int64_t height, const char* format);

// Where a decoder puts the pixels: by default into the image's own Pixels;
// a picture class that keeps its pixels elsewhere (a bitmap section) gives
// them a place of its own, so that a picture is decoded into the one buffer
// it is kept in. Rows(width, height) answers width x height values, rows top
// first, or raises; it is asked once, after the size has been checked.
class TPixelTarget {
public:
    virtual ~TPixelTarget() = default;
    virtual uint32_t* Rows(int width, int height) = 0;
};
