/*
 * Frames a graphic's bytes with a 32-bit length, saving to memory first because the length goes
 * ahead of the data.
 */
#include "platform/graphics/LengthPrefixedData.h"

#include "platform/graphics/ByteReader.h"
#include "platform/graphics/Graphic.h"

void ReadLengthPrefixed(TStream& stream, TGraphic& graphic) {
    int32_t length = stream.ReadInt32();
    if (length < 0 || length > stream.Remaining()) InvalidImage("Picture", "stored length beyond the data");
    // The graphic gets a stream holding just these bytes, so a loader that reads to the end cannot
    // swallow what follows.
    TBytesStream part(stream.ReadBytes(length));
    graphic.LoadFromStream(part);
}

void WriteLengthPrefixed(TStream& stream, TGraphic& graphic) {
    TMemoryStream data;
    graphic.SaveToStream(data);
    stream.WriteInt32(static_cast<int32_t>(data.Size()));
    data.SaveToStream(stream);
}
