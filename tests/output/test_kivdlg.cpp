// The print dialogs of the viewer: the abort question, the destination
// dialog's range and copies, and the status window's Abort answers.
#include <gtest/gtest.h>

#include "output/KivDest.h"
#include "output/KivFormParts.h"
#include "output/KivPStat.h"
#include "output/KivUtil.h"
#include "platform/controls/WindowTable.h"
#include "test_kivview_fixture.h"

using namespace kivview;

TEST(KivAskAbort, AsksTheThreeWayQuestionAndAnswersTheButton)
{
    TAnswersScope scope;
    // The first three calls use up these answers. The handler below serves the fourth call, which
    // is made only to capture the flags.
    scope.Answers.MessageBoxAnswers = {IDYES, IDNO, IDCANCEL};
    UINT flags = 0;
    scope.Answers.OnMessageBox = [&](const String&, const String&, UINT f) {
        flags = f;
        return IDCANCEL;
    };
    // 6, 7 and 2 are the platform's values of IDYES, IDNO and IDCANCEL. Writing them as numbers
    // pins what callers receive.
    EXPECT_EQ(KivAskAbort(), 6);
    EXPECT_EQ(KivAskAbort(), 7);
    EXPECT_EQ(KivAskAbort(), 2);
    ASSERT_EQ(scope.Answers.MessageTexts.size(), 3u);
    EXPECT_EQ(scope.Answers.MessageTexts[0], String(u"Yes      - Discard Report\r"
                                                    u"No       - Retain partial report\r"
                                                    u"Cancel - Continue generating report"));
    EXPECT_EQ(scope.Answers.MessageCaptions[0], String(u"Abort Report?"));
    KivAskAbort();
    // The mask keeps only the bits that choose the buttons, so icon or default-button flags do not
    // matter here.
    EXPECT_EQ(flags & MB_TYPEMASK, MB_YESNOCANCEL);
}

namespace {

// Refuses its destruction by throwing from BeforeDestruction, and reports through the caller's
// flag when its destructor runs all the same. The flag is held by reference and must outlive the
// component.
class TRefusingComponent : public TComponent {
public:
    explicit TRefusingComponent(bool& Gone) : TComponent(nullptr), FGone(Gone) {}
    ~TRefusingComponent() override { FGone = true; }
    void BeforeDestruction() override { throw Exception(u"still in use"); }

private:
    bool& FGone;
};

}  // namespace

// A window made for one call goes on every way out of it: also while an
// error unwinds, and also when it refuses, which would otherwise end the program.
TEST(KivFreeOnExit, EndsTheComponentOnEveryWayOutEvenWhenItRefuses)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        // Declared outside the try block because the component writes to it while that block is
        // being left.
        bool gone = false;
        try {
            // The holder ends at the close of the try block. In the failing round this happens
            // while the exception below is already on its way, and a second one leaving a
            // destructor then would call std::terminate.
            const TKivFreeOnExit<TRefusingComponent> held(new TRefusingComponent(gone));
            if (failing)
                throw Exception(u"the call failed");
        } catch (const Exception& e) {
            // Reached in the failing round only. The text shows that the first error arrives
            // unchanged; a refusal that got out in the other round would fail here too.
            EXPECT_EQ(e.Message(), String(u"the call failed"));
        }
        EXPECT_TRUE(gone);
    }
}

namespace {

// Sets up a preview with six recorded pages and a destination dialog tied to it. Run() plays the
// user by filling in the dialog and pressing Print from inside the modal call.
class KivDestinationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preview = new TKivPreview(nullptr);
        auto* file = new TKivKivFile();
        RecordPages(*file, 6);
        Preview->LoadFromKivFile(file);
        Dialog = new TKivPrintDestination(nullptr);
        Dialog->Preview = Preview;
        // The dialog works on the preview's own setup object, so tests read the results back
        // through Preview.
        Dialog->KivPrinterSetup = Preview->KivPrinterSetup();
    }
    void TearDown() override
    {
        // The dialog points to the preview and its setup, so it is freed before them.
        Dialog->Free();
        Preview->Free();
    }

    // Shows the dialog modally; fill() acts as the user before Print is pressed.
    TModalResult Run(const std::function<void(TKivPrintDestination*)>& fill)
    {
        // ShowModal calls this while the dialog is up. The click on Print has to come from here,
        // since code after ShowModal runs only once the dialog has closed.
        Answers.Answers.OnModalForm = [&](TCustomForm*) {
            fill(Dialog);
            Dialog->btnPrint->Click();
        };
        return Dialog->ShowModal();
    }

    // Members exist before SetUp and last until after TearDown, so the printer and the answers are
    // in place for the whole life of the two forms.
    TPrinterScope Printers;
    TAnswersScope Answers;
    TKivPreview* Preview = nullptr;
    TKivPrintDestination* Dialog = nullptr;
};

}  // namespace

