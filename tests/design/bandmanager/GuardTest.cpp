// The band manager's refusals, each with its text, the question before a
// band with contents goes, and commands that fail halfway: the page is left
// exactly as it was and the failure reaches the caller.
#include "ManagerFixture.h"

#include "report/VekCtrl.h"

namespace bandmanager {
namespace {

// Turns a refusal into its text so a test can compare it whole. If the action raises nothing, the
// fixed reply fails the comparison with a readable line. Only Exception and what derives from it
// is caught; anything else leaves through the caller.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return U8(e.Message());
    }
    return "(nothing raised)";
}

constexpr const char* kAncestor =
    "Selection contains a component introduced in an ancestor form which cannot be deleted";

using GuardTest = ManagerTest;

TEST_F(GuardTest, BandFromAnAncestorFormIsNotDeleted)
{
    TVekSubBand* sub = Sub(u"Inherited", Page->Detail());
    Refresh();
    // The flag is set after the page is ordered and before the picture is taken, so only the
    // selection and the delete command stand between the two pictures.
    sub->SetAncestor(true);
    const std::string before = State();
    Manager->SelectBand(sub);
    EXPECT_EQ(MessageOf([&] { Manager->btnDeleteClick(Manager->Delete1); }), kAncestor);
    EXPECT_EQ(State(), before);
    EXPECT_TRUE(Answers.MessageTexts.empty()) << "refused before any question";
}

TEST_F(GuardTest, GroupFromAnAncestorFormIsNotDeleted)
{
    TVekGroup* group = Group(u"Group1", 0);
    Refresh();
    group->SetAncestor(true);
    const std::string before = State();
    Manager->SelectGroup(group);
    EXPECT_EQ(MessageOf([&] { Manager->GroupDeleteClick(Manager->GroupDelete); }), kAncestor);
    EXPECT_EQ(State(), before);
}

TEST_F(GuardTest, BandWithLabelsIsDeletedOnlyAfterYes)
{
    TVekSubBand* sub = Sub(u"Labelled", Page->Detail());
    // The label sits on the band but is owned by the form, so it can still be looked up by name
    // through the form once the band is gone.
    auto* label = new TVekTextLabel(Form);
    label->SetName(u"Caption1");
    label->SetParent(sub);
    Refresh();
    const std::string before = State();
    Answers.MessageBoxAnswers = {IDNO};
    Manager->SelectBand(sub);
    Manager->btnDeleteClick(Manager->Delete1);
    // The count has to stop the test on failure, since the next lines read the first text and
    // caption.
    ASSERT_EQ(Answers.MessageTexts.size(), 1u);
    EXPECT_EQ(U8(Answers.MessageTexts[0]), "This band contains labels or child bands.  Delete Anyway?");
    EXPECT_EQ(U8(Answers.MessageCaptions[0]), "Confirm Delete");
    EXPECT_EQ(State(), before) << "No keeps the band";

    // The same band is tried again and only the answer differs, so the deletion can be put down to
    // the Yes.
    Answers.MessageBoxAnswers = {IDYES};
    Manager->SelectBand(sub);
    Manager->btnDeleteClick(Manager->Delete1);
    EXPECT_EQ(BandNamed(u"Labelled"), nullptr);
    // Looking through the owner shows that the label was freed, not just left without a parent.
    EXPECT_EQ(Form->FindComponent(u"Caption1"), nullptr) << "its labels go with it";
}

TEST_F(GuardTest, BandWithChildBandsAsksAndOneWithoutDoesNot)
{
    TVekSubDataBand* data = SubData(u"Orders", Page->Detail());
    // Both bands have the page as parent; the child is tied to Orders only through its Band link.
    // The question must therefore come from that link and not from controls lying on the band.
    Sub(u"OrdersSub", data);
    TVekOverlayBand* overlay = Overlay(u"Stamp", true);
    Refresh();
    Answers.MessageBoxAnswers = {IDNO};
    Manager->SelectBand(data);
    Manager->btnDeleteClick(Manager->Delete1);
    EXPECT_EQ(Answers.MessageTexts.size(), 1u);
    EXPECT_NE(BandNamed(u"Orders"), nullptr);

    Manager->SelectBand(overlay);
    Manager->btnDeleteClick(Manager->Delete1);
    // The texts add up over the test, so a count still at one means that deleting the overlay
    // asked nothing.
    EXPECT_EQ(Answers.MessageTexts.size(), 1u) << "no second question";
    EXPECT_EQ(BandNamed(u"Stamp"), nullptr);
}

