/*
 * Recognises the two metafile headers and extracts the total byte size and the picture size in
 * 0.01 mm. The signature tests look at a few fields only; the readers go through the header in
 * field order, so skips and reads must keep their sequence. A size the header claims is accepted
 * only if the data really hold that many bytes.
 */
#include "platform/graphics/MetafileHeader.h"

#include "platform/graphics/ByteReader.h"
#include "platform/rtl/Numbers.h"

namespace {
constexpr size_t EmfHeaderMinimum = 88;
constexpr size_t WmfHeaderSize = 18;
}  // namespace

bool IsEmfSignature(std::span<const uint8_t> bytes) {
    // The signature lies at byte 40, so 44 bytes are needed before it can be read.
    return bytes.size() >= 44 && ReadU32LE(bytes.data()) == 1 && ReadU32LE(bytes.data() + 40) == EnhancedMetafileSignature;
}

bool IsPlaceableWmfSignature(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && ReadU32LE(bytes.data()) == PlaceableMetafileKey;
}

uint16_t PlaceableChecksum(const uint8_t* header) {
    uint16_t sum = 0;
    // Covers the ten words, 20 bytes, that stand before the stored checksum.
    for (int i = 0; i < 10; ++i) sum ^= ReadU16LE(header + i * 2);
    return sum;
}

TMetafileHeader ReadEmfHeader(std::span<const uint8_t> bytes) {
    TByteReader r(bytes, "Metafile");
    if (r.U32() != 1) r.Fail("no metafile header record");
    uint32_t headerSize = r.U32();
    r.Skip(16);  // bounds in device units
    int32_t left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();  // frame, 0.01 mm
    if (r.U32() != EnhancedMetafileSignature) r.Fail("no EMF signature");
    r.Skip(4);
    uint32_t totalSize = r.U32();
    if (headerSize < EmfHeaderMinimum || headerSize > totalSize) r.Fail("bad header size");
    if (totalSize > bytes.size()) r.Fail("metafile shorter than its header says");
    TMetafileHeader header;
    header.Enhanced = true;
    header.Size = totalSize;
    // Subtracted in 64 bits, as two extreme 32-bit edges could overflow. Edges of 100 and 5180
    // give 5080, or 50.8 mm.
    header.MMWidth = static_cast<int>(static_cast<int64_t>(right) - left);
    header.MMHeight = static_cast<int>(static_cast<int64_t>(bottom) - top);
    return header;
}

TMetafileHeader ReadPlaceableWmfHeader(std::span<const uint8_t> bytes) {
    TByteReader r(bytes, "Metafile");
    if (r.U32() != PlaceableMetafileKey) r.Fail("no placeable header key");
    r.Skip(2);
    int left = r.I16(), top = r.I16(), right = r.I16(), bottom = r.I16();
    int inch = r.U16();
    r.Skip(4);
    // The reader has passed the 20 bytes before this word, the very ones the checksum is computed
    // from.
    if (r.U16() != PlaceableChecksum(bytes.data())) r.Fail("bad header checksum");
    if (inch == 0) r.Fail("no units per inch");
    uint16_t type = r.U16(), headerWords = r.U16();
    r.Skip(2);
    uint32_t words = r.U32();
    if ((type != 1 && type != 2) || headerWords != WmfHeaderSize / 2) r.Fail("bad metafile header");
    // The header counts 16-bit words: 500 words are 1000 bytes. Doubling in 64 bits keeps a large
    // count from wrapping to a small size that would pass the test below.
    uint64_t size = uint64_t(words) * 2;
    if (size < WmfHeaderSize || size > bytes.size() - PlaceableHeaderSize) r.Fail("metafile shorter than its header says");
    TMetafileHeader header;
    header.Size = PlaceableHeaderSize + static_cast<size_t>(size);
    header.Inch = inch;
    // Logical units become 0.01 mm through the units per inch: 2880 units at 1440 per inch are two
    // inches, or 5080. The zero check above keeps this from dividing by 0.
    header.MMWidth = MulDiv(right - left, 2540, inch);
    header.MMHeight = MulDiv(bottom - top, 2540, inch);
    return header;
}
