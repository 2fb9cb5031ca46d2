// The band manager as the page's post office: the window messages it
// answers, what it passes on to the data control centre and the reports,
// the data sources it lists for the page, and its caption.
#include "ManagerFixture.h"

#include "platform/controls/WindowTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

namespace bandmanager {
namespace {

// Stands in for the data control centre: keeps the messages it gets and
// answers the update of its variables as told.
class TFakeCentre : public TForm {
public:
    explicit TFakeCentre(TComponent* AOwner) : TForm(AOwner) {}
    // Kept in order of arrival, so a test can check which messages came, how often and in what
    // sequence with one comparison.
    std::vector<UINT> Messages;
    bool WantsShowing = true;
    // Runs in the middle of the centre's update, which lets a test send further messages to the
    // manager while it is still waiting for the answer.
    std::function<void()> DuringUpdate;
    // Messages from WM_USER to WM_USER + 20, both ends included, are recorded and go no further.
    // The rest must reach TForm, or the window would stop behaving as a form.
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg >= WM_USER && Message.Msg <= WM_USER + 20) {
            Messages.push_back(Message.Msg);
            if (Message.Msg == UM_DATAUPDATEVARS) {
                // Calling an empty std::function throws, and most tests leave this one unset.
                if (DuringUpdate)
                    DuringUpdate();
                // The result is the centre's answer to the manager: 1 asks to be shown, 0 does
                // not. It is set after the callback, so a callback may still change WantsShowing.
                Message.Result = WantsShowing ? 1 : 0;
            }
            return;
        }
        TForm::Dispatch(Message);
    }
};

// The creation hook is a free function without access to the fixture, so it leaves the centre it
// made, and the manager that asked, in these globals.
TFakeCentre* MadeCentre = nullptr;
TVekPageManager* CentreManager = nullptr;

TCustomForm* MakeFakeCentre(TVekPageManager* Manager)
{
    CentreManager = Manager;
    // The owner is the application and not the manager. Freeing the manager therefore does not
    // free the centre through ownership, which is what gives TheCentreGoesWithTheManager something
    // to prove.
    MadeCentre = new TFakeCentre(Application());
    return MadeCentre;
}

TVekPageManager* ReportedManager = nullptr;
int OverviewRuns = 0;
int DiagnosticRuns = 0;

class MessageTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // The globals outlive a test. Without this reset a pointer from the previous test would
        // remain, and checks for a null MadeCentre would mean nothing.
        MadeCentre = nullptr;
        CentreManager = nullptr;
        VekCreateDataControl = &MakeFakeCentre;
    }

    void TearDown() override
    {
        // The hooks are global too. They are taken out after each test so that the next one starts
        // with none installed, which the first lines of ReportsRunThroughTheirHooksWhenInstalled
        // rely on.
        VekCreateDataControl = nullptr;
        VekRunOverviewReport = nullptr;
        VekRunDiagnosticReport = nullptr;
        ManagerTest::TearDown();
    }

    // SendMessage returns only after the manager has handled the message, so results can be
    // checked on the next line. Tests of the queued route use PostMessage and then
    // ProcessMessages.
    LRESULT Send(UINT msg) { return SendMessage(Manager->Handle(), msg, 0, 0); }
};

TEST_F(MessageTest, PageChangesReachTheListsWhenTheLoopRuns)
{
    Page->Detail()->SetBandName(u"Customers");
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Detail|Page Footer|Report Footer") << "posted, not yet run";
    // Renaming the band only queues a notice for the manager; its list keeps the old name until
    // the queue is run here.
    Application()->ProcessMessages();
    EXPECT_EQ(ListedBands(), "Report Header|Page Header|Customers|Page Footer|Report Footer");
}

