/*
 * Checks what data links hear from a data set through its data source. Opening and closing arrive
 * as activity changes, record moves as data changes, and both are held back while controls are
 * disabled. A field link also looks up its field by name on opening and must let go of it on
 * closing. Links, sources and data sets can go away in different orders, so each must drop its
 * pointer to one that is freed.
 */
#include "DbFixtures.h"

using namespace dbtest;

namespace {

// Counts the notices and records the state that Active gives inside each one, which shows that the
// state has already changed when the link is told.
class CountingLink : public TDataLink {
public:
    int Activations = 0;
    int Deactivations = 0;
    int Changes = 0;
    std::vector<bool> ActiveSeen;

protected:
    void ActiveChanged() override
    {
        (Active() ? Activations : Deactivations)++;
        ActiveSeen.push_back(Active());
    }
    void DataSetChanged() override { ++Changes; }
};

class DataLinkTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Data = new TMemoryDataSet(Root);
        Data->FieldDefs().Add(u"name", ftWideString, 20);
        Data->AppendRecord({u"one"});
        Data->AppendRecord({u"two"});
        Source = new TDataSource(Root);
        Source->SetDataSet(Data);
    }

    TMemoryDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
};

TEST_F(DataLinkTest, LinksAreToldOfOpenAndClose)
{
    CountingLink link;
    link.SetDataSource(Source);
    EXPECT_FALSE(link.Active());
    Data->Open();
    EXPECT_TRUE(link.Active());
    Data->Close();
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.ActiveSeen, (std::vector<bool>{true, false}));
    // Linking to a source whose data set is already open counts as opening.
    Data->Open();
    CountingLink late;
    late.SetDataSource(Source);
    EXPECT_EQ(late.Activations, 1);
}

TEST_F(DataLinkTest, RecordMovesReachActiveLinks)
{
    CountingLink link;
    link.SetDataSource(Source);
    Data->Open();
    Data->Next();
    Data->First();
    // The two moves count, the opening does not: that came as an activity change.
    EXPECT_EQ(link.Changes, 2);
}

TEST_F(DataLinkTest, DisabledControlsHearOnceAtTheEnd)
{
    CountingLink link;
    link.SetDataSource(Source);
    Data->Open();
    Data->DisableControls();
    Data->Next();
    Data->First();
    Data->Close();
    Data->Open();
    // Two moves, a close and an open have passed without a notice. The one activation is from the
    // first opening.
    EXPECT_EQ(link.Changes, 0);
    EXPECT_EQ(link.Activations, 1);
    Data->EnableControls();
    // Open both before and after: no activity change, one change notice.
    EXPECT_EQ(link.Activations, 1);
    EXPECT_EQ(link.Deactivations, 0);
    EXPECT_EQ(link.Changes, 1);

    Data->DisableControls();
    Data->Close();
    // This time the state differs from the one before disabling, so the held-back close is
    // reported.
    Data->EnableControls();
    EXPECT_EQ(link.Deactivations, 1);
}

TEST_F(DataLinkTest, DisabledSourceOrLostDataSetDeactivates)
{
    CountingLink link;
    link.SetDataSource(Source);
    Data->Open();
    Source->SetEnabled(false);
    EXPECT_FALSE(link.Active());
    Source->SetEnabled(true);
    EXPECT_TRUE(link.Active());
    // Freeing an open data set has to deactivate the link and clear the source's pointer to it.
    Data->Free();
    Data = nullptr;
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(Source->DataSet(), nullptr);
    Source->Free();
    EXPECT_EQ(link.DataSource(), nullptr);
}

TEST_F(DataLinkTest, FieldDataLinkFollowsTheFieldByName)
{
    TFieldDataLink link;
    int activeChanges = 0;
    int dataChanges = 0;
    link.OnActiveChange = [&](TObject*) { ++activeChanges; };
    link.OnDataChange = [&](TObject*) { ++dataChanges; };
    // The field is defined as "name", so the lookup must ignore case.
    link.SetFieldName(u"NAME");
    link.SetDataSource(Source);
    EXPECT_EQ(link.Field(), nullptr);
    Data->Open();
    ASSERT_NE(link.Field(), nullptr);
    EXPECT_EQ(U8(link.Field()->AsString()), "one");
    Data->Next();
    EXPECT_EQ(dataChanges, 1);
    Data->Close();
    // The data set's own fields went with the close; the link holds none.
    EXPECT_EQ(link.Field(), nullptr);
    // One change for the opening and one for the close.
    EXPECT_EQ(activeChanges, 2);
    link.SetFieldName(u"missing");
    Data->Open();
    // An unknown name gives no field and no exception, and the activity change is still reported.
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_EQ(activeChanges, 3);
}

TEST_F(DataLinkTest, FieldFreedWhileControlsAreDisabledLeavesNoDanglingLink)
{
    TFieldDataLink link;
    link.SetFieldName(u"name");
    link.SetDataSource(Source);
    Data->Open();
    ASSERT_NE(link.Field(), nullptr);
    Data->DisableControls();
    Data->Close();
    // The close frees the fields at once although its notice is held back, so the link cannot wait
    // for EnableControls to drop its pointer.
    EXPECT_EQ(link.Field(), nullptr);
    Data->Open();
    Data->EnableControls();
    ASSERT_NE(link.Field(), nullptr);
    EXPECT_EQ(U8(link.Field()->AsString()), "one");
}

}  // namespace
