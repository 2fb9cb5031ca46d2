/*
 * Tests the known signatures in a fixed order and takes the first match, then sends the bytes to
 * the decoder of that format. Being recognised does not mean being decodable: EMF, WMF and TIFF
 * get a kind of their own from the sniffer, yet the decoding switch sends them to its rejecting
 * default along with unknown data.
 */
#include "platform/graphics/ImageSniffer.h"

#include <cstring>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/ByteReader.h"
#include "platform/graphics/GifCodec.h"
#include "platform/graphics/IconCodec.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/MetafileHeader.h"
#include "platform/graphics/PngCodec.h"

TImageKind SniffImage(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return TImageKind::Bitmap;
    if (IsPngSignature(bytes)) return TImageKind::Png;
    if (IsJpegSignature(bytes)) return TImageKind::Jpeg;
    if (IsGifSignature(bytes)) return TImageKind::Gif;
    if (IsEmfSignature(bytes)) return TImageKind::Emf;
    if (IsPlaceableWmfSignature(bytes)) return TImageKind::Wmf;
    // These are the little-endian and big-endian TIFF marks. Both contain a zero byte, so they are
    // compared as four raw bytes and not as strings.
    if (bytes.size() >= 4 && (std::memcmp(bytes.data(), "II*\0", 4) == 0 || std::memcmp(bytes.data(), "MM\0*", 4) == 0))
        return TImageKind::Tiff;
    // Only a true icon directory: a stock-icon type of 0 is too common a byte pattern.
    if (bytes.size() >= 6 && ReadU16LE(bytes.data()) == 0 && ReadU16LE(bytes.data() + 2) == 1 &&
        ReadU16LE(bytes.data() + 4) > 0)
        return TImageKind::Icon;
    return TImageKind::Unknown;
}

TDecodedImage DecodeAnyImage(std::span<const uint8_t> bytes, size_t* consumed) {
    // Decoders write to this local count, so the caller's variable stays untouched when one of
    // them throws.
    size_t used = bytes.size();
    TDecodedImage image;
    switch (SniffImage(bytes)) {
        case TImageKind::Bitmap: image = DecodeBmp(bytes, &used); break;
        case TImageKind::Png: image = DecodePng(bytes, &used); break;
        case TImageKind::Jpeg: image = DecodeJpeg(bytes, &used); break;
        case TImageKind::Gif: image = DecodeGif(bytes, &used); break;
        case TImageKind::Icon: image = DecodeIcon(bytes, &used); break;
        default: InvalidImage("Picture", "unknown or unsupported format");
    }
    if (consumed) *consumed = used;
    return image;
}
