// The band list as a tree: depth, kind colour, the data-source column and
// the connector lines of each row, for a page with two groups and sub,
// sub-data and data head bands nested under the detail band.
#include "ManagerFixture.h"

namespace bandmanager {
namespace {

class TreeTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        Group1 = Group(u"Group1", 0);
        Group2 = Group(u"Group2", 1);
        Orders = SubData(u"Orders", Page->Detail());
        Head(u"OrdersHead", Orders);
        Items = SubData(u"Items", Orders);
        Sub(u"DetailSub", Page->Detail());
        SubData(u"Notes", Group1->Footer());
        // The offset of 12 comes back in the overlay's column text, so the expected rows depend on
        // it.
        Overlay(u"Stamp", true)->SetTopOffset(12);
        TDataSource* orderSource = Source(u"OrderSource");
        TDataSource* itemSource = Source(u"ItemSource");
        Orders->SetDataSource(orderSource);
        Items->SetDataSource(itemSource);
        Guide(orderSource, Orders->Updatelevel());
        // The items' guide updates on the detail level, not on the band's own.
        Guide(itemSource, Page->Detail()->Updatelevel());
        Refresh();
    }

    // Built from the page's present bands at each call, so a test sees its own changes. A tree
    // kept from before a change would not show them.
    TVekBandTree Tree() const { return TVekBandTree(Page, *Page->Bands()); }

    std::vector<TVekBandLine> Lines(StringView bandName) const
    {
        TVekBandTree tree = Tree();
        // The row is placed at 0, 0 with a height of 14, so the expected coordinates can be read
        // as offsets within any row.
        return tree.Connectors(tree.IndexOf(BandNamed(bandName)), Rect(0, 0, 300, 14));
    }

    TVekGroup* Group1 = nullptr;
    TVekGroup* Group2 = nullptr;
    TVekSubDataBand* Orders = nullptr;
    TVekSubDataBand* Items = nullptr;
};

TEST_F(TreeTest, RowsShowDepthKindColourAndDataSource)
{
    struct Row {
        const char* Band;
        int Depth;
        TColor Colour;
        const char* Column;
        bool Mismatch;
    };
    // Bands outside the groups are at depth 0, Group1 at 1, Group2 at 2 and the detail band inside
    // both at 3. A band hanging under another is one deeper, so Orders is at 4 and its head band
    // at 5, although the head band is listed first.
    const std::vector<Row> expected = {
        {"Report Header", 0, kVekMainBandColor, "", false},
        {"Page Header", 0, kVekMainBandColor, "", false},
        {"Group1 Header", 1, kVekGroupBandColor, "", false},
        {"Group2 Header", 2, kVekGroupBandColor, "", false},
        {"Detail", 3, kVekMainBandColor, "Fill in DataSource", false},
        {"OrdersHead", 5, kVekDataHFBandColor, "", false},
        {"Orders", 4, kVekSubDataBandColor, "OrderSource", false},
        {"Items", 5, kVekSubDataBandColor, "ItemSource (UpdateLevels do not match)", true},
        {"DetailSub", 4, kVekSubBandColor, "", false},
        {"Group2 Footer", 2, kVekGroupBandColor, "", false},
        {"Group1 Footer", 1, kVekGroupBandColor, "", false},
        {"Notes", 2, kVekSubDataBandColor, "Fill in DataSource.", false},
        {"Page Footer", 0, kVekMainBandColor, "", false},
        {"Report Footer", 0, kVekMainBandColor, "", false},
        {"Stamp", 0, kVekSubBandColor, "PrintFirst at Offset: 12", false},
    };
    TVekBandTree tree = Tree();
    // Stops the test on a different count, since the loop indexes both lists by the same number.
    ASSERT_EQ(tree.Items().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        TVekBand* band = tree.Items()[i];
        // Names the row in any failure below, which would otherwise show only values.
        SCOPED_TRACE(expected[i].Band);
        EXPECT_EQ(U8(band->BandName()), expected[i].Band);
        EXPECT_EQ(tree.Depth(band), expected[i].Depth);
        EXPECT_EQ(tree.KindColor(band), expected[i].Colour);
        EXPECT_EQ(U8(tree.Column(band).Text), expected[i].Column);
        EXPECT_EQ(tree.Column(band).Mismatch, expected[i].Mismatch);
    }
}

TEST_F(TreeTest, SubBandOfTheDetailWithoutGroupsIsTwoDeep)
{
    Manager->SelectGroup(Group1);
    // The handler works on the selected group and needs no sender, so each deletion has to follow
    // its own selection.
    Manager->GroupDeleteClick(nullptr);
    Manager->SelectGroup(Group2);
    Manager->GroupDeleteClick(nullptr);
    TVekBandTree tree = Tree();
    EXPECT_EQ(tree.Depth(BandNamed(u"DetailSub")), 2);
    // The detail band is one deeper than the number of groups around it, so without groups it is
    // at 1 and not at 0 like the page header.
    EXPECT_EQ(tree.Depth(Page->Detail()), 1);
}

