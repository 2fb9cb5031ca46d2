// TJPEGImage: a JPEG picture.
#pragma once

#include "platform/graphics/DecodedGraphic.h"

class TJPEGImage : public TDecodedGraphic {
public:
    KIV_CLASS_INFO

    // Also takes a bitmap, which it compresses at CompressionQuality.
    void Assign(TPersistent* source) override;
    int CompressionQuality() const { return FCompressionQuality; }
    void SetCompressionQuality(int value) { FCompressionQuality = value < 1 ? 1 : value > 100 ? 100 : value; }

protected:
    // A 32-bit length, then the JPEG file.
    void ReadData(TStream& stream) override;
    void WriteData(TStream& stream) override;
    TDecodedImage Decode(std::span<const uint8_t> bytes, size_t& consumed) override;

private:
    int FCompressionQuality = 90;
};
