// The print protocol of a band driven by hand: the print permission, the
// fixed print with its shade, background and border, the events, and the
// stretching print chunk by chunk over page breaks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "BandFixture.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"

using namespace bands;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A test takes Mark() before it prints and reads Since(mark) afterwards, so that only the records
// of its own print count. Events gathers what the handlers set by Watch saw, and Texts reduces
// records to their strings.
class BandPrintTest : public BandTest {
protected:
    // The events a band fired, in order, with whether it was printing then.
    std::vector<std::string> Events;

    // Assigns both handlers, so a test that sets OnBeforePrint afterwards replaces the recording
    // and has to push to Events itself. The band's state is read at the moment of the event,
    // because it differs between a fixed and a stretching print.
    void Watch(TVekBand* band)
    {
        band->OnBeforePrint = [this](TVekBand* b) {
            Events.push_back(b->BandState().Contains(bsPrinting) ? "before(printing)" : "before");
        };
        band->OnAfterPrint = [this](TVekBand* b) {
            Events.push_back(b->BandState().Contains(bsPrinting) ? "after(printing)" : "after");
        };
    }

    // Keeps the strings of the two text records in the order they were recorded and drops all
    // other records. A full match on the result therefore also proves that no further text was
    // printed.
    static std::vector<std::string> Texts(const std::vector<TKivRecord>& records)
    {
        std::vector<std::string> out;
        for (const TKivRecord& r : records)
            if (r.Id == krTextout || r.Id == krTextRect)
                out.push_back(U8(r.Text));
        return out;
    }
};

// --- Permission ----------------------------------------------------------------------------

struct PermissionCase {
    const char* Name;
    // Runs after the label and the event handlers are in place and before the first print.
    std::function<void(TVekBand*)> Arrange;
    // The answer expected of both the fixed print and the stretching protocol.
    bool Prints;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.Name; }

class BandPermissionTest : public BandPrintTest, public ::testing::WithParamInterface<PermissionCase> {};

// Asks the same arranged band twice, first through Print and then through StartPrint, since both
// ways must reach the same decision.
TEST_P(BandPermissionTest, DecidesWhetherTheBandPrintsAtAll)
{
    TVekBand* band = MakeBand(40);
    auto* label = MakeLabel<TVekLabel>(band, 10, 5, 80, 17);
    label->SetCaption(u"Hello");
    Watch(band);
    GetParam().Arrange(band);

    const int64_t mark = Mark();
    band->Print(Page);
    // The caption is not empty, so a band that prints must leave at least one text record.
    const bool printed = !Texts(Since(mark)).empty();
    EXPECT_EQ(printed, GetParam().Prints);
    // A refused band fires neither event, not even the one before printing.
    EXPECT_EQ(Events.empty(), !GetParam().Prints);
    // After a refusal the printed height is 0, not the design height of 40.
    EXPECT_EQ(band->PHeight(), GetParam().Prints ? 40 : 0);
    // A band that may not print ends a stretching print at once, with no event.
    Events.clear();
    band->StartPrint();
    // Only a refused band is followed further. One that may print still has its label to do after
    // StartPrint, so these expectations would not hold for it.
    if (!GetParam().Prints) {
        EXPECT_TRUE(band->EndPrint());
        // 500 pixels are ample for a band of 40, so the zero comes from the refusal and not from a
        // lack of room.
        EXPECT_EQ(band->PrintHeight(Page, 500), 0);
        EXPECT_EQ(band->SpendHeight(Page, 500), 0);
        EXPECT_THAT(Events, IsEmpty());
    }
    // This holds for PrintWhenRaises too: an exception from OnPrintWhen counts as a refusal and is
    // not shown, unlike one from OnBeforePrint.
    EXPECT_THAT(Application()->ShownExceptions(), IsEmpty());
}

// The result handed to OnPrintWhen starts as false, which is why a handler that leaves it alone
// keeps the band from printing, while a band with no handler prints.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandPermissionTest,
    ::testing::Values(
        PermissionCase{"Plain", [](TVekBand*) {}, true},
        PermissionCase{"Invisible", [](TVekBand* b) { b->SetVisible(false); }, false},
        PermissionCase{"ContinuedWithoutRepeat", [](TVekBand* b) { b->SetContinued(true); }, false},
        PermissionCase{"ContinuedAndRepeated",
                       [](TVekBand* b) {
                           // Continued alone refuses the print, and NewPageRepeat lifts that
                           // refusal.
                           b->SetContinued(true);
                           b->SetNewPageRepeat(true);
                       },
                       true},
        PermissionCase{"PrintWhenLeavesResultAlone", [](TVekBand* b) { b->OnPrintWhen = [](TVekBand*, bool&) {}; },
                       false},
        PermissionCase{"PrintWhenAgrees", [](TVekBand* b) { b->OnPrintWhen = [](TVekBand*, bool& r) { r = true; }; },
                       true},
        PermissionCase{"PrintWhenRaises",
                       [](TVekBand* b) {
                           b->OnPrintWhen = [](TVekBand*, bool& r) {
                               // Set before the throw, so the case shows that the exception
                               // outweighs an answer already given.
                               r = true;
                               throw Exception(u"broken handler");
                           };
                       },
                       false}),
    [](const ::testing::TestParamInfo<PermissionCase>& info) { return std::string(info.param.Name); });

