/*
 * Builds the default device mode of a printer and turns blocks from outside into ones the rest of
 * the layer can use. SanitizeDevMode starts from the device's DefaultDevMode and lets a field in
 * only when its dmFields flag is set and its value passes a check against a range or the
 * capabilities. DeviceDevMode then takes such a checked mode and adds the paper's measurements for
 * the drawing layer. CopyBounded and ReadBounded carry names into and out of the fixed arrays.
 * Nothing here changes the device or the caller's block.
 */
#include "platform/printers/PrinterDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/printers/PrinterConsts.h"

namespace {

constexpr DWORD AllFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_DEFAULTSOURCE |
                            DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION | DM_TTOPTION |
                            DM_COLLATE | DM_FORMNAME;

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// The first paper whose name matches without regard to case wins. An empty name is turned away
// first, so that a blank form name cannot match a paper listed without one.
const TPrinterPaper* FindPaperByName(const TPrinterCapabilities& caps, StringView name)
{
    if (name.empty())
        return nullptr;
    for (const auto& paper : caps.Papers)
        if (SameText(paper.Name, name))
            return &paper;
    return nullptr;
}

}  // namespace

TPrinterDevice::TPrinterDevice(String name, String driver, String port)
    : FName(std::move(name)), FDriver(std::move(driver)), FPort(std::move(port))
{
}

void CopyBounded(WCHAR* dest, int count, StringView text)
{
    if (count <= 0)
        return;
    // One unit is kept back for the zero: with a count of 32, a text of 40 units is cut to 31.
    size_t n = std::min(text.size(), static_cast<size_t>(count - 1));
    std::copy_n(text.data(), n, dest);
    // The whole tail is cleared, not just one unit, because TPrinter::Handle compares device modes
    // byte by byte and leftovers would make equal modes differ.
    std::fill(dest + n, dest + count, WCHAR(0));
}

String ReadBounded(const WCHAR* source, int count)
{
    // The count is tested before the unit is read, so an array filled to its end without a zero
    // gives all its units and no read goes past it.
    int n = 0;
    while (n < count && source[n] != 0)
        ++n;
    return String(source, static_cast<size_t>(n));
}

// Paper and bin fall back in the same way: the requested number if listed, else the first one
// listed, else a fixed code. A printer with only bins 2 and 4, asked for DMBIN_AUTO, gets 2.
DEVMODEW TPrinterDevice::MakeDevMode(int paper, int bin) const
{
    const TPrinterCapabilities& caps = Capabilities();
    DEVMODEW mode;
    CopyBounded(mode.dmDeviceName, CCHDEVICENAME, FName);
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmFields = AllFields;
    mode.dmOrientation = DMORIENT_PORTRAIT;
    const TPrinterPaper* p = caps.FindPaper(paper);
    if (!p && !caps.Papers.empty())
        p = &caps.Papers.front();
    mode.dmPaperSize = p ? p->Number : DMPAPER_A4;
    if (p)
        CopyBounded(mode.dmFormName, CCHFORMNAME, p->Name);
    else
        mode.dmFields &= ~DM_FORMNAME;
    mode.dmScale = 100;
    mode.dmCopies = 1;
    const TPrinterBin* b = caps.FindBin(bin);
    if (!b && !caps.Bins.empty())
        b = &caps.Bins.front();
    mode.dmDefaultSource = b ? b->Number : DMBIN_AUTO;
    mode.dmPrintQuality = static_cast<int16_t>(DpiX());
    mode.dmYResolution = static_cast<int16_t>(DpiY());
    // The first listed resolution replaces the device's own dots per inch, so the order of that
    // list decides the default quality.
    if (!caps.Resolutions.empty()) {
        mode.dmPrintQuality = static_cast<int16_t>(caps.Resolutions.front().X);
        mode.dmYResolution = static_cast<int16_t>(caps.Resolutions.front().Y);
    }
    mode.dmColor = caps.Color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    mode.dmDuplex = DMDUP_SIMPLEX;
    mode.dmTTOption = DMTT_DOWNLOAD;
    mode.dmCollate = caps.Collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    return mode;
}

DEVMODEW TPrinterDevice::DefaultDevMode() const
{
    return MakeDevMode(DMPAPER_A4, DMBIN_AUTO);
}

