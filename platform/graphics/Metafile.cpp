/*
 * Holds a metafile as raw bytes plus a size in hundredths of a millimetre. Loading takes
 * everything left in the stream, lets the matching header parser check it, then keeps only the
 * bytes the header claims and places the stream behind them. Saving writes those bytes unchanged,
 * so a size set by hand alters what is reported, not the data.
 */
#include "platform/graphics/Metafile.h"

#include "platform/classes/ClassDef.h"
#include "platform/graphics/ByteReader.h"
#include "platform/graphics/MetafileHeader.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/Numbers.h"

TClass TMetafile::StaticClass() { return DefineClass<TMetafile, TGraphic>(u"TMetafile"); }

void TMetafile::Assign(TPersistent* source) {
    if (auto* other = dynamic_cast<TMetafile*>(source)) {
        if (other == this) return;
        FData = other->FData;
        FEnhanced = other->FEnhanced;
        FMMWidth = other->FMMWidth;
        FMMHeight = other->FMMHeight;
        FInch = other->FInch;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}

// An inch is 2540 units of 0.01 mm, so a stored width of 5080 at 96 pixels per inch gives 192.
int TMetafile::Width() const { return MulDiv(FMMWidth, ScreenMetrics().PixelsPerInch(), 2540); }

int TMetafile::Height() const { return MulDiv(FMMHeight, ScreenMetrics().PixelsPerInch(), 2540); }

void TMetafile::SetWidth(int value) { SetMMWidth(MulDiv(value, 2540, ScreenMetrics().PixelsPerInch())); }

void TMetafile::SetHeight(int value) { SetMMHeight(MulDiv(value, 2540, ScreenMetrics().PixelsPerInch())); }

void TMetafile::SetMMWidth(int value) {
    if (value == FMMWidth) return;
    FMMWidth = value;
    Changed();
}

void TMetafile::SetMMHeight(int value) {
    if (value == FMMHeight) return;
    FMMHeight = value;
    Changed();
}

void TMetafile::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    std::vector<uint8_t> bytes = stream.ReadBytes(stream.Remaining());
    TMetafileHeader header;
    try {
        if (IsEmfSignature(bytes))
            header = ReadEmfHeader(bytes);
        else if (IsPlaceableWmfSignature(bytes))
            header = ReadPlaceableWmfHeader(bytes);
        else
            InvalidImage("Metafile", "neither an enhanced nor a placeable metafile");
    } catch (...) {
        // The whole rest of the stream has been read by now, so its position is put back. No field
        // has been assigned yet, which leaves the graphic as it was.
        stream.SetPosition(start);
        throw;
    }
    // Both parsers refuse a size larger than the bytes they were given, so this only cuts off what
    // follows the metafile.
    bytes.resize(header.Size);
    stream.SetPosition(start + static_cast<int64_t>(header.Size));
    FData = std::move(bytes);
    FEnhanced = header.Enhanced;
    FMMWidth = header.MMWidth;
    FMMHeight = header.MMHeight;
    FInch = header.Inch;
    Changed();
}

void TMetafile::SaveToStream(TStream& stream) {
    if (!FData.empty()) stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}
