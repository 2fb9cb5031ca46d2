/*
 * Walks an icon directory once, checks the data range of each entry, and remembers the largest
 * image, with depth breaking ties. Only that image is decoded, as PNG or DIB according to its own
 * first bytes. The consumed count is stored after decoding has succeeded.
 */
#include "platform/graphics/IconCodec.h"

#include <algorithm>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/ByteReader.h"
#include "platform/graphics/PngCodec.h"

namespace {

constexpr const char* Format = "Icon";
constexpr size_t DirectoryEntrySize = 16;

}  // namespace

bool IsIconSignature(std::span<const uint8_t> bytes) {
    if (bytes.size() < 6) return false;
    uint16_t reserved = ReadU16LE(bytes.data()), type = ReadU16LE(bytes.data() + 2);
    return reserved == 0 && (type == 0 || type == 1);
}

TDecodedImage DecodeIcon(std::span<const uint8_t> bytes, size_t* consumed) {
    TByteReader r(bytes, Format);
    if (r.U16() != 0) r.Fail("reserved word is not 0");
    uint16_t type = r.U16();
    if (type != 0 && type != 1) r.Fail("not an icon resource");
    uint16_t count = r.U16();
    if (count == 0) r.Fail("no image in the file");

    // The end starts behind the directory and grows to the furthest image, so images that are not
    // chosen still count as consumed.
    size_t bestOffset = 0, bestSize = 0, end = r.Position() + count * DirectoryEntrySize;
    int64_t bestArea = -1;
    int bestDepth = -1;
    for (int i = 0; i < count; ++i) {
        auto entry = r.Bytes(DirectoryEntrySize);
        // A size byte cannot hold 256, so 0 stands for it.
        int width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
        int depth = ReadU16LE(entry.data() + 6);
        if (depth == 0) depth = entry[2] ? 8 : 32;  // colour count only: a palette picture, or none given
        uint32_t size = ReadU32LE(entry.data() + 8), offset = ReadU32LE(entry.data() + 12);
        // The offset is tested first so that the unsigned subtraction cannot wrap. With 1000
        // bytes, offset 900 and size 200 fail because only 100 bytes are left. One bad entry
        // refuses the whole file, even if another image would win.
        if (size == 0 || offset > bytes.size() || size > bytes.size() - offset)
            r.Fail("image data beyond the end of data");
        end = std::max<size_t>(end, static_cast<size_t>(offset) + size);
        int64_t area = int64_t(width) * height;
        // On a full tie the earlier entry stays. Of 32x32 at depth 8, 32x32 at depth 32 and 16x16
        // at depth 32, the second wins.
        if (area > bestArea || (area == bestArea && depth > bestDepth)) {
            bestArea = area;
            bestDepth = depth;
            bestOffset = offset;
            bestSize = size;
        }
    }
    auto data = bytes.subspan(bestOffset, bestSize);
    TDecodedImage image = IsPngSignature(data) ? DecodePng(data) : DecodeIconDib(data);
    if (consumed) *consumed = end;
    return image;
}
