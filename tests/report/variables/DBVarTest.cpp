// Database variables: the data type of each field type, reading each field
// type into the value, null and missing fields, the 64-bit integer range,
// following the data set's opening and closing, and the sample database.
#include "VarFixtures.h"

#include <functional>

#include "output/KivStartup.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteQuery.h"
#include "platform/db/SQLiteTable.h"
#include "platform/rtl/Streams.h"

using namespace vartest;

namespace {

// The stream is rewound before and after reading, so the result does not depend on the caller's
// position and the same stream can be read again, as the Graphic case does.
std::vector<uint8_t> BytesOf(TStream& stream)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    stream.SetPosition(0);
    // An empty stream skips the read, since data() of an empty vector may be null.
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    return bytes;
}

class DBVarTest : public PageTest {
protected:
    // A data set of one field "F" holding value, open, and a variable on it.
    TVekDBVar* VarOver(TFieldType type, const TVariant& value)
    {
        // The order matters: the record is in place before the set opens, the set is open before
        // Initialize looks for the field, and Step then reads the current record into the value.
        Data = AddData(u"Data", {{u"F", type}});
        Data->AppendRecord({value});
        Data->Open();
        auto* var = AddVar<TVekDBVar>(u"DBVar1");
        var->SetDataSource(SourceOf(u"Data"));
        var->SetDataField(u"F");
        var->Initialize();
        Step(*var);
        return var;
    }

    TMemoryDataSet* Data = nullptr;
};

// One row of the table test: a field of Type holding Value must give a variable of DataType, and
// Check then looks at the value through the accessor that suits that type.
struct FieldCase {
    const char* Name;
    TFieldType Type;
    TVariant Value;
    TVekDataTypes DataType;
    std::function<void(TVekDBVar&)> Check;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.Name; }

class FieldTypes : public DBVarTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldTypes, ReadIntoTheValueOfTheirDataType)
{
    KivOutputStartup();
    const FieldCase& c = GetParam();
    TVekDBVar* var = VarOver(c.Type, c.Value);
    EXPECT_EQ(var->DataType(), c.DataType);
    // Check and the next line go through the current value, so a missing one ends the test here.
    ASSERT_NE(var->DataNow(), nullptr);
    EXPECT_EQ(var->DataNow()->DataType(), c.DataType);
    // An unknown type is the one result that leaves the variable uninitialized, even though its
    // field exists.
    EXPECT_EQ(var->Initialized(), c.DataType != dtypeUnknown);
    c.Check(*var);
}

void IsText(TVekDBVar& v, const char16_t* text)
{
    // The null flag is tested as well as the text, because a value could carry the right text and
    // still be marked as null.
    EXPECT_FALSE(v.IsNull());
    EXPECT_EQ(U8(v.AsString()), U8(text));
}

// The leading zero byte would cut the data short if any step treated them as a terminated string.
const TBytes kBytes{0x00, 0x7B, 0x5C, 0xFF};

