// What Register tells the design host: the registrations in their order, the
// palette page with its fourteen components, the classes known without an
// icon, which editor the inspector makes for each kind of reference, and the
// group page's component editor with its verb.
#include "DesignerFixture.h"

#include "output/KivMeter.h"
#include "output/KivPrev.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekVar.h"

namespace designer {
namespace {

// Keeps the order of registration, which the callers compare along with the names.
std::vector<std::string> Names(const std::vector<TClass>& classes)
{
    std::vector<std::string> names;
    for (TClass cls : classes)
        names.push_back(U8(cls->ClassName()));
    return names;
}

TEST(RegisterLogTest, MakesEveryRegistrationInOrder)
{
    // A fresh registry, so the log holds only what this one call to Register adds.
    TDesignRegistry registry;
    Register(registry);
    std::vector<std::string> log;
    for (const String& line : registry.Log())
        log.push_back(U8(line));
    // Neighbouring literals without a comma between them join into one entry, so the comma marks
    // the end of a registration. The whole list is compared in order: adding, moving or splitting
    // a call in Register has to be repeated here.
    const std::vector<std::string> expected = {
        "RegisterComponents('KivReporter', [TVekvarlabel, TVekTotalvarLabel, TVekLine, TVekShape, TVekImageLabel, "
        "TVekVerticalDivider, TVekCheckLabel, TVekBarCodeLabel, TVekCustomLabel])",
        "RegisterComponents('KivReporter', [TVekReportButton])",
        "RegisterComponents('KivReporter', [TVekRichTextLabel])",
        "RegisterComponents('KivReporter', [TVekReport])",
        "RegisterNoIcon([TVekTextLabel, TVekGroup, TVekPage, TVekBand, TVekSubBand, TVekSubDataBand, TVekGrouppage, "
        "TVekDataSourceGuide, TVekDataHeadBand, TVekDataFootBand, TVekOverlayBand])",
        "RegisterClasses([TVekTextLabel, TVekGroup, TVekPage, TVekBand, TVekSubBand, TVekSubDataBand, TVekGrouppage, "
        "TVekDataSourceGuide, TVekDataHeadBand, TVekDataFootBand, TVekOverlayBand])",
        "RegisterPropertyEditor(TDataSet, TVekGrouppage, '', TVekDataSetProperty)",
        "RegisterPropertyEditor(TDataSet, TVekSubDataBand, '', TVekDataSetProperty)",
        "RegisterClasses([TVekLevel, TVekExprVar, TVekTotalvar, TVekDateTimeVar, TVekPageVar])",
        "RegisterClasses([TVekDBVar])",
        "RegisterNoIcon([TVekLevel, TVekExprVar, TVekTotalvar])",
        "RegisterNoIcon([TVekDBVar])",
        "RegisterComponentEditor(TVekGrouppage, TVekGrouppageEditor)",
        "RegisterPropertyEditor(TVekVar, nil, '', TVekVarProperty)",
        "RegisterPropertyEditor(TVekTotalvar, nil, '', TVekTotalVarProperty)",
        "RegisterPropertyEditor(TVekLevel, nil, '', TVekLevelProperty)",
        "RegisterPropertyEditor(TVekLevel, TVekTotalvarLabel, 'level', TVekTotalLevelProperty)",
        "RegisterPropertyEditor(TVekBand, nil, '', TVekReadOnlySubProperty)",
        "RegisterPropertyEditor(TVekLevel, TVekBand, '', TVekReadOnlySubProperty)",
        "RegisterPropertyEditor(TVekBand, TVekReserveSpace, '', TVekReserveBandProperty)",
        "RegisterPropertyEditor(TDataSource, TVekDataSourceGuide, '', TVekDataSourceDSGProperty)",
        "RegisterComponents('KivReporter', [TKivMeter])",
        "RegisterComponents('KivReporter', [TKivPreview])",
    };
    EXPECT_EQ(log, expected);
}

TEST(RegisterLogTest, PutsFourteenComponentsOnOnePalettePage)
{
    TDesignRegistry registry;
    Register(registry);
    // Six RegisterComponents calls name the same page and must share it, not open one each.
    ASSERT_EQ(registry.PalettePages().size(), 1u);
    EXPECT_EQ(U8(registry.PalettePages()[0]), "KivReporter");
    // The calls contribute nine, one, one, one, one and one classes, fourteen in all, in the order
    // in which they were made.
    EXPECT_EQ(Names(registry.PaletteClasses(u"KivReporter")),
              (std::vector<std::string>{"TVekvarlabel", "TVekTotalvarLabel", "TVekLine", "TVekShape",
                                        "TVekImageLabel", "TVekVerticalDivider", "TVekCheckLabel",
                                        "TVekBarCodeLabel", "TVekCustomLabel", "TVekReportButton",
                                        "TVekRichTextLabel", "TVekReport", "TKivMeter", "TKivPreview"}));
    // The clock and the page counter stream but are never offered.
    EXPECT_EQ(Names(registry.NoIconClasses()),
              (std::vector<std::string>{"TVekTextLabel", "TVekGroup", "TVekPage", "TVekBand", "TVekSubBand",
                                        "TVekSubDataBand", "TVekGrouppage", "TVekDataSourceGuide",
                                        "TVekDataHeadBand", "TVekDataFootBand", "TVekOverlayBand", "TVekLevel",
                                        "TVekExprVar", "TVekTotalvar", "TVekDBVar"}));
}

// --- Which editor the object inspector makes -------------------------------------------------------

struct TEditorCase {
    const char* Name;
    // Looked up by name on the form, except for DetailBand.ReserveSpace, which names a part of a
    // band and is resolved separately.
    const char* Component;  // a component of the fixture's form
    const char16_t* Property;
    // The class name of the editor the registry must choose. The editor is neither read nor
    // written here.
    const char* Editor;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TEditorCase& c, std::ostream* os) { *os << c.Name; }

class EditorChoiceTest : public DesignerTest, public ::testing::WithParamInterface<TEditorCase> {};

// Builds a small report holding an object for each row, then asks for one editor. Most of the
// references are left unset, as the choice depends on the property's declared type and on the
// object that owns it.
TEST_P(EditorChoiceTest, IsTheRegisteredOne)
{
    TVekReport* report = DropReport(u"VekReport1");
    TVekPage* page = report->Page();
    ASSERT_NE(page, nullptr);
    auto* group = new TVekGroup(Form);
    group->SetName(u"Group1");
    group->SetParent(page);
    auto* total = new TVekTotalvar(Form);
    total->SetName(u"Total1");
    total->SetParent(page);
    auto* label = new TVekTotalvarLabel(Form);
    label->SetName(u"TotalLabel1");
    label->SetParent(page->Detail());
    auto* varLabel = new TVekvarlabel(Form);
    varLabel->SetName(u"VarLabel1");
    varLabel->SetParent(page->Detail());
    auto* guide = new TVekDataSourceGuide(Form);
    guide->SetName(u"Guide1");
    guide->SetParent(page);

    const TEditorCase& c = GetParam();
    // Finds the parts that come with the dropped report, DetailBand and ReportPage, as well as the
    // components named above, since all of them are looked up on the form.
    TPersistent* instance = Form->FindComponent(S(c.Component));
    // The lookup by name cannot yield a reserve space, which is not a component, so the pointer is
    // taken from the detail band.
    if (std::string(c.Component) == "DetailBand.ReserveSpace")
        instance = page->Detail()->ReserveSpace();
    // Stops a row with a misspelt component here, before a null object reaches the registry.
    ASSERT_NE(instance, nullptr) << c.Component;
    auto editor = Environment.Registry().CreatePropertyEditor(&Designer, {instance}, c.Property);
    EXPECT_EQ(U8(editor->ClassType()->ClassName()), c.Editor);
}

// The rows pair a general registration with its exceptions. A level normally gets
// TVekLevelProperty, but the total label's Level gets TVekTotalLevelProperty and a band's level
// TVekReadOnlySubProperty. A data source has an editor of its own on the guide only, so the page's
// falls back to TComponentProperty.
INSTANTIATE_TEST_SUITE_P(
    References, EditorChoiceTest,
    ::testing::Values(TEditorCase{"GroupVariable", "Group1", u"Variable", "TVekVarProperty"},
                      TEditorCase{"LabelVariable", "VarLabel1", u"Variable", "TVekVarProperty"},
                      TEditorCase{"TotalOfAVariable", "Total1", u"Variable", "TVekVarProperty"},
                      TEditorCase{"TotalLabelTotal", "TotalLabel1", u"TotalVariable", "TVekTotalVarProperty"},
                      TEditorCase{"TotalLabelLevel", "TotalLabel1", u"Level", "TVekTotalLevelProperty"},
                      TEditorCase{"VariableLevel", "Total1", u"UpdateLevel", "TVekLevelProperty"},
                      TEditorCase{"GuideLevel", "Guide1", u"UpdateLevel", "TVekLevelProperty"},
                      TEditorCase{"BandLevel", "DetailBand", u"Updatelevel", "TVekReadOnlySubProperty"},
                      TEditorCase{"GroupHeader", "Group1", u"Header", "TVekReadOnlySubProperty"},
                      TEditorCase{"PageDetail", "ReportPage", u"Detail", "TVekReadOnlySubProperty"},
                      TEditorCase{"ReserveSpaceBand", "DetailBand.ReserveSpace", u"Band", "TVekReserveBandProperty"},
                      TEditorCase{"GuideDataSource", "Guide1", u"DataSource", "TVekDataSourceDSGProperty"},
                      TEditorCase{"PageDataSource", "ReportPage", u"DataSource", "TComponentProperty"}),
    [](const ::testing::TestParamInfo<TEditorCase>& info) { return std::string(info.param.Name); });

// --- The group page's component editor -----------------------------------------------------------------

class PageEditorTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        Report = DropReport(u"VekReport1");
        Page = Report->Page();
        ASSERT_NE(Page, nullptr);
        // A page as it comes before anything asked for its band manager.
        if (TCustomForm* manager = Page->PageManager())
            manager->Free();
        // Freeing the manager must also clear the page's pointer to it. The tests below count
        // edits from this state, so a manager left over would shift which edit shows the window.
        ASSERT_EQ(Page->PageManager(), nullptr);
    }
    // Reads the page's pointer at each call, so it follows a manager being made or freed during a
    // test. It gives null when there is none.
    TVekPageManager* Manager() const { return dynamic_cast<TVekPageManager*>(Page->PageManager()); }

