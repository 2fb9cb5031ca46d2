// The output job: mapping printer pages (resolution, margins, calibration
// offsets and their hook), framing page files and handing them over (to the
// caller, or to the screen viewer, in whatever order either goes), Abort, and
// a printer whose end of document fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "test_kivout_support.h"

using namespace kivout;
using ::testing::IsEmpty;

namespace {

// One calibration case. The expected viewport origin in device pixels is the offset times Dpi /
// 300 less the margin times Dpi / 1000, worked out separately for each axis.
struct OriginCase {
    const char* Name;
    int OffsetX, OffsetY;          // 1/300 inch
    int Dpi;
    int MarginLeft, MarginTop;     // 1/1000 inch
    int ExpectX, ExpectY;
};

// The inputs are chosen so that both conversions give whole pixels, which keeps rounding out of
// the test. In the second case 30 * 600 / 300 = 60 and 250 * 600 / 1000 = 150, so the origin lies
// at -90; in the last one 45 gives 90 and a margin of 125 gives 75, so y is 15.
const OriginCase OriginCases[] = {
    {"no offset, no margin", 0, 0, 300, 0, 0, 0, 0},
    {"offset on a 600 dpi printer with a quarter-inch margin", 30, 0, 600, 250, 0, 60 - 150, 0},
    {"margins only", 0, 0, 300, 500, 250, -150, -75},
    {"offsets only, at the offsets' own resolution", 45, -15, 300, 0, 0, 45, -15},
    {"negative offset and top margin", -15, 45, 600, 0, 125, -30, 90 - 75},
};

}  // namespace

// Each pass sets up a printer and the offsets, then reads the mapping back from the job's DC.
// Printer and offsets have to be in place before BeginDoc, because that call already maps the
// first page.
TEST_F(OutputTest, FixupPageMovesTheOriginToThePapersCorner) {
    for (const OriginCase& c : OriginCases) {
        SCOPED_TRACE(c.Name);
        auto printer = AddPrinter(u"Kiv Calibrated");
        printer->ResolutionX = printer->ResolutionY = c.Dpi;
        printer->Caps.Resolutions = {{c.Dpi, c.Dpi}};
        printer->PrinterMargins = {c.MarginLeft, c.MarginTop, 0, 0};
        Select(u"Kiv Calibrated");
        PrintOffsetX = c.OffsetX;
        PrintOffsetY = c.OffsetY;

        TKivOutput job;
        job.BeginDoc();
        GdiDCState state;
        ASSERT_TRUE(GdiGetDCState(job.Handle(), state));
        EXPECT_EQ(state.MapMode, MM_ANISOTROPIC);
        EXPECT_EQ(state.ViewportOrg, (POINT{c.ExpectX, c.ExpectY}));
        EXPECT_EQ(state.WindowExt, state.ViewportExt);  // one unit per device pixel
        EXPECT_EQ(job.PixelsPerInchX(), c.Dpi);
        EXPECT_EQ(job.KivCanvas()->PixelsPerInchY(), c.Dpi);

        // The second page must get the same origin, not one moved again: if the shift added up,
        // the -90 of the second case would become -180 here.
        job.NewPage();
        ASSERT_TRUE(GdiGetDCState(job.Handle(), state));
        EXPECT_EQ(state.ViewportOrg, (POINT{c.ExpectX, c.ExpectY}));
        job.EndDoc();
        EXPECT_THAT(job.ExceptionText(), IsEmpty());
        // The selection goes back to PDF before the test printers are removed, so it never rests
        // on a printer that is gone; TearDown keeps the same order. With the old printer removed,
        // the next pass can register the name anew.
        Select(u"PDF");
        PrinterRegistry().RemoveTestPrinters();
    }
}

TEST_F(OutputTest, ThePrintOffsetHookSetsTheOffsetOfThePageBeingMapped) {
    AddPrinter(u"Kiv Hooked");
    Select(u"Kiv Hooked");
    int calls = 0;
    // The hook gives each page its own offset, 100 and then 200, so the origin read after BeginDoc
    // and after NewPage shows that it ran before that page was mapped. The offsets come back
    // unscaled because the default test printer maps one offset unit to one pixel and adds no
    // margin. The lambda holds a reference to the local counter; TearDown clears the hook before
    // anything else can map a page.
    OnPrintOffset = [&calls] { PrintOffsetY = 100 * ++calls; };
    TKivOutput job;
    job.BeginDoc();
    POINT origin;
    GetViewportOrgEx(job.Handle(), &origin);
    EXPECT_EQ(origin.y, 100);
    job.NewPage();
    GetViewportOrgEx(job.Handle(), &origin);
    EXPECT_EQ(origin.y, 200);
    job.EndDoc();
    // One call for each page; ending the document does not map another.
    EXPECT_EQ(calls, 2);
}

