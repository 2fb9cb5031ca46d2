// The print targets and the page-file holder: which pages reach which print
// job with copies, collation, duplex and per-page setups, status events,
// stopping and abandoning, and what the holder owns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "output/KivFile.h"
#include "output/KivFilePrinter.h"
#include "output/KivFiler.h"
#include "output/KivFileFormat.h"
#include "output/KivStartup.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/printers/TestPrinter.h"

namespace {

// Every page recorded for these tests carries one application record naming
// its page, so that playing tells which page went where.
constexpr int16_t PageMarkRecord = 60;

// The numbers are those of the `DEVMODE` fields: duplex 1 is single-sided and 2 is double-sided,
// orientation 1 is portrait and 2 is landscape.
struct PageSetup {
    int Duplex = 1;
    int Orientation = 1;
};

struct FileSpec {
    int Copies = 1;
    bool Collate = true;
    // The parentheses matter: they make five pages with default setups, so `Record({})` gives a
    // finished file of five plain pages.
    std::vector<PageSetup> Pages = std::vector<PageSetup>(5);
    bool Finished = true;
};

// The line stands at x 10 times the page number, so a drawn page can be told by its pixels as well
// as by its mark. The handler must read back exactly the one small integer written here, or
// playback would go on from the wrong place in the record stream.
void RecordPage(TKivKivFile& file, int page) {
    file.MoveTo(10 * page, 10);
    file.LineTo(10 * page, 40);
    file.WriteType(static_cast<uint16_t>(PageMarkRecord));
    file.WriteSmallInt(static_cast<int16_t>(page));
}

std::unique_ptr<TKivKivFile> Record(const FileSpec& spec) {
    auto file = std::make_unique<TKivKivFile>();
    file->SetPixelsPerInchX(96);
    file->SetPixelsPerInchY(96);
    file->SetDescription(u"Monthly sales");
    TKivPrinterSetup& setup = file->KivPrinterSetup();
    setup.SetCopies(spec.Copies);
    setup.SetCollatedCopies(spec.Collate);
    // Each page's setup is put in place before `BeginDoc` or `NewPage` starts that page, because
    // the page takes the setup in force at its start. Changed later, it would not reach the page
    // it was meant for.
    for (size_t k = 0; k < spec.Pages.size(); ++k) {
        setup.SetDuplex(spec.Pages[k].Duplex);
        setup.SetOrientation(spec.Pages[k].Orientation);
        if (k == 0)
            file->BeginDoc();
        else
            file->NewPage();
        RecordPage(*file, static_cast<int>(k) + 1);
    }
    // Without `EndDoc` the last page stays open, so a running file of five pages has four that can
    // be printed.
    if (spec.Finished) file->EndDoc();
    return file;
}

class KivPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "kivprint.XXXXXX").string();
        // `mkdtemp` replaces the X characters in the string itself, so the folder's real name is
        // known only after the call.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        FFolder = templ;
        TPrinterConfig config;
        config.CupsEnabled = false;
        config.PdfFolder = Utf8ToString(FFolder);
        // The configuration is replaced before the output code starts up, with CUPS off and PDF
        // output in the test's own folder, so that the machine's printers and settings play no
        // part.
        FConfig = std::make_unique<TPrinterConfigOverride>(config);
        KivOutputStartup();

        Office = std::make_shared<TTestPrinter>(u"Kiv Office");
        Office->Caps.Duplex = true;
        // The printer has to be registered before its index can be looked up and selected.
        PrinterRegistry().AddTestPrinter(Office);
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"Kiv Office"));

        // The handler notes the job and page each time a mark is played. A job joins `Jobs()` when
        // it ends, so the size of that list during playing is the index the running job will get:
        // 0 in the first job, 1 in the second.
        KivAddRecordType(PageMarkRecord, [this](HDC, TKivKivFile* file) {
            int16_t page = 0;
            file->ReadSmallInt(page);
            Played.emplace_back(static_cast<int>(Office->Jobs().size()), page);
        });
        // A global switch, put back here and in `TearDown` so that one test's choice does not
        // reach the next.
        DuplexNewJob = false;
    }

    void TearDown() override {
        DuplexNewJob = false;
        // The registered handler holds a pointer to this fixture, so it must be gone before the
        // fixture is.
        KivClearRecordTypes();
        // A failed test can leave a print running. It is abandoned while its printer is still
        // registered.
        if (Printer()->Printing()) Printer()->Abort();
        PrinterRegistry().RemoveTestPrinters();
        FConfig.reset();
        // Taking an error code keeps `remove_all` from throwing, so a folder that cannot be
        // removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    // "2 3 | 2 3": the pages of each job in order, jobs apart; "x" after an
    // abandoned job. Checks too that every page begun was played (no empty sheets).
    std::string Jobs() const {
        std::string out;
        const auto& jobs = Office->Jobs();
        for (size_t j = 0; j < jobs.size(); ++j) {
            if (j > 0) out += " | ";
            std::string pages;
            int count = 0;
            // Picks this job's pages out of `Played` in the order they were drawn. With (0,2)
            // (0,3) (1,2) (1,3) the first pass gives "2 3" and the second again "2 3", joined as
            // "2 3 | 2 3".
            for (const auto& [job, page] : Played) {
                if (job != static_cast<int>(j)) continue;
                if (!pages.empty()) pages += " ";
                pages += std::to_string(page);
                ++count;
            }
            // A page that was begun but played no mark makes the printer's count larger than the
            // count of marks.
            EXPECT_EQ(static_cast<int>(jobs[j].Pages.size()), count) << "job " << j << " has pages nobody drew";
            out += pages;
            if (jobs[j].Aborted) out += " x";
        }
        return out;
    }

    std::shared_ptr<TTestPrinter> Office;
    std::vector<std::pair<int, int>> Played;  // (job, page)

private:
    std::string FFolder;
    std::unique_ptr<TPrinterConfigOverride> FConfig;
};

