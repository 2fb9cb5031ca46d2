// Whole passes: page headers and footers, group breaks, page breaks, overlays,
// repeated bands, the print range, progress, the data events and what a pass
// does when a step fails.
#include "EngineFixture.h"

#include <fstream>
#include <sstream>

#include "report/VekRtf.h"

namespace engine {
namespace {

// Page header 100 and page footer 60 around details of 100 pixels: seven
// details to a page.
class PassTest : public EngineTest {
public:
    void SetUp() override
    {
        // The base SetUp creates the page, its bands and the data set, so it has to run before any
        // line here touches them.
        EngineTest::SetUp();
        PageHead->SetBounds(0, 0, 600, 100);
        PageFoot->SetBounds(0, 0, 600, 60);
        Detail->SetBounds(0, 0, 600, 100);
        Foot->SetBounds(0, 0, 600, 20);
        Text(PageHead, u"PH");
        // The text comes from a function because TProbeLabel calls it each time it prints: the
        // footer shows the number of the page being closed, where a fixed caption would read the
        // same on every page.
        Text(PageFoot, [this] { return u"PF " + IntToStr(Page->PageNumber()); });
        // Reads the record the data stands on at the moment the detail prints, so the recorded
        // text proves which record was current. It needs a data set; tests that print details
        // without one must replace this label.
        Text(Detail, [this] { return u"D" + Page->DataSet()->FieldByName(u"Amount")->AsString(); });
        Text(Foot, u"RF");
    }

    // Both ends are included: Details(15, 15) gives just "D15", and a from above to gives an empty
    // list.
    std::vector<std::string> Details(int from, int to)
    {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i)
            out.push_back("D" + std::to_string(i));
        return out;
    }

    // Flattens its parts in order, so literal texts and Details ranges can be combined into one
    // expected page: {"PH"}, Details(1, 7), {"PF 1"} becomes nine texts.
    static std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
    {
        std::vector<std::string> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

TEST_F(PassTest, EveryPageHasItsHeaderAtTheTopAndItsFooterAtTheBottom)
{
    // At seven details to a page, 15 records fill two pages and leave one record for a third.
    AddNames(15);
    Pages pages = RunPass();
    // An ASSERT rather than an EXPECT, because the lines below index the pages and would read past
    // the end if fewer were recorded.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Texts(pages[0]), Join({{"PH"}, Details(1, 7), {"PF 1"}}));
    EXPECT_EQ(Texts(pages[1]), Join({{"PH"}, Details(8, 14), {"PF 2"}}));
    // The report footer follows the last detail directly, while the page footer is still drawn
    // last.
    EXPECT_EQ(Texts(pages[2]), Join({{"PH"}, Details(15, 15), {"RF", "PF 3"}}));
    for (const auto& page : pages) {
        EXPECT_EQ(Find(page, "PH")->Y, Top());
        // Texts are kept in drawing order, so the last one is the page footer. Its band is 60 high
        // and its label sits at offset 0, which puts the text 60 pixels above the bottom of the
        // body.
        EXPECT_EQ(page.back().Y, Bottom() - 60);
    }
    EXPECT_EQ(Page->PageCount(), 3);
}

TEST_F(PassTest, OmitLastPgFtLeavesTheLastPageWithoutFooter)
{
    // One record more than a page holds, so there is a first page that keeps its footer and a last
    // page that loses it.
    AddNames(8);
    Page->SetOmitLastPgFt(true);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Texts(pages[0]).back(), "PF 1");
    EXPECT_EQ(Texts(pages[1]), (std::vector<std::string>{"PH", "D8", "RF"}));
}

TEST_F(PassTest, ABandWithNewPageBreaksExceptRightAfterThePassOpened)
{
    AddNames(3);
    // Every detail now asks for a new page. The first one doesn't get it, since the pass has only
    // just opened a page, so three records give three pages and not a blank one followed by three.
    Detail->SetNewPage(true);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "D1", "PF 1"}));
    EXPECT_EQ(Texts(pages[1]), (std::vector<std::string>{"PH", "D2", "PF 2"}));
    EXPECT_EQ(Texts(pages[2]), (std::vector<std::string>{"PH", "D3", "RF", "PF 3"}));
}

