/*
 * Checks how fields label, format and convert their values, mostly on an in-memory data set. SetUp
 * creates that set without columns; One then adds a column named f, appends one record and opens
 * the set, so a test reads its field from the current record. Later tests look at classes found by
 * name and at what freeing a data set does to its fields and data sources.
 */
#include "DbFixtures.h"

using namespace dbtest;

namespace {

class FieldTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Data = new TMemoryDataSet(Root);
        Data->SetName(u"Orders");
    }

    // The definition comes first because AppendRecord converts the value to the column's type.
    // Call it once in a test: a second definition named f would be refused as a duplicate.
    TField* One(TFieldType type, const TVariant& value, int size = 0)
    {
        Data->FieldDefs().Add(u"f", type, size);
        Data->AppendRecord({value});
        Data->Open();
        return Data->FieldByName(u"f");
    }

    TMemoryDataSet* Data = nullptr;
    // Expected texts such as $1,234.50 depend on the currency sign and separators, hence the fixed
    // default settings.
    TFormatSettingsOverride FSettings{TFormatSettings::Default()};
};

TEST_F(FieldTest, DisplayLabelFallsBackToTheFieldName)
{
    TField* field = One(ftInteger, 5);
    EXPECT_EQ(U8(field->DisplayLabel()), "f");
    field->SetDisplayLabel(u"Amount");
    EXPECT_EQ(U8(field->DisplayLabel()), "Amount");
    EXPECT_EQ(field->FieldNo(), 1);
    EXPECT_EQ(field->Index(), 0);
    EXPECT_EQ(field->Alignment(), taRightJustify);
    EXPECT_EQ(field->DisplayWidth(), 11);
}

TEST_F(FieldTest, CurrencyFieldShowsAnAmount)
{
    auto* field = static_cast<TFloatField*>(One(ftCurrency, 1234.5));
    EXPECT_TRUE(field->Currency());
    // The currency format shapes DisplayText alone, and AsString stays plain. A display format set
    // later replaces it, so the sign and the thousands separator go.
    EXPECT_EQ(U8(field->DisplayText()), "$1,234.50");
    EXPECT_EQ(U8(field->AsString()), "1234.5");
    field->SetDisplayFormat(u"0.000");
    EXPECT_EQ(U8(field->DisplayText()), "1234.500");
    EXPECT_EQ(field->AsInteger(), 1234);  // halves to even
}

TEST_F(FieldTest, BooleanAndStringTexts)
{
    auto* flag = static_cast<TBooleanField*>(One(ftBoolean, true));
    EXPECT_EQ(U8(flag->AsString()), "True");
    flag->SetDisplayValues(u"Yes;No");
    EXPECT_EQ(U8(flag->DisplayText()), "Yes");
    EXPECT_EQ(flag->AsInteger(), 1);
    try {
        flag->AsDateTime();
        FAIL() << "no exception";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(U8(e.Message()), "Cannot access field 'f' as type DateTime");
    }
}

TEST_F(FieldTest, StringFieldAppliesItsEditMaskToTheDisplayText)
{
    TField* field = One(ftString, u"5551234", 10);
    // The 0 between the semicolons says that the mask's literals are not part of the value, so the
    // dash shows in DisplayText and is absent from AsString.
    field->SetEditMask(u"000-0000;0;_");
    EXPECT_EQ(U8(field->DisplayText()), "555-1234");
    EXPECT_EQ(U8(field->AsString()), "5551234");
    EXPECT_EQ(field->DisplayWidth(), 10);
    EXPECT_EQ(field->Alignment(), taLeftJustify);
}