// `Duplex` has one entry for each page, so its length also sets how many pages the file has.
struct RangeCase {
    const char* Name;
    int Start;
    int End;
    int Copies;
    bool Collate;
    std::vector<int> Duplex;  // per page
    bool NewJobOnDuplex;
    const char* Expected;
};

// GoogleTest finds this overload by the argument's type and shows the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.Name; }

class KivPrintRange : public KivPrintTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(KivPrintRange, PrintsThePagesIntoTheJobs) {
    const RangeCase& c = GetParam();
    FileSpec spec;
    spec.Copies = c.Copies;
    spec.Collate = c.Collate;
    // The five default pages have to go first, or the case's pages would be added after them.
    spec.Pages.clear();
    for (int d : c.Duplex) spec.Pages.push_back({d, 1});
    auto file = Record(spec);
    DuplexNewJob = c.NewJobOnDuplex;

    TKivPrinter printer;
    file->SendPages(&printer, c.Start, c.End);

    EXPECT_EQ(Jobs(), c.Expected);
    EXPECT_TRUE(printer.ExceptionText().empty());
    // Printing changes the file's origin flag and scales while it runs. They must be back at their
    // resting values, or the next use of the file would draw displaced or at the wrong size.
    EXPECT_FALSE(file->SetOrigin());
    EXPECT_EQ(file->HorzScale(), 100);
    EXPECT_EQ(file->VertScale(), 100);
    // Copies are made by printing pages again, never by the driver.
    for (const TPrintJob& job : Office->Jobs()) EXPECT_EQ(job.DevMode.dmCopies, 1);
}

