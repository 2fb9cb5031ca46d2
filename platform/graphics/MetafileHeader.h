// The headers of enhanced metafiles and placeable Windows metafiles: enough
// to know the picture's size and how many bytes it takes. Records are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr uint32_t PlaceableMetafileKey = 0x9AC6CDD7;
inline constexpr uint32_t EnhancedMetafileSignature = 0x464D4520;  // " EMF"
inline constexpr size_t PlaceableHeaderSize = 22;

struct TMetafileHeader {
    bool Enhanced = false;
    size_t Size = 0;   // bytes of the whole metafile, placeable header included
    int MMWidth = 0;   // 0.01 mm
    int MMHeight = 0;
    int Inch = 0;      // placeable: logical units per inch
};

bool IsEmfSignature(std::span<const uint8_t> bytes);
bool IsPlaceableWmfSignature(std::span<const uint8_t> bytes);
// XOR of the first ten 16-bit words of a placeable header.
uint16_t PlaceableChecksum(const uint8_t* header);
// Both raise EInvalidGraphic for a header that does not hold or whose sizes
// do not fit the bytes present.
TMetafileHeader ReadEmfHeader(std::span<const uint8_t> bytes);
TMetafileHeader ReadPlaceableWmfHeader(std::span<const uint8_t> bytes);
