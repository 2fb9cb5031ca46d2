// Small pictures made byte by byte (BMP, icon, metafile headers) or with the
// picture libraries (GIF), shared by the decoding and graphic-object tests.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& out, uint32_t v);
void PutU32(Bytes& out, uint32_t v);

struct BmpSpec {
    uint32_t HeaderSize = 40;
    int32_t Width = 1;
    int32_t Height = 1;
    uint16_t Planes = 1;
    uint16_t BitCount = 24;
    uint32_t Compression = 0;
    uint32_t ClrUsed = 0;
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    std::vector<uint32_t> Palette;  // 0x00RRGGBB, written as quads (triples for a core header)
    std::vector<uint32_t> Masks;    // after a 40-byte header, inside a larger one
    Bytes Bits;
    std::optional<uint32_t> OffBits;  // computed when absent
};

// A BMP file: file header, DIB header, masks, colour table and pixel bytes.
Bytes MakeBmp(const BmpSpec& spec);
// The DIB part alone (no file header), as an icon holds it.
Bytes MakeDib(const BmpSpec& spec);

// 2x1 RGBA PNG: opaque red, then blue at alpha 128.
extern const Bytes TinyPng;

// A GIF made with giflib: one frame of `indexes` (rows top first) with a
// four-colour table; transparent < 0 means none.
Bytes MakeGif(int width, int height, const std::vector<uint8_t>& indexes, int transparent, bool interlaced);
extern const uint32_t GifColors[4];

// A JPEG written with libjpeg from raw samples: 1 (grey) or 4 (CMYK, stored
// as the Adobe writers store it, 255 meaning no ink) components per pixel.
Bytes MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples);

struct IconEntry {
    int Width;
    int Height;
    int BitCount;
    Bytes Data;  // DIB with mask, or PNG
};
Bytes MakeIcon(const std::vector<IconEntry>& entries, uint16_t type = 1);

// An enhanced metafile of a header and an end-of-file record; frame in 0.01 mm.
Bytes MakeEmf(int frameRight, int frameBottom);
// A placeable metafile: 22-byte header, metafile header, end record.
Bytes MakePlaceableWmf(int right, int bottom, int inch);