// Collated copies repeat the whole range and uncollated ones repeat each page. Collated duplex
// copies get a job each, while uncollated ones share one. With the switch on, a job also ends
// wherever the duplex setting changes: settings 1, 2, 2, 1 break before page 2 and before page 4,
// giving "1 | 2 3 | 4".
INSTANTIATE_TEST_SUITE_P(
    Cases, KivPrintRange,
    ::testing::Values(
        RangeCase{"AllPages", 1, 5, 1, true, {1, 1, 1, 1, 1}, false, "1 2 3 4 5"},
        RangeCase{"StartZeroEndBeyond", 0, 99, 1, true, {1, 1, 1, 1, 1}, false, "1 2 3 4 5"},
        RangeCase{"EndBelowStart", 3, 2, 1, true, {1, 1, 1, 1, 1}, false, ""},
        RangeCase{"CollatedSimplex", 2, 3, 2, true, {1, 1, 1, 1, 1}, false, "2 3 2 3"},
        RangeCase{"CollatedDuplexCopyPerJob", 2, 3, 2, true, {2, 2, 2, 2, 2}, false, "2 3 | 2 3"},
        RangeCase{"Uncollated", 2, 3, 2, false, {1, 1, 1, 1, 1}, false, "2 2 3 3"},
        RangeCase{"UncollatedDuplexStaysOneJob", 2, 3, 2, false, {2, 2, 2, 2, 2}, false, "2 2 3 3"},
        RangeCase{"DuplexChangeStartsJob", 1, 3, 1, true, {1, 1, 2}, true, "1 2 | 3"},
        RangeCase{"DuplexChangeBackAndForth", 1, 4, 1, true, {1, 2, 2, 1}, true, "1 | 2 3 | 4"},
        RangeCase{"DuplexChangeIgnoredWhenSwitchOff", 1, 3, 1, true, {1, 1, 2}, false, "1 2 3"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.Name); });

TEST_F(KivPrintTest, EndBelowStartStillClearsTheFlags) {
    auto file = Record({});
    TKivPrinter printer;
    // Flags left over from an earlier print are cleared even though 4 to 2 selects no page.
    // Otherwise a print object that was once stopped would stay stopped.
    printer.SetAbortPrinting(true);
    printer.SetStopPrinting(true);
    int calls = 0;
    printer.OnStatus = [&](TObject*) { ++calls; };
    file->SendPages(&printer, 4, 2);
    EXPECT_FALSE(printer.AbortPrinting());
    EXPECT_FALSE(printer.StopPrinting());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Office->Jobs().empty());
}

TEST_F(KivPrintTest, RunningFileSendsOnlyItsFinishedPages) {
    FileSpec spec;
    spec.Finished = false;  // five pages, the fifth still open
    auto file = Record(spec);
    TKivPrinter printer;
    file->SendPages(&printer, 1, 99);
    EXPECT_EQ(Jobs(), "1 2 3 4");

    // Marks and jobs are cleared together, since each mark refers to its job by position in the
    // job list.
    Played.clear();
    Office->ClearJobs();
    // Page 9 is brought down to the last finished page, 4, and not to the open page 5.
    file->SendPage(&printer, 9);
    EXPECT_EQ(Jobs(), "4");
}

TEST_F(KivPrintTest, SendPageClampsToTheLastPage) {
    auto file = Record({});
    TKivPrinter printer;
    file->SendPage(&printer, 7);
    EXPECT_EQ(Jobs(), "5");
}

