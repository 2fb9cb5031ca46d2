/*
 * Runs SQL through queries and tables on SQLite files and checks parameters, error messages,
 * read-only connections, closing, blobs and column types. Most tests fill a scratch file first and
 * some count its rows afterwards to see what a write left behind; the others read the sample
 * database. Parameters must have a value before Open or ExecSQL, and a database must be closed
 * before its read-only flag can change.
 */
#include "DbFixtures.h"

using namespace dbtest;

namespace {

class SQLiteTest : public DbTest {};

TEST_F(SQLiteTest, ParametersAreBoundNeverPasted)
{
    TScratchDb scratch;
    scratch.Exec("CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('O''Brien'), ('Smith');");
    TSQLiteDatabase* db = Database(scratch.FileName());
    // The parameter scan has to skip the comment and the string literal and count the repeated
    // :name once, which leaves one parameter. The line break ends the comment, so the AND
    // condition still takes part.
    auto* query = Query(db, u"SELECT count(*) AS n FROM people WHERE name = :name -- :ignored\n AND ':x' <> :name");
    ASSERT_EQ(query->Params().Count(), 1);
    // Parameter names are matched without regard to case.
    query->ParamByName(u"NAME")->SetAsString(u"O'Brien");
    query->Open();
    EXPECT_EQ(query->FieldByName(u"n")->AsInteger(), 1);
    query->Close();
    // Compared as a plain value this text equals no name, so the count is 0. Read as SQL, its OR
    // would match the rows.
    query->ParamByName(u"name")->SetAsString(u"x' OR '1'='1");
    query->Open();
    EXPECT_EQ(query->FieldByName(u"n")->AsInteger(), 0);
    query->Next();  // at the end the query holds no lock any more

    // A second connection to the same file, this one writable. A read lock still held by the query
    // could block its insert.
    auto* writer = Query(Database(scratch.FileName(), false), u"INSERT INTO people VALUES (:v)");
    writer->ParamByName(u"v")->SetAsString(u"'); DROP TABLE people; --");
    writer->ExecSQL();
    EXPECT_EQ(writer->RowsAffected(), 1);
    // The doubled quote in the literal stands for one, so this looks for exactly the bound text
    // and also shows that the table still exists.
    EXPECT_EQ(scratch.Count("SELECT count(*) FROM people WHERE name = '''); DROP TABLE people; --'"), 1);
}

TEST_F(SQLiteTest, UnboundAndMissingParametersAreErrors)
{
    TScratchDb scratch;
    scratch.Exec("CREATE TABLE t (n INTEGER);");
    auto* query = Query(Database(scratch.FileName()), u"SELECT * FROM t WHERE n = :n");
    // SQLite itself would read an unbound parameter as null, so this error has to come from the
    // query's own check.
    EXPECT_THROW(query->Open(), EDatabaseError);
    EXPECT_THROW(query->ParamByName(u"other"), EDatabaseError);
    query->ParamByName(u"n")->Clear();  // an explicit null is a value
    query->Open();
    // The table has no rows, so the result is empty for any value. What matters is that Open no
    // longer throws.
    EXPECT_TRUE(query->IsEmpty());
}

TEST_F(SQLiteTest, ErrorsCarrySQLitesMessage)
{
    TScratchDb scratch;
    scratch.Exec("CREATE TABLE t (n INTEGER);");
    TSQLiteDatabase* db = Database(scratch.FileName());
    auto* query = Query(db, u"SELEC n FROM t");
    query->SetName(u"Broken");
    try {
        query->Open();
        // FAIL also ends the test, so nothing below runs when the exception is missing.
        FAIL() << "no exception";
    } catch (const ESQLiteError& e) {
        // The query's name goes in front of SQLite's own text.
        EXPECT_EQ(U8(e.Message()), "Broken: near \"SELEC\": syntax error");
    }
    // A failed Open must leave the query closed, because the same object gets new SQL and is
    // opened again below.
    EXPECT_FALSE(query->Active());
    query->SQL()->SetText(u"SELECT * FROM nowhere");
    EXPECT_THROW(query->Open(), ESQLiteError);
    // What follows the first statement decides the outcome. A second valid statement is refused,
    // words that do not parse give SQLite's error, and a mere comment is accepted.
    query->SQL()->SetText(u"SELECT 1; DELETE FROM t");
    EXPECT_THROW(query->Open(), EDatabaseError);
    query->SQL()->SetText(u"SELECT 1; trailing words");
    EXPECT_THROW(query->Open(), ESQLiteError);
    query->SQL()->SetText(u"SELECT 1; -- a comment may follow\n");
    query->Open();
    EXPECT_TRUE(query->Active());

    // Opening a file that does not exist must fail rather than create an empty database.
    auto* missing = Database(scratch.FileName() + u".absent");
    try {
        missing->Open();
        FAIL() << "no exception";
    } catch (const ESQLiteError& e) {
        EXPECT_NE(U8(e.Message()).find("unable to open database file"), std::string::npos) << U8(e.Message());
    }
}

TEST_F(SQLiteTest, DatabasesOpenReadOnlyUnlessToldOtherwise)
{
    TScratchDb scratch;
    scratch.Exec("CREATE TABLE t (n INTEGER);");
    TSQLiteDatabase* db = Database(scratch.FileName());
    EXPECT_TRUE(db->ReadOnly());
    auto* writer = Query(db, u"INSERT INTO t VALUES (1)");
    try {
        writer->ExecSQL();
        FAIL() << "no exception";
    } catch (const ESQLiteError& e) {
        EXPECT_NE(U8(e.Message()).find("readonly"), std::string::npos) << U8(e.Message());
    }
    EXPECT_EQ(scratch.Count("SELECT count(*) FROM t"), 0);
    // The failed insert left the connection open, and the flag cannot change until Close.
    EXPECT_THROW(db->SetReadOnly(false), EDatabaseError);  // connected
    db->Close();
    db->SetReadOnly(false);
    // The writer is used again as it is: ExecSQL connects the closed database, now writable.
    writer->ExecSQL();
    EXPECT_EQ(scratch.Count("SELECT count(*) FROM t"), 1);
}

TEST_F(SQLiteTest, ClosingTheDatabaseClosesItsDataSets)
{
    TSQLiteDatabase* db = Database(SampleDbPath());
    auto* query = Query(db, u"SELECT * FROM products");
    auto* table = new TSQLiteTable(Root);
    table->SetDatabase(db);
    table->SetTableName(u"orders");
    query->Open();
    table->Open();
    db->Close();
    EXPECT_FALSE(query->Active());
    EXPECT_FALSE(table->Active());
    table->Open();  // connects again on demand
    EXPECT_TRUE(db->Connected());
    // The table outlives its database here. It must be closed and lose its link, so that a later
    // Open throws instead of following a dead pointer.
    db->Free();
    EXPECT_FALSE(table->Active());
    EXPECT_EQ(table->Database(), nullptr);
    EXPECT_THROW(table->Open(), EDatabaseError);
}

TEST_F(SQLiteTest, GraphicColumnsCarryTheFrameworksBlobHeader)
{
    auto* query = Query(Database(SampleDbPath()), u"SELECT picture FROM products WHERE product_no = 1");
    query->Open();
    auto* picture = dynamic_cast<TGraphicField*>(query->FieldByName(u"picture"));
    ASSERT_NE(picture, nullptr);
    TMemoryStream stream;
    picture->SaveToStream(stream);
    const auto& bytes = stream.Bytes();
    // The 8 bytes are the blob header read below (2 + 2 + 4). The 54 are the file header and info
    // header of a BMP, 14 + 40.
    ASSERT_GT(bytes.size(), 8u + 54u);
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadUInt16(), 1);        // count
    EXPECT_EQ(stream.ReadUInt16(), 0x0100);   // type
    // The size field leaves out the header itself: a stream of 108 bytes would say 100.
    EXPECT_EQ(stream.ReadInt32(), static_cast<int32_t>(bytes.size() - 8));
    EXPECT_EQ(bytes[8], 'B');
    EXPECT_EQ(bytes[9], 'M');
    // The data set's blob stream holds the same bytes.
    auto blob = query->CreateBlobStream(picture, bmRead);
    EXPECT_EQ(blob->Size(), static_cast<int64_t>(bytes.size()));
    // The kind is in upper case once the blob holds data, and in lower case while it is null.
    EXPECT_EQ(U8(picture->DisplayText()), "(GRAPHIC)");
    EXPECT_THROW(query->CreateBlobStream(picture, bmWrite), EDatabaseError);
}

