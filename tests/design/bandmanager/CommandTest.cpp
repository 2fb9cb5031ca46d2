// The band manager's commands from its two pop-up menus, each against a
// starting page: the bands, groups and levels the page has afterwards, and
// whether the designer heard of the change.
#include "ManagerFixture.h"

namespace bandmanager {
namespace {

// Plain adds nothing to the fixture's page, Grouped puts two groups on it, and Nested hangs sub,
// data, head and overlay bands on it along with three data source guides.
enum class Start { Plain, Grouped, Nested };
// DataBandOfGuide2 needs a start with at least two guides, since it clicks the submenu's item 2;
// of the starts here only Nested has them.
enum class Command {
    SubAbove,
    SubBelow,
    DataBand,
    DataBandOfGuide2,
    Header,
    Footer,
    OverlayFirst,
    OverlayLast,
    GroupAdd,
    GroupDelete,
    GroupUp,
    GroupDown,
    Delete,
};

// One row of the table. Bands and GroupsAfter are joined with '|', and a group is written as
// name:level, so "Group2:0|Group1:1" means Group2 is now the outer one. LevelDelta is the change
// in the number of levels, negative after a deletion, and Modified is the exact number of times
// the designer is told, so 0 stands for a command that must leave the page alone.
struct CommandCase {
    const char* Name;
    Start From;
    // A band name for band commands, a group name for group commands.
    const char* Select;
    Command Do;
    const char* Bands;
    const char* GroupsAfter;
    int LevelDelta;
    int Modified;
};

// GoogleTest finds this by argument lookup and prints a failing case by its name instead of as raw
// bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.Name; }

// Runs each case in the order Build, Select, Run. Select needs the bands and groups that Build
// makes, and Run acts on whatever is selected at that moment.
class CommandTest : public ManagerTest, public ::testing::WithParamInterface<CommandCase> {
protected:
    // Puts the bands and groups on the page directly, not through the manager's commands, so a
    // case tests just the one command it runs.
    void Build(Start from)
    {
        switch (from) {
        case Start::Plain:
            break;
        case Start::Grouped:
            Group(u"Group1", 0);
            Group(u"Group2", 1);
            break;
        case Start::Nested: {
            Sub(u"DetailAbove", Page->Detail(), true);
            TVekSubDataBand* orders = SubData(u"Orders", Page->Detail());
            Head(u"OrdersHead", orders);
            Sub(u"OrdersSub", orders);
            SubData(u"Items", orders);
            Overlay(u"Stamp", true);
            Overlay(u"Late", false);
            // All three guides start on the detail band's level, which makes them the sources
            // offered for a data band under it. Their order matters: item 2 of the submenu is
            // OrderRows, because item 0 is the entry without a source.
            for (const char16_t* name : {u"Customers", u"OrderRows", u"ItemRows"})
                Guide(Source(name), Page->Detail()->Updatelevel());
            break;
        }
        }
        // The page was changed behind the manager's back, so it has to read the page again before
        // anything can be selected in it.
        Refresh();
    }

    void Run(Command command)
    {
        // Set before the command runs, because a message box would open inside the click and needs
        // its Yes ready by then.
        Answers.MessageBoxAnswers = {IDYES};
        TPopupMenu* bands = Manager->BandListPopup;
        switch (command) {
        case Command::SubAbove:
            Click(bands, Manager->Above1);
            break;
        case Command::SubBelow:
            Click(bands, Manager->Below1);
            break;
        // The popup handler is called first because the submenu is filled from the page's guides,
        // and the item is then fetched by index. Index 0 is the entry for a band without a data
        // source.
        case Command::DataBand:
            Manager->BandListPopupPopup(bands);
            Manager->AddDataBand1->Items(0)->Click();
            break;
        case Command::DataBandOfGuide2:
            Manager->BandListPopupPopup(bands);
            Manager->AddDataBand1->Items(2)->Click();
            break;
        case Command::Header:
            Click(bands, Manager->DataHeader1);
            break;
        case Command::Footer:
            Click(bands, Manager->DataFooter1);
            break;
        case Command::OverlayFirst:
            Click(bands, Manager->PrintFirst1);
            break;
        case Command::OverlayLast:
            Click(bands, Manager->PrintLast1);
            break;
        case Command::GroupAdd:
            Click(Manager->GroupListPopup, Manager->GroupAdd);
            break;
        case Command::GroupDelete:
            Click(Manager->GroupListPopup, Manager->GroupDelete);
            break;
        case Command::GroupUp:
            Click(Manager->GroupListPopup, Manager->MoveUp);
            break;
        case Command::GroupDown:
            Click(Manager->GroupListPopup, Manager->MoveDown);
            break;
        case Command::Delete:
            Click(bands, Manager->Delete1);
            break;
        }
        // Lets anything the command left in the message queue take effect before the test looks at
        // the page.
        Application()->ProcessMessages();
    }

