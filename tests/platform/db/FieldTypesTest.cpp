/*
 * Checks the path from a column declaration to a field's value. Two tests pin the ordinals and
 * names of TFieldType, and one maps declaration texts to a type, size and precision; these need no
 * database. The FieldClassTest tests then create scratch tables, open queries over them and look
 * at the field classes and the values read. Columns that are expressions have no declaration, so
 * their type comes from ColumnTypes or from the first value.
 */
#include "DbFixtures.h"

using namespace dbtest;

namespace {

TEST(FieldType, OrdinalsFollowTheFrameworksOrder)
{
    // Code elsewhere compares ordinals, so the positions themselves matter.
    EXPECT_EQ(ftUnknown, 0);
    EXPECT_EQ(ftGraphic, 17);
    EXPECT_EQ(ftWideString, 24);
    EXPECT_EQ(ftFMTBcd, 37);
    EXPECT_EQ(ftOraInterval, 41);
    EXPECT_EQ(ftSingle, 51);
    EXPECT_EQ(U8(FieldTypeName(ftSingle)), "ftSingle");
    EXPECT_EQ(U8(FieldTypeName(ftTimeStampOffset)), "ftTimeStampOffset");
    // Ordinals run from 0 to 51, so 52 names leave no gap after ftSingle, the last one.
    EXPECT_EQ(FieldTypeInfo().Names.size(), 52u);
}

TEST(FieldType, EveryOrdinalAndNameFollowsTheFrameworksOrder)
{
    // The framework's order, written out once: a swap anywhere changes an
    // ordinal or a name.
    const struct {
        TFieldType Type;
        const char* Name;
    } order[] = {
        {ftUnknown, "ftUnknown"},       {ftString, "ftString"},
        {ftSmallint, "ftSmallint"},     {ftInteger, "ftInteger"},
        {ftWord, "ftWord"},             {ftBoolean, "ftBoolean"},
        {ftFloat, "ftFloat"},           {ftCurrency, "ftCurrency"},
        {ftBCD, "ftBCD"},               {ftDate, "ftDate"},
        {ftTime, "ftTime"},             {ftDateTime, "ftDateTime"},
        {ftBytes, "ftBytes"},           {ftVarBytes, "ftVarBytes"},
        {ftAutoInc, "ftAutoInc"},       {ftBlob, "ftBlob"},
        {ftMemo, "ftMemo"},             {ftGraphic, "ftGraphic"},
        {ftFmtMemo, "ftFmtMemo"},       {ftParadoxOle, "ftParadoxOle"},
        {ftDBaseOle, "ftDBaseOle"},     {ftTypedBinary, "ftTypedBinary"},
        {ftCursor, "ftCursor"},         {ftFixedChar, "ftFixedChar"},
        {ftWideString, "ftWideString"}, {ftLargeint, "ftLargeint"},
        {ftADT, "ftADT"},               {ftArray, "ftArray"},
        {ftReference, "ftReference"},   {ftDataSet, "ftDataSet"},
        {ftOraBlob, "ftOraBlob"},       {ftOraClob, "ftOraClob"},
        {ftVariant, "ftVariant"},       {ftInterface, "ftInterface"},
        {ftIDispatch, "ftIDispatch"},   {ftGuid, "ftGuid"},
        {ftTimeStamp, "ftTimeStamp"},   {ftFMTBcd, "ftFMTBcd"},
        {ftFixedWideChar, "ftFixedWideChar"}, {ftWideMemo, "ftWideMemo"},
        {ftOraTimeStamp, "ftOraTimeStamp"},   {ftOraInterval, "ftOraInterval"},
        {ftLongWord, "ftLongWord"},     {ftShortint, "ftShortint"},
        {ftByte, "ftByte"},             {ftExtended, "ftExtended"},
        {ftConnection, "ftConnection"}, {ftParams, "ftParams"},
        {ftStream, "ftStream"},         {ftTimeStampOffset, "ftTimeStampOffset"},
        {ftObject, "ftObject"},         {ftSingle, "ftSingle"},
    };
    ASSERT_EQ(std::size(order), 52u);
    // Both lengths are settled before the loop, which takes the array index as the expected
    // ordinal: ftDate stands at index 9, so its ordinal must be 9 and name 9 must be ftDate. A
    // type added to the enumeration needs a row at the same position here.
    ASSERT_EQ(FieldTypeInfo().Names.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i].Name);
        EXPECT_EQ(static_cast<int>(order[i].Type), static_cast<int>(i));
        EXPECT_EQ(U8(FieldTypeName(static_cast<TFieldType>(i))), order[i].Name);
    }
    // One past the last ordinal gives an empty name instead of an error.
    EXPECT_EQ(U8(FieldTypeName(static_cast<TFieldType>(52))), "");
}

