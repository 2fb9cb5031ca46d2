/*
 * Checks CSV reading at two levels: splitting text into records of fields, and loading those
 * records into a memory data set. The splitter keeps the starting line of a record and whether a
 * field was quoted. The loader needs both, to name the line in an error and to tell an empty
 * string from a null. Column types are inferred from the values unless field definitions were
 * added before loading.
 */
#include "DbFixtures.h"

using namespace dbtest;

namespace {

class CsvTest : public DbTest {
protected:
    // The data set belongs to Root, which frees it at the end of the test.
    TMemoryDataSet* Load(StringView text)
    {
        auto* data = new TMemoryDataSet(Root);
        data->LoadFromCsvText(text);
        return data;
    }
};

TEST(ParseCsv, QuotedFieldsKeepCommasQuotesAndLineBreaks)
{
    auto records = ParseCsv(u"a,b,c\r\n\"x, y\",\"say \"\"hi\"\"\",\"two\nlines\"\n,\"\",last\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(U8(records[1].Fields[0].Text), "x, y");
    EXPECT_EQ(U8(records[1].Fields[1].Text), "say \"hi\"");
    EXPECT_EQ(U8(records[1].Fields[2].Text), "two\nlines");
    EXPECT_EQ(records[2].Line, 4);
    EXPECT_FALSE(records[2].Fields[0].Quoted);
    EXPECT_TRUE(records[2].Fields[1].Quoted);
    EXPECT_EQ(records[2].Fields[1].Text, u"");
}

TEST(ParseCsv, MalformedTextNamesItsLine)
{
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"a\n\"open", "CSV line 2: a quoted field is not closed"},
        {u"a\n\"x\"y", "CSV line 2: text follows a closing quote"},
        {u"a\nx\"y", "CSV line 2: a quote inside an unquoted field"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseCsv(text);
            // Reached only when ParseCsv did not throw.
            ADD_FAILURE() << message;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(U8(e.Message()), message);
        }
    }
    EXPECT_THROW(ParseCsv(u"a,b,c", 2), EDatabaseError);
}

TEST_F(CsvTest, TypesAreInferredFromTheValues)
{
    // The second row tests the inference: an empty price does not stop the column being a float,
    // and a stamp may have a T in place of the space. The value 5000000000 does not fit in 32
    // bits, so the whole column becomes ftLargeint although the other value is 1.
    TMemoryDataSet* data = Load(
        u"id,name,price,born,stamp,member,big\n"
        u"1,\"Smith, Ann\",12.5,1980-01-31,2024-01-02 03:04:05,true,5000000000\n"
        u"2,\"O\"\"Neil\",,1975-12-01,2024-01-03T00:00:00,false,1\n");
    ASSERT_TRUE(data->Active());
    const std::pair<const char16_t*, TFieldType> expected[] = {
        {u"id", ftInteger}, {u"name", ftWideString}, {u"price", ftFloat}, {u"born", ftDate},
        {u"stamp", ftDateTime}, {u"member", ftBoolean}, {u"big", ftLargeint}};
    for (const auto& [name, type] : expected)
        EXPECT_EQ(data->FieldByName(name)->DataType(), type) << U8(name);
    // The size is the length of the longest value, "Smith, Ann", without its quotes.
    EXPECT_EQ(data->FieldByName(u"name")->Size(), 10);
    EXPECT_EQ(U8(data->FieldByName(u"name")->AsString()), "Smith, Ann");
    EXPECT_EQ(data->FieldByName(u"born")->AsDateTime(), EncodeDate(1980, 1, 31));
    data->Next();
    EXPECT_EQ(U8(data->FieldByName(u"name")->AsString()), "O\"Neil");
    EXPECT_TRUE(data->FieldByName(u"price")->IsNull());
    EXPECT_FALSE(data->FieldByName(u"member")->AsBoolean());
    EXPECT_EQ(data->RecordCount(), 2);
}

TEST_F(CsvTest, GivenTypesAreUsedAndCheckedValueByValue)
{
    auto* data = new TMemoryDataSet(Root);
    data->FieldDefs().Add(u"code", ftWideString, 5);
    data->FieldDefs().Add(u"qty", ftInteger);
    data->FieldDefs().Add(u"note", ftMemo);
    // Columns are matched by name, so their order may differ from the definitions, and a defined
    // column may be absent.
    data->LoadFromCsvText(u"qty,code\n007,\"\"\n");
    EXPECT_EQ(data->FieldByName(u"qty")->AsInteger(), 7);
    // A quoted empty text is an empty string, an absent column a null.
    EXPECT_FALSE(data->FieldByName(u"code")->IsNull());
    EXPECT_TRUE(data->FieldByName(u"note")->IsNull());

    try {
        data->LoadFromCsvText(u"qty\n1\nmany\n");
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(U8(e.Message()), "CSV line 3: 'many' is not a valid integer value for field 'qty'");
    }
    // A column without a definition is refused, and so is a record with fewer fields than the
    // header.
    EXPECT_THROW(data->LoadFromCsvText(u"qty,colour\n1,red\n"), EDatabaseError);
    EXPECT_THROW(data->LoadFromCsvText(u"qty,code\n1\n"), EDatabaseError);
}

TEST_F(CsvTest, LoadsAFileWithAByteOrderMark)
{
    TTempFile file(u"kivcsv");
    // The literal is split because a hex escape takes every hex digit after it, and the c of city
    // is one.
    const char text[] = "\xEF\xBB\xBF" "city\r\n\"Z\xC3\xBCrich\"\r\n";
    // The terminating zero of the array is left out of the file.
    file.Stream().WriteBuffer(text, sizeof text - 1);
    auto* data = new TMemoryDataSet(Root);
    data->LoadFromCsvFile(file.FileName());
    // If the mark were kept, it would be part of the first column's name and this lookup would
    // fail.
    EXPECT_EQ(data->FieldByName(u"city")->AsString(), u"Z\u00FCrich");
}

}  // namespace