TEST_F(KivPrintTest, PageSetupIsAppliedBetweenPagesWhereItChanges) {
    FileSpec spec;
    spec.Pages = {{1, 1}, {1, 1}, {1, 2}, {1, 2}};
    auto file = Record(spec);
    TKivPrinter printer;
    file->SendPages(&printer, 1, 4);

    ASSERT_EQ(Office->Jobs().size(), 1u);
    const TPrintJob& job = Office->Jobs()[0];
    ASSERT_EQ(job.Pages.size(), 4u);
    EXPECT_EQ(job.Pages[1].DevMode.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(job.Pages[2].DevMode.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(job.Pages[3].DevMode.dmOrientation, DMORIENT_LANDSCAPE);
    ASSERT_EQ(job.ResetDCCalls.size(), 1u);
    // Two pages had been begun, so the reset falls between pages 2 and 3, the one place where the
    // orientation changes. It must lie outside a page, because a printer context cannot be reset
    // between the start and the end of a page.
    EXPECT_EQ(job.ResetDCCalls[0].PagesBegun, 2);
    EXPECT_FALSE(job.ResetDCCalls[0].InsidePage);
}

TEST_F(KivPrintTest, ThePaperAFileRecordsIsThePaperItPrintsOnWhateverThePrinterHolds) {
    // A fresh setup already holds Letter, so recording Letter flags nothing:
    // the value alone must still reach a printer set to A4.
    auto file = std::make_unique<TKivKivFile>();
    file->SetPixelsPerInchX(96);
    file->SetPixelsPerInchY(96);
    TKivPrinterSetup& setup = file->KivPrinterSetup();
    setup.SetPaperSize(DMPAPER_LETTER);
    file->BeginDoc();
    RecordPage(*file, 1);
    file->NewPage();
    RecordPage(*file, 2);
    file->EndDoc();
    // The test proves something only while the printer's own paper differs from the Letter the
    // file records.
    ASSERT_EQ(Office->DefaultPaper, DMPAPER_A4);

    // The pages are printed from a file that was saved and loaded again, so the paper size has to
    // come from what the stream holds and not from state left in the recording object.
    std::unique_ptr<TKivKivFile> loaded = std::make_unique<TKivKivFile>();
    TMemoryStream saved;
    file->SaveToStream(saved);
    saved.SetPosition(0);
    loaded->LoadFromStream(saved);
    TKivPrinter printer;
    loaded->SendPages(&printer, 1, 2);
    ASSERT_EQ(Office->Jobs().size(), 1u);
    const TPrintJob& job = Office->Jobs()[0];
    ASSERT_EQ(job.Pages.size(), 2u);
    EXPECT_EQ(job.Pages[0].DevMode.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(job.Pages[1].DevMode.dmPaperSize, DMPAPER_LETTER);
}

TEST_F(KivPrintTest, UncollatedPagesReapplyTheirSetupOnlyWhenItDiffers) {
    // Both rounds print "2 2 3 3". When the pages are alike the context is never reset. When page
    // 3 is landscape it is reset once, after the two copies of page 2, and the second copy of page
    // 3 needs no further reset.
    for (const bool landscapeThird : {false, true}) {
        SCOPED_TRACE(landscapeThird ? "page 3 landscape" : "pages alike");
        Played.clear();
        Office->ClearJobs();
        FileSpec spec;
        spec.Copies = 2;
        spec.Collate = false;
        spec.Pages = {{1, 1}, {1, 1}, {1, landscapeThird ? 2 : 1}};
        auto file = Record(spec);
        TKivPrinter printer;
        file->SendPages(&printer, 2, 3);

        EXPECT_EQ(Jobs(), "2 2 3 3");
        ASSERT_EQ(Office->Jobs().size(), 1u);
        const TPrintJob& job = Office->Jobs()[0];
        if (landscapeThird) {
            ASSERT_EQ(job.ResetDCCalls.size(), 1u);
            EXPECT_EQ(job.ResetDCCalls[0].PagesBegun, 2);
            EXPECT_FALSE(job.ResetDCCalls[0].InsidePage);
            // Index 3 is the second copy of page 3, which keeps the orientation set for the first.
            EXPECT_EQ(job.Pages[3].DevMode.dmOrientation, DMORIENT_LANDSCAPE);
        } else {
            EXPECT_TRUE(job.ResetDCCalls.empty());
        }
    }
}

TEST_F(KivPrintTest, NewDuplexJobOpensWithThePageSetupAndNoResetInsideIt) {
    FileSpec spec;
    spec.Pages = {{1, 1}, {1, 1}, {2, 2}};
    auto file = Record(spec);
    DuplexNewJob = true;
    TKivPrinter printer;
    file->SendPages(&printer, 1, 3);

    EXPECT_EQ(Jobs(), "1 2 | 3");
    ASSERT_EQ(Office->Jobs().size(), 2u);
    // Page 3 changes both duplex and orientation. The second job must open with both already in
    // force, so its very first page is landscape.
    const TPrintJob& second = Office->Jobs()[1];
    EXPECT_EQ(second.DevMode.dmDuplex, 2);
    EXPECT_EQ(second.Pages[0].DevMode.dmOrientation, DMORIENT_LANDSCAPE);
    for (const TPrintJob& job : Office->Jobs())
        for (const TResetDCCall& reset : job.ResetDCCalls) EXPECT_FALSE(reset.InsidePage);
}

TEST_F(KivPrintTest, StatusComesBeforeTheJobBeforeEveryPageAndAfter) {
    FileSpec spec;
    spec.Copies = 2;
    auto file = Record(spec);
    TKivPrinter printer;
    std::vector<int> seen;
    printer.OnStatus = [&](TObject* sender) {
        EXPECT_EQ(sender, &printer);
        seen.push_back(printer.PageNumber());
    };
    file->SendPages(&printer, 2, 3);
    // In order: page 2 before the job, 2 and 3 for the first copy, 2 and 3 for the second, and 3
    // once more after the job.
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 3, 2, 3, 3}));
}

