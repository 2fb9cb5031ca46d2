/*
 * Turns BMP files and icon DIBs into 32-bit pixels, rows top first, and writes such pixels back as
 * uncompressed BMP files. Both decoding entries meet in DecodeDib: ReadHeader validates the
 * header, the masks and colour table behind it are read in stream order, and the pixel data are
 * located and measured before pixel memory is taken. RLE codes go through DecodeRle, other depths
 * are unpacked row by row, and icons then take their transparency from the alpha bytes or the
 * 1-bit mask. Broken input ends in EInvalidGraphic. Both encoders share one routine that works on
 * raw pixels.
 */
#include "platform/graphics/BmpCodec.h"

#include <algorithm>
#include <bit>

#include "platform/graphics/ByteReader.h"

namespace {

constexpr const char* Format = "Bitmap";

enum : uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3 };

// Turns one masked channel into 8 bits, widening narrow channels to full range.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;

    // The width runs from the lowest to the highest set bit: mask 0x03E0 gives Shift 5, five bits
    // and Max 31. A zero mask leaves all fields at 0, which Get must test for.
    explicit TChannel(uint32_t mask) : Mask(mask) {
        if (mask == 0) return;
        Shift = std::countr_zero(mask);
        int bits = 32 - std::countl_zero(mask) - Shift;
        // Shifting a 32-bit one by 32 places is undefined, so a mask over all bits gets its
        // maximum directly.
        Max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }
    uint32_t Get(uint32_t value) const {
        // An absent channel reads as 0; the test also keeps a Max of 0 from becoming the divisor.
        if (Mask == 0) return 0;
        // Widened to 64 bits because a channel of more than 24 bits would overflow when multiplied
        // by 255.
        uint64_t v = (value & Mask) >> Shift;
        // Adding half of Max rounds to nearest: of 31 steps, 31 gives (7905 + 15) / 31 = 255 and
        // 16 gives (4080 + 15) / 31 = 132.
        return static_cast<uint32_t>((v * 255 + Max / 2) / Max);
    }
};

// One form for both header families. Fields that a 12-byte header lacks keep these defaults, so it
// counts as uncompressed and without a colour count.
struct TDibHeader {
    uint32_t HeaderSize = 0;
    int64_t Width = 0;
    int64_t Height = 0;  // rows of the colour image
    bool TopDown = false;
    int BitCount = 0;
    uint32_t Compression = BiRgb;
    uint32_t SizeImage = 0;
    uint32_t ClrUsed = 0;
    uint32_t Masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    // Tells DecodeDib that the header itself held the masks, so that it does not read them a
    // second time from the bytes behind it.
    bool HasMasks = false;
    // Marks the 12-byte header, which has 3-byte colour table entries and no resolution fields.
    bool Core = false;
};