// A sub-data band that will not go: it keeps its page and refuses to be
// freed, whatever its guard says.
class TStuckBand : public TVekSubDataBand {
public:
    explicit TStuckBand(TComponent* AOwner) : TVekSubDataBand(AOwner) {}
    // Must be false again before the test ends: the form owns the band and frees it in TearDown,
    // where a raise would break the clean-up.
    bool Stuck = true;
    void SetParent(TWinControl* AParent) override
    {
        // Only the removal from a parent is ignored. A real parent still goes through to the base,
        // so the band can be placed on a page while it is stuck.
        if (!AParent && Stuck)
            return;
        TVekSubDataBand::SetParent(AParent);
    }
    void BeforeDestruction() override
    {
        // Raised before the base class hears of the destruction, so the refusal comes before any
        // of the base's own work there.
        if (Stuck)
            throw Exception(u"stuck");
        TVekSubDataBand::BeforeDestruction();
    }
};

TEST_F(GuardTest, CascadeStopsAtABandThatWillNotGoAndSaysWhich)
{
    TVekSubDataBand* orders = SubData(u"Orders", Page->Detail());
    // Built by hand because SubData would make a plain band. Its link to Orders puts it in the
    // path of the cascade when Orders is deleted.
    auto* stuck = new TStuckBand(Form);
    stuck->SetName(u"Stuck");
    stuck->SetParent(Page);
    stuck->SetBandName(u"Stuck");
    stuck->SetBand(orders);
    Level(stuck, false);
    Refresh();
    Answers.MessageBoxAnswers = {IDYES};
    Manager->SelectBand(orders);
    EXPECT_EQ(MessageOf([&] { Manager->btnDeleteClick(Manager->Delete1); }), "The band Stuck could not be deleted.");
    EXPECT_NE(BandNamed(u"Stuck"), nullptr);
    // Orders is still listed beside Stuck: a child that stays keeps its parent from being deleted,
    // and the list is brought up to date although the command failed.
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Detail|Orders|Stuck|Page Footer|Report Footer")
        << "the list shows what is still there";
    // Lets TearDown free the band along with the form.
    stuck->Stuck = false;
}

// Calls the cascade itself, with no selection and no scripted answer, so the failure has to come
// from the cascade and not from the delete command around it. The band gets a component name but
// no band name here, and the message still names it.
TEST_F(GuardTest, StuckBandStopsTheCascadeOfADirectCall)
{
    auto* stuck = new TStuckBand(Form);
    stuck->SetName(u"Stuck");
    stuck->SetParent(Page);
    stuck->SetBand(Page->Detail());
    Refresh();
    EXPECT_EQ(MessageOf([&] { Manager->DeleteSubDataBandsOf(Page->Detail()); }), "The band Stuck could not be deleted.");
    stuck->Stuck = false;
}

// --- A command that fails halfway ------------------------------------------------------------------

enum class Failing { Layout, DesignerNotice };

// GoogleTest finds this by argument type and uses it to print the parameter of a failing case in
// words.
void PrintTo(Failing f, std::ostream* os) { *os << (f == Failing::Layout ? "Layout" : "DesignerNotice"); }

// One command to run. Name becomes part of the test's name, so it may hold only letters, digits
// and underscores.
struct UndoCase {
    const char* Name;
    // A band name as the list shows it, such as "Detail", not the component name "DetailBand". An
    // empty string means the command runs without selecting a band first.
    const char* Select;
    // Gets the manager as an argument because the cases are made before any fixture, and so any
    // manager, exists.
    std::function<void(TVekPageManager*)> Do;
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.Name; }

class UndoTest : public ManagerTest, public ::testing::WithParamInterface<std::tuple<UndoCase, Failing>> {
protected:
    void SetUp() override
    {
        // Has to run first: the builders below need the form, the page and the main bands it
        // makes.
        ManagerTest::SetUp();
        TVekSubDataBand* orders = SubData(u"Orders", Page->Detail());
        Sub(u"OrdersSub", orders);
        Group(u"Group1", 0);
        Overlay(u"Stamp", true);
        // Two guides on the level of Detail, each with a data source of its own, present before
        // the data band menu is opened.
        for (const char16_t* name : {u"Customers", u"OrderRows"})
            Guide(Source(name), Page->Detail()->Updatelevel());
        Refresh();
    }
};