TEST_F(OutputTest, APrinterDocumentIsTitledAndFramedPageByPage) {
    auto printer = AddPrinter(u"Kiv Recorder");
    Select(u"Kiv Recorder");
    TKivOutput job;
    job.BeginDoc();
    job.KivCanvas()->Textout(10, 10, u"one");
    job.NewPage();
    job.KivCanvas()->Font()->SetName(u"Courier New");
    job.KivCanvas()->Textout(10, 10, u"two");
    // The page is closed by hand before EndDoc, which must then neither close it twice nor add an
    // empty one: the printer has to count exactly two pages.
    job.EndPage();
    job.EndDoc();
    ASSERT_EQ(printer->Jobs().size(), 1u);
    EXPECT_EQ(printer->Jobs()[0].Title, u"Untitled Report");
    EXPECT_EQ(printer->Jobs()[0].Pages.size(), 2u);
    EXPECT_FALSE(printer->Jobs()[0].Aborted);
    EXPECT_EQ(job.LoadPercent(), 100.0f);
    EXPECT_EQ(job.KivCanvas()->Handle(), nullptr);

    // The same job object runs a second document. The first had no description and got the default
    // title, so this one shows that a description set between documents is picked up at the next
    // BeginDoc.
    job.SetDescription(u"Monthly sales");
    job.BeginDoc();
    job.EndDoc();
    ASSERT_EQ(printer->Jobs().size(), 2u);
    EXPECT_EQ(printer->Jobs()[1].Title, u"Monthly sales");
}

TEST_F(OutputTest, AFailingEndOfDocumentLandsInExceptionText) {
    auto printer = AddPrinter(u"Kiv Jammed");
    printer->FailEndDoc = u"Paper jam in tray 2";
    Select(u"Kiv Jammed");
    TKivOutput job;
    job.BeginDoc();
    job.KivCanvas()->Rectangle(10, 10, 100, 100);
    // The printer's failure must not escape as an exception; its message is kept in ExceptionText.
    // The printer must also stop printing, or the next document on it could not begin.
    EXPECT_NO_THROW(job.EndDoc());
    EXPECT_EQ(job.ExceptionText(), u"Paper jam in tray 2");
    EXPECT_FALSE(Printer()->Printing());

    // The next document that ends well does not report the old failure.
    printer->FailEndDoc.clear();
    job.BeginDoc();
    job.EndDoc();
    EXPECT_THAT(job.ExceptionText(), IsEmpty());
}

TEST_F(OutputTest, AbortAbandonsAPrinterDocument) {
    auto printer = AddPrinter(u"Kiv Abandoned");
    Select(u"Kiv Abandoned");
    TKivOutput job;
    job.BeginDoc();
    job.KivCanvas()->Pen()->SetWidth(2);
    job.KivCanvas()->LineTo(50, 50);
    // An aborted document still appears in the printer's job list, marked as aborted, and the
    // canvas lets go of its DC, so later drawing has no handle to a finished document.
    job.Abort();
    EXPECT_FALSE(Printer()->Printing());
    ASSERT_EQ(printer->Jobs().size(), 1u);
    EXPECT_TRUE(printer->Jobs()[0].Aborted);
    EXPECT_EQ(job.KivCanvas()->Handle(), nullptr);
}

TEST_F(OutputTest, APageFileIsFramedWithTheJobsSettings) {
    TKivOutput job;
    job.SetDestination(kdKivFile);
    // The two resolutions differ so that swapped axes would show up in the checks below.
    job.SetPixelsPerInchX(150);
    job.SetPixelsPerInchY(120);
    job.SetDescription(u"Stock list");
    job.BeginDoc();
    TKivKivFile* file = job.KivFile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Running());
    EXPECT_EQ(file->PixelsPerInchX(), 150);
    EXPECT_EQ(file->PixelsPerInchY(), 120);
    EXPECT_EQ(file->Description(), u"Stock list");
    EXPECT_EQ(job.KivCanvas()->PixelsPerInchX(), 150);
    EXPECT_EQ(job.KivCanvas()->KivOutput(), &job);
    // A job that records has no DC; its drawing calls go into the file's stream.
    EXPECT_EQ(job.Handle(), nullptr);

    job.SetLoadPercent(40);
    job.NewPage();
    EXPECT_EQ(file->Pages().Count(), 2);
    // The percentage set on the job must have reached the file by the time a new page starts;
    // EndDoc then raises it to 100 whatever was set before.
    EXPECT_EQ(file->PercentDone(), 40.0f);
    job.EndDoc();
    EXPECT_FALSE(file->Running());
    EXPECT_EQ(file->PercentDone(), 100.0f);
    EXPECT_EQ(job.KivFile(), file);  // the job keeps it until the caller takes it

    // Ownership moves to the caller with the very same object, not a copy, and the job forgets its
    // pointer, so the file is freed once.
    std::unique_ptr<TKivKivFile> taken = job.ReleaseKivFile();
    EXPECT_EQ(taken.get(), file);
    EXPECT_EQ(job.KivFile(), nullptr);
}