// Leaves the reader directly behind the header, where masks or colour table follow. Height comes
// out positive, with the row direction moved to TopDown.
TDibHeader ReadHeader(TByteReader& r, bool icon) {
    TDibHeader h;
    size_t start = r.Position();
    h.HeaderSize = r.U32();
    // Kept in 64 bits so that negating the smallest 32-bit height cannot overflow.
    int64_t rawHeight = 0;
    int planes = 0;
    if (h.HeaderSize == 12) {
        h.Core = true;
        // These sizes are unsigned 16-bit values, so a bitmap with this header is bottom-up in
        // every case.
        h.Width = r.U16();
        rawHeight = r.U16();
        planes = r.U16();
        h.BitCount = r.U16();
    } else if (h.HeaderSize == 40 || h.HeaderSize == 52 || h.HeaderSize == 56 || h.HeaderSize == 108 ||
               h.HeaderSize == 124) {
        h.Width = r.I32();
        rawHeight = r.I32();
        planes = r.U16();
        h.BitCount = r.U16();
        h.Compression = r.U32();
        h.SizeImage = r.U32();
        r.Skip(8);  // pixels per metre, read by the caller
        h.ClrUsed = r.U32();
        r.Skip(4);
        if (h.HeaderSize >= 52) {
            h.Masks[0] = r.U32();
            h.Masks[1] = r.U32();
            h.Masks[2] = r.U32();
            h.HasMasks = true;
        }
        if (h.HeaderSize >= 56) h.Masks[3] = r.U32();
        // Going back and skipping the declared size passes the fields not read here, and makes a
        // header that is cut short fail.
        r.Seek(start);
        r.Skip(h.HeaderSize);
    } else {
        r.Fail("unsupported header size");
    }
    if (planes != 1) r.Fail("plane count is not 1");
    // DecodeDib sizes the colour table and chooses its unpacking by this value, so no other depth
    // may get through.
    switch (h.BitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: r.Fail("unsupported bit count");
    }
    switch (h.Compression) {
        case BiRgb: break;
        case BiRle8: if (h.BitCount != 8) r.Fail("RLE8 needs 8 bits per pixel"); break;
        case BiRle4: if (h.BitCount != 4) r.Fail("RLE4 needs 4 bits per pixel"); break;
        case BiBitfields:
            if (h.BitCount != 16 && h.BitCount != 32) r.Fail("colour masks need 16 or 32 bits per pixel");
            break;
        default: r.Fail("unsupported compression");
    }
    h.TopDown = rawHeight < 0;
    h.Height = rawHeight < 0 ? -rawHeight : rawHeight;
    // DecodeRle counts rows from the bottom and has no top-down path.
    if (h.TopDown && (h.Compression == BiRle8 || h.Compression == BiRle4)) r.Fail("top-down RLE bitmap");
    // A stored height of 64 means 32 colour rows and 32 mask rows. The halving comes before the
    // size check, so a stored height of 1 becomes 0 and is refused.
    if (icon) h.Height /= 2;
    CheckImageSize(h.Width, h.Height, Format);
    return h;
}

