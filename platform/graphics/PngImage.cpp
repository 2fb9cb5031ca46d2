/*
 * Makes a PNG picture from a bitmap by encoding its pixels and keeping bytes and pixels together;
 * other sources go to the base class.
 */
#include "platform/graphics/PngImage.h"

#include "platform/classes/ClassDef.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngCodec.h"

TClass TPngImage::StaticClass() { return DefineClass<TPngImage, TDecodedGraphic>(u"TPngImage"); }

void TPngImage::Assign(TPersistent* source) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        TDecodedImage image = bitmap->ToImage();
        if (image.Empty()) {
            SetContents({}, {});
            return;
        }
        // EncodePng writes the top byte as alpha, so it is made opaque before encoding: 0x00FF8040
        // becomes 0xFFFF8040.
        if (!image.HasAlpha)
            for (uint32_t& p : image.Pixels) p |= 0xFF000000u;
        FTransparent = image.HasAlpha;
        std::vector<uint8_t> data = EncodePng(image);
        SetContents(std::move(data), std::move(image));
        return;
    }
    TDecodedGraphic::Assign(source);
}

TDecodedImage TPngImage::Decode(std::span<const uint8_t> bytes, size_t& consumed) {
    return DecodePng(bytes, &consumed);
}
