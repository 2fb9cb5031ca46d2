// Page files from arbitrary bytes: loading, decoding every record of every
// page, and playing each page onto a small raster device at two zooms.
// Refusals are expected; crashes, hangs and unbounded allocations are not.
#include <cstddef>
#include <cstdint>

#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TKivKivFile file;
    try {
        TBytesStream in(data, static_cast<int64_t>(size));
        file.LoadFromStream(in);
    } catch (const Exception&) {
        return 0;
    }
    const int pages = file.Pages().Count();
    for (int page = 1; page <= pages && page <= 64; ++page) {
        try {
            file.Stream()->SetPosition(file.Page(page - 1)->Pos);
            TKivRecord record;
            while (KivReadRecord(file, record) && record.Known && record.Id != krEndPage) {
            }
        } catch (const Exception&) {
        }
    }
    GdiRasterDevice device;
    device.Width = 64;
    device.Height = 64;
    HDC dc = GdiCreateImageDC(device);
    // Once as recorded and once zoomed out, as a preview shows it.
    for (int zoom : {100, 37}) {
        file.SetHorzScale(zoom);
        file.SetVertScale(zoom);
        for (int page = 1; page <= pages && page <= 8; ++page) {
            try {
                file.PlayPage(dc, page);
            } catch (const Exception&) {
            }
        }
    }
    DeleteDC(dc);
    return 0;
}
