/*
 * Implements bounds-checked reading at a moving position, plus the size limits and error text the
 * image decoders share. Reads go through Need, which throws before the position moves, so a failed
 * read leaves it unchanged.
 */
#include "platform/graphics/ByteReader.h"

#include <string>

#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/GraphicsErrors.h"

void InvalidImage(const char* format, const char* reason) {
    std::string message = std::string(format) + " image is not valid";
    // A null or empty reason leaves out the parentheses.
    if (reason && *reason) message += std::string(" (") + reason + ")";
    throw EInvalidGraphic(message.c_str());
}

void TByteReader::Fail(const char* reason) const { InvalidImage(FFormat, reason); }

void TByteReader::Need(size_t count) const {
    // Compared with the bytes left instead of added to the position, so a huge count cannot wrap
    // around.
    if (count > Remaining()) Fail("unexpected end of data");
}

void TByteReader::Seek(size_t position) {
    // The position just past the last byte is allowed; reading there then fails.
    if (position > FBytes.size()) Fail("offset beyond the end of data");
    FPos = position;
}

void TByteReader::Skip(size_t count) {
    Need(count);
    FPos += count;
}

uint8_t TByteReader::U8() {
    Need(1);
    return FBytes[FPos++];
}

uint16_t TByteReader::U16() {
    Need(2);
    uint16_t value = ReadU16LE(FBytes.data() + FPos);
    FPos += 2;
    return value;
}

uint32_t TByteReader::U32() {
    Need(4);
    uint32_t value = ReadU32LE(FBytes.data() + FPos);
    FPos += 4;
    return value;
}

// Returns a view into the reader's bytes, not a copy, so it is valid only as long as they are.
std::span<const uint8_t> TByteReader::Bytes(size_t count) {
    Need(count);
    auto part = FBytes.subspan(FPos, count);
    FPos += count;
    return part;
}

void CheckImageSize(int64_t width, int64_t height, const char* format) {
    if (width <= 0 || height <= 0) InvalidImage(format, "empty or negative size");
    // The sides are tested before the product, which therefore cannot overflow.
    if (width > MaxImageDimension || height > MaxImageDimension || width * height > MaxImagePixels) {
        const std::string reason = std::to_string(width) + " x " + std::to_string(height) +
                                   " pixels is larger than a picture may be: at most " +
                                   std::to_string(MaxImagePixels) + " pixels and " +
                                   std::to_string(MaxImageDimension) + " on a side";
        InvalidImage(format, reason.c_str());
    }
}

void AllocateImage(TDecodedImage& image, int64_t width, int64_t height, const char* format) {
    // Must come first: the casts to int and the allocation rely on the limits.
    CheckImageSize(width, height, format);
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Pixels.assign(static_cast<size_t>(width * height), 0);
}