TEST_F(PassTest, AReportHeaderThatPrintsTakesAPageOfItsOwn)
{
    // The fixture hides the report header, so a test that wants it has to show it and give it a
    // height.
    Head->SetVisible(true);
    Head->SetBounds(0, 0, 600, 50);
    Text(Head, u"RH");
    AddNames(2);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    // No page header, footer or overlays on the report header's page.
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"RH"}));
    // The report header's page counts in the numbering although it shows no number itself, so the
    // first page with details is page 2.
    EXPECT_EQ(Texts(pages[1]), (std::vector<std::string>{"PH", "D1", "D2", "RF", "PF 2"}));
}

TEST_F(PassTest, AReportHeaderRefusedByItsEventSharesTheFirstPage)
{
    Head->SetVisible(true);
    Head->SetBounds(0, 0, 600, 50);
    Text(Head, u"RH");
    // The band stays visible but the event refuses it. No page is set aside for it then, and the
    // details start on page 1.
    Head->OnPrintWhen = TVekPrintWhenEvent([](TVekBand*, bool& result) { result = false; }, u"Never");
    AddNames(2);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "D1", "D2", "RF", "PF 1"}));
}

// --- Groups ---------------------------------------------------------------------------------------

class GroupTest : public PassTest {
public:
    void SetUp() override
    {
        PassTest::SetUp();
        // Lower details keep the whole grouped report on one page: five group headers, five group
        // footers and four details of 20 pixels make 280, plus 100, 20 and 60 for the page header,
        // report footer and page footer.
        Detail->SetBounds(0, 0, 600, 20);
        TVekLevel* detail = Detail->Updatelevel();
        Country = Field(u"Country", detail);
        City = Field(u"City", detail);
        // The order of these two calls sets the nesting: AddGroup uses the number of groups added
        // so far as the level, so Outer gets 0 and Inner gets 1.
        Outer = AddGroup(u"Outer", Country);
        Inner = AddGroup(u"Inner", City);
        // These four texts read the variables while the band prints, so each shows the value the
        // variable holds at that moment. That is how the tests tell whether a footer still sees
        // the old record and a header already the new one.
        Text(Outer->Header(), [this] { return u"H1 " + Country->AsString(); });
        Text(Inner->Header(), [this] { return u"H2 " + City->AsString(); });
        Text(Inner->Footer(), [this] { return u"F2 " + City->AsString(); });
        Text(Outer->Footer(), [this] { return u"F1 " + Country->AsString(); });
        // The rows cover each kind of step: 1 to 2 changes nothing, 2 to 3 changes only the city,
        // and 3 to 4 changes country and city together.
        AddRecords({{TVariant(u"n"), TVariant(u"A"), TVariant(u"A1"), TVariant(1)},
                    {TVariant(u"n"), TVariant(u"A"), TVariant(u"A1"), TVariant(2)},
                    {TVariant(u"n"), TVariant(u"A"), TVariant(u"A2"), TVariant(3)},
                    {TVariant(u"n"), TVariant(u"B"), TVariant(u"B1"), TVariant(4)}});
    }

    TVekDBVar* Country = nullptr;
    TVekDBVar* City = nullptr;
    TVekGroup* Outer = nullptr;
    TVekGroup* Inner = nullptr;
};

TEST_F(GroupTest, FootersSeeThePreviousRecordAndHeadersTheNextInnermostFootersFirst)
{
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 1u);
    // At record 3 only the city changes, so F2 A1 closes the inner group and H2 A2 opens the next.
    // At record 4 the country changes, so both groups close from the inside out (F2 A2, F1 A) and
    // open from the outside in (H1 B, H2 B1). The end of the data closes both once more.
    EXPECT_EQ(Texts(pages[0]),
              (std::vector<std::string>{"PH", "H1 A", "H2 A1", "D1", "D2", "F2 A1", "H2 A2", "D3", "F2 A2", "F1 A",
                                        "H1 B", "H2 B1", "D4", "F2 B1", "F1 B", "RF", "PF 1"}));
}

// Pages holds the expected texts page by page, with the page headers and footers left out because
// the test strips them before comparing.
struct GroupBreakCase {
    const char* Name;
    bool GroupPageBreaks;
    std::vector<std::vector<std::string>> Pages;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const GroupBreakCase& c, std::ostream* os) { *os << c.Name; }