TEST_F(SQLiteTest, SampleDatabaseHoldsWhatReportsNeed)
{
    TSQLiteDatabase* db = Database(SampleDbPath());
    auto* customers = new TSQLiteTable(Root);
    customers->SetDatabase(db);
    customers->SetTableName(u"customers");
    customers->Open();
    EXPECT_EQ(customers->RecordCount(), 300);
    // The texts below contain a currency sign, separators and a date order, so they are checked
    // under the default settings and not those of the machine.
    TFormatSettingsOverride settings(TFormatSettings::Default());
    EXPECT_EQ(U8(customers->FieldByName(u"company")->AsString()), "Harbour Supplies Ltd");
    EXPECT_EQ(U8(customers->FieldByName(u"credit_limit")->DisplayText()), "$5,000.00");
    EXPECT_EQ(U8(customers->FieldByName(u"since")->DisplayText()), "3/2/2015");
    EXPECT_EQ(U8(customers->FieldByName(u"active")->DisplayText()), "True");
    EXPECT_EQ(U8(customers->FieldByName(u"notes")->AsString()), "Pays within ten days.");
    EXPECT_EQ(U8(customers->FieldByName(u"notes")->DisplayText()), "(MEMO)");
    customers->Next();
    customers->Next();
    EXPECT_EQ(U8(customers->FieldByName(u"company")->AsString()), "Café \"Le Coin\"");
    EXPECT_TRUE(customers->FieldByName(u"contact")->IsNull());
    EXPECT_TRUE(customers->FieldByName(u"credit_limit")->IsNull());

    auto* lines = Query(db,
                        u"SELECT o.order_no, sum(l.quantity * l.unit_price) AS total FROM orders o"
                        u" JOIN order_lines l ON l.order_no = o.order_no WHERE o.cust_no = :cust GROUP BY o.order_no");
    // A sum is an expression, and SQLite reports no declared type for it, so the query has to be
    // told.
    lines->ColumnTypes()->Add(u"total=CURRENCY");
    lines->ParamByName(u"cust")->SetAsInteger(1001);
    lines->Open();
    EXPECT_EQ(lines->FieldByName(u"order_no")->AsInteger(), 5001);
    EXPECT_EQ(lines->FieldByName(u"total")->AsCurrency(), Currency::FromDouble(188.90));

    // Date parameters are bound as the ISO text the dates are stored in.
    auto* byDate = Query(db, u"SELECT order_no FROM orders WHERE ship_date = :day OR sale_date = :moment ORDER BY 1");
    byDate->ParamByName(u"day")->SetAsDateTime(EncodeDate(2024, 1, 19));
    // The time is added as a fraction of a day: 9:15 is 9.25 / 24, about 0.385.
    byDate->ParamByName(u"moment")->SetAsDateTime(EncodeDate(2024, 1, 8) + EncodeTime(9, 15, 0, 0));
    byDate->Open();
    EXPECT_EQ(byDate->FieldByName(u"order_no")->AsInteger(), 5001);
    byDate->Next();
    EXPECT_EQ(byDate->FieldByName(u"order_no")->AsInteger(), 5002);
    byDate->Next();
    EXPECT_TRUE(byDate->Eof());
}

}  // namespace
