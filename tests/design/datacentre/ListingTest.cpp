// The printed variable listing: the page's guides with their variables and
// the fields that have none, then its totals, expressions and database
// variables, checked through the texts of the page file a run records.
#include "../DesignTestSupport.h"
#include "CentreFixture.h"

#include <unistd.h>

#include <filesystem>

#include "design/VekVReport.h"
#include "output/KivFile.h"
#include "output/KivFileFormat.h"
#include "output/KivFileObject.h"
#include "output/KivFileRecord.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/Printers.h"
#include "report/PSetup.h"

using namespace datacentre;

namespace {

// Where the listing's prompt sends the run.
String ListingFile;

// Used in place of the listing's own prompt. It reads the path from ListingFile because its
// parameters have no room for one, so SetUp has to fill ListingFile before a listing is printed.
// Setting Result to true answers the prompt as accepted.
void ToListingFile(TVekPage* Page, bool& Result)
{
    Page->PageSetup()->SetDestination(destFile);
    Page->SetKivFileName(ListingFile);
    Result = true;
}

// One drawn text, or "[x]" for a marked check box, with its font's boldness.
struct Drawn {
    std::string Text;
    bool Bold = false;
};

// Walks the records of each page in turn and keeps what was drawn, in drawing order. Boldness is
// not stored with a text: it follows from the font selected last, so select records have to be
// followed as well.
std::vector<Drawn> FileTexts(const String& fileName)
{
    TKivKivFile file;
    file.LoadFromFile(fileName);
    std::vector<Drawn> texts;
    for (int p = 0; p < file.Pages().Count(); ++p) {
        // Each page is read from its own offset, and boldness starts again at false, so a font
        // selected on one page does not colour the texts of the next.
        file.Stream()->SetPosition(file.Page(p)->Pos);
        bool bold = false;
        TKivRecord r;
        while (KivReadRecord(file, r)) {
            if (r.Id == krSelect) {
                // The record carries an index into the file's object table, which holds more than
                // fonts. Selecting another kind of object leaves the boldness as it was.
                const TKivKivFileObject* o = file.Objects()->Items(r.Index);
                if (o->ObjectType == kotFont)
                    bold = o->LogFont.Weight >= 700;
            } else if (r.Id == krTextout || r.Id == krTextRect || r.Id == krTextJustify) {
                texts.push_back({U8(r.Text), bold});
            } else if (r.Id == krExtTextout || r.Id == krPTextout) {
                // These records carry their text as bytes, which are copied unchanged, while the
                // others go through U8. For plain ASCII, as the tests expect, both give the same
                // string.
                texts.push_back({std::string(r.AnsiText.begin(), r.AnsiText.end()), bold});
            } else if (r.Id == krDrawCheckBox) {
                texts.push_back({"[x]", bold});
            }
            // Tested after the record is handled, so the texts gathered so far are kept. The end
            // record stops the walk before it runs into the next page, and a record of an unknown
            // kind ends the page early.
            if (!r.Known || r.Id == krEndPage)
                break;
        }
    }
    return texts;
}

// Drops the boldness so that a whole section can be compared with a plain list of strings.
std::vector<std::string> Strings(const std::vector<Drawn>& texts)
{
    std::vector<std::string> out;
    for (const Drawn& d : texts)
        out.push_back(d.Text);
    return out;
}

// The texts from the one equal to first up to the one before last.
std::vector<std::string> Between(const std::vector<std::string>& texts, const std::string& first,
                                 const std::string& last)
{
    // When first is missing, both iterators are the end and the result is empty. When last is
    // missing, the result runs to the end of the list; the tests pass "ZZZ", which the listing
    // does not print, to get its final section.
    auto from = std::find(texts.begin(), texts.end(), first);
    auto to = std::find(from, texts.end(), last);
    return std::vector<std::string>(from, to);
}

// Adds to the centre's fixture what a real print run needs: a scratch folder, a PDF printer set up
// for it and a prompt that sends the run to a page file there.
class ListingTest : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        Folder = reporttest::MakeScratchFolder("kivlisting");
        ASSERT_FALSE(Folder.empty());
        // Held in a member because the override has to last for the whole test; TearDown ends it.
        Config = reporttest::PdfPrintersInto(Folder);
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PDF"));
        ListingFile = S((std::filesystem::path(Folder) / "listing.kiv").string());
        CustomPrompt = ToListingFile;
    }

    void TearDown() override
    {
        // The prompt is global, so one left in place would also answer for the tests that run
        // afterwards.
        CustomPrompt = nullptr;
        CentreTest::TearDown();
        // The printer settings were made for Folder, so they are dropped before the folder is
        // removed.
        Config.reset();
        reporttest::RemoveScratchFolder(Folder);
    }

    // Prints the listing as the centre's Print button does.
    std::vector<Drawn> Listing()
    {
        // The rows are rebuilt first, so that variables a test added directly to the page are in
        // the listing.
        Centre->RefreshLists();
        Centre->Button4->Click();
        // An exception raised inside the click is looked for in the application's list, which
        // CentreTest::SetUp cleared, so an entry here comes from this test.
        EXPECT_TRUE(Application()->ShownExceptions().empty());
        // A cancelled run writes no file. The empty result tells the caller so, without trying to
        // load a file that is not there.
        if (!std::filesystem::exists(StringToUtf8(ListingFile)))
            return {};
        return FileTexts(ListingFile);
    }

    std::string Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
};