class GroupPageBreakTest : public GroupTest, public ::testing::WithParamInterface<GroupBreakCase> {};

TEST_P(GroupPageBreakTest, OnlyTheOutermostBrokenGroupsHeaderStartsAPageUnlessAllowed)
{
    // Both headers ask for a new page in both cases, so the flag set below is the only difference
    // between them.
    Outer->Header()->SetNewPage(true);
    Inner->Header()->SetNewPage(true);
    Page->SetGroupPageBreaks(GetParam().GroupPageBreaks);
    Pages pages = RunPass();
    std::vector<std::vector<std::string>> texts;
    for (const auto& page : pages) {
        std::vector<std::string> t = Texts(page);
        // Page headers and footers are the same on every page here.
        std::erase_if(t, [](const std::string& s) { return s == "PH" || s.rfind("PF", 0) == 0; });
        texts.push_back(t);
    }
    EXPECT_EQ(texts, GetParam().Pages);
    // The suspended page breaks are back after the pass.
    EXPECT_TRUE(Inner->Header()->NewPage());
}

// Without the flag, record 3 breaks only Inner, whose header therefore starts page 2; record 4
// breaks Outer, so H1 B starts page 3 and H2 B1 stays below it. With the flag each of the five
// headers starts a page, except that H1 A uses the page the pass opened with, which gives five
// pages.
INSTANTIATE_TEST_SUITE_P(
    Flags, GroupPageBreakTest,
    ::testing::Values(GroupBreakCase{"OutermostOnly",
                                     false,
                                     {{"H1 A", "H2 A1", "D1", "D2", "F2 A1"},
                                      {"H2 A2", "D3", "F2 A2", "F1 A"},
                                      {"H1 B", "H2 B1", "D4", "F2 B1", "F1 B", "RF"}}},
                      // Inner headers break too, even the first one below the outer header.
                      GroupBreakCase{"GroupPageBreaks",
                                     true,
                                     {{"H1 A"},
                                      {"H2 A1", "D1", "D2", "F2 A1"},
                                      {"H2 A2", "D3", "F2 A2", "F1 A"},
                                      {"H1 B"},
                                      {"H2 B1", "D4", "F2 B1", "F1 B", "RF"}}}),
    [](const ::testing::TestParamInfo<GroupBreakCase>& info) { return std::string(info.param.Name); });

TEST_F(GroupTest, AHeaderWithNewPageRepeatPrintsAgainBelowThePageHeader)
{
    // Back to 100 pixels, so that nine details can't fit on one page.
    Detail->SetBounds(0, 0, 600, 100);
    Outer->Header()->SetNewPageRepeat(true);
    // The four rows from SetUp give way to nine with the same country and city. No group breaks
    // between them, so a group header on the second page can only be a repeat.
    Data->ClearRecords();
    for (int i = 1; i <= 9; ++i)
        Data->AppendRecord({TVariant(u"n"), TVariant(u"A"), TVariant(u"A1"), TVariant(i)});
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<std::string> second = Texts(pages[1]);
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(second[0], "PH");
    EXPECT_EQ(second[1], "H1 A");
    // Only Outer's header has the repeat set; Inner's must not come back with it.
    EXPECT_NE(second[2], "H2 A1");
    // The repeated header starts right below the page header, which is 100 pixels high.
    EXPECT_EQ(Find(pages[1], "H1 A")->Y, Top() + 100);
}

TEST_F(GroupTest, AGroupOnABlobVariableIsRefusedWhenThePassStarts)
{
    auto* blob = new TVekExprVar(Form);
    blob->SetName(u"Picture");
    blob->SetParent(Page);
    blob->SetDataType(dtypeBlob);
    Inner->SetVariable(blob);
    // Unlike a failure in OnNoData, which is shown and only refuses the run, this error leaves
    // RunPass as an exception.
    try {
        RunPass();
        FAIL() << "the pass ran";
    } catch (const Exception& e) {
        // The message has to name both the group and the variable, so that a user can find the
        // wrong setting in the form.
        const std::string message = U8(e.Message());
        EXPECT_NE(message.find("Inner"), std::string::npos) << message;
        EXPECT_NE(message.find("Picture"), std::string::npos) << message;
    }
    // The exception left RunPass before it reached its own UnInitReport call, so the test makes
    // that call itself.
    Page->UnInitReport();
}

