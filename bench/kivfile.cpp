// Page-file costs: recording a million mixed records against copying the
// same bytes (the memory-bandwidth bound), playing a 100-page file onto a
// raster DC against making the same drawing calls directly (the player's
// overhead), loading a 10,000-page file, and the peak memory of recording
// 100,000 pages (bounded by the spill limit, not by the pages).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "output/KivFile.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/Numbers.h"

namespace {

constexpr int RecordCount = 1000000;

// Seconds one call of work takes, the best of a few: the other side of a
// benchmark's ratio, measured in the same run.
template <typename Work>
double BestSeconds(Work work) {
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Text, lines, rectangles and selects in turn, as a report's pages hold them.
int64_t RecordMixed(TKivKivFile& file) {
    TPen thin, thick;
    thick.SetWidth(3);
    file.BeginDoc();
    for (int i = 0; i < RecordCount; ++i) {
        const int x = i % 700, y = (i / 700) % 1000;
        switch (i % 4) {
        case 0: file.Textout(x, y, u"Total 1234.56"); break;
        case 1: file.LineTo(x + 10, y); break;
        case 2: file.Rectangle(x, y, x + 40, y + 12); break;
        case 3: file.SetPen((i & 4) ? &thin : &thick); break;
        }
        if (i % 5000 == 4999) file.NewPage();
    }
    file.EndDoc();
    return file.Stream()->Size();
}

void BM_RecordMixedRecords(benchmark::State& state) {
    int64_t bytes = 0;
    double recording = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TKivKivFile file;
        bytes = RecordMixed(file);
        benchmark::DoNotOptimize(bytes);
        recording = std::min(recording, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["records"] = RecordCount;
    std::vector<uint8_t> source(static_cast<size_t>(bytes), 0x5A), target(static_cast<size_t>(bytes));
    const double copying = BestSeconds([&] {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    });
    state.counters["vs_copy"] = recording / copying;
}
BENCHMARK(BM_RecordMixedRecords)->Unit(benchmark::kMillisecond);

void BM_CopySameBytes(benchmark::State& state) {
    TKivKivFile file;
    const int64_t size = RecordMixed(file);
    std::vector<uint8_t> source(static_cast<size_t>(size), 0x5A), target(static_cast<size_t>(size));
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);

void BM_Load10000Pages(benchmark::State& state) {
    TKivKivFile file;
    TPen pen;
    file.BeginDoc();
    for (int page = 0; page < 10000; ++page) {
        file.SetPen(&pen);
        file.Textout(10, 10, u"Page heading");
        file.Rectangle(0, 0, 100, 20);
        if (page < 9999) file.NewPage();
    }
    file.EndDoc();
    TMemoryStream saved;
    file.SaveToStream(saved);
    for (auto _ : state) {
        saved.SetPosition(0);
        TKivKivFile loaded;
        loaded.LoadFromStream(saved);
        benchmark::DoNotOptimize(loaded.Pages().Count());
    }
    state.SetBytesProcessed(state.iterations() * saved.Size());
}
BENCHMARK(BM_Load10000Pages)->Unit(benchmark::kMillisecond);

// --- Playing against drawing directly ------------------------------------------

constexpr int PlayPages = 100;
constexpr int PlayDpi = 96;
constexpr int PlayLines = 40;   // text lines a page
constexpr int PlayShapes = 20;  // rules and boxes a page
const String PlayText = u"Customer 10234   Invoice 55120   Total 1234.56";

int PlayLineY(int line) { return 40 + line * 24; }

// The page file a report of PlayPages pages records: a font, pen and brush,
// then text lines, ruled lines and boxes on every page.
void RecordPlayPages(TKivKivFile& file) {
    file.SetPixelsPerInchX(PlayDpi);
    file.SetPixelsPerInchY(PlayDpi);
    TFont font;
    font.SetName(u"Arial");
    font.SetSize(10);
    TPen pen;
    TBrush brush;
    brush.SetColor(clWhite);
    file.BeginDoc();
    file.SetFont(&font);
    file.SetPen(&pen);
    file.SetBrush(&brush);
    for (int page = 0; page < PlayPages; ++page) {
        for (int i = 0; i < PlayLines; ++i) file.Textout(60, PlayLineY(i), PlayText);
        for (int i = 0; i < PlayShapes; ++i) {
            file.MoveTo(50, PlayLineY(i) - 2);
            file.LineTo(740, PlayLineY(i) - 2);
            file.Rectangle(500, PlayLineY(i), 700, PlayLineY(i) + 20);
        }
        if (page < PlayPages - 1) file.NewPage();
    }
    file.EndDoc();
}

HDC PlayDC() {
    GdiRasterDevice device;
    device.Width = MulDiv(2100, PlayDpi, 254);
    device.Height = MulDiv(2970, PlayDpi, 254);
    device.DpiX = PlayDpi;
    device.DpiY = PlayDpi;
    return GdiCreateImageDC(device);
}

// The same pages drawn straight onto the DC: the objects made and freed once a
// page, as the player does, and the calls it ends in.
void DrawPagesDirectly(HDC dc) {
    for (int page = 0; page < PlayPages; ++page) {
        LOGFONTW lf{};
        lf.lfHeight = -MulDiv(10, PlayDpi, 72);
        lf.lfWeight = FW_NORMAL;
        std::memcpy(lf.lfFaceName, u"Arial", sizeof(u"Arial"));
        HFONT font = CreateFontIndirectW(&lf);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
        SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 0));
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        SetBkColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, OPAQUE);
        for (int i = 0; i < PlayLines; ++i)
            TextOutW(dc, 60, PlayLineY(i), reinterpret_cast<LPCWSTR>(PlayText.data()),
                     static_cast<int>(PlayText.size()));
        for (int i = 0; i < PlayShapes; ++i) {
            MoveToEx(dc, 50, PlayLineY(i) - 2, nullptr);
            LineTo(dc, 740, PlayLineY(i) - 2);
            Rectangle(dc, 500, PlayLineY(i), 700, PlayLineY(i) + 20);
        }
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(font);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

void BM_Play100Pages(benchmark::State& state) {
    TKivKivFile file;
    RecordPlayPages(file);
    HDC dc = PlayDC();
    auto play = [&] {
        for (int page = 1; page <= file.Pages().Count(); ++page) file.PlayPage(dc, page);
    };
    for (auto _ : state) play();
    state.counters["pages"] = file.Pages().Count();
    state.counters["vs_direct"] = BestSeconds(play) / BestSeconds([&] { DrawPagesDirectly(dc); });
    DeleteDC(dc);
}
BENCHMARK(BM_Play100Pages)->Unit(benchmark::kMillisecond);

void BM_Draw100PagesDirectly(benchmark::State& state) {
    HDC dc = PlayDC();
    for (auto _ : state) DrawPagesDirectly(dc);
    DeleteDC(dc);
    state.counters["pages"] = PlayPages;
}
BENCHMARK(BM_Draw100PagesDirectly)->Unit(benchmark::kMillisecond);

// --- Peak memory of a long recording -------------------------------------------

// A figure of /proc/self/status in kilobytes, 0 when it cannot be read.
double StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stod(line.substr(key.size() + 1));
    return 0;
}

// Starts the high-water mark again from the present size, so that what the
// benchmarks before this one held does not count; false where the kernel
// does not allow it.
bool ResetPeakMemory() {
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs) return false;
    // Heap the earlier benchmarks freed is still resident; hand it back first.
    malloc_trim(0);
    const bool done = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && done;
}