    // Opens the menu before clicking, as a user would, so the item is in the state the manager
    // gives it for the current selection. Cases where a command is not offered rely on this path.
    void Click(TPopupMenu* menu, TMenuItem* item)
    {
        menu->Popup(0, 0);
        item->Click();
    }

    // An empty name keeps the selection as Build left it, which suits overlays and adding a group.
    // Otherwise a band of that name is tried first and a group only when there is none, so a group
    // must not share its name with a band. It returns void because ASSERT_TRUE needs that.
    void Select(const char* name)
    {
        const String s = Utf8ToString(name);
        if (s.empty())
            return;
        if (TVekBand* band = BandNamed(s))
            ASSERT_TRUE(Manager->SelectBand(band));
        else
            ASSERT_TRUE(Manager->SelectGroup(dynamic_cast<TVekGroup*>(Form->FindComponent(s)))) << name;
    }
};

TEST_P(CommandTest, LeavesThePageWithTheseBandsGroupsAndLevels)
{
    const CommandCase& c = GetParam();
    Build(c.From);
    Select(c.Select);
    // Both counts are taken after Build and Select, so that only what the command itself does
    // enters the differences below.
    const int levels = LevelCount();
    const int modified = Designer.ModifiedCount();
    Run(c.Do);
    // Compared before Refresh on purpose: the command has to bring the list up to date by itself.
    // The same comparison after Refresh then shows that the page holds the same order and the list
    // was not merely patched.
    EXPECT_EQ(ListedBands(), c.Bands);
    EXPECT_EQ(U8(Manager->BandList->Items()->Strings(0)), "Report Header");
    Refresh();
    EXPECT_EQ(ListedBands(), c.Bands) << "the page's own order agrees with the list";
    EXPECT_EQ(Groups(), c.GroupsAfter);
    EXPECT_EQ(LevelCount() - levels, c.LevelDelta);
    EXPECT_EQ(Designer.ModifiedCount() - modified, c.Modified);
}

constexpr const char* kPlain = "Report Header|Page Header|Detail|Page Footer|Report Footer";
// The order of the Nested start: a head band stands before its data band, nested data bands come
// before the sub bands below it, and overlays close the list. Items therefore precedes OrdersSub
// although Build creates it later.
constexpr const char* kNested =
    "Report Header|Page Header|DetailAbove|Detail|OrdersHead|Orders|Items|OrdersSub|Page Footer|Report Footer|Stamp|Late";

// The level changes follow from who owns a level. A sub band shares its main band's, so adding or
// deleting one gives 0, while data, head, foot and overlay bands have one each. A group brings
// two, for its header and footer. Deleting Orders gives -3: its own level and those of OrdersHead
// and Items, with OrdersSub adding none. The case name becomes part of the test name, so it must
// be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        CommandCase{"SubBandBelowTheDetail", Start::Plain, "Detail", Command::SubBelow,
                    "Report Header|Page Header|Detail|DetailBandSub|Page Footer|Report Footer", "", 0, 1},
        CommandCase{"SubBandAboveTheDetail", Start::Plain, "Detail", Command::SubAbove,
                    "Report Header|Page Header|DetailBandSub|Detail|Page Footer|Report Footer", "", 0, 1},
        CommandCase{"SubBandOfASubDataBandGoesBelowItsNestedDataBands", Start::Nested, "Items", Command::SubBelow,
                    "Report Header|Page Header|DetailAbove|Detail|OrdersHead|Orders|Items|ItemsSub|OrdersSub|Page "
                    "Footer|Report Footer|Stamp|Late",
                    "", 0, 1},
        CommandCase{"DataBandWithoutASource", Start::Plain, "Detail", Command::DataBand,
                    "Report Header|Page Header|Detail|Data|Page Footer|Report Footer", "", 1, 1},
        CommandCase{"DataBandComesLastAmongItsSiblings", Start::Nested, "Detail", Command::DataBandOfGuide2,
                    "Report Header|Page Header|DetailAbove|Detail|OrdersHead|Orders|Items|OrdersSub|Data|Page "
                    "Footer|Report Footer|Stamp|Late",
                    "", 1, 1},
        CommandCase{"HeaderOfASubDataBand", Start::Nested, "Items", Command::Header,
                    "Report Header|Page Header|DetailAbove|Detail|OrdersHead|Orders|ItemsHeader|Items|OrdersSub|Page "
                    "Footer|Report Footer|Stamp|Late",
                    "", 1, 1},
        CommandCase{"FooterOfASubDataBand", Start::Nested, "Orders", Command::Footer,
                    "Report Header|Page Header|DetailAbove|Detail|OrdersHead|Orders|Items|OrdersSub|OrdersFooter|Page "
                    "Footer|Report Footer|Stamp|Late",
                    "", 1, 1},
        CommandCase{"SecondHeaderIsNotOffered", Start::Nested, "Orders", Command::Header, kNested, "", 0, 0},
        CommandCase{"OverlayPrintingLast", Start::Plain, "", Command::OverlayLast,
                    "Report Header|Page Header|Detail|Page Footer|Report Footer|OverlayBand", "", 1, 1},
        CommandCase{"OverlayPrintingFirstComesBeforeTheLastOnes", Start::Nested, "", Command::OverlayFirst,
                    "Report Header|Page Header|DetailAbove|Detail|OrdersHead|Orders|Items|OrdersSub|Page "
                    "Footer|Report Footer|Stamp|OverlayBand|Late",
                    "", 1, 1},
        CommandCase{"GroupAddedInnermost", Start::Grouped, "", Command::GroupAdd,
                    "Report Header|Page Header|Group1 Header|Group2 Header|Group Header|Detail|Group Footer|Group2 "
                    "Footer|Group1 Footer|Page Footer|Report Footer",
                    "Group1:0|Group2:1|Group:2", 2, 1},
        CommandCase{"OuterGroupDeletedWithItsBands", Start::Grouped, "Group1", Command::GroupDelete,
                    "Report Header|Page Header|Group2 Header|Detail|Group2 Footer|Page Footer|Report Footer", "Group2:0",
                    -2, 1},
        CommandCase{"InnerGroupMovedUp", Start::Grouped, "Group2", Command::GroupUp,
                    "Report Header|Page Header|Group2 Header|Group1 Header|Detail|Group1 Footer|Group2 Footer|Page "
                    "Footer|Report Footer",
                    "Group2:0|Group1:1", 0, 1},
        CommandCase{"OuterGroupMovedDown", Start::Grouped, "Group1", Command::GroupDown,
                    "Report Header|Page Header|Group2 Header|Group1 Header|Detail|Group1 Footer|Group2 Footer|Page "
                    "Footer|Report Footer",
                    "Group2:0|Group1:1", 0, 1},
        CommandCase{"FirstGroupIsNotMovedUp", Start::Grouped, "Group1", Command::GroupUp,
                    "Report Header|Page Header|Group1 Header|Group2 Header|Detail|Group2 Footer|Group1 Footer|Page "
                    "Footer|Report Footer",
                    "Group1:0|Group2:1", 0, 0},
        CommandCase{"SubDataBandDeletedWithEverythingAttached", Start::Nested, "Orders", Command::Delete,
                    "Report Header|Page Header|DetailAbove|Detail|Page Footer|Report Footer|Stamp|Late", "", -3, 1},
        CommandCase{"DataHeadBandDeletedWithItsLevel", Start::Nested, "OrdersHead", Command::Delete,
                    "Report Header|Page Header|DetailAbove|Detail|Orders|Items|OrdersSub|Page Footer|Report "
                    "Footer|Stamp|Late",
                    "", -1, 1},
        CommandCase{"SubBandDeletedLeavesTheSharedLevel", Start::Nested, "OrdersSub", Command::Delete,
                    "Report Header|Page Header|DetailAbove|Detail|OrdersHead|Orders|Items|Page Footer|Report "
                    "Footer|Stamp|Late",
                    "", 0, 1},
        CommandCase{"OverlayDeletedWithItsLevel", Start::Nested, "Stamp", Command::Delete,
                    "Report Header|Page Header|DetailAbove|Detail|OrdersHead|Orders|Items|OrdersSub|Page Footer|Report "
                    "Footer|Late",
                    "", -1, 1},
        CommandCase{"MainBandIsNotDeleted", Start::Plain, "Detail", Command::Delete, kPlain, "", 0, 0}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.Name); });