struct DeclCase {
    const char16_t* Declaration;
    TFieldType Type;
    // What it counts depends on the type: characters for the string types, digits after the point
    // for ftFMTBcd, and 0 for the others in the table.
    int Size;
};

TEST(SQLiteDeclaredType, MapsDeclarationsToFieldTypes)
{
    // Besides the plain names, the rows pin the rules for odd input. Case does not matter, as int
    // and smallint show. TEXT has no length and gets 255, while a huge length such as 999999999 is
    // cut to 32767. DECIMAL without digits gets a scale of 4. JSON, a name with no type of its
    // own, is treated like TEXT.
    const DeclCase cases[] = {
        {u"INTEGER", ftInteger, 0},        {u"int", ftInteger, 0},
        {u"BIGINT", ftLargeint, 0},        {u"smallint", ftSmallint, 0},
        {u"TINYINT", ftShortint, 0},       {u"REAL", ftFloat, 0},
        {u"DOUBLE PRECISION", ftFloat, 0}, {u"FLOAT", ftFloat, 0},
        {u"VARCHAR(30)", ftString, 30},    {u"CHAR(2)", ftFixedChar, 2},
        {u"NVARCHAR(12)", ftWideString, 12}, {u"TEXT", ftWideString, 255},
        {u"BLOB", ftBlob, 0},              {u"DATE", ftDate, 0},
        {u"TIME", ftTime, 0},              {u"DATETIME", ftDateTime, 0},
        {u"TIMESTAMP", ftDateTime, 0},     {u"BOOLEAN", ftBoolean, 0},
        {u"CURRENCY", ftCurrency, 0},      {u"MONEY", ftCurrency, 0},
        {u"NUMERIC(10,2)", ftFMTBcd, 2},   {u"DECIMAL", ftFMTBcd, 4},
        {u"MEMO", ftMemo, 0},              {u"CLOB", ftMemo, 0},
        {u"IMAGE", ftGraphic, 0},          {u"PICTURE", ftGraphic, 0},
        {u"GRAPHIC", ftGraphic, 0},        {u"VARCHAR(999999999)", ftString, 32767},
        {u"JSON", ftWideString, 255},      {u"", ftUnknown, 0},
    };
    for (const DeclCase& c : cases) {
        TSQLiteColumnType type = SQLiteDeclaredType(c.Declaration);
        EXPECT_EQ(type.Type, c.Type) << U8(c.Declaration);
        EXPECT_EQ(type.Size, c.Size) << U8(c.Declaration);
    }
    // Of the two numbers in brackets the first is the precision and the second the size: 10 digits
    // in total, 2 of them after the point.
    EXPECT_EQ(SQLiteDeclaredType(u"NUMERIC(10,2)").Precision, 10);
}

class FieldClassTest : public DbTest {};

TEST_F(FieldClassTest, ColumnsOfEachDeclarationGetTheirFieldClass)
{
    TScratchDb scratch;
    // One column for each field class to be checked, with the declaration alone deciding the
    // class. The image and blob values are single bytes because their contents are not read.
    scratch.Exec(
        "CREATE TABLE t (i INTEGER, b BIGINT, s SMALLINT, r REAL, v VARCHAR(12), tx TEXT, d DATE, tm TIME,"
        " dt DATETIME, ok BOOLEAN, c CURRENCY, n NUMERIC(9,3), m MEMO, p IMAGE, bl BLOB);"
        "INSERT INTO t VALUES (1, 2, 3, 1.5, 'a', 'b', '2024-01-02', '10:20:30', '2024-01-02 03:04:05', 1, 9.99, 1.25, 'memo', x'00', x'01');");
    auto* query = Query(Database(scratch.FileName()), u"SELECT * FROM t");
    query->Open();
    struct Expect {
        const char16_t* Name;
        const char* ClassName;
        TFieldType Type;
    };
    const Expect expected[] = {
        {u"i", "TIntegerField", ftInteger},     {u"b", "TLargeintField", ftLargeint},
        {u"s", "TSmallintField", ftSmallint},   {u"r", "TFloatField", ftFloat},
        {u"v", "TStringField", ftString},       {u"tx", "TWideStringField", ftWideString},
        {u"d", "TDateField", ftDate},           {u"tm", "TTimeField", ftTime},
        {u"dt", "TDateTimeField", ftDateTime},  {u"ok", "TBooleanField", ftBoolean},
        {u"c", "TCurrencyField", ftCurrency},   {u"n", "TFMTBCDField", ftFMTBcd},
        {u"m", "TMemoField", ftMemo},           {u"p", "TGraphicField", ftGraphic},
        {u"bl", "TBlobField", ftBlob},
    };
    // Asserted first, so that a column missing from the expected table cannot go unnoticed in the
    // loop, which looks fields up by name.
    ASSERT_EQ(query->FieldCount(), static_cast<int>(std::size(expected)));
    for (const Expect& e : expected) {
        TField* field = query->FieldByName(e.Name);
        EXPECT_EQ(U8(field->ClassName()), e.ClassName) << U8(e.Name);
        EXPECT_EQ(field->DataType(), e.Type) << U8(e.Name);
        // Fields made by Open belong to the query.
        EXPECT_EQ(field->Owner(), query);
    }
    EXPECT_EQ(query->FieldByName(u"v")->Size(), 12);
    // The cast on the next line relies on this: the currency class derives from the float class.
    EXPECT_TRUE(query->FieldByName(u"c")->Is<TFloatField>());
    EXPECT_TRUE(static_cast<TFloatField*>(query->FieldByName(u"c"))->Currency());
    EXPECT_EQ(static_cast<TBCDField*>(query->FieldByName(u"n"))->Precision(), 9);
    EXPECT_EQ(query->FieldByName(u"n")->Size(), 3);
}