TEST_F(MessageTest, CaptionNamesThePageAndIsMarkedOnceForMismatchedLevels)
{
    auto* fresh = new TVekPageManager(Application());
    EXPECT_EQ(U8(fresh->Caption()), "Band Mananger") << "the layout's own caption until the lists are filled";
    fresh->Free();
    EXPECT_EQ(U8(Manager->Caption()), "Band Manager for ReportPage");

    TVekSubDataBand* data = SubData(u"Orders", Page->Detail());
    TDataSource* source = Source(u"OrderSource");
    data->SetDataSource(source);
    // The guide is put on the detail band's level while the sub-data band has a level of its own,
    // so source and band do not match.
    Guide(source, Page->Detail()->Updatelevel());
    Refresh();
    // Painting is what puts the star in the caption. Three passes show that a caption already
    // marked does not collect a second star.
    for (int i = 0; i < 3; ++i) {
        GdiRasterDevice device;
        device.Width = Manager->Width();
        device.Height = Manager->Height();
        HDC dc = GdiCreateImageDC(device);
        Manager->PaintTo(dc, 0, 0);
        DeleteDC(dc);
    }
    EXPECT_EQ(U8(Manager->Caption()), "* Band Manager for ReportPage");
    // Filling the lists writes the caption afresh. The mismatch is still there, but the star stays
    // away until the next painting.
    Manager->UpdateLists();
    EXPECT_EQ(U8(Manager->Caption()), "Band Manager for ReportPage");
}

TEST_F(MessageTest, DataControlIsMadeOnceAndShownWhenItAsks)
{
    Send(UM_DATACONTROL);
    ASSERT_NE(MadeCentre, nullptr);
    EXPECT_EQ(CentreManager, Manager);
    EXPECT_EQ(Manager->DataControl(), MadeCentre);
    // Opening the data control makes the page update its variable list, unlike a plain
    // UM_DATAUPDATEVARS, which leaves this count at 0.
    EXPECT_EQ(Page->VarListUpdates, 1);
    EXPECT_TRUE(MadeCentre->Visible());
    EXPECT_EQ(MadeCentre->Messages, (std::vector<UINT>{UM_DATAUPDATEVARS}));

    TFakeCentre* first = MadeCentre;
    // Hidden by hand and told to answer 0, the centre stays hidden only if the manager obeys the
    // answer. With an answer of 1 it would be shown again.
    first->Hide();
    first->WantsShowing = false;
    Send(UM_DATACONTROL);
    EXPECT_EQ(MadeCentre, first) << "one centre per manager";
    EXPECT_FALSE(first->Visible());
}

TEST_F(MessageTest, DataUpdateVarsUpdatesWithoutShowingOrRefreshingThePage)
{
    Send(UM_DATAUPDATEVARS);
    ASSERT_NE(MadeCentre, nullptr);
    EXPECT_EQ(MadeCentre->Messages, (std::vector<UINT>{UM_DATAUPDATEVARS}));
    // The fake answers 1 here, its default, yet stays hidden: the answer counts only when the
    // message was UM_DATACONTROL.
    EXPECT_FALSE(MadeCentre->Visible());
    EXPECT_EQ(Page->VarListUpdates, 0);
}

TEST_F(MessageTest, MessagesSentWhileTheCentreUpdatesAreDropped)
{
    // This first message has the centre made, so that there is an object to hang the callback on.
    // It adds nothing to VarListUpdates.
    Send(UM_DATAUPDATEVARS);
    int inner = 0;
    MadeCentre->DuringUpdate = [&] {
        ++inner;
        // Both messages arrive while the outer UM_DATACONTROL is still being handled. If they were
        // let through, the centre would be asked again and the callback would call itself without
        // end.
        Send(UM_DATACONTROL);
        Send(UM_DATAUPDATEVARS);
    };
    Send(UM_DATACONTROL);
    EXPECT_EQ(inner, 1) << "the centre was asked once";
    // The single update belongs to the outer message; a nested UM_DATACONTROL that got through
    // would have made it 2.
    EXPECT_EQ(Page->VarListUpdates, 1);
}

