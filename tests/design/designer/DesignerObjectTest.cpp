// The designer object of a report opened in the form designer: its buttons
// and rulers and where they go, minimizing, the band manager it has made,
// and each button's way to its design tool.
#include "../DesignTestSupport.h"
#include "DesignerFixture.h"

#include <unistd.h>

#include <filesystem>

#include "design/KivDropLabels.h"
#include "design/VekRuler.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "report/VekCtrl.h"
#include "report/VekVar.h"

namespace designer {
namespace {

// --- The buttons -------------------------------------------------------------------------------------

struct TButtonCase {
    // Shown as the case's name in test listings, through both PrintTo and the suite's name
    // generator, so it must be unique and hold only letters, digits or underscores.
    const char* Name;
    // The key by which Button finds the control. The comparison is exact, so odd capitals such as
    // those of "Align left Edges" have to be kept.
    const char16_t* Hint;
    const char* Caption;  // empty for a glyph button
    // Top comes before Left and Height before Width, unlike SetBounds. The Overview row's 0, 291,
    // 17, 50 means top 0, left 291, 17 high and 50 wide.
    int Top, Left, Height, Width;
    // The align buttons carry 0 to 3. The left-align button shares its 0 with the buttons that
    // align nothing, so a tag alone does not tell them apart.
    int Tag;
    int GlyphSize;  // 0 for a caption button
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TButtonCase& c, std::ostream* os) { *os << c.Name; }

// Each table row runs as a test of its own, with a fresh form and report from the shared set-up.
class ButtonTest : public DesignerTest, public ::testing::WithParamInterface<TButtonCase> {};

TEST_P(ButtonTest, IsMadeOnTheReportAsItsTableSays)
{
    const TButtonCase& c = GetParam();
    TVekReport* report = DropReport(u"VekReport1");
    TSpeedButton* button = Button(report, c.Hint);
    ASSERT_NE(button, nullptr) << U8(c.Hint);
    // The report is the parent but nobody is the owner, so the button is not among the form's
    // components and has to be freed by other means than an owner.
    EXPECT_EQ(button->Owner(), nullptr);
    EXPECT_EQ(button->Parent(), report);
    EXPECT_EQ(U8(button->Caption()), c.Caption);
    EXPECT_EQ(button->Top(), c.Top);
    EXPECT_EQ(button->Left(), c.Left);
    EXPECT_EQ(button->Height(), c.Height);
    EXPECT_EQ(button->Width(), c.Width);
    EXPECT_EQ(button->Tag(), c.Tag);
    EXPECT_TRUE(button->ShowHint());
    EXPECT_EQ(U8(button->Font()->Name()), "Arial");
    EXPECT_EQ(button->Font()->Size(), 7);
    EXPECT_TRUE(static_cast<bool>(button->OnMouseUp));
    EXPECT_FALSE(static_cast<bool>(button->OnClick)) << "the buttons answer the mouse-up, not the click";
    // A glyph size of 0 doubles as the mark of a caption button, whose glyph must then be empty
    // rather than merely small.
    if (c.GlyphSize) {
        EXPECT_EQ(button->Glyph()->Width(), c.GlyphSize);
        EXPECT_EQ(button->Glyph()->Height(), c.GlyphSize);
    } else {
        EXPECT_TRUE(button->Glyph()->Empty());
    }
}

// The six big buttons stand side by side in steps of 35, from 0 to 175, and end at 210. The align
// buttons follow from 225 in steps of 17, and the two wide report buttons lie one above the other
// at 291. Moving or resizing one of them means changing its row here, and for the minimize, data
// and run buttons also the bounds in TheBigButtonsGoBackToTheirPlaces.
INSTANTIATE_TEST_SUITE_P(
    Report, ButtonTest,
    ::testing::Values(TButtonCase{"MinMax", u"Minimize/Maximize Report", "Min", 0, 0, 35, 35, 0, 0},
                      TButtonCase{"Select", u"Select GroupPage", "", 0, 35, 35, 35, 0, 24},
                      TButtonCase{"Band", u"Band Manager", "Band", 0, 70, 35, 35, 0, 0},
                      TButtonCase{"Data", u"Data Control", "Data", 0, 105, 35, 35, 0, 0},
                      TButtonCase{"Fast", u"Fast Label Placement", "Fast", 0, 140, 35, 35, 0, 0},
                      TButtonCase{"Run", u"Run Report", "Run", 0, 175, 35, 35, 0, 0},
                      TButtonCase{"Overview", u"Run Overview Report", "Overview", 0, 291, 17, 50, 0, 0},
                      TButtonCase{"Diagnostic", u"Run Diagnostic Report", "Diagnostic", 17, 291, 17, 50, 0, 0},
                      TButtonCase{"AlignLeft", u"Align left Edges", "", 0, 225, 17, 17, 0, 14},
                      TButtonCase{"AlignCentre", u"Align horizontal centers", "", 0, 242, 17, 17, 1, 14},
                      TButtonCase{"AlignRight", u"Align right edges", "", 0, 259, 17, 17, 2, 14},
                      TButtonCase{"PageCentre", u"Horizontal page center", "", 17, 242, 17, 17, 3, 14}),
    [](const ::testing::TestParamInfo<TButtonCase>& info) { return std::string(info.param.Name); });

using DesignerObjectTest = DesignerTest;

TEST_F(DesignerObjectTest, EveryReportMadeWhileDesigningGetsOneWithTwelveButtonsAndTwoRulers)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekReportDesign* design = DesignOf(report);
    ASSERT_NE(design, nullptr);
    int buttons = 0;
    // The report has other children too, its page among them, so the buttons are counted by type
    // and not by ControlCount.
    for (int i = 0; i < report->ControlCount(); ++i)
        buttons += dynamic_cast<TSpeedButton*>(report->Controls(i)) ? 1 : 0;
    EXPECT_EQ(buttons, 12);
    ASSERT_NE(design->TopRuler(), nullptr);
    ASSERT_NE(design->LeftRuler(), nullptr);
    // The two rulers are of different classes, and the casts give the list one common element
    // type.
    for (TControl* ruler : {static_cast<TControl*>(design->TopRuler()), static_cast<TControl*>(design->LeftRuler())}) {
        EXPECT_EQ(ruler->Owner(), nullptr);
        EXPECT_EQ(ruler->Parent(), report);
    }
    EXPECT_FALSE(design->TopRuler()->Vertical());
    EXPECT_EQ(design->MinMaxButton(), Button(report, u"Minimize/Maximize Report"));
    // The label tool is made on the first use of its button, not together with the designer
    // object.
    EXPECT_EQ(design->DropForm(), nullptr);
}

TEST_F(DesignerObjectTest, TheRulersLieAlongThePageAndFollowItsScrolling)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekPage* page = report->Page();
    ASSERT_NE(page, nullptr);
    TVekReportDesign* design = DesignOf(report);
    // The page got its place when the messages ran in DropReport. The buttons and rulers are
    // placed again here so that they are measured against the page as it is now.
    report->PositionButtons();
    TVekRuler* top = design->TopRuler();
    // A page with a border shifts the top ruler 2 pixels to the right, so that its zero meets the
    // inside of the border.
    const int border = page->BorderStyle() != bsNone ? 2 : 0;
    // Bounds takes left, top, width and height: the ruler is 20 high and ends where the page
    // begins.
    EXPECT_EQ(top->BoundsRect(), Bounds(page->Left() + border, page->Top() - 20, page->Width(), 20));
    TVekRulerContainer* left = design->LeftRuler();
    // The left ruler's right edge touches the page's left edge, whatever the ruler's own width is.
    EXPECT_EQ(left->Left(), page->Left() - left->Width());
    EXPECT_EQ(left->Top(), page->Top());
    EXPECT_EQ(left->Rulers().size(), 5u) << "one ruler beside each band";