TEST_F(KivPrintTest, StopEndsTheJobNormallyAndStatusGoesOn) {
    auto file = Record({});
    TKivPrinter printer;
    std::vector<int> seen;
    printer.OnStatus = [&](TObject*) {
        seen.push_back(printer.PageNumber());
        // The calls so far were one before the job and one each for pages 1, 2 and 3. Status comes
        // before the flag is looked at, so stopping in the fourth call keeps page 3 itself from
        // printing.
        if (seen.size() == 4) printer.SetStopPrinting(true);  // before page 3
    };
    file->SendPages(&printer, 1, 5);
    EXPECT_EQ(Jobs(), "1 2");
    // Pages 4 and 5 are still reported though not printed, followed by the closing call, which
    // repeats 5.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 3, 4, 5, 5}));
    // The flag stays set after the print so that the caller can see it was stopped. The next
    // `SendPages` clears it.
    EXPECT_TRUE(printer.StopPrinting());
    EXPECT_FALSE(Printer()->Printing());
}

TEST_F(KivPrintTest, AbortAbandonsTheJob) {
    auto file = Record({});
    TKivPrinter printer;
    printer.OnStatus = [&](TObject*) {
        // Set before page 3 is begun, so the job keeps pages 1 and 2 and is marked as aborted,
        // where a stop would have ended it normally.
        if (printer.PageNumber() == 3) printer.SetAbortPrinting(true);
    };
    file->SendPages(&printer, 1, 5);
    EXPECT_EQ(Jobs(), "1 2 x");
    EXPECT_FALSE(Printer()->Printing());
}

// A copy that would start a job of its own starts none once printing was
// stopped or abandoned: no empty sheet is delivered, no second job made.
TEST_F(KivPrintTest, NoNewJobForTheNextCopyAfterStopOrAbort) {
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "stop");
        Played.clear();
        Office->ClearJobs();
        FileSpec spec;
        spec.Copies = 3;
        // Both pages are duplex and the copies collated, so each of the three copies would
        // normally get a job of its own.
        spec.Pages = {{2, 1}, {2, 1}};
        auto file = Record(spec);
        TKivPrinter printer;
        int statusCalls = 0;
        printer.OnStatus = [&](TObject*) {
            // Calls: before the job, page 1, then page 2, which is not printed.
            if (++statusCalls == 3) abort ? printer.SetAbortPrinting(true) : printer.SetStopPrinting(true);
        };
        file->SendPages(&printer, 1, 2);
        EXPECT_EQ(Jobs(), abort ? "1 x" : "1");
        // Eight calls: one before, two pages for each of three copies, and one after.
        EXPECT_EQ(statusCalls, 1 + 3 * 2 + 1);  // status goes on for every page of every copy
    }
}

TEST_F(KivPrintTest, NothingIsPrintedWhenStoppedBeforeTheFirstPage) {
    auto file = Record({});
    TKivPrinter printer;
    // Stop is set in the call that comes before the job, so no job may be opened at all.
    // `SendPages` therefore has to clear old flags ahead of that first call, or it would wipe out
    // this request.
    printer.OnStatus = [&](TObject*) { printer.SetStopPrinting(true); };
    file->SendPages(&printer, 1, 5);
    EXPECT_TRUE(Office->Jobs().empty());
}