// --- Fixed print ---------------------------------------------------------------------------------

TEST_F(BandPrintTest, FixedPrintShadesFillsFramesAndPrintsItsLabelsWithoutMoving)
{
    TVekBand* band = MakeBand(40);
    band->SetShade(spMedium);
    // Without a colour of its own the band would take the page's white, which draws no background.
    band->SetParentColor(false);
    band->SetColor(clYellow);
    band->SetBorderType(btSingle);
    auto* label = MakeLabel<TVekLabel>(band, 10, 5, 80, 17);
    label->SetCaption(u"Total");
    // The band covers 100 to 140, and the rectangles expected below are worked out from these two
    // numbers.
    Page->SetYPos(100);
    const int x = Page->XPos();
    const int width = Page->PageWidth() - 1;  // the printable width less one at the left margin

    const int64_t mark = Mark();
    band->Print(Page);
    const std::vector<TKivRecord> records = Since(mark);

    const std::vector<TKivRecord> shades = Only(records, krShadeRect);
    ASSERT_EQ(shades.size(), 1u);
    EXPECT_EQ(shades[0].Kind, spMedium);
    // The shade stays one pixel inside the band: 100 + 1 = 101 at the top and 140 - 1 = 139 at the
    // bottom.
    EXPECT_EQ(shades[0].Rect, (TRect{x + 1, 101, x + width - 1, 139}));
    const std::vector<TKivRecord> fills = Only(records, krFillRect);
    // The first fill is the background and the others belong to the frame, so the search for the
    // bottom line below starts at the second.
    ASSERT_GE(fills.size(), 2u);
    // The background comes after the shade, one pixel down, and covers it.
    EXPECT_EQ(fills[0].Rect, (TRect{x, 101, x + width, 141}));
    // Both searches run over the same vector, so comparing the two iterators compares the order of
    // drawing. The size checks above rule out that either search ends without a hit.
    const auto shadeAt = std::find_if(records.begin(), records.end(), [](auto& r) { return r.Id == krShadeRect; });
    const auto fillAt = std::find_if(records.begin(), records.end(), [](auto& r) { return r.Id == krFillRect; });
    EXPECT_LT(shadeAt, fillAt);
    // The frame's bottom line runs along the band's last row.
    EXPECT_TRUE(std::any_of(fills.begin() + 1, fills.end(),
                            [&](const TKivRecord& r) { return r.Rect == (TRect{x, 140, x + width + 1, 141}); }));
    EXPECT_THAT(Texts(records), ElementsAre("Total"));
    // Print leaves the position to its caller. Advancing it is part of Page->PrintBand.
    EXPECT_EQ(Page->YPos(), 100);
    EXPECT_FALSE(band->BandState().Contains(bsPrinting));
}

TEST_F(BandPrintTest, AWhiteBandWithoutShadeOrBorderDrawsNothingButItsLabels)
{
    TVekBand* band = MakeBand(40);
    // The rest of the test depends on this, because only white is taken as having no background.
    ASSERT_EQ(band->Color(), clWhite);  // the page's
    auto* label = MakeLabel<TVekLabel>(band, 10, 5, 80, 17);
    label->SetCaption(u"Plain");
    const int64_t mark = Mark();
    band->Print(Page);
    const std::vector<TKivRecord> records = Since(mark);
    EXPECT_THAT(Only(records, krShadeRect), IsEmpty());
    EXPECT_THAT(Only(records, krFillRect), IsEmpty());
    EXPECT_THAT(Texts(records), ElementsAre("Plain"));
}

