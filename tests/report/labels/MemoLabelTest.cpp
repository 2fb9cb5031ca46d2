// Memo labels driven by hand through the print protocol as a stretching band
// drives them: wrapping to the label's width, what a label of fixed height
// prints, continuing over page breaks line by line (every line exactly once),
// white space at the top of a continued page, and a line taller than an
// empty page.
#include <gtest/gtest.h>

#include <numeric>

#include "LabelFixture.h"
#include "output/KivMemoU.h"

using namespace labels;

namespace {

// Prints memo labels in chunks, each given the space left on a page, and checks the height a chunk
// takes and the texts it draws. A label is started once, then measured and printed page after page
// until EndPrint says it is done; between pages the fixture's NextPage puts the position back at
// the top. The label itself remembers which line comes next, so the calls have to keep this order.
// Expected heights are a margin above and below plus whole lines: four lines take 2 * 2 + 4 * 14 =
// 60 pixels.
constexpr int kMargin = 2;
// The memo's line height in the fixture's font.
constexpr int kLine = 14;

std::vector<std::string> Numbered(int n)
{
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back("line " + std::to_string(i));
    return out;
}

class MemoLabelTest : public LabelTest {
protected:
    // At 200 pixels wide, the short numbered lines stay unwrapped and one memo line is one text
    // record. The design height of 17 is far less than a long memo needs.
    TVekTextLabel* MakeMemo(int top, int lines)
    {
        auto* label = Make<TVekTextLabel>(0, top, 200, 17);
        label->SetWrapText(true);
        for (const std::string& line : Numbered(lines))
            label->Lines()->Add(S(line));
        return label;
    }