    // The range is widened to three page widths before the position is set, to leave room for
    // scrolling by 100. The assertion below stops the test if the position was not taken.
    page->HorzScrollBar()->SetRange(page->Width() * 3);
    page->HorzScrollBar()->SetPosition(100);
    ASSERT_EQ(page->HorzScrollBar()->Position(), 100);
    design->RepositionButtons();
    // The ruler starts as far to the left as the page is scrolled to the right: position 100 gives
    // a start of -100.
    EXPECT_EQ(top->StartPixels(), -100);
}

TEST_F(DesignerObjectTest, TheBigButtonsGoBackToTheirPlaces)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekReportDesign* design = DesignOf(report);
    // Only the places are disturbed here. The sizes are kept, so the full bounds checked below
    // also show that repositioning leaves them at 35 by 35.
    for (TSpeedButton* button : {design->MinMaxButton(), design->RunButton(), design->DataButton()})
        button->SetBounds(300, 40, button->Width(), button->Height());
    // This one stands for the small buttons, which repositioning does not touch: its left stays at
    // 400 instead of going back to 291.
    TSpeedButton* overview = Button(report, u"Run Overview Report");
    overview->SetLeft(400);
    design->RepositionButtons();
    EXPECT_EQ(design->MinMaxButton()->BoundsRect(), Bounds(0, 0, 35, 35));
    EXPECT_EQ(design->DataButton()->BoundsRect(), Bounds(105, 0, 35, 35));
    EXPECT_EQ(design->RunButton()->BoundsRect(), Bounds(175, 0, 35, 35));
    EXPECT_EQ(overview->Left(), 400) << "the small buttons keep their places";
}

