// Pictures made byte by byte for the bitmap and graphic-loading tests: BMP
// files of every header kind and bit depth with a known colour per pixel,
// and tiny icons, GIFs and metafile headers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace kivpic {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(Bytes& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// COLORREF layout: red in the low byte.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// Colour table entry i of a palette picture.
inline uint32_t PaletteColor(int i) { return Rgb((i * 37 + 11) & 0xFF, (i * 91 + 5) & 0xFF, (250 - i * 53) & 0xFF); }

struct BmpSpec {
    uint32_t HeaderSize = 40;  // 12, 40, 108, 124 (or anything, to test refusal)
    int Bits = 24;
    int32_t Width = 5;
    int32_t Height = 3;
    bool TopDown = false;
    uint32_t ClrUsed = 0;    // the header field
    int TableEntries = -1;   // entries written; -1: what the field (or the bit depth) calls for
    int UsedColors = -1;     // indexes the pixels use; -1: the entries written
    bool BitFields = false;  // 16 bits 5-6-5 or 32 bits with masks
    uint32_t Compression = 0;
    int Gap = 0;             // bytes between colour table and pixels (bfOffBits points past them)
    bool ZeroOffset = false; // bfOffBits left 0
    int32_t PelsX = 0, PelsY = 0;
    int Cut = 0;             // bytes cut from the end
};

// The colour a pixel of the spec's picture must come out as.
inline uint32_t Expected(const BmpSpec& s, int x, int y, int colors)
{
    if (s.Bits <= 8)
        return PaletteColor((x + 2 * y) % colors);
    if (s.Bits == 16)  // full or no intensity per channel, exact in 5 or 6 bits
        return Rgb((x & 1) ? 255 : 0, (y & 1) ? 255 : 0, ((x + y) % 3 == 0) ? 255 : 0);
    return Rgb((x * 60) & 0xFF, (y * 80 + 7) & 0xFF, (200 - x * 10) & 0xFF);
}

inline int TableEntriesOf(const BmpSpec& s)
{
    if (s.TableEntries >= 0)
        return s.TableEntries;
    if (s.Bits > 8)
        return static_cast<int>(s.ClrUsed);
    int most = 1 << s.Bits;
    return s.ClrUsed && static_cast<int>(s.ClrUsed) < most ? static_cast<int>(s.ClrUsed) : most;
}

inline int ColorsOf(const BmpSpec& s)
{
    if (s.UsedColors > 0)
        return s.UsedColors;
    int n = TableEntriesOf(s);
    return n > 0 ? n : 1;
}