    TVekReport* Report = nullptr;
    TVekPage* Page = nullptr;
};

TEST_F(PageEditorTest, TheFirstDoubleClickMakesTheBandManagerHiddenAndTheSecondShowsIt)
{
    // Goes through the designer, so the component editor registered for the group page is found
    // and run as it would be on the form.
    ASSERT_TRUE(Designer.ComponentDblClick(Page));
    TVekPageManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->Visible());
    // The application owns the window, not the page or its form, so the window does not go with
    // the page through ownership.
    EXPECT_EQ(manager->Owner(), Application());
    EXPECT_EQ(manager->Page(), Page);
    EXPECT_EQ(manager->PageDesigner(), &Designer);

    ASSERT_TRUE(Designer.ComponentDblClick(Page));
    EXPECT_EQ(Manager(), manager) << "one band manager per page";
    EXPECT_TRUE(manager->Visible());
    // Counts the windows as well as comparing the pointer, which would also reveal a second
    // manager that the page does not refer to.
    EXPECT_EQ(ApplicationWindows<TVekPageManager>().size(), 1u);
}

TEST_F(PageEditorTest, HasOneVerbThatShowsTheBandManager)
{
    // Constructed directly, without the designer, so that verbs can be called by index, including
    // one that is out of range.
    TVekGrouppageEditor editor(Page, &Designer);
    ASSERT_EQ(editor.GetVerbCount(), 1);
    EXPECT_EQ(U8(editor.GetVerb(0)), "Page Manager");
    EXPECT_EQ(U8(editor.GetVerb(1)), "");
    // An index past the only verb must do nothing visible. It does not count as the first edit
    // either: the next call with verb 0 still leaves the window hidden, and only the one after
    // that shows it.
    editor.ExecuteVerb(1);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_FALSE(Manager()->Visible()) << "no verb 1";
    editor.ExecuteVerb(0);
    EXPECT_FALSE(Manager()->Visible()) << "the first edit after making it shows nothing";
    editor.ExecuteVerb(0);
    EXPECT_TRUE(Manager()->Visible());
}

