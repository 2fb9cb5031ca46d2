// The destination question, the status window of a pass and the report button.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "output/KivStartup.h"
#include "platform/controls/Application.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/Printers.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekPrompt.h"
#include "report/VekReport.h"

namespace {

// Widens byte by byte, which is right for ASCII text. A path with other characters in UTF-8 would
// not come through as itself.
String S(const std::string& s) { return String(s.begin(), s.end()); }

class PromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KivOutputStartup();
        TPrinterConfig config;
        // Without CUPS the printers of the machine play no part, and the PDF printer is there on
        // any of them.
        config.CupsEnabled = false;
        config.DefaultPrinter = u"PDF";
        config.PdfFolder = S(std::filesystem::temp_directory_path().string());
        Config = std::make_unique<TPrinterConfigOverride>(config);
        Application()->SetAnswerProvider(&Answers);
        // Report and page have no owner here, so TearDown has to free both by hand.
        Report = new TVekReport(nullptr);
        Page = new TVekGrouppage(nullptr);
        Page->SetParent(Report);
    }

    void TearDown() override
    {
        // Windows that asked to be released go first, while the report and the page they may point
        // to still exist.
        Application()->ProcessMessages();
        Page->Free();
        Report->Free();
        // Answers is a member of the fixture, so the Application must not keep its address beyond
        // the test.
        Application()->SetAnswerProvider(nullptr);
        Config.reset();
    }

    TVekPageSetup* Setup() const { return Page->PageSetup(); }

    // Shows the destination question; Fill acts on the dialog as a user would.
    TModalResult Ask(const std::function<void(TVekReportDestination*)>& Fill)
    {
        // Holds Fill by reference, so the handler is good only while Ask is running. Other modal
        // forms are left alone.
        Answers.OnModalForm = [&](TCustomForm* form) {
            if (auto* dialog = dynamic_cast<TVekReportDestination*>(form))
                Fill(dialog);
        };
        auto* dialog = new TVekReportDestination(Application());
        // The dialog reads its starting state from this setup and writes the confirmed choice back
        // to it, so it has to be set before ShowModal.
        dialog->PageSetup = Setup();
        // The result is taken before the dialog is freed.
        const TModalResult result = dialog->ShowModal();
        dialog->Free();
        return result;
    }

    TScriptedAnswers Answers;
    std::unique_ptr<TPrinterConfigOverride> Config;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
};

TEST_F(PromptTest, AFileDestinationShowsTheScreenAndConfirmingChoosesIt)
{
    // The question opens on the screen choice for a file destination, so confirming without a
    // change turns destFile into destScreen.
    Setup()->SetDestination(destFile);
    bool screenChecked = false;
    EXPECT_EQ(Ask([&](TVekReportDestination* d) {
                  screenChecked = d->goScreen->Checked();
                  d->btnPrint->Click();
              }),
              mrOk);
    EXPECT_TRUE(screenChecked);
    EXPECT_EQ(Setup()->Destination(), destScreen);
}

TEST_F(PromptTest, PagesWithEmptyEditsPrintTheWholeReport)
{
    Ask([](TVekReportDestination* d) {
        d->rangePages->SetChecked(true);
        d->rangePagesClick(d->rangePages);
        // Both edits are emptied although Pages is chosen. Empty counts as 0, and a range from 0
        // to 0 is the whole report, so this must not raise a conversion error.
        d->StartRange->SetText(u"");
        d->EndRange->SetText(u"");
        d->btnPrint->Click();
    });
    EXPECT_EQ(Setup()->RangeStart(), 0);
    EXPECT_EQ(Setup()->RangeEnd(), 0);
}

TEST_F(PromptTest, AStoredRangeOpensWithPagesChecked)
{
    // A start other than 0 is enough to open with Pages checked. The end of 0 is then shown as "0"
    // and not as an empty edit.
    Setup()->SetRangeStart(2);
    Setup()->SetRangeEnd(0);
    bool pages = false;
    String from, to;
    Ask([&](TVekReportDestination* d) {
        pages = d->rangePages->Checked();
        from = d->StartRange->Text();
        to = d->EndRange->Text();
    });
    EXPECT_TRUE(pages);
    EXPECT_EQ(from, u"2");
    EXPECT_EQ(to, u"0");
}

