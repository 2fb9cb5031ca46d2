// The diagnostic report over report definitions made to show each fault it
// checks: the exact finding texts as its sections print them, the page file
// they are recorded in, and the sections, headings and summaries around them.
#include "design/KivDiag.h"

#include <algorithm>
#include <functional>

#include "ReportsFixture.h"
#include "design/PAGEMAN.h"
#include "output/KivFiler.h"
#include "output/KivFormParts.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/FormDesigner.h"

namespace reports {
namespace {

// One printed finding: the section's band and the text of its variable.
struct Finding {
    std::string Section;
    std::string Text;
    // Memberwise equality lets EXPECT_EQ compare whole vectors of findings, so their number,
    // order, section and text must all agree, spaces included.
    bool operator==(const Finding&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Finding. Without it a failed comparison would not show the readable section and text.
void PrintTo(const Finding& f, std::ostream* os) { *os << f.Section << ": \"" << f.Text << "\""; }

// Fixture for the whole report: a test puts faults on the examined page, calls Diagnose, and then
// reads two views of the same run. Findings holds what the sections were about to print, unwrapped
// and with their band; Texts holds what reached the page file.
class DiagTest : public ReportsTest {
public:
    // Runs the diagnosis of the examined report into a page file and keeps
    // what each section printed.
    void Diagnose(IDesigner* designer = nullptr)
    {
        // The form lives only for this call, so whatever a test wants to check has to be copied
        // into Findings and Texts before the function returns.
        TKivFreeOnExit<TKivDiagForm> form(new TKivDiagForm(Application()));
        Diag = form.Get();
        form->PageDesigner = designer;
        // Sending the report to a file is what makes it possible to read the pages back below; the
        // PDF test uses the printer destination instead.
        form->ReportPage->PageSetup()->SetDestination(destFile);
        form->ReportPage->SetKivFileName(S(In("diag.kiv").string()));
        // Hooks one band so that its variable is recorded each time the band prints. The handler
        // runs later, inside DiagProc, when the parameters of this lambda are gone, so it captures
        // both pointers by value and not by reference.
        auto keep = [&](TVekBand* band, TVekVar* var) {
            // The text is taken at the moment of printing, because one variable serves all the
            // rows of its band and holds only the current one.
            band->OnBeforePrint = [this, band, var](TVekBand*) {
                Findings.push_back({U8(band->Name()), U8(var->AsString())});
            };
        };
        // The recorded section is the band's own name, so these names are the keys used in the
        // expected findings. The closing text of the update-level section is not hooked here; a
        // test that needs it has to search Texts.
        keep(form->Blank, form->BlankVar);
        keep(form->Update, form->UpdateVar);
        keep(form->BlankLabels, form->BlanklabVar);
        keep(form->Misc, form->MiscVar);
        keep(form->BlankLabelsFooter, form->blanklabsum);
        keep(form->MiscFooter, form->MiscSumVar);
        // The handlers must be in place before this call, and the page file can be read only after
        // it.
        form->DiagProc(Report);
        // Texts is replaced by each run, while Findings keeps growing. A test that diagnoses twice
        // has to clear Findings in between.
        Texts = AllTexts(PageTexts(S(In("diag.kiv").string())));
        Diag = nullptr;
    }

    // The findings of one section, in print order.
    std::vector<std::string> Of(const std::string& section) const
    {
        // A section that printed nothing gives an empty vector, so a test can compare directly
        // without asking first whether the section appeared.
        std::vector<std::string> out;
        for (const Finding& f : Findings)
            if (f.Section == section)
                out.push_back(f.Text);
        return out;
    }

    // Matches a complete text, leading spaces included. It suits headings and titles; a finding
    // that wraps is spread over several entries and would not be found this way.
    bool Printed(const std::string& text) const
    {
        return std::find(Texts.begin(), Texts.end(), text) != Texts.end();
    }

    TKivDiagForm* Diag = nullptr;
    // Filled by the handlers set in Diagnose, across all hooked bands in the order they print, the
    // two footers included.
    std::vector<Finding> Findings;
    // The texts of all pages in one flat list, page after page, so an index in it also tells which
    // of two texts was printed first.
    std::vector<std::string> Texts;
};


// The heading each section prints above its first finding.
std::string HeadingOf(const std::string& section)
{
    // The leading spaces are part of the printed text, one for the first three headings and two
    // for the last. A section name other than the first three falls through to the Misc heading.
    if (section == "Blank")
        return " DataSource Errors";
    if (section == "Update")
        return " UpdateLevel Errors";
    if (section == "BlankLabels")
        return " Blank Label Errors";
    return "  Misc Errors";
}

// The common tail of the nil-source findings; the case adds the kind and name in front, as in "The
// TVekGroupPage, CustomerPage" + kNilSource. It must stay above the case tables, since objects of
// one source file are initialised in the order of their definition.
const std::string kNilSource =
    ", has a nil DataSource and one or both of the OnDataStart and OnDataSkip events are not filled in.";

// --- One fault, its findings -----------------------------------------------------------------------------

struct FaultCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and made
    // of letters, digits and underscores only.
    const char* Name;
    // Makes the fault on the examined page.
    std::function<void(DiagTest&)> Make;
    // Every finding the sections print, in print order; none for a case that must pass unnoticed.
    std::vector<Finding> Expected;
};

// Shows a failed case by its name, where GoogleTest would otherwise have to print the raw
// parameter.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }

// Joins the fixture with a parameter, so one test body serves all four case tables below. A new
// fault needs only a new table entry.
class DiagFaultTest : public DiagTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DiagFaultTest, PrintsExactlyItsFindings)
{
    // The fault has to exist before the diagnosis runs, because DiagProc examines the report as it
    // stands at that moment.
    GetParam().Make(*this);
    Diagnose();
    // The two footers are recorded like findings but only sum up their section. They are dropped
    // here so that the tables list nothing but faults; the section-order test checks the footers'
    // wording.
    std::vector<Finding> rows;
    for (const Finding& f : Findings)
        if (f.Section != "BlankLabelsFooter" && f.Section != "MiscFooter")
            rows.push_back(f);
    EXPECT_EQ(rows, GetParam().Expected);
    // The page file holds each finding (the memo lines it wraps into,
    // joined) under its section's heading; a section without findings prints
    // no heading.
    for (const char* section : {"Blank", "Update", "BlankLabels", "Misc"}) {
        // Comparing the heading's presence with the section's findings works both ways: a heading
        // without a finding fails just as a finding without its heading does.
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const Finding& f) { return f.Section == section; });
        EXPECT_EQ(Printed(HeadingOf(section)), found) << section;
    }
    // Squash takes the spaces out, so a finding matches wherever its lines were broken. Both sides
    // of the search have to be squashed.
    const std::string printed = Squash(Joined(Texts));
    // The search position only moves forward, so the findings must stand in the page file in the
    // expected order, not merely somewhere in it.
    size_t at = 0;
    for (const Finding& f : GetParam().Expected) {
        const size_t next = printed.find(Squash(f.Text), at);
        // Stops the test here, because the position of a text that was not found is no place to
        // continue from.
        ASSERT_NE(next, std::string::npos) << f.Text;
        at = next;
    }
    // Matters most for cases that expect nothing: an exception that ended the diagnosis early
    // could also leave no findings.
    EXPECT_TRUE(Application()->ShownExceptions().empty());
}