TEST_F(DesignerObjectTest, TheMinimizeButtonSaysWhatItWillDo)
{
    TVekReport* report = DropReport(u"VekReport1");
    TSpeedButton* minMax = DesignOf(report)->MinMaxButton();
    // The caption names the next action and not the present state, so a minimized report shows
    // "Max". The right button is used first and the default left one second, since both have to
    // toggle.
    Release(minMax, mbRight);
    EXPECT_TRUE(report->Minimized()) << "any mouse button";
    EXPECT_EQ(U8(minMax->Caption()), "Max");
    Release(minMax);
    EXPECT_FALSE(report->Minimized());
    EXPECT_EQ(U8(minMax->Caption()), "Min");
}

TEST_F(DesignerObjectTest, AReportLoadedWhileDesigningCaptionsItsMinimizeButton)
{
    // The fixture's form is put away in the same order as in TearDown, because the designer is
    // about to open forms made from text. Form is then set to null so that TearDown does not free
    // it a second time.
    Designer.Close();
    Form->SetDesigning(false);
    Form->Free();
    Form = nullptr;
    // The first round leaves the Minimized property out of the text altogether, so it also covers
    // the default. The second streams it as True, and the caption has to follow the loaded value
    // without a click.
    for (const bool minimized : {false, true}) {
        const String text = String(u"object Form2: TForm\n  Width = 800\n  Height = 500\n"
                                   u"  object VekReport1: TVekReport\n    Left = 10\n    Top = 10\n"
                                   u"    Width = 700\n    Height = 400\n") +
                            (minimized ? u"    Minimized = True\n" : u"") + u"  end\nend\n";
        TComponent* root = Designer.OpenFromText(text);
        // Work that the report posts while loading is done before its designer object and caption
        // are looked at.
        Application()->ProcessMessages();
        auto* report = dynamic_cast<TVekReport*>(root->FindComponent(u"VekReport1"));
        ASSERT_NE(report, nullptr);
        ASSERT_NE(DesignOf(report), nullptr);
        EXPECT_EQ(U8(DesignOf(report)->MinMaxButton()->Caption()), minimized ? "Max" : "Min");
        // Closed within the round, so that the next form opens in a designer that holds none.
        Designer.Close();
        Application()->ProcessMessages();
    }
}