TEST_F(PromptTest, ConfirmingTakesPrinterRangeCopiesAndCollation)
{
    Ask([](TVekReportDestination* d) {
        d->goPrinter->SetChecked(true);
        d->rangePages->SetChecked(true);
        d->rangePagesClick(d->rangePages);
        // The trailing blank is intended: "3 " has to be read as 3.
        d->StartRange->SetText(u"3 ");
        d->EndRange->SetText(u"5");
        d->Copies->SetText(u"2");
        d->CollatedCopies->SetChecked(false);
        d->btnPrint->Click();
    });
    EXPECT_EQ(Setup()->Destination(), destPrinter);
    EXPECT_EQ(Setup()->RangeStart(), 3);
    EXPECT_EQ(Setup()->RangeEnd(), 5);
    EXPECT_EQ(Setup()->Copies(), 2);
    EXPECT_FALSE(Setup()->CollatedCopies());
}

TEST_F(PromptTest, ANumberThatDoesNotParseKeepsTheDialogAndThePageSetup)
{
    // A value that can be recognised afterwards: if the failed confirmation wrote anything to the
    // range start, it would no longer be 4.
    Setup()->SetRangeStart(4);
    TModalResult open = mrNone;
    Ask([&](TVekReportDestination* d) {
        d->StartRange->SetText(u"four");
        // The click may raise for "four". It is caught here so that the state of the dialog can be
        // read afterwards.
        try {
            d->btnPrint->Click();
        } catch (const Exception&) {
        }
        // A modal result of mrNone means that the dialog has not been closed.
        open = d->ModalResult();
    });
    EXPECT_EQ(open, mrNone);
    EXPECT_EQ(Setup()->RangeStart(), 4);
}

TEST_F(PromptTest, CancellingTheQuestionCancelsTheRun)
{
    // Cancels whichever modal form comes up, without touching its controls.
    Answers.OnModalForm = [](TCustomForm* form) { form->SetModalResult(mrCancel); };
    EXPECT_FALSE(Report->PromptPrint(Page));
}

TEST_F(PromptTest, APromptHandlerThatLeavesResultAloneCancels)
{
    int calls = 0;
    // The handler gets its result by reference. Left alone it stays false, so a handler has to
    // agree explicitly for the run to go on.
    Report->OnPromptPrint = [&](TVekPage*, bool&) { ++calls; };
    EXPECT_FALSE(Report->PromptPrint(Page));
    Report->OnPromptPrint = [&](TVekPage*, bool& result) { result = true; };
    EXPECT_TRUE(Report->PromptPrint(Page));
    // Agreeing and then raising still cancels: the exception counts for more than the result
    // already set.
    Report->OnPromptPrint = [&](TVekPage*, bool& result) {
        result = true;
        throw Exception(u"no");
    };
    EXPECT_FALSE(Report->PromptPrint(Page));
    // The counting handler ran for the first question alone; each assignment replaces the handler
    // before it.
    EXPECT_EQ(calls, 1);
}