// Bytes per row, rounded up to a multiple of 4: three 24-bit pixels are 72 bits, (72 + 31) / 32 =
// 3, so 12 bytes.
int64_t Stride(int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// An index past the table, possible when a file declares fewer colours than its depth allows,
// gives opaque black instead of a read out of range.
uint32_t PaletteColor(const std::vector<uint32_t>& palette, unsigned index) {
    return 0xFF000000u | (index < palette.size() ? palette[index] : 0u);
}

// Expands RLE8/RLE4 codes straight into the picture's pixels (rows top
// first), which start in the colour of index 0 as the codes leave them.
// Runs and deltas that leave the picture are clipped; the codes may end
// without an end-of-bitmap mark.
void DecodeRle(std::span<const uint8_t> data, const TDibHeader& h, const std::vector<uint32_t>& palette,
               uint32_t* pixels, size_t& used) {
    const int64_t width = h.Width, height = h.Height;
    const bool rle4 = h.Compression == BiRle4;
    std::fill(pixels, pixels + width * height, PaletteColor(palette, 0));
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    size_t pos = 0;
    // Counts x up even when the pixel is clipped. Rows are flipped here: with 10 rows, y = 0
    // writes picture row 9.
    auto put = [&](uint8_t index) {
        if (x < width && y < height) pixels[(height - 1 - y) * width + x] = PaletteColor(palette, index);
        ++x;
    };
    // Codes come in byte pairs, so a lone last byte ends the loop. Once y passes the top row the
    // remaining codes stay unread and are not counted in `used`.
    while (pos + 2 <= data.size() && y < height) {
        uint8_t count = data[pos], code = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // RLE4 alternates the two halves of the code byte, high half first: count 3 with code
            // 0x5A paints indexes 5, 10, 5.
            for (int i = 0; i < count && x < width; ++i)
                put(rle4 ? ((i & 1) ? (code & 0x0F) : (code >> 4)) : code);
            continue;
        }
        if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (pos + 2 > data.size()) InvalidImage(Format, "RLE data truncated");
            // Both offsets are unsigned, so a delta moves only right and up; the pixels it passes
            // keep the fill colour.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            // Literal runs are padded to an even byte count: 5 pixels take (5 + 3) / 4 * 2 = 4
            // bytes in RLE4 and (5 + 1) / 2 * 2 = 6 in RLE8.
            size_t bytes = rle4 ? (static_cast<size_t>(code) + 3) / 4 * 2 : (static_cast<size_t>(code) + 1) / 2 * 2;
            if (pos + bytes > data.size()) InvalidImage(Format, "RLE data truncated");
            for (int i = 0; i < code && x < width; ++i) {
                uint8_t b = data[pos + (rle4 ? i / 2 : i)];
                put(rle4 ? ((i & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            // Moves by the whole run even if the loop stopped at the right edge; otherwise
            // leftover pixels would be taken for codes.
            pos += bytes;
        }
    }
    used = pos;
}

// Reads the DIB whose header starts at `headerPos`. With a file header,
// `bitsOffset` is its pixel offset (0 = right after the colour table).
TDecodedImage DecodeDib(std::span<const uint8_t> data, size_t headerPos, size_t bitsOffset, bool icon,
                        size_t& end, TPixelTarget* target = nullptr) {
    TByteReader r(data, Format);
    r.Seek(headerPos);
    TDibHeader h = ReadHeader(r, icon);

    TDecodedImage image;
    image.BitsPerPixel = h.BitCount;
    if (!h.Core) {
        // ReadHeader has already passed a header of at least 40 bytes, so these direct reads at
        // offsets 24 and 28 stay inside the data.
        image.XPelsPerMeter = static_cast<int32_t>(ReadU32LE(data.data() + headerPos + 24));
        image.YPelsPerMeter = static_cast<int32_t>(ReadU32LE(data.data() + headerPos + 28));
    }
    // A 40-byte header has its three masks behind it, before any colour table. No alpha mask is
    // read here, so such a picture is opaque.
    if (h.Compression == BiBitfields && !h.HasMasks) {
        h.Masks[0] = r.U32();
        h.Masks[1] = r.U32();
        h.Masks[2] = r.U32();
        h.HasMasks = true;
    }
    if (h.BitCount <= 8) {
        uint32_t most = 1u << h.BitCount;
        // A count of 0 stands for the full table, for example 16 entries at 4 bits.
        uint32_t count = h.Core || h.ClrUsed == 0 ? most : h.ClrUsed;
        // Refused before the count sizes the read and the palette.
        if (count > most) r.Fail("colour table larger than the bit count allows");
        size_t entrySize = h.Core ? 3 : 4;
        auto table = r.Bytes(count * entrySize);
        image.Palette.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* q = table.data() + i * entrySize;
            // Entries are stored blue, green, red: bytes 10 20 30 (hex) become 0x00302010.
            // PaletteColor adds the opaque top byte on lookup.
            image.Palette[i] = q[0] | (q[1] << 8) | (static_cast<uint32_t>(q[2]) << 16);
        }
    } else if (h.ClrUsed > 0 && bitsOffset == 0) {
        r.Skip(static_cast<size_t>(h.ClrUsed) * 4);  // optional colour table of a deep bitmap
    }

    // Right only after the masks and colour table have been consumed, since without an offset the
    // pixels start at this position.
    size_t bitsStart = r.Position();
    if (bitsOffset != 0) {
        // A gap between the tables and the pixels is accepted, an overlap is not.
        if (bitsOffset < bitsStart) r.Fail("pixel data overlap the headers");
        if (bitsOffset > data.size()) r.Fail("pixel data offset beyond the end of data");
        bitsStart = bitsOffset;
    }
    const size_t available = data.size() - bitsStart;
    const uint8_t* bits = data.data() + bitsStart;
    const int64_t width = h.Width, height = h.Height;
    const bool rle = h.Compression == BiRle8 || h.Compression == BiRle4;
    const int64_t stride = Stride(width, h.BitCount);
    // Bytes of a row that hold pixels: 10 one-bit pixels use 2 bytes of a 4-byte stride.
    const int64_t rowBytes = (width * h.BitCount + 7) / 8;
    // The last row may lack its padding; anything shorter is a broken file,
    // refused before any pixel memory is taken.
    if (!rle && static_cast<int64_t>(available) < stride * (height - 1) + rowBytes) r.Fail("pixel data truncated");

    // The one buffer the pixels are decoded into.
    uint32_t* pixels = nullptr;
    // An icon keeps its pixels in the image even with a target, because the transparency pass
    // below works on image.Pixels. The size was already checked in ReadHeader.
    if (target && !icon) {
        image.Width = static_cast<int>(width);
        image.Height = static_cast<int>(height);
        pixels = target->Rows(image.Width, image.Height);
    } else {
        AllocateImage(image, width, height, Format);
        pixels = image.Pixels.data();
    }

    if (rle) {
        // The stored size limits the codes only if it is set and fits; otherwise they may run to
        // the end of the data.
        size_t limit = h.SizeImage > 0 && h.SizeImage <= available ? h.SizeImage : available;
        size_t used = 0;
        DecodeRle(std::span(bits, limit), h, image.Palette, pixels, used);
        end = bitsStart + used;
        return image;
    }
    // Capped because the last row may end without its padding, which would put the computed end
    // past the data.
    end = bitsStart + static_cast<size_t>(std::min<int64_t>(stride * height, available));

    const bool bitfields = h.Compression == BiBitfields;
    // Without masks, 16-bit pixels are split 5-5-5 and 32-bit pixels 8-8-8 with the top byte
    // ignored. 24-bit pixels and 32-bit icon pixels do not use these channels.
    const TChannel red(bitfields ? h.Masks[0] : h.BitCount == 16 ? 0x7C00 : 0x00FF0000);
    const TChannel green(bitfields ? h.Masks[1] : h.BitCount == 16 ? 0x03E0 : 0x0000FF00);
    const TChannel blue(bitfields ? h.Masks[2] : h.BitCount == 16 ? 0x001F : 0x000000FF);
    const TChannel alpha(bitfields ? h.Masks[3] : 0);
    image.HasAlpha = bitfields && h.Masks[3] != 0;

    for (int64_t y = 0; y < height; ++y) {
        // Bottom-up data hold the last row first: with 10 rows, output row 0 reads stored row 9.
        const uint8_t* row = bits + (h.TopDown ? y : height - 1 - y) * stride;
        uint32_t* out = pixels + y * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t pixel;
            switch (h.BitCount) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
                case 1: pixel = PaletteColor(image.Palette, (row[x >> 3] >> (7 - (x & 7))) & 1); break;
                case 4: pixel = PaletteColor(image.Palette, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F); break;
                case 8: pixel = PaletteColor(image.Palette, row[x]); break;
                case 24: pixel = 0xFF000000u | row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16); break;
                default: {
                    uint32_t v = h.BitCount == 16 ? ReadU16LE(row + x * 2) : ReadU32LE(row + x * 4);
                    // The top byte is kept as stored, because whether an icon uses its alpha is
                    // known only once all pixels are in.
                    if (icon && h.BitCount == 32) {
                        pixel = v;
                    } else {
                        // The HasAlpha test matters: an absent alpha channel reads as 0 and would
                        // make the picture fully transparent.
                        uint32_t a = image.HasAlpha ? alpha.Get(v) : 255;
                        pixel = (a << 24) | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
                    }
                }
            }
            out[x] = pixel;
        }
    }

    if (icon) {
        bool alphaUsed = false;
        // A single non-zero top byte makes the alpha channel count for the whole icon, and the
        // mask is then ignored.
        if (h.BitCount == 32)
            alphaUsed = std::any_of(image.Pixels.begin(), image.Pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
        const size_t maskStart = bitsStart + static_cast<size_t>(stride * height);
        const int64_t maskStride = Stride(width, 1);
        // The start is compared first so that the unsigned subtraction cannot wrap when the colour
        // rows end without padding. A mask 48 pixels square needs 8 * 48 = 384 bytes.
        const bool maskPresent = maskStart <= data.size() &&
                                 static_cast<int64_t>(data.size() - maskStart) >= maskStride * height;
        if (alphaUsed) {
            image.HasAlpha = true;
        } else if (maskPresent) {
            const uint8_t* mask = data.data() + maskStart;
            for (int64_t y = 0; y < height; ++y) {
                const uint8_t* row = mask + (h.TopDown ? y : height - 1 - y) * maskStride;
                uint32_t* out = image.Pixels.data() + y * width;
                for (int64_t x = 0; x < width; ++x) {
                    bool transparent = (row[x >> 3] >> (7 - (x & 7))) & 1;
                    // A set mask bit clears the colour along with the alpha. Other pixels are
                    // forced opaque, which 32-bit ones need because their top bytes were all 0.
                    out[x] = transparent ? 0 : (out[x] | 0xFF000000u);
                }
            }
            image.HasAlpha = true;
            end = maskStart + static_cast<size_t>(maskStride * height);
        } else {
            // With neither alpha nor a complete mask the icon is shown opaque.
            for (uint32_t& p : image.Pixels) p |= 0xFF000000u;
        }
    }
    return image;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

}  // namespace

