// TWICImage: a picture of any raster format this layer reads (BMP, PNG,
// JPEG, GIF, icon), told apart by its first bytes.
#pragma once

#include "platform/graphics/DecodedGraphic.h"

// Ordinal order is the framework's.
enum TWICImageFormat { wifBmp, wifPng, wifJpeg, wifGif, wifTiff, wifWMPhoto, wifOther };

class TWICImage : public TDecodedGraphic {
public:
    KIV_CLASS_INFO

    // Takes any decoded picture or a bitmap (kept as BMP bytes).
    void Assign(TPersistent* source) override;
    TWICImageFormat ImageFormat() const { return FImageFormat; }

protected:
    TDecodedImage Decode(std::span<const uint8_t> bytes, size_t& consumed) override;

private:
    TWICImageFormat FImageFormat = wifBmp;
};
