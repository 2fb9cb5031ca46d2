// Bands as the page prints them: sub bands above and below their band and
// overlays in their order, the band list printed in that order, the reserve
// space breaking the page before a band, and a page outside the print range
// that advances stretching labels without drawing them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandFixture.h"

using namespace bands;
using ::testing::ElementsAre;

namespace {

class BandOrderTest : public BandTest {
protected:
    BandOrderTest()
    {
        Page->SetHead(MakeBand(20, u"Head"));
        Page->SetPageHead(MakeBand(20, u"PageHead"));
        Page->SetDetail(MakeBand(20, u"Detail"));
        Page->SetPageFoot(MakeBand(20, u"PageFoot"));
        Page->SetFoot(MakeBand(20, u"Foot"));
    }

    template <typename B>
    B* Attached(const String& name, TVekBand* to)
    {
        B* band = MakeBand<B>(20, name);
        band->SetBand(to);
        return band;
    }

    std::vector<std::string> Names(const std::vector<TVekBand*>& bands) const
    {
        std::vector<std::string> out;
        for (TVekBand* b : bands)
            out.push_back(U8(b->Name()));
        return out;
    }

    void Record(TVekBand* band)
    {
        band->OnBeforePrint = [this](TVekBand* b) { Printed.push_back(U8(b->Name())); };
    }

    std::vector<std::string> Printed;
};

TEST_F(BandOrderTest, SubBandsStandAroundTheirBandAndOverlaysKeepTheirOrder)
{
    TVekBand* detail = Page->Detail();
    auto* below1 = Attached<TVekSubBand>(u"Below1", detail);
    auto* below2 = Attached<TVekSubBand>(u"Below2", detail);
    auto* above = Attached<TVekSubBand>(u"Above1", detail);
    above->SetAbove(true);
    auto* late = MakeBand<TVekOverlayBand>(20, u"Late");
    late->SetFirst(false);
    auto* second = MakeBand<TVekOverlayBand>(20, u"Second");
    second->SetOrder(1);
    auto* first = MakeBand<TVekOverlayBand>(20, u"First");

    Page->OrderBands();
    ASSERT_NE(Page->Bands(), nullptr);
    EXPECT_THAT(Names(*Page->Bands()),
                ElementsAre("Head", "PageHead", "Above1", "Detail", "Below2", "Below1", "PageFoot",
                            "Foot", "First", "Second", "Late"));
    // Equal orders: the later sub band first; both renumbered in print order.
    EXPECT_EQ(below2->Order(), 0);
    EXPECT_EQ(below1->Order(), 1);
    EXPECT_EQ(first->Order(), 0);
    EXPECT_EQ(second->Order(), 1);

    Page->MakeList();
    ASSERT_GE(detail->ListPos(), 0);
    const std::vector<TVekBand*>& list = (*Page->PageList())[detail->ListPos()];
    EXPECT_THAT(Names(list), ElementsAre("Above1", "Detail", "Below2", "Below1"));
    EXPECT_THAT(Names((*Page->PageList())[below1->ListPos()]), ElementsAre("Below1"));

    for (TVekBand* b : *Page->Bands())
        Record(b);
    Page->PrintBandList(detail, false);
    EXPECT_THAT(Printed, ElementsAre("Above1", "Detail", "Below2", "Below1"));
}

TEST_F(BandOrderTest, AReserveThatDoesNotFitAboveThePageFooterBreaksThePageFirst)
{
    TVekBand* band = MakeBand(40, u"Reserving");
    band->ReserveSpace()->SetSpace(50);
    int newPages = 0;
    Page->OnNewPage = [&newPages](TVekPage*, TKivOutput*, int) { ++newPages; };
    // 80 pixels left: the band fits, its reserve does not.
    Page->SetYPos(PageBottom() - 80);
    Page->PrintBand(band, false);
    EXPECT_EQ(newPages, 1);
    EXPECT_EQ(Page->YPos(), Page->TopMarginPixels() + 40);

    // Without the reserve the same band stays on the page.
    band->ReserveSpace()->SetSpace(0);
    Page->SetLastPagePos(Page->YPos());
    Page->SetYPos(PageBottom() - 80);
    Page->PrintBand(band, false);
    EXPECT_EQ(newPages, 1);
    EXPECT_EQ(Page->YPos(), PageBottom() - 40);
}

TEST_F(BandOrderTest, APageBeforeThePrintRangeAdvancesStretchingLabelsWithoutDrawingThem)
{
    Page->PageSetup()->SetRangeStart(2);
    TVekBand* band = MakeBand(20, u"Memo");
    band->SetStretch(true);
    auto* label = MakeLabel(band, 0, 0, 200, 10);
    label->Lines = 120;
    ASSERT_FALSE(Page->PrintOk());
    band->StartPrint();
    const int64_t mark = Mark();
    EXPECT_EQ(band->PrintHeight(Page, SpaceLeft()), 960);
    EXPECT_EQ(Job.Destination(), kdKivFile);  // put back after the labels
    ASSERT_EQ(label->Chunks.size(), 1u);
    EXPECT_FALSE(label->Chunks[0].Drawn);
    EXPECT_TRUE(Only(Since(mark), krTextout).empty());

    // The next page continues where the skipped one ended.
    Page->PageSetup()->SetRangeStart(0);
    BreakPage();
    band->PrintHeight(Page, SpaceLeft());
    ASSERT_EQ(label->Chunks.size(), 2u);
    EXPECT_EQ(label->Chunks[1].FirstLine, 96);
    EXPECT_TRUE(label->Chunks[1].Drawn);
    EXPECT_TRUE(band->EndPrint());
}

}  // namespace
