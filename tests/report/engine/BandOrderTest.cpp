// Band order with its tie rules, the print lists, the update-level list and
// the height test.
#include "EngineFixture.h"

namespace engine {
namespace {

using BandOrderTest = EngineTest;

// Turns pointers into component names, so a failed comparison shows readable text.
std::vector<std::string> Names(const std::vector<TVekBand*>& bands)
{
    std::vector<std::string> out;
    for (TVekBand* b : bands)
        out.push_back(U8(b->Name()));
    return out;
}

TEST_F(BandOrderTest, MainBandsWalkInReportOrderWithGroupFootersInnermostFirst)
{
    TVekGroup* outer = AddGroup(u"Outer", nullptr);
    TVekGroup* inner = AddGroup(u"Inner", nullptr);
    auto* overlay = AddBand<TVekOverlayBand>(u"Over", 10);
    // Ordering works on the page's own list and also renumbers the groups. Headers run from the
    // outer group in, footers from the inner group out, and overlays go to the end whenever they
    // were added.
    Page->OrderBands();
    EXPECT_EQ(Names(*Page->Bands()),
              (std::vector<std::string>{"Head", "PageHead", "OuterHeader", "InnerHeader", "Detail", "InnerFooter",
                                        "OuterFooter", "PageFoot", "Foot", "Over"}));
    EXPECT_EQ(outer->Level(), 0);
    EXPECT_EQ(inner->Level(), 1);
    (void)overlay;
}

struct TieCase {
    const char* Name;
    // Builds two equal-ranked siblings A (first in its list) and B; answers them.
    std::function<std::pair<TVekBand*, TVekBand*>(BandOrderTest&)> Make;
    // True when B, the later one in the list, must print before A.
    bool LaterFirst;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TieCase& c, std::ostream* os) { *os << c.Name; }

class BandOrderTies : public BandOrderTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(BandOrderTies, EqualOrderDecidesByListPosition)
{
    // The bands are made here, inside the running test, because the table is built before a page
    // exists.
    auto [a, b] = GetParam().Make(*this);
    // Both get the same number, so only the position in the list can decide.
    a->SetOrderDirect(5);
    b->SetOrderDirect(5);
    Page->OrderBands();
    const auto& bands = *Page->Bands();
    const auto posA = std::find(bands.begin(), bands.end(), a) - bands.begin();
    const auto posB = std::find(bands.begin(), bands.end(), b) - bands.begin();
    // A band that was not found would have a position equal to the size of the list, so these two
    // checks must come before the positions are compared.
    ASSERT_LT(posA, static_cast<long>(bands.size()));
    ASSERT_LT(posB, static_cast<long>(bands.size()));
    TVekBand* firstPrinted = GetParam().LaterFirst ? b : a;
    TVekBand* secondPrinted = GetParam().LaterFirst ? a : b;
    EXPECT_EQ(GetParam().LaterFirst, posB < posA);
    // Renumbered 0, 1 in print order.
    EXPECT_EQ(firstPrinted->Order(), 0);
    EXPECT_EQ(secondPrinted->Order(), 1);
}

// The rule depends on the kind of band: of two equal sub-bands or overlays the later one goes
// first, while sub-data bands keep their list order.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BandOrderTies,
    ::testing::Values(
        TieCase{"SubBandsBelowReverseListOrder",
                [](BandOrderTest& t) {
                    auto* a = t.Attach<TVekSubBand>(u"SubA", 10, t.Detail);
                    auto* b = t.Attach<TVekSubBand>(u"SubB", 10, t.Detail);
                    return std::pair<TVekBand*, TVekBand*>{a, b};
                },
                true},
        TieCase{"SubBandsAboveReverseListOrder",
                [](BandOrderTest& t) {
                    auto* a = t.Attach<TVekSubBand>(u"SubA", 10, t.Detail);
                    auto* b = t.Attach<TVekSubBand>(u"SubB", 10, t.Detail);
                    // Both bands go above, so they remain siblings on the same side of the detail
                    // and the tie still arises.
                    a->SetAbove(true);
                    b->SetAbove(true);
                    return std::pair<TVekBand*, TVekBand*>{a, b};
                },
                true},
        TieCase{"SubDataBandsKeepListOrder",
                [](BandOrderTest& t) {
                    auto* a = t.Attach<TVekSubDataBand>(u"DataA", 10, t.Detail);
                    auto* b = t.Attach<TVekSubDataBand>(u"DataB", 10, t.Detail);
                    return std::pair<TVekBand*, TVekBand*>{a, b};
                },
                false},
        TieCase{"OverlaysReverseListOrder",
                [](BandOrderTest& t) {
                    // Overlays are added to the page without a main band, so their siblings are
                    // the other overlays.
                    auto* a = t.AddBand<TVekOverlayBand>(u"OverA", 10);
                    auto* b = t.AddBand<TVekOverlayBand>(u"OverB", 10);
                    return std::pair<TVekBand*, TVekBand*>{a, b};
                },
                true}),
    [](const ::testing::TestParamInfo<TieCase>& info) { return std::string(info.param.Name); });

TEST_F(BandOrderTest, GroupsOfEqualLevelKeepListOrder)
{
    TVekGroup* first = AddGroup(u"First", nullptr);
    TVekGroup* second = AddGroup(u"Second", nullptr);
    // Equal levels leave the list position to decide, and here the earlier group stays outside.
    // The gap below 3 closes as well: the levels become 0 and 1.
    first->SetLevel(3);
    second->SetLevel(3);
    Page->OrderBands();
    ASSERT_EQ(Page->Groups()->size(), 2u);
    EXPECT_EQ((*Page->Groups())[0], first);
    EXPECT_EQ(first->Level(), 0);
    EXPECT_EQ(second->Level(), 1);
}

TEST_F(BandOrderTest, AttachedBandsSurroundTheirMainBandAndOpeningOverlaysComeFirst)
{
    auto* above = Attach<TVekSubBand>(u"Above", 10, Detail);
    above->SetAbove(true);
    auto* below = Attach<TVekSubBand>(u"Below", 10, Detail);
    auto* data = Attach<TVekSubDataBand>(u"SubData", 10, Detail);
    // The head and foot hang on the sub-data band and not on the detail, so they must stay
    // directly around it.
    auto* dataHead = Attach<TVekDataHeadBand>(u"DataHead", 10, data);
    auto* dataFoot = Attach<TVekDataFootBand>(u"DataFoot", 10, data);
    auto* closing = AddBand<TVekOverlayBand>(u"Closing", 10);
    // The closing overlay is added before the opening one, so the expected order cannot come from
    // the list position.
    closing->SetFirst(false);
    auto* opening = AddBand<TVekOverlayBand>(u"Opening", 10);
    Page->OrderBands();
    EXPECT_EQ(Names(*Page->Bands()),
              (std::vector<std::string>{"Head", "PageHead", "Above", "Detail", "DataHead", "SubData", "DataFoot", "Below",
                                        "PageFoot", "Foot", "Opening", "Closing"}));
    (void)above, (void)below, (void)dataHead, (void)dataFoot, (void)opening;
}

TEST_F(BandOrderTest, ASubBandWithoutMainBandLeavesTheBandList)
{
    auto* orphan = AddBand<TVekSubBand>(u"Orphan", 10);
    // Shows that the orphan was in the list at first, so its absence below is the work of
    // OrderBands.
    ASSERT_NE(std::find(Page->Bands()->begin(), Page->Bands()->end(), orphan), Page->Bands()->end());
    Page->OrderBands();
    const auto& bands = *Page->Bands();
    EXPECT_EQ(std::find(bands.begin(), bands.end(), orphan), bands.end());
}

TEST_F(BandOrderTest, PrintListsHoldEachBandWithWhatHangsOnIt)
{
    auto* sub = Attach<TVekSubBand>(u"Sub", 10, Detail);
    auto* data = Attach<TVekSubDataBand>(u"SubData", 10, Detail);
    auto* dataHead = Attach<TVekDataHeadBand>(u"DataHead", 10, data);
    auto* overlay = AddBand<TVekOverlayBand>(u"Over", 10);
    TVekGroup* group = AddGroup(u"G", nullptr);
    // The lists are built from the ordered bands, so ordering has to come before MakeList.
    Page->OrderBands();
    Page->MakeList();

    const auto& lists = *Page->PageList();
    // ListPos is the index of the band's own list in PageList. It is checked for a negative value
    // before the cast, which would turn it into a huge index.
    ASSERT_GE(Detail->ListPos(), 0);
    // A list holds the band and what is attached directly to it, in print order. DataHead is
    // missing here because it hangs on SubData and stands in that band's list.
    EXPECT_EQ(Names(lists[static_cast<size_t>(Detail->ListPos())]), (std::vector<std::string>{"Detail", "SubData", "Sub"}));
    EXPECT_EQ(Names(lists[static_cast<size_t>(data->ListPos())]), (std::vector<std::string>{"DataHead", "SubData"}));
    EXPECT_EQ(Names(lists[static_cast<size_t>(dataHead->ListPos())]), (std::vector<std::string>{"DataHead"}));
    EXPECT_EQ(Names(lists[static_cast<size_t>(sub->ListPos())]), (std::vector<std::string>{"Sub"}));
    // Attached bands and overlays are left out of the main list; overlays have a list of their
    // own.
    EXPECT_EQ(Names(*Page->MainList()),
              (std::vector<std::string>{"Head", "PageHead", "GHeader", "Detail", "GFooter", "PageFoot", "Foot"}));
    EXPECT_EQ(Page->OverLayList(), (std::vector<TVekBand*>{overlay}));
    (void)group;
}

TEST_F(BandOrderTest, TakingOffALevelRemovesItsMostRecentEntry)
{
    TVekLevel* a = AddLevel(u"A");
    TVekLevel* b = AddLevel(u"B");
    TVekBand* bandA = AddBand(u"BandA", 10, a);
    TVekBand* bandB = AddBand(u"BandB", 10, b);
    // The same level may be entered more than once. After these three calls the list reads A, B,
    // A.
    Page->AddUpdateBand(bandA);
    Page->AddUpdateBand(bandB);
    Page->AddUpdateBand(bandA);
    // A band that refuses to print only takes its final entry off.
    bandA->SetVisible(false);
    Page->PrintBand(bandA, false);
    // The last A went and the first one stayed. Had the first been taken, the list would read B,
    // A.
    EXPECT_EQ(Page->UpdateBandLevelList(), (std::vector<TVekLevel*>{a, b}));
    Page->PrintBand(bandA, false);
    EXPECT_EQ(Page->UpdateBandLevelList(), (std::vector<TVekLevel*>{b}));
    // Taking off a level that is not there changes nothing.
    Page->PrintBand(bandA, false);
    EXPECT_EQ(Page->UpdateBandLevelList(), (std::vector<TVekLevel*>{b}));
    (void)bandB;
}

// --- The height test -----------------------------------------------------------------------

// Page header 100, page footer 60, detail 100 at 96 pixels per inch on a
// Letter page with half-inch margins: the body holds 800 pixels, so the
// eighth detail would end exactly on the top of the page footer.
class HeightTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first, since the bands sized below are made there.
        EngineTest::SetUp();
        // A Letter page is 11 inches or 1056 pixels high. Less 96 for the margins, 100 for the
        // header and 60 for the footer, that leaves the 800 for details.
        PageHead->SetBounds(0, 0, 600, 100);
        PageFoot->SetBounds(0, 0, 600, 60);
        Detail->SetBounds(0, 0, 600, 100);
        Text(PageHead, u"PH");
        Text(PageFoot, u"PF");
        // The text is a function, so it is worked out when the band prints and shows the record
        // that is current then.
        Text(Detail, [this] { return u"D" + Page->DataSet()->FieldByName(u"Amount")->AsString(); });
    }
};

