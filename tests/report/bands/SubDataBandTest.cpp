// Band kinds: attachments and main bands, the overlay's settings, and the
// sub-data band's record loop (start, filter, skip, finish) over in-memory
// data and over a master-detail pair in SQLite, printing each master's own
// detail rows; a move that keeps failing ends the data.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BandFixture.h"
#include "platform/classes/Reader.h"
#include "platform/db/DB.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteQuery.h"
#include "platform/db/SQLiteTable.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TempFile.h"

using namespace bands;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Over builds a band with its data and Walk drives that band through the calls of a run, so most
// tests only set events or options in between. Components belong to Owner.
class SubDataBandTest : public BandTest {
protected:
    // A sub-data band over an in-memory data set of one integer field "N".
    TVekSubDataBand* Over(const std::vector<int>& values)
    {
        // Data follows the latest call. A test that calls Over twice leaves the first set with its
        // own band and source.
        Data = new TMemoryDataSet(Owner.get());
        Data->FieldDefs().Add(u"N", ftInteger, 0);
        for (int v : values)
            Data->AppendRecord({TVariant(v)});
        auto* source = new TDataSource(Owner.get());
        source->SetDataSet(Data);
        auto* band = MakeBand<TVekSubDataBand>(20);
        band->SetDataSource(source);
        return band;
    }

    // The band's record loop as the engine walks it, with the value of "N"
    // at every record that would print.
    std::vector<int> Walk(TVekSubDataBand* band)
    {
        std::vector<int> seen;
        // The start opens the data set if needed and stops on the first record the filter accepts,
        // so the loop can read the field without testing the filter.
        band->DataStart();
        // The end is tested before the first read, so empty data give an empty result. The guard
        // caps a band that never finishes at 50 records, which makes the test fail instead of
        // hang.
        for (int guard = 0; !band->DataIsFinished() && guard < 50; ++guard) {
            seen.push_back(static_cast<int>(band->DataSet()->FieldByName(u"N")->AsInteger()));
            band->DataSkip();
        }
        // The finish is called even when no record was seen, since closing the set and the finish
        // event hang on it.
        band->DataFinish();
        return seen;
    }

    static void FilterOdd(TVekSubDataBand* band)
    {
        // The handler answers through its reference parameter and reads the record that is current
        // at the time of the call.
        band->OnDataFilter = [band](TObject*, bool& result) {
            result = band->DataSet()->FieldByName(u"N")->AsInteger() % 2 == 1;
        };
    }

    // Kept so that tests can look at the set itself after a walk; null until Over runs.
    TMemoryDataSet* Data = nullptr;
};

// --- Attachments ------------------------------------------------------------------------------

TEST_F(SubDataBandTest, EachKindAnswersTheMainBandAtTheTopOfItsChain)
{
    TVekBand* detail = MakeBand(40);
    auto* sub = MakeBand<TVekSubBand>(20);
    auto* subOfSub = MakeBand<TVekSubBand>(20);
    auto* data = MakeBand<TVekSubDataBand>(20);
    auto* head = MakeBand<TVekDataHeadBand>(20);
    auto* foot = MakeBand<TVekDataFootBand>(20);
    auto* overlay = MakeBand<TVekOverlayBand>(20);
    // The attachments form a chain: the foot hangs on the data band, that on subOfSub, that on
    // sub, and sub on the detail. Each must climb all the way and not stop at its direct band.
    sub->SetBand(detail);
    subOfSub->SetBand(sub);
    data->SetBand(subOfSub);
    head->SetBand(data);
    foot->SetBand(data);
    overlay->SetBand(detail);
    for (TVekBand* b : std::vector<TVekBand*>{detail, sub, subOfSub, data, head, foot})
        EXPECT_EQ(b->MainBand(), detail);
    // The overlay was given a band above and must still answer itself.
    EXPECT_EQ(overlay->MainBand(), overlay);  // overlays belong to no band
    // A sub-band attached to nothing has no main band, so callers have to expect null.
    EXPECT_EQ(MakeBand<TVekSubBand>(20)->MainBand(), nullptr);
}