TEST_P(UndoTest, LeavesThePageAsItWas)
{
    const auto& [c, failing] = GetParam();
    // Tests the first character, so the empty string skips the selection.
    if (*c.Select) {
        ASSERT_TRUE(Manager->SelectBand(BandNamed(Utf8ToString(c.Select))));
    }
    // Both are read after the selection and before a failure is switched on, so a later difference
    // comes from the command.
    const std::string before = State();
    const int modified = Designer.ModifiedCount();
    // Switched on only now, so that it is the command that meets the failure and not the set-up.
    if (failing == Failing::Layout)
        Page->FailArrange = true;
    else
        Designer.FailModified = true;

    // The exception is caught here, so the next two lines can switch both failures off before the
    // page and the designer are used again.
    const std::string message = MessageOf([&] { c.Do(Manager); });
    Page->FailArrange = false;
    Designer.FailModified = false;
    EXPECT_EQ(message, failing == Failing::Layout ? "The bands could not be laid out." : "The designer refused the change.");
    if (*c.Select) {
        // The band is looked up anew, so the selection must be a band that is on the page now.
        EXPECT_EQ(Manager->SelectedBand(), BandNamed(Utf8ToString(c.Select))) << "the row stays selected";
    }
    EXPECT_EQ(State(), before) << "no row names what went again";
    // Messages posted by the failed command are handled now; the second comparison catches a
    // change that arrives late through one of them.
    Application()->ProcessMessages();
    EXPECT_EQ(State(), before);
    // A command that was undone must not count as a change, whichever step failed. The test
    // designer raises before the base class is told.
    EXPECT_EQ(Designer.ModifiedCount(), modified);
    // Ordering and listing again would bring out a band that is off the lists but still tied to
    // the page.
    Refresh();
    EXPECT_EQ(State(), before) << "nothing comes back when the page is ordered again";
}

// Eight commands, each with both failures, give sixteen tests.
INSTANTIATE_TEST_SUITE_P(
    Commands, UndoTest,
    ::testing::Combine(
        ::testing::Values(UndoCase{"SubBandAbove", "Detail", [](TVekPageManager* m) { m->addbandClick(m->Above1); }},
                          UndoCase{"SubBandBelow", "Orders", [](TVekPageManager* m) { m->addbandClick(m->Below1); }},
                          UndoCase{"DataBandOfAGuide", "Detail",
                                   [](TVekPageManager* m) {
                                       // The popup's handler runs first, as it would when the menu
                                       // opens, and only then is the third entry, index 2,
                                       // clicked.
                                       m->BandListPopupPopup(m->BandListPopup);
                                       m->AddDataBand1->Items(2)->Click();
                                   }},
                          UndoCase{"DataHeader", "Orders",
                                   [](TVekPageManager* m) { m->addheadfootbandClick(m->DataHeader1); }},
                          UndoCase{"DataFooter", "Orders",
                                   [](TVekPageManager* m) { m->addheadfootbandClick(m->DataFooter1); }},
                          UndoCase{"OverlayFirst", "", [](TVekPageManager* m) { m->AddOverLayClick(m->PrintFirst1); }},
                          UndoCase{"OverlayLast", "", [](TVekPageManager* m) { m->AddOverLayClick(m->PrintLast1); }},
                          UndoCase{"Group", "", [](TVekPageManager* m) { m->GroupAddClick(m->GroupAdd); }}),
        ::testing::Values(Failing::Layout, Failing::DesignerNotice)),
    [](const ::testing::TestParamInfo<std::tuple<UndoCase, Failing>>& info) {
        // Joins command and failure into one unique name, for example
        // SubBandAboveWhenTheLayoutFails.
        return std::string(std::get<0>(info.param).Name) +
               (std::get<1>(info.param) == Failing::Layout ? "WhenTheLayoutFails" : "WhenTheDesignerRefuses");
    });

}  // namespace
}  // namespace bandmanager
