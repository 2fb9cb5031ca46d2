// TPngImage: a PNG picture, drawn with its transparency.
#pragma once

#include "platform/graphics/DecodedGraphic.h"

class TPngImage : public TDecodedGraphic {
public:
    KIV_CLASS_INFO

    // Also takes a bitmap, which it encodes as PNG.
    void Assign(TPersistent* source) override;

protected:
    TDecodedImage Decode(std::span<const uint8_t> bytes, size_t& consumed) override;
};