TEST_F(HeightTest, ABandEndingExactlyOnThePageFooterBreaksThePage)
{
    // Eight details of 100 pixels fill the 800 exactly, and touching the footer already counts as
    // not fitting, so seven stay on the first page.
    AddNames(8);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Texts(pages[0]), (std::vector<std::string>{"PH", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "PF"}));
    EXPECT_EQ(Texts(pages[1]), (std::vector<std::string>{"PH", "D8", "PF"}));
}

TEST_F(HeightTest, ReserveSpaceCountsWithTheBandsHeight)
{
    AddNames(7);
    // With 101 pixels reserved below it the seventh detail no longer fits.
    Detail->ReserveSpace()->SetSpace(101);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Texts(pages[1]), (std::vector<std::string>{"PH", "D7", "PF"}));
}

TEST_F(HeightTest, PageFootersStandInABlockEndingAtTheBottomOfTheBody)
{
    // The sub-band hangs on the page footer, so it counts towards the footer block: 60 plus 30
    // gives 90. The first band starts 90 above the bottom and the second follows 60 lower.
    auto* second = Attach<TVekSubBand>(u"PF2", 30, PageFoot);
    Text(second, u"PF2");
    AddNames(3);
    Pages pages = RunPass();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Page->PFHeight(), 90);
    ASSERT_NE(Find(pages[0], "PF"), nullptr);
    ASSERT_NE(Find(pages[0], "PF2"), nullptr);
    EXPECT_EQ(Find(pages[0], "PF")->Y, Bottom() - 90);
    EXPECT_EQ(Find(pages[0], "PF2")->Y, Bottom() - 30);
}

