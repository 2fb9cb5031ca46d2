// Details that follow a master: a table through MasterSource/MasterFields
// and a query through DataSource, over SQLite, as a report's sub-data bands
// walk them; and the real record count of a query.
#include "DbFixtures.h"

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"

using namespace dbtest;

namespace {

// Customer 3's code would select every order if it were pasted into SQL;
// customer 5's would drop the table; customer 4 has no orders.
const char* const Shop =
    "CREATE TABLE customers (id INTEGER, code TEXT, name TEXT);"
    "INSERT INTO customers VALUES (1, 'A1', 'Ann'), (2, 'O''Brien', 'Liam'), (3, 'x'' OR ''1''=''1', 'Sly'),"
    " (4, 'B2', 'Nobody'), (5, '''); DROP TABLE orders; --', 'Drop');"
    "CREATE TABLE orders (order_no INTEGER, cust_id INTEGER, code TEXT, amount REAL);"
    "INSERT INTO orders VALUES (10, 1, 'A1', 5), (11, 1, 'A1', 7), (20, 2, 'O''Brien', 3),"
    " (30, 3, 'x'' OR ''1''=''1', 1), (50, 5, '''); DROP TABLE orders; --', 2), (90, NULL, 'x', 9), (91, 9, NULL, 4);";

// The order numbers each customer's detail shows, in master order.
const std::vector<std::vector<int>> OrdersByCustomer = {{10, 11}, {20}, {30}, {}, {50}};

// The two ways to follow a master: a table is filtered by pairing its columns with master fields,
// and a query takes the values of its open parameters from the master's record.
enum class TDetailKind { Table, Query };

struct TDetailCase {
    // Becomes part of the test's name in the instantiation below, so it has to be unique and made
    // of letters and digits. Tests that call MakeDetail directly leave it empty.
    const char* Name;
    TDetailKind Kind;
    const char16_t* Key;  // MasterFields, or the SQL's parameter
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TDetailCase& c, std::ostream* os) { *os << c.Name; }

// Sets up the shop database and a closed master query with a source on it. Tests open the master
// and the detail themselves, because the order of the two opens is part of what they check.
class MasterDetailTest : public DbTest, public ::testing::WithParamInterface<TDetailCase> {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Scratch.Exec(Shop);
        Db = Database(Scratch.FileName());
        Master = Query(Db, u"SELECT id, code, name FROM customers ORDER BY id");
        // Error messages start with this name, as in "Customers: Field 'nope' not found".
        Master->SetName(u"Customers");
        Source = new TDataSource(Root);
        Source->SetDataSet(Master);
    }

    // The detail of the case over Source; not opened.
    TDataSet* MakeDetail(const TDetailCase& c)
    {
        // The key is a field name of the master. The orders table calls the customer's number
        // cust_id instead of id, while code has the same name on both sides, so the two keys cover
        // differing and equal names.
        String key = c.Key;
        if (c.Kind == TDetailKind::Table) {
            auto* table = new TSQLiteTable(Root);
            table->SetDatabase(Db);
            table->SetTableName(u"orders");
            table->SetMasterSource(Source);
            table->SetMasterFields(key);
            // By id the key is cust_id, paired through the index; by code the names are the same.
            table->SetIndexFieldNames(key == u"id" ? u"cust_id;order_no" : u"");
            return table;
        }
        String column = key == u"id" ? u"cust_id" : u"code";
        // Just the names are joined into the text. For id the condition reads cust_id = :id, and
        // the customer's own value arrives later as the parameter's value, so quotes in a code
        // cannot change the statement.
        auto* query = Query(Db, u"SELECT order_no FROM orders WHERE " + column + u" = :" + key + u" ORDER BY order_no");
        query->SetDataSource(Source);
        return query;
    }

    // The rows from where the detail stands to its end.
    static std::vector<int> RestOf(TDataSet* detail)
    {
        std::vector<int> rows;
        // There is no First here on purpose: the result shows where the detail stood when called.
        // The walk leaves it at its end, so a second call gives an empty list unless something has
        // repositioned the detail in between.
        for (; !detail->Eof(); detail->Next())
            rows.push_back(detail->FieldByName(u"order_no")->AsInteger());
        return rows;
    }

