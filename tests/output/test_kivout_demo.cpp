// The demo document drawn straight onto a raster DC through the canvas, and
// recorded into a page file, saved, loaded and played onto another DC at the
// same resolution: every drawing call, with the state it drew in, and every
// pixel must be the same.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>

#include "platform/rtl/Numbers.h"
#include "test_kivout_support.h"
#include "tools/KivDemoDocument.h"

using namespace kivout;

namespace {

constexpr int Dpi = 96;
// With the pictures and the rich-text block.
constexpr bool EmbeddedData = true;

HDC NewPageDC() {
    GdiRasterDevice device;
    device.Width = static_cast<int>(Round(KivDemoPageWidth * Dpi));
    device.Height = static_cast<int>(Round(KivDemoPageHeight * Dpi));
    device.DpiX = device.DpiY = Dpi;
    HDC dc = GdiCreateImageDC(device);
    GdiSetCallLog(dc, true);
    return dc;
}

// Objects are selected in other steps on the two roads (a canvas first puts
// the stock object back, the player swaps in a pen of the device's width), so
// what must agree is every other call and the state each one drew in. A
// played page first selects what the page before it ended with; the calls
// are compared from the first drawing on, whose state shows what counts.
std::vector<std::string> DrawingCalls(HDC dc) {
    std::vector<std::string> calls;
    for (const GdiLogEntry& e : GdiGetCallLog(dc)) {
        if (calls.empty() && e.State.empty()) continue;
        if (e.Name != "SelectObject") calls.push_back(e.State.empty() ? e.Line : e.Line + "  " + e.State);
    }
    return calls;
}

std::vector<uint8_t> Pixels(HDC dc) {
    cairo_surface_t* surface = GdiGetSurface(dc);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const size_t size = static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                        static_cast<size_t>(cairo_image_surface_get_height(surface));
    return std::vector<uint8_t>(data, data + size);
}

std::unique_ptr<TKivKivFile> RecordedDemo() {
    TKivOutput job;
    job.SetDestination(kdKivFile);
    job.SetPixelsPerInchX(Dpi);
    job.SetPixelsPerInchY(Dpi);
    job.BeginDoc();
    TKivDemoPainter painter(*job.KivCanvas(), Dpi, EmbeddedData);
    for (int page = 1; page <= KivDemoPageCount; ++page) {
        if (page > 1) job.NewPage();
        painter.DrawPage(page);
    }
    job.EndDoc();
    TMemoryStream saved;
    job.KivFile()->SaveToStream(saved);
    saved.SetPosition(0);
    auto loaded = std::make_unique<TKivKivFile>();
    loaded->LoadFromStream(saved);
    return loaded;
}

class DemoDocument : public OutputTest, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(DemoDocument, DrawnDirectlyAndPlayedBackGiveTheSameCallsAndPixels) {
    const int page = GetParam();
    HDC direct = NewPageDC();
    {
        TKivCanvas canvas;
        canvas.SetHandle(direct);
        canvas.SetPixelsPerInchX(Dpi);
        canvas.SetPixelsPerInchY(Dpi);
        TKivDemoPainter(canvas, Dpi, EmbeddedData).DrawPage(page);
        canvas.SetHandle(nullptr);
    }
    std::unique_ptr<TKivKivFile> file = RecordedDemo();
    ASSERT_EQ(file->Pages().Count(), KivDemoPageCount);
    HDC played = NewPageDC();
    file->PlayPage(played, page);

    const std::vector<std::string> directCalls = DrawingCalls(direct);
    EXPECT_GT(directCalls.size(), 20u);
    EXPECT_EQ(directCalls, DrawingCalls(played));
    EXPECT_TRUE(Pixels(direct) == Pixels(played));
    DeleteDC(direct);
    DeleteDC(played);
}

INSTANTIATE_TEST_SUITE_P(Pages, DemoDocument, ::testing::Range(1, KivDemoPageCount + 1));