TEST_F(SubDataBandTest, SettingsOfTheKindsKeepWhatTheyAreGiven)
{
    auto* sub = MakeBand<TVekSubBand>(20);
    sub->SetAbove(true);
    sub->SetOrder(2);
    EXPECT_TRUE(sub->Above());
    EXPECT_EQ(sub->Order(), 2);
    // The direct setter reaches the same property as SetOrder; the ordering tests use it to give
    // two bands one number.
    sub->SetOrderDirect(5);
    EXPECT_EQ(sub->Order(), 5);
    auto* overlay = MakeBand<TVekOverlayBand>(20);
    overlay->SetFirst(false);
    overlay->SetTopOffset(30);
    overlay->SetLeftOffset(15);
    overlay->SetUseMargins(false);
    EXPECT_FALSE(overlay->First());
    EXPECT_EQ(overlay->TopOffset(), 30);
    EXPECT_EQ(overlay->LeftOffset(), 15);
    EXPECT_FALSE(overlay->UseMargins());
}

TEST_F(SubDataBandTest, RepeatingASubDataBandIsRefusedOnlyWhileDesigning)
{
    auto* band = MakeBand<TVekSubDataBand>(20);
    // Outside designing the setting is accepted without a question. It is taken back so that the
    // refusal below starts from false.
    band->SetNewPageRepeat(true);
    EXPECT_TRUE(band->NewPageRepeat());
    band->SetNewPageRepeat(false);
    Owner->SetDesigning(true);
    // Stands in for the message box and records its text. It is a local object, so it is detached
    // from the application right after the call, before it goes out of scope.
    TScriptedAnswers answers;
    Application()->SetAnswerProvider(&answers);
    band->SetNewPageRepeat(true);
    Application()->SetAnswerProvider(nullptr);
    // The refusal leaves the property unchanged and shows one message; nothing is thrown.
    EXPECT_FALSE(band->NewPageRepeat());
    ASSERT_EQ(answers.MessageTexts.size(), 1u);
    EXPECT_EQ(U8(answers.MessageTexts[0]), "Look in the help on how to set repeat on a subdata band.");
    // A plain band takes it while designing.
    TVekBand* plain = MakeBand(20);
    plain->SetNewPageRepeat(true);
    EXPECT_TRUE(plain->NewPageRepeat());
    Owner->SetDesigning(false);
}

TEST_F(SubDataBandTest, AnOlderFormsDataSetIsReadAndDropped)
{
    // The text names a data set that exists nowhere in the form. Reading has to pass over that
    // property and still take the two that follow it.
    const String form = uR"(object Page1: TVekGrouppage
  object SubData1: TVekSubDataBand
    DataSet = Table1
    DataRange = drSingleRecord
    CloseDataSet = True
  end
end
)";
    RegisterVekBandClasses();
    RegisterClasses({TVekGrouppage::StaticClass()});
    std::unique_ptr<TComponent> root(ReadComponentFromText(form, nullptr));
    auto* band = dynamic_cast<TVekSubDataBand*>(root->FindComponent(u"SubData1"));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->DataSet(), nullptr);
    EXPECT_EQ(band->DataRange(), drSingleRecord);
    EXPECT_TRUE(band->CloseDataSet());
}

// --- The record loop ------------------------------------------------------------------------------

TEST_F(SubDataBandTest, WithoutDataSourceOrStartEventTheDataAreFinishedAtOnce)
{
    auto* band = MakeBand<TVekSubDataBand>(20);
    // With nothing to walk, the start itself sets the finished state, and it does so without an
    // error being shown.
    band->DataStart();
    EXPECT_TRUE(band->DataIsFinished());
    EXPECT_THAT(Application()->ShownExceptions(), IsEmpty());
}

TEST_F(SubDataBandTest, AllRecordsAreWalkedAndTheDataSetClosedWhenAsked)
{
    TVekSubDataBand* band = Over({1, 2, 3});
    band->SetCloseDataSet(true);
    int afterSkips = 0;
    // Counts one call for each of the three moves, including the last one, which reaches the end
    // of the data.
    band->OnAfterDataSkip = [&afterSkips](TVekSubDataBand*) { ++afterSkips; };
    EXPECT_THAT(Walk(band), ElementsAre(1, 2, 3));
    EXPECT_EQ(afterSkips, 3);
    EXPECT_FALSE(Data->Active());
}

TEST_F(SubDataBandTest, AFinishEventReplacesClosingTheDataSet)
{
    TVekSubDataBand* band = Over({1, 2, 3});
    band->SetCloseDataSet(true);
    int finished = 0;
    // Once this event is set, the finish leaves the data set alone even though closing was asked
    // for: it is still active after the walk.
    band->OnDataFinish = [&finished](TObject*) { ++finished; };
    EXPECT_THAT(Walk(band), ElementsAre(1, 2, 3));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(Data->Active());
}

