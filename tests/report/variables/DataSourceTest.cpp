// The data-source manager (each data set opened at most once per meeting,
// only what it opened closed, reopened when closed meanwhile, a freed data
// source dropped) and the data-source guides.
#include "VarFixtures.h"

#include "platform/rtl/Exceptions.h"
#include "report/VekBand.h"

using namespace vartest;

namespace {

// Opens and Closes count the data set's own events, so a needless reopening shows up even when the
// final state looks right.
class DataSourceTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Data = AddData(u"Data", {{u"F", ftInteger}});
        Data->AppendRecord({TVariant(1)});
        Data->AfterOpen = [this](TDataSet*) { ++Opens; };
        Data->AfterClose = [this](TDataSet*) { ++Closes; };
        Source = SourceOf(u"Data");
    }

    TMemoryDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TKivDataSourceManager Manager;
    int Opens = 0;
    int Closes = 0;
};

TEST_F(DataSourceTest, ASourceMetTwiceIsOpenedOnceAndClosedOnce)
{
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    // The second meeting finds the existing entry and an open set, so it answers true without
    // adding an entry or opening again.
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    EXPECT_EQ(Opens, 1);
    ASSERT_EQ(Manager.DSList.size(), 1u);
    EXPECT_TRUE(Manager.DSList[0]->CloseDataSource);

    Manager.CloseDataSources();
    EXPECT_FALSE(Data->Active());
    EXPECT_EQ(Closes, 1);
    EXPECT_TRUE(Manager.DSList.empty());
    // The list is empty by now, so closing twice does no harm and Closes stays at 1.
    Manager.CloseDataSources();
    EXPECT_EQ(Closes, 1);
}

TEST_F(DataSourceTest, ADataSetOpenBeforeTheRunStaysOpen)
{
    Data->Open();
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    // The flag records who opened the set. It was open at the first meeting, so it is not the
    // manager's to close.
    EXPECT_FALSE(Manager.DSList[0]->CloseDataSource);
    Manager.CloseDataSources();
    EXPECT_TRUE(Data->Active());
    EXPECT_EQ(Closes, 0);
}

TEST_F(DataSourceTest, NothingToOpenAnswersFalse)
{
    EXPECT_FALSE(Manager.ActivateDataSource(nullptr));
    auto* empty = new TDataSource(Form);
    EXPECT_FALSE(Manager.ActivateDataSource(empty));
    // Asking again must not turn the answer into true just because this source has been met
    // before.
    EXPECT_FALSE(Manager.ActivateDataSource(empty));
}

TEST_F(DataSourceTest, AFailedOpeningIsRecordedQuietlyAndTriedAgainNextTime)
{
    bool refuse = true;
    Data->BeforeOpen = [&](TDataSet*) {
        if (refuse)
            throw EDatabaseError(u"database locked");
    };
    // The database error is caught and becomes a false answer, while the entry stays in the list
    // marked as failed.
    EXPECT_FALSE(Manager.ActivateDataSource(Source));
    ASSERT_EQ(Manager.DSList.size(), 1u);
    EXPECT_TRUE(Manager.DSList[0]->UnableToActivate);
    EXPECT_FALSE(Manager.DSList[0]->CloseDataSource);

    refuse = false;
    // A failed entry does not block its source: the next meeting tries again, clears the mark and
    // takes over the closing.
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    EXPECT_FALSE(Manager.DSList[0]->UnableToActivate);
    Manager.CloseDataSources();
    EXPECT_FALSE(Data->Active());
}

TEST_F(DataSourceTest, ADataSetClosedSinceItWasMetIsOpenedAgain)
{
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    // A sub-data band finished its data and closed them.
    Data->Close();
    // Being in the list is not taken as proof that the data are open. The set's state is checked
    // each time, which brings Opens to 2.
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    EXPECT_TRUE(Data->Active());
    EXPECT_EQ(Opens, 2);
    Manager.CloseDataSources();
    EXPECT_FALSE(Data->Active());
}

TEST_F(DataSourceTest, ADataSetOpenBeforeTheRunIsReopenedButNeverClosedByIt)
{
    Data->Open();
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    Data->Close();
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    // Although the manager did the reopening, the set belonged to someone else at the first
    // meeting, and that decides whether it is closed.
    Manager.CloseDataSources();
    EXPECT_TRUE(Data->Active());
}

TEST_F(DataSourceTest, AFreedDataSourceIsDroppedAndWhatItOpenedClosed)
{
    EXPECT_TRUE(Manager.ActivateDataSource(Source));
    // Freeing the source is enough: the manager drops the entry and closes the set it had opened,
    // with no call to CloseDataSources.
    Source->Free();
    EXPECT_TRUE(Manager.DSList.empty());
    EXPECT_FALSE(Data->Active());
    // A new source at the same place is a new meeting, not the freed one.
    auto* again = new TDataSource(Form);
    again->SetDataSet(Data);
    EXPECT_TRUE(Manager.ActivateDataSource(again));
    EXPECT_EQ(Manager.DSList.size(), 1u);
}

