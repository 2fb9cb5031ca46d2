/*
 * Walks data sets forward, back and past both ends, and checks Bof, Eof and the current value
 * after each step. The parameterised cases run twice, on a SQLite query and on a memory data set
 * filled with the same rows, so the two kinds must agree. Each of these cases gets a closed data
 * set from MakeDataSet and opens it itself. The last two cases use the plain DbTest fixture and
 * check record counts and the order of the open, scroll and close events.
 */
#include "DbFixtures.h"

using namespace dbtest;

namespace {

// The same walk over a SQLite query and an in-memory data set.
class NavigationTest : public DbTest, public ::testing::WithParamInterface<bool> {
protected:
    // The rows hold 1 up to rows, so a record's value is also its position, and 0 gives a table
    // without rows. The data set comes back closed.
    TDataSet* MakeDataSet(int rows)
    {
        if (GetParam()) {
            FScratch.Exec("CREATE TABLE t (n INTEGER);");
            for (int i = 1; i <= rows; ++i)
                FScratch.Exec("INSERT INTO t VALUES (" + std::to_string(i) + ");");
            // SQL promises no row order without ORDER BY, and the walks expect 1, 2, 3.
            return Query(Database(FScratch.FileName()), u"SELECT n FROM t ORDER BY n");
        }
        auto* memory = new TMemoryDataSet(Root);
        memory->FieldDefs().Add(u"n", ftInteger);
        for (int i = 1; i <= rows; ++i)
            memory->AppendRecord({i});
        return memory;
    }

    // A member because the query opens the file after MakeDataSet has returned.
    TScratchDb FScratch;
};

TEST_P(NavigationTest, EmptyResultIsBofAndEof)
{
    TDataSet* data = MakeDataSet(0);
    data->Open();
    EXPECT_TRUE(data->Bof());
    EXPECT_TRUE(data->Eof());
    EXPECT_TRUE(data->IsEmpty());
    EXPECT_TRUE(data->FieldByName(u"n")->IsNull());
    // No record exists to move to, so the three moves must not throw and must leave both flags
    // set.
    data->Next();
    data->Prior();
    data->First();
    EXPECT_TRUE(data->Eof());
    EXPECT_TRUE(data->Bof());
}

TEST_P(NavigationTest, OneRowResult)
{
    TDataSet* data = MakeDataSet(1);
    data->Open();
    EXPECT_TRUE(data->Bof());
    EXPECT_FALSE(data->Eof());
    EXPECT_EQ(data->FieldByName(u"n")->AsInteger(), 1);
    // Moving past the only record sets Eof and clears Bof, although the current record stays the
    // same.
    data->Next();
    EXPECT_TRUE(data->Eof());
    EXPECT_FALSE(data->Bof());
    // Eof keeps the last record current.
    EXPECT_EQ(data->FieldByName(u"n")->AsInteger(), 1);
    data->First();
    EXPECT_FALSE(data->Eof());
    EXPECT_EQ(data->FieldByName(u"n")->AsInteger(), 1);
}

TEST_P(NavigationTest, WalksForwardBackAndAgainAfterTheEnd)
{
    TDataSet* data = MakeDataSet(3);
    data->Open();
    std::vector<int> seen;
    for (; !data->Eof(); data->Next())
        seen.push_back(data->FieldByName(u"n")->AsInteger());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // Eof is set with record 3 still current, so one step back lands on 2, not on 3 again.
    data->Prior();
    EXPECT_EQ(data->FieldByName(u"n")->AsInteger(), 2);
    data->Prior();
    // The call before reached record 1. This one finds nothing earlier, sets Bof and leaves 1
    // current.
    data->Prior();
    EXPECT_TRUE(data->Bof());
    EXPECT_EQ(data->FieldByName(u"n")->AsInteger(), 1);
    // A second pass, as a two-pass report makes it.
    data->Next();
    data->Next();
    // From record 1 the three calls go to 2, to 3, and then past the end.
    data->Next();
    EXPECT_TRUE(data->Eof());
    data->First();
    seen.clear();
    for (; !data->Eof(); data->Next())
        seen.push_back(data->FieldByName(u"n")->AsInteger());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_P(NavigationTest, ClosedDataSetRefusesNavigation)
{
    TDataSet* data = MakeDataSet(1);
    EXPECT_THROW(data->First(), EDatabaseError);
    EXPECT_THROW(data->Next(), EDatabaseError);
    EXPECT_THROW(data->RecordCount(), EDatabaseError);
    data->Open();
    data->Close();
    // After Close the data set must refuse just as it did before its first Open.
    EXPECT_THROW(data->Next(), EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, NavigationTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SQLite" : "Memory"; });

TEST_F(DbTest, RecordCountIsKnownWhereItIsCheap)
{
    TScratchDb scratch;
    scratch.Exec("CREATE TABLE \"odd \"\"name\" (n INTEGER); INSERT INTO \"odd \"\"name\" VALUES (1), (2);");
    TSQLiteDatabase* db = Database(scratch.FileName());
    auto* query = Query(db, u"SELECT n FROM \"odd \"\"name\"");
    query->Open();
    EXPECT_EQ(query->RecordCount(), 2);  // a COUNT(*) over the statement
    auto* table = new TSQLiteTable(Root);
    table->SetDatabase(db);
    // SetTableName takes the bare name with a single quote in it, while the SQL above doubles that
    // quote. The table has to do its own quoting.
    table->SetTableName(u"odd \"name");
    table->Open();
    EXPECT_EQ(table->RecordCount(), 2);
    auto* memory = new TMemoryDataSet(Root);
    memory->FieldDefs().Add(u"n", ftInteger);
    memory->AppendRecord({7});
    memory->Open();
    EXPECT_EQ(memory->RecordCount(), 1);
}

TEST_F(DbTest, ScrollEventsFireAroundEachMove)
{
    auto* memory = new TMemoryDataSet(Root);
    memory->FieldDefs().Add(u"n", ftInteger);
    memory->AppendRecord({1});
    memory->AppendRecord({2});
    std::vector<std::string> log;
    memory->BeforeOpen = [&](TDataSet*) { log.push_back("BeforeOpen"); };
    memory->AfterOpen = [&](TDataSet*) { log.push_back("AfterOpen"); };
    memory->BeforeScroll = [&](TDataSet* d) { log.push_back("BeforeScroll"); };
    memory->AfterScroll = [&](TDataSet* d) { log.push_back("AfterScroll " + U8(d->FieldByName(u"n")->AsString())); };
    memory->BeforeClose = [&](TDataSet*) { log.push_back("BeforeClose"); };
    memory->AfterClose = [&](TDataSet*) { log.push_back("AfterClose"); };
    memory->Open();
    memory->Next();
    memory->Close();
    // Opening logs AfterScroll without a BeforeScroll, and closing logs no scroll at all.
    // AfterScroll reads the field, so the new record must already be current when it fires.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "AfterScroll 1", "BeforeScroll", "AfterScroll 2",
                                             "BeforeClose", "AfterClose"}));
}

}  // namespace
