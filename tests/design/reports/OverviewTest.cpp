// The overview report of a page with nested groups, sub bands, sub-data
// bands with their head and foot bands, an overlay and every label kind: the
// band and label records it prints and their order, the settings of each
// label kind, the page-setup block and the band tree on the first page only,
// the band manager's message, and the report on PDF.
#include "design/KivOverview.h"

#include <fstream>
#include <sstream>

#include <algorithm>
#include <functional>
#include <map>

#include "ReportsFixture.h"
#include "design/KivDiag.h"
#include "design/PAGEMAN.h"
#include "platform/classes/DataModule.h"
#include "platform/classes/Reader.h"
#include "platform/db/DBClasses.h"
#include "output/KivFiler.h"
#include "output/KivFormParts.h"

namespace reports {
namespace {

// Splits a label's property or value list at the carriage returns that end its lines. Empty lines
// inside the list are kept so that names and values still pair up by index, but an empty piece
// after the last return is dropped: "a\r\rb\r" gives "a", "" and "b", and an empty list gives no
// lines at all.
std::vector<std::string> Lines(const std::string& list)
{
    std::vector<std::string> out;
    std::string line;
    for (char c : list) {
        if (c == '\r') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

// What one label row of the report holds.
struct LabelRow {
    std::string Type, Format, Font, Border;
    // "name=value", one per line of the two lists.
    std::vector<std::string> Pairs;
    // Compares every member, including the order of Pairs, so a label case fails when a setting is
    // missing, added or printed in another order.
    bool operator==(const LabelRow&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show both rows in
// readable form when an EXPECT_EQ on a LabelRow fails.
void PrintTo(const LabelRow& r, std::ostream* os)
{
    *os << r.Type << " format '" << r.Format << "' font '" << r.Font << "' border '" << r.Border << "'";
    for (const std::string& p : r.Pairs)
        *os << " [" << p << "]";
}

// What one band record holds.
struct BandRecord {
    // Document fills this struct by position, so the order of the members here must match the
    // order of the values there. The four flags are all bool and would swap without a compile
    // error.
    std::string Name, Color, Border, Group, GroupVar, SubDataSource;
    int Height;
    bool Visible, Repeat, NewPage, Stretch;
};

// Fixture for the overview tests. A test first builds bands and labels on Page, or points
// Documented at another page, then calls Document once and checks what was gathered. Bands, Rows,
// RowTexts and RowColors come from the band events during the run, while Pages and Texts are read
// back from the written page file. Nothing clears these containers, so a second run in one test
// would add to the first.
class OverviewTest : public ReportsTest {
public:
    // Runs the overview of the examined page into a page file (or to
    // Destination), keeping each band record and label row as printed.
    void Document(TVekDestination destination = destFile)
    {
        TKivFreeOnExit<TKivOverview> form(new TKivOverview(Application()));
        // Form1 borrows the pointer that the guard holds, which is why it is set back to null once
        // the report has run.
        Form1 = form.Get();
        form->Report = Report;
        // A test that documents a page other than the fixture's sets Documented first; null means
        // Page.
        form->GP = Documented ? Documented : Page;
        form->ReportPage->PageSetup()->SetDestination(destination);
        form->ReportPage->SetKivFileName(S(In("overview.kiv").string()));
        TKivOverview* f = form.Get();
        // Takes the record's values from the form's fields just before the band prints, when they
        // hold the data of the current band. The handlers must be attached before Run. A record
        // repeated at the top of a new page has Continued set and is skipped, so Bands holds one
        // entry per documented band however many pages its labels fill.
        form->DetailBand->OnBeforePrint = [this, f](TVekBand* band) {
            if (band->Continued())
                return;
            Bands.push_back({U8(f->BandName->AsString()), U8(f->BandColor->AsString()),
                             U8(f->BandBorder->AsString()), U8(f->GroupName->AsString()),
                             U8(f->GroupVarName->AsString()), U8(f->SubDataSource->AsString()),
                             f->BandHeight->AsInteger(), f->BandVisible->AsBoolean(), f->BandRepeat->AsBoolean(),
                             f->BandNewPage->AsBoolean(), f->BandStretch->AsBoolean()});
        };
        form->Labels->OnBeforePrint = [this, f](TVekBand*) {
            LabelRow row{U8(f->LabelType->AsString()), U8(f->LabelFormat->AsString()),
                         U8(f->LabelFont->AsString()), U8(f->LabelBorder->AsString()), {}};
            const std::vector<std::string> names = Lines(U8(f->PropertyList->AsString()));
            const std::vector<std::string> values = Lines(U8(f->ValueList->AsString()));
            // Runs to the longer of the two lists and fills the shorter with empty text, so a
            // setting whose value takes several lines keeps them all. One name "Lines" with three
            // values becomes "Lines=first", "=second" and "=third".
            for (size_t i = 0; i < std::max(names.size(), values.size()); ++i)
                row.Pairs.push_back((i < names.size() ? names[i] : "") + "=" + (i < values.size() ? values[i] : ""));
            // Keyed by the label's name, so a later row of the same name replaces the earlier one.
            // RowColors grows by one entry per printed row instead and keeps the print order,
            // which the test of the alternating colours relies on.
            Rows[U8(f->LabelName->AsString())] = row;
            RowColors.push_back(f->Labels->Color());
            // The order is top, left, height, width, colour. Tests address these texts by index,
            // with the colour at 4.
            RowTexts[U8(f->LabelName->AsString())] = {
                std::to_string(f->LabelTop->AsInteger()), std::to_string(f->LabelLeft->AsInteger()),
                std::to_string(f->LabelHeight->AsInteger()), std::to_string(f->LabelWidth->AsInteger()),
                U8(f->LabelColor->AsString())};
        };
        form->VekReport1->Run();
        Form1 = nullptr;
        // The page file exists for reading back only when the report went to a file. With another
        // destination Pages and Texts stay empty, though the band events have still filled Bands
        // and Rows.
        if (destination == destFile) {
            Pages = PageTexts(S(In("overview.kiv").string()));
            Texts = AllTexts(Pages);
        }
    }

    // The text printed right after the first text equal to caption at or after from.
    std::string After(const std::string& caption, size_t from = 0) const
    {
        auto it = std::find(Texts.begin() + static_cast<long>(std::min(from, Texts.size())), Texts.end(), caption);
        return it == Texts.end() || it + 1 == Texts.end() ? std::string("<none>") : *(it + 1);
    }

    // Counts whole texts equal to the argument, not texts that contain it.
    size_t Count(const std::string& text) const { return std::count(Texts.begin(), Texts.end(), text); }

    // The documented page, its groups nested two deep, a sub band above and
    // one below the detail band, two sub-data bands (one with its head and
    // foot bands) and an overlay.
    void MakeNestedPage()
    {
        // CountryGroup gets a variable and CityGroup none, so the tests see both a variable name
        // and "Not assigned" on the group lines. In the same way Orders has a data source and
        // Notes has none, which prints as "Empty".
        Country = Group(u"CountryGroup", 0);
        Country->SetVariable(Expr(u"CountryVar", Page->Detail()->Updatelevel()));
        City = Group(u"CityGroup", 1);
        Title = Sub(u"DetailTitle", Page->Detail(), true);
        Orders = SubData(u"Orders", Page->Detail(), 0);
        Orders->SetDataSource(Source(u"OrderSource"));
        Head(u"OrdersHead", Orders);
        Foot(u"OrdersFoot", Orders);
        SubData(u"Notes", Page->Detail(), 1);
        Sub(u"DetailNote", Page->Detail());
        Overlay(u"Watermark", true);
        // Comes last because it puts the bands made above into the page's printing order, and the
        // tests take that list as the expected order of the records.
        Page->OrderBands();
    }

    // Reads the expected names from the page's own band list, so the tests compare the report with
    // the page and not with a list written out by hand.
    std::vector<std::string> BandNames() const
    {
        std::vector<std::string> names;
        for (TVekBand* band : *Page->Bands())
            names.push_back(U8(band->Name()));
        return names;
    }

    TKivOverview* Form1 = nullptr;
    TVekGrouppage* Documented = nullptr;
    TVekGroup* Country = nullptr;
    TVekGroup* City = nullptr;
    TVekSubBand* Title = nullptr;
    TVekSubDataBand* Orders = nullptr;
    std::vector<BandRecord> Bands;
    std::map<std::string, LabelRow> Rows;
    std::map<std::string, std::vector<std::string>> RowTexts;
    std::vector<TColor> RowColors;
    std::vector<std::vector<std::string>> Pages;
    std::vector<std::string> Texts;
};

// --- Bands ------------------------------------------------------------------------------------------------

TEST_F(OverviewTest, OneRecordPerBandInTheOrderOfThePagesBandList)
{
    MakeNestedPage();
    Document();
    std::vector<std::string> printed;
    for (const BandRecord& b : Bands)
        printed.push_back(b.Name);
    EXPECT_EQ(printed, BandNames());
    // Each record under its "Band Name", in the same order in the page file.
    std::vector<std::string> recorded;
    // In the page file a record reads "Band Name", then the name, then "(Continued)" if it is a
    // repeat. Repeats are left out so that a band running over several pages counts once. The test
    // for i + 2 at the end comes first and keeps the last record from reading past the list.
    for (size_t i = 0; i + 1 < Texts.size(); ++i)
        if (Texts[i] == "Band Name" && (i + 2 == Texts.size() || Texts[i + 2] != "(Continued)"))
            recorded.push_back(Texts[i + 1]);
    EXPECT_EQ(recorded, BandNames());
    EXPECT_EQ(After("Band Count"), std::to_string(BandNames().size()));
    EXPECT_TRUE(Application()->ShownExceptions().empty());
}

TEST_F(OverviewTest, ABandRecordNamesItsSettings)
{
    MakeNestedPage();
    TVekBand* detail = Page->Detail();
    detail->SetColor(clYellow);
    detail->SetBorderType(btSingle);
    detail->SetHeight(40);
    detail->SetStretch(true);
    detail->SetNewPage(true);
    detail->SetNewPageRepeat(true);
    // A colour without a constant of its own is expected as a dollar sign and eight hex digits,
    // here $00123456, while clYellow above is expected by name.
    Orders->SetColor(static_cast<TColor>(0x123456));
    Document();
    auto record = [&](const std::string& name) {
        auto it = std::find_if(Bands.begin(), Bands.end(), [&](const BandRecord& b) { return b.Name == name; });
        // A band that was not printed gives a record of empty texts, zero height and false flags,
        // so the checks on its named settings fail instead of reading through the end iterator.
        return it == Bands.end() ? BandRecord{} : *it;
    };
    const BandRecord d = record("DetailBand");
    EXPECT_EQ(d.Color, "clYellow");
    EXPECT_EQ(d.Border, "btSingle");
    EXPECT_EQ(d.Height, 40);
    EXPECT_TRUE(d.Visible && d.Stretch && d.NewPage && d.Repeat);
    const BandRecord o = record("Orders");
    EXPECT_EQ(o.Color, "$00123456");
    EXPECT_EQ(o.Border, "btNone");
    EXPECT_EQ(o.SubDataSource, "OrderSource");
    EXPECT_EQ(record("Notes").SubDataSource, "Empty");
    // Only sub-data bands print the data-source line.
    EXPECT_EQ(Count("DataSouce"), 2u);
    // After returns the first match, which is the line of Orders because its record prints before
    // that of Notes.
    EXPECT_EQ(After("DataSouce"), "OrderSource");
}

TEST_F(OverviewTest, AGroupsHeaderRecordIsHeadedByTheGroupLine)
{
    MakeNestedPage();
    Document();
    std::map<std::string, std::pair<std::string, std::string>> groups;
    for (const BandRecord& b : Bands)
        groups[b.Name] = {b.Group, b.GroupVar};
    EXPECT_EQ(groups["CountryGroupHeader"], (std::pair<std::string, std::string>{"CountryGroup", "CountryVar"}));
    EXPECT_EQ(groups["CityGroupHeader"], (std::pair<std::string, std::string>{"CityGroup", "Not assigned"}));
    EXPECT_EQ(groups["CountryGroupFooter"].first, "") << "footers are no group's header";
    EXPECT_EQ(groups["DetailBand"].first, "");
    EXPECT_EQ(Count("Group Name"), 2u);
    // The line prints just above the record of the group's header.
    auto at = std::find(Texts.begin(), Texts.end(), "Group Name");
    ASSERT_NE(at, Texts.end());
    // Six texts in a row are compared, which pins both the order inside the group line and that
    // the header's own record follows it with nothing between.
    EXPECT_EQ(std::vector<std::string>(at, at + 6),
              (std::vector<std::string>{"Group Name", "CountryGroup", "Grouped On", "CountryVar", "Band Name",
                                        "CountryGroupHeader"}));
}

TEST_F(OverviewTest, APageWhoseFirstBandIsAGroupHeaderPrintsItsGroupLineFirst)
{
    // A page whose bands were never ordered keeps them as they were made.
    auto* report = new TVekReport(Form);
    report->SetName(u"PlainReport");
    Documented = new TVekGrouppage(Form);
    Documented->SetName(u"PlainPage");
    Documented->SetParent(report);
    auto* group = new TVekGroup(Form);
    group->SetName(u"FirstGroup");
    group->SetParent(Documented);
    group->AddBands(Documented);
    // Both assertions guard the premise of the test: there must be a band list before front is
    // called on it, and its first entry must be the group's header, or the checks after Document
    // would test some other case.
    ASSERT_NE(Documented->Bands(), nullptr);
    ASSERT_EQ(Documented->Bands()->front(), group->Header());
    Document();
    ASSERT_FALSE(Bands.empty());
    EXPECT_EQ(Bands.front().Name, "FirstGroupHeader");
    EXPECT_EQ(Bands.front().Group, "FirstGroup");
    EXPECT_EQ(After("Group Name"), "FirstGroup");
}

// --- Labels -----------------------------------------------------------------------------------------------

struct LabelCase {
    // Also serves as the suffix of the generated test's name, so it may hold only letters, digits
    // and underscores and must be unique in the table.
    const char* Name;
    // Puts the label on the page and answers its name.
    std::function<std::string(OverviewTest&)> Make;
    LabelRow Expected;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.Name; }

class OverviewLabelTest : public OverviewTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(OverviewLabelTest, ItsRowListsTheSettingsOfItsKind)
{
    // The label has to be on the page before Document runs. Make receives the running fixture,
    // since the table of cases is built before any fixture exists.
    const std::string name = GetParam().Make(*this);
    Document();
    ASSERT_EQ(Rows.count(name), 1u);
    EXPECT_EQ(Rows[name], GetParam().Expected);
    EXPECT_EQ(RowTexts[name][4], "clWhite");
    // In the page file the row's values come first, then the two lists line by line.
    const auto at = std::find(Texts.begin(), Texts.end(), name);
    ASSERT_NE(at, Texts.end());
    EXPECT_EQ(*(at + 5), GetParam().Expected.Type);
    EXPECT_TRUE(Application()->ShownExceptions().empty());
}

// Makes a label of type L for a case. The font is detached from the parent's and set to Arial, so
// the expected font does not depend on what the fixture's form uses. A default argument cannot
// refer to t, so null stands for the detail band.
template <typename L>
L* Put(OverviewTest& t, const char16_t* name, TVekBand* band = nullptr)
{
    L* label = t.Label<L>(name, band ? band : t.Page->Detail());
    label->SetParentFont(false);
    label->Font()->SetName(u"Arial");
    return label;
}

// Makes an expression variable that updates at the level of the detail band. Only its name reaches
// the expected rows, as in "Variable=PriceVar".
TVekExprVar* DetailVar(OverviewTest& t, const char16_t* name, TVekDataTypes type = dtypeString)
{
    return t.Expr(name, t.Page->Detail()->Updatelevel(), type);
}

// Makes a total that is updated with the detail band and sums up over a float expression named
// AmountVar, which is created along with it. A case that uses this helper must not make another
// variable of that name.
TVekTotalvar* Total(OverviewTest& t, const char16_t* name)
{
    auto* total = new TVekTotalvar(t.Form);
    total->SetName(name);
    total->SetParent(t.Page);
    total->SetUpdateLevel(t.Page->Detail()->Updatelevel());
    total->SetVariable(DetailVar(t, u"AmountVar", dtypeFloat));
    return total;
}

// Each expected row gives type, format, font, border and then the pairs in printed order. The font
// and border are filled for text, variable and total labels and empty for the other kinds.
const LabelCase kLabelCases[] = {
    {"ATextLabelWithThreeLinesAndNoCaption",
     [](OverviewTest& t) {
         // No caption is set, so the lines are listed instead. The name stands beside the first
         // line and the two others have an empty name, which gives the pairs "=1234 Springfield"
         // and "=Norway".
         auto* label = Put<TVekTextLabel>(t, u"AddressText");
         TStringList lines;
         for (const char16_t* line : {u"Main Street 1", u"1234 Springfield", u"Norway"})
             lines.Add(line);
         label->SetLines(&lines);
         return std::string("AddressText");
     },
     {"TVekTextLabel", "", "Arial", "btNone", {"Lines=Main Street 1", "=1234 Springfield", "=Norway"}}},
    {"ATextLabelWithCaptionAndDisplayFormat",
     [](OverviewTest& t) {
         // For a text label the display format appears among the pairs while the format column
         // stays empty. A variable label with a display format shows it in both places.
         auto* label = Put<TVekTextLabel>(t, u"TitleText", t.Page->PageHead());
         label->SetCaption(u"Customers");
         label->DataFormat()->SetDisplayFormat(u">");
         label->SetBorderType(btUnderLine);
         return std::string("TitleText");
     },
     {"TVekTextLabel", "", "Arial", "btUnderLine", {"Caption=Customers", "DisplayFormat=>"}}},
    {"AVarLabelWithItsVariableAndFormat",
     [](OverviewTest& t) {
         auto* label = Put<TVekvarlabel>(t, u"AmountLabel");
         label->SetVariable(DetailVar(t, u"PriceVar", dtypeFloat));
         label->DataFormat()->SetDisplayFormat(u"#,##0.00");
         return std::string("AmountLabel");
     },
     {"TVekvarlabel", "#,##0.00", "Arial", "btNone", {"DisplayFormat=#,##0.00", "Variable=PriceVar"}}},
    {"AVarLabelWithoutDisplayFormatShowsItsNumberFormat",
     [](OverviewTest& t) {
         // Without a display format the format column is put together from the number format, the
         // width and the digits, in that order: ffFixed, 8 and 2 give "ffFixed 8 2". No
         // DisplayFormat pair is listed then.
         auto* label = Put<TVekvarlabel>(t, u"CountLabel");
         label->SetVariable(DetailVar(t, u"CountVar", dtypeInteger));
         label->DataFormat()->SetFloatFormat(ffFixed);
         label->DataFormat()->SetWidth(8);
         label->DataFormat()->SetDigits(2);
         return std::string("CountLabel");
     },
     {"TVekvarlabel", "ffFixed 8 2", "Arial", "btNone", {"Variable=CountVar"}}},
    {"AVarLabelOfTheDefaultFormat",
     [](OverviewTest& t) {
         Put<TVekvarlabel>(t, u"NameLabel")->SetCaption(u"Name");
         return std::string("NameLabel");
     },
     {"TVekvarlabel", "ffGeneral 15 0", "Arial", "btNone", {"Caption=Name"}}},
    {"ACheckBox",
     [](OverviewTest& t) {
         auto* label = Put<TVekCheckLabel>(t, u"PaidCheck");
         label->SetCheckStyle(csCheck);
         label->SetVariable(DetailVar(t, u"PaidVar", dtypeBoolean));
         return std::string("PaidCheck");
     },
     {"TVekCheckLabel", "", "", "", {"CheckStyle=csCheck", "Variable=PaidVar"}}},
    {"ACheckBoxWithoutVariable",
     [](OverviewTest& t) {
         // Nothing is set here, so the row shows the defaults: the style csCross and "Not
         // assigned" for the missing variable.
         Put<TVekCheckLabel>(t, u"PaidCheck");
         return std::string("PaidCheck");
     },
     {"TVekCheckLabel", "", "", "", {"CheckStyle=csCross", "Variable=Not assigned"}}},
    {"ABarCode",
     [](OverviewTest& t) {
         auto* label = Put<TVekBarCodeLabel>(t, u"CodeLabel");
         label->SetBarCodeType(bct2of5);
         label->SetVariable(DetailVar(t, u"CodeVar"));
         return std::string("CodeLabel");
     },
     {"TVekBarCodeLabel", "", "", "", {"BarCodeType=bct2of5", "Variable=CodeVar"}}},
    {"AnImageWithoutVariable",
     [](OverviewTest& t) {
         Put<TVekImageLabel>(t, u"PhotoLabel");
         return std::string("PhotoLabel");
     },
     {"TVekImageLabel", "", "", "", {"Variable=Not assigned"}}},
    {"ALine",
     [](OverviewTest& t) {
         Put<TVekLine>(t, u"Rule")->SetLineType(ltVertical);
         return std::string("Rule");
     },
     {"TVekLine", "", "", "", {"LineType=ltVertical"}}},
    {"AShape",
     [](OverviewTest& t) {
         Put<TVekShape>(t, u"Frame")->SetShapeType(vstRoundRect);
         return std::string("Frame");
     },
     {"TVekShape", "", "", "", {"ShapeType=vstRoundRect"}}},
    {"ATotalOnItsBandsLevel",
     [](OverviewTest& t) {
         // The level is left automatic and prints as "AutoLevel". The number format is also
         // untouched, and "ffNumber 15 2" shows that a total label's default differs from the
         // "ffGeneral 15 0" of a variable label.
         auto* label = Put<TVekTotalvarLabel>(t, u"SumLabel", t.Page->Foot());
         label->SetTotalVariable(Total(t, u"SumVar"));
         label->SetTotalType(ttCount);
         return std::string("SumLabel");
     },
     {"TVekTotalvarLabel", "ffNumber 15 2", "Arial", "btNone",
      {"Level=AutoLevel", "Total Variable=SumVar", "TotalType=ttCount"}}},
    {"ATotalOnAnotherLevelWithoutItsTotal",
     [](OverviewTest& t) {
         auto* label = Put<TVekTotalvarLabel>(t, u"MaxLabel", t.Page->Foot());
         // With the automatic level switched off the row names the level itself, here that of the
         // page footer. A missing total prints as "Undefined", unlike the "Not assigned" of a
         // missing variable.
         label->SetAutoLevel(false);
         label->SetLevel(t.Page->PageFoot()->Updatelevel());
         label->SetTotalType(ttMax);
         label->DataFormat()->SetDisplayFormat(u"0.0");
         return std::string("MaxLabel");
     },
     {"TVekTotalvarLabel", "0.0", "Arial", "btNone",
      {"Level=PageFooterBandlevel", "Total Variable=Undefined", "TotalType=ttMax"}}},
    {"ADivider",
     [](OverviewTest& t) {
         Put<TVekVerticalDivider>(t, u"Divider");
         return std::string("Divider");
     },
     {"TVekVerticalDivider", "", "", "", {}}},
    {"ALabelTheApplicationDraws",
     [](OverviewTest& t) {
         Put<TVekCustomLabel>(t, u"Drawn");
         return std::string("Drawn");
     },
     {"TVekCustomLabel", "", "", "", {}}},
    {"ARichTextLabel",
     [](OverviewTest& t) {
         // The variable is assigned on purpose of the case, yet the expected pairs are empty: this
         // kind lists none of its settings.
         Put<TVekRichTextLabel>(t, u"Notes")->SetVariable(DetailVar(t, u"NotesVar", dtypeMemo));
         return std::string("Notes");
     },
     {"TVekRichTextLabel", "", "", "", {}}},
};
INSTANTIATE_TEST_SUITE_P(Kinds, OverviewLabelTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OverviewTest, ALabelRowHasItsBoundsAndColourFirst)
{
    auto* label = Label<TVekTextLabel>(u"CityText", Page->Detail(), 40, 3);
    // The arguments are left, top, width and height, but the row prints top, left, height and
    // width, so 40, 3, 120, 18 is expected as 3, 40, 18, 120.
    label->SetBounds(40, 3, 120, 18);
    label->SetColor(clAqua);
    Document();
    EXPECT_EQ(RowTexts["CityText"], (std::vector<std::string>{"3", "40", "18", "120", "clAqua"}));
    auto at = std::find(Texts.begin(), Texts.end(), "CityText");
    ASSERT_NE(at, Texts.end());
    // Four texts must stand before the name, or at - 4 below would point in front of the list.
    ASSERT_GE(at - Texts.begin(), 4);
    EXPECT_EQ(std::vector<std::string>(at - 4, at + 2),
              (std::vector<std::string>{"3", "40", "18", "120", "CityText", "clAqua"}));
}

TEST_F(OverviewTest, LabelRowsAlternateWhiteAndSilverAndEachBandStartsWhite)
{
    for (const char16_t* name : {u"First", u"Second", u"Third"})
        Label<TVekShape>(name, Page->Detail());
    for (const char16_t* name : {u"Fourth", u"Fifth"})
        Label<TVekShape>(name, Page->Foot());
    Document();
    const TColor silver = static_cast<TColor>(0xC0C0C0);
    // The detail band's three rows run white, silver, white. If the colours simply went on, the
    // fourth row would be silver; white there shows that the report footer's rows start afresh.
    EXPECT_EQ(RowColors, (std::vector<TColor>{clWhite, silver, clWhite, clWhite, silver}));
}

TEST_F(OverviewTest, EachBandCountsItsLabelsAndABandWithoutLabelsCountsNone)
{
    for (const char16_t* name : {u"First", u"Second", u"Third"})
        Label<TVekShape>(name, Page->Detail());
    Label<TVekShape>(u"Fourth", Page->Foot());
    Document();
    std::vector<std::string> counts;
    for (size_t i = 0; i + 1 < Texts.size(); ++i)
        if (Texts[i] == "Label Count")
            counts.push_back(Texts[i + 1]);
    // Report header, page header, detail, page footer, report footer.
    EXPECT_EQ(counts, (std::vector<std::string>{"0", "0", "3", "0", "1"}));
}

TEST_F(OverviewTest, ABandWhoseRowsRunOnIsRepeatedAsContinued)
{
    // Forty rows are enough to run past one page. The names differ by their number because Rows is
    // keyed by name, so its size can be compared with 40.
    for (int i = 0; i < 40; ++i)
        Label<TVekShape>((u"Shape" + IntToStr(i)).c_str(), Page->Detail());
    Document();
    ASSERT_GE(Pages.size(), 2u);
    EXPECT_EQ(Rows.size(), 40u);
    // Holds because the page breaks fall inside the detail band's rows: each page after the first
    // then opens with one repeated record.
    EXPECT_EQ(Count("(Continued)"), Pages.size() - 1);
    // The first page has none; the next starts, under the page header, with the repeated record.
    EXPECT_EQ(std::count(Pages[0].begin(), Pages[0].end(), "(Continued)"), 0);
    const auto& second = Pages[1];
    auto at = std::find(second.begin(), second.end(), "Band Name");
    ASSERT_NE(at, second.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 3),
              (std::vector<std::string>{"Band Name", "DetailBand", "(Continued)"}));
}

// --- The page setup and the band tree -----------------------------------------------------------------------------

TEST_F(OverviewTest, ThePageSetupIsListedByTheNamesOfItsValues)
{
    Page->SetDataSource(nullptr);
    Page->SetDescription(u"Customers by country");
    TVekPageSetup* setup = Page->PageSetup();
    setup->SetSize(psA4);
    setup->SetOrientation(TVekPaperOrientation::poLandscape);
    setup->SetSource(psLower);
    setup->SetDuplex(pdDuplexLongEdge);
    setup->SetPrintQuality(pqDraft);
    setup->SetTrueTypeOption(ttDownLoad);
    // This is a setting of the documented page, to be listed in the report. The overview's own
    // destination is set separately in Document.
    setup->SetDestination(destFile);
    setup->SetTopMargin(0.75);
    setup->SetCopies(3);
    setup->SetRangeStart(2);
    setup->SetRangeEnd(5);
    setup->SetFormName(u"A4 Plain");
    setup->PreviewSettings()->SetModalPreview(mpModal);
    setup->PreviewSettings()->SetPreviewOwner(TVekPreviewOwner::poAppOwned);
    setup->PreviewSettings()->SetFormStyle(pfsStayOnTop);
    setup->PreviewSettings()->SetWindowState(wsNormal);
    setup->PreviewSettings()->SetZoom(kzPage);
    Document();
    const std::map<std::string, std::string> expected = {
        {"Report Description", "Customers by country"}, {"Top", "0.75"}, {"Source", "psLower"}, {"Size", "psA4"},
        {"Orientation", "poLandscape"}, {"FormName", "A4 Plain"}, {"Destination", "destFile"},
        {"TrueTypeOptions", "ttDownLoad"}, {"Units", "unitInches"}, {"Duplex", "pdDuplexLongEdge"},
        {"Copies", "3"}, {"Range", "2"}, {"To", "5"}, {"DataSource", "Empty"},
        {"FormStyle", "pfsStayOnTop"}, {"ModalPreview", "mpModal"}, {"PreviewOwner", "poAppOwned"},
        {"WindowState", "wsNormal"}, {"Zoom", "kzPage"}};
    // After finds the first occurrence of a caption, so this relies on the setup block printing
    // ahead of the band records. The map's alphabetical order plays no part.
    for (const auto& [caption, value] : expected)
        EXPECT_EQ(After(caption), value) << caption;
    // The paper's width and height, the A4 paper turned.
    const size_t by = static_cast<size_t>(std::find(Texts.begin(), Texts.end(), "X") - Texts.begin());
    ASSERT_LT(by, Texts.size());
    EXPECT_EQ(Texts[by - 1], U8(FloatToStr(setup->Width())));
    EXPECT_EQ(Texts[by + 1], U8(FloatToStr(setup->Height())));
}

TEST_F(OverviewTest, TheSetupAndTheBandTreePrintOnTheFirstPageOnly)
{
    MakeNestedPage();
    // Adds enough rows to reach a second page, without which the absence of the setup and the tree
    // on later pages could not be tested.
    for (int i = 0; i < 12; ++i)
        Label<TVekShape>((u"Shape" + IntToStr(i)).c_str(), Page->Foot());
    Document();
    ASSERT_GE(Pages.size(), 2u);
    for (size_t p = 0; p < Pages.size(); ++p) {
        const auto& page = Pages[p];
        EXPECT_EQ(page[2], "Report Overview Documentation") << p;
        const bool first = p == 0;
        EXPECT_EQ(std::count(page.begin(), page.end(), "Page Setup Information"), first ? 1 : 0) << p;
        EXPECT_EQ(std::count(page.begin(), page.end(), "Band Tree"), first ? 1 : 0) << p;
    }
    // The tree's rows are the bands' names, in the page's order, between its title and the first record.
    const auto& page = Pages[0];
    auto from = std::find(page.begin(), page.end(), "Band Tree");
    auto to = std::find(from, page.end(), "Band Name");
    std::vector<std::string> rows(from + 1, to);
    std::vector<std::string> names;
    for (TVekBand* band : *Page->Bands())
        names.push_back(U8(band->BandName()));
    EXPECT_EQ(rows, names);
}

// The lines a page draws, in page pixels.
std::vector<TRect> DrawnLines(TKivKivFile& file, int page)
{
    std::vector<TRect> lines;
    file.Stream()->SetPosition(file.Page(page)->Pos);
    TKivRecord r;
    TPoint at{};
    while (KivReadRecord(file, r)) {
        if (r.Id == krMoveTo)
            at = {r.X, r.Y};
        else if (r.Id == krLineTo) {
            lines.push_back({at.x, at.y, r.X, r.Y});
            at = {r.X, r.Y};
        }
        // Stops at the end of the page, as reading on would pick up lines of the next one, and
        // also at a record that is not known.
        if (!r.Known || r.Id == krEndPage)
            break;
    }
    return lines;
}

TEST_F(OverviewTest, TheTreesConnectorsStayWithinItsRows)
{
    MakeNestedPage();
    Document();
    TKivKivFile file;
    file.LoadFromFile(S(In("overview.kiv").string()));
    // The rows stand at the left margin plus the custom label's 16 pixels.
    const int left = Page->LeftMarginPixels() + 16;
    int connectors = 0;
    for (const TRect& line : DrawnLines(file, 0)) {
        // Picks the tree's connectors by position and direction: straight lines starting less than
        // 20 pixels left or 200 right of the rows' edge. With left at 76 that is between 56 and
        // 276, while the check below asks for at least 81, so a line drawn in an outer column is
        // still caught and fails.
        const bool inTree = line.left > left - 20 && line.left < left + 200 && (line.left == line.right || line.top == line.bottom);
        if (!inTree)
            continue;
        EXPECT_GE(std::min(line.left, line.right), left - 5 + 10) << "the outermost columns are not drawn";
        ++connectors;
    }
    // Keeps the test from passing when no line matched the filter and the check in the loop never
    // ran.
    EXPECT_GT(connectors, 10);
}

// --- The band manager and PDF ----------------------------------------------------------------------------------------

TEST_F(OverviewTest, TheBandManagersMessageShowsTheOverviewInTheViewer)
{
    KivOverviewStartup();
    MakeNestedPage();
    auto* manager = new TVekPageManager(Application());
    TKivFreeOnExit<TVekPageManager> holder(manager);
    manager->SetPage(Page);
    Page->SetPageManager(manager);
    PostMessage(manager->Handle(), UM_RUNOVERREPORT, 0, 0);
    // PostMessage only queues the message. The report runs while the queue is processed here, so
    // this must come before the search for the viewer.
    Application()->ProcessMessages();
    TKivViewer* viewer = nullptr;
    for (int i = 0; i < Application()->ComponentCount(); ++i) {
        EXPECT_EQ(dynamic_cast<TKivOverview*>(Application()->Components(i)), nullptr) << "the form is freed";
        if (auto* v = dynamic_cast<TKivViewer*>(Application()->Components(i)))
            viewer = v;
    }
    ASSERT_NE(viewer, nullptr);
    auto* file = dynamic_cast<TKivKivFile*>(viewer->CurrentPreview->Filer()->KivFile());
    ASSERT_NE(file, nullptr);
    const std::vector<std::string> texts = AllTexts(PageTexts(*file));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Report Overview Documentation"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "OrdersHead"), texts.end());
    // Page belongs to the fixture and outlives the manager, which the holder releases at the end
    // of this test, so the link is cut first. The report hook is cleared as well so that it does
    // not stay set for later tests.
    Page->SetPageManager(nullptr);
    VekRunOverviewReport = nullptr;
}

TEST_F(OverviewTest, ToPdfWithItsTexts)
{
    if (!HavePoppler())
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are not installed";
    MakeNestedPage();
    Label<TVekTextLabel>(u"TitleText", Page->PageHead())->SetCaption(u"Customers");
    Label<TVekCheckLabel>(u"PaidCheck", Page->Detail());
    Label<TVekShape>(u"Frame", Orders)->SetShapeType(vstEllipse);
    // Goes to the printer destination, so Texts stays empty and the checks read the PDF through
    // pdftotext instead. The final dash makes that tool write to standard output, where Shell
    // picks it up.
    Document(destPrinter);
    const std::filesystem::path pdf = TakePdf("overview.pdf");
    ASSERT_FALSE(pdf.empty());
    const ToolRun text = Shell("pdftotext -layout " + Quote(pdf.string()) + " -");
    ASSERT_EQ(text.Status, 0) << text.Out;
    for (const char* expected : {"Report Overview Documentation", "Page Setup Information", "Band Tree",
                                 "CountryGroup Header", "OrdersHead", "Group Name", "CountryGroup", "Grouped On",
                                 "CountryVar", "Band Name", "DetailBand", "TitleText", "TVekTextLabel", "Caption",
                                 "Customers", "PaidCheck", "CheckStyle", "csCross", "vstEllipse", "Label Count",
                                 "Band Count"})
        EXPECT_NE(text.Out.find(expected), std::string::npos) << expected;
    EXPECT_GE(RenderPng(pdf, "overview"), 2);
}

// --- The example forms ------------------------------------------------------------------------------------

// An example form's module: the handler the form names, offered as a form's own method.
class TExampleModule : public TDataModule {
public:
    // The module has no owner, so whoever creates it must free it. The method is defined in the
    // constructor because the handler has to be known by name before the form's text is read into
    // the module.
    TExampleModule() : TDataModule(nullptr)
    {
        DefineMethod<void(TVekVar*)>(u"PageCountGetData", [](TVekVar* var) { var->SetAsInteger(0); });
    }
};

class ExampleFormTest : public OverviewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExampleFormTest, IsDiagnosedAndDocumentedWithoutError)
{
    // The database classes have to be registered before the form is read, since the reader creates
    // components from the class names in the text.
    RegisterDBClasses();
    std::ifstream in(std::string(KIV_SOURCE_DIR) + "/examples/" + GetParam(), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    std::stringstream text;
    text << in.rdbuf();
    auto* module = new TExampleModule;
    TKivFreeOnExit<TExampleModule> holder(module);
    ReadComponentFromText(Utf8ToString(text.str()), module);
    TVekReport* report = nullptr;
    // Ends at the first report found; the condition on report stops the loop before a later
    // component can overwrite it.
    for (int i = 0; i < module->ComponentCount() && !report; ++i)
        report = dynamic_cast<TVekReport*>(module->Components(i));
    ASSERT_NE(report, nullptr);
    auto* page = dynamic_cast<TVekGrouppage*>(report->Page());
    ASSERT_NE(page, nullptr);

    // Both are replaced so that Document describes the example's report and page and leaves the
    // fixture's own aside.
    Report = report;
    Documented = page;
    Document();
    std::vector<std::string> recorded;
    for (size_t i = 0; i + 1 < Texts.size(); ++i)
        if (Texts[i] == "Band Name" && (i + 2 == Texts.size() || Texts[i + 2] != "(Continued)"))
            recorded.push_back(Texts[i + 1]);
    ASSERT_NE(page->Bands(), nullptr);
    EXPECT_EQ(recorded.size(), page->Bands()->size());
    EXPECT_EQ(After("Band Count"), std::to_string(page->Bands()->size()));
    EXPECT_EQ(After("Form"), U8(module->Name()));

    // The diagnosis runs on the same report after the overview and writes to a file of its own, so
    // neither result overwrites the other. Its destination and file name must be set before
    // DiagProc starts the run.
    TKivFreeOnExit<TKivDiagForm> diag(new TKivDiagForm(Application()));
    diag->ReportPage->PageSetup()->SetDestination(destFile);
    diag->ReportPage->SetKivFileName(S(In("diag.kiv").string()));
    diag->DiagProc(report);
    const std::vector<std::string> findings = AllTexts(PageTexts(S(In("diag.kiv").string())));
    EXPECT_NE(std::find(findings.begin(), findings.end(), "Suggestions and Hints"), findings.end());
    EXPECT_TRUE(Application()->ShownExceptions().empty());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleFormTest, ::testing::Values("customers.kfm", "orders.kfm"),
                         [](const auto& info) {
                             // A dot is not allowed in a test name, so the extension is cut off:
                             // "customers.kfm" becomes "customers".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace reports