TEST_F(OutputTest, OnlyANamedPageFileIsWrittenToDisk) {
    const String named = InFolder("named.kiv");
    struct Case {
        const char* Name;
        TKivDestination Destination;
        String FileName;
        bool CreateFile;
        bool Written;
    } cases[] = {
        {"named and to be created", kdKivFile, named, true, true},
        {"named, not to be created", kdKivFile, named, false, false},
        {"no name", kdKivFile, u"", true, false},
        {"preview", kdPreview, named, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // All cases look for the same path, so the file written by the first would make the later
        // ones fail if it stayed. Removing a file that does not exist is no error.
        std::filesystem::remove(StringToUtf8(named));
        TKivOutput job;
        job.SetDestination(c.Destination);
        job.SetFileName(c.FileName);
        job.SetCreateFile(c.CreateFile);
        job.BeginDoc();
        job.KivCanvas()->Textout(1, 1, u"x");
        job.EndDoc();
        EXPECT_EQ(std::filesystem::exists(StringToUtf8(named)), c.Written);
    }
}

TEST_F(OutputTest, AbortOnAPageFileCompletesAndWritesWhatWasRecorded) {
    const String path = InFolder("aborted.kiv");
    TKivOutput job;
    job.SetDestination(kdKivFile);
    job.SetFileName(path);
    job.BeginDoc();
    job.KivCanvas()->Textout(10, 20, u"first page");
    job.NewPage();
    job.KivCanvas()->Textout(10, 20, u"second page");
    // For a page file Abort works like an end of document: recording stops, the progress goes to
    // 100 and the file is written with both pages, the unfinished second one included.
    job.Abort();
    EXPECT_FALSE(job.KivFile()->Running());
    EXPECT_EQ(job.LoadPercent(), 100.0f);

    TKivKivFile loaded;
    loaded.LoadFromFile(path);
    ASSERT_EQ(loaded.Pages().Count(), 2);
    std::vector<String> texts;
    for (int page = 1; page <= 2; ++page) {
        // Pages are counted from 1 here but indexed from 0, so page 1 is Page(0). Pos is where its
        // records start in the stream, and reading has to stop at krEndPage.
        loaded.Stream()->SetPosition(loaded.Page(page - 1)->Pos);
        TKivRecord r;
        while (KivReadRecord(loaded, r) && r.Id != krEndPage)
            if (r.Id == krTextout) texts.push_back(r.Text);
    }
    EXPECT_EQ(texts, (std::vector<String>{u"first page", u"second page"}));
}

TEST_F(OutputTest, AnAbortOrASecondEndAfterTheEndChangesNothing) {
    const String path = InFolder("ended.kiv");
    for (const bool abort : {true, false}) {
        SCOPED_TRACE(abort ? "abort" : "second end");
        TKivOutput job;
        job.SetDestination(kdKivFile);
        job.SetFileName(path);
        job.BeginDoc();
        job.KivCanvas()->Textout(10, 20, u"the only page");
        job.EndDoc();
        std::vector<uint8_t> written;
        {
            TFileStream in(path, fmOpenRead);
            written = in.ReadBytes(in.Size());
        }
        // The size of the recorded stream is compared as well as the file on disk, since a
        // repeated end could append records in memory without writing them out.
        const int64_t recorded = job.KivFile()->Stream()->Size();
        if (abort)
            job.Abort();
        else
            job.EndDoc();
        TFileStream in(path, fmOpenRead);
        EXPECT_EQ(in.ReadBytes(in.Size()), written);
        EXPECT_EQ(job.KivFile()->Stream()->Size(), recorded);
        EXPECT_FALSE(job.KivFile()->Running());
    }
}

namespace {

// Opens a screen document with one shape on its first page.
TKivViewer* BeginScreenDoc(TKivOutput& job) {
    job.SetDestination(kdPreview);
    job.SetDescription(u"Screen job");
    job.BeginDoc();
    job.KivCanvas()->Ellipse(0, 0, 10, 10);
    return job.KivViewer();
}

}  // namespace

// Whichever of the two goes first, the page file is freed once (the
// sanitizer builds catch a second free, a leak and any use after the end).
TEST_F(OutputTest, AScreenJobShowsItsFileWhileGeneratingAndHandsItToTheViewer) {
    for (bool viewerFirst : {true, false}) {
        SCOPED_TRACE(viewerFirst ? "viewer closed before the job ends" : "job ends before the viewer closes");
        // Both pointers are declared outside the inner block because the second pass still uses
        // them after the job is destroyed.
        TKivViewer* viewer = nullptr;
        TKivKivFile* file = nullptr;
        {
            TKivOutput job;
            viewer = BeginScreenDoc(job);
            ASSERT_NE(viewer, nullptr);
            file = job.KivFile();
            EXPECT_EQ(viewer->Owner(), Application());
            EXPECT_TRUE(viewer->Visible());
            EXPECT_TRUE(viewer->Generating());
            EXPECT_FALSE(viewer->File1->Enabled());
            // While the job records, the viewer only borrows the file. After EndDoc the borrowed
            // pointer is null though the preview still shows the same object: that is the handover
            // of ownership.
            EXPECT_EQ(viewer->BorrowedKivFile(), file);
            EXPECT_EQ(viewer->CurrentPreview->Filer()->KivFile(), file);

            job.NewPage();
            EXPECT_EQ(viewer->PageNum->Caption(), String(u"Page: 1/2")) << "a new page shows at once";
            job.KivCanvas()->Ellipse(0, 0, 20, 20);
            job.EndDoc();
            EXPECT_EQ(job.KivFile(), nullptr);
            EXPECT_EQ(job.KivViewer(), viewer);
            EXPECT_EQ(viewer->BorrowedKivFile(), nullptr) << "the viewer owns the file now";
            EXPECT_EQ(viewer->CurrentPreview->Filer()->KivFile(), file);
            EXPECT_FALSE(viewer->Generating());
            EXPECT_TRUE(viewer->File1->Enabled());
            EXPECT_EQ(viewer->LoadMeter->Progress(), 100);
            EXPECT_EQ(viewer->Caption(), String(u"Screen job"));
            EXPECT_FALSE(file->Running());
            EXPECT_EQ(file->Pages().Count(), 2);

            if (viewerFirst) {
                viewer->Close();
                // Processing the messages lets the close finish before the job is asked about its
                // viewer. From here on neither viewer nor file may be touched, as the file went
                // with the window.
                Application()->ProcessMessages();
                EXPECT_EQ(job.KivViewer(), nullptr);
                job.Abort();  // ends the document once more: must not reach the closed window
            }
        }
        if (!viewerFirst) {
            EXPECT_EQ(viewer->CurrentPreview->Filer()->KivFile(), file);
            EXPECT_EQ(file->Pages().Count(), 2);
            viewer->Free();
        }
    }
}

TEST_F(OutputTest, AViewerEndedDuringGenerationLeavesTheFileWithTheJob) {
    struct EndCase {
        const char* Name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*End)(TKivViewer* viewer);
        bool ViewerStays;
    };
    const EndCase cases[] = {
        {"window closed",
         [](TKivViewer* v) {
             v->Close();
             Application()->ProcessMessages();
         },
         false},
        {"window freed", [](TKivViewer* v) { v->Free(); }, false},
        {"stopped, then its file closed",
         [](TKivViewer* v) {
             v->StopClick(v);
             v->Close1Click(v);
         },
         true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivOutput job;
        TKivViewer* viewer = BeginScreenDoc(job);
        ASSERT_NE(viewer, nullptr);
        TKivKivFile* file = job.KivFile();
        c.End(viewer);
        EXPECT_EQ(job.KivViewer(), nullptr) << "the job heard that its viewer went";
        ASSERT_EQ(job.KivFile(), file);
        // Only the last case leaves a window to look at; in the other two the viewer pointer is
        // dangling by now.
        if (c.ViewerStays) {
            EXPECT_EQ(viewer->CurrentPreview->Filer()->KivFile(), nullptr);
            EXPECT_EQ(viewer->BorrowedKivFile(), nullptr);
        }

        // The run goes on recording into the file it still has.
        job.KivCanvas()->Textout(10, 20, u"after the viewer");
        job.NewPage();
        job.KivCanvas()->Textout(10, 20, u"last page");
        job.EndDoc();
        EXPECT_EQ(job.KivFile(), file) << "nobody took it over";
        EXPECT_FALSE(file->Running());
        EXPECT_EQ(file->Pages().Count(), 2);
        if (c.ViewerStays) {
            EXPECT_EQ(viewer->CurrentPreview->Filer()->KivFile(), nullptr);
        }
        // Frees the window that the last case keeps open, while the job is still alive.
        FreeViewers();
    }
}

TEST_F(OutputTest, AJobFreedWhileItsViewerGeneratesWithdrawsTheFile) {
    TKivViewer* viewer = nullptr;
    {
        TKivOutput job;
        viewer = BeginScreenDoc(job);
        ASSERT_NE(viewer, nullptr);
        // Two-page view makes a second preview hold the file, so the job's destructor has to clear
        // both sides and not just the current one.
        viewer->TwoPagesClick(viewer);
        ASSERT_EQ(viewer->RightPreview->Filer()->KivFile(), job.KivFile());
    }
    EXPECT_EQ(viewer->BorrowedKivFile(), nullptr);
    EXPECT_EQ(viewer->LeftPreview->Filer()->KivFile(), nullptr);
    EXPECT_EQ(viewer->RightPreview->Filer()->KivFile(), nullptr);
    EXPECT_FALSE(viewer->Generating()) << "nothing records for the window any more";
    // The callback leads back to the job, so it must be empty once the job is gone.
    EXPECT_FALSE(viewer->OnKivFileGone);
    // Closing now reaches neither the freed file nor the freed job.
    viewer->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(OpenViewers(), 0);
}

TEST_F(OutputTest, ANewDocumentOrACallerTakingTheFileWithdrawsItFromTheViewer) {
    TKivOutput job;
    TKivViewer* first = BeginScreenDoc(job);
    ASSERT_NE(first, nullptr);
    TKivViewer* second = BeginScreenDoc(job);  // the first document never ended
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Starting over destroys the unfinished file, so the first window must have dropped it,
    // although that window itself stays open.
    EXPECT_EQ(first->BorrowedKivFile(), nullptr);
    EXPECT_EQ(first->CurrentPreview->Filer()->KivFile(), nullptr);
    EXPECT_FALSE(first->Generating());
    EXPECT_EQ(second->BorrowedKivFile(), job.KivFile());
    TKivKivFile* shown = job.KivFile();
    job.EndDoc();
    EXPECT_EQ(second->CurrentPreview->Filer()->KivFile(), shown);

    // The next document, to a page file, has no viewer and leaves the last one its file.
    job.SetDestination(kdKivFile);
    job.BeginDoc();
    EXPECT_EQ(job.KivViewer(), nullptr);
    EXPECT_EQ(second->CurrentPreview->Filer()->KivFile(), shown);
    job.EndDoc();

    TKivViewer* third = BeginScreenDoc(job);
    ASSERT_NE(third, nullptr);
    std::unique_ptr<TKivKivFile> taken = job.ReleaseKivFile();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(third->BorrowedKivFile(), nullptr);
    EXPECT_EQ(third->CurrentPreview->Filer()->KivFile(), nullptr);
    EXPECT_EQ(job.KivViewer(), nullptr);
    taken.reset();  // the caller frees it at once; the viewer must not show it
    third->UpdatePage();
    // The file was taken in mid-run, so the job has to end its document with neither a file nor a
    // viewer.
    job.EndDoc();
    EXPECT_EQ(job.KivFile(), nullptr);
}

TEST_F(OutputTest, NowhereFramesNothingAndDrawsNothing) {
    TKivOutput job;
    job.SetDestination(kdNoWhere);
    EXPECT_EQ(job.KivCanvas()->Destination(), kdNoWhere);
    // Counted after the job exists, so that objects made by its construction do not matter;
    // setting a font and drawing text must then create no GDI object.
    const int live = GdiLiveObjectCount();
    job.BeginDoc();
    job.KivCanvas()->Font()->SetSize(20);
    job.KivCanvas()->Textout(1, 1, u"counted only");
    job.NewPage();
    job.EndDoc();
    EXPECT_EQ(job.KivFile(), nullptr);
    EXPECT_EQ(job.KivViewer(), nullptr);
    EXPECT_EQ(GdiLiveObjectCount(), live);
}

TEST_F(OutputTest, TheJobsPrinterSetupIsACopy) {
    TKivPrinterSetup setup;
    setup.SetCopies(3);
    TKivOutput job;
    job.SetKivPrinterSetup(&setup);
    // Changing the original after handing it over must not show in the job, which keeps the 3
    // copies it was given.
    setup.SetCopies(5);
    EXPECT_EQ(job.KivPrinterSetup()->Copies(), 3);
}