// The level the cases use as the wrong one for something on the detail band. DetailLevel below
// gives the matching one.
TVekLevel* FootLevel(DiagTest& t) { return t.Page->PageFoot()->Updatelevel(); }
TVekLevel* DetailLevel(DiagTest& t) { return t.Page->Detail()->Updatelevel(); }

// The label type is the template argument, as in OnDetail<TVekCheckLabel>. The typed pointer comes
// back so that a case can set a property in the same expression.
template <typename L>
L* OnDetail(DiagTest& t, const char16_t* name)
{
    return t.Label<L>(name, t.Page->Detail());
}

// The total itself is put on the detail level here, while the variable it sums brings its own
// level. Whether those two agree is what the two cases with totals are about.
TVekTotalvar* Total(DiagTest& t, const char16_t* name, TVekVar* of)
{
    auto* total = new TVekTotalvar(t.Form);
    total->SetName(name);
    total->SetParent(t.Page);
    total->SetUpdateLevel(DetailLevel(t));
    total->SetVariable(of);
    return total;
}

// Makes a label with any mix of the three things it can show, chosen by the flags, so the
// blank-label cases can go through the combinations.
TVekvarlabel* VarLabel(DiagTest& t, const char16_t* name, bool var, bool caption, bool lines)
{
    auto* label = OnDetail<TVekvarlabel>(t, name);
    // The variable is named after its label, NameLabel giving NameLabelVar, and is put on the
    // detail level so that no update-level finding joins the expected ones.
    if (var)
        label->SetVariable(t.Expr(String(name) + u"Var", DetailLevel(t)));
    if (caption)
        label->SetCaption(u"Name");
    if (lines) {
        TStringList text;
        text.Add(u"First line");
        label->SetLines(&text);
    }
    return label;
}

