// The property editors over a report with several levels, variables and
// bands: each drop-down list, each typed value taken or refused, and the
// attributes the inspector shows them with.
#include "DesignerFixture.h"

#include <algorithm>

#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekVar.h"

namespace designer {
namespace {

// A page kept only to show the obsolete data-set editor: the group page
// itself no longer publishes its data set.
class TDataSetPage : public TVekGrouppage {
public:
    // The class declares its run-time type here, while StaticClass itself is defined further down
    // at file scope. That definition is where the property the tests open is published.
    KIV_CLASS_INFO
    explicit TDataSetPage(TComponent* AOwner) : TVekGrouppage(AOwner) {}
    // Null until a test points it at a data set. The set-value cases fill it with the fixture's
    // data set so that there is something to clear or to keep.
    TDataSet* Data = nullptr;
};

}  // namespace
}  // namespace designer

// Defined outside both namespaces. The qualified name still finds the class, because the members
// of an unnamed namespace are visible through the namespace around it.
TClass designer::TDataSetPage::StaticClass()
{
    // TVekGrouppage is named as the parent class, so the editor registered for data sets on a
    // TVekGrouppage is also the one found for this page. Without the published name DataSet the
    // registry would have no property to make an editor for.
    return DefineClass<TDataSetPage, TVekGrouppage>(u"TDataSetPage", [](TPropertyBuilder<TDataSetPage>& p) {
        p.Component(u"DataSet", &TDataSetPage::Data);
    });
}

namespace designer {
namespace {

// Two reports on the form. The first: the five main bands, a group with its
// header and footer, an expression, a total and a database variable, a
// variable label, a total label, a data source; the second its own page.
class EditorFixture : public DesignerTest {
protected:
    // The order matters: the page must exist before anything is parented to it, the group's bands
    // before the total label goes into the footer, and the data source before the band manager is
    // made. A failed ASSERT in here ends the set-up, and googletest then skips the test body.
    void SetUp() override
    {
        DesignerTest::SetUp();
        Report = DropReport(u"VekReport1", 900, 300);
        Page = Report->Page();
        ASSERT_NE(Page, nullptr);
        // The second page supplies the names that must be refused or left out on the first, such
        // as Elsewhere, DetailBand1 and DetailBand1level.
        Other = DropReport(u"VekReport2", 900, 300)->Page();
        ASSERT_NE(Other, nullptr);

        Data = new TMemoryDataSet(Form);
        // This name is what the data-set editor still has to show after text has been typed into
        // it.
        Data->SetName(u"Customers");
        // One field is enough: the variable list test expects a variable for it, customersNameVar,
        // beside those made by hand.
        Data->FieldDefs().Add(u"Name", ftString, 20);
        Source = new TDataSource(Form);
        Source->SetName(u"CustomerSource");
        Source->SetDataSet(Data);

        Group = new TVekGroup(Form);
        Group->SetName(u"Group1");
        Group->SetParent(Page);
        // Makes the group's header and footer. Group->Footer() is used as a parent below, and the
        // level and band lists expect the names of both bands.
        Group->AddBands(Page);
        Amount = Var<TVekExprVar>(u"Amount", Page);
        Total = Var<TVekTotalvar>(u"TotalAmount", Page);
        // Gives the total a variable from the start, so that the case clearing the property makes
        // a real change.
        Total->SetVariable(Amount);
        // The pointer is not kept, since the tests refer to this variable by name only.
        Var<TVekExprVar>(u"Elsewhere", Other);
        VarLabel = new TVekvarlabel(Form);
        VarLabel->SetName(u"AmountLabel");
        // A label has no page of its own. It reaches one through the band it sits in, so both
        // labels are parented to bands of the first page.
        VarLabel->SetParent(Page->Detail());
        TotalLabel = new TVekTotalvarLabel(Form);
        TotalLabel->SetName(u"TotalLabel");
        TotalLabel->SetParent(Group->Footer());
        // As after the first use of the Band button: the band manager keeps
        // the page's field variables in step with the data sources.
        Report->RepDesign()->CreatePageManager();
        ASSERT_NE(Page->PageManager(), nullptr);
    }

