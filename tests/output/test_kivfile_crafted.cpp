// Page files from outside: truncated at every byte and crafted to lie about
// counts, sizes, offsets and indexes. Each one either loads or is refused
// with a clear error; none crashes, hangs or allocates without bound.
#include <gtest/gtest.h>

#include <functional>

#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "test_kivfile_fixture.h"

using namespace kivfixture;

namespace {

// Feeds damaged page files to TKivKivFile and checks that it refuses them with EKivFileError.
// Sample() builds a small sound file in the version 5 layout, which the tests cut short, alter
// before building, or patch as finished bytes. Refusal can come at two stages: a false heading,
// page table or object table fails in Load, while a false record loads and fails once PageRecords
// or PlayPage reaches it. Other tests cover what must hold afterwards: a failed load leaves no old
// data behind, and a failed playback restores the stream position.
Fixture Sample() {
    Fixture f(5.0f);
    f.Font("Arial");
    f.Brush(0xFF);
    f.UserData = {1, 2, 3, 4};
    f.BeginPage();
    // Selects entry 0 of the object table, the font; the brush added after it is entry 1.
    f.Records.u16(4).i16(0);
    f.Records.u16(21).i16(1).i16(2);
    f.String("text");
    // The second field is the point count: 2 points, so four 32-bit coordinates follow, (1,2) and
    // (3,4).
    f.Records.u16(43).i16(0).i16(2).i32(1).i32(2).i32(3).i32(4);
    // The 32-bit 3 is the length of the block, and exactly three bytes follow it.
    f.Records.u16(38).i16(0).i16(0).i32(3).u8(1).u8(2).u8(3);
    f.EndPage();
    return f;
}

// Loads, then decodes every record of every page: what a viewer would do.
void LoadAndDecode(const Bytes& bytes) {
    TKivKivFile file;
    Load(file, bytes);
    // PageRecords takes page numbers from 1, so the loop runs up to and including Count().
    for (int p = 1; p <= file.Pages().Count(); ++p) PageRecords(file, p);
}

}  // namespace

TEST(KivFileCrafted, EveryTruncationLoadsOrIsRefused) {
    const Bytes whole = Sample().Build();
    // Starts with the empty file and ends one byte short of the whole one.
    for (size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        // Loading and refusing are both accepted here; an exception of another type escapes the
        // handler and fails the test.
        try {
            LoadAndDecode(part);
        } catch (const EKivFileError&) {
        }
    }
    // Outside the try block, so that the complete file has to load. Without this, a loader that
    // refused everything would pass.
    LoadAndDecode(whole);
}