TEST_F(DesignerObjectTest, ItTakesItsButtonsRulersAndLabelToolAlongWhenTheReportGoes)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekReportDesign* design = DesignOf(report);
    // The label tool belongs to the application and not to the report, so freeing the report does
    // not take it along through ownership. The designer object has to do that.
    Release(design->AutoLabelButton());
    ASSERT_EQ(ApplicationWindows<TKivDropLabels>().size(), 1u);
    // Something that hears each of them go.
    struct TWatch : TComponent {
        using TComponent::TComponent;
        int Gone = 0;
        void Notification(TComponent* c, TOperation op) override
        {
            // Notifications also arrive for insertions, and only removals are counted.
            if (op == opRemove)
                ++Gone;
            TComponent::Notification(c, op);
        }
    };
    // Lives on the stack of the test and so outlasts the report, whose parts notify it while they
    // are being freed.
    TWatch watch(nullptr);
    int watched = 0;
    for (int i = 0; i < report->ControlCount(); ++i)
        if (report->Controls(i)->Owner() == nullptr) {
            report->Controls(i)->FreeNotification(&watch);
            ++watched;
        }
    EXPECT_EQ(watched, 14) << "twelve buttons and two rulers";
    // Set before the report is freed, so that a message box raised on the way is answered with yes
    // instead of finding no answer.
    Answers.MessageBoxAnswers = {IDYES};
    report->Free();
    EXPECT_EQ(watch.Gone, 14);
    EXPECT_TRUE(ApplicationWindows<TKivDropLabels>().empty());
}

// --- The band manager ----------------------------------------------------------------------------------

TEST_F(DesignerObjectTest, MakesTheBandManagerHiddenThroughTheComponentEditor)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekPage* page = report->Page();
    // A manager that is already there would make CreatePageManager keep it, so it is removed to
    // have the creation itself tested.
    if (page->PageManager())
        page->PageManager()->Free();
    report->RepDesign()->CreatePageManager();
    auto* manager = dynamic_cast<TVekPageManager*>(page->PageManager());
    ASSERT_NE(manager, nullptr);
    // Creating the manager and showing it are separate steps: code that needs a manager can have
    // one without a window appearing.
    EXPECT_FALSE(manager->Visible());
    EXPECT_EQ(manager->Page(), page);
    EXPECT_EQ(manager->PageDesigner(), &Designer);
    // Asking again must keep the existing manager, since others may already hold a pointer to it.
    report->RepDesign()->CreatePageManager();
    EXPECT_EQ(page->PageManager(), manager);
    // The first double-click after that already shows it.
    ASSERT_TRUE(Designer.ComponentDblClick(page));
    EXPECT_TRUE(manager->Visible());
}

TEST_F(DesignerObjectTest, MakesNoBandManagerForAFormNoDesignerHasOpen)
{
    Designer.Close();
    // The designing mark on the form is enough to get a designer object, but a band manager also
    // needs an open designer, which is gone here.
    auto* report = new TVekReport(Form);  // the form is still marked as being designed
    report->SetName(u"Loose");
    report->SetParent(Form);
    Application()->ProcessMessages();
    ASSERT_NE(report->Page(), nullptr);
    ASSERT_NE(report->RepDesign(), nullptr);
    report->RepDesign()->CreatePageManager();
    EXPECT_EQ(report->Page()->PageManager(), nullptr);
    // Both buttons need the manager and must give up quietly without one. The data button posts
    // its work, so the messages are run before the result is checked.
    Release(DesignOf(report)->PageManButton());
    Release(DesignOf(report)->DataButton());
    Application()->ProcessMessages();
    EXPECT_TRUE(ApplicationWindows<TVekPageManager>().empty());
    Answers.MessageBoxAnswers = {IDYES};
    report->Free();
}

// --- The ways to the tools -----------------------------------------------------------------------------

