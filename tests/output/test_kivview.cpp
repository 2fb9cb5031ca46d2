// The viewer window: placement, keyboard, go-to-page, two-page mode and
// divider, who frees the shown files, the file still being generated,
// saving, printing, and a picture of the whole window.
#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>

#include "output/KivDest.h"
#include "output/KivGoto.h"
#include "output/KivView.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/TempFile.h"
#include "test_kivview_fixture.h"

using namespace kivview;

namespace {

class KivViewerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Resolution and screen are set before the viewer is built, because the constructor places
        // the window by the screen and the tests compare exact pixels.
        ScreenMetrics().SetPixelsPerInch(96);
        FSavedScreen = GdiGetScreen();
        GdiSetScreen(GdiRasterDevice{});
        // Messages posted earlier in this process must not reach the new viewer; some tests depend
        // on exactly which messages are waiting.
        DiscardPostedMessages();
        Viewer = new TKivViewer(nullptr);
        // Test processes run side by side, so every fixture gets a folder of its own.
        std::string templ = (std::filesystem::temp_directory_path() / "kivview-XXXXXX").string();
        // mkdtemp replaces the X's inside templ itself, so Folder can be set only afterwards. If
        // it fails, the fatal assertion leaves SetUp and the test body is skipped, while TearDown
        // still runs with an empty Folder.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        Folder = templ;
    }
    void TearDown() override
    {
        // Null when the test already destroyed its viewer, which avoids a second free.
        if (Viewer)
            Viewer->Free();
        // Whatever the end of the viewer left in the queue is handled while the test's screen is
        // still in place.
        Application()->ProcessMessages();
        GdiSetScreen(FSavedScreen);
        std::error_code ignored;
        // The overload taking an error_code reports a failure there instead of throwing, so a
        // leftover folder does not fail the test.
        std::filesystem::remove_all(Folder, ignored);
    }

    // A finished file shown in the current preview; it notes its end in Freed.
    TCountedFile* ShowCounted(int pages, int* Freed)
    {
        // The preview takes the file over and the viewer frees it, so the returned pointer is for
        // comparing with what is shown, not for deleting.
        auto* file = new TCountedFile(Freed);
        RecordPages(*file, pages);
        Viewer->CurrentPreview->LoadFromKivFile(file);
        Viewer->UpdatePage();
        return file;
    }

    // Records into a local file object that is gone on return; what remains is the saved file. A
    // viewer opening the path builds an uncounted object, so Freed tells only of the file shown
    // before.
    String SavedFile(int pages, const std::string& name)
    {
        TKivKivFile file;
        RecordPages(file, pages);
        const String path = S((Folder / name).string());
        file.SaveToFile(path);
        return path;
    }

    // The next common dialog confirms path.
    void AnswerDialogWith(const String& path)
    {
        // Captured by copy, since the dialog appears after this function has returned.
        Answers.Answers.OnDialog = [path](TCommonDialog* d) {
            // The save dialog has to match this cast too: the saving test passes its typed name
            // through here. Other common dialogs are confirmed unchanged.
            if (auto* open = dynamic_cast<TOpenDialog*>(d))
                open->SetFileName(path);
            return true;
        };
    }

    // Print jobs end up in its Device, where tests count the jobs and their pages.
    TPrinterScope Printers;
    // Plays the user: OnDialog answers common dialogs, OnModalForm acts on a form shown modally,
    // and ModalForms and MessageTexts record what appeared.
    TAnswersScope Answers;
    TKivViewer* Viewer = nullptr;
    std::filesystem::path Folder;
    // How often the counted files were freed; outlives every viewer of a test.
    int Freed = 0;

private:
    // The screen in force before the test, put back by TearDown.
    GdiRasterDevice FSavedScreen;
};

}  // namespace

TEST_F(KivViewerTest, PlacedByTheScreenWithTheTableTexts)
{
    EXPECT_EQ(Viewer->Left(), 96);
    EXPECT_EQ(Viewer->Top(), 54);
    EXPECT_EQ(Viewer->Width(), 729);
    EXPECT_EQ(Viewer->Height(), 972);
    EXPECT_EQ(Viewer->Caption(), String(u"Kiv Viewer"));
    EXPECT_EQ(Viewer->File1->Caption(), String(u"&File"));
    EXPECT_EQ(Viewer->TwoPages->Caption(), String(u"Two Pa&ge"));
    EXPECT_EQ(Viewer->btnClose->Caption(), String(u"&Close"));
    EXPECT_EQ(Viewer->sendprinter->Hint(), String(u"Send To Printer, Right-Click to skip prompt"));
    EXPECT_EQ(Viewer->CurrentPreview, Viewer->LeftPreview);
    EXPECT_TRUE(Viewer->KeyPreview());

    // On this tall screen the height is nine tenths of 2000, so 1800. Keeping the 3:4 shape of the
    // first viewer (729 by 972) would need a width of 1350, which is cut to nine tenths of 1000,
    // so 900.
    GdiRasterDevice wide;
    wide.Width = 1000;
    wide.Height = 2000;
    GdiSetScreen(wide);
    auto* narrow = new TKivViewer(nullptr);
    EXPECT_EQ(narrow->Height(), 1800);
    EXPECT_EQ(narrow->Width(), 900) << "never wider than nine tenths of the screen";
    narrow->Free();
}

