// The printer-setting index shared by the printer setup, the driver settings and
// the printer-setup record, and the fixed 37-byte printer record of older page files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum TKivPrintSettings : int {
    kpsOrientation,
    kpsPaperSize,
    kpsPaperLength,
    kpsPaperWidth,
    kpsScale,
    kpsCopies,
    kpsDefaultSource,
    kpsPrintQuality,
    kpsColor,
    kpsDuplex,
    kpsYResolution,
    kpsTTOption,
    kpsCollate,
    kpsFormName,
};

constexpr int KivPrintSettingsCount = 14;

// Fixed printer settings of record 100 and of page files before version 4.
struct TKivFilePrinterInfo {
    uint16_t Orientation = 0;
    uint16_t PaperSize = 0;
    double Length = 0;  // inches
    double Width = 0;   // inches
    uint16_t Scale = 0;
    uint16_t Copies = 0;
    uint16_t Source = 0;
    int16_t PrintQuality = 0;
    uint16_t Color = 0;
    uint16_t Duplex = 0;
    uint16_t YResolution = 0;
    uint16_t TTOption = 0;
    bool CollatedCopies = false;
};

constexpr size_t KivFilePrinterInfoSize = 37;
// Files before version 3 store the record without its last byte (collation).
constexpr size_t KivOldFilePrinterInfoSize = 36;

std::array<uint8_t, KivFilePrinterInfoSize> KivPackFilePrinterInfo(const TKivFilePrinterInfo& info);
// Takes 37 bytes, or 36 for the oldest files, whose copies are then taken as collated.
// Any other count raises EReadError.
TKivFilePrinterInfo KivUnpackFilePrinterInfo(const uint8_t* bytes, size_t count);
