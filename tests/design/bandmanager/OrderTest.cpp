// Reordering from the band list: Move Up and Move Down among a band's
// siblings (passing over to the other side of the main band, or to the other
// set of overlays, at the ends), and dropping a band onto another to make
// that band its main band.
#include "ManagerFixture.h"

namespace bandmanager {
namespace {

class OrderTest : public ManagerTest {
protected:
    // Does what the developer does: select the row, click the menu item, let the queued refresh
    // run. One handler serves both items and tells the direction from the sender. A failed
    // assertion leaves only this helper, not the calling test.
    void Move(TVekBand* band, bool down)
    {
        ASSERT_TRUE(Manager->SelectBand(band));
        Manager->MoveUp1Click(down ? Manager->MoveDown1 : Manager->MoveUp1);
        Application()->ProcessMessages();
    }
};

TEST_F(OrderTest, OnlySubBandBelowGoesAboveOnMoveUpAndBackOnMoveDown)
{
    TVekSubBand* sub = Sub(u"DetailSub", Page->Detail());
    Refresh();
    // Building the page may already have counted as changes, so tests compare the difference and
    // not the total.
    const int modified = Designer.ModifiedCount();
    Move(sub, false);
    EXPECT_TRUE(sub->Above());
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|DetailSub|Detail|Page Footer|Report Footer");
    Move(sub, true);
    EXPECT_FALSE(sub->Above());
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Detail|DetailSub|Page Footer|Report Footer");
    // Each of the two moves is reported to the designer once.
    EXPECT_EQ(Designer.ModifiedCount() - modified, 2);
}

TEST_F(OrderTest, SubBandsSwapPlacesAndTheFirstBelowBecomesTheLastAbove)
{
    // Order counts separately on each side of the main band: Top is 0 above, First and Second are
    // 0 and 1 below.
    TVekSubBand* top = Sub(u"Top", Page->Detail(), true, 0);
    TVekSubBand* first = Sub(u"First", Page->Detail(), false, 0);
    Sub(u"Second", Page->Detail(), false, 1);
    Refresh();
    ASSERT_EQ(ListedBands(), "Report Header|Page Header|Top|Detail|First|Second|Page Footer|Report Footer");
    Move(first, true);
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Top|Detail|Second|First|Page Footer|Report Footer");
    // Second is now the first below, with no sibling left to swap with, so moving up takes it
    // across the detail band. Top keeps place 0 above, and Second gets place 1 next to the detail
    // band.
    Move(BandNamed(u"Second"), false);
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Top|Second|Detail|First|Page Footer|Report Footer");
    EXPECT_EQ(top->Order(), 0);
    EXPECT_EQ(BandNamed(u"Second")->Order(), 1) << "the last place above";
}

TEST_F(OrderTest, MoveUpOnTheFirstOfTwoSubDataBandsChangesNothing)
{
    TVekSubDataBand* a = SubData(u"A", Page->Detail(), 0);
    TVekSubDataBand* b = SubData(u"B", Page->Detail(), 1);
    Refresh();
    const std::string order = ListedBands();
    // Sub-data bands have no side above the main band to pass to, so at the top end the move is
    // refused instead of crossing over.
    Move(a, false);
    EXPECT_EQ(ListedBands(), order);
    EXPECT_EQ(a->Order(), 0);
    // Away from the end the move is a plain swap: A goes from 0 to 1 and B from 1 to 0.
    Move(a, true);
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Detail|B|A|Page Footer|Report Footer");
    EXPECT_EQ(b->Order(), 0);
    EXPECT_EQ(a->Order(), 1);
}

TEST_F(OrderTest, OverlaysPassBetweenPrintingFirstAndPrintingLast)
{
    TVekOverlayBand* early = Overlay(u"Early", true, 0);
    TVekOverlayBand* second = Overlay(u"Second", true, 1);
    TVekOverlayBand* late = Overlay(u"Late", false, 0);
    Refresh();
    // Second is the last of those printed first, so down takes it to the first place among those
    // printed last. The listing reads the same before and after, and only First() shows the
    // change.
    Move(second, true);
    EXPECT_FALSE(second->First());
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Detail|Page Footer|Report Footer|Early|Second|Late");
    // Inside one set the move swaps places: Late goes ahead of Second, and both still print last.
    Move(late, false);
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Detail|Page Footer|Report Footer|Early|Late|Second");
    // Late now leads its set, so another move up changes the set and not its place in the listing.
    Move(late, false);
    EXPECT_TRUE(late->First()) << "up from the first place among the last ones";
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Detail|Page Footer|Report Footer|Early|Late|Second");
    EXPECT_TRUE(early->First());
}

TEST_F(OrderTest, MainBandsDoNotMove)
{
    const int modified = Designer.ModifiedCount();
    Move(Page->Detail(), false);
    Move(Page->PageHead(), true);
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Detail|Page Footer|Report Footer");
    // A refused move must not mark the form as modified, or the developer would be asked to save
    // nothing new.
    EXPECT_EQ(Designer.ModifiedCount(), modified);
}

// --- Dropping a band onto another --------------------------------------------------------------------

struct DragCase {
    const char* Name;
    const char* Band;
    const char* Target;
    // Expected of both the check alone and the actual drop.
    bool Valid;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.Name; }

class DragTest : public ManagerTest, public ::testing::WithParamInterface<DragCase> {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        TVekGroup* group = Group(u"Group1", 0);
        TVekSubDataBand* orders = SubData(u"Orders", Page->Detail());
        Head(u"OrdersHead", orders);
        // Items hangs under Orders, which hangs under the detail band. This nesting gives the
        // cases where a band is dropped onto one of its own descendants.
        SubData(u"Items", orders);
        Sub(u"DetailSub", Page->Detail());
        Sub(u"OtherSub", Page->PageHead());
        // Notes is there beforehand, so a band dropped on the group footer has a sibling to be
        // placed against.
        SubData(u"Notes", group->Footer());
        Overlay(u"Stamp", true);
        Refresh();
    }
};

TEST_P(DragTest, IsAcceptedExactlyWhenValid)
{
    const DragCase& c = GetParam();
    // The cases hold names because they are made before any page exists; the bands can be looked
    // up only after SetUp has built them.
    TVekBand* band = BandNamed(Utf8ToString(c.Band));
    TVekBand* target = BandNamed(Utf8ToString(c.Target));
    ASSERT_NE(band, nullptr);
    ASSERT_NE(target, nullptr);
    // The check is asked first, on its own, since the drop that follows changes the tree it
    // judges.
    EXPECT_EQ(VekValidMove(Page, band, target), c.Valid);
    // A refused drop must leave everything that State reports as it was, not just the band's
    // parent.
    const std::string before = State();
    EXPECT_EQ(Manager->DragBandOnto(band, target), c.Valid);
    if (c.Valid)
        EXPECT_EQ(band->Band(), target);
    else
        EXPECT_EQ(State(), before);
}

// In these cases only sub bands and sub-data bands can be dragged. Both may land on deeper bands,
// the page footer takes a sub band but no sub-data band, and a band never lands on itself or on
// what hangs under it.
INSTANTIATE_TEST_SUITE_P(
    Drags, DragTest,
    ::testing::Values(DragCase{"SubBandOntoASubBand", "DetailSub", "OtherSub", false},
                      DragCase{"SubBandOntoASubDataBand", "DetailSub", "Items", true},
                      DragCase{"SubDataBandOntoAGroupFooter", "Items", "Group1 Footer", true},
                      DragCase{"SubDataBandOntoItsOwnSubDataBand", "Orders", "Items", false},
                      DragCase{"SubDataBandOntoItsOwnHeadBand", "Orders", "OrdersHead", false},
                      DragCase{"SubDataBandOntoItself", "Orders", "Orders", false},
                      DragCase{"SubDataBandOntoThePageFooter", "Orders", "Page Footer", false},
                      DragCase{"SubBandOntoThePageFooter", "DetailSub", "Page Footer", true},
                      DragCase{"AnythingOntoAnOverlay", "Items", "Stamp", false},
                      DragCase{"MainBand", "Detail", "Page Header", false},
                      DragCase{"GroupBand", "Group1 Footer", "Detail", false},
                      DragCase{"Overlay", "Stamp", "Detail", false},
                      DragCase{"DataHeadBand", "OrdersHead", "Detail", false}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.Name); });