class WayTest : public DesignerTest {
protected:
    void SetUp() override
    {
        // Has to come first: the form and the open designer it makes are what DropReport builds
        // on.
        DesignerTest::SetUp();
        Report = DropReport(u"VekReport1");
        Page = Report->Page();
        ASSERT_NE(Page, nullptr);
        Design = DesignOf(Report);
        // The report hooks are global variables, so their values are kept here and put back in
        // TearDown. Otherwise later tests would go on calling the recorders.
        SavedOverview = VekRunOverviewReport;
        SavedDiagnostic = VekRunDiagnosticReport;
        // Runs is static and outlives each test, so entries of an earlier one are dropped.
        Runs.clear();
        // The recorder captures nothing and can do so because Runs is static. It notes which
        // report was asked for and with which manager, and runs no report.
        VekRunOverviewReport = [](TVekPageManager* m) { Runs.push_back({"overview", m}); };
        VekRunDiagnosticReport = [](TVekPageManager* m) { Runs.push_back({"diagnostic", m}); };
    }
    void TearDown() override
    {
        VekRunOverviewReport = SavedOverview;
        VekRunDiagnosticReport = SavedDiagnostic;
        DesignerTest::TearDown();
    }
    // Looked up anew on each call, because the manager does not exist until a button asks for it.
    // Gives null until then.
    TVekPageManager* Manager() const { return dynamic_cast<TVekPageManager*>(Page->PageManager()); }

    struct TRun {
        // The name of the report that was run, not to be confused with the fixture's Report
        // member.
        std::string Report;
        TVekPageManager* Manager;
    };
    static inline std::vector<TRun> Runs;
    TVekPageReportHook SavedOverview = nullptr;
    TVekPageReportHook SavedDiagnostic = nullptr;
    TVekReport* Report = nullptr;
    TVekPage* Page = nullptr;
    TVekReportDesign* Design = nullptr;
};

TEST_F(WayTest, TheBandButtonShowsOneBandManagerAndRefreshesTheVariables)
{
    Release(Design->PageManButton());
    TVekPageManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->Visible());
    // Hidden so that the second release has something to do: it must show this same window again
    // and not make another.
    manager->Hide();
    // A page whose clock variable went is given one again.
    TComponent* clock = Form->FindComponent(u"vvarDateTime");
    ASSERT_NE(clock, nullptr);
    // Taken off its parent before it is freed, so that the page no longer has it as a child when
    // the button refreshes the variables.
    static_cast<TControl*>(clock)->SetParent(nullptr);
    clock->Free();
    Release(Design->PageManButton());
    EXPECT_EQ(Manager(), manager);
    EXPECT_EQ(ApplicationWindows<TVekPageManager>().size(), 1u);
    EXPECT_TRUE(manager->Visible());
    EXPECT_NE(Form->FindComponent(u"vvarDateTime"), nullptr);
}

TEST_F(WayTest, TheFastButtonMakesTheLabelToolOnceAndShowsItAgain)
{
    // One release makes both windows, the band manager and then the label tool, although only the
    // tool is what the button is for.
    Release(Design->AutoLabelButton());
    TKivDropLabels* tool = Design->DropForm();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Owner(), Application());
    EXPECT_EQ(tool->Page(), Page);
    EXPECT_TRUE(tool->Visible());
    ASSERT_NE(Manager(), nullptr) << "the band manager comes first";
    tool->Hide();
    Release(Design->AutoLabelButton());
    EXPECT_EQ(Design->DropForm(), tool);
    EXPECT_EQ(ApplicationWindows<TKivDropLabels>().size(), 1u);
    EXPECT_TRUE(tool->Visible());
}

TEST_F(WayTest, OnlyTheLabelToolsVariableListDropsLabels)
{
    TVekBand* detail = Page->Detail();
    // With no tool made, the tool pointer is null as well, and a null source must still not pass
    // for a match.
    EXPECT_FALSE(Design->VekDropOK(nullptr)) << "no tool yet";
    // Placed on the page before the tool is opened, so that the tool finds it when it lists the
    // page's variables.
    auto* amount = new TVekExprVar(Form);
    amount->SetName(u"Amount");
    amount->SetParent(Page);
    Release(Design->AutoLabelButton());
    TKivDropLabels* tool = Design->DropForm();
    ASSERT_NE(tool, nullptr);
    const int index = tool->KivVariableList->Items()->IndexOf(u"Amount");
    ASSERT_GE(index, 0);
    tool->KivVariableList->SetSelected(index, true);
    tool->KivVariableList->Click();
    const auto labels = [&] { return detail->ControlCount(); };
    const int before = labels();

    // The tool's own window is refused even though the list sits on it; the source must be the
    // list control itself.
    EXPECT_FALSE(Design->VekDropOK(tool));
    Design->VekDroplabels(tool, detail, 10, 2);
    EXPECT_EQ(labels(), before) << "a drop from anything but the variable list";
    // The names are picked in KivVariableList, but the control accepted as the source of a drop is
    // SList.
    EXPECT_TRUE(Design->VekDropOK(tool->SList));
    Design->VekDroplabels(tool->SList, detail, 10, 2);
    // Asks only for more controls than before, as the number a single drop adds is not what is
    // tested.
    EXPECT_GT(labels(), before);
}

