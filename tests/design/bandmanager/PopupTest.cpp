// What the band list's and the group list's pop-up menus offer for each
// kind of selected row.
#include "ManagerFixture.h"

namespace bandmanager {
namespace {

struct PopupCase {
    const char* Name;
    // A band name; empty for no selection.
    const char* Select;
    // Move, Add Sub Band, Add Data Band, Add Head/Foot, Header, Footer, Delete.
    const char* Offered;
};

void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.Name; }

class PopupTest : public ManagerTest, public ::testing::WithParamInterface<PopupCase> {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // Orders gets a header and no footer, and Items gets neither, so the Header and Footer
        // items can be told apart in the results.
        TVekSubDataBand* orders = SubData(u"Orders", Page->Detail());
        Head(u"OrdersHead", orders);
        SubData(u"Items", Page->Detail(), 1);
        Sub(u"DetailSub", Page->Detail());
        Sub(u"FooterSub", Page->PageFoot());
        Overlay(u"Stamp", true);
        Refresh();
    }

    // Gives one digit for each menu item, 1 when enabled. The order of the items here must match
    // the order in which PopupCase lists them: 1010001 means moving, adding a data band and
    // deleting.
    std::string Offered()
    {
        std::string out;
        for (TMenuItem* item : {Manager->MoveUp1, Manager->AddSubBand1, Manager->AddDataBand1, Manager->AddHeadFoot1,
                                Manager->DataHeader1, Manager->DataFooter1, Manager->Delete1})
            out += item->Enabled() ? "1" : "0";
        return out;
    }
};

TEST_P(PopupTest, OffersWhatTheSelectedBandAllows)
{
    const PopupCase& c = GetParam();
    // An empty name skips the selection, which leaves the menu to open with no row chosen.
    if (*c.Select) {
        ASSERT_TRUE(Manager->SelectBand(BandNamed(Utf8ToString(c.Select))));
    }
    Manager->BandListPopup->Popup(0, 0);
    EXPECT_EQ(Offered(), c.Offered);
    // The band menu enables both moves together and does not look at whether the band stands at an
    // end; a move that cannot be made is left to the click to refuse.
    EXPECT_EQ(Manager->MoveDown1->Enabled(), Manager->MoveUp1->Enabled());
    EXPECT_TRUE(Manager->AddOverlay1->Enabled());
    // An enabled submenu holds at least the entry for no data source, while a disabled one is left
    // empty.
    EXPECT_EQ(Manager->AddDataBand1->Count(), Manager->AddDataBand1->Enabled() ? 1 : 0)
        << "without guides only No DataSource";
}

// Orders reads 1111011 because its header exists already and only the footer can be added. Items
// has neither and gets all seven. A main band can be added to but not moved or deleted.
INSTANTIATE_TEST_SUITE_P(Rows, PopupTest,
                         ::testing::Values(PopupCase{"Nothing", "", "0000000"},
                                           PopupCase{"SubBand", "DetailSub", "1010001"},
                                           PopupCase{"SubBandOfThePageFooter", "FooterSub", "1000001"},
                                           PopupCase{"SubDataBandWithAHeader", "Orders", "1111011"},
                                           PopupCase{"SubDataBandWithNeither", "Items", "1111111"},
                                           PopupCase{"DataHeadBand", "OrdersHead", "0110001"},
                                           PopupCase{"Overlay", "Stamp", "1000001"},
                                           PopupCase{"MainBand", "Detail", "0110000"},
                                           PopupCase{"PageFooter", "Page Footer", "0100000"}),
                         [](const ::testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.Name); });

TEST_F(PopupTest, DataBandItemsAreMadeAnewAtEachPopup)
{
    Guide(Source(u"Customers"), Page->Detail()->Updatelevel());
    Guide(Source(u"Orders2"), Page->Detail()->Updatelevel());
    ASSERT_TRUE(Manager->SelectBand(Page->Detail()));
    Manager->BandListPopup->Popup(0, 0);
    // Opened twice on purpose: the entry for no data source and the two guided sources make three,
    // and items left from the first opening would make more.
    Manager->BandListPopup->Popup(0, 0);
    ASSERT_EQ(Manager->AddDataBand1->Count(), 3);
    EXPECT_EQ(U8(Manager->AddDataBand1->Items(1)->Caption()), "Customers");
    EXPECT_EQ(U8(Manager->AddDataBand1->Items(2)->Caption()), "Orders2");
    // The tag equals the item's position in the submenu, with 0 left to the entry for no data
    // source.
    EXPECT_EQ(Manager->AddDataBand1->Items(2)->Tag(), 2);
    // An overlay takes no data band, so the items made for the detail band must be gone and not
    // merely disabled.
    ASSERT_TRUE(Manager->SelectBand(BandNamed(u"Stamp")));
    Manager->BandListPopup->Popup(0, 0);
    EXPECT_EQ(Manager->AddDataBand1->Count(), 0);
}

TEST_F(ManagerTest, GroupMenuOffersMovesOnlyWhereTheGroupCanGo)
{
    TVekGroup* first = Group(u"Group1", 0);
    TVekGroup* second = Group(u"Group2", 1);
    Refresh();
    // Opens the menu anew at each call, since the states are worked out when it pops up. The
    // digits stand for add, delete, up and down.
    auto offered = [&] {
        Manager->GroupListPopup->Popup(0, 0);
        std::string out;
        for (TMenuItem* item : {Manager->GroupAdd, Manager->GroupDelete, Manager->MoveUp, Manager->MoveDown})
            out += item->Enabled() ? "1" : "0";
        return out;
    };
    EXPECT_EQ(offered(), "1000");
    Manager->SelectGroup(first);
    // Here the ends do matter: the first of two groups can only go down and the second only up.
    EXPECT_EQ(offered(), "1101");
    Manager->SelectGroup(second);
    EXPECT_EQ(offered(), "1110");
}

}  // namespace
}  // namespace bandmanager
