// Feeds arbitrary bytes to the BMP reader and to the format sniffing of
// pictures: every input must either load or be refused with EInvalidGraphic.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/WicImage.h"
#include "platform/rtl/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    try {
        DecodeBmp(bytes);
    } catch (const EInvalidGraphic&) {
    }
    try {
        TBytesStream stream(data, static_cast<int64_t>(size));
        TPicture picture;
        picture.LoadFromStream(stream);
        TMemoryStream saved;
        picture.SaveToStream(saved);
    } catch (const EInvalidGraphic&) {
    }
    try {
        TBytesStream stream(data, static_cast<int64_t>(size));
        TWICImage image;
        image.LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
