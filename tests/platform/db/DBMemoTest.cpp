/*
 * Follows a memo bound to a memo field through opening, moving between records, closing and the
 * freeing of its data source, checking that its lines match the current record at each step.
 */
#include "DbFixtures.h"
#include "platform/db/DBMemo.h"

using namespace dbtest;

namespace {

TEST_F(DbTest, DBMemoFollowsItsFieldAcrossRecords)
{
    auto* data = new TMemoryDataSet(Root);
    data->FieldDefs().Add(u"note", ftMemo);
    data->AppendRecord({u"first line\r\nsecond line"});
    // An empty variant makes the note null, which the memo shows as no lines.
    data->AppendRecord({TVariant()});
    auto* source = new TDataSource(Root);
    source->SetDataSet(data);
    auto* memo = new TDBMemo(Root);
    memo->SetDataSource(source);
    memo->SetDataField(u"note");
    EXPECT_EQ(memo->Lines()->Count(), 0);
    data->Open();
    ASSERT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(U8(memo->Lines()->Strings(1)), "second line");
    data->Next();
    EXPECT_EQ(memo->Lines()->Count(), 0);
    data->First();
    EXPECT_EQ(memo->Lines()->Count(), 2);
    data->Close();
    EXPECT_EQ(memo->Lines()->Count(), 0);
    source->Free();
    EXPECT_EQ(memo->DataSource(), nullptr);
}

}  // namespace
