/*
 * Keeps a picture's encoded bytes beside its decoded pixels and records the format of those bytes.
 * Decode works both out from the bytes, while Assign encodes a bitmap as BMP and takes another
 * decoded picture's bytes and pixels as they are.
 */
#include "platform/graphics/WicImage.h"

#include "platform/classes/ClassDef.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/ImageSniffer.h"

namespace {

TWICImageFormat FormatOf(std::span<const uint8_t> bytes) {
    switch (SniffImage(bytes)) {
        case TImageKind::Bitmap: return wifBmp;
        case TImageKind::Png: return wifPng;
        case TImageKind::Jpeg: return wifJpeg;
        case TImageKind::Gif: return wifGif;
        case TImageKind::Tiff: return wifTiff;
        // Icons have no value of their own and end up here.
        default: return wifOther;
    }
}

}  // namespace

TClass TWICImage::StaticClass() { return DefineClass<TWICImage, TDecodedGraphic>(u"TWICImage"); }

void TWICImage::Assign(TPersistent* source) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        TDecodedImage image = bitmap->ToImage();
        FImageFormat = wifBmp;
        FTransparent = false;
        if (image.Empty()) {
            SetContents({}, {});
            return;
        }
        // The 24-bit file holds no alpha, so the flag is dropped and the pixels are made opaque to
        // agree with the stored bytes.
        image.HasAlpha = false;
        std::vector<uint8_t> data = EncodeBmp(image, 24);
        for (uint32_t& p : image.Pixels) p |= 0xFF000000u;
        SetContents(std::move(data), std::move(image));
        return;
    }
    if (auto* picture = dynamic_cast<TDecodedGraphic*>(source); picture && picture != this) {
        FImageFormat = FormatOf(picture->Data());
        FTransparent = picture->Image().HasAlpha;
        SetContents(picture->Data(), picture->Image());
        return;
    }
    TDecodedGraphic::Assign(source);
}

TDecodedImage TWICImage::Decode(std::span<const uint8_t> bytes, size_t& consumed) {
    TDecodedImage image = DecodeAnyImage(bytes, &consumed);
    // Set after decoding, so an exception there leaves the recorded format alone.
    FImageFormat = FormatOf(bytes);
    return image;
}