TEST_F(GroupTest, WithoutDataTheHeadersAndFootersStillPrint)
{
    Data->ClearRecords();
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 1u);
    // With no record the variables read as empty, which leaves only the prefix and its trailing
    // space. Each group still opens and closes once, and no detail prints.
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "H1 ", "H2 ", "F2 ", "F1 ", "RF", "PF 1"}));
    EXPECT_TRUE(Application()->ShownExceptions().empty());
}

TEST_F(PassTest, NoDataQuitEndsThePassBeforeItStartsAndStillCallsOnNoData)
{
    int calls = 0;
    Page->OnNoData = TNotifyEvent([&calls](TObject*) { ++calls; }, u"NoData");
    Page->SetNoDataQuit(true);
    // No records were added, so the data is empty. The returned pages don't matter here; RunPass
    // sets Refused when InitReport returns false.
    RunPass();
    EXPECT_TRUE(Refused);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(Page->Printing());
}

TEST_F(PassTest, AnExceptionInOnNoDataIsShownAndEndsTheRun)
{
    // NoDataQuit is not set here: the exception alone is enough to refuse the run.
    Page->OnNoData = TNotifyEvent([](TObject*) { throw Exception(u"no data here"); }, u"NoData");
    RunPass();
    EXPECT_TRUE(Refused);
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    // The shown text ends with a full stop that the thrown message doesn't have.
    EXPECT_EQ(U8(Application()->ShownExceptions()[0]), "no data here.");
}

TEST_F(PassTest, WithoutADataSourceTheMessageIsShownAndTheFramePrints)
{
    Page->SetDataSource(nullptr);
    Pages pages = RunPass();
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    EXPECT_NE(U8(Application()->ShownExceptions()[0]).find("The DataSource property on the TVekGroupPage"),
              std::string::npos);
    ASSERT_EQ(pages.size(), 1u);
    // No detail prints, so the detail label, which reads the data set, is never asked for its
    // text.
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "RF", "PF 1"}));
}

// --- Page breaks ----------------------------------------------------------------------------------

struct BeforeNewPageCase {
    const char* Name;
    bool DoNewPage;
    bool MoveUp;
    size_t Pages;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const BeforeNewPageCase& c, std::ostream* os) { *os << c.Name; }

class BeforeNewPageTest : public PassTest, public ::testing::WithParamInterface<BeforeNewPageCase> {};

TEST_P(BeforeNewPageTest, TheAnswerCountsOnlyWhenTheHandlerAlsoMovedThePositionUp)
{
    // Eight records are one too many for a page, so exactly one page break is at stake and the
    // page count alone tells whether it happened.
    AddNames(8);
    Page->OnBeforeNewPage = TVekOnBeforeNewPage(
        [](TVekPage* page, bool& doNewPage) {
            doNewPage = GetParam().DoNewPage;
            // A single pixel is enough to count as a move. With false and no move the answer is
            // ignored and the page breaks anyway (2 pages); with false and the move the break is
            // dropped and all eight details stay on 1 page.
            if (GetParam().MoveUp)
                page->SetYPos(page->YPos() - 1);
        },
        u"BeforeNewPage");
    Pages pages = RunPass();
    EXPECT_EQ(pages.size(), GetParam().Pages);
}

INSTANTIATE_TEST_SUITE_P(Answers, BeforeNewPageTest,
                         ::testing::Values(BeforeNewPageCase{"FalseAloneHasNoEffect", false, false, 2},
                                           BeforeNewPageCase{"FalseWithAMoveUpPrevents", false, true, 1},
                                           BeforeNewPageCase{"TrueBreaks", true, true, 2}),
                         [](const ::testing::TestParamInfo<BeforeNewPageCase>& info) {
                             return std::string(info.param.Name);
                         });