TEST_F(ListingTest, APageWithoutGuidesListsItsHeadingsOnly)
{
    const std::vector<std::string> texts = Strings(Listing());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Page 1");
    EXPECT_EQ(texts[1], "Data Control Center Report");
    EXPECT_EQ(Between(texts, "Form Name", "Data Source Guides"),
              (std::vector<std::string>{"Form Name", "Form1", "ReportName", "Report1", "Report Page Name",
                                        "ReportPage"}));
    // The headings follow one another directly, so a section without rows still prints its title
    // but no column captions.
    EXPECT_EQ(Between(texts, "Data Source Guides", "ZZZ"),
              (std::vector<std::string>{"Data Source Guides", "Total Variables", "Expression Variables",
                                        "Database Variables"}));
}

TEST_F(ListingTest, AGuideThatDoesNotCreateListsItsVariablesAndTheFieldsWithout)
{
    Data(u"Orders", {u"A", u"B", u"C"});
    TVekDSGuide* guide = Guide(u"Orders", false);
    AutoVar(u"ordersAVar", u"Orders", u"A");
    AutoVar(u"ordersCVar", u"Orders", u"C");
    // A variable whose field is gone (kept, being inherited) leaves the fields without as they are.
    AutoVar(u"ordersZVar", u"Orders", u"Z", true);
    // Makes C the one used variable, which gives its row both the check mark and the bold type
    // tested below.
    Use(Centre->GetDbVar(guide, u"C"));
    const std::vector<Drawn> drawn = Listing();
    const std::vector<std::string> texts = Strings(drawn);
    // The data set has A, B and C and the variables cover A, C and Z, so B alone is left without
    // one. The check mark stands before C because the Used column comes first.
    EXPECT_EQ(Between(texts, "DataSource Name", "Total Variables"),
              (std::vector<std::string>{"DataSource Name", "dsOrders", "Update Level", "DetailBandLevel", "Used",
                                        "Field Name", "Variable Name", "A", "ordersAVar", "[x]", "C", "ordersCVar",
                                        "Z", "ordersZVar", "Fields Not defined as KIV Vars:", "B"}));
    // The used variable's row prints in bold, the others in regular type.
    for (const Drawn& d : drawn) {
        if (d.Text == "ordersCVar" || d.Text == "C" || d.Text == "dsOrders") {
            EXPECT_TRUE(d.Bold) << d.Text;
        } else if (d.Text == "ordersAVar" || d.Text == "ordersZVar") {
            EXPECT_FALSE(d.Bold) << d.Text;
        }
    }
}