    // One chunk as the band prints it: measured first, then printed.
    int Chunk(TVekLabel* label, int space)
    {
        // The measured height is dropped; what the tests compare is the height that printing
        // reports.
        label->SpendHeight(Page, space);
        return label->PrintHeight(Page, space, 0);
    }
};

TEST_F(MemoLabelTest, WrappingOnSwitchesStretchingOnAndWrapsTheTextToTheLabelWidth)
{
    auto* label = Make<TVekTextLabel>(0, 0, 65, 17);
    label->SetCaption(u"alpha beta gamma delta epsilon");
    EXPECT_FALSE(label->Stretch());
    label->SetWrapText(true);
    EXPECT_TRUE(label->Stretch());
    EXPECT_TRUE(label->IsMemo());

    label->StartPrint();
    const int64_t mark = Mark();
    label->PrintHeight(Page, 500, 0);
    const auto texts = Texts(Since(mark));
    ASSERT_GT(texts.size(), 1u) << "the caption is wider than the label";
    std::string joined;
    for (const std::string& t : texts)
        joined += t;  // each wrapped line keeps the blank it broke at
    // Joining the pieces shows that wrapping lost no character, without fixing where each line
    // breaks.
    EXPECT_EQ(joined, "alpha beta gamma delta epsilon");
    EXPECT_TRUE(label->EndPrint());
}

TEST_F(MemoLabelTest, AMemoThatDoesNotStretchPrintsOnlyWhatFitsItsDesignHeight)
{
    auto* label = MakeMemo(5, 10);
    label->SetStretch(false);
    int64_t mark = Mark();
    label->Print(Page, Band->Height());
    EXPECT_EQ(Texts(Since(mark)), (std::vector<std::string>{"line 1"})) << "17 pixels hold one 14-pixel line";

    // Stretching inside a band of fixed height: as many lines as fit below its top.
    label->SetStretch(true);
    mark = Mark();
    // The 40 pixels count from the band's top, so 31 remain after the label's top and both
    // margins: two lines, with 3 pixels unused.
    label->Print(Page, 40);
    // The expected counts in these tests rest on this line height, so a different font stops the
    // test here with a clear cause.
    ASSERT_EQ(label->KivMemo()->LineHeight(), kLine);
    EXPECT_EQ(Texts(Since(mark)), (std::vector<std::string>{"line 1", "line 2"})) << "(40 - 5 - 4) div 14";
}

TEST_F(MemoLabelTest, TenLinesWithSixtyPixelsLeftPrintFourAndContinueWithSixOnTheNextPage)
{
    auto* label = MakeMemo(0, 10);
    label->StartPrint();
    // An exact fit: 56 pixels of lines and 4 of margins fill all 60.
    EXPECT_EQ(label->SpendHeight(Page, 60), 4 * kLine + 2 * kMargin);

    int64_t mark = Mark();
    EXPECT_EQ(label->PrintHeight(Page, 60, 0), 4 * kLine + 2 * kMargin);
    EXPECT_EQ(Texts(Since(mark)), (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4"}));
    EXPECT_FALSE(label->EndPrint());

    NextPage();
    // Measuring a continued chunk gives 89 while printing it returns 88; the extra pixel is the
    // one by which a continued memo starts lower.
    EXPECT_EQ(label->SpendHeight(Page, 200), 2 * kMargin + 6 * kLine + 1);
    mark = Mark();
    EXPECT_EQ(label->PrintHeight(Page, 200, 0), 2 * kMargin + 6 * kLine);
    const auto records = Since(mark);
    EXPECT_EQ(Texts(records), (std::vector<std::string>{"line 5", "line 6", "line 7", "line 8", "line 9", "line 10"}));
    EXPECT_TRUE(label->EndPrint());
    const auto lines = Only(records, krTextJustify);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].R.Y, kPageY + 1 + kMargin) << "a continued memo starts one pixel below its chunk's top";
}

struct PageBreakCase {
    const char* Name;
    int Lines;
    int FirstSpace;  // from the band's top to the end of page 1
    int Space;       // on each following page
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const PageBreakCase& c, std::ostream* os) { *os << c.Name; }

// Lines per page are the space less 4, divided by 14: 18 holds one line and 46 holds three, so 20
// lines need seven pages, the last with two. ShortFirstPage prints 1, then (100 - 4) / 14 = 6,
// then the remaining 5. AllOnPageOne has room for 35 lines and needs no second page.
const PageBreakCase PageBreakCases[] = {
    {"OneLineAPage", 7, 18, 18},
    {"ThreeLinesAPage", 20, 46, 46},
    {"ShortFirstPage", 12, 30, 100},
    {"AllOnPageOne", 5, 500, 500},
};

class MemoOverPages : public MemoLabelTest, public ::testing::WithParamInterface<PageBreakCase> {};

TEST_P(MemoOverPages, EachPageHoldsTheNextLinesThatFitAndNoLineIsLostOrDoubled)
{
    const PageBreakCase& c = GetParam();
    auto* label = MakeMemo(0, c.Lines);
    label->StartPrint();
    std::vector<std::vector<std::string>> pages;
    int space = c.FirstSpace;
    // EndPrint is asked before each page, the first included, so a label that claimed to be done
    // straight after StartPrint would leave the pages empty and fail below. The count of 50 bounds
    // a memo that makes no progress.
    for (int page = 0; page < 50 && !label->EndPrint(); ++page) {
        if (page > 0)
            NextPage();
        const int64_t mark = Mark();
        Chunk(label, space);
        pages.push_back(Texts(Since(mark)));
        space = c.Space;
    }
    ASSERT_TRUE(label->EndPrint()) << "the memo ends";

    std::vector<std::string> all;
    for (size_t p = 0; p < pages.size(); ++p) {
        const int fits = ((p == 0 ? c.FirstSpace : c.Space) - 2 * kMargin) / kLine;
        // The last page is left out, as it may hold fewer lines than fit.
        if (p + 1 < pages.size()) {
            EXPECT_EQ(static_cast<int>(pages[p].size()), std::max(fits, 1)) << "page " << p + 1;
        }
        all.insert(all.end(), pages[p].begin(), pages[p].end());
    }
    // One comparison of the whole sequence catches a line that is lost, doubled or out of order.
    EXPECT_EQ(all, Numbered(c.Lines));
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Labels, MemoOverPages, ::testing::ValuesIn(PageBreakCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MemoLabelTest, AContinuedPageStartsWithTheFirstNonEmptyRemainingLineUnderSuppressWhiteSpace)
{
    auto* label = Make<TVekTextLabel>(0, 0, 200, 17);
    label->SetWrapText(true);
    label->SetSuppressWhiteSpace(true);
    for (const char16_t* line : {u"one", u"two", u"", u"", u"three"})
        label->Lines()->Add(line);
    label->StartPrint();
    int64_t mark = Mark();
    // Room for exactly two lines, so the page breaks right before the two empty ones.
    Chunk(label, 2 * kMargin + 2 * kLine);
    EXPECT_EQ(Texts(Since(mark)), (std::vector<std::string>{"one", "two"}));

    NextPage();
    mark = Mark();
    Chunk(label, 200);
    // Both empty lines are skipped without drawing even an empty text, and "three" opens the page.
    EXPECT_EQ(Texts(Since(mark)), (std::vector<std::string>{"three"}));
    EXPECT_TRUE(label->EndPrint());
}

TEST_F(MemoLabelTest, ALineTallerThanAnEmptyPageIsPrintedClippedSoEveryPageMakesProgress)
{
    auto* label = MakeMemo(0, 3);
    label->Font()->SetHeight(-40);
    label->StartPrint();
    Chunk(label, 2 * kMargin + 40);  // page 1 holds the first line
    const int space = 20;  // less than one line on every page after it

    std::vector<std::vector<Drawn>> pages;
    for (int page = 0; page < 10 && !label->EndPrint(); ++page) {
        NextPage();
        const int64_t mark = Mark();
        EXPECT_EQ(Chunk(label, space), space) << "the clipped line takes the page's space, no more";
        pages.push_back(Since(mark));
    }
    ASSERT_TRUE(label->EndPrint()) << "the memo ends within a bounded number of pages";
    ASSERT_EQ(pages.size(), 2u);
    for (size_t p = 0; p < pages.size(); ++p) {
        // A clipped line is drawn as a text rectangle, unlike the justified text records of lines
        // that fit.
        const auto lines = Only(pages[p], krTextRect);
        ASSERT_EQ(lines.size(), 1u) << "page " << p + 2;
        EXPECT_EQ(U8(lines[0].R.Text), "line " + std::to_string(p + 2));
        EXPECT_EQ(lines[0].R.Rect.top, kPageY + 1);
        EXPECT_EQ(lines[0].R.Rect.bottom, kPageY + 1 + space) << "clipped to the space left";
    }
}

TEST_F(MemoLabelTest, AStretchingBandWithSuchAMemoEndsToo)
{
    Band->SetStretch(true);
    Band->SetHeight(17);
    auto* label = MakeMemo(0, 4);
    label->Font()->SetHeight(-40);
    // Enough for the label's design height of 17, but not for one line in this font, so even the
    // first page has to clip.
    const int space = 20;
    Band->StartPrint();
    int pages = 0;
    std::vector<std::string> printed;
    while (!Band->EndPrint() && pages < 20) {
        if (pages > 0)
            NextPage();
        ++pages;
        const int64_t mark = Mark();
        // The band measures and then prints, in the same order as Chunk does for a single label.
        Band->SpendHeight(Page, space);
        Band->PrintHeight(Page, space);
        for (const std::string& t : Texts(Since(mark)))
            printed.push_back(t);
    }
    Band->FinishedPrint();
    EXPECT_TRUE(Band->EndPrint());
    EXPECT_EQ(pages, 4) << "one line a page";
    EXPECT_EQ(printed, Numbered(4));
}

TEST_F(MemoLabelTest, OnAPageThatHoldsSomethingAContinuedMemoWithoutRoomWaitsForTheNextPage)
{
    auto* label = MakeMemo(0, 3);
    label->StartPrint();
    Chunk(label, 2 * kMargin + kLine);
    NextPage();
    // Only the position moves; the top that NextPage recorded stays at kPageY, so the page no
    // longer counts as empty. On an empty page the line would be printed clipped instead.
    Page->SetYPos(kPageY + 50);  // something printed above
    const int64_t mark = Mark();
    EXPECT_EQ(Chunk(label, 10), 10) << "the rest of the page";
    EXPECT_TRUE(Texts(Since(mark)).empty());
    EXPECT_FALSE(label->EndPrint());
}

TEST_F(MemoLabelTest, AFirstChunkOnAPageTooShortForTheLabelClaimsTheLabelsHeight)
{
    auto* label = MakeMemo(10, 4);
    label->StartPrint();
    // The answer, 27, is more than the 20 offered, which tells the caller that the label does not
    // fit.
    EXPECT_EQ(label->SpendHeight(Page, 20), 10 + 17) << "the band breaks the page first";
    // Measuring uses up no lines: after the first call all four are still counted, 10 + 4 + 56 =
    // 70.
    EXPECT_EQ(label->SpendHeight(Page, -1), 10 + 2 * kMargin + 4 * kLine) << "no limit: every line";
}

TEST_F(MemoLabelTest, EventsFireOnceAroundTheWholeMemoNotPerChunk)
{
    auto* label = MakeMemo(0, 6);
    int before = 0, after = 0;
    label->OnBeforePrint = [&](TVekLabel*) { ++before; };
    label->OnAfterPrint = [&](TVekLabel*) { ++after; };
    label->StartPrint();
    // Two lines a chunk, so six lines take three chunks: the first event belongs to this one, the
    // second to the last.
    Chunk(label, 2 * kMargin + 2 * kLine);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    for (int page = 0; page < 10 && !label->EndPrint(); ++page) {
        NextPage();
        Chunk(label, 2 * kMargin + 2 * kLine);
    }
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
}

}  // namespace
