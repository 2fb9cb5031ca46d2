#include "output/KivSetupTypes.h"

#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutDouble(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double GetDouble(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

std::array<uint8_t, KivFilePrinterInfoSize> KivPackFilePrinterInfo(const TKivFilePrinterInfo& info) {
    std::array<uint8_t, KivFilePrinterInfoSize> b{};
    Put16(&b[0], info.Orientation);
    Put16(&b[2], info.PaperSize);
    PutDouble(&b[4], info.Length);
    PutDouble(&b[12], info.Width);
    Put16(&b[20], info.Scale);
    Put16(&b[22], info.Copies);
    Put16(&b[24], info.Source);
    Put16(&b[26], static_cast<uint16_t>(info.PrintQuality));
    Put16(&b[28], info.Color);
    Put16(&b[30], info.Duplex);
    Put16(&b[32], info.YResolution);
    Put16(&b[34], info.TTOption);
    b[36] = info.CollatedCopies ? 1 : 0;
    return b;
}

TKivFilePrinterInfo KivUnpackFilePrinterInfo(const uint8_t* bytes, size_t count) {
    if (count != KivFilePrinterInfoSize && count != KivOldFilePrinterInfoSize)
        throw EReadError(u"Printer settings record has a wrong size");
    TKivFilePrinterInfo info;
    info.Orientation = Get16(bytes + 0);
    info.PaperSize = Get16(bytes + 2);
    info.Length = GetDouble(bytes + 4);
    info.Width = GetDouble(bytes + 12);
    info.Scale = Get16(bytes + 20);
    info.Copies = Get16(bytes + 22);
    info.Source = Get16(bytes + 24);
    info.PrintQuality = static_cast<int16_t>(Get16(bytes + 26));
    info.Color = Get16(bytes + 28);
    info.Duplex = Get16(bytes + 30);
    info.YResolution = Get16(bytes + 32);
    info.TTOption = Get16(bytes + 34);
    // The record stores a boolean byte; any non-zero byte counts as set.
    info.CollatedCopies = count == KivOldFilePrinterInfoSize || bytes[36] != 0;
    return info;
}