TEST_F(MessageTest, ChangesArePassedToTheCentreOnceItExists)
{
    // A change notice reaches the manager by two routes, from the page and through UpdateForm, and
    // neither may bring a centre into being.
    Page->VarChanged();
    Manager->UpdateForm();
    EXPECT_EQ(MadeCentre, nullptr) << "nothing is made for a change notice";

    Send(UM_DATAUPDATEVARS);
    // Drops the UM_DATAUPDATEVARS that came with the making of the centre, so that only the
    // notices that follow are compared.
    MadeCentre->Messages.clear();
    Page->VarChanged();
    EXPECT_EQ(MadeCentre->Messages, (std::vector<UINT>{UM_VARCHANGED}));
    // The variable notice was passed on at once, but the form update is queued as
    // UM_REFRESHVARLISTS, so the count stays at 1 until the loop runs.
    Send(UM_UPDATEFORM);
    EXPECT_EQ(MadeCentre->Messages.size(), 1u) << "the refresh is posted";
    Application()->ProcessMessages();
    EXPECT_EQ(MadeCentre->Messages, (std::vector<UINT>{UM_VARCHANGED, UM_REFRESHVARLISTS}));
}

TEST_F(MessageTest, WithoutACentreTheDataMessagesDoNothing)
{
    VekCreateDataControl = nullptr;
    Send(UM_DATACONTROL);
    Send(UM_DATAUPDATEVARS);
    Send(UM_VARCHANGED);
    EXPECT_EQ(Manager->DataControl(), nullptr);
    // The page's variable list is updated once even though there is no centre to ask afterwards.
    EXPECT_EQ(Page->VarListUpdates, 1);
}

TEST_F(MessageTest, TheCentreGoesWithTheManager)
{
    Send(UM_DATAUPDATEVARS);
    ASSERT_NE(MadeCentre, nullptr);
    bool gone = false;
    // The flag is captured by reference, which holds because Free runs the handler before this
    // test returns.
    MadeCentre->OnDestroy = [&](TObject*) { gone = true; };
    Manager->Free();
    EXPECT_TRUE(gone);
    EXPECT_EQ(Page->PageManager(), nullptr) << "the page hears that its manager went";
}

