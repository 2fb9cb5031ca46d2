/*
 * Hands the bytes it is given to the GIF decoder and passes back how many of them the picture
 * took.
 */
#include "platform/graphics/GifImage.h"

#include "platform/classes/ClassDef.h"
#include "platform/graphics/GifCodec.h"

TClass TGIFImage::StaticClass() { return DefineClass<TGIFImage, TDecodedGraphic>(u"TGIFImage"); }

TDecodedImage TGIFImage::Decode(std::span<const uint8_t> bytes, size_t& consumed) {
    return DecodeGif(bytes, &consumed);
}