TEST_F(WayTest, TheDataButtonOpensTheDataControlCentreOnceTheLoopRuns)
{
    // The release makes the band manager at once but only posts the request for the data control,
    // which is why the two are checked on either side of ProcessMessages.
    Release(Design->DataButton());
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->DataControl(), nullptr) << "posted, not called";
    Application()->ProcessMessages();
    ASSERT_NE(Manager()->DataControl(), nullptr);
    EXPECT_TRUE(Manager()->DataControl()->Visible());
}

TEST_F(WayTest, TheReportButtonsRunTheirReportsThroughTheBandManager)
{
    Release(Button(Report, u"Run Overview Report"));
    EXPECT_TRUE(Runs.empty()) << "posted, not called";
    // Run between the two releases, so that the first report is recorded before the second is
    // asked for and the order in Runs is certain.
    Application()->ProcessMessages();
    Release(Button(Report, u"Run Diagnostic Report"));
    Application()->ProcessMessages();
    ASSERT_EQ(Runs.size(), 2u);
    EXPECT_EQ(Runs[0].Report, "overview");
    EXPECT_EQ(Runs[1].Report, "diagnostic");
    EXPECT_EQ(Runs[0].Manager, Manager());
    EXPECT_EQ(Runs[1].Manager, Manager());
}

TEST_F(WayTest, TheGlassesSelectTheGroupPage)
{
    // Starts from another selection, so that the page can become selected only through the button.
    // The count of 1 at the end shows that the band was replaced and not joined.
    Designer.SelectComponent(Page->Detail());
    Release(Design->SelectButton());
    TDesignerSelections selection;
    Designer.GetSelections(selection);
    EXPECT_FALSE(selection.Contains(Page)) << "posted, not called";
    Application()->ProcessMessages();
    Designer.GetSelections(selection);
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.Items(0), Page);
}

TEST_F(WayTest, TheAlignButtonsLineUpTheSelectedLabels)
{
    auto label = [&](const char16_t* name, int left, int width) {
        auto* l = new TVekTextLabel(Form);
        l->SetName(name);
        l->SetParent(Page->Detail());
        l->SetBounds(left, 2, width, 16);
        return l;
    };
    TVekTextLabel* first = label(u"First", 100, 60);
    TVekTextLabel* second = label(u"Second", 10, 20);
    const struct {
        const char16_t* Hint;
        // The first label selected is the anchor. It spans 100 to 160 with its centre at 130, and
        // the second is 20 wide, so its left becomes 100, then 130 - 10 = 120, then 160 - 20 =
        // 140.
        int SecondLeft;
    } cases[] = {{u"Align left Edges", 100}, {u"Align horizontal centers", 120}, {u"Align right edges", 140}};
    for (const auto& c : cases) {
        // Put back for each case, so that no result builds on the alignment before it.
        second->SetLeft(10);
        Designer.SetSelections({first, second});
        Release(Button(Report, c.Hint));
        EXPECT_EQ(second->Left(), c.SecondLeft) << U8(c.Hint);
        EXPECT_EQ(first->Left(), 100) << U8(c.Hint);
    }
    // Centring on the page needs no anchor, so one selected label is enough.
    Designer.SetSelections({second});
    Release(Button(Report, u"Horizontal page center"));
    EXPECT_NE(second->Left(), 10) << "centred on the page";
}