TEST_F(KivViewerTest, NewViewersAreHandedToTheApplicationsEvent)
{
    // Static so that the lambda can write to it without a capture.
    static TKivViewer* seen = nullptr;
    KivViewEvent = [](TKivViewer* v) { seen = v; };
    auto* viewer = new TKivViewer(nullptr);
    // The event is global; left set, it would also fire for the viewers of later tests.
    KivViewEvent = nullptr;
    EXPECT_EQ(seen, viewer);
    viewer->Free();
}

TEST_F(KivViewerTest, PageLabelAndCaptionFollowTheFile)
{
    ShowCounted(12, &Freed);
    Viewer->CurrentPreview->SetPage(3);
    // Refreshes the label and caption after the page was changed directly on the preview.
    Viewer->UpdatePage();
    EXPECT_EQ(Viewer->PageNum->Caption(), String(u"Page: 3/12"));
    EXPECT_EQ(Viewer->Caption(), String(u"Viewer test"));
    EXPECT_EQ(Viewer->LoadMeter->Progress(), 100);
}

TEST_F(KivViewerTest, KeyboardTable)
{
    ShowCounted(3, &Freed);
    // At 200 percent the page is larger than the window both ways, which gives the scroll keys
    // room to move.
    Viewer->SetZoom(kz200);
    TKivPreview* p = Viewer->CurrentPreview;
    const int pageV = p->ClientHeight();
    const int pageH = p->ClientWidth();
    const int maxH = p->HorzScrollBar()->MaxPosition();
    // Guards the table below: a full step of one client size from 48 must fit before the end of
    // the bar, or the expected positions would be clamped.
    ASSERT_GT(p->VertScrollBar()->MaxPosition(), 48 + pageV);
    ASSERT_GT(maxH, 48 + pageH);
    const TShiftState none;
    const TShiftState ctrl{ssCtrl};
    const TShiftState shift{ssShift};
    // Each case starts on page 2 with both bars at 48. A plain arrow moves 24, giving 24 or 72.
    // Ctrl with an arrow moves one client size, so Ctrl-Down ends at 48 + pageV, while Ctrl-Up
    // would go below zero and stops at 0. Changing the page leaves both bars where they were.
    struct Case {
        const char* Name;
        WORD Key;
        TShiftState Shift;
        int Page, Vert, Horz;
        bool Consumed;
    } cases[] = {
        {"PgUp", VK_PRIOR, none, 1, 48, 48, true},
        {"Ctrl-PgUp", VK_PRIOR, ctrl, 1, 48, 48, true},
        {"PgDn", VK_NEXT, none, 3, 48, 48, true},
        {"Ctrl-PgDn", VK_NEXT, ctrl, 3, 48, 48, true},
        {"Up", VK_UP, none, 2, 24, 48, true},
        {"Ctrl-Up", VK_UP, ctrl, 2, 0, 48, true},
        {"Down", VK_DOWN, none, 2, 72, 48, true},
        {"Ctrl-Down", VK_DOWN, ctrl, 2, 48 + pageV, 48, true},
        {"Left", VK_LEFT, none, 2, 48, 24, true},
        {"Ctrl-Left", VK_LEFT, ctrl, 2, 48, 0, true},
        {"Right", VK_RIGHT, none, 2, 48, 72, true},
        {"Ctrl-Right", VK_RIGHT, ctrl, 2, 48, 48 + pageH, true},
        {"Home", VK_HOME, none, 2, 48, 0, true},
        {"End", VK_END, none, 2, 48, maxH, true},
        {"Shift-End", VK_END, shift, 2, 48, 48, false},
        {"Ctrl-Home", VK_HOME, ctrl, 2, 48, 48, false},
        {"Other", 'A', none, 2, 48, 48, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Page and bars are put back for each case, so no result depends on the key tried before.
        p->SetPage(2);
        p->VertScrollBar()->SetPosition(48);
        p->HorzScrollBar()->SetPosition(48);
        WORD key = c.Key;
        // The key is passed by reference; the handler sets it to 0 when it has used it and leaves
        // it alone otherwise, which is what Consumed checks.
        Viewer->FormKeyDown(Viewer, key, c.Shift);
        Application()->ProcessMessages();
        EXPECT_EQ(key == 0, c.Consumed);
        EXPECT_EQ(p->Page(), c.Page);
        EXPECT_EQ(p->VertScrollBar()->Position(), c.Vert);
        EXPECT_EQ(p->HorzScrollBar()->Position(), c.Horz);
    }
}

TEST_F(KivViewerTest, GoToPageTakesTheNearestPage)
{
    ShowCounted(5, &Freed);
    // Taken before the first dialog and compared at the end, so a dialog that stayed behind as a
    // component of the viewer shows up.
    const int components = Viewer->ComponentCount();
    // Entries outside 1 to 5 go to the nearer end: 0 gives page 1 and 99 gives page 5.
    struct Case {
        const char16_t* Typed;
        int Expect;
    } cases[] = {{u"3", 3}, {u"0", 1}, {u"99", 5}, {u"5", 5}, {u"1", 1}};
    for (const Case& c : cases) {
        // Page 2 is not among the expected results, so a dialog that changes nothing cannot pass.
        Viewer->CurrentPreview->SetPage(2);
        Answers.Answers.OnModalForm = [&](TCustomForm* form) {
            auto* d = dynamic_cast<TKivGotoPage*>(form);
            // A fatal assertion here leaves only the lambda; the test itself goes on after the
            // dialog returns.
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Caption(), String(u"Page Movement"));
            EXPECT_EQ(d->Label1->Caption(), String(u"GoTo Page:"));
            d->PageNum->SetText(c.Typed);
            d->Button1->Click();
        };
        Viewer->GotoPage1Click(Viewer);
        EXPECT_EQ(Viewer->CurrentPreview->Page(), c.Expect);
    }
    Viewer->CurrentPreview->SetPage(2);
    // Presses the button without typing. The conversion error passes out through GotoPage1Click,
    // the page stays at 2, and the component count below shows that the dialog is gone on this
    // path as well.
    Answers.Answers.OnModalForm = [](TCustomForm* form) {
        dynamic_cast<TKivGotoPage*>(form)->Button1->Click();
    };
    EXPECT_THROW(Viewer->GotoPage1Click(Viewer), EConvertError) << "an empty entry is not a number";
    EXPECT_EQ(Viewer->CurrentPreview->Page(), 2);
    EXPECT_EQ(Viewer->ComponentCount(), components) << "each dialog is Freed";
}

