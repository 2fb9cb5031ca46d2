/*
 * Keeps a picture in two forms, its encoded bytes and the pixels decoded from them, which
 * SetContents replaces together before it announces the change. Loading decodes first and stores
 * afterwards, so a failed decode leaves the previous picture in place.
 */
#include "platform/graphics/DecodedGraphic.h"

#include "platform/classes/ClassDef.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageDrawing.h"

TClass TDecodedGraphic::StaticClass() { return DefineClass<TDecodedGraphic, TGraphic>(u"TDecodedGraphic"); }

void TDecodedGraphic::Assign(TPersistent* source) {
    if (source && source->ClassType() == ClassType()) {
        auto* other = static_cast<TDecodedGraphic*>(source);
        if (other != this) {
            FTransparent = other->FTransparent;
            SetContents(other->FData, other->FImage);
        }
        return;
    }
    TGraphic::Assign(source);
}

void TDecodedGraphic::SetContents(std::vector<uint8_t> data, TDecodedImage image) {
    FData = std::move(data);
    FImage = std::move(image);
    Changed();
}

void TDecodedGraphic::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    std::vector<uint8_t> bytes = stream.ReadBytes(stream.Remaining());
    size_t consumed = bytes.size();
    TDecodedImage image;
    try {
        image = Decode(bytes, consumed);
    } catch (...) {
        // The read above went to the end of the stream, so a failed decode has to put the position
        // back.
        stream.SetPosition(start);
        throw;
    }
    if (consumed > bytes.size()) consumed = bytes.size();
    // With 100 bytes left and 60 consumed, 60 are kept and the stream ends up 60 past start.
    bytes.resize(consumed);
    stream.SetPosition(start + static_cast<int64_t>(consumed));
    // Set before SetContents, so that whoever is told of the change already sees the new flag.
    FTransparent = image.HasAlpha;
    SetContents(std::move(bytes), std::move(image));
}

void TDecodedGraphic::SaveToStream(TStream& stream) {
    if (!FData.empty()) stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TDecodedGraphic::Draw(TCanvas* canvas, const TRect& rect) {
    if (FImage.Empty()) return;
    DrawPixels(canvas->Handle(), rect, FImage.Pixels.data(), FImage.Width, FImage.Height,
               Transparent() && FImage.HasAlpha);
}