// Each case becomes a test named after its Name, so names have to be unique and made of letters,
// digits or underscores. The values favour the edges of a type, such as 65535 for a Word and 255
// for a Byte.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldTypes,
    ::testing::Values(
        FieldCase{"String", ftString, TVariant(u"O'Brien \\ {x}"), dtypeString,
                  [](TVekDBVar& v) { IsText(v, u"O'Brien \\ {x}"); }},
        FieldCase{"FixedChar", ftFixedChar, TVariant(u"AB"), dtypeString, [](TVekDBVar& v) { IsText(v, u"AB"); }},
        FieldCase{"WideString", ftWideString, TVariant(u"Caf\u00e9"), dtypeString,
                  [](TVekDBVar& v) { IsText(v, u"Caf\u00e9"); }},
        FieldCase{"FixedWideChar", ftFixedWideChar, TVariant(u"\u00c5s"), dtypeString,
                  [](TVekDBVar& v) { IsText(v, u"\u00c5s"); }},
        FieldCase{"WideMemo", ftWideMemo, TVariant(u"one\r\ntwo"), dtypeString,
                  [](TVekDBVar& v) { IsText(v, u"one\r\ntwo"); }},
        FieldCase{"Smallint", ftSmallint, TVariant(-12), dtypeInteger, [](TVekDBVar& v) { EXPECT_EQ(v.AsInteger(), -12); }},
        FieldCase{"Integer", ftInteger, TVariant(123456), dtypeInteger,
                  [](TVekDBVar& v) { EXPECT_EQ(v.AsInteger(), 123456); }},
        FieldCase{"Word", ftWord, TVariant(65535), dtypeInteger, [](TVekDBVar& v) { EXPECT_EQ(v.AsInteger(), 65535); }},
        FieldCase{"AutoInc", ftAutoInc, TVariant(7), dtypeInteger, [](TVekDBVar& v) { EXPECT_EQ(v.AsInteger(), 7); }},
        FieldCase{"Shortint", ftShortint, TVariant(-8), dtypeInteger, [](TVekDBVar& v) { EXPECT_EQ(v.AsInteger(), -8); }},
        FieldCase{"Byte", ftByte, TVariant(255), dtypeInteger, [](TVekDBVar& v) { EXPECT_EQ(v.AsInteger(), 255); }},
        FieldCase{"LargeintInRange", ftLargeint, TVariant(int64_t{-2147483647 - 1}), dtypeInteger,
                  [](TVekDBVar& v) {
                      EXPECT_FALSE(v.IsNull());
                      // This is the lowest 32-bit integer and must still be accepted. It is
                      // written as a subtraction because 2147483648 does not fit an int before the
                      // minus sign is applied.
                      EXPECT_EQ(v.AsInteger(), -2147483647 - 1);
                  }},
        // The integer value holds 32 bits: a larger number is no value, never a wrapped one.
        FieldCase{"LargeintBeyond32Bits", ftLargeint, TVariant(int64_t{5000000001}), dtypeInteger,
                  [](TVekDBVar& v) {
                      // Cut to 32 bits, 5000000001 would turn into 705032705, a believable but
                      // false number. The LongWord case below is refused too: 3000000000 fits 32
                      // unsigned bits but exceeds the signed limit of 2147483647.
                      EXPECT_TRUE(v.IsNull());
                      EXPECT_EQ(v.AsInteger(), 0);
                      // The display text does not come from the 32-bit value, so the full number
                      // can still be printed although AsInteger answers 0.
                      EXPECT_EQ(U8(v.DisplayText()), "5000000001");
                  }},
        FieldCase{"LongWordBeyond31Bits", ftLongWord, TVariant(int64_t{3000000000}), dtypeInteger,
                  [](TVekDBVar& v) { EXPECT_TRUE(v.IsNull()); }},
        FieldCase{"Boolean", ftBoolean, TVariant(true), dtypeBoolean, [](TVekDBVar& v) { EXPECT_TRUE(v.AsBoolean()); }},
        FieldCase{"Float", ftFloat, TVariant(2.25), dtypeFloat, [](TVekDBVar& v) { EXPECT_DOUBLE_EQ(v.AsFloat(), 2.25); }},
        FieldCase{"Single", ftSingle, TVariant(1.5), dtypeFloat, [](TVekDBVar& v) { EXPECT_DOUBLE_EQ(v.AsFloat(), 1.5); }},
        FieldCase{"BCD", ftBCD, TVariant(Currency::FromDouble(3.75)), dtypeFloat,
                  [](TVekDBVar& v) { EXPECT_DOUBLE_EQ(v.AsFloat(), 3.75); }},
        FieldCase{"FMTBcdAsFloat", ftFMTBcd, TVariant(4.5), dtypeFloat,
                  [](TVekDBVar& v) { EXPECT_DOUBLE_EQ(v.AsFloat(), 4.5); }},
        FieldCase{"Currency", ftCurrency, TVariant(1249.95), dtypeCurrency,
                  [](TVekDBVar& v) { EXPECT_EQ(v.AsCurrency().Raw(), 12499500); }},
        FieldCase{"Date", ftDate, TVariant::FromDateTime(EncodeDate(2024, 2, 29)), dtypeDateTime,
                  [](TVekDBVar& v) { EXPECT_DOUBLE_EQ(v.AsDateTime(), EncodeDate(2024, 2, 29)); }},
        FieldCase{"DateTime", ftDateTime, TVariant::FromDateTime(EncodeDate(2024, 1, 8) + 0.25), dtypeDateTime,
                  [](TVekDBVar& v) { EXPECT_DOUBLE_EQ(v.AsDateTime(), EncodeDate(2024, 1, 8) + 0.25); }},
        FieldCase{"Time", ftTime, TVariant::FromDateTime(0.75), dtypeDateTime,
                  [](TVekDBVar& v) { EXPECT_DOUBLE_EQ(v.AsDateTime(), 0.75); }},
        FieldCase{"Memo", ftMemo, TVariant(u"Account on hold.\r\nSecond line."), dtypeMemo,
                  [](TVekDBVar& v) {
                      TStrings& lines = v.AsStrings();
                      // The line break separates the two lines and belongs to neither. The count
                      // is asserted first because the lines are indexed next.
                      ASSERT_EQ(lines.Count(), 2);
                      EXPECT_EQ(U8(lines[0]), "Account on hold.");
                      EXPECT_EQ(U8(lines[1]), "Second line.");
                  }},
        FieldCase{"Blob", ftBlob, TVariant(kBytes), dtypeBlob,
                  [](TVekDBVar& v) { EXPECT_EQ(BytesOf(v.AsStream()), kBytes); }},
        FieldCase{"Graphic", ftGraphic, TVariant(kBytes), dtypeGraphic,
                  [](TVekDBVar& v) {
                      // The data set's blob reading, header and all.
                      TDataSet* data = v.Field()->DataSet();
                      // The expected bytes come from the data set itself, so the variable has to
                      // pass on exactly what the data set delivers for a graphic field.
                      auto blob = data->CreateBlobStream(v.Field(), bmRead);
                      EXPECT_EQ(BytesOf(v.AsStream()), BytesOf(*blob));
                      // Equality alone would also hold if both sides lacked the header, so the
                      // size has to exceed the stored bytes.
                      EXPECT_GT(BytesOf(v.AsStream()).size(), kBytes.size());
                  }},
        // A type the system cannot show: an unknown value, nothing read.
        FieldCase{"Extended", ftExtended, TVariant(1.0), dtypeUnknown,
                  [](TVekDBVar& v) { EXPECT_EQ(U8(v.AsString()), "Unknown type, check to see if field exists."); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DBVarTest, FormattedBcdIsCurrencyWhileTheSwitchIsOn)
{
    // The switch is global. It must be set before the variable is initialized, since that is when
    // its value gets a type, and it is cleared straight afterwards so that later tests are not
    // affected.
    vekvarFmtBCDUseCurrency = true;
    TVekDBVar* var = VarOver(ftFMTBcd, TVariant(0.1));
    vekvarFmtBCDUseCurrency = false;
    EXPECT_EQ(var->DataNow()->DataType(), dtypeCurrency);
    // Currency keeps four decimals in a scaled integer, so 0.1 is held exactly as 1000, which a
    // binary float cannot do.
    EXPECT_EQ(var->AsCurrency().Raw(), 1000);
    // With the switch off again the mapping answers float, while the value created earlier stays
    // currency.
    EXPECT_EQ(GetKivDataType(ftFMTBcd), dtypeFloat);
}

TEST_F(DBVarTest, ANullFieldGivesAResetNullValue)
{
    TVekDBVar* var = VarOver(ftInteger, TVariant());
    EXPECT_TRUE(var->IsNull());
    // Null reads as the type's zero, so a caller who needs to tell it from a real 0 has to ask
    // IsNull.
    EXPECT_EQ(var->AsInteger(), 0);
}

TEST_F(DBVarTest, AMissingFieldGivesAnUninitializedUnknownValue)
{
    Data = AddData(u"Data", {{u"F", ftInteger}});
    Data->Open();
    auto* var = AddVar<TVekDBVar>(u"DBVar1");
    var->SetDataSource(SourceOf(u"Data"));
    var->SetDataField(u"NoSuchField");
    var->Initialize();
    // Active follows the data set, which is open; Initialized also needs a field of a usable type.
    // A wrong field name is therefore seen in the second flag alone.
    EXPECT_TRUE(var->Active());
    EXPECT_FALSE(var->Initialized());
    EXPECT_EQ(var->Field(), nullptr);
    EXPECT_EQ(var->FieldDataType(), ftUnknown);
    Step(*var);
    // Updating without a field is allowed and gives the same text as an unsupported field type, so
    // the report shows the problem where the value would stand.
    EXPECT_EQ(U8(var->AsString()), "Unknown type, check to see if field exists.");
}

TEST_F(DBVarTest, TheVariableFollowsItsDataSetOpeningAndClosing)
{
    Data = AddData(u"Data", {{u"Name", ftString}});
    Data->AppendRecord({TVariant(u"first")});
    auto* var = AddVar<TVekDBVar>(u"DBVar1");
    var->SetDataSource(SourceOf(u"Data"));
    var->SetDataField(u"Name");
    // Initialize on a closed data set does not fail and does not open it. It leaves the variable
    // inactive until the set opens.
    var->Initialize();
    EXPECT_FALSE(var->Active());
    EXPECT_EQ(var->Field(), nullptr);
    // While closed the type comes from the field definition.
    EXPECT_EQ(var->FieldDataType(), ftString);

    Data->Open();
    // No second Initialize is needed: opening the data set is enough to bind the field and
    // initialize the variable.
    EXPECT_TRUE(var->Active());
    EXPECT_TRUE(var->Initialized());
    ASSERT_NE(var->Field(), nullptr);
    Step(*var);
    EXPECT_EQ(U8(var->AsString()), "first");

    Data->Close();
    EXPECT_FALSE(var->Active());
    EXPECT_EQ(var->Field(), nullptr);
    // Closing also empties the value, so the text of the last record cannot be printed once its
    // data are gone.
    EXPECT_EQ(U8(var->AsString()), "");
}

TEST_F(DBVarTest, RemovingTheDataSourceClearsIt)
{
    Data = AddData(u"Data", {{u"F", ftInteger}});
    auto* var = AddVar<TVekDBVar>(u"DBVar1");
    var->SetDataSource(SourceOf(u"Data"));
    SourceOf(u"Data")->Free();
    // Freeing the source tells the variable, which clears its pointer; the Initialize below would
    // otherwise use a freed object.
    EXPECT_EQ(var->DataSource(), nullptr);
    var->Initialize();
    EXPECT_FALSE(var->Active());
}

TEST_F(DBVarTest, WhileRunningTheVariableOpensItsDataThroughThePagesManager)
{
    Data = AddData(u"Data", {{u"F", ftInteger}});
    Data->AppendRecord({TVariant(3)});
    auto* var = AddVar<TVekDBVar>(u"DBVar1");
    var->SetDataSource(SourceOf(u"Data"));
    var->SetDataField(u"F");
    // Running has to be set before Initialize, because it is what lets the variable open its data.
    // In the closed-set test above, Initialize without it leaves the set closed.
    var->SetRunning(true);
    var->Initialize();
    EXPECT_TRUE(Data->Active());
    EXPECT_TRUE(var->Active());
    // The opening is entered in the page's manager, which is how the data set can be closed again
    // at the end of a run.
    ASSERT_EQ(Page->DataSourceManager()->DSList.size(), 1u);
    Step(*var);
    EXPECT_EQ(var->AsInteger(), 3);

    // The manager closes the set because it was the one that opened it.
    Page->DataSourceManager()->CloseDataSources();
    EXPECT_FALSE(Data->Active());
    var->SetRunning(false);
    EXPECT_FALSE(var->Active());
}

TEST(KivDataType, MapsEveryFieldTypeAsTheTableSays)
{
    // Similar names do not imply the same result: ftMemo gives a memo, ftWideMemo a string and
    // ftFmtMemo a blob. The last entry lies one past ftSingle and checks that a value outside the
    // listed types falls back to unknown.
    const std::vector<std::pair<TFieldType, TVekDataTypes>> table{
        {ftUnknown, dtypeUnknown},  {ftString, dtypeString},     {ftSmallint, dtypeInteger},
        {ftBoolean, dtypeBoolean},  {ftFloat, dtypeFloat},       {ftCurrency, dtypeCurrency},
        {ftBCD, dtypeFloat},        {ftTimeStamp, dtypeDateTime}, {ftBytes, dtypeBlob},
        {ftMemo, dtypeMemo},        {ftGraphic, dtypeGraphic},   {ftFmtMemo, dtypeBlob},
        {ftGuid, dtypeBlob},        {ftWideMemo, dtypeString},   {ftOraInterval, dtypeUnknown},
        {ftLongWord, dtypeInteger}, {ftExtended, dtypeUnknown},  {ftConnection, dtypeBlob},
        {ftObject, dtypeBlob},      {ftTimeStampOffset, dtypeUnknown}, {ftSingle, dtypeFloat},
        {static_cast<TFieldType>(ftSingle + 1), dtypeUnknown}};
    // The field type's name is added to the message, since a bare mismatch would not tell which
    // row of the table failed.
    for (const auto& [field, data] : table)
        EXPECT_EQ(GetKivDataType(field), data) << U8(FieldTypeName(field));
}

// --- The sample database -----------------------------------------------------------------

class SampleDbVarTest : public DBVarTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the components below need Form as their owner.
        DBVarTest::SetUp();
        KivOutputStartup();
        Db = new TSQLiteDatabase(Form);
        Db->SetFileName(SampleDbPath());
        // The source starts without a data set; each test connects its own query or table before
        // opening it.
        Source = new TDataSource(Form);
        Source->SetName(u"dsSample");
    }

    TVekDBVar* FieldVar(const String& field)
    {
        auto* var = AddVar<TVekDBVar>(u"v_" + field);
        var->SetDataSource(Source);
        var->SetDataField(field);
        return var;
    }

    TSQLiteDatabase* Db = nullptr;
    TDataSource* Source = nullptr;
};

