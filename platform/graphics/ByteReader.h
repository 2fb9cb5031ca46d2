// Little-endian reads from a byte range that raise EInvalidGraphic instead of
// running past its end: the decoders read every header field through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class TByteReader {
public:
    TByteReader(std::span<const uint8_t> bytes, const char* format) : FBytes(bytes), FFormat(format) {}

    size_t Size() const { return FBytes.size(); }
    size_t Position() const { return FPos; }
    size_t Remaining() const { return FBytes.size() - FPos; }
    void Seek(size_t position);
    void Skip(size_t count);

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    std::span<const uint8_t> Bytes(size_t count);

    // Raises EInvalidGraphic naming the format, e.g. "Bitmap image is not valid (bad colour table)".
    [[noreturn]] void Fail(const char* reason) const;

private:
    void Need(size_t count) const;

    std::span<const uint8_t> FBytes;
    const char* FFormat;
    size_t FPos = 0;
};

// Raises EInvalidGraphic "<format> image is not valid (<reason>)".
[[noreturn]] void InvalidImage(const char* format, const char* reason);

inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
