// The page's automatic variables and data-source guides in the designer:
// made once, guided data sources, names that want no guide, guides and
// automatic variables whose data source went, and those whose data source
// lives in a module that is still to be loaded.
#include "DesignFixture.h"

#include "platform/classes/DataModule.h"
#include "platform/classes/Reader.h"
#include "platform/db/DBClasses.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "report/VekDSource.h"

namespace designtime {
namespace {

// The band manager as far as the page is concerned: it fills the page's
// lists of reachable data sources when asked and counts the updates.
class TListsManager : public TForm {
public:
    TListsManager(TVekPage* page) : TForm(nullptr), Page(page) {}
    std::vector<std::pair<TDataSource*, String>> Sources;
    int Updates = 0;
    // The two messages answered here stop here; the rest go on to the form.
    void Dispatch(TMessage& Message) override
    {
        // Source and name are added together, so the same index in both lists belongs to one data
        // source. They are added again at each request, without a look at what the lists already
        // hold.
        if (Message.Msg == UM_SETDATALISTS) {
            for (auto& [source, name] : Sources) {
                Page->FullDSList().push_back(source);
                Page->FullDSNames()->Add(name);
            }
            return;
        }
        if (Message.Msg == UM_DATAUPDATEVARS) {
            ++Updates;
            return;
        }
        TForm::Dispatch(Message);
    }
    // The page that is asking; its lists are filled in place.
    TVekPage* Page;
};

class DataListsTest : public DesignTest {
protected:
    void SetUp() override
    {
        DesignTest::SetUp();
        RegisterDBClasses();
        Page = DropReport(u"VekReport1")->Page();
        Manager = new TListsManager(Page);
        Page->SetPageManager(Manager);
    }

    // Without data, the source exists but has no data set, which is one of the cases where an
    // automatic variable is dropped.
    TDataSource* Source(const String& name, bool withData = true)
    {
        auto* source = new TDataSource(Form);
        source->SetName(name);
        if (withData) {
            auto* data = new TMemoryDataSet(Form);
            data->SetName(u"Data" + name);
            source->SetDataSet(data);
        }
        return source;
    }

    // A missing list and an empty one both give no names; tests that care about the difference
    // compare the pointer itself.
    std::vector<std::string> Names(const std::vector<TVekVar*>* vars)
    {
        std::vector<std::string> names;
        if (vars)
            for (TVekVar* var : *vars)
                names.push_back(U8(var->Name()));
        return names;
    }