TEST(KivFileCrafted, LyingFilesAreRefusedWithTheirReason) {
    struct Case {
        const char* Name;
        // Changes the fixture before Build, which still works out the heading length and the
        // remaining fields, so the file lies in the named place alone.
        std::function<void(Fixture&)> Craft;
        const char* Reason;  // part of the message
    } cases[] = {
        {"page count beyond the file", [](Fixture& f) { f.PagesOverride = 0x7FFFFFFF; }, "page table"},
        {"negative page count", [](Fixture& f) { f.PagesOverride = static_cast<int32_t>(0x80000000u); }, "page table"},
        {"object count beyond the file", [](Fixture& f) { f.ObjectsOverride = 60000; }, "object table"},
        {"page outside the records", [](Fixture& f) { f.PageOffsets[0] = 100000; }, "page 1"},
        {"page one byte past the records",
         [](Fixture& f) { f.PageOffsets[0] = static_cast<int32_t>(f.Records.size()) + 1; }, "page 1"},
        {"negative page offset", [](Fixture& f) { f.PageOffsets[0] = -2; }, "page 1"},
        {"resolution 0", [](Fixture& f) { f.PixelsX = 0; }, "resolution"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new sample for each case keeps one lie from carrying over into the next.
        Fixture f = Sample();
        c.Craft(f);
        try {
            LoadAndDecode(f.Build());
            // Reached only when nothing was thrown, meaning that the false file was taken as
            // sound.
            ADD_FAILURE() << "accepted";
        } catch (const EKivFileError& e) {
            // Looks for the reason in the message, so a file refused on other grounds fails the
            // test too.
            EXPECT_NE(StringToUtf8(e.Message()).find(c.Reason), std::string::npos) << e.what();
        }
    }
}

TEST(KivFileCrafted, APageMayStartAtTheEndOfTheRecords) {
    Fixture f = Sample();
    // An offset equal to the size of the records is the last one allowed; the case above with one
    // byte more is refused. Build takes the page count from PageOffsets, so the heading says 2
    // pages.
    f.PageOffsets.push_back(static_cast<int32_t>(f.Records.size()));
    TKivKivFile file;
    Load(file, f.Build());
    ASSERT_EQ(file.Pages().Count(), 2);
    // The first read already finds the end of the stream, so the page exists but has no records.
    EXPECT_TRUE(PageRecords(file, 2).empty());
}

TEST(KivFileCrafted, AFailedLoadLeavesTheObjectAsAFreshOne) {
    Fixture good = Sample();
    // These settings differ from those of the bad file, so leftovers of the first load can be told
    // from values taken from the second.
    good.PixelsX = 300;
    good.PixelsY = 600;
    good.Copies = 3;
    good.Description = "The one before";
    Fixture bad = Sample();
    bad.PageOffsets[0] = 100000;

    TKivKivFile file;
    Load(file, good.Build());
    // Makes sure the first load took effect; otherwise the comparisons with a fresh object would
    // prove nothing.
    ASSERT_EQ(file.PixelsPerInchX(), 300);
    ASSERT_EQ(file.KivPrinterSetup().Copies(), 3);
    EXPECT_THROW(Load(file, bad.Build()), EKivFileError);

    // Serves as the measure for the defaults, so the test need not repeat their values.
    const TKivKivFile fresh;
    EXPECT_EQ(file.Pages().Count(), 0);
    EXPECT_EQ(file.Objects()->Count(), 0);
    EXPECT_EQ(file.Stream()->Size(), 0);
    EXPECT_EQ(file.PixelsPerInchX(), fresh.PixelsPerInchX());
    EXPECT_EQ(file.PixelsPerInchY(), fresh.PixelsPerInchY());
    EXPECT_EQ(file.Description(), u"");
    EXPECT_EQ(file.UserStream().Size(), 0);
    EXPECT_EQ(file.PercentDone(), fresh.PercentDone());
    EXPECT_EQ(file.KivPrinterSetup().Copies(), fresh.KivPrinterSetup().Copies());
    EXPECT_EQ(file.KivPrinterSetup().PaperSize(), fresh.KivPrinterSetup().PaperSize());
    for (int k = kpsOrientation; k <= kpsFormName; ++k)
        EXPECT_EQ(file.KivPrinterSetup().PrintSet(static_cast<TKivPrintSettings>(k)),
                  fresh.KivPrinterSetup().PrintSet(static_cast<TKivPrintSettings>(k)))
            << k;
    EXPECT_EQ(file.KivFileHeader.Version, fresh.KivFileHeader.Version);
}

TEST(KivFileCrafted, LyingSizesInsideTheHeadingAreRefused) {
    // Patch single fields of an otherwise sound file.
    struct Case {
        const char* Name;
        // The 227 bytes are 15 up to and including the heading length, 202 of description and 10
        // of counts and resolution. Offset 2 skips the settings id; offset 18 skips the id, the
        // 4-byte length and the 12-byte settings body. This holds for the version 5 layout alone.
        size_t Offset;  // from the end of the file info (227)
        Bytes Value;
    } cases[] = {
        {"printer setup length", 2, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"user data size", 6 + 12, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes b = Sample().Build();
        std::copy(c.Value.begin(), c.Value.end(), b.begin() + 227 + static_cast<std::ptrdiff_t>(c.Offset));
        EXPECT_THROW(LoadAndDecode(b), EKivFileError);
    }
}

TEST(KivFileCrafted, LyingRecordsAreRefusedWhenRead) {
    struct Case {
        const char* Name;
        std::function<void(Out&)> Record;
    } cases[] = {
        {"select beyond the table", [](Out& r) { r.u16(4).i16(2); }},
        {"negative select", [](Out& r) { r.u16(4).i16(-1); }},
        {"string count beyond the file", [](Out& r) { r.u16(21).i16(0).i16(0).i32(0x7FFFFFF0); }},
        {"counted text beyond the file", [](Out& r) { r.u16(25).i16(0).i16(0).i32(1000); }},
        {"negative block", [](Out& r) { r.u16(38).i16(0).i16(0).i32(-5); }},
        {"block beyond the file", [](Out& r) { r.u16(39).i16(0).i16(0).i16(0).i16(0).i32(0x7FFFFFFF); }},
        {"point count beyond the file", [](Out& r) { r.u16(43).i16(0).i16(30000).i32(1); }},
        {"negative point count", [](Out& r) { r.u16(43).i16(0).i16(-3); }},
        {"printer setup beyond the file", [](Out& r) { r.u16(101).i32(5000); }},
        {"record cut short", [](Out& r) { r.u16(29).i16(1).i16(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // With a font and a brush in the table, 0 and 1 are the valid indexes, so the cases
        // selecting 2 and -1 lie just outside.
        Fixture f(5.0f);
        f.Font("Arial");
        f.Brush(0);
        f.BeginPage();
        // The crafted record ends the file, with no end-of-page record behind it, so a size that
        // is too large runs into the end of the stream.
        c.Record(f.Records);
        TKivKivFile file;
        // Not expected to throw: loading accepts these files, and the lie shows when the record is
        // read.
        Load(file, f.Build());
        EXPECT_THROW(PageRecords(file, 1), EKivFileError);

        GdiRasterDevice device;
        device.Width = 50;
        device.Height = 50;
        HDC dc = GdiCreateImageDC(device);
        // PageRecords has moved the stream, so the position is noted here; PlayPage must put it
        // back even when it throws.
        const int64_t kept = file.Stream()->Position();
        EXPECT_THROW(file.PlayPage(dc, 1), EKivFileError);
        EXPECT_EQ(file.Stream()->Position(), kept);
        // No entry of the object table may still hold a brush handle after the failed playback.
        for (TKivKivFileObject* e : *file.Objects()) EXPECT_EQ(e->SelectBrush, nullptr);
        DeleteDC(dc);
    }
}

TEST(KivFileCrafted, AnUnknownIdEndsWhatCanBeRead) {
    Fixture f(5.0f);
    f.BeginPage();
    f.Records.u16(77).i32(0x7FFFFFFF).u16(77);
    TKivKivFile file;
    Load(file, f.Build());
    const auto records = PageRecords(file, 1);
    // The second 77 is missing because PageRecords stops at the first unknown id: without knowing
    // its layout, the start of the next record cannot be found.
    ASSERT_EQ(Ids(records), (std::vector<int>{101, 5, 77}));
    EXPECT_FALSE(records.back().Known);

    // The player reads on out of step and stops at the end of the stream.
    GdiRasterDevice device;
    HDC dc = GdiCreateImageDC(device);
    try {
        file.PlayPage(dc, 1);
    } catch (const EKivFileError&) {
    }
    DeleteDC(dc);
}