TEST_F(KivPrintTest, FailedEndOfDocumentLandsInExceptionText) {
    Office->FailEndDoc = u"The paper tray is empty";
    auto file = Record({});
    TKivPrinter printer;
    // An error at the end of the document is kept in `ExceptionText` and not thrown, unlike one
    // raised while a page is playing, which the next test expects to reach the caller.
    EXPECT_NO_THROW(file->SendPages(&printer, 1, 2));
    EXPECT_EQ(printer.ExceptionText(), u"The paper tray is empty");
    EXPECT_FALSE(Printer()->Printing());
}

TEST_F(KivPrintTest, ErrorWhilePlayingReachesTheCallerAndFreesThePrinter) {
    // Removes the handler set up by the fixture, so that the failing one takes its place for the
    // same record type.
    KivClearRecordTypes();
    KivAddRecordType(PageMarkRecord, [](HDC, TKivKivFile*) { throw EPrinter(u"broken record"); });
    auto file = Record({});
    TKivPrinter printer;
    EXPECT_THROW(file->SendPages(&printer, 1, 2), EPrinter);
    EXPECT_FALSE(Printer()->Printing());
    // The flag is put back on the way out of the exception too, not only after a normal print.
    EXPECT_FALSE(file->SetOrigin());
}

TEST_F(KivPrintTest, IgnoringPrinterSettingsTakesCopiesFromThePrinter) {
    FileSpec spec;
    spec.Copies = 3;  // recorded, not used
    auto file = Record(spec);
    // Set to a number other than the recorded 3, so the result shows which of the two was used:
    // two passes over pages 1 and 2.
    Printer()->SetCopies(2);
    TKivPrinter printer;
    printer.SetIgnorePrinterSettings(true);
    file->SendPages(&printer, 1, 2);
    EXPECT_EQ(Jobs(), "1 2 1 2");
}

// --- The device-context target -----------------------------------------------

TEST_F(KivPrintTest, DeviceContextPlaysTheClampedPageOntoItsDC) {
    GdiRasterDevice device;
    device.Width = 200;
    device.Height = 200;
    HDC dc = GdiCreateImageDC(device);
    TKivDeviceContext target;
    target.SetDC(dc);

    auto finished = Record({});
    FileSpec spec;
    spec.Finished = false;
    auto running = Record(spec);
    struct Case {
        TKivKivFile* File;
        int Page;
        int Played;
    };
    // A finished file limits the page to 1 through 5. The running one stops at 4, because its
    // fifth page is still open, so asking for page 5 plays page 4.
    for (const Case& c : {Case{finished.get(), 7, 5}, Case{finished.get(), 0, 1}, Case{finished.get(), 3, 3},
                          Case{running.get(), 5, 4}, Case{running.get(), 9, 4}}) {
        // Cleared for each case, so that exactly one mark must come from this one call.
        Played.clear();
        c.File->SendPage(&target, c.Page);
        ASSERT_EQ(Played.size(), 1u) << "page " << c.Page;
        EXPECT_EQ(Played[0].second, c.Played) << "page " << c.Page;
    }
    // Drawn onto the DC that was given: page 3's line stands at x 30.
    COLORREF pixel = GetPixel(dc, 30, 20);
    // The line runs from y 10 to y 40, so y 20 lies on it. Only the case that plays page 3 draws
    // at this x.
    EXPECT_EQ(pixel, RGB(0, 0, 0));
    DeleteDC(dc);
}

// --- The holder ----------------------------------------------------------------

class CountedFile : public TKivKivFile {
public:
    explicit CountedFile(int& freed) : FFreed(freed) {}
    ~CountedFile() override { ++FFreed; }

private:
    // A reference to the test's counter, which therefore has to outlive every file made with it.
    int& FFreed;
};