// One answer to the abort question and the two flags it leads to: cancelJob is read from the
// report, abortPrinting from the page.
struct AbortCase {
    const char* name;
    int answer;
    bool cancelJob;
    bool abortPrinting;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class StatusAbortTest : public PromptTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(StatusAbortTest, TheAbortQuestionDecidesWhatHappensToTheReport)
{
    // The answer is laid in before the click, because the handler puts its question while it runs.
    Answers.MessageBoxAnswers = {GetParam().answer};
    auto* status = new TFormPrintStatus(Application());
    status->Report = Report;
    status->abortbuttonClick(status->Abortbutton);
    EXPECT_EQ(Report->CancelPrintJob(), GetParam().cancelJob);
    EXPECT_EQ(Page->AbortPrinting(), GetParam().abortPrinting);
    status->Free();
}

// Yes sets both flags, No stops the page but leaves the job to be delivered, and Cancel sets
// neither, so the pass continues.
INSTANTIATE_TEST_SUITE_P(Answers, StatusAbortTest,
                         ::testing::Values(AbortCase{"YesDiscards", IDYES, true, true},
                                           AbortCase{"NoKeepsWhatPrinted", IDNO, false, true},
                                           AbortCase{"CancelGoesOn", IDCANCEL, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromptTest, TheStatusWindowsCloseBoxAsksInsteadOfClosing)
{
    // Cancel means that the report goes on, so the window has to stay.
    Answers.MessageBoxAnswers = {IDCANCEL};
    auto* status = new TFormPrintStatus(Application());
    status->Report = Report;
    status->Show();
    status->Close();
    // Gives a delayed release the chance to happen; without this the window would still look open
    // even if Close had begun to take it down.
    Application()->ProcessMessages();
    EXPECT_TRUE(status->Visible());
    EXPECT_EQ(Answers.MessageTexts.size(), 1u);
    status->Free();
}

TEST_F(PromptTest, TheStatusWindowFollowsThePassAndGoesAfterItsEnd)
{
    auto* status = new TFormPrintStatus(Application());
    status->Report = Report;
    status->Show();
    Page->SetPageNumber(7);
    Page->SetPercentDone(41.6f);
    status->UpdateStatus(Page, vsGenerating);
    EXPECT_EQ(status->lbWait->Caption(), u"Generating, Please Wait ...");
    EXPECT_EQ(status->pagenumber->Caption(), u"7");
    // The meter takes whole numbers, and 41.6 is rounded to 42, not cut to 41.
    EXPECT_EQ(status->LoadMeter->Progress(), 42);
    status->UpdateStatus(Page, vsPrinting);
    EXPECT_EQ(status->lbWait->Caption(), u"Printing, Please Wait...");

    // The end comes from inside the page's own status call: the window must
    // still be whole when that call returns, and gone once messages ran.
    int before = Application()->ComponentCount();
    // Routes the status through the page, so that the end reaches the window from inside a handler
    // that the page owns.
    Page->OnUpdateStatus = [status](TVekPage* p, TVekStatus s) { status->UpdateStatus(p, s); };
    Page->OnUpdateStatus(Page, vsEnd);
    EXPECT_TRUE(status->IsClosing());
    // The window takes its handler off the page when it closes. Otherwise the page's next status
    // call would reach a freed window.
    EXPECT_FALSE(Page->OnUpdateStatus);
    Application()->ProcessMessages();
    // The count was taken with the window still present, so exactly one component has to be gone.
    EXPECT_EQ(Application()->ComponentCount(), before - 1);
}

TEST_F(PromptTest, AReportButtonRefusesReportComponentsAsParent)
{
    auto* button = new TVekReportButton(nullptr);
    // Neither a report nor a page may hold the button. Both attempts raise EAbort, and the button
    // is left without a parent.
    EXPECT_THROW(button->SetParent(Report), EAbort);
    EXPECT_THROW(button->SetParent(Page), EAbort);
    EXPECT_EQ(button->Parent(), nullptr);
    button->Free();
}

TEST_F(PromptTest, AReportButtonWhoseBeforeRunRaisesDoesNotRunButStillClicks)
{
    auto* button = new TVekReportButton(nullptr);
    button->SetReport(Report);
    // These three settings differ from a plain run, so the checks at the end can tell that the
    // button carried them over to the report and its page.
    button->SetDestination(bdPrinter);
    button->SetPrompt(bpNoPrompt);
    button->SetDataRange(brSingleRecord);
    int clicks = 0;
    TObject* seen = nullptr;
    button->OnClick = [&](TObject*) { ++clicks; };
    // The handler receives the page setup, not the button, which lets it adjust the run before it
    // starts.
    button->OnBeforeRun = [&](TObject* setup) {
        seen = setup;
        throw Exception(u"not now");
    };
    // The exception from the handler must stop the run but not leave Click, and OnClick still has
    // to be called.
    button->Click();
    EXPECT_EQ(seen, Setup());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Report->Printing());
    // The overrides stay on the report.
    EXPECT_EQ(Setup()->Destination(), destPrinter);
    EXPECT_FALSE(Report->Prompt());
    EXPECT_EQ(Page->DataRange(), drSingleRecord);
    button->Free();
}

TEST_F(PromptTest, AReportButtonForgetsAFreedReport)
{
    auto* button = new TVekReportButton(nullptr);
    // Button and report have no common owner, so the button has to learn of the report's end
    // through its own link to it.
    auto* other = new TVekReport(nullptr);
    button->SetReport(other);
    other->Free();
    EXPECT_EQ(button->Report(), nullptr);
    button->Free();
}

}  // namespace
