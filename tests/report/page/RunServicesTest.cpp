// The services around a pass: the document, the page file under
// KivFileName, the screen preview (modal and not), abort from the viewer,
// delivery to a printer and status reporting.
#include "PageFixture.h"

#include "output/KivFilePrinter.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/printers/TestPrinter.h"
#include "platform/rtl/Exceptions.h"

namespace pagetest {
namespace {

using RunServicesTest = PageTest;

TEST_F(RunServicesTest, AFileDestinationWritesThePagesUnderKivFileNameWithDescription)
{
    MakeReport(10);
    const String name = InFolder("report.kiv");
    Page->SetKivFileName(name);
    Page->SetDescription(u"Sales by month");
    // This setting decides the delivery; the job itself records into a page file for the other
    // destinations too.
    Page->PageSetup()->SetDestination(destFile);
    RunPass();
    EXPECT_TRUE(Viewers().empty());
    // Ten details at seven to a page make two pages, with seven and three records.
    EXPECT_EQ(Page->PageCount(), 2);

    // Reads the file back from disk, so the check covers what was saved and not what the job held
    // in memory.
    TKivKivFile file;
    file.LoadFromFile(name);
    EXPECT_EQ(file.Pages().Count(), 2);
    EXPECT_EQ(U8(file.KivFileHeader.GetDescription()), "Sales by month");
}

TEST_F(RunServicesTest, AFileDestinationWithoutAFileNameIsAnErrorAndWritesNothing)
{
    MakeReport(3);
    Page->PageSetup()->SetDestination(destFile);
    // The steps of RunPass are written out here because BeginDoc is expected to throw and its
    // message is examined.
    Job = std::make_unique<TKivOutput>();
    Job->SetDestination(kdKivFile);
    Page->SetPrintTo(Job.get());
    Page->PageStart();
    ASSERT_TRUE(Page->InitReport());
    try {
        Page->BeginDoc();
        FAIL() << "the document began";
    } catch (const Exception& e) {
        EXPECT_NE(U8(e.Message()).find("KivFileName"), std::string::npos);
    }
    // The failure has to come before a page file is attached to the job.
    EXPECT_EQ(Job->KivFile(), nullptr);
    // PageStart and InitReport did succeed, so their counterparts still have to run, and the page
    // must let go of the job.
    Page->PageEnd();
    Page->UnInitReport();
    Page->SetPrintTo(nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(Folder));
}

TEST_F(RunServicesTest, ANonModalViewerShowsThePagesWhileTheyAreMadeAndKeepsThem)
{
    MakeReport(10);
    Page->PageSetup()->SetDestination(destScreen);
    Page->PageSetup()->PreviewSettings()->SetModalPreview(mpNonModal);
    // Overwritten at each step that finds a viewer, so the value checked afterwards is that of the
    // last such step.
    bool visibleWhileGenerating = false;
    RunPass([&] {
        if (TKivViewer* viewer = Page->KivViewer())
            visibleWhileGenerating = viewer->Visible() && viewer->Generating();
    });
    EXPECT_TRUE(visibleWhileGenerating);
    ASSERT_EQ(Viewers().size(), 1u);
    TKivViewer* viewer = Viewers().front();
    // The page gives up its pointer at the end of the pass, while the viewer stays open under the
    // Application. That is why it is looked up through Viewers.
    EXPECT_EQ(Page->KivViewer(), nullptr);
    EXPECT_FALSE(viewer->Generating());
    TKivFile* shown = viewer->CurrentPreview->Filer()->KivFile();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Pages().Count(), 2);
    // The viewer owns the file now: the job has let go of it.
    EXPECT_EQ(Job->KivFile(), nullptr);
}

TEST_F(RunServicesTest, AModalViewerIsHiddenWhileGeneratingAndShownModallyAtTheEnd)
{
    MakeReport(10);
    Page->PageSetup()->SetDestination(destScreen);
    Page->PageSetup()->PreviewSettings()->SetModalPreview(mpModal);
    TScriptedAnswers answers;
    // Starts at -1 to tell a viewer that was not shown modally from one shown with no pages.
    int pagesShown = -1;
    answers.OnModalForm = [&pagesShown](TCustomForm* form) {
        if (auto* viewer = dynamic_cast<TKivViewer*>(form))
            if (TKivFile* file = viewer->CurrentPreview->Filer()->KivFile())
                pagesShown = file->Pages().Count();
        // Gives the form a result, which is what ends a modal form.
        form->SetModalResult(mrOk);
    };
    Application()->SetAnswerProvider(&answers);
    bool hiddenWhileGenerating = true;
    RunPass([&] {
        // Accumulates over the steps, so a viewer that becomes visible even once fails the test.
        if (TKivViewer* viewer = Page->KivViewer())
            hiddenWhileGenerating = hiddenWhileGenerating && !viewer->Visible();
    });
    // The provider is a local object, so the Application has to forget it before the test returns.
    Application()->SetAnswerProvider(nullptr);
    EXPECT_TRUE(hiddenWhileGenerating);
    EXPECT_EQ(answers.ModalForms, (std::vector<String>{u"TKivViewer"}));
    EXPECT_EQ(pagesShown, 2);
    // Freed after it was shown.
    Application()->ProcessMessages();
    EXPECT_TRUE(Viewers().empty());
}

TEST_F(RunServicesTest, AbortingInTheViewerStopsGenerationAndKeepsThePagesSoFar)
{
    MakeReport(30);
    Page->PageSetup()->SetDestination(destScreen);
    Page->PageSetup()->PreviewSettings()->SetModalPreview(mpNonModal);
    int steps = 0;
    RunPass([&] {
        // Aborts once, at the tenth step, by calling the viewer's own event as its abort control
        // would.
        if (++steps == 10)
            if (TKivViewer* viewer = Page->KivViewer())
                viewer->OnAbort(viewer);
    });
    EXPECT_TRUE(Page->AbortPrinting());
    // The pass may finish the step in progress and make one more, but must then stop, far short of
    // the 30 records.
    EXPECT_LE(steps, 11);
    ASSERT_EQ(Viewers().size(), 1u);
    TKivViewer* viewer = Viewers().front();
    EXPECT_FALSE(viewer->Generating());
    TKivFile* shown = viewer->CurrentPreview->Filer()->KivFile();
    ASSERT_NE(shown, nullptr);
    // Ten details made two pages.
    EXPECT_EQ(shown->Pages().Count(), 2);
    // The job is switched away from recording, so that nothing is added to the pages the viewer
    // already shows.
    EXPECT_EQ(Job->Destination(), kdNoWhere);
}

// The handler is called once for the whole document, and with it in place no viewer is left under
// the Application.
TEST_F(RunServicesTest, OnPreviewReplacesTheViewer)
{
    MakeReport(3);
    Page->PageSetup()->SetDestination(destScreen);
    int calls = 0;
    Page->OnPreview = TNotifyEvent([&calls](TObject*) { ++calls; }, u"Preview");
    RunPass();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Viewers().empty());
}