    // Makes a variable that Form owns and that belongs to the page through its parent. T needs a
    // constructor taking the owner. The name is set before the parent, so the page receives a
    // variable that is already named.
    template <typename T>
    T* Var(const String& name, TVekPage* page)
    {
        auto* var = new T(Form);
        var->SetName(name);
        var->SetParent(page);
        return var;
    }

    // Asks the registry for the editor, just as the inspector does, instead of constructing one by
    // class. The tests therefore depend on the registrations as well as on the editors. The
    // selection holds one object.
    std::unique_ptr<TPropertyEditor> Editor(TPersistent* instance, StringView property)
    {
        return Environment.Registry().CreatePropertyEditor(&Designer, {instance}, property);
    }

    // Collects the names in the order the editor hands them out. Tests that compare whole lists
    // sort them first, so they do not rely on that order.
    static std::vector<std::string> Values(TPropertyEditor& editor)
    {
        std::vector<std::string> values;
        editor.GetValues([&values](const String& s) { values.push_back(U8(s)); });
        return values;
    }

    // None of these pointers is deleted by the fixture. The components it makes with new are
    // handed to Form as their owner and go with it.
    TVekReport* Report = nullptr;
    TVekPage* Page = nullptr;
    TVekPage* Other = nullptr;
    TMemoryDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TVekGroup* Group = nullptr;
    TVekExprVar* Amount = nullptr;
    TVekTotalvar* Total = nullptr;
    TVekvarlabel* VarLabel = nullptr;
    TVekTotalvarLabel* TotalLabel = nullptr;
};

using ValueListTest = EditorFixture;

TEST_F(ValueListTest, AVariableListHasThePagesVariablesButNoTotals)
{
    // The group and its page are the starting point: the editor has to find the page from the
    // group before it can list anything.
    auto editor = Editor(Group, u"Variable");
    const std::vector<std::string> values = Values(*editor);
    // The page's automatic variables come with it: the clock, the page
    // counter and one for each field of the data source the form holds.
    for (const char* name : {"Amount", "vvarDateTime", "vvarPage", "customersNameVar"})
        EXPECT_NE(std::find(values.begin(), values.end(), name), values.end()) << name;
    // A total is a variable of the same page, so finding it here would mean the list is not
    // filtered by kind.
    EXPECT_EQ(std::find(values.begin(), values.end(), "TotalAmount"), values.end());
    EXPECT_EQ(std::find(values.begin(), values.end(), "Elsewhere"), values.end()) << "another page's variable";
    // The data sources were listed from this editor's designer and the page may list them again later.
    ASSERT_EQ(Page->FullDSList().size(), 1u);
    EXPECT_EQ(Page->FullDSList()[0], Source);
    EXPECT_EQ(U8(Page->FullDSNames()->Strings(0)), "CustomerSource");
    // Listing the values must leave this flag set, or the page would keep the data source list it
    // has just built and miss sources added afterwards.
    EXPECT_TRUE(Page->LetUpdateDataList());
}

TEST_F(ValueListTest, ATotalVariableListHasOnlyThePagesTotals)
{
    auto editor = Editor(TotalLabel, u"TotalVariable");
    // A single expected entry needs no sorting. The exact comparison also shows that Amount,
    // though on the same page, is left out.
    EXPECT_EQ(Values(*editor), (std::vector<std::string>{"TotalAmount"}));
}

TEST_F(ValueListTest, ATotalLabelsLevelListOmitsHeaderLevels)
{
    auto editor = Editor(TotalLabel, u"Level");
    std::vector<std::string> values = Values(*editor);
    std::sort(values.begin(), values.end());
    // Only the editor's list is sorted, so the literal must already be in sorted order. That holds
    // while the footer level's name sorts between DetailBandlevel and PageFooterBandlevel, which
    // is to be kept in mind when the group is renamed.
    EXPECT_EQ(values, (std::vector<std::string>{"DetailBandlevel", U8(Group->Footer()->Updatelevel()->Name()),
                                                "PageFooterBandlevel", "ReportFooterBandlevel"}));
}

TEST_F(ValueListTest, AnyOtherLevelListHasEveryLevelOfThePage)
{
    // The property belongs to a total variable and not to a total label, so the general level
    // editor answers and header levels stay in the list.
    auto editor = Editor(Total, u"UpdateLevel");
    std::vector<std::string> values = Values(*editor);
    std::sort(values.begin(), values.end());
    // Seven names: the levels of the five main bands and the two of the group. The group's names
    // are asked for at run time, hence the sort of the expected list as well.
    std::vector<std::string> expected = {"DetailBandlevel",
                                         U8(Group->Footer()->Updatelevel()->Name()),
                                         U8(Group->Header()->Updatelevel()->Name()),
                                         "PageFooterBandlevel",
                                         "PageHeaderBandlevel",
                                         "ReportFooterBandlevel",
                                         "ReportHeaderBandlevel"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values, expected);
}

TEST_F(ValueListTest, AReserveSpaceListsTheBandsOfItsOwnPage)
{
    // The reserve space is a part of the detail band and not a component on the page, so the
    // editor has to get from it to the band and from there to the page.
    auto editor = Editor(Page->Detail()->ReserveSpace(), u"Band");
    std::vector<std::string> values = Values(*editor);
    std::sort(values.begin(), values.end());
    std::vector<std::string> expected = {"DetailBand",         "PageFooterBand",   "PageHeaderBand",
                                         "ReportFooterBand",   "ReportHeaderBand", U8(Group->Header()->Name()),
                                         U8(Group->Footer()->Name())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(values, expected);
    // Reaches the same property by its dotted path from the band. Neither list is sorted here, so
    // both ways must give the same names in the same order. The inner function collects String
    // values, because Values would turn them into UTF-8.
    EXPECT_EQ(VekPropertyValues(Environment.Registry(), &Designer, Page->Detail(), u"ReserveSpace.Band"), [&] {
        std::vector<String> names;
        editor->GetValues([&names](const String& s) { names.push_back(s); });
        return names;
    }());
}

TEST_F(ValueListTest, AnObsoleteDataSetListsNothingAndSaysWhy)
{
    // The page's data set stays null and the page has no parent. The message must appear all the
    // same.
    auto* page = new TDataSetPage(Form);
    page->SetName(u"OldPage");
    auto editor = Editor(page, u"DataSet");
    EXPECT_EQ(U8(editor->ClassType()->ClassName()), "TVekDataSetProperty");
    EXPECT_TRUE(Values(*editor).empty());
    // Exactly one message may come from making the editor and listing once. The assertion is fatal
    // because the next line reads the first entry.
    ASSERT_EQ(Answers.MessageTexts.size(), 1u);
    EXPECT_EQ(U8(Answers.MessageTexts[0]), "Dataset is no longer being supported, use the DataSource property instead");
}

TEST_F(ValueListTest, AnEditorOfAComponentOnNoPageSaysSo)
{
    // Owned by the form but given no parent, so there is no band to lead to a page.
    auto* loose = new TVekTotalvarLabel(Form);
    loose->SetName(u"LooseLabel");
    for (const char16_t* property : {u"TotalVariable", u"Level"}) {
        // Made outside the try block: creating the editor must succeed without a page, and only
        // the request for the list may raise the exception.
        auto editor = Editor(loose, property);
        try {
            Values(*editor);
            ADD_FAILURE() << "no page, no list";
        } catch (const Exception& e) {
            EXPECT_EQ(U8(e.Message()), "variable property editor can not find page") << U8(property);
        }
    }
}

// --- Typed values ------------------------------------------------------------------------------------

struct TSetCase {
    // Also becomes the last part of the test's name, so it must be unique within the table and
    // hold only letters, digits and underscores.
    const char* Name;
    const char* Component;  // "Group", "VarLabel", "TotalLabel", "Total", "Reserve", "DataSetPage"
    const char16_t* Property;
    const char16_t* Typed;
    const char* Referenced;  // what the property refers to afterwards; "" for nothing
    const char* Refusal;     // the exception's text; null when taken
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TSetCase& c, std::ostream* os) { *os << c.Name; }

// Adds the table row to the full fixture, so each row runs against newly made reports and cannot
// see what another row has set.
class SetValueTest : public EditorFixture, public ::testing::WithParamInterface<TSetCase> {
protected:
    // Turns a row's component name into the object to edit. A name that matches none of the tests
    // below falls through to a new TDataSetPage, so a misspelt name would give that page instead
    // of an error.
    TPersistent* Instance(const std::string& which)
    {
        if (which == "Group")
            return Group;
        if (which == "VarLabel")
            return VarLabel;
        if (which == "TotalLabel")
            return TotalLabel;
        if (which == "Total")
            return Total;
        if (which == "Reserve")
            return Page->Detail()->ReserveSpace();
        auto* page = new TDataSetPage(Form);
        page->SetName(u"OldPage");
        // The page starts with a data set, so one row can show that clearing empties the property
        // and another that other text leaves it alone.
        page->Data = Data;
        return page;
    }
};

// A row with a refusal must raise the exact text and change nothing. A row without one must end up
// referring to the named component.
TEST_P(SetValueTest, TakesOrRefusesTheTypedName)
{
    const TSetCase& c = GetParam();
    TPersistent* instance = Instance(c.Component);
    auto editor = Editor(instance, c.Property);
    // Both are taken before anything is typed, since a refusal is judged by comparing with them
    // afterwards.
    const String before = editor->GetValue();
    const int modified = Designer.ModifiedCount();
    if (c.Refusal) {
        try {
            editor->SetValue(c.Typed);
            ADD_FAILURE() << "taken";
        } catch (const Exception& e) {
            EXPECT_EQ(U8(e.Message()), c.Refusal);
        }
        EXPECT_EQ(editor->GetValue(), before) << "the old value stays";
        EXPECT_EQ(Designer.ModifiedCount(), modified) << "the designer hears of no change";
        // Refused rows end here, so their Referenced entry is not compared. For them the value
        // must equal what was read before the attempt.
        return;
    }
    editor->SetValue(c.Typed);
    EXPECT_EQ(U8(editor->GetValue()), c.Referenced);
    // Checks the reference as well as its text: typing aMOUNT must show Amount and hold the
    // component named Amount. A null object makes the cast null too, which is compared as an empty
    // name.
    auto* referenced = dynamic_cast<TComponent*>(editor->GetObjectValue());
    EXPECT_EQ(referenced ? U8(referenced->Name()) : std::string(), c.Referenced)
        << "the property holds the component itself";
}

// Several rows type a name in another case, such as pageheaderbandlevel for PageHeaderBandlevel,
// and get the component's own spelling back. The same matching lets totalamount be recognised as a
// total and refused with the total's message, not as an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Editors, SetValueTest,
    ::testing::Values(
        TSetCase{"VariableByName", "Group", u"Variable", u"Amount", "Amount", nullptr},
        TSetCase{"VariableWithoutCase", "VarLabel", u"Variable", u"aMOUNT", "Amount", nullptr},
        TSetCase{"VariableCleared", "Total", u"Variable", u"", "", nullptr},
        TSetCase{"TotalIntoVariable", "Group", u"Variable", u"TotalAmount",
                 "", "You cannot assign a Total Variable to a Variable Property"},
        TSetCase{"TotalIntoVariableInLowerCase", "Group", u"Variable", u"totalamount", "",
                 "You cannot assign a Total Variable to a Variable Property"},
        TSetCase{"VariableOfAnotherPage", "Group", u"Variable", u"Elsewhere", "", "Invalid Property"},
        TSetCase{"UnknownVariable", "Group", u"Variable", u"Nobody", "", "Invalid Property"},
        TSetCase{"TotalByName", "TotalLabel", u"TotalVariable", u"totalAmount", "TotalAmount", nullptr},
        TSetCase{"PlainVariableIntoTotal", "TotalLabel", u"TotalVariable", u"Amount", "",
                 "You must assign a Total Variable."},
        TSetCase{"UnknownTotal", "TotalLabel", u"TotalVariable", u"Nobody", "", "Invalid Property"},
        TSetCase{"LevelByName", "Total", u"UpdateLevel", u"pageheaderbandlevel", "PageHeaderBandlevel", nullptr},
        TSetCase{"LevelOfAnotherPage", "Total", u"UpdateLevel", u"DetailBand1level", "", "Invalid Property"},
        TSetCase{"TotalLabelLevel", "TotalLabel", u"Level", u"DetailBandLevel", "DetailBandlevel", nullptr},
        TSetCase{"TotalLabelHeaderLevel", "TotalLabel", u"Level", u"PageHeaderBandlevel", "", "Invalid Property"},
        TSetCase{"ReserveBand", "Reserve", u"Band", u"pagefooterband", "PageFooterBand", nullptr},
        TSetCase{"ReserveBandOfAnotherPage", "Reserve", u"Band", u"DetailBand1", "", "Invalid Property"},
        TSetCase{"ReserveCleared", "Reserve", u"Band", u"", "", nullptr},
        TSetCase{"DataSetCleared", "DataSetPage", u"DataSet", u"", "", nullptr},
        TSetCase{"DataSetNotRetyped", "DataSetPage", u"DataSet", u"Anything", "Customers", nullptr}),
    [](const ::testing::TestParamInfo<TSetCase>& info) { return std::string(info.param.Name); });

// --- Attributes ---------------------------------------------------------------------------------------------

struct TAttributeCase {
    const char* Name;
    const char* Component;
    const char16_t* Property;
    TPropertyAttributes Attributes;
    // The text shown for the property: a class name in brackets for the read-only editors with
    // sub-properties, the component's name for an editor with a list.
    const char* Value;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TAttributeCase& c, std::ostream* os) { *os << c.Name; }

class AttributeTest : public EditorFixture, public ::testing::WithParamInterface<TAttributeCase> {};

TEST_P(AttributeTest, AreTheEditorsOwn)
{
    const TAttributeCase& c = GetParam();
    // Made for each row, though only the guide's row inspects it. It needs a data source of its
    // own, or there would be no object whose class could be shown.
    auto* guide = new TVekDataSourceGuide(Form);
    guide->SetName(u"Guide1");
    guide->SetParent(Page);
    guide->SetDataSource(Source);
    // The casts give the branches one common type, because the conditional operator cannot join
    // pointers to unrelated classes by itself. Names other than the three tested select the total
    // label.
    TPersistent* instance = std::string(c.Component) == "Guide" ? static_cast<TPersistent*>(guide)
                            : std::string(c.Component) == "Detail" ? static_cast<TPersistent*>(Page->Detail())
                            : std::string(c.Component) == "Group" ? static_cast<TPersistent*>(Group)
                                                                  : static_cast<TPersistent*>(TotalLabel);
    // Set directly and before the editor is read, so that the group's row finds Amount as its
    // value.
    Group->SetVariable(Amount);
    auto editor = Editor(instance, c.Property);
    EXPECT_EQ(editor->GetAttributes(), c.Attributes);
    EXPECT_EQ(U8(editor->GetValue()), c.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Editors, AttributeTest,
    ::testing::Values(
        TAttributeCase{"BandLevelIsReadOnly", "Detail", u"Updatelevel", TPropertyAttributes{paSubProperties, paReadOnly},
                       "(TVekLevel)"},
        TAttributeCase{"GroupBandIsReadOnly", "Group", u"Header", TPropertyAttributes{paSubProperties, paReadOnly},
                       "(TVekBand)"},
        TAttributeCase{"GuideDataSourceIsReadOnly", "Guide", u"DataSource",
                       TPropertyAttributes{paSubProperties, paReadOnly}, "(TDataSource)"},
        TAttributeCase{"VariableHasAList", "Group", u"Variable",
                       TPropertyAttributes{paMultiSelect, paValueList, paSortList, paRevertable}, "Amount"},
        TAttributeCase{"TotalLevelHasAList", "TotalLabel", u"Level",
                       TPropertyAttributes{paMultiSelect, paValueList, paSortList, paRevertable}, ""}),
    [](const ::testing::TestParamInfo<TAttributeCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace designer
