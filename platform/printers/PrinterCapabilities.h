// What one printer can do, as the spooler's capability queries report it:
// papers, bins, resolutions, copies, duplex and colour; and the standard paper
// table the printers build their lists from.
#pragma once

#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Strings.h"

struct TPrinterPaper {
    int16_t Number = 0;      // DMPAPER_ value (257 and above: the printer's own forms)
    String Name;
    POINT Size;              // width and length in portrait, tenths of a millimetre
};

struct TPrinterBin {
    int16_t Number = 0;      // DMBIN_ value (256 and above: the printer's own bins)
    String Name;
};

struct TPrinterResolution {
    LONG X = 0;  // dots per inch
    LONG Y = 0;
};

struct TPrinterCapabilities {
    std::vector<TPrinterPaper> Papers;
    std::vector<TPrinterBin> Bins;
    std::vector<TPrinterResolution> Resolutions;
    int MaxCopies = 1;
    bool Duplex = false;
    bool Color = true;
    bool Collate = true;

    const TPrinterPaper* FindPaper(int number) const;  // null when not listed
    const TPrinterBin* FindBin(int number) const;
};

// The papers every printer here knows by number, with their portrait sizes.
const std::vector<TPrinterPaper>& StandardPapers();
const TPrinterPaper* FindStandardPaper(int number);
// The standard paper whose size is within half a millimetre of the given one
// (either way round is not matched: sizes are portrait); null when none.
const TPrinterPaper* FindStandardPaperBySize(int widthTenthsMm, int lengthTenthsMm);

// Limits every capability table is held to, whatever a driver reports.
constexpr int MaxPrinterPapers = 512;
constexpr int MaxPrinterBins = 64;
constexpr int MaxPrinterResolutions = 32;
constexpr int MaxPrinterCopies = 9999;
constexpr int MaxPaperTenthsMm = 20000;  // two metres
constexpr int MaxPrinterDpi = 9600;