// --- What the new bands are like ------------------------------------------------------------------

using NewBandTest = ManagerTest;

// Calls the click handler itself with the menu item as sender. The sender decides the side: Below1
// gives a band whose Above is false.
TEST_F(NewBandTest, SubBandSharesItsMainBandsLevelAndEndsSelected)
{
    Manager->SelectBand(Page->Detail());
    Manager->addbandClick(Manager->Below1);
    auto* band = dynamic_cast<TVekSubBand*>(BandNamed(u"DetailBandSub"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Owner(), Form);
    EXPECT_EQ(band->Band(), Page->Detail());
    EXPECT_FALSE(band->Above());
    // The very same level object, not a copy, which is why sub band commands leave the level count
    // unchanged.
    EXPECT_EQ(band->Updatelevel(), Page->Detail()->Updatelevel());
    EXPECT_EQ(band->Height(), 20);
    EXPECT_EQ(band->Width(), 200);
    EXPECT_EQ(Manager->SelectedBand(), band);
    // The designer keeps a selection apart from the manager's, and both have to move to the new
    // band.
    TDesignerSelections selection;
    Designer.GetSelections(selection);
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.Items(0), band);
}

// Uses the middle one of three guides, so that an index off by one would pick a wrong source and
// show up.
TEST_F(NewBandTest, DataBandOfTheSecondGuideTakesItsSourceAndGivesItItsLevel)
{
    TDataSource* first = Source(u"Customers");
    TDataSource* second = Source(u"Orders");
    TDataSource* third = Source(u"Items");
    Guide(first, Page->Detail()->Updatelevel());
    TVekDSGuide* guide = Guide(second, Page->Detail()->Updatelevel());
    Guide(third, Page->Detail()->Updatelevel());
    Refresh();
    Manager->SelectBand(Page->Detail());
    Manager->BandListPopupPopup(Manager->BandListPopup);
    // Three guides and the entry without a source make 4. It is an ASSERT because the items are
    // fetched by index afterwards.
    ASSERT_EQ(Manager->AddDataBand1->Count(), 4);
    EXPECT_EQ(U8(Manager->AddDataBand1->Items(0)->Caption()), "No DataSource");
    EXPECT_EQ(U8(Manager->AddDataBand1->Items(2)->Caption()), "Orders");
    EXPECT_EQ(Manager->AddDataBand1->Items(3)->Tag(), 3);
    Manager->AddDataBand1->Items(2)->Click();

    auto* band = dynamic_cast<TVekSubDataBand*>(BandNamed(u"Data"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->DataSource(), second);
    ASSERT_NE(band->Updatelevel(), nullptr);
    EXPECT_EQ(U8(band->Updatelevel()->Name()), "DataLevel");
    EXPECT_FALSE(band->Updatelevel()->IsHeader());
    // The guide started on the detail band's level and must have been moved to the new one, so
    // that its source now advances with the new band.
    EXPECT_EQ(guide->UpdateLevel(), band->Updatelevel());
    EXPECT_EQ(band->Updatelevel()->Owner(), Form);
    // The menu's items belong to the manager, never to the designed form.
    EXPECT_EQ(Manager->AddDataBand1->Items(0)->Owner(), Manager);
}

TEST_F(NewBandTest, HeadBandsLevelIsAHeaderLevelAndTheFootBandsIsNot)
{
    TVekSubDataBand* data = SubData(u"Orders", Page->Detail());
    Refresh();
    Manager->SelectBand(data);
    Manager->addheadfootbandClick(Manager->DataHeader1);
    // Selected again so that the footer is added to the data band, whatever adding the header left
    // selected.
    Manager->SelectBand(data);
    Manager->addheadfootbandClick(Manager->DataFooter1);
    auto* head = dynamic_cast<TVekDataHeadBand*>(BandNamed(u"OrdersHeader"));
    auto* foot = dynamic_cast<TVekDataFootBand*>(BandNamed(u"OrdersFooter"));
    ASSERT_NE(head, nullptr);
    ASSERT_NE(foot, nullptr);
    EXPECT_TRUE(head->Updatelevel()->IsHeader());
    EXPECT_FALSE(foot->Updatelevel()->IsHeader());
    EXPECT_EQ(head->Band(), data);
    EXPECT_EQ(foot->Band(), data);
}

// Group levels count from 0 without gaps, outermost first, so a group added after levels 0 and 1
// has to end at 2 and stand last in the position list.
TEST_F(NewBandTest, AddedGroupGetsTheNextLevelThenTheInnermostPlace)
{
    Group(u"Group1", 0);
    Group(u"Group2", 1);
    Refresh();
    Manager->GroupAddClick(Manager->GroupAdd);
    auto* group = dynamic_cast<TVekGroup*>(Form->FindComponent(u"Group"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Level(), 2) << "given 3, then numbered again";
    EXPECT_EQ(Manager->GroupPosList().back(), group);
    ASSERT_NE(group->Header(), nullptr);
    EXPECT_TRUE(group->Header()->Updatelevel()->IsHeader());
}

}  // namespace
}  // namespace bandmanager
