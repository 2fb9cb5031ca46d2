/*
 * Converts between PNG bytes and 32-bit BGRA pixels through libpng's simplified interface.
 * Decoding checks the signature, has libpng read the header so the pixel buffer can be sized, then
 * fills the buffer; a separate walk over the chunks finds where the picture ends. Failures are
 * reported through InvalidImage.
 */
#include "platform/graphics/PngCodec.h"

#include <png.h>

#include <cstring>

#include "platform/graphics/ByteReader.h"

namespace {

constexpr const char* Format = "PNG";

// Frees libpng's decoder state on every way out, exceptions included.
struct TPngImageGuard {
    png_image* Image;
    ~TPngImageGuard() { png_image_free(Image); }
};

// Walks the chunks (length, type, data, CRC) to the end chunk.
size_t PngLength(std::span<const uint8_t> bytes) {
    // Skips the signature, which the caller has already checked, so the subtraction below cannot
    // wrap. A chunk takes 12 bytes besides its data: a first chunk with 13 data bytes moves pos
    // from 8 to 33.
    size_t pos = 8;
    while (bytes.size() - pos >= 12) {
        const uint8_t* p = bytes.data() + pos;
        uint64_t length = (uint64_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        // Compares with the bytes left rather than adding to pos, so a huge length cannot
        // overflow.
        if (length > bytes.size() - pos - 12) break;
        pos += 12 + static_cast<size_t>(length);
        if (std::memcmp(p + 4, "IEND", 4) == 0) return pos;
    }
    return bytes.size();
}

}  // namespace

bool IsPngSignature(std::span<const uint8_t> bytes) {
    static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), Signature, 8) == 0;
}

TDecodedImage DecodePng(std::span<const uint8_t> bytes, size_t* consumed) {
    if (!IsPngSignature(bytes)) InvalidImage(Format, "no PNG signature");
    // The simplified interface keeps libpng's error jumps inside libpng.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    TPngImageGuard guard{&png};
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) InvalidImage(Format, png.message);
    TDecodedImage image;
    // Must be read before format is set to BGRA, which carries the alpha flag for every picture.
    image.HasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.BitsPerPixel = 32;
    AllocateImage(image, png.width, png.height, Format);
    png.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&png, nullptr, image.Pixels.data(), static_cast<png_int_32>(png.width * 4), nullptr))
        InvalidImage(Format, png.message);
    if (consumed) *consumed = PngLength(bytes);
    return image;
}

std::vector<uint8_t> EncodePng(const TDecodedImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width);
    png.height = static_cast<png_uint_32>(image.Height);
    png.format = PNG_FORMAT_BGRA;
    TPngImageGuard guard{&png};
    // The first call has no buffer and only computes the size; the second writes, and the resize
    // keeps just the bytes used.
    png_alloc_size_t size = 0;
    const int stride = image.Width * 4;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.Pixels.data(), stride, nullptr))
        InvalidImage(Format, png.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.Pixels.data(), stride, nullptr))
        InvalidImage(Format, png.message);
    out.resize(size);
    return out;
}
