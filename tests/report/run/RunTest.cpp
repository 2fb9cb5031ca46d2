// Whole runs through TVekReport::Run: passes, destinations, the prompt, the
// status window, refusals and clean-up, checked through the page file a run
// records.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../ReportTestSupport.h"
#include "output/KivFile.h"
#include "output/KivFileFormat.h"
#include "output/KivFileRecord.h"
#include "output/KivStartup.h"
#include "output/KivView.h"
#include "platform/controls/Application.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/printers/TestPrinter.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"
#include "report/VekPrompt.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace {

// Each char is widened on its own, so only ASCII text survives the trip; U narrows the same way.
// The names and captions passed through them here are plain ASCII.
String S(const std::string& s) { return String(s.begin(), s.end()); }
std::string U(const String& s) { return std::string(s.begin(), s.end()); }

// The texts drawn on each page of a page file.
std::vector<std::vector<String>> PageTexts(const String& fileName)
{
    // The saved file is loaded into an object of its own, so the tests compare what reached the
    // disk and not what the report still holds in memory.
    TKivKivFile file;
    file.LoadFromFile(fileName);
    std::vector<std::vector<String>> pages;
    for (int p = 0; p < file.Pages().Count(); ++p) {
        std::vector<String> texts;
        // Reading records moves the shared stream, so each page has to seek to its own recorded
        // offset first.
        file.Stream()->SetPosition(file.Page(p)->Pos);
        TKivRecord r;
        // The page ends at its end record, at a record of unknown kind or when no record can be
        // read, so a damaged page yields the texts found up to that point.
        while (KivReadRecord(file, r)) {
            if (r.Id == krTextout || r.Id == krExtTextout)
                texts.push_back(r.Id == krTextout ? r.Text : String(r.AnsiText.begin(), r.AnsiText.end()));
            if (!r.Known || r.Id == krEndPage)
                break;
        }
        // A page without text still adds an empty entry, which keeps the size of the result equal
        // to the page count.
        pages.push_back(texts);
    }
    return pages;
}

// Each test starts from a one-page report over an unopened, empty data set. The detail band
// repeats a label bound to the Name field, and a test adds rows and changes settings before it
// calls Run.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VekReportStartup();
        Folder = reporttest::MakeScratchFolder("kivrun");
        ASSERT_FALSE(Folder.empty());
        // The printer configuration has to be in place before the PDF printer is looked up by name
        // on the next line.
        Config = reporttest::PdfPrintersInto(Folder);
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PDF"));
        Application()->SetAnswerProvider(&Answers);
        Application()->ClearShownExceptions();

        // Report, page, bands, variable and data set all get this one owner, so TearDown releases
        // them with a single Free.
        Owner = new TComponent(nullptr);
        Data = new TMemoryDataSet(Owner);
        Data->FieldDefs().Add(u"Name", ftString, 20);
        Data->FieldDefs().Add(u"City", ftString, 20);
        Source = new TDataSource(Owner);
        Source->SetDataSet(Data);

        Report = new TVekReport(Owner);
        // With the prompt and the status window both off a run needs no answers; the tests about
        // either one switch it back on.
        Report->SetPrompt(false);
        Report->SetSuppressStatus(true);
        Page = new TVekGrouppage(Owner);
        Page->SetParent(Report);
        Page->PageSetup()->SetDestination(destFile);
        Page->SetKivFileName(InFolder("run.kiv"));
        Page->SetDataSource(Source);
        Page->SetHead(Band(u"Head", 0));
        Page->SetPageHead(Band(u"PageHead", 30));
        Page->SetDetail(Band(u"Detail", 20));
        Page->SetPageFoot(Band(u"PageFoot", 30));
        Page->SetFoot(Band(u"Foot", 0));
        // A visible report header keeps a page of its own, even when empty.
        Page->Head()->SetVisible(false);
        Page->Foot()->SetVisible(false);

        Name = new TVekDBVar(Owner);
        Name->SetName(u"NameVar");
        Name->SetParent(Page);
        Name->SetDataSource(Source);
        Name->SetDataField(u"Name");
        // Sharing the detail band's level makes the variable take a new value for each detail
        // record. Without it the label could not follow the rows.
        Name->SetUpdateLevel(Page->Detail()->Updatelevel());
        auto* label = new TVekvarlabel(Owner);
        label->SetName(u"NameLabel");
        label->SetParent(Page->Detail());
        label->SetVariable(Name);
        label->SetBounds(10, 0, 200, 18);
        Text(Page->PageHead(), u"Title", u"Customer list");
    }

    void TearDown() override
    {
        // Pending messages are handled while the components still exist, since the loop and the
        // Free below take them away.
        Application()->ProcessMessages();
        // Freeing a viewer takes it out of the application's component list, so the loop runs
        // backwards to keep the remaining indexes valid.
        for (int i = Application()->ComponentCount() - 1; i >= 0; --i)
            if (auto* viewer = dynamic_cast<TKivViewer*>(Application()->Components(i)))
                viewer->Free();
        Owner->Free();
        // Answers is a member of the fixture, so the application must let go of its address before
        // the fixture is destroyed.
        Application()->SetAnswerProvider(nullptr);
        if (Printer()->Printing())
            Printer()->Abort();
        PrinterRegistry().RemoveTestPrinters();
        // The printer override was set up to write into Folder, so it ends before that folder is
        // deleted.
        Config.reset();
        reporttest::RemoveScratchFolder(Folder);
    }

    TVekBand* Band(const String& name, int height)
    {
        TVekBand* band = reporttest::NewLevelledBand(Owner, Page, name);
        band->SetHeight(height);
        return band;
    }

    TVekTextLabel* Text(TVekBand* band, const String& name, const String& caption)
    {
        auto* label = new TVekTextLabel(Owner);
        label->SetName(name);
        label->SetParent(band);
        label->SetCaption(caption);
        label->SetBounds(10, 0, 300, 18);
        return label;
    }

    // Rows are numbered from 1 and appended while the data set is closed. AddRows(3) gives
    // Customer 1 to Customer 3.
    void AddRows(int n)
    {
        for (int i = 1; i <= n; ++i)
            Data->AppendRecord({TVariant(S("Customer " + std::to_string(i))), TVariant(String(u"Oslo"))});
    }

    String InFolder(const std::string& name) const { return S((std::filesystem::path(Folder) / name).string()); }

    std::string Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
    TScriptedAnswers Answers;
    TComponent* Owner = nullptr;
    TMemoryDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
    TVekDBVar* Name = nullptr;
};