TEST_F(FieldTest, ValuesAreConvertedWhenAppended)
{
    Data->FieldDefs().Add(u"n", ftInteger);
    Data->FieldDefs().Add(u"d", ftDate);
    Data->FieldDefs().Add(u"b", ftBCD);
    Data->AppendRecord({u"42", u"2024-07-04 10:00", 2.12345});
    EXPECT_THROW(Data->AppendRecord({u"forty"}), EDatabaseError);
    EXPECT_THROW(Data->AppendRecord({1, 2, 3, 4}), EDatabaseError);
    Data->Open();
    EXPECT_EQ(Data->FieldByName(u"n")->AsInteger(), 42);
    EXPECT_EQ(Data->FieldByName(u"d")->AsDateTime(), EncodeDate(2024, 7, 4));  // a date keeps the day alone
    // The raw unit is one ten-thousandth: 2.12345 is 21234.5 units and ends as the even 21234.
    EXPECT_EQ(Data->FieldByName(u"b")->AsCurrency(), Currency::FromRaw(21234));
    EXPECT_EQ(Data->FieldByName(u"b")->Value().VarType(), varCurrency);
}

TEST_F(FieldTest, WideMemoAndMemoBlobBytes)
{
    Data->FieldDefs().Add(u"m", ftMemo);
    Data->FieldDefs().Add(u"w", ftWideMemo);
    Data->AppendRecord({u"caf\u00E9", u"A\u20AC"});
    Data->Open();
    auto* memo = static_cast<TBlobField*>(Data->FieldByName(u"m"));
    auto* wide = static_cast<TBlobField*>(Data->FieldByName(u"w"));
    // A memo stores one byte per character here, a wide memo two with the low byte first: U+20AC
    // becomes AC 20.
    EXPECT_EQ(memo->BlobBytes(), (TBytes{'c', 'a', 'f', 0xE9}));
    EXPECT_EQ(wide->BlobBytes(), (TBytes{'A', 0, 0xAC, 0x20}));
    EXPECT_EQ(U8(wide->DisplayText()), "(WIDEMEMO)");
}

TEST_F(FieldTest, ClassNamesAndPublishedTableTypeForOtherUnits)
{
    // Callers look for "TQUERY" among a data set's classes and read a
    // table's TableType by name.
    auto* query = new TSQLiteQuery(Root);
    bool derivesFromQuery = false;
    for (TClass cls = query->ClassType(); cls; cls = cls->ClassParent())
        derivesFromQuery = derivesFromQuery || UpperCase(cls->ClassName()) == u"TQUERY";
    EXPECT_TRUE(derivesFromQuery);
    auto* table = new TSQLiteTable(Root);
    table->SetTableType(ttASCII);
    EXPECT_EQ(GetOrdProp(table, u"TableType"), 4);
    EXPECT_EQ(U8(table->ClassName()), "TSQLiteTable");
    EXPECT_TRUE(table->Is<TTable>());

    // Registration has to come before the lookup by name. The object made through the class
    // reference takes its data type from its class, with no data set involved.
    RegisterDBClasses();
    TClass field = FindClass(u"TCurrencyField");
    EXPECT_TRUE(field->InheritsFrom(TFloatField::StaticClass()));
    auto* made = static_cast<TField*>(field->CreateComponent(Root));
    EXPECT_EQ(made->DataType(), ftCurrency);
}

TEST_F(FieldTest, FreeingTheDataSetFreesItsFieldsAndTellsItsSources)
{
    TField* field = One(ftInteger, 1);
    auto* source = new TDataSource(Root);
    source->SetDataSet(Data);
    auto* persistent = new TIntegerField(Root);  // owned elsewhere, listed here
    Data->Close();
    persistent->SetFieldName(u"f");
    persistent->SetDataSet(Data);
    EXPECT_EQ(Data->FieldCount(), 1);  // the dynamic field went with the close
    (void)field;
    // Counted after the close, so the dynamic field plays no part. The two components that go are
    // the data set and the persistent field, which is freed with the data set although Root owns
    // it; the source stays and loses its link.
    int before = Root->ComponentCount();
    Data->Free();
    Data = nullptr;
    EXPECT_EQ(Root->ComponentCount(), before - 2);
    EXPECT_EQ(source->DataSet(), nullptr);
}

}  // namespace