TDecodedImage DecodeBmp(std::span<const uint8_t> file, size_t* consumed, TPixelTarget* target) {
    TByteReader r(file, Format);
    if (r.U8() != 'B' || r.U8() != 'M') r.Fail("no BM signature");
    uint32_t fileSize = r.U32();
    r.Skip(4);
    uint32_t bitsOffset = r.U32();
    size_t end = 0;
    TDecodedImage image = DecodeDib(file, BitmapFileHeaderSize, bitsOffset, false, end, target);
    // The stored size is believed only if it lies past the decoded pixels and inside the data; it
    // then takes in trailing bytes that belong to the file.
    if (fileSize > end && fileSize <= file.size()) end = fileSize;
    if (consumed) *consumed = end;
    return image;
}

TDecodedImage DecodeIconDib(std::span<const uint8_t> dib) {
    size_t end = 0;
    // Offset 0 makes the pixels follow the header and colour table directly.
    return DecodeDib(dib, 0, 0, true, end);
}

std::vector<uint8_t> EncodeBmp(const TDecodedImage& image, int bitsPerPixel) {
    return EncodeBmp(image.Pixels.empty() ? nullptr : image.Pixels.data(), image.Width, image.Height,
                     image.XPelsPerMeter, image.YPelsPerMeter, bitsPerPixel);
}

