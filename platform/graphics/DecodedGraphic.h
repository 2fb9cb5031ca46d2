// The common part of the picture kinds that keep their file's bytes as read
// and draw from the decoded pixels: PNG, JPEG, GIF, icons and the any-format
// image. Saving writes the bytes back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/DecodedImage.h"
#include "platform/graphics/Graphic.h"

class TDecodedGraphic : public TGraphic {
public:
    KIV_CLASS_INFO

    // Takes a graphic of the same class.
    void Assign(TPersistent* source) override;

    bool Empty() const override { return FImage.Empty(); }
    int Width() const override { return FImage.Width; }
    int Height() const override { return FImage.Height; }
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

    const TDecodedImage& Image() const { return FImage; }
    // The file's bytes as read (or as made by Assign).
    const std::vector<uint8_t>& Data() const { return FData; }

protected:
    // Decodes bytes (everything left in the stream); consumed receives how
    // many belong to the picture. Raises EInvalidGraphic.
    virtual TDecodedImage Decode(std::span<const uint8_t> bytes, size_t& consumed) = 0;
    void Draw(TCanvas* canvas, const TRect& rect) override;
    // Replaces bytes and picture, and announces the change.
    void SetContents(std::vector<uint8_t> data, TDecodedImage image);

    std::vector<uint8_t> FData;
    TDecodedImage FImage;
};