    TScratchDb Scratch;
    TSQLiteDatabase* Db = nullptr;
    TSQLiteQuery* Master = nullptr;
    TDataSource* Source = nullptr;
};

TEST_P(MasterDetailTest, DetailFollowsTheMasterAndBackToItsFirstRecord)
{
    Master->Open();
    TDataSet* detail = MakeDetail(GetParam());
    detail->Open();
    // The master's step sits in the loop head and nothing is called on the detail, so a right list
    // proves that the detail followed by itself. The previous RestOf left it at its end, and the
    // master's move must also put it back on its first row.
    for (size_t customer = 0; customer < OrdersByCustomer.size(); ++customer, Master->Next()) {
        SCOPED_TRACE("customer " + std::to_string(customer + 1));
        ASSERT_FALSE(Master->Eof());
        EXPECT_EQ(detail->RecordCount(), static_cast<int>(OrdersByCustomer[customer].size()));
        // Customer 4 has no orders, which gives a count of 0 and an empty detail between two
        // customers that do have rows.
        EXPECT_EQ(detail->IsEmpty(), OrdersByCustomer[customer].empty());
        EXPECT_EQ(RestOf(detail), OrdersByCustomer[customer]);
    }
    // The loop has moved the master past customer 5. Going back to the first record must rerun the
    // detail for customer 1 and leave it at its beginning.
    Master->First();
    EXPECT_TRUE(detail->Bof());
    EXPECT_EQ(RestOf(detail), OrdersByCustomer[0]);
    // Back and forth by one record at a time, too.
    Master->Next();
    Master->Prior();
    EXPECT_EQ(RestOf(detail), OrdersByCustomer[0]);
    // A quote or SQL text in the key was only ever data: the orders are all there.
    EXPECT_EQ(Scratch.Count("SELECT count(*) FROM orders"), 7);
}

TEST_P(MasterDetailTest, ClosedMasterShowsNoRowsAndReopenedMasterIsFollowed)
{
    TDataSet* detail = MakeDetail(GetParam());
    // Opening succeeds without a master record and gives an open but empty detail. Opening the
    // master then fills it, again with no call on the detail.
    detail->Open();  // before its master
    EXPECT_TRUE(detail->IsEmpty());
    EXPECT_EQ(detail->RecordCount(), 0);
    Master->Open();
    EXPECT_EQ(RestOf(detail), OrdersByCustomer[0]);
    // The master leaves customer 1 before it closes. After reopening, a detail that had kept its
    // old key would show 20 instead of 10 and 11.
    Master->Next();
    Master->Close();
    // Closing the master empties the detail but does not close it. Eof is true at once, so a loop
    // over the rows ends without a step.
    EXPECT_TRUE(detail->Active());
    EXPECT_TRUE(detail->IsEmpty());
    EXPECT_TRUE(detail->Eof());
    EXPECT_EQ(detail->RecordCount(), 0);
    Master->Open();
    EXPECT_EQ(RestOf(detail), OrdersByCustomer[0]);
    // A closed detail follows nothing and takes the master's record when it opens.
    detail->Close();
    // Moved while the detail is closed, so the list after opening, 20 for customer 2, can come
    // just from the record the master stands on at that moment.
    Master->Next();
    detail->Open();
    EXPECT_EQ(RestOf(detail), OrdersByCustomer[1]);
}

