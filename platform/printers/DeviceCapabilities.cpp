/*
 * Answers spooler-style queries by writing a printer's capability lists into a caller's buffer as
 * fixed-width entries. DeviceCapabilitiesW finds the printer, lets CheckQuery object, then returns
 * a single value or hands a list to Fill with a small writer for one entry. Callers ask first with
 * a null output for the count and then again with a buffer of that many entries.
 */
#include "platform/printers/DeviceCapabilities.h"

#include <cstring>

#include "platform/printers/PrinterDevice.h"
#include "platform/printers/PrinterRegistry.h"

namespace {

// Writes entry i at i * entryBytes and returns the count with or without output. It cannot check
// the buffer's size: three paper names need 3 * 64 WCHARs.
template <typename T, typename Get>
int Fill(const std::vector<T>& items, void* output, size_t entryBytes, Get writeEntry)
{
    if (output) {
        auto* out = static_cast<unsigned char*>(output);
        for (size_t i = 0; i < items.size(); ++i)
            writeEntry(items[i], out + i * entryBytes);
    }
    return static_cast<int>(items.size());
}

// width must not exceed CCHPAPERNAME, the size of the local buffer. A shorter name is padded from
// the zeroed buffer: "A4" as a paper name is 2 characters and 62 zeros.
void WriteName(unsigned char* at, int width, StringView name)
{
    // A name of the full width fills it without a zero, as the spooler does.
    WCHAR buffer[CCHPAPERNAME] = {};
    size_t n = std::min(name.size(), static_cast<size_t>(width));
    std::memcpy(buffer, name.data(), n * sizeof(WCHAR));
    std::memcpy(at, buffer, static_cast<size_t>(width) * sizeof(WCHAR));
}

void WriteWord(unsigned char* at, int value)
{
    // Copied bytewise because the caller's buffer need not be aligned for a WORD.
    WORD w = static_cast<WORD>(value);
    std::memcpy(at, &w, sizeof w);
}

}  // namespace

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, void* output, const DEVMODEW* devMode)
{
    if (!device)
        return -1;
    // The lookup goes by device alone; port is not consulted.
    auto printer = PrinterRegistry().Find(ReadBounded(device, 1024));
    if (!printer)
        return -1;
    printer->CheckQuery(capability);
    const TPrinterCapabilities& caps = printer->Capabilities();
    switch (capability) {
    case DC_PAPERS:
        return Fill(caps.Papers, output, sizeof(WORD), [](const auto& p, auto* at) { WriteWord(at, p.Number); });
    case DC_PAPERSIZE:
        // Size is copied as raw bytes, so it must keep the layout of a POINT.
        return Fill(caps.Papers, output, sizeof(POINT),
                    [](const auto& p, auto* at) { std::memcpy(at, &p.Size, sizeof(POINT)); });
    case DC_PAPERNAMES:
        return Fill(caps.Papers, output, CCHPAPERNAME * sizeof(WCHAR),
                    [](const auto& p, auto* at) { WriteName(at, CCHPAPERNAME, p.Name); });
    case DC_BINS:
        return Fill(caps.Bins, output, sizeof(WORD), [](const auto& b, auto* at) { WriteWord(at, b.Number); });
    case DC_BINNAMES:
        return Fill(caps.Bins, output, CCHBINNAME * sizeof(WCHAR),
                    [](const auto& b, auto* at) { WriteName(at, CCHBINNAME, b.Name); });
    case DC_ENUMRESOLUTIONS:
        return Fill(caps.Resolutions, output, 2 * sizeof(LONG), [](const auto& r, auto* at) {
            LONG pair[2] = {r.X, r.Y};
            std::memcpy(at, pair, sizeof pair);
        });
    case DC_COPIES:
        return caps.MaxCopies;
    case DC_DUPLEX:
        return caps.Duplex ? 1 : 0;
    case DC_COLLATE:
        return caps.Collate ? 1 : 0;
    case DC_COLORDEVICE:
        return caps.Color ? 1 : 0;
    case DC_ORIENTATION:
        return 90;  // landscape turns the page a quarter counter-clockwise
    case DC_SIZE:
        return sizeof(DEVMODEW);
    case DC_EXTRA:
        return 0;
    case DC_FIELDS:
        return static_cast<int>(printer->DefaultDevMode().dmFields);
    default:
        return -1;
    }
}