TEST_F(PageEditorTest, EachEditHandsTheBandManagerItsDesignerAgain)
{
    // The editor is a temporary that is gone at the end of this statement, while the manager it
    // made stays with the page.
    TVekGrouppageEditor{Page, &Designer}.Edit();
    // A second designer, with an environment of its own, gives the manager something it can be
    // handed over to.
    TDesignEnvironment other;
    TFormDesigner otherDesigner(other);
    TVekGrouppageEditor later(Page, &otherDesigner);
    // Constructing the later editor must leave the manager with its first designer. Only the Edit
    // call below hands over the new one.
    EXPECT_EQ(Manager()->PageDesigner(), &Designer) << "an editor makes no second band manager";
    later.Edit();
    EXPECT_EQ(Manager()->PageDesigner(), &otherDesigner);
    // This was the second edit of the page, so the window is shown even though a different editor
    // made it.
    EXPECT_TRUE(Manager()->Visible());
}

TEST_F(PageEditorTest, TheBandManagerGoesWithItsPage)
{
    TVekGrouppageEditor{Page, &Designer}.Edit();
    ASSERT_EQ(ApplicationWindows<TVekPageManager>().size(), 1u);
    // Queued before the report is freed, so that a confirmation asked on the way is answered and
    // the test does not stall.
    Answers.MessageBoxAnswers = {IDYES};
    Report->Free();
    // The windows are counted only after pending messages have been handled, which gives a manager
    // released through a message time to go.
    Application()->ProcessMessages();
    EXPECT_TRUE(ApplicationWindows<TVekPageManager>().empty());
}

}  // namespace
}  // namespace designer
