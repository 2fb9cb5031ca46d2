/*
 * Looks up papers and bins by number and holds the table of standard paper sizes. The table gives
 * a paper its name and size from its number, or its number from a measured size. Lookups return
 * pointers into the lists, or null when nothing fits.
 */
#include "platform/printers/PrinterCapabilities.h"

#include <cstdlib>

#include "platform/printers/PrinterConsts.h"

// The pointer leads into Papers and is no longer valid once that vector grows or is replaced.
const TPrinterPaper* TPrinterCapabilities::FindPaper(int number) const
{
    for (const auto& paper : Papers)
        if (paper.Number == number)
            return &paper;
    return nullptr;
}

const TPrinterBin* TPrinterCapabilities::FindBin(int number) const
{
    for (const auto& bin : Bins)
        if (bin.Number == number)
            return &bin;
    return nullptr;
}

// No two entries come within 1 mm of each other on both sides, so the size lookup has at most one
// match. A new entry should keep that distance.
const std::vector<TPrinterPaper>& StandardPapers()
{
    static const std::vector<TPrinterPaper> papers = {
        {DMPAPER_LETTER, u"Letter", {2159, 2794}},
        {DMPAPER_TABLOID, u"Tabloid", {2794, 4318}},
        {DMPAPER_LEDGER, u"Ledger", {4318, 2794}},
        {DMPAPER_LEGAL, u"Legal", {2159, 3556}},
        {DMPAPER_STATEMENT, u"Statement", {1397, 2159}},
        {DMPAPER_EXECUTIVE, u"Executive", {1842, 2667}},
        {DMPAPER_A3, u"A3", {2970, 4200}},
        {DMPAPER_A4, u"A4", {2100, 2970}},
        {DMPAPER_A5, u"A5", {1480, 2100}},
        {DMPAPER_B4, u"B4 (JIS)", {2570, 3640}},
        {DMPAPER_B5, u"B5 (JIS)", {1820, 2570}},
        {DMPAPER_FOLIO, u"Folio", {2159, 3302}},
        {DMPAPER_ENV_10, u"Envelope #10", {1048, 2413}},
        {DMPAPER_ENV_DL, u"Envelope DL", {1100, 2200}},
        {DMPAPER_ENV_C5, u"Envelope C5", {1620, 2290}},
        {DMPAPER_A2, u"A2", {4200, 5940}},
        {DMPAPER_A6, u"A6", {1050, 1480}},
    };
    return papers;
}

const TPrinterPaper* FindStandardPaper(int number)
{
    for (const auto& paper : StandardPapers())
        if (paper.Number == number)
            return &paper;
    return nullptr;
}

// Allows 5 tenths of a millimetre on each side: 2163 by 2790 is still Letter, 2165 by 2794 is not.
// Sides are not swapped, so 2970 by 2100 is not A4.
const TPrinterPaper* FindStandardPaperBySize(int widthTenthsMm, int lengthTenthsMm)
{
    for (const auto& paper : StandardPapers())
        if (std::abs(paper.Size.x - widthTenthsMm) <= 5 && std::abs(paper.Size.y - lengthTenthsMm) <= 5)
            return &paper;
    return nullptr;
}