TEST_P(MasterDetailTest, FreedMasterLeavesTheDetailSafe)
{
    // Each end of the link is freed in turn, and the detail has to survive both. The second round
    // starts with the master still open and on customer 1, who has orders, so the check that the
    // detail is not empty holds again.
    for (bool freeTheSource : {true, false}) {
        SCOPED_TRACE(freeTheSource ? "source freed" : "master data set freed");
        TDataSet* detail = MakeDetail(GetParam());
        Master->Open();
        detail->Open();
        ASSERT_FALSE(detail->IsEmpty());
        if (freeTheSource) {
            // Freeing the source clears the detail's reference to it. In the other branch the
            // source lives on and loses its data set instead. Either way the detail stays open and
            // shows no rows.
            Source->Free();
            EXPECT_EQ(detail->GetDataSource(), nullptr);
        } else {
            Master->Free();
            EXPECT_EQ(Source->DataSet(), nullptr);
        }
        EXPECT_TRUE(detail->Active());
        EXPECT_TRUE(detail->IsEmpty());
        // Moves on the emptied detail must not reach for the freed master, and must not bring its
        // old rows back.
        detail->First();
        detail->Next();
        EXPECT_EQ(detail->RecordCount(), 0);
        detail->Free();
        // A fresh master for the next round.
        if (freeTheSource) {
            Source = new TDataSource(Root);
            Source->SetDataSet(Master);
        } else {
            Master = Query(Db, u"SELECT id, code, name FROM customers ORDER BY id");
            Source->SetDataSet(Master);
        }
    }
}

