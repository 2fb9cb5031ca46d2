// Feeds arbitrary bytes to the rich-text reader, then lays the text out and
// draws it range by range: every input must load or be refused with
// ERtfError, and every measuring step must make progress and agree with the
// drawing of the same range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/textctl/RichTextEngine.h"

namespace {

HDC TargetDC()
{
    static HDC dc = [] {
        GdiUseFixedMetrics(true);
        GdiRasterDevice device;
        device.Width = 200;
        device.Height = 200;
        return GdiCreateImageDC(device);
    }();
    return dc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HDC dc = TargetDC();
    TRichTextEngine engine;
    try {
        engine.Load(data, size);
    } catch (const ERtfError&) {
        return 0;
    }
    const int length = engine.TextLength();
    // The first byte picks the rectangle's width, so narrow and wide layouts both run.
    const int width = size > 0 ? 50 + data[0] * 20 : 1000;
    int cp = 0;
    int steps = 0;
    while (cp < length && steps++ < 2000) {
        FORMATRANGE range;
        range.hdc = dc;
        range.hdcTarget = dc;
        range.rc = RECT{0, 0, width, 1500};
        range.rcPage = range.rc;
        range.chrg = CHARRANGE{cp, -1};
        int measured = engine.FormatRange(range, false);
        int bottom = range.rc.bottom;
        if (measured <= cp || measured > length)
            std::abort();
        range.rc = RECT{0, 0, width, 1500};
        if (steps % 8 == 1 && (engine.FormatRange(range, true) != measured || range.rc.bottom != bottom))
            std::abort();
        cp = measured;
    }
    engine.ClearFormatCache();
    return 0;
}