// A stretching band of 36 lines (720 pixels) below the first detail, where
// 700 pixels are left.
class KeepTogetherTest : public HeightTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KeepTogetherTest, AStretchingBandIsMeasuredAgainstTheSpaceLeftOrAWholePage)
{
    const bool keep = GetParam();
    auto* stretch = Attach<TVekSubBand>(u"Stretch", 20, Detail);
    stretch->SetStretch(true);
    stretch->SetKeepTogether(keep);
    auto* lines = new TLinesLabel(Form);
    lines->SetParent(stretch);
    // At 20 pixels a line this makes 720, more than the 700 left below the first detail but less
    // than the 800 of an empty page.
    lines->Lines = 36;
    AddNames(1);
    Pages pages = RunPass();
    // Both cases give two pages, so only the places of the lines tell them apart.
    ASSERT_EQ(pages.size(), 2u);
    if (keep) {
        // Measured against a whole page the band needs 720 pixels, which do
        // not fit below the detail: it moves whole onto the next page.
        EXPECT_EQ(Find(pages[0], "line 0"), nullptr);
        ASSERT_NE(Find(pages[1], "line 0"), nullptr);
        // On the new page the band stands right below the page header, which is 100 pixels high.
        EXPECT_EQ(Find(pages[1], "line 0")->Y, Top() + 100);
        EXPECT_NE(Find(pages[1], "line 35"), nullptr);
    } else {
        // Measured against what is left, it starts at once and continues.
        ASSERT_NE(Find(pages[0], "line 0"), nullptr);
        // Header and detail take 100 each, so the band starts at 200.
        EXPECT_EQ(Find(pages[0], "line 0")->Y, Top() + 200);
        EXPECT_NE(Find(pages[0], "line 34"), nullptr);
        ASSERT_NE(Find(pages[1], "line 35"), nullptr);
        EXPECT_EQ(Find(pages[1], "line 35")->Y, Top() + 100);
    }
}

INSTANTIATE_TEST_SUITE_P(KeepTogether, KeepTogetherTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Kept" : "Loose");
                         });

TEST_F(HeightTest, ABandTallerThanAnEmptyPagePrintsAndTheRunEnds)
{
    // No page can hold 2000 pixels, so breaking again would never help. The band must print on an
    // empty page regardless, which gives one page for each of the three records.
    Detail->SetBounds(0, 0, 600, 2000);
    // A report footer would need a page of its own below the last detail.
    Foot->SetVisible(false);
    AddNames(3);
    Pages pages = RunPass();
    EXPECT_EQ(pages.size(), 3u);
    // A bound on the steps of the run, so that repeated page breaks without progress are noticed.
    EXPECT_LT(Steps, 10);
    for (const auto& page : pages)
        EXPECT_EQ(Texts(page).front(), "PH");
}

}  // namespace
}  // namespace engine