TEST_F(RunTest, ARunToAFileRecordsEveryRecordUnderThePageHeader)
{
    AddRows(3);
    Report->Run();
    EXPECT_FALSE(Report->Printing());
    auto pages = PageTexts(Page->KivFileName());
    ASSERT_EQ(pages.size(), 1u);
    // The title is drawn once by the page header, then one text per detail row in data order. The
    // empty page footer contributes nothing.
    EXPECT_EQ(pages[0], (std::vector<String>{u"Customer list", u"Customer 1", u"Customer 2", u"Customer 3"}));
    // The data set the run opened is closed again.
    EXPECT_FALSE(Data->Active());
}

TEST_F(RunTest, ManyRecordsBreakPagesAndEveryPageHasItsHeader)
{
    // 120 details of height 20 need 2400 units, which is meant to be more than one page can take.
    AddRows(120);
    Report->Run();
    auto pages = PageTexts(Page->KivFileName());
    ASSERT_GT(pages.size(), 1u);
    int details = 0;
    for (const auto& texts : pages) {
        // An empty page stops the test here, because front() below needs at least one text.
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), u"Customer list");
        // One text per page is the header's title, so the rest are details. Their sum over the
        // pages shows that no record is lost or repeated at a page break.
        details += static_cast<int>(texts.size()) - 1;
    }
    EXPECT_EQ(details, 120);
}

TEST_F(RunTest, APageCountOfTwoPassesIsKnownOnTheSecond)
{
    AddRows(120);
    Page->SetTwoPass(true);
    std::vector<int> counts;
    // The handler fires once per pass, so counts[0] is the total found by the first pass and
    // counts[1] the total at the end of the second.
    Report->OnAfterPrint = [&](TVekReport*) { counts.push_back(Page->PageCount()); };
    Report->Run();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[0], 1);
    EXPECT_EQ(counts[1], counts[0]);
    // The file holds one pass worth of pages; had both passes been recorded, it would hold twice
    // counts[0].
    EXPECT_EQ(static_cast<int>(PageTexts(Page->KivFileName()).size()), counts[0]);
}

TEST_F(RunTest, ACancelledQuestionPrintsNothingAndLeavesThePageSetup)
{
    AddRows(3);
    Report->SetPrompt(true);
    // A start page of 2 serves as a marker: if the cancelled run reset or rewrote the page setup,
    // the value checked below would differ.
    Page->PageSetup()->SetRangeStart(2);
    // The scripted provider answers the modal prompt by closing it with mrCancel, so no user is
    // needed.
    Answers.OnModalForm = [](TCustomForm* form) { form->SetModalResult(mrCancel); };
    Report->Run();
    EXPECT_FALSE(Report->Printing());
    EXPECT_FALSE(std::filesystem::exists(U(Page->KivFileName())));
    EXPECT_EQ(Page->PageSetup()->RangeStart(), 2);
    EXPECT_EQ(Page->PageSetup()->Destination(), destFile);
    EXPECT_TRUE(Application()->ShownExceptions().empty());
}