// A run from the Run button: the left button shows the report on the
// screen without asking, the right one asks where to print, the middle one
// does nothing.
class RunButtonTest : public WayTest {
protected:
    void SetUp() override
    {
        WayTest::SetUp();
        Folder = reporttest::MakeScratchFolder("kivdesigner");
        ASSERT_FALSE(Folder.empty());
        // Sends the PDF printer's output into the scratch folder for as long as Config lives, and
        // has to be in place before that printer is chosen by name below.
        Config = reporttest::PdfPrintersInto(Folder.string());
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PDF"));
        // One record is enough to give the report something to run over. The form owns the data
        // set and the source, so they go with it.
        auto* data = new TMemoryDataSet(Form);
        data->SetName(u"Customers");
        data->FieldDefs().Add(u"Name", ftString, 20);
        data->Open();
        data->AppendRecord({TVariant(u"Ann")});
        auto* source = new TDataSource(Form);
        source->SetName(u"CustomerSource");
        source->SetDataSet(data);
        Page->SetDataSource(source);
        Report->SetSuppressStatus(true);
        // Counts the questions and answers false, so the right-button test goes through the
        // question without a preview following.
        Report->OnPromptPrint = [this](TVekPage*, bool& answer) {
            ++Asked;
            answer = false;
        };
        Page->OnPreview = [this](TObject*) { ++Previews; };
    }
    void TearDown() override
    {
        // A job still running is aborted before its printer is removed. The configuration goes
        // next and the folder after it, as the printer writes into that folder, and the form is
        // closed last.
        if (Printer()->Printing())
            Printer()->Abort();
        PrinterRegistry().RemoveTestPrinters();
        Config.reset();
        reporttest::RemoveScratchFolder(Folder.string());
        WayTest::TearDown();
    }
    std::filesystem::path Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
    int Asked = 0;
    int Previews = 0;
};

TEST_F(RunButtonTest, TheLeftButtonShowsTheReportAtOnce)
{
    // The button itself turns DesignPreview on, and one run gives one preview and no question.
    Release(Design->RunButton(), mbLeft);
    EXPECT_TRUE(Report->DesignPreview());
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(Previews, 1);
}

TEST_F(RunButtonTest, TheRightButtonAsksWhereToPrint)
{
    // Turned on beforehand, so that finding it off afterwards shows that the right button cleared
    // it.
    Report->SetDesignPreview(true);
    Release(Design->RunButton(), mbRight);
    EXPECT_FALSE(Report->DesignPreview());
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Previews, 0);
}

TEST_F(RunButtonTest, TheMiddleButtonDoesNothing)
{
    Release(Design->RunButton(), mbMiddle);
    // Still at its initial value, as neither this test nor the middle button sets it.
    EXPECT_FALSE(Report->DesignPreview());
    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(Previews, 0);
}

TEST_F(DesignerObjectTest, WithoutAPageOnlyMinimizingActs)
{
    // The designer object comes with construction, but the page only once the report has a parent,
    // so every button is already there with no page to act on.
    auto* report = new TVekReport(Form);  // not yet placed: no page
    report->SetName(u"Bare");
    TVekReportDesign* design = DesignOf(report);
    ASSERT_NE(design, nullptr);
    for (const char16_t* hint : {u"Band Manager", u"Data Control", u"Fast Label Placement", u"Select GroupPage",
                                 u"Run Overview Report", u"Run Diagnostic Report", u"Align left Edges",
                                 u"Horizontal page center"})
        Release(Button(report, hint));
    // Some of the buttons post their work, so the lack of a page has to be borne when the messages
    // arrive as well as on release.
    Application()->ProcessMessages();
    EXPECT_EQ(design->DropForm(), nullptr);
    EXPECT_TRUE(ApplicationWindows<TVekPageManager>().empty());
    Release(design->MinMaxButton());
    EXPECT_TRUE(report->Minimized());
    report->Free();
}

}  // namespace
}  // namespace designer