TEST_F(SubDataBandTest, TheFilterPassesOnlyTheRecordsItAccepts)
{
    TVekSubDataBand* band = Over({2, 3, 4, 5, 6});
    FilterOdd(band);
    // Refused records are passed over in all three places: 2 by the start, 4 between two accepted
    // records, and 6 on the way to the end.
    EXPECT_THAT(Walk(band), ElementsAre(3, 5));
    TVekSubDataBand* none = Over({2, 4});
    FilterOdd(none);
    // When no record is accepted, the start runs to the end and the loop body is never entered.
    EXPECT_THAT(Walk(none), IsEmpty());
}

TEST_F(SubDataBandTest, ASingleRecordPrintsTheCurrentRecordOnceWithoutMovingIt)
{
    TVekSubDataBand* band = Over({1, 2, 3});
    band->SetDataRange(drSingleRecord);
    // The set is opened and moved to its second record by hand. The start must take it as it
    // stands, since going back to the first record would print 1.
    Data->Open();
    Data->Next();
    EXPECT_THAT(Walk(band), ElementsAre(2));
    EXPECT_EQ(Data->FieldByName(u"N")->AsInteger(), 2);
    // The filter applies to a single record too: the current 2 is even, so nothing prints.
    FilterOdd(band);
    EXPECT_THAT(Walk(band), IsEmpty());
}

TEST_F(SubDataBandTest, StartAndSkipEventsReplaceTheDataSetAndEndTheDataThemselves)
{
    auto* band = MakeBand<TVekSubDataBand>(20);
    int record = 0;
    std::vector<int> seen;
    // The counter plays the part of the data set. Since no source is assigned, the handlers have
    // to provide the start, the move and the end.
    band->OnDataStart = [&record](TObject*) { record = 1; };
    band->OnDataSkip = [&record, band](TObject*) {
        if (++record > 5)
            band->SetDataIsFinished(true);
    };
    // Record 3 is refused, so one skip moves from 2 to 4 by calling the skip handler twice. The
    // move to 6 sets the finished state, which leaves 1, 2, 4 and 5.
    band->OnDataFilter = [&record](TObject*, bool& result) { result = record != 3; };
    band->DataStart();
    while (!band->DataIsFinished()) {
        seen.push_back(record);
        band->DataSkip();
    }
    EXPECT_THAT(seen, ElementsAre(1, 2, 4, 5));
}

TEST_F(SubDataBandTest, AMoveThatKeepsFailingEndsTheDataInsteadOfPrintingForEver)
{
    TVekSubDataBand* band = Over({1, 2, 3});
    // The handler throws before anything moves. The first failure is shown and the walk goes on;
    // the second ends the data, which gives two visits to record 1 and two shown exceptions, far
    // short of the guard in Walk.
    band->OnDataSkip = [](TObject*) { throw Exception(u"Skip failed"); };
    const std::vector<int> seen = Walk(band);
    // The failing move leaves the first record current; it prints again once.
    EXPECT_THAT(seen, ElementsAre(1, 1));
    EXPECT_EQ(Application()->ShownExceptions().size(), 2u);
}

TEST_F(SubDataBandTest, AFailingStartIsShownAndFinishesTheData)
{
    auto* band = MakeBand<TVekSubDataBand>(20);
    // The exception must not leave DataStart. It is shown, and the data count as finished, so a
    // caller's loop ends before reading a record.
    band->OnDataStart = [](TObject*) { throw Exception(u"No data today"); };
    band->DataStart();
    EXPECT_TRUE(band->DataIsFinished());
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
    EXPECT_EQ(U8(Application()->ShownExceptions()[0]), "No data today.");
}

TEST_F(SubDataBandTest, ARemovedDataSourceIsCleared)
{
    TVekSubDataBand* band = Over({1});
    TDataSource* source = band->DataSource();
    ASSERT_NE(source, nullptr);
    // The band reaches its data set through the source, so DataSet() turns null as well although
    // the set itself still exists.
    source->Free();
    EXPECT_EQ(band->DataSource(), nullptr);
    EXPECT_EQ(band->DataSet(), nullptr);
}

// --- Master and detail in SQLite ----------------------------------------------------------------------

