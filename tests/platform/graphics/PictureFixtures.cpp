/*
 * Builds small image files in memory, either field by field or through giflib and libjpeg, and
 * returns the bytes. The hand-made formats are written through PutU16 and PutU32, so the order of
 * the calls is the file layout and every offset or size field has to agree with it. MakeDib makes
 * the part that MakeBmp wraps in a file header and that an icon entry can hold as its data. Most
 * fields are written as the caller gives them, so a spec can also describe an inconsistent
 * picture.
 */
#include "PictureFixtures.h"

// clang-format off
#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>

#include <stdexcept>

// Appends the low 16 bits, low byte first. Higher bits are dropped: 0x12345 is stored as 45 23.
void PutU16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A header size of 12 selects the core header, whose width and height are 16-bit; any other size
// gets the 40-byte field set. A negative height keeps its two's complement bits through the cast.
Bytes MakeDib(const BmpSpec& s) {
    Bytes out;
    PutU32(out, s.HeaderSize);
    if (s.HeaderSize == 12) {
        PutU16(out, static_cast<uint32_t>(s.Width));
        PutU16(out, static_cast<uint32_t>(s.Height));
        PutU16(out, s.Planes);
        PutU16(out, s.BitCount);
    } else {
        PutU32(out, static_cast<uint32_t>(s.Width));
        PutU32(out, static_cast<uint32_t>(s.Height));
        PutU16(out, s.Planes);
        PutU16(out, s.BitCount);
        PutU32(out, s.Compression);
        PutU32(out, static_cast<uint32_t>(s.Bits.size()));
        PutU32(out, static_cast<uint32_t>(s.XPelsPerMeter));
        PutU32(out, static_cast<uint32_t>(s.YPelsPerMeter));
        PutU32(out, s.ClrUsed);
        PutU32(out, 0);
        if (s.HeaderSize > 40) {
            for (uint32_t m : s.Masks) PutU32(out, m);
        }
        // The fields above fill 40 bytes, so this changes nothing at 40 and zero-fills the rest of
        // a larger header after its masks. It must run before the masks of a 40-byte header are
        // added, or it would cut them off again.
        out.resize(s.HeaderSize, 0);
        if (s.HeaderSize == 40) {
            for (uint32_t m : s.Masks) PutU32(out, m);
        }
    }
    for (uint32_t c : s.Palette) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        // Colours go out as blue, green, red; only the core header's table lacks the fourth,
        // reserved byte.
        if (s.HeaderSize != 12) out.push_back(0);
    }
    out.insert(out.end(), s.Bits.begin(), s.Bits.end());
    return out;
}

Bytes MakeBmp(const BmpSpec& s) {
    Bytes dib = MakeDib(s);
    Bytes out = {'B', 'M'};
    PutU32(out, static_cast<uint32_t>(14 + dib.size()));
    PutU32(out, 0);
    // The pixels come last in the DIB, so their offset is everything before them: for a 40-byte
    // header, two colours and 4 pixel bytes, 14 + 52 - 4 = 62.
    PutU32(out, s.OffBits ? *s.OffBits : static_cast<uint32_t>(14 + dib.size() - s.Bits.size()));
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

const Bytes TinyPng = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F, 0x8A, 0x00, 0x00, 0x00,
    0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x42, 0x0D, 0x00, 0x0F, 0x7A, 0x03,
    0x7E, 0x77, 0xE9, 0x7F, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// 0xRRGGBB values; the position in the array is the pixel index that MakeGif takes.
const uint32_t GifColors[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

namespace {
// Output callback for giflib: UserData is the vector given to EGifOpen. Returning the full count
// reports success.
int WriteGif(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}
}  // namespace

// Needs width * height entries in indexes, each from 0 to 3. A failed step clears ok and the later
// writes are skipped, but the loop still runs on to the clean-up, so nothing leaks before the
// throw.
Bytes MakeGif(int width, int height, const std::vector<uint8_t>& indexes, int transparent, bool interlaced) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteGif, &error);
    if (!gif) throw std::runtime_error("EGifOpen");
    GifColorType colors[4];
    for (int i = 0; i < 4; ++i) {
        colors[i].Red = static_cast<GifByteType>(GifColors[i] >> 16);
        colors[i].Green = static_cast<GifByteType>(GifColors[i] >> 8);
        colors[i].Blue = static_cast<GifByteType>(GifColors[i]);
    }
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // Selects GIF89a, the version that defines the graphic control extension used for
    // transparency.
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, map) != GIF_ERROR;
    if (ok && transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        // The extension has to precede the image descriptor, as it applies to the image that
        // follows it.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) != GIF_ERROR;
    std::vector<int> order;
    if (interlaced) {
        // giflib writes lines in the order they are handed over, so the four interlace passes are
        // laid out here. For a height of 8 the order is 0, 4, 2, 6, 1, 3, 5, 7.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (int y = start[p]; y < height; y += step[p]) order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y) order.push_back(y);
    }
    for (int y : order) {
        // A copy of the row, because EGifPutLine takes a non-const pointer and may mask the pixels
        // in place.
        std::vector<GifPixelType> line(indexes.begin() + y * width, indexes.begin() + (y + 1) * width);
        ok = ok && EGifPutLine(gif, line.data(), width) != GIF_ERROR;
    }
    // Closing writes the trailer and frees gif, so the output is complete only after this call.
    // The colour map is still ours to free, since giflib keeps its own copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    if (!ok) throw std::runtime_error("EGif");
    return out;
}