TEST(KivFiler, OwnsOneFile) {
    int freed = 0;
    auto* first = new CountedFile(freed);
    auto* second = new CountedFile(freed);
    {
        TKivFiler filer;
        filer.SetKivFile(first);
        // Handing over the file already held must not free it first, or the filer would be left
        // with a dead pointer. Reading its pages below relies on it being alive.
        filer.SetKivFile(first);  // the file it holds: kept, not freed
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(filer.KivFile(), first);
        EXPECT_EQ(first->Pages().Count(), 0);

        filer.SetKivFile(second);  // the held one goes
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(filer.KivFile(), second);

        filer.SetKivFile(nullptr);  // let go: the caller has it now
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(filer.KivFile(), nullptr);
        // Given back after the release, so that the filer's destructor frees it at the end of the
        // block and the count reaches 2.
        filer.SetKivFile(second);
    }
    EXPECT_EQ(freed, 2);  // a filer frees what it holds
}

TEST(KivFiler, ForwardsToTheFileOrDoesNothing) {
    TKivFiler filer;
    TMemoryStream out;
    // Without a file the calls must neither fail nor write: the stream stays empty.
    filer.SaveToStream(out);
    EXPECT_EQ(out.Size(), 0);
    TKivDeviceContext target;
    filer.SendPage(&target, 1);
    filer.SendPages(&target, 1, 2);
    filer.Send(&target);

    // `release` passes ownership to the filer, which frees the file when it is destroyed.
    filer.SetKivFile(Record({}).release());
    filer.SaveToStream(out);
    EXPECT_GT(out.Size(), static_cast<int64_t>(KivFileHeaderSize));
}

TEST(KivFiler, LoadsAPageFileAndRefusesOthers) {
    TMemoryStream saved;
    // The temporary file is gone after this line. Its bytes in `saved` serve the whole test, first
    // intact, then altered and cut short.
    Record({})->SaveToStream(saved);

    TKivFiler filer;
    saved.SetPosition(0);
    filer.LoadFromStream(saved);
    TKivFile* loaded = filer.KivFile();
    // The filer creates the file object itself, so the cast checks that it made one of the right
    // type.
    ASSERT_NE(dynamic_cast<TKivKivFile*>(loaded), nullptr);
    EXPECT_EQ(loaded->Pages().Count(), 5);

    // Not a page file, or too short to be one: refused, the held file kept.
    std::vector<uint8_t> wrongKey = saved.Bytes();
    // One changed bit near the start is enough for the stream to be refused before the held file
    // is touched.
    wrongKey[3] ^= 0x01;
    for (const std::vector<uint8_t>& bytes :
         {wrongKey, std::vector<uint8_t>{'K', 'I', 'V'}, std::vector<uint8_t>{}}) {
        TBytesStream in(bytes);
        try {
            filer.LoadFromStream(in);
            // Reached only if the load did not throw. It records a failure and lets the loop go on
            // with the remaining inputs.
            ADD_FAILURE() << "accepted";
        } catch (const EKivFileError& e) {
            EXPECT_EQ(e.Message(), u"ERROR: not an KIV file");
        }
        EXPECT_EQ(filer.KivFile(), loaded);
    }

    // A page file that fails to load leaves nothing behind.
    std::vector<uint8_t> truncated = saved.Bytes();
    // The header is whole and four bytes follow, so the stream passes as a page file and fails
    // only while its contents are read. By then the held file has been given up, so the filer ends
    // empty, unlike after the refusals above.
    truncated.resize(KivFileHeaderSize + 4);
    TBytesStream in(truncated);
    EXPECT_ANY_THROW(filer.LoadFromStream(in));
    EXPECT_EQ(filer.KivFile(), nullptr);
}

TEST(KivFiler, LoadFromFileReportsAMissingFile) {
    TKivFiler filer;
    EXPECT_ANY_THROW(filer.LoadFromFile(u"/nonexistent/folder/report.kiv"));
    EXPECT_EQ(filer.KivFile(), nullptr);
}

}  // namespace