DEVMODEW SanitizeDevMode(const TPrinterDevice& device, const void* block, size_t size)
{
    DEVMODEW out = device.DefaultDevMode();
    if (!block || size < sizeof(DEVMODEW))
        return out;
    DEVMODEW in;
    // Only the leading DEVMODEW is copied out; whatever a longer block holds behind it is ignored.
    std::memcpy(&in, block, sizeof(DEVMODEW));
    const TPrinterCapabilities& caps = device.Capabilities();
    DWORD f = in.dmFields;

    if ((f & DM_ORIENTATION) && InRange(in.dmOrientation, DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE))
        out.dmOrientation = in.dmOrientation;

    // The paper: a listed number, else a listed form name; a length and width
    // in range give a paper of their own size.
    const TPrinterPaper* paper = nullptr;
    bool custom = false;
    if (f & DM_PAPERSIZE)
        paper = caps.FindPaper(in.dmPaperSize);
    if (!paper && (f & DM_FORMNAME))
        paper = FindPaperByName(caps, ReadBounded(in.dmFormName, CCHFORMNAME));
    // Both sides must be in range for a size of its own to count, and a listed paper outranks it
    // unless the number is DMPAPER_USER. Width 1000 and length 1500 under an unlisted number and
    // form name give a 100 by 150 mm paper; under a listed A4 they are ignored.
    bool lengthOk = (f & DM_PAPERLENGTH) && InRange(in.dmPaperLength, 1, MaxPaperTenthsMm);
    bool widthOk = (f & DM_PAPERWIDTH) && InRange(in.dmPaperWidth, 1, MaxPaperTenthsMm);
    if (lengthOk && widthOk && (!paper || ((f & DM_PAPERSIZE) && in.dmPaperSize == DMPAPER_USER)))
        custom = true;
    if (custom) {
        out.dmPaperSize = DMPAPER_USER;
        out.dmPaperLength = in.dmPaperLength;
        out.dmPaperWidth = in.dmPaperWidth;
        out.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        out.dmFields &= ~DM_FORMNAME;
        std::fill(std::begin(out.dmFormName), std::end(out.dmFormName), WCHAR(0));
    } else if (paper) {
        out.dmPaperSize = paper->Number;
        out.dmFields |= DM_FORMNAME;
        CopyBounded(out.dmFormName, CCHFORMNAME, paper->Name);
    }

    if ((f & DM_SCALE) && InRange(in.dmScale, 1, 1000))
        out.dmScale = in.dmScale;
    // The inner max keeps 1 acceptable even when the printer reports no copies. A value over the
    // limit is dropped, not lowered: with MaxCopies 99, a request for 100 leaves the default in
    // place.
    if ((f & DM_COPIES) && InRange(in.dmCopies, 1, std::max(1, std::min(caps.MaxCopies, MaxPrinterCopies))))
        out.dmCopies = in.dmCopies;
    if ((f & DM_DEFAULTSOURCE) && caps.FindBin(in.dmDefaultSource))
        out.dmDefaultSource = in.dmDefaultSource;
    // Quality is either one of the negative DMRES_ codes or a positive dots-per-inch value; zero
    // lies in neither range and leaves the default.
    if ((f & DM_PRINTQUALITY) && (InRange(in.dmPrintQuality, DMRES_HIGH, DMRES_DRAFT) ||
                                  InRange(in.dmPrintQuality, 1, MaxPrinterDpi)))
        out.dmPrintQuality = in.dmPrintQuality;
    // A valid colour request on a monochrome printer is turned into monochrome, and duplex below
    // is forced to simplex in the same way.
    if ((f & DM_COLOR) && InRange(in.dmColor, DMCOLOR_MONOCHROME, DMCOLOR_COLOR))
        out.dmColor = caps.Color ? in.dmColor : DMCOLOR_MONOCHROME;
    if ((f & DM_DUPLEX) && InRange(in.dmDuplex, DMDUP_SIMPLEX, DMDUP_HORIZONTAL))
        out.dmDuplex = caps.Duplex ? in.dmDuplex : DMDUP_SIMPLEX;
    if ((f & DM_YRESOLUTION) && InRange(in.dmYResolution, 1, MaxPrinterDpi))
        out.dmYResolution = in.dmYResolution;
    if ((f & DM_TTOPTION) && InRange(in.dmTTOption, DMTT_BITMAP, DMTT_SUBDEV))
        out.dmTTOption = in.dmTTOption;
    if ((f & DM_COLLATE) && InRange(in.dmCollate, DMCOLLATE_FALSE, DMCOLLATE_TRUE))
        out.dmCollate = in.dmCollate;
    return out;
}

DEVMODEW DeviceDevMode(const TPrinterDevice& device, const DEVMODEW& sane)
{
    DEVMODEW mode = sane;
    if (mode.dmPaperSize != DMPAPER_USER) {
        if (const TPrinterPaper* paper = device.Capabilities().FindPaper(mode.dmPaperSize)) {
            // The sizes go out in portrait even for a landscape mode, since orientation travels in
            // its own field: A4 gives width 2100 and length 2970. A DMPAPER_USER mode skips this
            // and keeps the measurements it came with.
            mode.dmPaperWidth = static_cast<int16_t>(paper->Size.x);
            mode.dmPaperLength = static_cast<int16_t>(paper->Size.y);
            mode.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        }
    }
    return mode;
}