TEST_F(DataSourceTest, EntriesLeftOpenAreClosedWhenTheManagerGoes)
{
    {
        TKivDataSourceManager local;
        EXPECT_TRUE(local.ActivateDataSource(Source));
    }
    // The local manager went out of scope without CloseDataSources, so its destructor did the
    // closing.
    EXPECT_FALSE(Data->Active());
}

TEST_F(DataSourceTest, AnEntryClosesOnlyWhatItOpened)
{
    TKivDataSource entry(Source);
    EXPECT_FALSE(entry.CloseDataSource);
    EXPECT_TRUE(entry.OpenSource());
    EXPECT_TRUE(entry.CloseDataSource);
    // Closing also clears the flag. Otherwise the second CloseSource below would close a set that
    // was opened by hand in between.
    entry.CloseSource();
    EXPECT_FALSE(Data->Active());
    EXPECT_FALSE(entry.CloseDataSource);
    Data->Open();
    entry.CloseSource();
    EXPECT_TRUE(Data->Active());
}

// --- Guides -------------------------------------------------------------------------------

class GuideTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The level is made first because the band takes it, and the page's detail band is where a
        // guide without a level looks for one.
        DetailLevel = AddLevel(u"DetailLevel");
        Detail = new TVekBand(Form);
        Detail->SetName(u"Detail");
        Detail->SetParent(Page);
        Detail->SetUpdatelevel(DetailLevel);
        Page->SetDetail(Detail);
    }

    TVekDataSourceGuide* AddGuide(const String& name)
    {
        auto* guide = new TVekDataSourceGuide(Form);
        guide->SetName(name);
        guide->SetParent(Page);
        return guide;
    }

    TVekLevel* DetailLevel = nullptr;
    TVekBand* Detail = nullptr;
};

TEST_F(GuideTest, AGuideSitsOnlyOnAGroupPage)
{
    TVekDataSourceGuide* guide = AddGuide(u"Guide1");
    // The page has no list while it holds no guide, so the pointer is tested before front() is
    // used.
    ASSERT_NE(Page->DataSourceList(), nullptr);
    EXPECT_EQ(Page->DataSourceList()->front(), guide);
    EXPECT_TRUE(guide->CreateVariables());

    // A refused parent raises EAbort before anything changes: the guide keeps its old page and the
    // list keeps its single entry.
    EXPECT_THROW(guide->SetParent(Detail), EAbort);
    EXPECT_EQ(guide->Parent(), Page);
    auto* plain = new TVekPage(Form);
    plain->SetParent(Report);
    EXPECT_THROW(guide->SetParent(plain), EAbort);
    EXPECT_EQ(Page->DataSourceList()->size(), 1u);

    guide->SetParent(nullptr);
    EXPECT_EQ(Page->DataSourceList(), nullptr);
    guide->SetParent(Page);
    // Freeing a guide takes it off the page's list just as removing its parent does, and the list
    // goes with its last guide.
    guide->Free();
    EXPECT_EQ(Page->DataSourceList(), nullptr);
}

TEST_F(GuideTest, NoLevelMeansTheDetailLevelAndARemovedLevelFallsBackToIt)
{
    TVekDataSourceGuide* guide = AddGuide(u"Guide1");
    TVekLevel* groupLevel = AddLevel(u"GroupLevel");
    guide->SetUpdateLevel(groupLevel);
    EXPECT_EQ(guide->UpdateLevel(), groupLevel);
    guide->SetUpdateLevel(nullptr);
    // Setting null does not make the getter answer null; it answers the level of the page's detail
    // band.
    EXPECT_EQ(guide->UpdateLevel(), DetailLevel);

    guide->SetUpdateLevel(groupLevel);
    // The guide forgets a level that is freed, so the getter falls back to the detail level and
    // does not return a dead pointer.
    groupLevel->Free();
    EXPECT_EQ(guide->UpdateLevel(), DetailLevel);

    // The detail level itself going leaves none.
    Detail->SetUpdatelevel(nullptr);
    // The band lets go of its level first, which leaves neither the guide nor the band with one to
    // offer.
    DetailLevel->Free();
    EXPECT_EQ(guide->UpdateLevel(), nullptr);
}

TEST_F(GuideTest, TheDataSourceGoesThroughTheLinkAndAFreedOneIsForgotten)
{
    TVekDataSourceGuide* guide = AddGuide(u"Guide1");
    TMemoryDataSet* data = AddData(u"Data", {{u"F", ftInteger}});
    guide->SetDataSource(SourceOf(u"Data"));
    EXPECT_EQ(guide->DataSource(), SourceOf(u"Data"));
    data->Open();
    // The set is open at this moment, so the guide has to drop the source while its data are in
    // use.
    SourceOf(u"Data")->Free();
    EXPECT_EQ(guide->DataSource(), nullptr);
}

}  // namespace