// Rows of a 14-pixel item from the left edge: the stub and own line of the
// band at depth × 10 - 5, then the lines of the families that pass by.
TEST_F(TreeTest, ConnectorsJoinEachBandToItsFamilyAndTheGroupsAroundIt)
{
    using L = TVekBandLine;
    EXPECT_TRUE(Lines(u"Report Header").empty()) << "a main band outside the groups draws nothing";
    // Depth 1 puts the line at 1 × 10 - 5 = 5. The stub runs at half height, y = 7, and the own
    // line goes down only, as the header opens its family. Lines run from -1 to 15, one pixel
    // beyond the row at each end, so that they meet those of the neighbouring rows.
    EXPECT_EQ(Lines(u"Group1 Header"), (std::vector<L>{{5, 7, 9, 7}, {5, 7, 5, 15}, {-5, -1, -5, 15}}));
    EXPECT_EQ(Lines(u"Group2 Header"), (std::vector<L>{{15, 7, 19, 7}, {15, 7, 15, 15}, {5, -1, 5, 15}, {-5, -1, -5, 15}}));
    // At depth 3 the detail band has its stub at 25 and no upright of its own. The other three
    // lines belong to the families passing by.
    EXPECT_EQ(Lines(u"Detail"), (std::vector<L>{{25, 7, 29, 7}, {15, -1, 15, 15}, {5, -1, 5, 15}, {-5, -1, -5, 15}}));
    EXPECT_EQ(Lines(u"OrdersHead"),
              (std::vector<L>{{45, 7, 49, 7}, {45, 7, 45, 15}, {35, -1, 35, 15}, {15, -1, 15, 15}, {5, -1, 5, 15}}));
    // Orders stands in the middle of its family, so its line at 35 goes both up to the head band
    // and down towards DetailSub.
    EXPECT_EQ(Lines(u"Orders"),
              (std::vector<L>{{35, 7, 39, 7}, {35, 7, 35, -1}, {35, 7, 35, 15}, {15, -1, 15, 15}, {5, -1, 5, 15}}));
    // Items is the last of its family, so its line at 45 only goes up. The one at 35 passes
    // through because DetailSub, one level out, is still to come.
    EXPECT_EQ(Lines(u"Items"),
              (std::vector<L>{{45, 7, 49, 7}, {45, 7, 45, -1}, {35, -1, 35, 15}, {15, -1, 15, 15}, {5, -1, 5, 15}}));
    EXPECT_EQ(Lines(u"DetailSub"), (std::vector<L>{{35, 7, 39, 7}, {35, 7, 35, -1}, {15, -1, 15, 15}, {5, -1, 5, 15}}));
    EXPECT_EQ(Lines(u"Group2 Footer"), (std::vector<L>{{15, 7, 19, 7}, {15, 7, 15, -1}, {5, -1, 5, 15}, {-5, -1, -5, 15}}));
    EXPECT_EQ(Lines(u"Notes"), (std::vector<L>{{15, 7, 19, 7}, {15, 7, 15, -1}}))
        << "the outer group's line ends at its footer";
}

TEST_F(TreeTest, SubBandAboveItsMainBandOpensDownwards)
{
    TVekSubBand* above = Sub(u"Above", Page->Detail(), true);
    Refresh();
    TVekBandTree tree = Tree();
    // The band above comes before its main band in the list, so it opens the family: at depth 4
    // its line at 35 starts at y = 7 and only goes down.
    EXPECT_TRUE(tree.IsFirstInFamily(above));
    EXPECT_EQ(Lines(u"Above"), (std::vector<TVekBandLine>{{35, 7, 39, 7}, {35, 7, 35, 15}, {15, -1, 15, 15}, {5, -1, 5, 15}}));
}

TEST_F(TreeTest, SameLevelNeedsAGuideOnTheBandsOwnLevel)
{
    EXPECT_TRUE(VekIsSameLevel(Page, Orders->DataSource(), Orders));
    // The source of Items does have a guide, but on the detail band's level, so having a guide is
    // not enough.
    EXPECT_FALSE(VekIsSameLevel(Page, Items->DataSource(), Items));
    EXPECT_FALSE(VekIsSameLevel(Page, Source(u"Unguided"), Orders)) << "no guide has that source";
    // A band without a data source counts as not on the same level, and the null source is
    // answered with false.
    EXPECT_FALSE(VekIsSameLevel(Page, nullptr, Orders));
}

}  // namespace
}  // namespace bandmanager