std::vector<uint8_t> EncodeBmp(const uint32_t* pixels, int width, int height, int xPelsPerMeter, int yPelsPerMeter,
                               int bitsPerPixel) {
    // Null pixels produce a file of headers alone, with size 0 x 0, which DecodeBmp refuses as
    // empty.
    if (!pixels) width = height = 0;
    // Any depth other than 32 is written as 24.
    const int bpp = bitsPerPixel == 32 ? 32 : 24;
    const int64_t stride = Stride(width, bpp);
    const uint32_t imageSize = static_cast<uint32_t>(stride * height);
    // The fields below must add up to this offset: 14 bytes of file header and 40 of info header
    // put the pixels at 54.
    const uint32_t offset = BitmapFileHeaderSize + 40;
    std::vector<uint8_t> out;
    out.reserve(offset + imageSize);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, offset + imageSize);
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, 40);
    PutU32(out, static_cast<uint32_t>(width));
    // A positive height declares bottom-up rows, which is why the pixel loop runs from the last
    // row to the first.
    PutU32(out, static_cast<uint32_t>(height));
    PutU16(out, 1);
    PutU16(out, static_cast<uint32_t>(bpp));
    PutU32(out, BiRgb);
    PutU32(out, imageSize);
    PutU32(out, static_cast<uint32_t>(xPelsPerMeter));
    PutU32(out, static_cast<uint32_t>(yPelsPerMeter));
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        size_t rowStart = out.size();
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
            out.push_back(static_cast<uint8_t>(p >> 16));
            if (bpp == 32) out.push_back(static_cast<uint8_t>(p >> 24));
        }
        // Pads the row with zeros to its stride: three 24-bit pixels are 9 bytes and grow to 12.
        out.resize(rowStart + static_cast<size_t>(stride), 0);
    }
    return out;
}