TEST_F(BandPrintTest, EventsFramePrintingAndTheirExceptionsAreShownWhilePrintingGoesOn)
{
    TVekBand* band = MakeBand(40);
    auto* label = MakeLabel<TVekLabel>(band, 10, 5, 80, 17);
    label->SetCaption(u"Still here");
    Watch(band);
    // Replaces the handler from Watch but keeps its recording, which must come before the throw or
    // the event would be missing from Events. The after handler from Watch stays.
    band->OnBeforePrint = [this](TVekBand* b) {
        Events.push_back(b->BandState().Contains(bsPrinting) ? "before(printing)" : "before");
        throw Exception(u"Before failed");
    };
    const int64_t mark = Mark();
    band->Print(Page);
    EXPECT_THAT(Texts(Since(mark)), ElementsAre("Still here"));
    // In a fixed print both events fire while bsPrinting is not set.
    EXPECT_THAT(Events, ElementsAre("before", "after"));
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    // The text shown gets a full stop that the thrown message does not have.
    EXPECT_EQ(U8(Application()->ShownExceptions()[0]), "Before failed.");
}

// --- Stretching print -----------------------------------------------------------------------------

TEST_F(BandPrintTest, AStretchingBandContinuesItsLabelsOnTheNextPage)
{
    TVekBand* band = MakeBand(50);
    band->SetStretch(true);
    band->SetShade(spLight);
    Watch(band);
    auto* label = MakeLabel(band, 20, 5, 200, 10);
    label->Lines = 100;
    // 60 pixels left on the page: the first chunk takes five lines below the label's top.
    Page->SetYPos(PageBottom() - 60);
    // Read before printing, since the page break in between moves the position.
    const int firstY = Page->YPos();

    const int64_t mark = Mark();
    const std::vector<int> heights = PrintStretching(band);

    // The label's top of 5 and five lines of 10 make 55, and a sixth line would need 65 of the 60
    // pixels. The continuation starts without the offset of 5, so the other 95 lines take exactly
    // 950.
    EXPECT_THAT(heights, ElementsAre(55, 950));
    ASSERT_EQ(label->Chunks.size(), 2u);
    EXPECT_EQ(label->Chunks[0].BandY, firstY);
    EXPECT_EQ(label->Chunks[0].FirstLine, 0);
    EXPECT_EQ(label->Chunks[0].Lines, 5);
    EXPECT_EQ(label->Chunks[1].BandY, Page->TopMarginPixels());
    EXPECT_EQ(label->Chunks[1].FirstLine, 5);
    EXPECT_EQ(label->Chunks[1].Lines, 95);
    EXPECT_TRUE(band->EndPrint());
    EXPECT_FALSE(band->BandState().Contains(bsPrinting));
    // One before event as the print starts, one after event when it ends.
    EXPECT_THAT(Events, ElementsAre("before", "after(printing)"));
    // Each chunk is shaded to what its labels announced.
    const std::vector<TKivRecord> shades = Only(Since(mark), krShadeRect);
    ASSERT_EQ(shades.size(), 2u);
    // The shade leaves out one pixel at the top and one at the bottom of the chunk, so 55 gives 53
    // and 950 gives 948.
    EXPECT_EQ(shades[0].Rect, Bounds(Page->XPos() + 1, firstY + 1, Page->PageWidth() - 2, 55 - 2));
    EXPECT_EQ(shades[1].Rect, Bounds(Page->XPos() + 1, Page->TopMarginPixels() + 1, Page->PageWidth() - 2, 950 - 2));
}

// The three lines need 30 pixels and would fit, but the first chunk must have room for the design
// height of 50. So the band gives up the 30 pixels left and starts its label on the next page.
TEST_F(BandPrintTest, TooLittleRoomOnAPageThatHoldsSomethingTakesTheRestAndPrintsNothing)
{
    TVekBand* band = MakeBand(50);
    band->SetStretch(true);
    auto* label = MakeLabel(band, 0, 0, 200, 10);
    label->Lines = 3;
    Page->SetYPos(PageBottom() - 30);

    const std::vector<int> heights = PrintStretching(band);

    // The chunk that only took the rest of the page was the band's first.
    EXPECT_THAT(heights, ElementsAre(30, 30));
    // The label was not asked to print on the first page, so it knows of one chunk only. That
    // chunk may be 30 high, below the design height, because it is no longer the band's first.
    ASSERT_EQ(label->Chunks.size(), 1u);
    EXPECT_EQ(label->Chunks[0].BandY, Page->TopMarginPixels());
    EXPECT_EQ(label->Chunks[0].Lines, 3);
}

