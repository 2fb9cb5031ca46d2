// A whole run through TVekReport::Run over the sample database's customers:
// a rounded frame in the page header; per customer a check box, the logo, a
// bar code of the number, a divider and a rule; in the report footer the
// total of the credit limits and a rich-text note that runs on to the next
// page. Every kind reaches the page file. With KIV_GRAPHIC_RUN_KIV set the
// page file is also kept there, to be rendered and looked at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>

#include "../ReportTestSupport.h"
#include "output/KivFile.h"
#include "output/KivFileFormat.h"
#include "output/KivFileRecord.h"
#include "output/KivStartup.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/db/DataSource.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteQuery.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/rtl/Streams.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekRichLabel.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace {

// Builds a complete customer report in code, runs it once and checks the page file by counting its
// drawing records. SetUp wires a database query to variables, the variables to labels, and the
// labels to three bands: page header, detail and report footer. The test then walks the file page
// by page, tallying record kinds and keeping bar codes, texts and the pages that hold rich text.
// The expected numbers depend on the rows the query selects, so the query and the checks have to
// change together.
std::string U8(StringView s) { return StringToUtf8(s); }

// Limits the query and scales the bar-code and fill checks, but the 9 check marks, 10 logos and
// the total of 63,000.75 are fixed for twelve rows and must be worked out again if this changes.
constexpr int kCustomers = 12;

// Returns one RTF document whose outer group opens in the first literal and closes with the last
// brace of the return line. The sixty numbered paragraphs make it far taller than the 80 high
// label that shows it, which is what forces the footer onto a second page.
std::string NoteDocument()
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}{\\colortbl;\\red0\\green0\\blue160;}"
                      "\\f0\\fs28{\\b Notes on the customer list}\\par\\fs20 ";
    for (int i = 1; i <= 60; ++i)
        rtf += "{\\cf1 Note " + std::to_string(i) + ":} every customer above is shown with its {\\i logo}, its "
               "number as a {\\b Code 39} bar code and a check mark when the account is active.\\par ";
    return rtf + "{\\f1\\fs24 End of the notes.}}";
}

class GraphicRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VekReportStartup();
        Folder = reporttest::MakeScratchFolder("kivgraphicrun");
        ASSERT_FALSE(Folder.empty());
        Config = reporttest::PdfPrintersInto(Folder);
        // Clears what earlier tests left behind, so the check after the run sees only exceptions
        // shown by this one.
        Application()->ClearShownExceptions();

        // The database, the report and its parts are all created with this form as owner, so
        // TearDown has a single object to free.
        Form = new TForm(Application());
        auto* db = new TSQLiteDatabase(Form);
        db->SetFileName(S(KIV_BINARY_DIR "/resources/sample.db"));
        auto* query = new TSQLiteQuery(Form);
        query->SetDatabase(db);
        // With kCustomers at 12 the condition is cust_no <= 1012. The ordering matters too: the
        // test expects 1001 as the first bar code and 1012 as the last.
        query->SQL()->SetText(S("SELECT cust_no, company, credit_limit, active, logo FROM customers "
                                "WHERE cust_no <= " + std::to_string(1000 + kCustomers) + " ORDER BY cust_no"));
        auto* source = new TDataSource(Form);
        source->SetDataSet(query);

        Report = new TVekReport(Form);
        Report->SetParent(Form);
        Report->SetPrompt(false);
        Report->SetSuppressStatus(true);
        Page = new TVekGrouppage(Form);
        Page->SetParent(Report);
        Page->PageSetup()->SetSize(psLetter);
        Page->PageSetup()->SetDestination(destFile);
        Page->SetKivFileName(S(Folder + "/graphic.kiv"));
        Page->SetDataSource(source);
        Page->Font()->SetName(u"Arial");
        Page->Font()->SetHeight(-13);

        TVekBand* head = AddBand(u"PageHead", 70);
        TVekBand* detail = AddBand(u"Detail", 44);
        TVekBand* foot = AddBand(u"Foot", 120);
        // The band is 120 high and the notes label, at 40 with a height of 80, fills it exactly.
        // Band and label are both set to stretch because the text needs more room than that.
        foot->SetStretch(true);
        Page->SetPageHead(head);
        Page->SetDetail(detail);
        Page->SetFoot(foot);

        // Makes a variable bound to one column; the name serves as both component name and field
        // name, so it must match a column of the query. The level passed in says when the value is
        // refreshed, here the detail's, once per customer.
        auto field = [&](const String& name, TVekLevel* level) {
            auto* var = new TVekDBVar(Form);
            var->SetName(name);
            var->SetParent(Page);
            var->SetDataSource(source);
            var->SetDataField(name);
            var->SetUpdateLevel(level);
            return var;
        };
        TVekDBVar* number = field(u"cust_no", detail->Updatelevel());
        TVekDBVar* company = field(u"company", detail->Updatelevel());
        TVekDBVar* credit = field(u"credit_limit", detail->Updatelevel());
        TVekDBVar* active = field(u"active", detail->Updatelevel());
        TVekDBVar* logo = field(u"logo", detail->Updatelevel());
        auto* total = new TVekTotalvar(Form);
        total->SetName(u"TotalCredit");
        total->SetParent(Page);
        total->SetVariable(credit);
        // Updating at the detail level adds each customer's credit limit once; the footer label
        // prints the result after the last customer.
        total->SetUpdateLevel(detail->Updatelevel());
        auto* note = new TVekExprVar(Form);
        note->SetName(u"Note");
        note->SetParent(Page);
        note->SetDataType(dtypeMemo);
        note->SetUpdateLevel(foot->Updatelevel());
        // Supplies the note when the variable asks for its data. Writing leaves the stream
        // positioned at its end, so it is rewound before being handed over.
        note->OnGetData = [](TVekVar* var) {
            const std::string rtf = NoteDocument();
            TMemoryStream stream;
            stream.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
            stream.SetPosition(0);
            var->SetAsStream(stream);
        };

        // Page header: the title in a rounded frame.
        auto* frame = Label<TVekShape>(head, 0, 4, 640, 56);
        frame->SetShapeType(vstRoundRect);
        frame->Pen()->SetWidth(2);
        frame->Brush()->SetStyle(bsClear);
        auto* title = Label<TVekTextLabel>(head, 16, 4, 600, 56);
        title->SetCaption(u"Customers, their logos and numbers");
        // Detaches the title from the page's font, whose height is -13, so that it can have its
        // own height of -22.
        title->SetParentFont(false);
        title->Font()->SetHeight(-22);
        title->SetAlignVertical(laCenterVert);

        // Detail: number, company, active, logo, bar code; a divider and a rule.
        auto* no = Label<TVekvarlabel>(detail, 4, 6, 60, 20);
        no->SetVariable(number);
        Label<TVekVerticalDivider>(detail, 70, 0, 0, 0);
        Label<TVekvarlabel>(detail, 78, 6, 230, 20)->SetVariable(company);
        // Only active customers leave a check-box record: the test expects 9 for the twelve rows.
        auto* check = Label<TVekCheckLabel>(detail, 316, 8, 16, 16);
        check->SetVariable(active);
        check->SetCheckStyle(csCheck);
        check->Pen()->SetWidth(2);
        auto* picture = Label<TVekImageLabel>(detail, 344, 4, 48, 32);
        picture->SetVariable(logo);
        picture->SetStretch(true);
        picture->SetKeepAspect(true);
        picture->SetCenter(true);
        // The code spans 404 to 640, ending at the band's right edge, and prints the same variable
        // as the number label.
        auto* code = Label<TVekBarCodeLabel>(detail, 404, 2, 236, 38);
        code->SetVariable(number);
        code->SetAlignHorizontal(laCenter);
        // Top 40 plus height 4 equals the detail band's 44, so the rule lies along the bottom and
        // separates one customer from the next.
        auto* rule = Label<TVekLine>(detail, 0, 40, 640, 4);
        rule->Pen()->SetColor(static_cast<TColor>(0x808080));

        // Report footer: the total and the notes in rich text.
        auto* caption = Label<TVekTextLabel>(foot, 78, 8, 230, 20);
        caption->SetCaption(u"Total credit limit");
        auto* sum = Label<TVekTotalvarLabel>(foot, 316, 8, 200, 20);
        sum->SetTotalVariable(total);
        auto* underline = Label<TVekLine>(foot, 316, 28, 200, 3);
        underline->Pen()->SetWidth(2);
        auto* notes = Label<TVekRichTextLabel>(foot, 4, 40, 636, 80);
        notes->SetVariable(note);
        notes->SetStretch(true);
    }

    // The form goes first, then pending messages are processed while the printer override is still
    // in force. The scratch folder is removed last, since the page file and the printers' output
    // belong there.
    void TearDown() override
    {
        Form->Free();
        Application()->ProcessMessages();
        Config.reset();
        reporttest::RemoveScratchFolder(Folder);
    }

    TVekBand* AddBand(const String& name, int height)
    {
        TVekBand* band = reporttest::NewLevelledBand(Form, Page, name);
        band->SetBounds(0, 0, 640, height);
        return band;
    }

    // Creates a label of the requested class on a band and returns it with its concrete type, so
    // callers can go on to set properties that only that class has. The form owns it; callers must
    // not delete it.
    template <typename L>
    L* Label(TVekBand* band, int left, int top, int width, int height)
    {
        auto* label = new L(Form);
        label->SetParent(band);
        label->SetBounds(left, top, width, height);
        return label;
    }

    std::string Folder;
    std::unique_ptr<TPrinterConfigOverride> Config;
    TForm* Form = nullptr;
    TVekReport* Report = nullptr;
    TVekGrouppage* Page = nullptr;
};