TEST_F(SampleDbVarTest, EveryColumnTypeOfTheSampleDatabaseReadsIntoItsValue)
{
    auto* query = new TSQLiteQuery(Form);
    query->SetDatabase(Db);
    // Customer, product and order are each pinned to one key, so the cross join yields one row per
    // line of order 5005. From row to row only line_no changes, and the sorting makes it start at
    // 1.
    query->SQL()->SetText(
        u"SELECT c.cust_no, c.company, c.credit_limit, c.since, c.active, c.notes, c.logo, p.weight_kg, "
        u"o.sale_date, o.discount, l.line_no "
        u"FROM customers c, products p, orders o, order_lines l "
        u"WHERE c.cust_no = 1004 AND p.product_no = 4 AND o.order_no = 5005 AND l.order_no = 5005 "
        u"ORDER BY l.line_no");
    Source->SetDataSet(query);
    std::vector<TVekDBVar*> vars;
    // The names follow the order of the SELECT list, and the checks below address the variables by
    // that position.
    for (const char16_t* name : {u"cust_no", u"company", u"credit_limit", u"since", u"active", u"notes", u"logo",
                                 u"weight_kg", u"sale_date", u"discount", u"line_no"})
        vars.push_back(FieldVar(name));
    // The query opens before the variables are initialized, so each of them finds its field at
    // once.
    query->Open();
    for (TVekDBVar* var : vars) {
        var->Initialize();
        Step(*var);
    }
    auto var = [&](size_t i) -> TVekDBVar& { return *vars[i]; };

    EXPECT_EQ(var(0).DataType(), dtypeInteger);
    EXPECT_EQ(var(0).AsInteger(), 1004);
    EXPECT_EQ(var(1).DataType(), dtypeString);
    EXPECT_EQ(U8(var(1).AsString()), "Pacific Rim Traders");
    EXPECT_EQ(var(2).DataType(), dtypeCurrency);
    // The raw value is scaled by 10000, so 80000000 stands for a credit limit of 8000.
    EXPECT_EQ(var(2).AsCurrency().Raw(), 80000000);
    EXPECT_EQ(var(3).DataType(), dtypeDateTime);
    EXPECT_DOUBLE_EQ(var(3).AsDateTime(), EncodeDate(2012, 1, 9));
    EXPECT_EQ(var(4).DataType(), dtypeBoolean);
    EXPECT_FALSE(var(4).AsBoolean());
    // False and null both read as false through AsBoolean, so the flag shows that the column
    // really holds a value.
    EXPECT_FALSE(var(4).IsNull());
    EXPECT_EQ(var(5).DataType(), dtypeMemo);
    ASSERT_EQ(var(5).AsStrings().Count(), 2);
    EXPECT_EQ(U8(var(5).AsStrings()[1]), "Second line of the note.");
    EXPECT_EQ(var(6).DataType(), dtypeGraphic);
    EXPECT_GT(var(6).AsStream().Size(), 8);
    EXPECT_EQ(var(7).DataType(), dtypeFloat);
    EXPECT_DOUBLE_EQ(var(7).AsFloat(), 2.8);
    EXPECT_EQ(var(8).DataType(), dtypeDateTime);
    // A date-time counts in days, so 8 hours add a third of a day. Dividing by 24.0 matters: 8 /
    // 24 in integers would be 0 and the time would be lost.
    EXPECT_DOUBLE_EQ(var(8).AsDateTime(), EncodeDate(2024, 3, 3) + 8 / 24.0);
    EXPECT_EQ(var(9).DataType(), dtypeFloat);
    EXPECT_DOUBLE_EQ(var(9).AsFloat(), 10.0);
    EXPECT_EQ(var(10).DataType(), dtypeInteger);
    EXPECT_EQ(var(10).AsInteger(), 1);

    // The next record moves every variable on at its next update.
    query->Next();
    ASSERT_FALSE(query->Eof());
    // Moving the query does not change a variable by itself; its own update does. Only line_no is
    // stepped here.
    Step(var(10));
    EXPECT_EQ(var(10).AsInteger(), 2);
    // An update keeps the value it replaces: after the step the current value is 2 and the last
    // one 1.
    EXPECT_EQ(var(10).DataLast()->AsInteger(), 1);
}

TEST_F(SampleDbVarTest, ANullOfAnAsciiTableIsReadAnyway)
{
    auto* table = new TSQLiteTable(Form);
    table->SetDatabase(Db);
    table->SetTableName(u"customers");
    table->SetIndexFieldNames(u"cust_no");
    Source->SetDataSet(table);
    TVekDBVar* limit = FieldVar(u"credit_limit");
    table->Open();
    // The first customer without a credit limit is searched for, so the test does not depend on
    // which row that is.
    while (!table->Eof() && !table->FieldByName(u"credit_limit")->IsNull())
        table->Next();
    // Without a null in the column the checks below would prove nothing, so reaching the end fails
    // the test.
    ASSERT_FALSE(table->Eof());

    limit->Initialize();
    Step(*limit);
    EXPECT_TRUE(limit->IsNull());

    // The table stays open on the same record, so the change of type is the one difference between
    // the two updates.
    table->SetTableType(ttASCII);
    Step(*limit);
    EXPECT_FALSE(limit->IsNull());
    // Once the null flag is ignored the field reads as 0, a real value to the report.
    EXPECT_EQ(limit->AsCurrency().Raw(), 0);
}

}  // namespace
