// Page-file costs: recording a million mixed records against copying the
// same bytes (the memory-bandwidth bound), and loading a 10,000-page file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "output/KivFile.h"
#include "platform/graphics/Pen.h"

namespace {

constexpr int RecordCount = 1000000;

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
    for (auto _ : state) {
        TKivKivFile file;
        bytes = RecordMixed(file);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["records"] = RecordCount;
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

}  // namespace