class SubDataMasterDetailTest : public SubDataBandTest {
protected:
    // The database lives in a temporary file whose name is fixed before the body runs. Master is
    // ordered by id, so the results come out as Ann, Bob, Cy, Dee.
    SubDataMasterDetailTest() : FileName(CreateTempFile(u"kivbands"))
    {
        Db = new TSQLiteDatabase(Owner.get());
        Db->SetFileName(FileName);
        // The tables are created and filled through this connection, so it must allow writing.
        Db->SetReadOnly(false);
        // Bob has no orders, which tests an empty detail between two full ones. Order 99 has no
        // customer and must appear under nobody.
        for (const char16_t* sql : {
                 u"CREATE TABLE customers (id INTEGER, name TEXT)",
                 u"INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy'), (4, 'Dee')",
                 u"CREATE TABLE orders (order_no INTEGER, cust_id INTEGER)",
                 u"INSERT INTO orders VALUES (10, 1), (11, 1), (30, 3), (31, 3), (32, 3), (40, 4), (99, NULL)",
             })
            Exec(sql);
        Master = new TSQLiteQuery(Owner.get());
        Master->SetDatabase(Db);
        Master->SQL()->SetText(u"SELECT id, name FROM customers ORDER BY id");
        MasterSource = new TDataSource(Owner.get());
        MasterSource->SetDataSet(Master);
    }

    ~SubDataMasterDetailTest() override
    {
        // The components are freed before the files are deleted, so that the database has let go
        // of them first.
        Owner.reset();
        DeleteFile(FileName);
        DeleteFile(FileName + u"-journal");
    }

    // Each statement gets a query of its own that is freed at once, so none stays behind on the
    // connection.
    void Exec(const String& sql)
    {
        auto* q = new TSQLiteQuery(Owner.get());
        q->SetDatabase(Db);
        q->SQL()->SetText(sql);
        q->ExecSQL();
        q->Free();
    }

    // The order numbers the band prints under each customer, in master order.
    std::vector<std::vector<int>> PrintUnderEachMaster(TVekSubDataBand* band)
    {
        std::vector<std::vector<int>> out;
        // Moving the master is what changes the detail rows. The band therefore goes through a
        // full start, walk and finish for every customer, and a customer without orders adds an
        // empty list.
        for (Master->Open(); !Master->Eof(); Master->Next()) {
            std::vector<int> orders;
            band->DataStart();
            while (!band->DataIsFinished()) {
                orders.push_back(static_cast<int>(band->DataSet()->FieldByName(u"order_no")->AsInteger()));
                band->DataSkip();
            }
            band->DataFinish();
            out.push_back(orders);
        }
        return out;
    }

    // Attaches the band to a main band, as in a report, and leaves closing the data set to the
    // test.
    TVekSubDataBand* DetailBand(TDataSet* detail)
    {
        auto* source = new TDataSource(Owner.get());
        source->SetDataSet(detail);
        TVekBand* main = MakeBand(20);
        auto* band = MakeBand<TVekSubDataBand>(20);
        band->SetBand(main);
        band->SetDataSource(source);
        return band;
    }

    String FileName;
    // These pointers belong to Owner and are no longer valid once the destructor has reset it.
    TSQLiteDatabase* Db = nullptr;
    TSQLiteQuery* Master = nullptr;
    TDataSource* MasterSource = nullptr;
};

TEST_F(SubDataMasterDetailTest, ADetailTablePrintsTheRowsOfEachMasterOnly)
{
    auto* detail = new TSQLiteTable(Owner.get());
    detail->SetDatabase(Db);
    detail->SetTableName(u"orders");
    detail->SetMasterSource(MasterSource);
    // The master's id is matched against the first index field, cust_id, and order_no sorts the
    // rows within a customer. Closing is not asked for, so each start has to find the new rows in
    // a set that may still be open.
    detail->SetMasterFields(u"id");
    detail->SetIndexFieldNames(u"cust_id;order_no");
    TVekSubDataBand* band = DetailBand(detail);
    EXPECT_THAT(PrintUnderEachMaster(band),
                ElementsAre(ElementsAre(10, 11), IsEmpty(), ElementsAre(30, 31, 32), ElementsAre(40)));
}

TEST_F(SubDataMasterDetailTest, ADetailQueryFollowingItsMasterPrintsTheRowsOfEachMasterOnly)
{
    auto* detail = new TSQLiteQuery(Owner.get());
    detail->SetDatabase(Db);
    detail->SQL()->SetText(u"SELECT order_no FROM orders WHERE cust_id = :id ORDER BY order_no");
    // The parameter :id is filled from the master field of the same name, so the names must match.
    detail->SetDataSource(MasterSource);
    TVekSubDataBand* band = DetailBand(detail);
    band->SetCloseDataSet(true);  // closed after each master, opened again by the next start
    EXPECT_THAT(PrintUnderEachMaster(band),
                ElementsAre(ElementsAre(10, 11), IsEmpty(), ElementsAre(30, 31, 32), ElementsAre(40)));
    EXPECT_FALSE(detail->Active());
}

}  // namespace
