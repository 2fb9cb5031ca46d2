// TIcon: an icon file, drawn from its largest (then deepest) image with its
// transparency. Its size is the image's and cannot be changed.
#pragma once

#include "platform/graphics/DecodedGraphic.h"

class TIcon : public TDecodedGraphic {
public:
    KIV_CLASS_INFO

    void SetWidth(int value) override;
    void SetHeight(int value) override;

protected:
    TDecodedImage Decode(std::span<const uint8_t> bytes, size_t& consumed) override;
};