TEST_F(PassTest, OnNewPageGetsTheNumberOfThePageThatBegins)
{
    AddNames(15);
    std::vector<int> numbers;
    Page->OnNewPage = TVekOnNewPage(
        [&numbers](TVekPage*, TKivOutput* job, int number) {
            EXPECT_NE(job, nullptr);
            numbers.push_back(number);
        },
        u"NewPage");
    RunPass();
    // Three pages but two calls: page 1 opens with the pass and not through a page break, so the
    // event doesn't fire for it.
    EXPECT_EQ(numbers, (std::vector<int>{2, 3}));
}

TEST_F(PassTest, AnExceptionInOnNewPageIsDroppedAndThePagesGoOn)
{
    AddNames(15);
    Page->OnNewPage = TVekOnNewPage([](TVekPage*, TKivOutput*, int) { throw Exception(u"new page"); }, u"NewPage");
    Pages pages = RunPass();
    EXPECT_EQ(pages.size(), 3u);
    // An error in this handler isn't shown either, unlike one in OnNoData.
    EXPECT_TRUE(Application()->ShownExceptions().empty());
}

// --- Overlays -------------------------------------------------------------------------------------

TEST_F(PassTest, OverlaysPrintAtTheirPlaceWhenAPageOpensOrCloses)
{
    // This overlay keeps the default for First and prints as the page opens, even before the page
    // header. The second one sets First to false and prints after the page footer, which is why
    // the checks look at the first and the last text.
    auto* opening = AddBand<TVekOverlayBand>(u"Opening", 10);
    opening->SetLeftOffset(5);
    opening->SetTopOffset(7);
    Text(opening, u"OPEN");
    auto* closing = AddBand<TVekOverlayBand>(u"Closing", 10);
    closing->SetFirst(false);
    closing->SetUseMargins(false);
    closing->SetTopOffset(3);
    Text(closing, u"CLOSE");
    AddNames(8);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& page : pages) {
        ASSERT_GE(page.size(), 2u);
        EXPECT_EQ(page.front().Text, "OPEN");
        // With margins in use the offsets count from the margins: 5 to the right of the left one
        // and 7 below the top one.
        EXPECT_EQ(page.front().X, Page->LeftMarginPixels() + 5);
        EXPECT_EQ(page.front().Y, Top() + 7);
        EXPECT_EQ(page.back().Text, "CLOSE");
        EXPECT_EQ(page.back().X, 0);
        // Without margins the offsets stand alone, so the text lands at 0, 3.
        EXPECT_EQ(page.back().Y, 3);
    }
}

TEST_F(PassTest, AStretchingOverlayThatDoesNotFitEndsClippedOnItsPage)
{
    auto* overlay = AddBand<TVekOverlayBand>(u"Tall", 20);
    overlay->SetStretch(true);
    // 100 pixels are left above the page footer: five lines.
    overlay->SetTopOffset(800);
    auto* lines = new TLinesLabel(Form);
    lines->SetParent(overlay);
    // 200 lines of 20 pixels need 4000 pixels, more than any page here has left, so the overlay
    // can never finish by itself.
    lines->Lines = 200;
    AddNames(8);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    // An overlay that carried its remaining lines on to further pages would keep the pass going;
    // the low step count shows that it doesn't.
    EXPECT_LT(Steps, 20);
    for (const auto& page : pages) {
        EXPECT_NE(Find(page, "line 4"), nullptr);
        EXPECT_EQ(Find(page, "line 5"), nullptr);
    }
}

// --- Print range ------------------------------------------------------------------------------------

TEST_F(PassTest, OnlyPagesInTheRangeAreDeliveredAndGenerationStopsAfterIt)
{
    AddNames(42);  // six pages
    Setup()->SetRangeStart(3);
    Setup()->SetRangeEnd(4);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    // Pages outside the range are still laid out though not delivered: page 3 starts at record 15
    // because two pages of seven come before it, and its footer keeps the number 3.
    EXPECT_EQ(Texts(pages[0]), Join({{"PH"}, Details(15, 21), {"PF 3"}}));
    EXPECT_EQ(Texts(pages[1]), Join({{"PH"}, Details(22, 28), {"PF 4"}}));
    EXPECT_EQ(Page->PagesPrinted(), 2);
    EXPECT_TRUE(Page->AbortPrinting());
    // The pass closed without its closing footers.
    EXPECT_EQ(Find(pages[1], "RF"), nullptr);
    // Where nothing intervenes a record takes one step, as the progress test shows, so running
    // through all 42 would go past this limit. Staying below it means the pass stopped soon after
    // record 28.
    EXPECT_LT(Steps, 30);
}