Bytes MakeIcon(const std::vector<IconEntry>& entries, uint16_t type) {
    Bytes out;
    PutU16(out, 0);
    PutU16(out, type);
    PutU16(out, static_cast<uint32_t>(entries.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image, at 22 for a
    // single image. Each entry then moves the offset on by its data size, which matches the order
    // of the second loop.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const IconEntry& e : entries) {
        // The size fields are one byte each, and 0 stands for 256.
        out.push_back(static_cast<uint8_t>(e.Width >= 256 ? 0 : e.Width));
        out.push_back(static_cast<uint8_t>(e.Height >= 256 ? 0 : e.Height));
        out.push_back(0);
        out.push_back(0);
        PutU16(out, 1);
        PutU16(out, static_cast<uint32_t>(e.BitCount));
        PutU32(out, static_cast<uint32_t>(e.Data.size()));
        PutU32(out, offset);
        offset += static_cast<uint32_t>(e.Data.size());
    }
    for (const IconEntry& e : entries) out.insert(out.end(), e.Data.begin(), e.Data.end());
    return out;
}

Bytes MakeEmf(int frameRight, int frameBottom) {
    Bytes out;
    PutU32(out, 1);   // header record
    PutU32(out, 88);  // its size
    for (int i = 0; i < 4; ++i) PutU32(out, 0);  // bounds
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(frameRight));
    PutU32(out, static_cast<uint32_t>(frameBottom));
    PutU32(out, 0x464D4520);
    PutU32(out, 0x10000);
    PutU32(out, 88 + 20);  // whole file
    PutU32(out, 2);        // records
    // Zero-fills the remaining header fields up to the 88 bytes declared as the record's size.
    out.resize(88, 0);
    PutU32(out, 14);  // end of file record
    PutU32(out, 20);
    PutU32(out, 0);
    PutU32(out, 0);
    // The end record repeats its own size in its last field.
    PutU32(out, 20);
    return out;
}

Bytes MakePlaceableWmf(int right, int bottom, int inch) {
    Bytes out;
    PutU32(out, 0x9AC6CDD7);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, static_cast<uint32_t>(right));
    PutU16(out, static_cast<uint32_t>(bottom));
    PutU16(out, static_cast<uint32_t>(inch));
    PutU32(out, 0);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, so it must be taken once those 20
    // bytes are final.
    for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(out[i] | (out[i + 1] << 8));
    PutU16(out, sum);
    PutU16(out, 1);     // memory metafile
    PutU16(out, 9);     // header words
    PutU16(out, 0x300);
    PutU32(out, 12);    // whole metafile in words: 18-byte header and 6-byte end record
    PutU16(out, 0);
    PutU32(out, 3);
    PutU16(out, 0);
    PutU32(out, 3);     // end record: 3 words, function 0
    PutU16(out, 0);
    return out;
}

// One component means grey; any other value is taken as CMYK, so pass 4. samples must hold width *
// height * components bytes. The standard error manager ends the process on a fatal libjpeg error
// instead of throwing.
Bytes MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_CMYK;
    // The defaults depend on in_color_space, so that is set first; the quality is set after them,
    // or they would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // next_scanline is advanced by jpeg_write_scanlines, so it serves as both loop counter and
        // row index.
        JSAMPROW row = const_cast<uint8_t*>(samples.data()) + info.next_scanline * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size are final only after jpeg_finish_compress. libjpeg allocated the memory with
    // malloc, hence the copy and the free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}