    TVekPage* Page = nullptr;
    TListsManager* Manager = nullptr;
};

TEST_F(DataListsTest, TheClockAndThePageCounterAreMadeOnce)
{
    Page->UpdateVarList();
    // The second run has to find the two variables of the first and add nothing.
    Page->UpdateVarList();
    EXPECT_EQ(Names(Page->VarList()), (std::vector<std::string>{"vvarDateTime", "vvarPage"}));
    for (TVekVar* var : *Page->VarList()) {
        EXPECT_TRUE(var->AutoVar());
        EXPECT_EQ(var->Owner(), Form);
    }
    // The page counter is updated with the page header.
    EXPECT_EQ((*Page->VarList())[1]->UpdateLevel(), Page->PageHead()->Updatelevel());
    EXPECT_EQ(Manager->Updates, 2) << "the data control centre hears each time";

    (*Page->VarList())[0]->Free();
    // The clock was freed and is made again at the end of the list, so the order is now reversed.
    Page->UpdateVarList();
    EXPECT_EQ(Names(Page->VarList()), (std::vector<std::string>{"vvarPage", "vvarDateTime"}));
}

TEST_F(DataListsTest, APostedUpdateRunsWhenTheQueueRuns)
{
    Page->PostUpdateVarlist();
    Page->PostUpdateVarlist();
    // Posting alone does nothing yet; the list is made when the message is handled.
    EXPECT_EQ(Page->VarList(), nullptr);
    Application()->ProcessMessages();
    // Two posted updates still leave one variable of each kind.
    EXPECT_EQ(Names(Page->VarList()), (std::vector<std::string>{"vvarDateTime", "vvarPage"}));
}

TEST_F(DataListsTest, EveryReachableDataSourceGetsOneGuideUnlessItsNameIsListed)
{
    TDataSource* customers = Source(u"dsCustomers");
    TDataSource* orders = Source(u"dsOrders");
    TDataSource* notes = Source(u"dsNotes");
    Manager->Sources = {{customers, u"dsCustomers"}, {orders, u"dsOrders"}, {notes, u"Other.dsNotes"}};
    // The entry is matched with the full name that the manager reports, "Other.dsNotes", not with
    // the component's own name, "dsNotes".
    Page->NoDsgList()->Add(u"Other.dsNotes");
    Page->UpdateVarList();
    // The manager reports all three sources again, and there must still be two guides.
    Page->UpdateVarList();
    ASSERT_NE(Page->DataSourceList(), nullptr);
    ASSERT_EQ(Page->DataSourceList()->size(), 2u);
    TVekDSGuide* first = (*Page->DataSourceList())[0];
    EXPECT_EQ(U8(first->Name()), "DataSourceGuide");
    EXPECT_EQ(first->DataSource(), customers);
    // A new guide is updated with the detail band.
    EXPECT_EQ(first->UpdateLevel(), Page->Detail()->Updatelevel());
    EXPECT_EQ(first->Owner(), Form);
    // The first guide takes the plain name, and the next one gets a number to keep names on the
    // form unique.
    EXPECT_EQ(U8((*Page->DataSourceList())[1]->Name()), "DataSourceGuide1");
    EXPECT_EQ((*Page->DataSourceList())[1]->DataSource(), orders);
    // Looked up in lower case: the name's case does not matter.
    EXPECT_EQ(Page->GetDataSourceGuide(u"dsorders"), (*Page->DataSourceList())[1]);
}

TEST_F(DataListsTest, AGuideWhoseDataSourceWentGoesUnlessAnAncestorMadeIt)
{
    TDataSource* customers = Source(u"dsCustomers");
    TDataSource* orders = Source(u"dsOrders");
    Manager->Sources = {{customers, u"dsCustomers"}, {orders, u"dsOrders"}};
    Page->UpdateVarList();
    ASSERT_EQ(Page->DataSourceList()->size(), 2u);
    TVekDSGuide* inherited = (*Page->DataSourceList())[1];
    // Marks the guide as coming from an ancestor form; a descendant form cannot delete such a
    // component.
    inherited->SetAncestor(true);
    // Emptied before the sources are freed, or the manager would hand the page dangling pointers
    // at the next update.
    Manager->Sources.clear();
    customers->Free();
    orders->Free();
    Page->UpdateVarList();
    ASSERT_NE(Page->DataSourceList(), nullptr);
    // Both guides lost their data source, but only the one not inherited is removed.
    EXPECT_EQ(*Page->DataSourceList(), std::vector<TVekDSGuide*>{inherited});
}

TEST_F(DataListsTest, AnAutomaticVariableWithoutDataGoes)
{
    // Makes a variable on the page; the id decides whether the page may remove it as an automatic
    // one.
    auto var = [&](const String& name, TDataSource* source, TVekVarId id) {
        auto* v = new TVekDBVar(Form);
        v->SetName(name);
        v->SetParent(Page);
        v->SetDataSource(source);
        v->SetId(id);
        return v;
    };
    var(u"Bound", Source(u"dsBound"), vidAutoDataVar);
    var(u"NoSet", Source(u"dsNoSet", false), vidAutoDataVar);
    var(u"NoSource", nullptr, vidAutoDataVar);
    var(u"Own", nullptr, vidDBVar);
    Page->SetLetUpdateDataList(false);
    Page->UpdateVarList();
    // NoSet has a source without a data set and NoSource has no source, so both go. Own has no
    // source either but is not automatic, so it stays. The clock and the counter come after the
    // variables that were already there.
    EXPECT_EQ(Names(Page->VarList()), (std::vector<std::string>{"Bound", "Own", "vvarDateTime", "vvarPage"}));
}

TEST_F(DataListsTest, APageWithoutHeaderOrDetailBandsStillGetsItsVariablesAndGuides)
{
    Page->PageHead()->SafeDelete();
    Page->Detail()->SafeDelete();
    ASSERT_EQ(Page->PageHead(), nullptr);
    TDataSource* customers = Source(u"dsCustomers");
    Manager->Sources = {{customers, u"dsCustomers"}};
    Page->UpdateVarList();
    EXPECT_EQ(Names(Page->VarList()), (std::vector<std::string>{"vvarDateTime", "vvarPage"}));
    // There is no header band to be updated with, so the level is null and the variable is made
    // all the same.
    EXPECT_EQ((*Page->VarList())[1]->UpdateLevel(), nullptr);
    ASSERT_NE(Page->DataSourceList(), nullptr);
    EXPECT_EQ((*Page->DataSourceList())[0]->UpdateLevel(), nullptr);
}

TEST_F(DataListsTest, NothingHappensAtRunTime)
{
    // Both calls below do their work only while the form is being designed, so neither list comes
    // into being.
    Form->SetDesigning(false);
    Page->UpdateVarList();
    Page->AddDataSource(Source(u"dsCustomers"));
    EXPECT_EQ(Page->VarList(), nullptr);
    EXPECT_EQ(Page->DataSourceList(), nullptr);
    // Set back so that TearDown finds the form as SetUp left it.
    Form->SetDesigning(true);
}

// A report whose guide and automatic variable name a data source of a
// module that is opened after it.
class LaterModuleTest : public DataListsTest {
protected:
    void SetUp() override
    {
        // Skips the direct base's SetUp, which would drop a report; here the report and page come
        // from text, so Page and Manager are set below.
        DesignTest::SetUp();
        RegisterDBClasses();
        RegisterClass(TDataModule::StaticClass());
        // The empty form of the base is closed before it is freed, to make way for the one read
        // from text.
        Designer.Close();
        Form->SetDesigning(false);
        Form->Free();
        // LaterModule does not exist yet, so both references stay pending and both data sources
        // are still null after reading.
        Form = dynamic_cast<TForm*>(Designer.OpenFromText(
            u"object Form3: TForm\n"
            u"  object VekReport1: TVekReport\n"
            u"    object Page: TVekGrouppage\n"
            u"      object Guide: TVekDataSourceGuide\n"
            u"        DataSource = LaterModule.dsCustomers\n"
            u"      end\n"
            u"      object Company: TVekDBVar\n"
            u"        DataSource = LaterModule.dsCustomers\n"
            u"        DataField = 'company'\n"
            u"      end\n"
            u"    end\n"
            u"  end\n"
            u"end\n"));
        ASSERT_NE(Form, nullptr);
        Page = dynamic_cast<TVekPage*>(Form->FindComponent(u"Page"));
        ASSERT_NE(Page, nullptr);
        Company = dynamic_cast<TVekDBVar*>(Form->FindComponent(u"Company"));
        // The text gives no id, so the variable is made automatic here, which puts it up for
        // removal.
        Company->SetId(vidAutoDataVar);
        Manager = new TListsManager(Page);
        Page->SetPageManager(Manager);
    }
    void TearDown() override
    {
        Designer.Close();
        // The base's TearDown closes the designer and frees Form, so it is given a fresh, empty
        // form to work on.
        Form = new TForm(nullptr);
        Designer.Open(Form);
        // Null if the test stopped before reading the module. It has no owner and is freed here,
        // after the form that refers to it was closed.
        if (Module)
            Module->Free();
        DataListsTest::TearDown();
    }
    TVekDBVar* Company = nullptr;
    TComponent* Module = nullptr;
};

TEST_F(LaterModuleTest, TheyWaitForTheModuleAndAreJudgedOnceItIsRead)
{
    ASSERT_GT(PendingReferenceCount(), 0);
    // Neither has a data source yet, which would normally remove both; the pending reference is
    // what keeps them.
    Page->UpdateVarList();
    ASSERT_NE(Page->DataSourceList(), nullptr) << "the guide was kept";
    EXPECT_NE(Form->FindComponent(u"Company"), nullptr) << "the variable was kept";

    Module = ReadComponentFromText(u"object LaterModule: TDataModule\n"
                                   u"  object dsCustomers: TDataSource\n"
                                   u"  end\n"
                                   u"end\n",
                                   nullptr);
    ASSERT_NE(Module, nullptr);
    auto* source = dynamic_cast<TDataSource*>(Module->FindComponent(u"dsCustomers"));
    // Reading the module resolved both references, so from here on a missing data source would
    // count as missing.
    ASSERT_EQ(PendingReferenceCount(), 0);
    ASSERT_EQ((*Page->DataSourceList())[0]->DataSource(), source);
    EXPECT_EQ(Company->DataSource(), source);

    // Now they are judged by different rules: a guide needs a data source, while an automatic
    // variable also needs a data set behind it. The source in the module has none, so it is in the
    // same position as NoSet above.
    Page->UpdateVarList();
    EXPECT_EQ(Page->DataSourceList()->size(), 1u) << "the guide now has its data source";
    EXPECT_EQ(Form->FindComponent(u"Company"), nullptr) << "a data source without data: the variable goes now";
}

}  // namespace
}  // namespace designtime
