// TGIFImage: the first frame of a GIF picture, drawn with its transparent colour.
#pragma once

#include "platform/graphics/DecodedGraphic.h"

class TGIFImage : public TDecodedGraphic {
public:
    KIV_CLASS_INFO

protected:
    TDecodedImage Decode(std::span<const uint8_t> bytes, size_t& consumed) override;
};