TEST_F(FieldClassTest, ValuesAreReadByTheColumnsType)
{
    TScratchDb scratch;
    // The same kind of column holds values in several forms: a date and time joined by T, a date
    // given as a number, and booleans given as a word or as 0. The reading has to follow the
    // column's type, not the form stored.
    scratch.Exec(
        "CREATE TABLE t (d DATE, dt DATETIME, jd DATE, ok BOOLEAN, yes BOOLEAN, c CURRENCY, big BIGINT);"
        "INSERT INTO t VALUES ('2024-02-29', '2024-02-29T13:45:30', 2460369.5, 'true', 0, 12.5, 5000000000);");
    auto* query = Query(Database(scratch.FileName()), u"SELECT * FROM t");
    query->Open();
    EXPECT_EQ(query->FieldByName(u"d")->AsDateTime(), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(query->FieldByName(u"dt")->AsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 0));
    // A number in a date column is a julian day, as SQLite's date functions count.
    EXPECT_EQ(query->FieldByName(u"jd")->AsDateTime(), EncodeDate(2024, 2, 29));
    EXPECT_TRUE(query->FieldByName(u"ok")->AsBoolean());
    EXPECT_FALSE(query->FieldByName(u"yes")->AsBoolean());
    EXPECT_EQ(query->FieldByName(u"c")->AsCurrency(), Currency::FromDouble(12.5));
    // 5000000000 lies above 2147483647, the largest 32-bit integer, so it passes through
    // AsLargeInt and AsString whole.
    EXPECT_EQ(query->FieldByName(u"big")->AsLargeInt(), 5000000000);
    EXPECT_EQ(U8(query->FieldByName(u"big")->AsString()), "5000000000");
    // A value that does not fit 32 bits is refused, not wrapped.
    EXPECT_THROW(query->FieldByName(u"big")->AsInteger(), EDatabaseError);
}

TEST_F(FieldClassTest, ColumnTypesStateTheTypeOfAnExpression)
{
    TScratchDb scratch;
    scratch.Exec("CREATE TABLE t (a INTEGER, d TEXT); INSERT INTO t VALUES (2, '2024-05-06');");
    // total and next are expressions and have no declared type. day is a plain column declared
    // TEXT, so the entry for it shows that a stated type wins over the declaration.
    auto* query = Query(Database(scratch.FileName()), u"SELECT a * 1.5 AS total, d AS day, a + 1 AS next FROM t");
    // Entries pair the result's column name, here the alias, with a declaration, and are in place
    // before Open creates the fields.
    query->ColumnTypes()->Add(u"total=CURRENCY");
    query->ColumnTypes()->Add(u"day=DATE");
    query->Open();
    EXPECT_EQ(query->FieldByName(u"total")->DataType(), ftCurrency);
    EXPECT_EQ(query->FieldByName(u"day")->DataType(), ftDate);
    EXPECT_EQ(query->FieldByName(u"day")->AsDateTime(), EncodeDate(2024, 5, 6));
    // Without a declaration or a stated type the first value decides.
    EXPECT_EQ(query->FieldByName(u"next")->DataType(), ftLargeint);
    // The field is 64 bits wide, yet 3 fits 32 bits, so AsInteger accepts it.
    EXPECT_EQ(query->FieldByName(u"next")->AsInteger(), 3);
}

}  // namespace