TEST_F(RunServicesTest, APrinterDestinationSendsTheRecordedPagesWithStatus)
{
    auto printer = std::make_shared<TTestPrinter>(u"PageTestPrinter");
    // The printer has to be registered before its index is looked up, because IndexOf searches the
    // list of known printers.
    PrinterRegistry().AddTestPrinter(printer);
    Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PageTestPrinter"));
    MakeReport(10);
    Page->PageSetup()->SetDestination(destPrinter);
    std::vector<TVekStatus> statuses;
    Page->OnUpdateStatus = TVekOnUpdateStatus([&statuses](TVekPage*, TVekStatus s) { statuses.push_back(s); },
                                              u"Status");
    RunPass();
    ASSERT_EQ(printer->Jobs().size(), 1u);
    EXPECT_EQ(printer->Jobs().front().Pages.size(), 2u);
    // Begin and end must enclose the other reports; between them it is enough that printing was
    // reported at some point.
    EXPECT_EQ(statuses.front(), vsBegin);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), vsPrinting), statuses.end());
    EXPECT_EQ(statuses.back(), vsEnd);
    EXPECT_EQ(Job->KivFile(), nullptr);
    // Selects the PDF printer again before the test printer is removed, so that later tests do not
    // start with an index meant for a printer that is gone.
    Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PDF"));
    PrinterRegistry().RemoveTestPrinters();
}

TEST_F(RunServicesTest, AFailingStatusHandlerIsShownAndGenerationGoesOn)
{
    MakeReport(3);
    Page->PageSetup()->SetDestination(destScreen);
    // An empty preview handler keeps a viewer from being opened; this test is about the status
    // calls alone.
    Page->OnPreview = TNotifyEvent([](TObject*) {}, u"Preview");
    Page->OnUpdateStatus =
        TVekOnUpdateStatus([](TVekPage*, TVekStatus s) {
            // Fails at the first status and lets the later ones pass, so the pass must get through
            // its start without that call.
            if (s == vsBegin)
                throw Exception(u"status failed");
        },
                           u"Status");
    RunPass();
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    // The exception was raised without a full stop; one is added when it is shown.
    EXPECT_EQ(U8(Application()->ShownExceptions()[0]), "status failed.");
    EXPECT_EQ(Page->PageCount(), 1);
}

}  // namespace
}  // namespace pagetest
