// Reading and writing BMP files and bare device-independent bitmaps: core
// (12-byte) and info (40, 52, 56, 108, 124-byte) headers, 1 to 32 bits per
// pixel, colour masks, RLE8 and RLE4, bottom-up and top-down rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/DecodedImage.h"

// Size of the file header in front of a DIB ("BM", size, reserved, offset of the pixels).
inline constexpr size_t BitmapFileHeaderSize = 14;

// Decodes a BMP file starting with its file header. `consumed` receives the
// number of bytes the file takes, so that a caller can leave its stream there.
// With a target the pixels go there and the answer's Pixels stay empty.
TDecodedImage DecodeBmp(std::span<const uint8_t> file, size_t* consumed = nullptr, TPixelTarget* target = nullptr);

// Decodes a DIB without file header, as an icon holds it: its header height
// covers the colour image and the 1-bit transparency mask below it.
TDecodedImage DecodeIconDib(std::span<const uint8_t> dib);

// Writes a BMP file with a 40-byte info header, bottom-up, 24 bits per pixel
// or 32 (alpha kept) when `bitsPerPixel` is 32.
std::vector<uint8_t> EncodeBmp(const TDecodedImage& image, int bitsPerPixel);
// The same from width x height pixels, rows top first, with the resolution in
// pixels per metre (0 for none).
std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, int width, int height, int xPelsPerMeter, int yPelsPerMeter,
                               int bitsPerPixel);
