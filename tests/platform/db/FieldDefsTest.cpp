/*
 * Checks how a data set's column definitions are read, searched and turned into fields. Most tests
 * use a three-column query on the sample database: Update fills the definitions while the query
 * stays closed, a definition can then make a persistent field, and Open matches the fields to the
 * columns. One test uses an in-memory set, whose definitions are added by hand.
 */
#include "DbFixtures.h"

using namespace dbtest;

namespace {

class FieldDefsTest : public DbTest {
protected:
    TSQLiteQuery* CustomersQuery()
    {
        TSQLiteQuery* query = Query(Database(SampleDbPath()), u"SELECT cust_no, company, notes FROM customers");
        query->SetName(u"Customers");
        return query;
    }
};

TEST_F(FieldDefsTest, UpdateReadsTheColumnsWithoutOpening)
{
    TSQLiteQuery* query = CustomersQuery();
    query->FieldDefs().Update();
    EXPECT_FALSE(query->Active());
    ASSERT_EQ(query->FieldDefs().Count(), 3);
    // The lookup ignores case and gives back the column's own spelling. FieldNo counts from 1 and
    // IndexOf from 0, so company, the second column, has FieldNo 2, while index 2 is notes, the
    // third.
    TFieldDef* company = query->FieldDefs().Find(u"COMPANY");
    EXPECT_EQ(U8(company->Name()), "company");
    EXPECT_EQ(company->DataType(), ftString);
    EXPECT_EQ(company->Size(), 40);
    EXPECT_EQ(company->FieldNo(), 2);
    EXPECT_EQ(query->FieldDefs().IndexOf(u"notes"), 2);
    EXPECT_EQ(query->FieldDefs().IndexOf(u"nothing"), -1);
}

TEST_F(FieldDefsTest, FindRaisesForAMissingName)
{
    TSQLiteQuery* query = CustomersQuery();
    query->FieldDefs().Update();
    try {
        query->FieldDefs().Find(u"Nothing");
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(U8(e.Message()), "Customers: Field 'Nothing' not found");
    }
    query->Open();
    EXPECT_EQ(query->FindField(u"Nothing"), nullptr);
    EXPECT_THROW(query->FieldByName(u"Nothing"), EDatabaseError);
}

TEST_F(FieldDefsTest, CreateFieldIsRefusedOnAnOpenDataSetWhosePersistentFieldsLackIt)
{
    TSQLiteQuery* query = CustomersQuery();
    query->FieldDefs().Update();
    // A persistent field for one column only.
    TField* custNo = query->FieldDefs().Find(u"cust_no")->CreateField(query);
    EXPECT_EQ(custNo->DataSet(), query);
    query->Open();
    // A persistent field made before Open stands in for the automatic ones, so just one of the
    // three columns has a field.
    EXPECT_EQ(query->FieldCount(), 1);
    int components = query->ComponentCount();
    EXPECT_THROW(query->FieldDefs().Find(u"company")->CreateField(query), EDatabaseError);
    EXPECT_EQ(query->FieldCount(), 1);
    EXPECT_EQ(query->ComponentCount(), components);  // the refused field is gone again
    EXPECT_EQ(query->FieldByName(u"cust_no")->AsInteger(), 1001);

    // Closed, the same field may be made; persistent fields survive closing.
    query->Close();
    TField* company = query->FieldDefs().Find(u"company")->CreateField(query);
    EXPECT_EQ(U8(company->ClassName()), "TStringField");
    query->Open();
    EXPECT_EQ(U8(company->AsString()), "Harbour Supplies Ltd");
    query->Close();
    EXPECT_EQ(query->FieldCount(), 2);
}

TEST_F(FieldDefsTest, PersistentFieldWithoutAColumnFailsTheOpen)
{
    auto* memory = new TMemoryDataSet(Root);
    memory->FieldDefs().Add(u"a", ftInteger);
    memory->FieldDefs().Add(u"b", ftInteger);
    EXPECT_THROW(memory->FieldDefs().Add(u"A", ftString), EDatabaseError);
    // The stray field names no column, so Open fails and the set stays closed. Once it is freed
    // the field list is empty, and the next Open builds a and b from the definitions.
    auto* stray = new TIntegerField(Root);
    stray->SetFieldName(u"zz");
    stray->SetDataSet(memory);
    EXPECT_THROW(memory->Open(), EDatabaseError);
    EXPECT_FALSE(memory->Active());
    stray->Free();
    EXPECT_EQ(memory->FieldCount(), 0);
    memory->Open();
    EXPECT_EQ(memory->FieldCount(), 2);
}

TEST_F(FieldDefsTest, FieldNamesComeFromFieldsOrDefinitions)
{
    TSQLiteQuery* query = CustomersQuery();
    TStringList names;
    query->GetFieldNames(names);
    EXPECT_EQ(U8(names.CommaText()), "cust_no,company,notes");
    query->Open();
    // Moving the field changes the order of the names; the second call replaces the list's old
    // contents.
    query->FieldByName(u"notes")->SetIndex(0);
    query->GetFieldNames(names);
    EXPECT_EQ(U8(names.CommaText()), "notes,cust_no,company");
}

}  // namespace