TEST_F(BandPrintTest, OnAnEmptyPageWhatFitsPrintsEvenBelowTheDesignHeight)
{
    TVekBand* band = MakeBand(50);
    band->SetStretch(true);
    auto* label = MakeLabel(band, 0, 0, 200, 10);
    label->Lines = 6;
    Page->SetYPos(PageBottom() - 30);
    // A page counts as empty when its position equals LastPagePos. Moving to another page would
    // not help there, so the band has to print what it can.
    Page->SetLastPagePos(Page->YPos());  // nothing printed on this page yet
    band->StartPrint();
    // Asking for the height prints nothing: the label still has just one chunk after the
    // PrintHeight that follows.
    EXPECT_EQ(band->SpendHeight(Page, 30), 30);
    EXPECT_EQ(band->PrintHeight(Page, 30), 50);  // the first chunk is never below the design height
    ASSERT_EQ(label->Chunks.size(), 1u);
    // Three lines of 10 fill the 30 pixels, which leaves three of the six for the next page. That
    // is why EndPrint is still false here.
    EXPECT_EQ(label->Chunks[0].Lines, 3);
    EXPECT_FALSE(band->EndPrint());
    // A continuation takes exactly what its labels need.
    BreakPage();
    EXPECT_EQ(band->PrintHeight(Page, SpaceLeft()), 30);
    EXPECT_TRUE(band->EndPrint());
}

// Shade, border and colour are all set, so each would leave a record if a chunk without labels
// were decorated.
TEST_F(BandPrintTest, AStretchingBandWithoutLabelsTakesItsHeightInOneUndecoratedChunk)
{
    TVekBand* band = MakeBand(50);
    band->SetStretch(true);
    band->SetShade(spDark);
    band->SetBorderType(btSingle);
    band->SetParentColor(false);
    band->SetColor(clRed);
    const int64_t mark = Mark();
    EXPECT_THAT(PrintStretching(band), ElementsAre(50));
    const std::vector<TKivRecord> records = Since(mark);
    EXPECT_THAT(Only(records, krShadeRect), IsEmpty());
    EXPECT_THAT(Only(records, krFillRect), IsEmpty());
}

TEST_F(BandPrintTest, PlainLabelsPrintWholeInTheFirstChunk)
{
    TVekBand* band = MakeBand(30);
    band->SetStretch(true);
    // Its bottom edge, 40 + 17 = 57, lies below both the design height of 30 and the two lines of
    // the other label, which end at 20. It alone decides the height.
    auto* plain = MakeLabel<TVekLabel>(band, 0, 40, 80, 17);
    plain->SetCaption(u"Whole");
    auto* lines = MakeLabel(band, 100, 0, 200, 10);
    lines->Lines = 2;
    band->StartPrint();
    EXPECT_EQ(band->SpendHeight(Page, 500), 57);  // the label's bottom edge
    const int64_t mark = Mark();
    EXPECT_EQ(band->PrintHeight(Page, 500), 57);
    EXPECT_TRUE(band->EndPrint());
    // The plain label stands lowest but was made first and is printed first, so the vertical
    // position does not decide the order here.
    EXPECT_THAT(Texts(Since(mark)), ElementsAre("Whole", "line 0", "line 1"));
}

struct SpendCase {
    const char* Name;
    bool Stretch;
    // The pixels offered to the band, where -1 means no limit.
    int Space;
    // Whether LastPagePos is put level with the position, as on a page where nothing has been
    // printed yet.
    bool EmptyPage;
    int Expected;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const SpendCase& c, std::ostream* os) { *os << c.Name; }

class BandSpendTest : public BandPrintTest, public ::testing::WithParamInterface<SpendCase> {};

TEST_P(BandSpendTest, AnswersTheHeightTheBandNeedsOnThisPage)
{
    const SpendCase& c = GetParam();
    TVekBand* band = MakeBand(50);
    band->SetStretch(c.Stretch);
    auto* label = MakeLabel(band, 0, 0, 200, 10);
    label->Lines = 8;
    Page->SetYPos(300);
    // With the position at 300, a last position of 300 makes the page empty and 200 makes it one
    // that holds something.
    Page->SetLastPagePos(c.EmptyPage ? 300 : 200);
    band->StartPrint();
    EXPECT_EQ(band->SpendHeight(Page, c.Space), c.Expected);
}

// The label needs 8 lines of 10, which is 80. A fixed band answers its 50 or, with only 40
// offered, 0. A stretching band with 60 takes six lines, without a limit all 80, and with 40
// nothing, as that is below its design height of 50. On an empty page the same 40 are used for
// four lines.
INSTANTIATE_TEST_SUITE_P(Cases, BandSpendTest,
                         ::testing::Values(SpendCase{"FixedThatFits", false, 60, false, 50},
                                           SpendCase{"FixedThatDoesNot", false, 40, false, 0},
                                           SpendCase{"StretchingWithRoom", true, 60, false, 60},
                                           SpendCase{"StretchingWithoutLimit", true, -1, false, 80},
                                           SpendCase{"StretchingShortOfRoom", true, 40, false, 0},
                                           SpendCase{"StretchingOnAnEmptyPage", true, 40, true, 40}),
                         [](const ::testing::TestParamInfo<SpendCase>& info) { return std::string(info.param.Name); });

}  // namespace