inline Bytes MakeBmp(const BmpSpec& s)
{
    const bool core = s.HeaderSize == 12;
    Bytes header;
    if (core) {
        Put32(header, 0, 12);
        Put16(header, 4, s.Width);
        Put16(header, 6, s.Height);
        Put16(header, 8, 1);
        Put16(header, 10, s.Bits);
    } else {
        header.assign(s.HeaderSize, 0);
        Put32(header, 0, s.HeaderSize);
        Put32(header, 4, static_cast<uint32_t>(s.Width));
        Put32(header, 8, static_cast<uint32_t>(s.TopDown ? -s.Height : s.Height));
        Put16(header, 12, 1);
        Put16(header, 14, s.Bits);
        Put32(header, 16, s.BitFields ? 3 : s.Compression);
        Put32(header, 24, static_cast<uint32_t>(s.PelsX));
        Put32(header, 28, static_cast<uint32_t>(s.PelsY));
        Put32(header, 32, s.ClrUsed);
    }
    Bytes masks;
    if (s.BitFields) {
        if (s.Bits == 16) {
            Put32(masks, 0, 0xF800);
            Put32(masks, 4, 0x07E0);
            Put32(masks, 8, 0x001F);
        } else {  // red, green, blue in the upper three bytes
            Put32(masks, 0, 0xFF000000);
            Put32(masks, 4, 0x00FF0000);
            Put32(masks, 8, 0x0000FF00);
        }
        if (s.HeaderSize > 40)
            std::copy(masks.begin(), masks.end(), header.begin() + 40);
    }
    Bytes dib = header;
    if (s.BitFields && s.HeaderSize == 40)
        dib.insert(dib.end(), masks.begin(), masks.end());
    for (int i = 0; i < TableEntriesOf(s); ++i) {
        uint32_t c = PaletteColor(i);
        dib.push_back((c >> 16) & 0xFF);
        dib.push_back((c >> 8) & 0xFF);
        dib.push_back(c & 0xFF);
        if (!core)
            dib.push_back(0);
    }
    dib.insert(dib.end(), s.Gap, 0xAA);
    const size_t pixelsAt = dib.size();

    const int colors = ColorsOf(s);
    const size_t stride = ((static_cast<size_t>(s.Width) * s.Bits + 31) / 32) * 4;
    Bytes pixels(stride * s.Height, 0);
    for (int y = 0; y < s.Height; ++y) {
        int stored = s.TopDown ? y : s.Height - 1 - y;
        uint8_t* row = pixels.data() + stored * stride;
        for (int x = 0; x < s.Width; ++x) {
            uint32_t c = Expected(s, x, y, colors);
            uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            switch (s.Bits) {
            case 1:
            case 2:
            case 4:
            case 8: {
                uint32_t index = (x + 2 * y) % colors;
                int bit = x * s.Bits;
                row[bit / 8] |= static_cast<uint8_t>(index << (8 - s.Bits - bit % 8));
                break;
            }
            case 16: {
                uint32_t v = s.BitFields ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                         : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                row[x * 2] = v & 0xFF;
                row[x * 2 + 1] = v >> 8;
                break;
            }
            case 24:
                row[x * 3] = b;
                row[x * 3 + 1] = g;
                row[x * 3 + 2] = r;
                break;
            default: {
                uint32_t v = s.BitFields ? (b << 8) | (g << 16) | (r << 24) : b | (g << 8) | (r << 16);
                for (int k = 0; k < 4; ++k)
                    row[x * 4 + k] = (v >> (8 * k)) & 0xFF;
            }
            }
        }
    }
    dib.insert(dib.end(), pixels.begin(), pixels.end());

    Bytes file;
    Put16(file, 0, 0x4D42);
    Put32(file, 2, static_cast<uint32_t>(14 + dib.size()));
    Put32(file, 10, s.ZeroOffset ? 0 : static_cast<uint32_t>(14 + pixelsAt));
    file.insert(file.end(), dib.begin(), dib.end());
    file.resize(file.size() - s.Cut);
    return file;
}

// A 1x1 two-colour GIF.
inline Bytes TinyGif()
{
    return {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00,
            0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00,
            0x3B};
}

// An icon with one 1x1 32-bit image.
inline Bytes TinyIcon()
{
    Bytes b;
    Put16(b, 0, 0);
    Put16(b, 2, 1);
    Put16(b, 4, 1);
    b.push_back(1);  // width
    b.push_back(1);  // height
    b.push_back(0);
    b.push_back(0);
    Put16(b, 10, 1);
    Put16(b, 12, 32);
    Put32(b, 14, 48);
    Put32(b, 18, 22);
    Bytes dib(40, 0);
    Put32(dib, 0, 40);
    Put32(dib, 4, 1);
    Put32(dib, 8, 2);
    Put16(dib, 12, 1);
    Put16(dib, 14, 32);
    dib.insert(dib.end(), {0x10, 0x20, 0x30, 0xFF, 0, 0, 0, 0});
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// An enhanced metafile of `size` bytes: its header record only.
inline Bytes Emf(size_t size = 112, uint32_t signature = 0x464D4520)
{
    Bytes b(size, 0);
    Put32(b, 0, 1);
    Put32(b, 4, 108);
    Put32(b, 32, 2540);
    Put32(b, 36, 2540);
    Put32(b, 40, signature);
    Put32(b, 44, 0x10000);
    Put32(b, 48, static_cast<uint32_t>(size));
    return b;
}

// A placeable metafile: the 22-byte header, an 18-byte metafile header and an end record.
inline Bytes PlaceableWmf(bool goodSum = true)
{
    Bytes b(46, 0);
    Put32(b, 0, 0x9AC6CDD7u);
    Put16(b, 10, 1440);  // right
    Put16(b, 12, 720);   // bottom
    Put16(b, 14, 1440);  // units per inch
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= static_cast<uint16_t>(b[i * 2] | (b[i * 2 + 1] << 8));
    Put16(b, 20, goodSum ? sum : sum ^ 0x0004);
    Put16(b, 22, 1);      // type
    Put16(b, 24, 9);      // header words
    Put16(b, 26, 0x300);  // version
    Put32(b, 28, 12);     // words in all
    Put32(b, 40, 3);      // end record
    return b;
}

}  // namespace kivpic