// The 10,000-page run beside the 100,000-page one shows what grows with the pages.
void BM_PeakMemoryRecordingPages(benchmark::State& state) {
    const int MemoryPages = static_cast<int>(state.range(0));
    TFont font;
    TPen pen;
    TBrush brush;
    double before = 0, peak = 0, streamBytes = 0;
    bool reset = false;
    for (auto _ : state) {
        reset = ResetPeakMemory();
        state.counters["rss_before_kb"] = StatusKb("VmRSS");
        before = StatusKb("VmHWM");
        {
            TKivKivFile file;
            file.BeginDoc();
            file.SetFont(&font);
            file.SetPen(&pen);
            file.SetBrush(&brush);
            for (int page = 0; page < MemoryPages; ++page) {
                for (int i = 0; i < 8; ++i) file.Textout(60, PlayLineY(i), PlayText);
                file.Rectangle(50, 30, 740, 240);
                if (page < MemoryPages - 1) file.NewPage();
            }
            file.EndDoc();
            streamBytes = static_cast<double>(file.Stream()->Size());
            peak = StatusKb("VmHWM");
        }
    }
    state.counters["pages"] = MemoryPages;
    state.counters["recorded_kb"] = streamBytes / 1024;
    state.counters["spill_limit_kb"] = KivMaximumMemoryUsage / 1024.0;
    state.counters["hwm_before_kb"] = before;
    state.counters["hwm_after_kb"] = peak;
    // What the recording added to the peak; the page positions (a few bytes
    // a page) are the only part that grows with the pages.
    state.counters["hwm_growth_kb"] = peak - before;
    state.counters["growth_per_recorded"] = streamBytes > 0 ? (peak - before) * 1024 / streamBytes : 0;
    state.counters["growth_bytes_per_page"] = (peak - before) * 1024 / MemoryPages;
    state.counters["hwm_reset"] = reset ? 1 : 0;
}
BENCHMARK(BM_PeakMemoryRecordingPages)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(10000)->Arg(100000);

}  // namespace