TEST_F(MessageTest, ReportsRunThroughTheirHooksWhenInstalled)
{
    // No hook is installed yet, so both messages must pass without effect rather than call through
    // a null pointer.
    Send(UM_RUNOVERREPORT);
    Send(UM_RUNDIAGREPORT);
    ReportedManager = nullptr;
    OverviewRuns = DiagnosticRuns = 0;
    VekRunOverviewReport = [](TVekPageManager* m) {
        ReportedManager = m;
        ++OverviewRuns;
    };
    VekRunDiagnosticReport = [](TVekPageManager* m) {
        ReportedManager = m;
        ++DiagnosticRuns;
    };
    // Posted rather than sent, so the reports start from the message loop.
    PostMessage(Manager->Handle(), UM_RUNOVERREPORT, 0, 0);
    PostMessage(Manager->Handle(), UM_RUNDIAGREPORT, 0, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(OverviewRuns, 1);
    EXPECT_EQ(DiagnosticRuns, 1);
    // Both hooks write the same variable, so this checks the manager given to the report that ran
    // last; the two counters show that each ran.
    EXPECT_EQ(ReportedManager, Manager);
}

TEST_F(MessageTest, SelectGroupPageSelectsThePage)
{
    // Starts from a selected band, so that finding the page selected afterwards is a real change.
    Designer.SelectComponent(Page->Detail());
    PostMessage(Manager->Handle(), UM_SELECTGROUPPAGE, 0, 0);
    Application()->ProcessMessages();
    TDesignerSelections selection;
    Designer.GetSelections(selection);
    ASSERT_EQ(selection.Count(), 1);
    EXPECT_EQ(selection.Items(0), Page);
}

TEST_F(MessageTest, SetDataListsListsTheFormsDataSourcesOnce)
{
    TDataSource* customers = Source(u"Customers");
    TDataSource* orders = Source(u"Orders");
    Send(UM_SETDATALISTS);
    // The second message must rebuild the lists. Appending would give four entries instead of two,
    // and the names must stay in step with the sources.
    Send(UM_SETDATALISTS);
    EXPECT_EQ(Page->FullDSList(), (std::vector<TDataSource*>{customers, orders}));
    ASSERT_EQ(Page->FullDSNames()->Count(), 2);
    EXPECT_EQ(U8(Page->FullDSNames()->Strings(0)), "Customers");
    EXPECT_EQ(U8(Page->FullDSNames()->Strings(1)), "Orders");
}

// --- The group list --------------------------------------------------------------------------------

struct GroupRowCase {
    // Used as the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    bool WithVariable;
    bool WithEvent;
    const char* Variable;
    const char* Event;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const GroupRowCase& c, std::ostream* os) { *os << c.Name; }

class GroupRowTest : public ManagerTest, public ::testing::WithParamInterface<GroupRowCase> {};

TEST_P(GroupRowTest, ShowsWhatIsMissing)
{
    const GroupRowCase& c = GetParam();
    TVekGroup* group = Group(u"ByCity", 0);
    if (c.WithVariable) {
        auto* var = new TVekExprVar(Form);
        var->SetName(u"CityVar");
        var->SetParent(Page);
        group->SetVariable(var);
    }
    if (c.WithEvent)
        group->OnCheckBroken.SetName(u"ByCityCheckBroken", Form);
    // The group's settings are in place before the lists are filled, and row 0 is then the only
    // group.
    Refresh();
    const TVekPageManager::TGroupRowTexts texts = Manager->GroupRowTexts(0);
    EXPECT_EQ(U8(texts.Name), "ByCity");
    EXPECT_EQ(U8(texts.Variable), c.Variable);
    EXPECT_EQ(U8(texts.Event), c.Event);
}

// The text for an empty cell depends on the other one: with both empty each asks to be filled in,
// but once either is set the other just reads Not assigned.
INSTANTIATE_TEST_SUITE_P(
    Rows, GroupRowTest,
    ::testing::Values(GroupRowCase{"Neither", false, false, "Fill in Variable", "Fill in OnCheckBroken event."},
                      GroupRowCase{"OnlyAVariable", true, false, "CityVar", "Not assigned."},
                      GroupRowCase{"OnlyAnEvent", false, true, "Not assigned.", "ByCityCheckBroken"},
                      GroupRowCase{"Both", true, true, "CityVar", "ByCityCheckBroken"}),
    [](const ::testing::TestParamInfo<GroupRowCase>& info) { return std::string(info.param.Name); });

TEST_F(ManagerTest, MethodValueNeedsTheEventsExactName)
{
    TVekGroup* group = Group(u"ByCity", 0);
    group->OnCheckBroken.SetName(u"ByCityCheckBroken", Form);
    EXPECT_EQ(U8(KivGetMethodValue(group, u"OnCheckBroken", &Designer)), "ByCityCheckBroken");
    // The lookup is case-sensitive, and whatever it cannot resolve to an assigned handler gives an
    // empty string rather than an error.
    EXPECT_EQ(U8(KivGetMethodValue(group, u"oncheckbroken", &Designer)), "");
    EXPECT_EQ(U8(KivGetMethodValue(group, u"Variable", &Designer)), "") << "not an event";
    EXPECT_EQ(U8(KivGetMethodValue(Page->Detail(), u"OnPrintWhen", &Designer)), "") << "no handler";
}

TEST_F(ManagerTest, GroupRowClickSelectsTheGroupAndABandRowClearsIt)
{
    TVekGroup* group = Group(u"ByCity", 0);
    Refresh();
    ASSERT_TRUE(Manager->SelectGroup(group));
    TDesignerSelections selection;
    Designer.GetSelections(selection);
    EXPECT_EQ(selection.Items(0), group);
    Manager->SelectBand(Page->Detail());
    // Index -1 means no row. Choosing a band clears the group list, so the two lists together show
    // one selection, the same as the designer's.
    EXPECT_EQ(Manager->grouplist->ItemIndex(), -1);
    Designer.GetSelections(selection);
    EXPECT_EQ(selection.Items(0), Page->Detail());
}

}  // namespace
}  // namespace bandmanager