TEST_F(ListingTest, AGuideThatCreatesIsMarkedAndListsNoFieldsWithout)
{
    Data(u"Orders", {u"A", u"B"});
    TVekDSGuide* guide = Guide(u"Orders");
    // The variables for A and B are made while the guide still has its level, before the lines
    // below take it away.
    Centre->UpdateVars();
    guide->SetUpdateLevel(nullptr);
    Page->SetDetail(nullptr);
    guide->SetUpdateLevel(nullptr);
    // Makes sure the guide really has no level at this point; otherwise the empty text expected
    // below would test nothing.
    ASSERT_EQ(guide->UpdateLevel(), nullptr);
    const std::vector<std::string> texts = Strings(Listing());
    // A guide without an update level lists an empty one.
    EXPECT_EQ(Between(texts, "AutoCreate", "Total Variables"),
              (std::vector<std::string>{"AutoCreate", "DataSource Name", "dsOrders", "Update Level", "", "Used",
                                        "Field Name", "Variable Name", "A", "ordersAVar", "B", "ordersBVar"}));
}

TEST_F(ListingTest, TheVariableSectionsListTheCentresRows)
{
    TVekLevel* detail = Page->Detail()->Updatelevel();
    TVekLevel* group = NewLevel(u"GroupLevel");
    // Price is filled in completely and Note is left bare, so the expression section shows one row
    // with values and one with hints.
    auto* price = Var<TVekExprVar>(u"Price", detail);
    price->SetDataType(dtypeCurrency);
    price->OnGetData.SetName(u"PriceGetData", Form);
    Var<TVekExprVar>(u"Note");
    auto* total = Var<TVekTotalvar>(u"SumOfPrice", group);
    total->SetVariable(price);
    Use(total);
    Data(u"Orders", {u"A"});
    Guide(u"Orders", false);
    auto* manual = Var<TVekDBVar>(u"DBA", detail);
    manual->SetDataSource(SourceOf(u"Orders"));
    manual->SetDataField(u"A");
    const std::vector<Drawn> drawn = Listing();
    const std::vector<std::string> texts = Strings(drawn);
    // The only mark belongs to the Used column. SumOfPrice sits at GroupLevel and Price at the
    // detail level, so the last column, Levels Match?, stays empty.
    EXPECT_EQ(Between(texts, "Total Variables", "Expression Variables"),
              (std::vector<std::string>{"Total Variables", "Used", "TotaLVar Name", "Target Var Name", "Update Level",
                                        "Levels Match?", "[x]", "SumOfPrice", "Price", "GroupLevel"}));
    // No label prints Price, yet its row is marked: being the target of a total is enough to count
    // as used.
    EXPECT_EQ(Between(texts, "Expression Variables", "Database Variables"),
              (std::vector<std::string>{"Expression Variables", "Used", "Variable Name", "Type", "Update Level",
                                        "Event", "[x]", "Price", "Currency", "DetailBandLevel", "PriceGetData", "Note",
                                        "Unknown", "Fill in UpdateLevel.", "Fill in OnGetData event."}));
    // Here the mark comes last. DBA is not used, but it shares the detail level with the guide of
    // its data source, so its levels match.
    EXPECT_EQ(Between(texts, "Database Variables", "ZZZ"),
              (std::vector<std::string>{"Database Variables", "Used", "Variable Name", "DataSource", "DataField",
                                        "Update Level", "Levels Match?", "DBA", "dsOrders", "A", "DetailBandLevel",
                                        "[x]"}));
    for (const Drawn& d : drawn) {
        if (d.Text == "SumOfPrice" || d.Text == "GroupLevel" || d.Text == "PriceGetData") {
            EXPECT_TRUE(d.Bold) << d.Text;
        } else if (d.Text == "Note" || d.Text == "DBA") {
            EXPECT_FALSE(d.Bold) << d.Text;
        }
    }
}

TEST_F(ListingTest, ACancelledPromptPrintsNothingAndLeavesNothingBehind)
{
    // Without the custom prompt the listing asks through its own destination form, which the
    // scripted answer below cancels.
    CustomPrompt = nullptr;
    Answers.OnModalForm = [](TCustomForm* form) { form->SetModalResult(mrCancel); };
    EXPECT_TRUE(Listing().empty());
    EXPECT_EQ(Answers.ModalForms, (std::vector<String>{u"TVekReportDestination"}));
    // The listing's form must be gone after a cancelled run too. The application would still own
    // one left behind, so its components are searched for it.
    for (int i = 0; i < Application()->ComponentCount(); ++i)
        EXPECT_EQ(dynamic_cast<TVEKVREPForm*>(Application()->Components(i)), nullptr);
}

}  // namespace
