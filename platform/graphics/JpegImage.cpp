/*
 * Stores a JPEG as its file bytes together with the pixels decoded from them. Assigning a bitmap
 * encodes it at the current quality, decodes the result and stores both; other sources go to the
 * base class. In form files the same bytes are kept behind a length.
 */
#include "platform/graphics/JpegImage.h"

#include "platform/classes/ClassDef.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/LengthPrefixedData.h"

TClass TJPEGImage::StaticClass() { return DefineClass<TJPEGImage, TDecodedGraphic>(u"TJPEGImage"); }

void TJPEGImage::Assign(TPersistent* source) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        TDecodedImage image = bitmap->ToImage();
        // An empty bitmap clears the picture here, because EncodeJpeg throws when there is nothing
        // to write.
        if (image.Empty()) {
            SetContents({}, {});
            return;
        }
        std::vector<uint8_t> data = EncodeJpeg(image, FCompressionQuality);
        size_t consumed = 0;
        FTransparent = false;
        // What is drawn is what a reader of the file sees, not the lossless original.
        TDecodedImage decoded = DecodeJpeg(data, &consumed);
        SetContents(std::move(data), std::move(decoded));
        return;
    }
    TDecodedGraphic::Assign(source);
}

TDecodedImage TJPEGImage::Decode(std::span<const uint8_t> bytes, size_t& consumed) {
    return DecodeJpeg(bytes, &consumed);
}

void TJPEGImage::ReadData(TStream& stream) { ReadLengthPrefixed(stream, *this); }

void TJPEGImage::WriteData(TStream& stream) { WriteLengthPrefixed(stream, *this); }
