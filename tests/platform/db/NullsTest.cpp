/*
 * Checks that null fields read as null, as empty text and as zero through the typed accessors.
 * Each test builds a single row of nulls, one in a SQLite table and one in memory, and hands the
 * open data set to ExpectAllNull. That helper first loops over whatever fields there are and then
 * asks for some by name, so both rows need the columns i, f, c, b, d, m, g and bl.
 */
#include "DbFixtures.h"

using namespace dbtest;

namespace {

// One row of nulls in a column of every declared kind, and the same row in memory.
class NullsTest : public DbTest {};

void ExpectAllNull(TDataSet* data)
{
    // A field of an empty data set is null too, so without this check the rest could pass with no
    // row at all.
    ASSERT_FALSE(data->IsEmpty());
    for (TField* field : data->Fields()) {
        SCOPED_TRACE(U8(field->FieldName()));
        EXPECT_TRUE(field->IsNull());
        EXPECT_TRUE(field->Value().IsNull());
        EXPECT_EQ(U8(field->AsString()), "");
        // Null blobs show a kind name instead of empty text, so they are kept out of the
        // DisplayText check and tested by name below.
        if (field->IsBlob()) {
            EXPECT_EQ(static_cast<TBlobField*>(field)->BlobSize(), 0);
            TMemoryStream stream;
            static_cast<TBlobField*>(field)->SaveToStream(stream);
            EXPECT_EQ(stream.Size(), 0);
        } else {
            EXPECT_EQ(U8(field->DisplayText()), "");
        }
    }
    EXPECT_EQ(data->FieldByName(u"i")->AsInteger(), 0);
    EXPECT_EQ(data->FieldByName(u"f")->AsFloat(), 0);
    EXPECT_EQ(data->FieldByName(u"c")->AsCurrency(), Currency());
    EXPECT_FALSE(data->FieldByName(u"b")->AsBoolean());
    EXPECT_EQ(data->FieldByName(u"d")->AsDateTime(), 0);
    // Blobs show their kind in lower case while null.
    EXPECT_EQ(U8(data->FieldByName(u"m")->DisplayText()), "(memo)");
    EXPECT_EQ(U8(data->FieldByName(u"g")->DisplayText()), "(graphic)");
    EXPECT_EQ(U8(data->FieldByName(u"bl")->DisplayText()), "(blob)");
}

TEST_F(NullsTest, NullInEveryTypeFromSQLite)
{
    TScratchDb scratch;
    // The values are all null and carry no type, so the field kinds have to come from the declared
    // column types.
    scratch.Exec(
        "CREATE TABLE t (s VARCHAR(10), w TEXT, i INTEGER, l BIGINT, f REAL, c CURRENCY, n NUMERIC(8,2), b BOOLEAN,"
        " d DATE, t TIME, dt DATETIME, m MEMO, g IMAGE, bl BLOB);"
        "INSERT INTO t DEFAULT VALUES;");
    auto* query = Query(Database(scratch.FileName()), u"SELECT * FROM t");
    query->Open();
    ExpectAllNull(query);
}

TEST_F(NullsTest, NullInEveryTypeInMemory)
{
    auto* memory = new TMemoryDataSet(Root);
    const std::pair<const char16_t*, TFieldType> defs[] = {
        {u"s", ftString}, {u"w", ftWideString}, {u"i", ftInteger}, {u"l", ftLargeint}, {u"f", ftFloat},
        {u"c", ftCurrency}, {u"n", ftBCD}, {u"b", ftBoolean}, {u"d", ftDate}, {u"t", ftTime},
        {u"dt", ftDateTime}, {u"m", ftMemo}, {u"g", ftGraphic}, {u"bl", ftBlob}, {u"wm", ftWideMemo},
        {u"sg", ftSingle}, {u"fb", ftFMTBcd}, {u"sm", ftSmallint}, {u"by", ftByte}};
    for (const auto& [name, type] : defs)
        memory->FieldDefs().Add(name, type, type == ftString ? 10 : 0);
    memory->AppendRecord({});
    memory->Open();
    ExpectAllNull(memory);
}

}  // namespace