TEST_F(DragTest, SubDataBandDroppedOnAGroupFooterComesFirstThere)
{
    TVekBand* items = BandNamed(u"Items");
    TVekLevel* level = items->Updatelevel();
    const int modified = Designer.ModifiedCount();
    // Items leaves its place after Orders and goes in front of Notes with order 0, so a dropped
    // band comes first among its new siblings.
    ASSERT_TRUE(Manager->DragBandOnto(items, BandNamed(u"Group1 Footer")));
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|OtherSub|Group1 Header|Detail|OrdersHead|Orders|DetailSub|Group1 "
                             "Footer|Items|Notes|Page Footer|Report Footer|Stamp");
    EXPECT_EQ(items->Order(), 0);
    EXPECT_EQ(items->Updatelevel(), level) << "a sub-data band keeps its own level";
    // The drop changes parent and order together but is reported to the designer as one
    // modification.
    EXPECT_EQ(Designer.ModifiedCount() - modified, 1);
}

TEST_F(DragTest, SubBandDroppedOnAnotherBandTakesItsLevel)
{
    TVekBand* sub = BandNamed(u"DetailSub");
    TVekBand* items = BandNamed(u"Items");
    ASSERT_TRUE(Manager->DragBandOnto(sub, items));
    // Unlike a sub-data band, a sub band has to follow the level of its new main band.
    EXPECT_EQ(sub->Updatelevel(), items->Updatelevel());
}

TEST_F(DragTest, OnlyADragFromTheBandListIsAccepted)
{
    ASSERT_TRUE(Manager->SelectBand(BandNamed(u"Items")));
    // Rows count from 0: Report Header, Page Header, OtherSub, then Group1 Header as row 3, a
    // valid target for the selected Items.
    const TRect r = Manager->BandList->ItemRect(3);
    // Starts as true so that the refusal must be written by the handler. It is then false for the
    // second call, which must write the acceptance.
    bool accept = true;
    // Same row and same selection as in the next call; only the source of the drag differs, so
    // that alone causes the refusal.
    Manager->BandListDragOver(Manager->BandList, Manager->grouplist, r.left + 5, r.top + 5, dsDragMove, accept);
    EXPECT_FALSE(accept);
    Manager->BandListDragOver(Manager->BandList, Manager->BandList, r.left + 5, r.top + 5, dsDragMove, accept);
    EXPECT_TRUE(accept) << "Items onto Group1 Header";
}

}  // namespace
}  // namespace bandmanager