// In most cases a label on the detail band gets a variable on the foot level, which gives one
// finding. Cases with an empty list mark where the check ends: kinds of labels, variables and
// bands it passes over, and levels that agree.
const FaultCase kUpdateLevelCases[] = {
    {"AVariableOnAnotherLevel",
     [](DiagTest& t) { OnDetail<TVekvarlabel>(t, u"CityLabel")->SetVariable(t.Expr(u"CityVar", FootLevel(t))); },
     {{"Update", "CityLabel's variable, CityVar, has a different UpdateLevel than CityLabel's parent, DetailBand"}}},
    {"ACheckBoxOnAnotherLevel",
     [](DiagTest& t) { OnDetail<TVekCheckLabel>(t, u"PaidCheck")->SetVariable(t.Expr(u"PaidVar", FootLevel(t))); },
     {{"Update", "PaidCheck's variable, PaidVar, has a different UpdateLevel than PaidCheck's parent, DetailBand"}}},
    {"ABarCodeOnAnotherLevel",
     [](DiagTest& t) { OnDetail<TVekBarCodeLabel>(t, u"CodeLabel")->SetVariable(t.Expr(u"CodeVar", FootLevel(t))); },
     {{"Update", "CodeLabel's variable, CodeVar, has a different UpdateLevel than CodeLabel's parent, DetailBand"}}},
    {"AnImageOnAnotherLevel",
     [](DiagTest& t) {
         OnDetail<TVekImageLabel>(t, u"PhotoLabel")->SetVariable(t.Expr(u"PhotoVar", FootLevel(t), dtypeGraphic));
     },
     {{"Update", "PhotoLabel's variable, PhotoVar, has a different UpdateLevel than PhotoLabel's parent, DetailBand"}}},
    {"ATextLabelsVariableIsNotChecked",
     [](DiagTest& t) {
         // The same mismatch as in the first case, but on a text label, where it goes unreported.
         TVekTextLabel* label = OnDetail<TVekTextLabel>(t, u"CityText");
         label->SetCaption(u"City");
         label->SetVariable(t.Expr(u"CityVar", FootLevel(t)));
     },
     {}},
    {"ATotalOfAVariableOnAnotherLevel",
     [](DiagTest& t) {
         // The label stands on the foot band, yet that band plays no part: the finding compares
         // SumVar, on the detail level, with AmountVar, on the foot level. In the next case both
         // are on the detail level and nothing is printed.
         auto* label = t.Label<TVekTotalvarLabel>(u"SumLabel", t.Page->Foot());
         label->SetTotalVariable(Total(t, u"SumVar", t.Expr(u"AmountVar", FootLevel(t), dtypeFloat)));
     },
     {{"Update", "SumLabel's TotalVariable, SumVar, has a different UpdateLevel than SumLabel's TotalVariable 's "
                 "variable's UpdateLevel. SumLabel's TotalVariable's variable is AmountVar"}}},
    {"ATotalOfAVariableOnItsOwnLevel",
     [](DiagTest& t) {
         auto* label = t.Label<TVekTotalvarLabel>(u"SumLabel", t.Page->Foot());
         label->SetTotalVariable(Total(t, u"SumVar", t.Expr(u"AmountVar", DetailLevel(t), dtypeFloat)));
     },
     {}},
    {"PageAndDateVariablesAreNeverReported",
     [](DiagTest& t) {
         // Neither variable is on the level of the detail band that shows it, one being on the
         // page header's level and the other on the foot's. Expecting no finding shows that both
         // kinds are exempt.
         auto* page = new TVekPageVar(t.Form);
         page->SetName(u"PageVar");
         page->SetParent(t.Page);
         page->SetUpdateLevel(t.Page->PageHead()->Updatelevel());
         OnDetail<TVekvarlabel>(t, u"PageLabel")->SetVariable(page);
         auto* when = new TVekDateTimeVar(t.Form);
         when->SetName(u"WhenVar");
         when->SetParent(t.Page);
         when->SetUpdateLevel(FootLevel(t));
         OnDetail<TVekvarlabel>(t, u"WhenLabel")->SetVariable(when);
     },
     {}},
    {"ABandOnAHeaderLevelIsNotChecked",
     [](DiagTest& t) {
         // The label's band has the page header's level and the variable the detail level. They
         // differ, but nothing is reported for a band on such a level.
         t.Label<TVekvarlabel>(u"CityLabel", t.Page->PageHead())->SetVariable(t.Expr(u"CityVar", DetailLevel(t)));
     },
     {}},
    {"ABandWithoutALevelIsChecked",
     [](DiagTest& t) {
         // Taking the level away leaves a null on the band's side of the comparison. It counts as
         // different from the detail level, so this band is reported where the header band above
         // is not.
         TVekOverlayBand* overlay = t.Overlay(u"Watermark", true);
         overlay->SetUpdatelevel(nullptr);
         t.Label<TVekvarlabel>(u"CityLabel", overlay)->SetVariable(t.Expr(u"CityVar", DetailLevel(t)));
     },
     {{"Update", "CityLabel's variable, CityVar, has a different UpdateLevel than CityLabel's parent, Watermark"}}},
    {"TheGuideOfThePagesSourceOnAnotherLevel",
     [](DiagTest& t) {
         // CityVar agrees with its band, so the guide is the only fault. The label is still
         // needed: the next case has the same guide on a page without labels and prints nothing.
         t.Guide(t.Customers, FootLevel(t));
         OnDetail<TVekvarlabel>(t, u"CityLabel")->SetVariable(t.Expr(u"CityVar", DetailLevel(t)));
     },
     {{"Update", "The DataSources updatelevel is different than the Detail bands updatelevel"}}},
    {"APageWithoutLabelsHasNoUpdateLevelsToCheck",
     [](DiagTest& t) { t.Guide(t.Customers, FootLevel(t)); },
     {}},
    {"TheGuideOfThePagesSourceWithoutALevelIsOnTheDetailLevel",
     [](DiagTest& t) {
         // A guide with a null level is taken to agree with the detail band, unlike a band with a
         // null level, which counts as different.
         t.Guide(t.Customers, nullptr);
         OnDetail<TVekvarlabel>(t, u"CityLabel")->SetVariable(t.Expr(u"CityVar", DetailLevel(t)));
     },
     {}},
    {"TheGuideOfThePagesSourceOnTheDetailLevel",
     [](DiagTest& t) {
         t.Guide(t.Customers, DetailLevel(t));
         OnDetail<TVekvarlabel>(t, u"CityLabel")->SetVariable(t.Expr(u"CityVar", DetailLevel(t)));
     },
     {}},
    {"TheGuideIsCheckedBeforeTheLabels",
     [](DiagTest& t) {
         // Two faults at once fix the order of the section: the guide's finding comes first, then
         // the label's.
         t.Guide(t.Customers, FootLevel(t));
         OnDetail<TVekvarlabel>(t, u"CityLabel")->SetVariable(t.Expr(u"CityVar", FootLevel(t)));
     },
     {{"Update", "The DataSources updatelevel is different than the Detail bands updatelevel"},
      {"Update", "CityLabel's variable, CityVar, has a different UpdateLevel than CityLabel's parent, DetailBand"}}},
    {"AnotherSourcesGuideIsNotThePages",
     [](DiagTest& t) {
         // The guide is on the wrong level here too, but it belongs to OrderSource and not to the
         // page's own source, so it is not compared.
         t.Guide(t.Source(u"OrderSource"), FootLevel(t));
         OnDetail<TVekvarlabel>(t, u"CityLabel")->SetVariable(t.Expr(u"CityVar", DetailLevel(t)));
     },
     {}},
};
// The lambda names each test after its case, giving for example
// UpdateLevels/DiagFaultTest.PrintsExactlyItsFindings/AVariableOnAnotherLevel, so a single case
// can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(UpdateLevels, DiagFaultTest, ::testing::ValuesIn(kUpdateLevelCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The rule for a page and a sub data band is the same: either a data source is set, or both events
// are filled in. One event alone gives the same finding as none.
const FaultCase kDataSourceCases[] = {
    {"APageWithoutSourceOrEvents",
     [](DiagTest& t) { t.Page->SetDataSource(nullptr); },
     {{"Blank", "The TVekGroupPage, CustomerPage" + kNilSource}}},
    {"APageWithOnlyItsStartEvent",
     [](DiagTest& t) {
         // The source is removed first, since a page that has one is not reported whatever its
         // events are. Named supplies a handler with a name, because without a designer a handler
         // that has no name counts as missing.
         t.Page->SetDataSource(nullptr);
         t.Page->OnDataStart = DiagTest::Named(u"CustomerPageDataStart");
     },
     {{"Blank", "The TVekGroupPage, CustomerPage" + kNilSource}}},
    {"APageWithOnlyItsSkipEvent",
     [](DiagTest& t) {
         t.Page->SetDataSource(nullptr);
         t.Page->OnDataSkip = DiagTest::Named(u"CustomerPageDataSkip");
     },
     {{"Blank", "The TVekGroupPage, CustomerPage" + kNilSource}}},
    {"APageWithBothEvents",
     [](DiagTest& t) {
         t.Page->SetDataSource(nullptr);
         t.Page->OnDataStart = DiagTest::Named(u"CustomerPageDataStart");
         t.Page->OnDataSkip = DiagTest::Named(u"CustomerPageDataSkip");
     },
     {}},
    {"ASubDataBandWithoutSourceOrEvents",
     [](DiagTest& t) { t.SubData(u"Orders", t.Page->Detail()); },
     {{"Blank", "The TVekSubDataBand, Orders" + kNilSource}}},
    {"ASubDataBandWithOnlyOneEvent",
     [](DiagTest& t) { t.SubData(u"Orders", t.Page->Detail())->OnDataStart = DiagTest::Named(u"OrdersDataStart"); },
     {{"Blank", "The TVekSubDataBand, Orders" + kNilSource}}},
    {"SubDataBandsWithASourceOrBothEvents",
     [](DiagTest& t) {
         // The two ways to satisfy the check side by side: Orders has a source and no events,
         // Notes has both events and no source.
         t.SubData(u"Orders", t.Page->Detail())->SetDataSource(t.Source(u"OrderSource"));
         TVekSubDataBand* notes = t.SubData(u"Notes", t.Page->Detail(), 1);
         notes->OnDataStart = DiagTest::Named(u"NotesDataStart");
         notes->OnDataSkip = DiagTest::Named(u"NotesDataSkip");
     },
     {}},
    {"ThePageFirstThenItsSubDataBandsInOrder",
     [](DiagTest& t) {
         // The page's finding comes before those of its bands, and the bands follow in the order
         // 0, 1 given as the last argument.
         t.Page->SetDataSource(nullptr);
         t.SubData(u"Orders", t.Page->Detail(), 0);
         t.SubData(u"Notes", t.Page->Detail(), 1);
     },
     {{"Blank", "The TVekGroupPage, CustomerPage" + kNilSource},
      {"Blank", "The TVekSubDataBand, Orders" + kNilSource},
      {"Blank", "The TVekSubDataBand, Notes" + kNilSource}}},
};
INSTANTIATE_TEST_SUITE_P(DataSources, DiagFaultTest, ::testing::ValuesIn(kDataSourceCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// For a var label the check counts what is filled in. Exactly one of variable, caption and lines
// passes; none is a blank label; two or three give a message naming what will not be displayed,
// where the variable wins over the caption and the caption over the lines.
const FaultCase kBlankLabelCases[] = {
    {"AVarLabelWithNothingToShow",
     [](DiagTest& t) { VarLabel(t, u"NameLabel", false, false, false); },
     {{"BlankLabels", "NameLabel has no variable, its lines property is nil, and its caption is blank. "}}},
    {"AVarLabelWithCaptionAndLines",
     [](DiagTest& t) { VarLabel(t, u"NameLabel", false, true, true); },
     {{"BlankLabels",
       "NameLabel has its caption and its Lines property set. The Lines property will not be displayed."}}},
    {"AVarLabelWithVariableAndLines",
     [](DiagTest& t) { VarLabel(t, u"NameLabel", true, false, true); },
     {{"BlankLabels",
       "NameLabel has its lines property and its variable set. The Lines property will not be displayed."}}},
    {"AVarLabelWithVariableAndCaption",
     [](DiagTest& t) { VarLabel(t, u"NameLabel", true, true, false); },
     {{"BlankLabels",
       "NameLabel has its variable and its caption set. The caption property will not be displayed. "}}},
    {"AVarLabelWithAllThree",
     [](DiagTest& t) { VarLabel(t, u"NameLabel", true, true, true); },
     {{"BlankLabels", "NameLabel has its variable, its caption, and its Lines properties set. The caption and Lines "
                      "properties will not be displayed. "}}},
    {"VarLabelsWithOneThingEach",
     [](DiagTest& t) {
         VarLabel(t, u"VarOnly", true, false, false);
         VarLabel(t, u"CaptionOnly", false, true, false);
         VarLabel(t, u"LinesOnly", false, false, true);
     },
     {}},
    {"ACheckBoxWithoutVariable",
     [](DiagTest& t) { OnDetail<TVekCheckLabel>(t, u"PaidCheck"); },
     {{"BlankLabels", "The TVekCheckLabel PaidCheck has no variable"}}},
    {"ABarCodeWithoutVariable",
     [](DiagTest& t) { OnDetail<TVekBarCodeLabel>(t, u"CodeLabel"); },
     {{"BlankLabels", "The TVekBarCodeLabel CodeLabel has no variable"}}},
    {"AnImageWithoutVariableOrPicture",
     [](DiagTest& t) { OnDetail<TVekImageLabel>(t, u"PhotoLabel"); },
     {{"BlankLabels", "The TVekImageLabel PhotoLabel has no variable or picture filled in."}}},
    {"AnImageWithAPictureAndNoVariable",
     [](DiagTest& t) {
         // A bitmap with a size is enough to count as a picture, and the picture makes up for the
         // variable that is not set.
         TPicture picture;
         picture.Bitmap()->SetSize(8, 8);
         OnDetail<TVekImageLabel>(t, u"PhotoLabel")->SetPicture(&picture);
     },
     {}},
    {"ATotalLabelWithoutTotal",
     [](DiagTest& t) { t.Label<TVekTotalvarLabel>(u"SumLabel", t.Page->Foot()); },
     {{"BlankLabels", "SumLabel has no variable"}}},
    {"OtherKindsHaveNothingToFill",
     [](DiagTest& t) {
         // A text label passes even with its caption left empty; the line and the shape pass as
         // well.
         OnDetail<TVekTextLabel>(t, u"EmptyText");
         OnDetail<TVekLine>(t, u"Rule");
         OnDetail<TVekShape>(t, u"Frame");
     },
     {}},
    {"TheLabelsInTheirOrder",
     [](DiagTest& t) {
         // The check box is made first and expected first, although the page header prints above
         // the detail band. The findings follow the order in which the labels were made, not their
         // place on the page.
         OnDetail<TVekCheckLabel>(t, u"PaidCheck");
         t.Label<TVekvarlabel>(u"TitleLabel", t.Page->PageHead());
     },
     {{"BlankLabels", "The TVekCheckLabel PaidCheck has no variable"},
      {"BlankLabels", "TitleLabel has no variable, its lines property is nil, and its caption is blank. "}}},
};
INSTANTIATE_TEST_SUITE_P(BlankLabels, DiagFaultTest, ::testing::ValuesIn(kBlankLabelCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The cases count on the label starting without WrapText, without Stretch and with Transparent on,
// and each sets only the properties it is about.
TVekTextLabel* Text(DiagTest& t, const char16_t* name)
{
    auto* label = OnDetail<TVekTextLabel>(t, name);
    label->SetCaption(u"Customer");
    return label;
}

// Double spaces and odd wording are part of the expected text. The rows are compared character by
// character, so tidying this string makes the test fail.
const std::string kStretchWithoutBand =
    "The label NoteLabel has its Stretch property  set to True, but the Stretch property of its band is false.   This "
    "may be intentional, but be sure that if NoteLabel needs to stretch, that DetailBand is tall enough to allow it to "
    "grow as tall as it needs to be.";
const std::string kStretchWithoutWrap =
    "The label NoteLabel has its Stretch property set to true, but its WrapText property is set to false. This means "
    "that NoteLabel will grow in height if necessary, but it will not wrap text, so it probably won't have a chance to "
    "grow in height. This probably is not the result you planned on. If you want the label to wrap text when "
    "necessary, set Stretch to true, and WrapText to true.";

// Unlike the other sections, several findings about one label share a single row here: the first
// case expects the two texts above joined without a space between them, as one Finding.
const FaultCase kMiscCases[] = {
    {"AStretchingLabelOnAFixedBandWithoutWrapGivesTwoFindingsInOneRow",
     [](DiagTest& t) { Text(t, u"NoteLabel")->SetStretch(true); },
     {{"Misc", kStretchWithoutBand + kStretchWithoutWrap}}},
    {"AWrappingLabelThatDoesNotStretch",
     [](DiagTest& t) {
         TVekTextLabel* label = Text(t, u"NoteLabel");
         label->SetWrapText(true);
         label->SetStretch(false);
     },
     {{"Misc", "The label NoteLabel has its Stretch property  set to false, but its WrapText property is set to True. "
               "This means that NoteLabel will wrap text to a new line if necessary, but it will not grow in height in "
               "order to do so. You may have done this intentionally, but be careful to make sure that eitherNoteLabel's "
               "height is big enough to accomodate any possible caption it may get, or its Stretch property gets set "
               "to True."}}},
    {"AWrappingStretchingLabelOnAStretchingBand",
     [](DiagTest& t) {
         // The band has to stretch as well, or the finding about a stretching label on a fixed
         // band would appear.
         t.Page->Detail()->SetStretch(true);
         TVekTextLabel* label = Text(t, u"NoteLabel");
         label->SetWrapText(true);
         label->SetStretch(true);
     },
     {}},
    {"AColouredLabelLeftTransparent",
     [](DiagTest& t) { Text(t, u"NoteLabel")->SetColor(clYellow); },
     {{"Misc", "You have changed the color of NoteLabel from its default, but you have left its transparent property "
               "to True.  Transparent must be set to false in order to change the color of a label, otherwise the "
               "label will be the same color as whatever is underneath it."}}},
    {"AColouredOpaqueLabel",
     [](DiagTest& t) {
         // Same colour as in the case before, but no longer transparent, so the colour takes
         // effect and there is nothing to report.
         TVekTextLabel* label = Text(t, u"NoteLabel");
         label->SetColor(clYellow);
         label->SetTransparent(false);
     },
     {}},
    {"AColouredLineIsNoTextLabel",
     [](DiagTest& t) { OnDetail<TVekLine>(t, u"Rule")->SetColor(clYellow); },
     {}},
    {"AMemoVariableOnALabelThatNeitherWrapsNorStretches",
     [](DiagTest& t) {
         // The variable is on the detail level, which keeps the update-level section quiet. Only
         // its memo type, together with a label that has neither property set, causes the finding.
         OnDetail<TVekvarlabel>(t, u"NoteLabel")->SetVariable(t.Expr(u"NoteVar", DetailLevel(t), dtypeMemo));
     },
     {{"Misc", "NoteLabel's variable, NoteVar is of type dTypeMemo, but NoteLabel has its WrapText or Stretch property "
               "set to false. Both of these properties should probably be set to true. Otherwise, the label will not "
               "wrap or move text down to the  next line when text goes beyond the end of the label."}}},
};
INSTANTIATE_TEST_SUITE_P(Miscellaneous, DiagFaultTest, ::testing::ValuesIn(kMiscCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- The report around the findings ----------------------------------------------------------------------

// Index of the first text equal to text at or after from; the count when there is none.
size_t IndexOf(const std::vector<std::string>& texts, const std::string& text, size_t from = 0)
{
    // The start is limited to the size, because an iterator past the end is invalid. With 5 texts
    // and a start of 9 the search covers nothing and gives 5, the same answer as for a text that
    // is not there.
    auto it = std::find(texts.begin() + static_cast<long>(std::min(from, texts.size())), texts.end(), text);
    return static_cast<size_t>(it - texts.begin());
}

// A fault in each section of the report.
void MakeOneFaultOfEachKind(DiagTest& t)
{
    // With no events set either, this gives the DataSource finding.
    t.Page->SetDataSource(nullptr);
    OnDetail<TVekvarlabel>(t, u"CityLabel")->SetVariable(t.Expr(u"CityVar", FootLevel(t)));
    // A check box without a fault: its variable is set and is on its band's level, so it must add
    // nothing to the findings.
    OnDetail<TVekCheckLabel>(t, u"PaidCheck")->SetVariable(t.Expr(u"PaidVar", DetailLevel(t), dtypeBoolean));
    // One label serves two sections: with nothing to show it is a blank label, and coloured while
    // still transparent it gives the Misc finding.
    TVekvarlabel* empty = OnDetail<TVekvarlabel>(t, u"EmptyLabel");
    empty->SetColor(clYellow);
}

TEST_F(DiagTest, ACleanReportPrintsItsHeaderAndTheThreeTitlesOnly)
{
    // The page needs a label for the update levels to be checked at all, so a correct one is added
    // instead of leaving the page empty.
    OnDetail<TVekvarlabel>(*this, u"CityLabel")->SetVariable(Expr(u"CityVar", DetailLevel(*this)));
    Diagnose();
    EXPECT_TRUE(Findings.empty());
    const std::vector<std::string> header = {"KIV", "Reporter", "Diagnostic Report", "Kiv Version:    ", "2.17",
                                             "Form:", "CustomerForm", "Page", "1"};
    // Nine header texts, the date, the time and three titles make at least 14. Stopping here on
    // fewer keeps the iterator arithmetic below within the vector.
    ASSERT_GE(Texts.size(), header.size() + 5);
    EXPECT_EQ(std::vector<std::string>(Texts.begin(), Texts.begin() + header.size()), header);
    // The date and the time of the run follow, then the three titles.
    EXPECT_EQ(std::vector<std::string>(Texts.begin() + header.size() + 2, Texts.end()),
              (std::vector<std::string>{"Severe Problems", "Possible Errors", "Suggestions and Hints"}));
}

TEST_F(DiagTest, SectionsPrintInTheirOrderEachClosedByItsSummary)
{
    MakeOneFaultOfEachKind(*this);
    Diagnose();
    const std::vector<std::string> order = {"Severe Problems", " DataSource Errors", " UpdateLevel Errors",
                                            "Possible Errors", " Blank Label Errors", "Suggestions and Hints",
                                            "  Misc Errors"};
    // Each search starts at the previous match, so the headings have to follow one another in this
    // order. A missing one gives the size of Texts and stops the test.
    size_t at = 0;
    for (const std::string& text : order) {
        const size_t next = IndexOf(Texts, text, at);
        ASSERT_LT(next, Texts.size()) << text << " after " << at;
        at = next;
    }
    EXPECT_LT(IndexOf(Texts, " UpdateLevel Errors"), IndexOf(Texts, "Possible Errors"));
    EXPECT_EQ(Of("Blank"), (std::vector<std::string>{"The TVekGroupPage, CustomerPage" + kNilSource}));
    EXPECT_EQ(Of("BlankLabels"),
              (std::vector<std::string>{"EmptyLabel has no variable, its lines property is nil, and its caption is blank. "}));
    // The summary is expected as a single entry, so it prints once for the section and not once
    // for each finding.
    EXPECT_EQ(Of("BlankLabelsFooter"),
              (std::vector<std::string>{
                  "The above errors were caused by varlabels having both nil variables and nil Lines properties. The "
                  "new VarLabels have both of these properties, and one of the two should not be nil.  The new "
                  "VarLabels can be used to display their Lines property much like The old TextLabels used to, or "
                  "they can also be set to display variables, just like VarLabels used to. Make sure that either the "
                  "varlabels get valid variables, or they get a non-nil value for their lines property before they "
                  "print."}));
    EXPECT_EQ(Of("MiscFooter"), (std::vector<std::string>{
                                    "The above errors effect the appearance of your report, and should probably be fixed."}));
    // The update-level section closes with its explanation.
    const std::string printed = Squash(Joined(Texts));
    // This text is looked up in the page file because Diagnose does not record the band that
    // prints it. The other needles below are written without spaces to match the squashed text.
    const size_t explained = printed.find(Squash("The above errors were caused by variables not having the same "
                                                 "updatelevel as the bands on which they were used.  This may be "
                                                 "intentional, but generally this indicates an error. "));
    ASSERT_NE(explained, std::string::npos);
    EXPECT_LT(printed.find("CityLabel'svariable"), explained);
    EXPECT_LT(explained, printed.find("PossibleErrors"));
}

TEST_F(DiagTest, ManyFindingsRunOverPagesEachUnderThePageHeader)
{
    // Enough findings to fill more than one page. The temporary string lives until the end of the
    // full expression, so its c_str() stays valid during the call.
    for (int i = 0; i < 80; ++i)
        OnDetail<TVekCheckLabel>(*this, (u"Check" + IntToStr(i)).c_str());
    Diagnose();
    EXPECT_EQ(Of("BlankLabels").size(), 80u);
    const auto pages = PageTexts(S(In("diag.kiv").string()));
    ASSERT_GT(pages.size(), 1u);
    int printed = 0;
    for (const auto& page : pages) {
        // Guards the index below: the header starts with "KIV", "Reporter" and "Diagnostic
        // Report", so the title is at index 2 on each page.
        ASSERT_GE(page.size(), 3u);
        EXPECT_EQ(page[2], "Diagnostic Report");
        // rfind with position 0 tests only for a prefix, and the result adds 0 or 1. Counting
        // beginnings over all pages shows that no finding was lost or repeated at a page break.
        for (const std::string& text : page)
            printed += text.rfind("The TVekCheckLabel Check", 0) == 0;
    }
    EXPECT_EQ(printed, 80);
    EXPECT_EQ(pages.back().back(), "Suggestions and Hints") << "the sections end on the last page";
}

// A designer that names every handler that has code, as the IDE names the
// methods of the form being designed.
class TNamingDesigner : public TFormDesigner {
public:
    using TFormDesigner::TFormDesigner;
    // The answer depends only on whether the handler has code, so a plain lambda without a name
    // gets one here; an empty handler is left to the base class.
    String GetMethodName(const TMethodBase& method) override
    {
        return method.HasCode() ? String(u"Designed") : TFormDesigner::GetMethodName(method);
    }
};

TEST_F(DiagTest, TheDesignerNamesTheEventHandlers)
{
    Page->SetDataSource(nullptr);
    // These handlers have code but no name, unlike those made with Named, so the result depends on
    // whether a designer is there to name them.
    Page->OnDataStart = [](TObject*) {};
    Page->OnDataSkip = [](TObject*) {};
    Diagnose();
    EXPECT_EQ(Of("Blank"), (std::vector<std::string>{"The TVekGroupPage, CustomerPage" + kNilSource}))
        << "handlers without names count as missing";
    // Diagnose appends, so without this the finding of the first run would still be there and the
    // last check would fail.
    Findings.clear();
    // Declared before the designer that is built on it, so it is destroyed after it.
    TDesignEnvironment environment;
    TNamingDesigner designer(environment);
    Diagnose(&designer);
    EXPECT_TRUE(Of("Blank").empty());
}

TEST_F(DiagTest, AReportWithoutAPageHasNothingToFind)
{
    auto* lonely = new TVekReport(Form);
    lonely->SetName(u"LonelyReport");
    // Diagnose examines whatever Report points to, so this replaces the fixture's report for the
    // rest of the test.
    Report = lonely;
    Diagnose();
    EXPECT_TRUE(Findings.empty());
    EXPECT_TRUE(Application()->ShownExceptions().empty());
    // The three titles print even when there is nothing to examine. They are the last three texts,
    // which puts the first of them at the size minus 3.
    EXPECT_EQ(IndexOf(Texts, "Severe Problems"), Texts.size() - 3);
}

TEST_F(DiagTest, TheBandManagersMessageShowsTheFindingsInTheViewer)
{
    // Sets up the diagnostic report so that the manager's message can start it. The last line of
    // the test clears VekRunDiagnosticReport, so the setting does not carry over into other tests.
    KivDiagStartup();
    MakeOneFaultOfEachKind(*this);
    // Both events get code, which the naming designer turns into names. The DataSource fault made
    // above therefore disappears, and the last expectation relies on that.
    Page->OnDataStart = [](TObject*) {};
    Page->OnDataSkip = [](TObject*) {};
    TDesignEnvironment environment;
    TNamingDesigner designer(environment);
    auto* manager = new TVekPageManager(Application());
    TKivFreeOnExit<TVekPageManager> holder(manager);
    manager->SetPage(Page);
    // Page and manager are linked in both directions, and the manager also gets the designer,
    // before the message is posted.
    Page->SetPageManager(manager);
    manager->SetPageDesigner(&designer);
    // Posting only queues the message. The report runs when ProcessMessages handles it, so the
    // viewer cannot be looked for earlier.
    PostMessage(manager->Handle(), UM_RUNDIAGREPORT, 0, 0);
    Application()->ProcessMessages();
    // The test has no pointer to the viewer, so it is searched for among the application's
    // components. The same pass checks that the diagnostic form is no longer there.
    TKivViewer* viewer = nullptr;
    for (int i = 0; i < Application()->ComponentCount(); ++i) {
        EXPECT_EQ(dynamic_cast<TKivDiagForm*>(Application()->Components(i)), nullptr) << "the form is freed";
        if (auto* v = dynamic_cast<TKivViewer*>(Application()->Components(i)))
            viewer = v;
    }
    // Has to stop the test, since the next line goes through the pointer.
    ASSERT_NE(viewer, nullptr);
    // The pages come from the file the viewer is showing, not from diag.kiv, because Diagnose is
    // not used in this test.
    const std::vector<std::string> texts = AllTexts(PageTexts(*dynamic_cast<TKivKivFile*>(viewer->CurrentPreview->Filer()->KivFile())));
    EXPECT_LT(IndexOf(texts, "Diagnostic Report"), texts.size());
    EXPECT_LT(IndexOf(texts, " UpdateLevel Errors"), texts.size());
    EXPECT_EQ(IndexOf(texts, " DataSource Errors"), texts.size()) << "the designer names the page's handlers";
    // The page outlives this function while the holder frees the manager at its end, so the page
    // must let go of its pointer first.
    Page->SetPageManager(nullptr);
    VekRunDiagnosticReport = nullptr;
}

TEST_F(DiagTest, ToPdfWithItsTexts)
{
    // Without the external tools the test is reported as skipped and not as failed.
    if (!HavePoppler())
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are not installed";
    MakeOneFaultOfEachKind(*this);
    {
        // Sets up the form directly, because Diagnose would send the report to a file. The inner
        // block ends the form's life before the PDF is fetched.
        TKivFreeOnExit<TKivDiagForm> form(new TKivDiagForm(Application()));
        form->ReportPage->PageSetup()->SetDestination(destPrinter);
        form->DiagProc(Report);
    }
    const std::filesystem::path pdf = TakePdf("diag.pdf");
    ASSERT_FALSE(pdf.empty());
    // The final dash makes pdftotext write to standard output, where Shell can collect the text;
    // -layout keeps the words of a printed line together.
    const ToolRun text = Shell("pdftotext -layout " + Quote(pdf.string()) + " -");
    ASSERT_EQ(text.Status, 0) << text.Out;
    // Only the beginnings of the findings are searched for, since a long finding wraps and its
    // full text would be broken by line ends in the output.
    for (const char* expected : {"Diagnostic Report", "Kiv Version:", "2.17", "CustomerForm", "Severe Problems",
                                 "DataSource Errors", "The TVekGroupPage, CustomerPage, has a nil", "UpdateLevel Errors",
                                 "CityLabel's variable, CityVar", "Possible Errors", "Blank Label Errors",
                                 "EmptyLabel has no variable", "Suggestions and Hints", "Misc Errors",
                                 "You have changed the color of EmptyLabel"})
        EXPECT_NE(text.Out.find(expected), std::string::npos) << expected;
    // One finding or two in each section still fit on a single page, so exactly one image is
    // expected.
    EXPECT_EQ(RenderPng(pdf, "diag"), 1);
}

}  // namespace
}  // namespace reports