TEST_F(KivViewerTest, SharedFileIsFreedExactlyOnce)
{
    // Two-page mode shows one file object in both panes. The file may go only when the last pane
    // lets go of it, so the count before destruction is 0 while a pane still holds it and 1 when
    // the sole pane replaced or closed it. After destruction the total must be 1 in every case.
    struct Case {
        const char* Name;
        // A plain function pointer cannot carry captures, so the fixture and the viewer are passed
        // in.
        void (*Act)(KivViewerTest*, TKivViewer*);
        int FreedBeforeDestroy;
    } cases[] = {
        {"two pages, then destroyed", [](KivViewerTest*, TKivViewer* v) { v->TwoPagesClick(v); }, 0},
        {"two pages and back", [](KivViewerTest*, TKivViewer* v) {
             v->TwoPagesClick(v);
             v->TwoPagesClick(v);
         }, 0},
        {"shared file closed on the left", [](KivViewerTest*, TKivViewer* v) {
             // Closing acts on the current pane, here the left one; the right pane keeps the
             // shared file alive.
             v->TwoPagesClick(v);
             v->Close1Click(v);
             EXPECT_EQ(v->LeftPreview->Filer()->KivFile(), nullptr);
             EXPECT_NE(v->RightPreview->Filer()->KivFile(), nullptr);
         }, 0},
        {"another file opened on the left", [](KivViewerTest* t, TKivViewer* v) {
             v->TwoPagesClick(v);
             t->AnswerDialogWith(t->SavedFile(2, "other.kiv"));
             v->Open1Click(v);
             EXPECT_NE(v->LeftPreview->Filer()->KivFile(), v->RightPreview->Filer()->KivFile());
         }, 0},
        {"closed alone", [](KivViewerTest*, TKivViewer* v) { v->Close1Click(v); }, 1},
        {"another file opened alone", [](KivViewerTest* t, TKivViewer* v) {
             t->AnswerDialogWith(t->SavedFile(2, "alone.kiv"));
             v->Open1Click(v);
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reset for each case, because the file of the previous round was counted too.
        Freed = 0;
        ShowCounted(3, &Freed);
        c.Act(this, Viewer);
        EXPECT_EQ(Freed, c.FreedBeforeDestroy);
        Viewer->Free();
        Viewer = nullptr;
        EXPECT_EQ(Freed, 1);
        // Gives the next round its viewer, and TearDown one to free after the last round.
        Viewer = new TKivViewer(nullptr);
    }
}

TEST_F(KivViewerTest, OpeningADamagedPageFileKeepsTheReportShown)
{
    const String good = SavedFile(2, "good.kiv");
    const String damaged = S((Folder / "damaged.kiv").string());
    std::filesystem::copy_file(StringToUtf8(good), StringToUtf8(damaged));
    // The heading stays sound; the page table and records are gone.
    std::filesystem::resize_file(StringToUtf8(damaged), 300);
    // The failed open must leave the old file in place whether one pane or both hold it.
    for (const bool twoPages : {false, true}) {
        SCOPED_TRACE(twoPages ? "shown on both sides" : "shown alone");
        Freed = 0;
        TCountedFile* shown = ShowCounted(3, &Freed);
        if (twoPages)
            Viewer->TwoPagesClick(Viewer);
        AnswerDialogWith(damaged);
        // The error reaches the caller before the shown file is released: the count is still 0 and
        // the same object with its 3 pages stays in the preview.
        EXPECT_THROW(Viewer->Open1Click(Viewer), EKivFileError);
        EXPECT_EQ(Freed, 0);
        EXPECT_EQ(Viewer->CurrentPreview->Filer()->KivFile(), shown);
        EXPECT_EQ(Viewer->CurrentPreview->PageCount(), 3);
        Viewer->Free();
        // Replaced right after the old viewer is freed, so TearDown does not meet a dangling
        // pointer.
        Viewer = new TKivViewer(nullptr);
        EXPECT_EQ(Freed, 1);
    }
}

TEST_F(KivViewerTest, FileBeingGeneratedIsOnlyBorrowed)
{
    auto* file = new TCountedFile(&Freed);
    // The false leaves the document open, as during a run; EndDoc comes at the end of the test.
    RecordPages(*file, 2, false);
    int aborts = 0;
    int gone = 0;
    // SetKivFile lends the file: the viewer shows it and counts as generating, but the test
    // remains its owner and deletes it.
    Viewer->SetKivFile(file);
    Viewer->OnAbort = [&](TObject* s) {
        EXPECT_EQ(s, Viewer);
        ++aborts;
    };
    Viewer->OnKivFileGone = [&](TKivViewer*) { ++gone; };
    EXPECT_TRUE(Viewer->Generating());
    EXPECT_TRUE(Viewer->Stop->Enabled());
    EXPECT_FALSE(Viewer->File1->Enabled());
    EXPECT_FALSE(Viewer->btnSave->Enabled());
    EXPECT_FALSE(Viewer->btnOpen->Enabled());

    // Open and Close would free the file the run records into.
    AnswerDialogWith(SavedFile(1, "elsewhere.kiv"));
    // An answer is ready, so an open that went ahead would succeed and replace the file. The
    // execute count of 0 shows that the dialog was not even started.
    Viewer->Open1Click(Viewer);
    EXPECT_EQ(Viewer->OpenFileDialog->ExecuteCount(), 0);
    Viewer->Close1Click(Viewer);
    EXPECT_EQ(Viewer->CurrentPreview->Filer()->KivFile(), file);

    // Stopping asks the run to abort and frees nothing.
    Viewer->StopClick(Viewer);
    // Stopping calls OnAbort once and then clears it, so the handler has to be set again before
    // the next part.
    EXPECT_EQ(aborts, 1);
    EXPECT_FALSE(Viewer->Generating());
    EXPECT_FALSE(Viewer->OnAbort);
    EXPECT_EQ(Freed, 0);

    // Closing the window leaves the file to the run and tells it so.
    Viewer->SetGenerating(true);
    Viewer->OnAbort = [&](TObject*) { ++aborts; };
    Viewer->Close();
    // Close does its freeing through the message queue, so the viewer is gone only after this; the
    // pointer is cleared for TearDown.
    Application()->ProcessMessages();
    Viewer = nullptr;
    EXPECT_EQ(aborts, 2);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(Freed, 0);
    file->EndDoc();
    delete file;
    EXPECT_EQ(Freed, 1);
}

TEST_F(KivViewerTest, HandedOverFileBelongsToTheViewer)
{
    auto* file = new TCountedFile(&Freed);
    RecordPages(*file, 2, false);
    Viewer->SetKivFile(file);
    // Generating ends by itself when UpdatePage finds the meter at 100, which needs the EndDoc
    // below.
    Viewer->UpdatePage();
    EXPECT_TRUE(Viewer->Generating()) << "the meter is not at 100 yet";
    file->EndDoc();
    Viewer->UpdatePage();
    EXPECT_FALSE(Viewer->Generating()) << "the meter reached 100";
    // Adopting turns the borrowed file into one the viewer frees. The second call finds nothing
    // borrowed and returns false, and with two panes showing the file the count still ends at 1.
    EXPECT_TRUE(Viewer->AdoptKivFile(file));
    EXPECT_FALSE(Viewer->AdoptKivFile(file));
    Viewer->TwoPagesClick(Viewer);
    Viewer->Free();
    Viewer = nullptr;
    EXPECT_EQ(Freed, 1);
}

TEST_F(KivViewerTest, FileClosedByTheUserStaysWithItsProducer)
{
    int gone = 0;
    auto* file = new TCountedFile(&Freed);
    RecordPages(*file, 2);
    Viewer->SetKivFile(file);
    Viewer->OnKivFileGone = [&](TKivViewer*) { ++gone; };
    // Close is ignored while generating, so that state has to end first.
    Viewer->SetGenerating(false);
    Viewer->Close1Click(Viewer);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(Freed, 0);
    // False tells the producer that it still owns the file, which is why the test deletes it next.
    EXPECT_FALSE(Viewer->AdoptKivFile(file)) << "the producer keeps what the viewer no longer shows";
    delete file;
}

TEST_F(KivViewerTest, ProducerGoingFirstTakesItsFileBack)
{
    auto* file = new TCountedFile(&Freed);
    RecordPages(*file, 1, false);
    Viewer->SetKivFile(file);
    Viewer->TwoPagesClick(Viewer);
    // Takes the file out of both panes, which must happen before the producer deletes it. Freeing
    // the viewer afterwards then leaves the count at 1.
    Viewer->DropKivFile(file);
    EXPECT_EQ(Viewer->LeftPreview->Filer()->KivFile(), nullptr);
    EXPECT_EQ(Viewer->RightPreview->Filer()->KivFile(), nullptr);
    delete file;
    Viewer->Free();
    Viewer = nullptr;
    EXPECT_EQ(Freed, 1);
}

TEST_F(KivViewerTest, ScreenJobsViewerLetsTheJobKnowWhenItGoes)
{
    auto* file = new TCountedFile(&Freed);
    RecordPages(*file, 3, false);
    TKivViewer* gone = nullptr;
    // Returns a visible viewer owned by the application that borrows the unfinished file; the
    // callback runs when the viewer goes while still borrowing.
    TKivViewer* viewer = KivOpenScreenViewer(file, [&](TKivViewer* v) { gone = v; });
    EXPECT_EQ(viewer->Owner(), Application());
    EXPECT_TRUE(viewer->Visible());
    EXPECT_TRUE(viewer->Generating());
    EXPECT_EQ(viewer->BorrowedKivFile(), file);
    viewer->Close();
    Application()->ProcessMessages();
    EXPECT_EQ(gone, viewer);
    EXPECT_EQ(Freed, 0);
    file->EndDoc();
    delete file;

    // A job that finishes first hands the file over.
    auto* kept = new TCountedFile(&Freed);
    RecordPages(*kept, 1, false);
    // Once the file is adopted, the viewer's end no longer concerns the job, so a call here is a
    // failure.
    viewer = KivOpenScreenViewer(kept, [&](TKivViewer*) { ADD_FAILURE() << "the viewer kept the file"; });
    kept->EndDoc();
    EXPECT_TRUE(viewer->AdoptKivFile(kept));
    viewer->SetGenerating(false);
    viewer->UpdatePage();
    EXPECT_EQ(viewer->PageNum->Caption(), String(u"Page: 1/1"));
    viewer->Free();
    // One file was deleted by the test after the viewer closed, the other by the viewer that
    // adopted it.
    EXPECT_EQ(Freed, 2);
}

TEST_F(KivViewerTest, FileFromDiskIsShownModallyOrPrintedWithoutAWindow)
{
    const String path = SavedFile(3, "disk.kiv");
    // Compared after the modal viewer has closed, to find a form left behind.
    const int forms = Screen()->FormCount();
    bool shown = false;
    Answers.Answers.OnModalForm = [&](TCustomForm* form) {
        auto* viewer = dynamic_cast<TKivViewer*>(form);
        ASSERT_NE(viewer, nullptr);
        shown = true;
        EXPECT_EQ(viewer->WindowState(), wsMaximized);
        EXPECT_FALSE(viewer->Generating());
        EXPECT_EQ(viewer->PageNum->Caption(), String(u"Page: 1/3"));
        viewer->btnClose->Click();
    };
    KivFileView(path);
    EXPECT_TRUE(shown);
    // The closed viewer is released through the message queue, so the forms are counted after
    // this.
    Application()->ProcessMessages();
    EXPECT_EQ(Screen()->FormCount(), forms) << "the modal viewer is freed";

    KivFilePrint(path);
    ASSERT_EQ(Printers.Device->Jobs().size(), 1u);
    EXPECT_EQ(Printers.Device->Jobs()[0].Pages.size(), 3u);
    EXPECT_THROW(KivFilePrint(S((Folder / "missing.kiv").string())), Exception);
}

TEST_F(KivViewerTest, SavedUnderTheKivExtensionWhateverWasTyped)
{
    ShowCounted(2, &Freed);
    const String typed = S((Folder / "report.txt").string());
    AnswerDialogWith(typed);
    Viewer->Save1Click(Viewer);
    EXPECT_TRUE(std::filesystem::exists(Folder / "report.kiv"));
    EXPECT_FALSE(std::filesystem::exists(Folder / "report.txt"));
    EXPECT_EQ(Viewer->SaveFileDialog->Filter(), String(u"Kiv File (*.kiv)|*.kiv"));
    TKivKivFile back;
    // Read back to show that the renamed file holds a complete two-page report.
    back.LoadFromFile(S((Folder / "report.kiv").string()));
    EXPECT_EQ(back.Pages().Count(), 2);

    Viewer->SaveFileDialog->SetEditText(u"/some/where/report.txt");
    // Changing the type drops the folder and sets the extension: /some/where/report.txt becomes
    // report.kiv, and a name without an extension gets one.
    Viewer->SaveFileDialog->ChangeType(1);
    EXPECT_EQ(Viewer->SaveFileDialog->EditText(), String(u"report.kiv"));
    Viewer->SaveFileDialog->SetEditText(u"plain");
    Viewer->SaveFileDialog->ChangeType(1);
    EXPECT_EQ(Viewer->SaveFileDialog->EditText(), String(u"plain.kiv"));
}

TEST_F(KivViewerTest, RightClickPrintsEveryPageWithoutAsking)
{
    ShowCounted(3, &Freed);
    // Set beforehand so that the check below can see the right-click print clear it again.
    Viewer->CurrentPreview->SetIgnorePrinterSettings(true);
    Viewer->sendprinterMouseDown(Viewer->sendprinter, mbRight, {}, 3, 3);
    EXPECT_TRUE(Answers.Answers.ModalForms.empty());
    ASSERT_EQ(Printers.Device->Jobs().size(), 1u);
    EXPECT_EQ(Printers.Device->Jobs()[0].Pages.size(), 3u);
    EXPECT_FALSE(Viewer->CurrentPreview->IgnorePrinterSettings());
    EXPECT_TRUE(Viewer->ViewerMode().Empty());
    EXPECT_TRUE(Viewer->ToolBar->Enabled());
    Viewer->sendprinterMouseDown(Viewer->sendprinter, mbLeft, {}, 3, 3);
    EXPECT_EQ(Printers.Device->Jobs().size(), 1u) << "the left button only clicks";
}

TEST_F(KivViewerTest, PrintWithPromptPrintsTheChosenRange)
{
    ShowCounted(4, &Freed);
    // Chooses pages 2 to 3 in the dialog; both ends are included, so 2 of the 4 pages are printed.
    Answers.Answers.OnModalForm = [&](TCustomForm* form) {
        auto* d = dynamic_cast<TKivPrintDestination*>(form);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Viewer, Viewer);
        d->rangePages->SetChecked(true);
        d->StartRange->SetText(u"2");
        d->EndRange->SetText(u"3");
        d->btnPrint->Click();
    };
    // Prints with no status handler attached to the preview.
    Viewer->CurrentPreview->PrintStatus = TNotifyEvent();
    Viewer->sendprinterClick(Viewer);
    ASSERT_EQ(Printers.Device->Jobs().size(), 1u);
    EXPECT_EQ(Printers.Device->Jobs()[0].Pages.size(), 2u);
    EXPECT_TRUE(Viewer->ViewerMode().Empty());
    EXPECT_TRUE(Viewer->File1->Enabled());

    // Cancelled: nothing prints and the modes are clear again.
    Answers.Answers.OnModalForm = [](TCustomForm*) {};
    // The handler returns without pressing Print, which counts as cancelling; the job count stays
    // at the one from before.
    Viewer->sendprinterClick(Viewer);
    EXPECT_EQ(Printers.Device->Jobs().size(), 1u);
    EXPECT_TRUE(Viewer->ViewerMode().Empty());
}

TEST_F(KivViewerTest, ClosingWhilePrintingStopsThePrintFirst)
{
    ShowCounted(4, &Freed);
    // The close arrives while the print loop runs the message queue.
    PostMessage(Viewer->Handle(), WM_CLOSE, 0, 0);
    // The loop meets the waiting close after the first page, so the job ends normally with 1 page
    // of 4 and is not marked as aborted. The viewer must outlive this call, since the print is
    // still running inside it.
    Viewer->sendprinterMouseDown(Viewer->sendprinter, mbRight, {}, 3, 3);
    ASSERT_EQ(Printers.Device->Jobs().size(), 1u);
    EXPECT_EQ(Printers.Device->Jobs()[0].Pages.size(), 1u);
    EXPECT_FALSE(Printers.Device->Jobs()[0].Aborted);
    EXPECT_EQ(Freed, 0) << "still whole when the print returned";
    // The postponed close is carried out here and frees the viewer together with its file.
    Application()->ProcessMessages();
    EXPECT_EQ(Freed, 1) << "closed once the print was done";
    Viewer = nullptr;
}

TEST_F(KivViewerTest, SynchronizedScrollingInTwoPageMode)
{
    ShowCounted(2, &Freed);
    Viewer->SetZoom(kz200);
    Viewer->Synchronized->Click();
    EXPECT_EQ(Viewer->RightPreview->Zoom(), 200) << "checking it takes the current zoom over";
    // One line is 24. With the right pane hidden, the left moves alone and the two are now apart:
    // 24 against 0.
    Viewer->LeftPreview->Perform(WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(Viewer->LeftPreview->VertScrollBar()->Position(), 24);
    EXPECT_EQ(Viewer->RightPreview->VertScrollBar()->Position(), 0) << "one page shown";
    Viewer->TwoPagesClick(Viewer);
    EXPECT_TRUE(Viewer->RightPreview->Visible());
    EXPECT_TRUE(Viewer->Divider->Visible());
    EXPECT_EQ(Viewer->RightPreview->Filer()->KivFile(), Viewer->LeftPreview->Filer()->KivFile());
    // The left goes from 24 to 48 and the right jumps from 0 to 48, so the position is copied, not
    // the step.
    Viewer->LeftPreview->Perform(WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(Viewer->RightPreview->VertScrollBar()->Position(), 48);
    // The link works from right to left as well, and for the horizontal bar.
    Viewer->RightPreview->Perform(WM_HSCROLL, MakeWParam(SB_LINERIGHT, 0), 0);
    EXPECT_EQ(Viewer->LeftPreview->HorzScrollBar()->Position(), 24);

    Viewer->RightPreview->Click();
    EXPECT_EQ(Viewer->CurrentPreview, Viewer->RightPreview);
    // Leaving two-page mode while the right pane is current has to move the selection back to the
    // pane that stays visible.
    Viewer->TwoPagesClick(Viewer);
    EXPECT_EQ(Viewer->CurrentPreview, Viewer->LeftPreview) << "the hidden pane is not left selected";
}

TEST_F(KivViewerTest, DividerStopsShortOfBothEdges)
{
    ShowCounted(1, &Freed);
    Viewer->TwoPagesClick(Viewer);
    const int left = Viewer->Divider->Left();
    const int client = Viewer->ClientWidth();
    // Mouse positions are relative to the divider, so a press at 2 puts the marker line at left +
    // 2 on the form.
    Viewer->DividerMouseDown(Viewer->Divider, mbLeft, {}, 2, 10);
    EXPECT_TRUE(Viewer->CursorPosition->Visible());
    EXPECT_EQ(Viewer->CursorPosition->Left(), left + 2);
    // X is given on the form and turned into divider coordinates below. The marker stops 20 from
    // the left edge and 24 short of the right: 5 becomes 20, client - 10 becomes client - 24, and
    // 300 is kept.
    struct Case {
        int X, Expect;
    } cases[] = {{5, 20}, {client - 10, client - 24}, {300, 300}};
    for (const Case& c : cases) {
        Viewer->DividerMouseMove(Viewer->Divider, {}, c.X - left, 10);
        EXPECT_EQ(Viewer->CursorPosition->Left(), c.Expect) << "mouse at " << c.X;
    }
    // The panes are laid out on release: the right one takes client - 300 and reaches the window's
    // edge, and the left one ends where the divider begins.
    Viewer->DividerMouseUp(Viewer->Divider, mbLeft, {}, 300 - left, 10);
    EXPECT_FALSE(Viewer->MouseIsDown);
    EXPECT_FALSE(Viewer->CursorPosition->Visible());
    EXPECT_EQ(Viewer->RightPreview->Width(), client - 300);
    EXPECT_EQ(Viewer->RightPreview->Left() + Viewer->RightPreview->Width(), client);
    EXPECT_EQ(Viewer->LeftPreview->Width(), Viewer->Divider->Left());
}

TEST_F(KivViewerTest, ToolBarDoubleClickTogglesWholePageAnd100)
{
    ShowCounted(1, &Freed);
    Viewer->ToolBarDblClick(Viewer->ToolBar);
    EXPECT_EQ(Viewer->CurrentPreview->KivZoom(), kzPage);
    // The zoom list must follow the change; its index is compared directly with the zoom constant,
    // so list order and constants have to match.
    EXPECT_EQ(Viewer->ZoomValues->ItemIndex(), kzPage);
    Viewer->ToolBarDblClick(Viewer->ToolBar);
    EXPECT_EQ(Viewer->CurrentPreview->KivZoom(), kz100);
    EXPECT_EQ(Viewer->CurrentPreview->Zoom(), 100);
}

TEST_F(KivViewerTest, CtrlClickOnTheToolBarShowsTheVersion)
{
    Viewer->ToolBarMouseDown(Viewer->ToolBar, mbLeft, {ssCtrl}, 5, 5);
    // A click without Ctrl adds no message, so the single text comes from the first call.
    Viewer->ToolBarMouseDown(Viewer->ToolBar, mbLeft, {}, 5, 5);
    ASSERT_EQ(Answers.Answers.MessageTexts.size(), 1u);
    EXPECT_EQ(Answers.Answers.MessageTexts[0], String(u"Kiv Reporter Version 2.17"));
}

TEST_F(KivViewerTest, SnapshotShowsThePage)
{
    ShowCounted(2, &Freed);
    Viewer->SetZoom(kz50);
    GdiRasterDevice device;
    // The image is as large as the whole window, frame included, as PaintTo draws from the
    // window's corner.
    device.Width = Viewer->Width();
    device.Height = Viewer->Height();
    HDC dc = GdiCreateImageDC(device);
    Viewer->PaintTo(dc, 0, 0);
    const String png = S(std::string(KIV_BINARY_DIR) + "/kivview_snapshot.png");
    EXPECT_TRUE(GdiWritePng(dc, png));
    // Where the left preview's client area begins on the image.
    const TPoint origin = Viewer->ScreenToClient(Viewer->LeftPreview->ClientOrigin());
    const TPoint form = Viewer->ScreenToClient(Viewer->ClientOrigin());
    // The preview's place within the client area plus the width of the window frame gives its
    // place on the image.
    const int x0 = origin.x - form.x + (Viewer->ClientOrigin().x - Viewer->Left());
    const int y0 = origin.y - form.y + (Viewer->ClientOrigin().y - Viewer->Top());
    EXPECT_EQ(GetPixel(dc, x0 + 100, y0 + 100) & 0xFFFFFF, 0xFFFFFFu) << "paper";
    EXPECT_EQ(GetPixel(dc, x0 + 24, y0 + 100) & 0xFFFFFF, 0u) << "the page's frame";
    // clBtnFace names a system colour; ColorToRGB turns it into the value that GetPixel returns.
    EXPECT_EQ(GetPixel(dc, x0 + 500, y0 + 100), static_cast<COLORREF>(ColorToRGB(clBtnFace))) << "beside the page";
    DeleteDC(dc);
}

TEST(KivMeter, BarAndTextFollowTheShare)
{
    // The bar starts at 1 and its right edge is the share of the 97 pixel width, rounded, less 1.
    // For 45 percent, 43.65 rounds to 44 and gives 43; a full bar gives 96. Progress above the
    // maximum counts as 100 percent, and an empty range such as 50 to 50 as 0.
    struct Case {
        int Min, Max, Progress;
        const char* Bar;  // the bar's FillRect, empty for none
        const char* Text;
    } cases[] = {
        {0, 100, 45, "FillRect(1,1,43,24)", "45.0%"},
        {0, 100, 100, "FillRect(1,1,96,24)", "100.0%"},
        {0, 100, 130, "FillRect(1,1,96,24)", "100.0%"},
        {0, 100, 0, "", "0.0%"},
        {50, 50, 70, "", "0.0%"},
        {10, 20, 15, "FillRect(1,1,47,24)", "50.0%"},  // 48.5 rounds to even,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        auto* meter = new TKivMeter(nullptr);
        meter->SetBounds(0, 0, 97, 25);
        meter->Font()->SetHeight(-11);
        meter->SetMin(c.Min);
        meter->SetMax(c.Max);
        meter->SetProgress(c.Progress);
        GdiRasterDevice device;
        device.Width = 97;
        device.Height = 25;
        HDC dc = GdiCreateImageDC(device);
        // Logging is switched on before the paint, so that its calls are recorded.
        GdiSetCallLog(dc, true);
        // The paint message carries the image's device context, so the meter draws there and needs
        // no window.
        meter->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        std::vector<std::string> fills;
        std::string text;
        for (const GdiLogEntry& e : GdiGetCallLog(dc)) {
            if (e.Name == "FillRect")
                fills.push_back(e.Line);
            // Keeps position and string together. The expected x is 48 for short and long texts
            // alike, half of 97 rounded down, so it is the middle of the meter and not the text's
            // left edge.
            if (e.Name == "ExtTextOutW" && e.Args.size() >= 2)
                text = std::to_string(e.Args[0]) + "," + std::to_string(e.Args[1]) + " " + StringToUtf8(e.Text);
        }
        if (*c.Bar)
            EXPECT_EQ(fills, std::vector<std::string>{c.Bar});
        else
            EXPECT_TRUE(fills.empty());
        EXPECT_EQ(text, std::string("48,7 ") + c.Text);
        EXPECT_EQ(StringToUtf8(meter->PercentText()), c.Text);
        DeleteDC(dc);
        meter->Free();
    }
}

TEST(KivMeter, ChangingAValueRepaints)
{
    auto* form = new TForm(nullptr);
    auto* meter = new TKivMeter(form);
    meter->SetParent(form);
    // The meter needs a window before a repaint can be pending.
    form->HandleNeeded();
    EXPECT_EQ(meter->MeterColor(), clRed);
    EXPECT_EQ(meter->BorderStyle(), bsSingle);
    EXPECT_TRUE(meter->ShowText());
    // Finishes the painting left from creation, so that PaintPending reflects the following calls.
    meter->Update();
    meter->SetProgress(0);
    EXPECT_FALSE(meter->PaintPending()) << "same value";
    meter->SetProgress(10);
    EXPECT_TRUE(meter->PaintPending());
    // The form owns the meter and frees it too.
    form->Free();
}
