// The demo document drawn straight onto a raster DC through the canvas, and
// recorded into a page file, saved, loaded and played onto another DC at the
// same resolution: every drawing call, with the state it drew in, and every
// pixel must be the same.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "output/KivFileRecord.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/TempFile.h"
#include "test_kivout_support.h"
#include "test_scanner.h"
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

INSTANTIATE_TEST_SUITE_P(Pages, DemoDocument, ::testing::Range(1, KivDemoPageCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "Page" + std::to_string(info.param); });

namespace {

// The records of one page of the recorded demo, with the font entry that was
// selected when each was recorded.
struct TPlacedRecord {
    TKivRecord Record;
    int Font;
};

std::vector<TPlacedRecord> DemoPageRecords(TKivKivFile& file, int page) {
    std::vector<TPlacedRecord> records;
    file.Stream()->SetPosition(file.Page(page - 1)->Pos);
    TKivRecord r;
    int font = -1;
    while (KivReadRecord(file, r) && r.Id != krEndPage) {
        if (r.Id == krSelect && file.Objects()->Items(r.Index)->ObjectType == kotFont) font = r.Index;
        records.push_back({r, font});
    }
    return records;
}

}  // namespace

TEST_F(OutputTest, EveryJustifiedLineOfTheDemoFitsItsBox) {
    std::unique_ptr<TKivKivFile> file = RecordedDemo();
    HDC dc = NewPageDC();
    int spread = 0;
    for (const TPlacedRecord& p : DemoPageRecords(*file, 3)) {
        const TKivRecord& r = p.Record;
        if (r.Id != krTextJustify || r.EndParagraph || p.Font < 0) continue;
        const String line = KivRightTrim(r.Text);
        if (line.find(u' ') == String::npos) continue;
        TKivKivFileObject* font = file->Objects()->Items(p.Font);
        font->CreateObject(Dpi);
        SelectObject(dc, font->SelectFont);
        SIZE size{};
        GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
        EXPECT_LE(size.cx, r.Rect.right - r.X + 1) << StringToUtf8(line);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        font->DeleteObject();
        ++spread;
    }
    EXPECT_GE(spread, 2) << "the paragraph's lines are spread over the box";
    DeleteDC(dc);
}

TEST_F(OutputTest, TheDemoMemosColumnsLineUpUnderTheirHeadings) {
    std::unique_ptr<TKivKivFile> file = RecordedDemo();
    std::map<std::string, int> x;
    for (const TPlacedRecord& p : DemoPageRecords(*file, 3))
        if (p.Record.Id == krTextJustify) x[StringToUtf8(p.Record.Text)] = p.Record.X;
    for (const char* heading : {"Item", "Qty", "Price"}) ASSERT_EQ(x.count(heading), 1u) << heading;
    EXPECT_EQ(x["Apples"], x["Item"]);
    EXPECT_EQ(x["12"], x["Qty"]);
    EXPECT_EQ(x["7"], x["Qty"]);
    EXPECT_EQ(x["3.60"], x["Price"]);
    EXPECT_EQ(x["2.45"], x["Price"]);
    EXPECT_LT(x["Qty"], x["Price"]);
}

TEST_F(OutputTest, TheDemosBarCodesReadBack) {
    if (!kivscan::HaveScanner()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    constexpr int ScanDpi = 300;
    GdiRasterDevice device;
    device.Width = static_cast<int>(Round(KivDemoPageWidth * ScanDpi));
    device.Height = static_cast<int>(Round(KivDemoPageHeight * ScanDpi));
    device.DpiX = device.DpiY = ScanDpi;
    HDC dc = GdiCreateImageDC(device);
    {
        TKivCanvas canvas;
        canvas.SetHandle(dc);
        canvas.SetPixelsPerInchX(ScanDpi);
        canvas.SetPixelsPerInchY(ScanDpi);
        TKivDemoPainter(canvas, ScanDpi, EmbeddedData).DrawPage(3);
        canvas.SetHandle(nullptr);
    }
    const String path = KivGetTempFile(u"KivDemoScan");
    ASSERT_TRUE(GdiWritePng(dc, path));
    DeleteDC(dc);
    std::vector<std::string> symbols;
    std::string all = kivscan::Scan(StringToUtf8(path));
    DeleteFile(path);
    for (size_t at = 0; at <= all.size();) {
        const size_t end = std::min(all.find('\n', at), all.size());
        if (end > at) symbols.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(symbols, (std::vector<std::string>{"0123456789", "42", "KIV-2026"}));
}