TEST_F(RunTest, ARichTextReportRunsOnePassEvenWithTwoPass)
{
    AddRows(3);
    Page->SetTwoPass(true);
    Page->SetOutputType(otRichText);
    Page->SetRtfFile(InFolder("run.rtf"));
    int passes = 0;
    Report->OnBeforePrint = [&](TVekReport*) { ++passes; };
    Report->Run();
    // Two passes are asked for above, yet OnBeforePrint counts one: the rich text output type
    // overrides the setting.
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(std::filesystem::exists(U(Page->RtfFile())));
}

TEST_F(RunTest, ARefusedPreparationIsShownAndRunsNoPass)
{
    AddRows(3);
    int passes = 0;
    Report->OnBeforePrint = [&](TVekReport*) { ++passes; };
    // An open document keeps the printer busy, which makes the preparation fail before
    // OnBeforePrint can fire.
    Printer()->BeginDoc();
    // The refusal does not leave Run as an exception. It ends up in the application's list of
    // shown exceptions, unlike the missing page in the next test, which throws to the caller.
    Report->Run();
    Printer()->Abort();
    EXPECT_EQ(passes, 0);
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    EXPECT_EQ(Application()->ShownExceptions()[0], u"The printer is busy, please wait.");
    EXPECT_FALSE(Report->Printing());
}

TEST_F(RunTest, AReportWithoutAPageSaysSo)
{
    auto* lonely = new TVekReport(Owner);
    lonely->SetName(u"Lonely");
    EXPECT_THROW(lonely->Run(), Exception);
    EXPECT_FALSE(lonely->Printing());
}

TEST_F(RunTest, TheStatusWindowOfAPassGoesAndTheApplicationsHandlerComesBack)
{
    AddRows(3);
    Report->SetSuppressStatus(false);
    int own = 0;
    // While the status window is in use it takes over this handler, so own has to stay 0 during
    // the run.
    Page->OnUpdateStatus = [&](TVekPage*, TVekStatus) { ++own; };
    Report->Run();
    // The window may be released through a posted message, so the queue is emptied before the
    // components are searched.
    Application()->ProcessMessages();
    for (int i = 0; i < Application()->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TFormPrintStatus*>(Application()->Components(i)), nullptr);
    EXPECT_EQ(own, 0);
    ASSERT_TRUE(Page->OnUpdateStatus);
    // Calling the handler by hand shows that the one put back is the test's own: the counter goes
    // from 0 to 1.
    Page->OnUpdateStatus(Page, vsBegin);
    EXPECT_EQ(own, 1);
}

TEST_F(RunTest, DiscardingInTheStatusWindowEndsAfterThePassAndRunsNoSecond)
{
    AddRows(120);
    Page->SetTwoPass(true);
    Report->SetSuppressStatus(false);
    // The discard button asks for confirmation, and this scripted answer agrees to it.
    Answers.MessageBoxAnswers = {IDYES};
    int passes = 0;
    Report->OnBeforePrint = [&](TVekReport*) { ++passes; };
    bool asked = false;
    Page->OnAfterDataSkip = [&](TVekPage*) {
        // The event can fire again for later records, and a second click would need a second
        // scripted answer, so the button is pressed once.
        if (asked)
            return;
        asked = true;
        auto* status = dynamic_cast<TFormPrintStatus*>(Report->StatusWin());
        ASSERT_NE(status, nullptr);
        status->abortbuttonClick(status->Abortbutton);
    };
    Report->Run();
    // The pass under way still counts, so one OnBeforePrint is seen where two passes were set. No
    // page file is left behind.
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(Report->Printing());
    EXPECT_FALSE(std::filesystem::exists(U(Page->KivFileName())));
}

TEST_F(RunTest, APrintedReportReachesThePrinterWithItsPages)
{
    AddRows(120);
    auto printer = std::make_shared<TTestPrinter>(u"Recorder");
    // The printer has to be registered before its index can be looked up by name.
    PrinterRegistry().AddTestPrinter(printer);
    Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"Recorder"));
    Page->PageSetup()->SetDestination(destPrinter);
    Report->Run();
    ASSERT_EQ(printer->Jobs().size(), 1u);
    EXPECT_GT(printer->Jobs()[0].Pages.size(), 1u);
}

TEST_F(RunTest, AScreenRunLeavesTheViewerWithThePages)
{
    AddRows(3);
    Page->PageSetup()->SetDestination(destScreen);
    Report->Run();
    TKivViewer* viewer = nullptr;
    for (int i = 0; i < Application()->ComponentCount(); ++i)
        if (auto* v = dynamic_cast<TKivViewer*>(Application()->Components(i)))
            viewer = v;
    // The viewer belongs to the application and outlives the run, while the page has already
    // dropped its pointer to it. TearDown frees it.
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->Generating());
    EXPECT_EQ(Page->KivViewer(), nullptr);
}

}  // namespace