TEST_F(GraphicRunTest, EveryGraphicLabelKindReachesThePageFile)
{
    Report->Run();
    EXPECT_TRUE(Application()->ShownExceptions().empty());
    const String fileName = Page->KivFileName();
    // Copied before the first assertion, so the file is kept even when a check below fails, and
    // before TearDown removes the folder. An existing file of that name is overwritten.
    if (const char* keep = std::getenv("KIV_GRAPHIC_RUN_KIV"))
        std::filesystem::copy_file(U8(fileName), keep, std::filesystem::copy_options::overwrite_existing);

    TKivKivFile file;
    file.LoadFromFile(fileName);
    ASSERT_GE(file.Pages().Count(), 2) << "the notes run on to a second page";
    // Indexing the map creates a missing kind with a count of zero, so a label kind that never
    // drew fails its comparison like any wrong count.
    std::map<int, int> counts;
    std::vector<std::string> codes;
    std::vector<std::string> texts;
    std::vector<int> rtfPages;
    for (int p = 0; p < file.Pages().Count(); ++p) {
        file.Stream()->SetPosition(file.Page(p)->Pos);
        TKivRecord r;
        while (KivReadRecord(file, r)) {
            ++counts[r.Id];
            if (r.Id == krPrint3of9Barcode)
                codes.push_back(U8(r.Text));
            if (r.Id == krTextout || r.Id == krTextRect)
                texts.push_back(U8(r.Text));
            // Takes one entry per rich-text record, in page order, so the front is the first page
            // with notes and the back the last.
            if (r.Id == krRtfDraw)
                rtfPages.push_back(p);
            // Stops at the page's end record, because reading on would enter the next page and
            // count its records twice. A record of unknown kind also ends the page.
            if (!r.Known || r.Id == krEndPage)
                break;
        }
    }
    EXPECT_EQ(counts[krRoundRect], file.Pages().Count()) << "the frame on every page header";
    // Of the first twelve customers nine are active and ten have a logo.
    EXPECT_EQ(counts[krDrawCheckBox], 9);
    EXPECT_EQ(counts[krStretchDraw], 10);
    ASSERT_EQ(codes.size(), static_cast<size_t>(kCustomers));
    EXPECT_EQ(codes.front(), "1001");
    EXPECT_EQ(codes.back(), std::to_string(1000 + kCustomers));
    // Two fills for each of twelve customers give 24. This is a lower bound because other parts,
    // such as the line under the total, may add fills of their own.
    EXPECT_GE(counts[krFillRect], 2 * kCustomers) << "a divider and a rule per customer";
    // Exactly one, although the footer runs over two pages: its caption must not be repeated where
    // the notes continue.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Total credit limit"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "63,000.75"), 1) << "the sum of their credit limits";
    EXPECT_GE(rtfPages.size(), 2u);
    EXPECT_NE(rtfPages.front(), rtfPages.back()) << "the notes continue on the next page";
}

}  // namespace