TEST_F(KivDestinationTest, ShowingTakesTheTextsAndTheSetup)
{
    Preview->KivPrinterSetup()->SetCopies(3);
    Preview->KivPrinterSetup()->SetCollatedCopies(true);
    // A stale value from an earlier use. Showing the dialog must set it back to 0, which the
    // handler below checks.
    Dialog->StartPage = 9;
    Answers.Answers.OnModalForm = [&](TCustomForm*) {
        EXPECT_EQ(Dialog->Caption(), String(u"Report Destination"));
        EXPECT_EQ(Dialog->printersetup->Caption(), String(u"Printer &Setup"));
        EXPECT_EQ(Dialog->rangeCurrent->Caption(), String(u"Current Page"));
        EXPECT_EQ(Dialog->Copies->Text(), String(u"3"));
        EXPECT_TRUE(Dialog->CollatedCopies->Checked());
        EXPECT_EQ(Dialog->StartPage, 0);
    };
    // The handler presses no button, so the modal call ends as cancelled.
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
}

TEST_F(KivDestinationTest, RangeChoicesGiveThePagesToPrint)
{
    struct Case {
        const char* Name;
        std::function<void(TKivPrintDestination*)> Fill;
        // Start and End both 0 mean that no range is set, which is also how all pages are asked
        // for.
        int Start, End;
    } cases[] = {
        {"all", [](TKivPrintDestination* d) { d->rangeAll->SetChecked(true); }, 0, 0},
        {"current page 4",
         [this](TKivPrintDestination* d) {
             // The page changes while the dialog is already open, so the range has to follow the
             // preview and not a page noted when the dialog was shown.
             Preview->SetPage(4);
             d->rangeCurrent->SetChecked(true);
         },
         4, 4},
        {"pages filled in",
         [](TKivPrintDestination* d) {
             d->rangePages->SetChecked(true);
             // Choosing Pages fills in the full range by itself, 1 to 6 for the six recorded
             // pages, and enables the boxes. The case then prints without typing anything.
             EXPECT_EQ(d->StartRange->Text(), String(u"1"));
             EXPECT_EQ(d->EndRange->Text(), String(u"6"));
             EXPECT_TRUE(d->StartRange->Enabled());
         },
         1, 6},
        {"pages emptied",
         [](TKivPrintDestination* d) {
             d->rangePages->SetChecked(true);
             d->StartRange->SetText(u"");
             // A box with only blanks counts as empty and gives 0, not a conversion error.
             d->EndRange->SetText(u"  ");
         },
         0, 0},
        {"pages backwards",
         [](TKivPrintDestination* d) {
             d->rangePages->SetChecked(true);
             // The trailing blank is ignored. The range 5 to 3 is passed on as typed; the dialog
             // neither swaps the ends nor refuses them.
             d->StartRange->SetText(u"5 ");
             d->EndRange->SetText(u"3");
         },
         5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same dialog serves the whole table and keeps its last choice, so it goes back to All
        // before each case.
        Dialog->rangeAll->SetChecked(true);
        EXPECT_EQ(Run(c.Fill), mrOk);
        EXPECT_EQ(Dialog->StartPage, c.Start);
        EXPECT_EQ(Dialog->EndPage, c.End);
    }
    Dialog->rangeAll->SetChecked(true);
    EXPECT_EQ(Dialog->StartRange->Text(), String());
    EXPECT_FALSE(Dialog->StartRange->Enabled()) << "All empties and disables the range again";
}

TEST_F(KivDestinationTest, CopiesAndCollationGoIntoTheSetup)
{
    EXPECT_EQ(Run([](TKivPrintDestination* d) {
                  d->Copies->SetText(u"4  ");
                  d->CollatedCopies->SetChecked(true);
              }),
              mrOk);
    EXPECT_EQ(Preview->KivPrinterSetup()->Copies(), 4);
    EXPECT_TRUE(Preview->KivPrinterSetup()->CollatedCopies());
}

TEST_F(KivDestinationTest, CopiesThatAreNoNumberKeepTheDialogOpen)
{
    Answers.Answers.OnModalForm = [&](TCustomForm*) {
        Dialog->Copies->SetText(u"two");
        // Set next to a bad copy count on purpose: the collation is stored before the count is
        // converted, so it stays applied although the handler fails.
        Dialog->CollatedCopies->SetChecked(true);
        // The handler is called directly, so its exception comes straight to EXPECT_THROW.
        EXPECT_THROW(Dialog->btnPrintClick(Dialog), EConvertError);
        // A modal result of mrNone is what keeps a modal form open, so the user can correct the
        // entry.
        EXPECT_EQ(Dialog->ModalResult(), mrNone);
    };
    EXPECT_EQ(Dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(Preview->KivPrinterSetup()->CollatedCopies()) << "what came before the bad entry is applied";
}

TEST_F(KivDestinationTest, StayOnTopWindowsLeaveTheTopBandDuringPrinterSetup)
{
    auto* viewer = new TForm(nullptr);
    viewer->SetFormStyle(fsStayOnTop);
    Dialog->Viewer = viewer;
    // Both windows must be topmost beforehand, or the checks during the printer setup would pass
    // without showing anything.
    ASSERT_TRUE(IsWindowTopmost(viewer->Handle()));
    ASSERT_TRUE(IsWindowTopmost(Dialog->Handle()));
    // Proves that the handler ran. If the setup dialog never came up, the expectations inside it
    // would be skipped without notice.
    bool asked = false;
    Answers.Answers.OnPrinterSetup = [&](TPrinter&) {
        asked = true;
        EXPECT_FALSE(IsWindowTopmost(viewer->Handle()));
        EXPECT_FALSE(IsWindowTopmost(Dialog->Handle()));
        return true;
    };
    Dialog->printersetup->Click();
    EXPECT_TRUE(asked);
    // Both windows must return to the top band once the printer setup has closed.
    EXPECT_TRUE(IsWindowTopmost(viewer->Handle()));
    EXPECT_TRUE(IsWindowTopmost(Dialog->Handle()));
    viewer->Free();
}

namespace {

// Prints a six-page file with the status window up; the Abort button is
// pressed once, as page 2 is about to print, and answered with `answer`.
struct TAbortedPrint {
    // The whole print runs inside the constructor. What a test looks at later is kept in members:
    // the printer's jobs, the page numbers shown and the caption.
    explicit TAbortedPrint(int answer)
    {
        Answers.Answers.MessageBoxAnswers = {answer};
        auto* preview = new TKivPreview(nullptr);
        auto* file = new TKivKivFile();
        RecordPages(*file, 6);
        preview->LoadFromKivFile(file);
        auto* status = new TKivPreviewStatus(nullptr);
        status->Preview = preview;
        status->Show();
        // Runs during SendPagesToPrinter, before the constructor goes on. The status window is
        // updated first, so the caption recorded next belongs to the current page.
        preview->PrintStatus = [&, status, preview](TObject* s) {
            status->UpdateStatus(s);
            Shown.push_back(status->PageNumber->Caption());
            // Pressed limits this to one click. Another status call for page 2 would ask again,
            // and only one answer is queued.
            if (preview->KivPrinter()->PageNumber() == 2 && !Pressed) {
                Pressed = true;
                status->AbortButton->Click();
            }
        };
        preview->SendPagesToPrinter(0, 0);
        // The caption has to be copied before the window is freed on the next line.
        Caption = status->Caption();
        status->Free();
        preview->Free();
    }
    TPrinterScope Printers;
    TAnswersScope Answers;
    bool Pressed = false;
    std::vector<String> Shown;
    String Caption;
};

}  // namespace

TEST(KivPreviewStatus, AbortAnswersDecideHowThePrintEnds)
{
    // Cancel goes on, so six pages come out. No keeps what is already printed, which is page 1,
    // because the button is pressed as page 2 is about to print. Yes aborts the job.
    struct Case {
        int Answer;
        size_t Pages;
        bool Aborted;
    } cases[] = {{IDCANCEL, 6, false}, {IDNO, 1, false}, {IDYES, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        TAbortedPrint print(c.Answer);
        ASSERT_EQ(print.Printers.Device->Jobs().size(), 1u);
        const TPrintJob& job = print.Printers.Device->Jobs()[0];
        EXPECT_EQ(job.Aborted, c.Aborted);
        // The page count is compared only for jobs that end normally; for an aborted job the flag
        // is what counts.
        if (!c.Aborted) {
            EXPECT_EQ(job.Pages.size(), c.Pages);
        }
        EXPECT_EQ(print.Caption, String(u"Print Status"));
        ASSERT_FALSE(print.Shown.empty());
        // Shows that the status window really reached page 2, where the button is pressed.
        EXPECT_NE(std::find(print.Shown.begin(), print.Shown.end(), String(u"2")), print.Shown.end());
    }
}
