/*
 * Decodes the first frame of a GIF held in memory into 32-bit pixels on an area the size of the
 * logical screen, with giflib fetching the bytes through a callback. Records have to be read in
 * file order: extensions ahead of the frame may name a transparent index, then come the frame's
 * descriptor and its rows. If the caller asks for the length, the remaining records are walked to
 * find the end of the file. Errors up to the last row are reported as an invalid image; later ones
 * only affect that length.
 */
#include "platform/graphics/GifCodec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/ByteReader.h"

namespace {

constexpr const char* Format = "GIF";

struct TGifSource {
    std::span<const uint8_t> Bytes;
    size_t Position = 0;
};

int ReadGif(GifFileType* gif, GifByteType* buffer, int count) {
    auto* source = static_cast<TGifSource*>(gif->UserData);
    // A negative count reads nothing, and Position never passes the end, so the subtraction cannot
    // wrap. A result smaller than count tells giflib that the data has run out.
    size_t n = std::min(static_cast<size_t>(std::max(count, 0)), source->Bytes.size() - source->Position);
    std::memcpy(buffer, source->Bytes.data() + source->Position, n);
    source->Position += n;
    return static_cast<int>(n);
}

// Closes the decoder on every way out of DecodeGif, exceptions included. Gif is null when opening
// failed.
struct TGifGuard {
    GifFileType* Gif;
    ~TGifGuard() {
        int error = 0;
        if (Gif) DGifCloseFile(Gif, &error);
    }
};

[[noreturn]] void Fail(int error) {
    const char* text = GifErrorString(error);
    InvalidImage(Format, text ? text : "decoding failed");
}

// Skips the remaining records so that the caller can tell where the file ends.
bool SkipToTrailer(GifFileType* gif) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == TERMINATE_RECORD_TYPE) return true;
        GifByteType* block = nullptr;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            int codeSize = 0;
            if (DGifGetImageDesc(gif) == GIF_ERROR || DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
            // The compressed blocks are fetched raw until a null block ends the frame, which
            // passes over it without decompressing its pixels.
            while (block) {
                if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
            }
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
            }
        } else {
            return false;
        }
    }
}

}  // namespace

bool IsGifSignature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

TDecodedImage DecodeGif(std::span<const uint8_t> bytes, size_t* consumed) {
    if (!IsGifSignature(bytes)) InvalidImage(Format, "no GIF signature");
    TGifSource source{bytes};
    int error = 0;
    TGifGuard guard{DGifOpen(&source, ReadGif, &error)};
    GifFileType* gif = guard.Gif;
    if (!gif) Fail(error);

    // -1 means no transparent colour and can never equal a pixel's index, which lies between 0 and
    // 255.
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) Fail(gif->Error);
        if (type == TERMINATE_RECORD_TYPE) InvalidImage(Format, "no image in the file");
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type != EXTENSION_RECORD_TYPE) InvalidImage(Format, "unknown record");
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) Fail(gif->Error);
        // Graphic control: length 4, flags, delay (2 bytes), transparent index.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
        // An extension has to be read up to its null block before the next record type can be
        // asked for.
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) Fail(gif->Error);
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) Fail(gif->Error);

    // This refers to giflib's current image, which the next descriptor overwrites, so
    // SkipToTrailer may run only after the last use of frame.
    const GifImageDesc& frame = gif->Image;
    CheckImageSize(frame.Width, frame.Height, Format);
    // A screen side given as zero takes the frame's size instead.
    const int screenWidth = gif->SWidth > 0 ? gif->SWidth : frame.Width;
    const int screenHeight = gif->SHeight > 0 ? gif->SHeight : frame.Height;
    // The frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0) InvalidImage(Format, "no colour table");

    TDecodedImage image;
    image.BitsPerPixel = 8;
    AllocateImage(image, screenWidth, screenHeight, Format);
    image.Palette.reserve(static_cast<size_t>(map->ColorCount));
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        image.Palette.push_back((static_cast<uint32_t>(c.Red) << 16) | (c.Green << 8) | c.Blue);
    }
    const bool coversScreen = frame.Left == 0 && frame.Top == 0 && frame.Width >= screenWidth &&
                              frame.Height >= screenHeight;
    // A frame smaller than the screen or shifted on it leaves pixels that no row writes, so the
    // picture needs alpha even without a transparent index.
    image.HasAlpha = transparent >= 0 || !coversScreen;

    // Interlaced frames come in four passes of rows.
    static constexpr int PassStart[4] = {0, 4, 2, 1};
    // For 10 rows the passes deliver rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9. A
    // frame that is not interlaced runs the last pass alone, with start 0 and step 1.
    static constexpr int PassStep[4] = {8, 8, 4, 2};
    std::vector<GifByteType> line(static_cast<size_t>(frame.Width));
    auto putRow = [&](int row) {
        int y = frame.Top + row;
        // Rows and columns outside the screen are dropped only here, after decoding, since each
        // line must still be read to reach the next.
        if (y < 0 || y >= image.Height) return;
        uint32_t* out = image.Pixels.data() + static_cast<size_t>(y) * image.Width;
        for (int i = 0; i < frame.Width; ++i) {
            int x = frame.Left + i;
            if (x < 0 || x >= image.Width) continue;
            int index = line[static_cast<size_t>(i)];
            if (index == transparent) continue;
            // An index past the colour table, such as 7 with 4 entries, becomes opaque black.
            out[x] = 0xFF000000u | (index < map->ColorCount ? image.Palette[static_cast<size_t>(index)] : 0u);
        }
    };
    for (int pass = frame.Interlace ? 0 : 3; pass < 4; ++pass) {
        int start = frame.Interlace ? PassStart[pass] : 0, step = frame.Interlace ? PassStep[pass] : 1;
        for (int row = start; row < frame.Height; row += step) {
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) Fail(gif->Error);
            putRow(row);
        }
    }
    // If the records after the frame are damaged or cut short, the picture still stands and the
    // whole input counts as consumed.
    if (consumed) *consumed = SkipToTrailer(gif) ? source.Position : bytes.size();
    return image;
}