// Four cases run through three tests each. The id cases match numbers under different names; the
// code cases match texts, among them those with quotes.
INSTANTIATE_TEST_SUITE_P(
    BothKinds, MasterDetailTest,
    ::testing::Values(TDetailCase{"TableByIndexFields", TDetailKind::Table, u"id"},
                      TDetailCase{"TableBySameNames", TDetailKind::Table, u"code"},
                      TDetailCase{"QueryByNumber", TDetailKind::Query, u"id"},
                      TDetailCase{"QueryByText", TDetailKind::Query, u"code"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A suite for tests with fixed settings, which run once instead of once for each case. They share
// the shop and MakeDetail but must not call GetParam, which has no value here.
class MasterDetailRulesTest : public MasterDetailTest {};

TEST_F(MasterDetailRulesTest, AfterTheSourceIsGoneATableShowsAllRowsAndAQueryWantsItsValues)
{
    // The cast is sound because MakeDetail picks the class by the kind passed in; the same holds
    // for the query below.
    auto* table = static_cast<TSQLiteTable*>(MakeDetail({"", TDetailKind::Table, u"id"}));
    auto* query = static_cast<TSQLiteQuery*>(MakeDetail({"", TDetailKind::Query, u"id"}));
    Master->Open();
    table->Open();
    query->Open();
    // Closing and reopening makes both details start anew without a source. The table then has no
    // filter and shows the seven orders, those without a known customer included. The query still
    // needs a value for id and has nowhere to take it from, so its Open raises an error that names
    // the parameter.
    Source->Free();
    table->Close();
    table->Open();
    EXPECT_EQ(table->RecordCount(), 7);
    query->Close();
    try {
        query->Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(U8(e.Message()), "No value for parameter 'id'");
    }
}

TEST_F(MasterDetailRulesTest, QueryTakesOnlyTheParametersTheDeveloperLeftOpen)
{
    // least is given by the test and id is left open. Customer 1 has orders of 5 and 7, and with a
    // least amount of 6 just order 11 remains.
    auto* detail = Query(Db, u"SELECT order_no FROM orders WHERE cust_id = :id AND amount >= :least ORDER BY order_no");
    detail->ParamByName(u"least")->SetAsFloat(6);
    detail->SetDataSource(Source);
    Master->Open();
    detail->Open();
    EXPECT_EQ(RestOf(detail), (std::vector<int>{11}));
    // The developer's value stays; the master's never lands in Params.
    detail->ParamByName(u"least")->SetAsFloat(0);
    // A changed parameter takes effect when the detail is run again, and a move of the master
    // brings that about, even one to the record where it already stands.
    Master->First();
    EXPECT_EQ(RestOf(detail), (std::vector<int>{10, 11}));
    EXPECT_FALSE(detail->ParamByName(u"id")->Bound());
    // A value given for the key wins over the master's.
    detail->ParamByName(u"id")->SetAsInteger(2);
    // The master still stands on customer 1, yet the detail shows order 20, which belongs to
    // customer 2, the value given.
    Master->First();
    EXPECT_EQ(RestOf(detail), (std::vector<int>{20}));
    // The re-run keeps the fields: a reference taken before stays good.
    TField* orderNo = detail->FieldByName(u"order_no");
    detail->ParamByName(u"id")->Clear();  // an explicit null
    // A cleared parameter counts as given, so the master's value is not used. In SQL a comparison
    // with null matches nothing, so even order 90, whose cust_id is null, stays out.
    Master->Next();
    EXPECT_TRUE(detail->IsEmpty());
    EXPECT_EQ(detail->FindField(u"order_no"), orderNo);
}

TEST_F(MasterDetailRulesTest, ParameterWithoutAMasterFieldFailsTheOpen)
{
    // An open parameter is looked up by name among the master's fields. The master has id but no
    // cust_no, so the error carries the master's name, and the detail stays closed.
    auto* detail = Query(Db, u"SELECT order_no FROM orders WHERE cust_id = :cust_no");
    detail->SetDataSource(Source);
    Master->Open();
    try {
        detail->Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(U8(e.Message()), "Customers: Field 'cust_no' not found");
    }
    EXPECT_FALSE(detail->Active());
}

struct TBadLink {
    const char* Name;
    const char16_t* MasterFields;
    const char16_t* IndexFieldNames;
    // The whole text is compared, so its prefix also pins which data set is named as lacking the
    // field.
    const char* Message;
};

class BadLinkTest : public MasterDetailTest {
protected:
    TSQLiteTable* Orders(const String& masterFields, const String& indexFieldNames)
    {
        // A closed table accepts these settings unchecked, which is why this can run outside the
        // try block below. Names are checked when the table opens, or in the setter when it is
        // open already.
        auto* table = new TSQLiteTable(Root);
        table->SetName(u"Orders");
        table->SetDatabase(Db);
        table->SetTableName(u"orders");
        table->SetMasterSource(Source);
        table->SetMasterFields(masterFields);
        table->SetIndexFieldNames(indexFieldNames);
        return table;
    }
};

// Every field name is checked against the real columns, so none of these
// can reach SQL.
TEST_F(BadLinkTest, LinkSettingsAreCheckedAgainstTheColumns)
{
    // Master fields pair with index fields by position, so id asks for customer in the first row,
    // and with id;code against cust_id the second name has no partner. When the index is empty the
    // master field's own name is sought in the table, and orders has no name column. Fields that
    // just sort, as in the third row, are checked as well. The last row fails on the master's
    // side, hence the other prefix.
    const TBadLink cases[] = {
        {"unknown detail field", u"id", u"customer", "Orders: Field 'customer' not found"},
        {"quote in a field name", u"id", u"cust_id\" OR 1=1 --", "Orders: Field 'cust_id\" OR 1=1 --' not found"},
        {"unknown index field", u"", u"amount;nowhere", "Orders: Field 'nowhere' not found"},
        {"same name the table lacks", u"name", u"", "Orders: Field 'name' not found"},
        {"index shorter than master fields", u"id;code", u"cust_id", "Orders: MasterFields names more fields than IndexFieldNames"},
        {"master field the master lacks", u"nope", u"cust_id", "Customers: Field 'nope' not found"},
    };
    Master->Open();
    for (const TBadLink& c : cases) {
        SCOPED_TRACE(c.Name);
        TSQLiteTable* table = Orders(c.MasterFields, c.IndexFieldNames);
        try {
            table->Open();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(U8(e.Message()), c.Message);
        }
        EXPECT_FALSE(table->Active());
        // Freed before the next case builds another table named Orders under the same owner.
        table->Free();
    }
}

TEST_F(BadLinkTest, RefusedSettingOnAnOpenTableKeepsThePreviousOne)
{
    Master->Open();
    TSQLiteTable* table = Orders(u"id", u"cust_id;order_no");
    table->Open();
    // Order 11 is the second row. A refused setting that still reran the table would put it back
    // on order 10, and the list below would show both.
    table->Next();
    EXPECT_THROW(table->SetIndexFieldNames(u"cust_id;nowhere"), EDatabaseError);
    EXPECT_THROW(table->SetMasterFields(u"nope"), EDatabaseError);
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(U8(table->IndexFieldNames()), "cust_id;order_no");
    EXPECT_EQ(U8(table->MasterFields()), "id");
    EXPECT_EQ(RestOf(table), (std::vector<int>{11}));  // still where it stood
    // After the two refusals the old link must still work, not merely be reported by the getters.
    Master->Next();
    EXPECT_EQ(RestOf(table), OrdersByCustomer[1]);
}

TEST_F(MasterDetailRulesTest, SettingsChangedOnAnOpenTableApplyAtOnce)
{
    auto* table = new TSQLiteTable(Root);
    table->SetDatabase(Db);
    table->SetTableName(u"orders");
    table->SetIndexFieldNames(u"amount");  // orders only
    table->Open();
    // In order of amount: 1, 2, 3, 4, 5, 7 and 9.
    EXPECT_EQ(RestOf(table), (std::vector<int>{30, 50, 20, 91, 10, 11, 90}));
    Master->Open();
    // Moves to customer 2, whose code O'Brien has a single order, before the table is linked.
    Master->Next();
    TField* amount = table->FieldByName(u"amount");
    table->SetMasterSource(Source);  // no MasterFields yet: still every row
    EXPECT_EQ(table->RecordCount(), 7);
    // The index is changed first because code has to lead it. With amount still in first place,
    // the master's code would be paired with amount.
    table->SetIndexFieldNames(u"code;amount");
    table->SetMasterFields(u"code");
    EXPECT_EQ(RestOf(table), (std::vector<int>{20}));
    // Emptying MasterFields lifts the filter although the source stays linked, so the seven rows
    // return.
    table->SetMasterFields(u"");
    EXPECT_EQ(table->RecordCount(), 7);
    EXPECT_EQ(table->FieldByName(u"amount"), amount);  // the fields stayed
}

TEST_F(MasterDetailRulesTest, CircularLinksAreRefused)
{
    // Builds a chain of three: customers feed the orders table, and the table feeds a query for a
    // single order. The refused links below would each close this chain into a ring.
    auto* detail = static_cast<TSQLiteTable*>(MakeDetail({"", TDetailKind::Table, u"id"}));
    auto* detailSource = new TDataSource(Root);
    detailSource->SetDataSet(detail);
    auto* grandDetail = Query(Db, u"SELECT order_no FROM orders WHERE order_no = :order_no");
    grandDetail->SetDataSource(detailSource);
    const char* const circular = "Circular datalinks are not allowed";

    // Runs one link attempt and expects it to fail. The text is searched for within the message,
    // so words before or after it do not matter.
    auto expectRefused = [&](const char* what, auto&& link) {
        SCOPED_TRACE(what);
        try {
            link();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(U8(e.Message()).find(circular), std::string::npos) << U8(e.Message());
        }
    };
    // The rings grow longer: the table following itself, the master following its own detail, and
    // the master's source given the last data set of the chain. The last one is found just by
    // walking from the grand-detail through the detail back to the source.
    expectRefused("table on its own source", [&] { detail->SetMasterSource(detailSource); });
    expectRefused("master on its detail", [&] { Master->SetDataSource(detailSource); });
    expectRefused("source of the master given the grand-detail", [&] { Source->SetDataSet(grandDetail); });
    // A refused link leaves the former one in place.
    EXPECT_EQ(detail->MasterSource(), Source);
    EXPECT_EQ(Master->DataSource(), nullptr);
    EXPECT_EQ(Source->DataSet(), Master);

    // The chain itself works: the grand-detail follows the detail's row.
    Master->Open();
    detail->Open();
    grandDetail->Open();
    EXPECT_EQ(RestOf(grandDetail), (std::vector<int>{10}));
    detail->Next();
    EXPECT_EQ(RestOf(grandDetail), (std::vector<int>{11}));
    // One move of the master passes through both links: the table goes to order 20, and the last
    // query follows it.
    Master->Next();
    EXPECT_EQ(RestOf(grandDetail), (std::vector<int>{20}));
}

TEST_F(MasterDetailRulesTest, LinksStreamByNameAndFollowAfterLoading)
{
    // Reading the text creates components from their class names, so the classes have to be
    // registered first.
    RegisterDBClasses();
    // Owns the database, the source and the data sets, so that writing this one component writes
    // them too. They need names, since links are written as names and the loaded objects are
    // looked up by them.
    auto* module = new TComponent(Root);
    module->SetName(u"Shop");
    auto* db = new TSQLiteDatabase(module);
    db->SetName(u"ShopDb");
    db->SetFileName(Scratch.FileName());
    // The details come before their master in the file, so they open first.
    auto* source = new TDataSource(module);
    source->SetName(u"CustomerSource");
    auto* orders = new TSQLiteTable(module);
    orders->SetName(u"OrderTable");
    orders->SetDatabase(db);
    orders->SetTableName(u"orders");
    orders->SetMasterSource(source);
    orders->SetMasterFields(u"id");
    orders->SetIndexFieldNames(u"cust_id;order_no");
    auto* lines = new TSQLiteQuery(module);
    lines->SetName(u"OrderQuery");
    lines->SetDatabase(db);
    lines->SQL()->SetText(u"SELECT order_no FROM orders WHERE code = :code ORDER BY order_no");
    lines->SetDataSource(source);
    auto* customers = new TSQLiteTable(module);
    customers->SetName(u"CustomerTable");
    customers->SetDatabase(db);
    customers->SetTableName(u"customers");
    customers->SetIndexFieldNames(u"id");
    source->SetDataSet(customers);
    // They are active when written, so loading has to open them again. The orders table and the
    // query open before their master here as well, and fill once it opens.
    orders->SetActive(true);
    lines->SetActive(true);
    customers->SetActive(true);
    String text = WriteComponentToText(module);
    // A link is written as the bare name of a component, while lists of field names are written as
    // quoted text.
    EXPECT_NE(text.find(u"MasterSource = CustomerSource"), String::npos) << U8(text);
    EXPECT_NE(text.find(u"MasterFields = 'id'"), String::npos) << U8(text);
    EXPECT_NE(text.find(u"IndexFieldNames = 'cust_id;order_no'"), String::npos) << U8(text);
    EXPECT_NE(text.find(u"DataSource = CustomerSource"), String::npos) << U8(text);
    // The originals go before the text is read, so what is found afterwards comes from the text
    // alone.
    module->Free();

    auto* loaded = new TComponent(Root);
    ReadComponentFromText(text, loaded);
    auto* table = static_cast<TSQLiteTable*>(loaded->FindComponent(u"OrderTable"));
    auto* query = static_cast<TSQLiteQuery*>(loaded->FindComponent(u"OrderQuery"));
    auto* master = static_cast<TSQLiteTable*>(loaded->FindComponent(u"CustomerTable"));
    // A lookup by name can come back null, and the lines below use the pointers directly.
    ASSERT_TRUE(table && query && master);
    EXPECT_EQ(table->MasterSource(), loaded->FindComponent(u"CustomerSource"));
    EXPECT_EQ(query->DataSource(), table->MasterSource());
    ASSERT_TRUE(table->Active() && query->Active() && master->Active());
    // The details open before their master in the text, yet show customer 1's orders once loading
    // is done, and a move of the master then carries both along.
    EXPECT_EQ(RestOf(table), OrdersByCustomer[0]);
    EXPECT_EQ(RestOf(query), OrdersByCustomer[0]);
    master->Next();
    EXPECT_EQ(RestOf(table), OrdersByCustomer[1]);
    EXPECT_EQ(RestOf(query), OrdersByCustomer[1]);
}

// --- RecordCount of queries ---------------------------------------------------------

struct TCountCase {
    const char* Name;
    const char16_t* SQL;
    // A value of -1 stands for a count that is not known. The test also takes a negative value as
    // the sign that the statement adds a row to the table.
    int Expected;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const TCountCase& c, std::ostream* os) { *os << c.Name; }

class QueryRecordCountTest : public DbTest, public ::testing::WithParamInterface<TCountCase> {};

TEST_P(QueryRecordCountTest, CountsTheRowsTheStatementGives)
{
    TScratchDb scratch;
    scratch.Exec("CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (1), (2), (3);");
    auto* query = Query(Database(scratch.FileName(), false), GetParam().SQL);
    // One case has a :lo parameter; the check lets the others share this body.
    if (query->Params().FindParam(u"lo"))
        query->ParamByName(u"lo")->SetAsInteger(1);
    query->Open();
    EXPECT_EQ(query->RecordCount(), GetParam().Expected);
    // Counting moved nothing and ran nothing twice.
    EXPECT_TRUE(query->Bof());
    EXPECT_FALSE(query->IsEmpty());
    query->Close();
    // The inserting statement must leave four rows. Five would mean that counting or closing had
    // run it again.
    EXPECT_EQ(scratch.Count("SELECT count(*) FROM t"), GetParam().Expected < 0 ? 4 : 3);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, QueryRecordCountTest,
    ::testing::Values(TCountCase{"Plain", u"SELECT n FROM t", 3},
                      TCountCase{"BoundParameter", u"SELECT n FROM t WHERE n > :lo", 2},
                      TCountCase{"ClosingCommentAndSemicolon", u"SELECT n FROM t -- every row\n;", 3},
                      TCountCase{"Limited", u"SELECT n FROM t ORDER BY n LIMIT 2", 2},
                      TCountCase{"CommonTableExpression", u"WITH d(x) AS (SELECT n * 2 FROM t) SELECT x FROM d", 3},
                      TCountCase{"PragmaCountedByStepping", u"PRAGMA table_info(t)", 1},
                      TCountCase{"ChangingStatementIsUnknown", u"INSERT INTO t VALUES (4) RETURNING n", -1}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The sample database --------------------------------------------------------------

TEST_F(DbTest, SampleCustomersAndTheirOrdersAsMasterAndDetail)
{
    // A chain of three over real data: customers, their orders through a table, and the lines of
    // an order through a query.
    TSQLiteDatabase* db = Database(SampleDbPath());
    auto* customers = Query(db, u"SELECT cust_no, company, logo FROM customers ORDER BY cust_no");
    auto* source = new TDataSource(Root);
    source->SetDataSet(customers);
    auto* orders = new TSQLiteTable(Root);
    orders->SetDatabase(db);
    orders->SetTableName(u"orders");
    orders->SetMasterSource(source);
    orders->SetMasterFields(u"cust_no");
    // cust_no pairs with the master field, and sale_date after it just sorts each customer's
    // orders.
    orders->SetIndexFieldNames(u"cust_no;sale_date");
    auto* orderSource = new TDataSource(Root);
    orderSource->SetDataSet(orders);
    auto* lines = Query(db, u"SELECT line_no FROM order_lines WHERE order_no = :order_no");
    lines->SetDataSource(orderSource);
    customers->Open();
    orders->Open();
    lines->Open();
    EXPECT_EQ(orders->RecordCount(), 2);  // the first customer's
    EXPECT_EQ(lines->RecordCount(), 2);   // the lines of its first order

    int customerCount = 0, orderCount = 0, withoutOrders = 0, withLogo = 0;
    for (; !customers->Eof(); customers->Next()) {
        ++customerCount;
        int mine = 0;
        // Nothing rewinds the orders here: the step to the next customer does so. Without that,
        // the orders would still be at their end and the later customers would count none.
        for (; !orders->Eof(); orders->Next()) {
            ++mine;
            EXPECT_EQ(orders->FieldByName(u"cust_no")->AsInteger(), customers->FieldByName(u"cust_no")->AsInteger());
        }
        orderCount += mine;
        // Adds 1 when the customer had no orders, else 0.
        withoutOrders += mine == 0;
        TField* logo = customers->FieldByName(u"logo");
        if (!logo->IsNull()) {
            ++withLogo;
            auto stream = customers->CreateBlobStream(logo, bmRead);
            stream->SetPosition(8);  // past the graphic header
            // 0x89 and P are the first two bytes of a PNG file, so the picture itself begins right
            // after the header.
            EXPECT_EQ(stream->ReadUInt8(), 0x89);
            EXPECT_EQ(stream->ReadUInt8(), 'P');
        }
    }
    EXPECT_GE(customerCount, 200);
    // The sum over the customers is exact, so an order skipped or shown twice while following
    // would change it.
    EXPECT_EQ(orderCount, 742);
    EXPECT_GT(withoutOrders, 0);
    // Together with the next check this makes sure that customers with a logo and customers
    // without one were both met.
    EXPECT_GT(withLogo, customerCount / 2);
    EXPECT_LT(withLogo, customerCount);
}

}  // namespace
