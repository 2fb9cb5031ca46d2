/*
 * Converts printer settings between the struct and a byte record with fixed offsets. Fields go one
 * by one because the record has no gaps between them, while the struct may have padding. Packing
 * and unpacking must use the same offsets.
 */
#include "output/KivSetupTypes.h"

#include "output/KivBytes.h"
#include "platform/rtl/Exceptions.h"

std::array<uint8_t, KivFilePrinterInfoSize> KivPackFilePrinterInfo(const TKivFilePrinterInfo& info) {
    std::array<uint8_t, KivFilePrinterInfoSize> b{};
    KivPutU16(&b[0], info.Orientation);
    KivPutU16(&b[2], info.PaperSize);
    KivPutDouble(&b[4], info.Length);
    KivPutDouble(&b[12], info.Width);
    KivPutU16(&b[20], info.Scale);
    KivPutU16(&b[22], info.Copies);
    KivPutU16(&b[24], info.Source);
    // A quality of -4 is stored as 65532, and the int16_t cast in unpacking turns it back into -4.
    KivPutU16(&b[26], static_cast<uint16_t>(info.PrintQuality));
    KivPutU16(&b[28], info.Color);
    KivPutU16(&b[30], info.Duplex);
    KivPutU16(&b[32], info.YResolution);
    KivPutU16(&b[34], info.TTOption);
    // Offset 36 follows ten 16-bit values and two doubles: 20 + 16 bytes.
    b[36] = info.CollatedCopies ? 1 : 0;
    return b;
}

TKivFilePrinterInfo KivUnpackFilePrinterInfo(const uint8_t* bytes, size_t count) {
    // Checked before any byte is read. At 36 bytes the collation test below stops at its first
    // condition, so bytes[36] is not touched.
    if (count != KivFilePrinterInfoSize && count != KivOldFilePrinterInfoSize)
        throw EReadError(u"Printer settings record has a wrong size");
    TKivFilePrinterInfo info;
    info.Orientation = KivGetU16(bytes + 0);
    info.PaperSize = KivGetU16(bytes + 2);
    info.Length = KivGetDouble(bytes + 4);
    info.Width = KivGetDouble(bytes + 12);
    info.Scale = KivGetU16(bytes + 20);
    info.Copies = KivGetU16(bytes + 22);
    info.Source = KivGetU16(bytes + 24);
    info.PrintQuality = static_cast<int16_t>(KivGetU16(bytes + 26));
    info.Color = KivGetU16(bytes + 28);
    info.Duplex = KivGetU16(bytes + 30);
    info.YResolution = KivGetU16(bytes + 32);
    info.TTOption = KivGetU16(bytes + 34);
    // The record stores a boolean byte; any non-zero byte counts as set.
    info.CollatedCopies = count == KivOldFilePrinterInfoSize || bytes[36] != 0;
    return info;
}