TEST_F(PassTest, ARangeStartingAfterTheReportHeadersPageDeliversNoBlankPage)
{
    Head->SetVisible(true);
    Head->SetBounds(0, 0, 600, 50);
    Text(Head, u"RH");
    AddNames(9);
    // Page 1 holds only the report header and falls outside the range. The nine details then fill
    // page 2 with seven and page 3 with two.
    Setup()->SetRangeStart(2);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Texts(pages[0]), Join({{"PH"}, Details(1, 7), {"PF 2"}}));
    EXPECT_EQ(Texts(pages[1]), Join({{"PH"}, Details(8, 9), {"RF", "PF 3"}}));
}

// --- Progress and data ---------------------------------------------------------------------------------

TEST_F(PassTest, ProgressStopsAt99UntilThePassEnds)
{
    AddNames(4);
    RunPass();
    // One value per step: each of the four records adds a quarter, and the last is held at 99
    // instead of 100. RunPass appends to Percents without clearing it, so this comparison relies
    // on a single pass.
    EXPECT_EQ(Percents, (std::vector<float>{25, 50, 75, 99}));
    EXPECT_EQ(Page->PercentDone(), 100);
}

TEST_F(PassTest, AFilterThatNeverAnswersRefusesEveryRecord)
{
    AddNames(3);
    // The handler leaves its result argument untouched, and an untouched result counts as a
    // refusal. All three records are skipped while the headers and footers still print.
    Page->OnDataFilter = TVekDataFilterEvent([](TObject*, bool&) {}, u"Filter");
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "RF", "PF 1"}));
}

TEST_F(PassTest, AFilterPicksTheRecordsThatPrint)
{
    AddNames(5);
    Page->OnDataFilter = TVekDataFilterEvent(
        [this](TObject*, bool& result) { result = Page->DataSet()->FieldByName(u"Amount")->AsInteger() % 2 == 1; },
        u"Filter");
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "D1", "D3", "D5", "RF", "PF 1"}));
}

TEST_F(PassTest, AMoveThatFailsTwiceOnTheSameRecordFinishesTheData)
{
    AddNames(3);
    // Every move fails. After D1 the first failure is shown and the data stays on record 1, which
    // prints again; the second failure on that record ends the data, so records 2 and 3 are never
    // reached.
    Page->OnDataSkip = TNotifyEvent([](TObject*) { throw Exception(u"cannot move"); }, u"Skip");
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 1u);
    // The record the data stood on printed again after the first failure.
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "D1", "D1", "RF", "PF 1"}));
    EXPECT_EQ(Application()->ShownExceptions().size(), 2u);
}

TEST_F(PassTest, DataEventsReplaceOpeningMovingAndClosingTheData)
{
    // Stands in for the current record: the start event sets it to 1 and each move raises it.
    int next = 0;
    int finished = 0;
    Page->SetDataSource(nullptr);
    Page->OnDataStart = TNotifyEvent([&next](TObject*) { next = 1; }, u"Start");
    Page->OnDataSkip = TNotifyEvent(
        [this, &next](TObject*) {
            // Without a data set the handler has to report the end itself. The moves take next
            // from 1 to 2, 3 and 4, and at 4 the data is marked finished before an "R4" could
            // print.
            if (++next > 3)
                Page->SetDataIsFinished(true);
        },
        u"Skip");
    Page->OnDataFinish = TNotifyEvent([&finished](TObject*) { ++finished; }, u"Finish");
    // The inherited detail label reads the page's data set, which this test has taken away, so it
    // is replaced by one that prints the counter.
    Detail->Labels()->front()->Free();
    Text(Detail, [&next] { return u"R" + IntToStr(next); });
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "R1", "R2", "R3", "RF", "PF 1"}));
    EXPECT_EQ(finished, 1);
}

// --- A failing step ------------------------------------------------------------------------------------

TEST_F(PassTest, AFailingStepEndsTheDataKeepsItsErrorAndLeavesNoStateBehind)
{
    AddNames(5);
    Detail->Labels()->front()->Free();
    Text(Detail, [this]() -> String {
        const int amount = Page->DataSet()->FieldByName(u"Amount")->AsInteger();
        // Thrown while the label works out its text, before anything is written to the canvas, so
        // the failing record leaves no text behind.
        if (amount == 3)
            throw Exception(u"bad record");
        return u"D" + IntToStr(amount);
    });
    // The pass is driven by hand instead of through RunPass, because the checks below need the
    // state between the last Process and EndReport.
    Job = std::make_unique<TKivOutput>();
    Job->SetDestination(kdKivFile);
    Page->SetPrintTo(Job.get());
    Page->PageStart();
    ASSERT_TRUE(Page->InitReport());
    Page->BeginDoc();
    Page->StartReport();
    // No limit on the steps as in RunPass: the loop ends because the failing step marks the data
    // as finished.
    while (Page->Printing())
        Page->Process();
    EXPECT_EQ(U8(Page->LastError()), "bad record");
    EXPECT_TRUE(Page->DataIsFinished());
    // The failure came in the middle of printing a band. The lists of pending work must be empty
    // and the state back at the detail, or the closing footers and the next pass would start from
    // leftovers.
    EXPECT_TRUE(Page->PrintList().empty());
    EXPECT_TRUE(Page->UpdateBandLevelList().empty());
    EXPECT_EQ(Page->GroupPageState(), TVekGroupPageState{gpsPrintDetail});
    Page->EndReport();
    Pages pages = Read();
    Page->EndDoc();
    Page->PageEnd();
    Page->UnInitReport();
    Page->SetPrintTo(nullptr);
    ASSERT_EQ(pages.size(), 1u);
    // The pass closed with its footers, and the error was not shown.
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "D1", "D2", "RF", "PF 1"}));
    EXPECT_TRUE(Application()->ShownExceptions().empty());
    // The next pass starts clean.
    Data->ClearRecords();
    // Two records have the amounts 1 and 2, so the label that throws at 3 stays quiet this time.
    AddNames(2);
    Pages again = RunPass();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(Texts(again[0]), (std::vector<std::string>{"PH", "D1", "D2", "RF", "PF 1"}));
    // The error of the failed pass must not survive into this one.
    EXPECT_TRUE(Page->LastError().empty());
}

// --- Rich text ------------------------------------------------------------------------------------------

TEST_F(PassTest, RichTextNeverBreaksPages)
{
    // On pages of seven details, 20 records would take three pages, so a page break would show up
    // in the file.
    AddNames(20);
    const String file = S(Folder + "/out.rtf");
    Page->SetOutputType(otRichText);
    Page->SetRtfFile(file);
    // The output goes to the rich text file, so no page-file job is attached; RunPass would always
    // attach one.
    Page->SetPrintTo(nullptr);
    Page->PageStart();
    ASSERT_TRUE(Page->InitReport());
    EXPECT_TRUE(Page->Continuous());
    Page->BeginDoc();
    Page->StartReport();
    while (Page->Printing())
        Page->Process();
    Page->EndReport();
    Page->EndDoc();
    Page->PageEnd();
    Page->UnInitReport();
    EXPECT_EQ(Page->Rtf(), nullptr);

    std::ifstream in(Folder + "/out.rtf", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string rtf = text.str();
    // Counts every place where the text occurs, also as part of a longer one: "D1" would match
    // "D10" to "D19" as well. That is why the check below uses "D20", which no other detail
    // contains.
    auto count = [&rtf](const std::string& what) {
        size_t n = 0;
        for (size_t at = rtf.find(what); at != std::string::npos; at = rtf.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("PH"), 1u);
    EXPECT_EQ(count("PF 1"), 1u);
    EXPECT_EQ(count("RF"), 1u);
    EXPECT_EQ(count("D20"), 1u);
    EXPECT_EQ(count("\\page"), 0u);
    // find gives the first match, and the first "D1" belongs to the first record, so this puts the
    // page header before all details. The next line does the same for the footer after the last
    // one.
    EXPECT_LT(rtf.find("PH"), rtf.find("D1"));
    EXPECT_LT(rtf.find("D20"), rtf.find("PF 1"));
}

}  // namespace
}  // namespace engine
