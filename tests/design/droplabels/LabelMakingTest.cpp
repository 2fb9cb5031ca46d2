// Which label each kind of variable gets, what the fields of the sample
// database give their labels (from the field, or only from its definition
// when the data set is open without it), and the text labels that name them.
#include <functional>

#include "DropFixture.h"
#include "platform/db/MemoryDataSet.h"

namespace droplabels {
namespace {

// --- Variable kinds ---------------------------------------------------------------------------------

struct KindCase {
    const char* Name;
    // Runs inside the test body, because the variable needs the form and page that SetUp has made
    // by then. The variable it returns is also the one the label must show.
    std::function<TVekVar*(DropTest&)> Make;
    // The whole text Describe gives: class, width x height, alignment and flags, then for labels
    // with a data format the quoted display format, float format/digits and "w" with the format's
    // width. Check and image labels have no such part. Example: AVeryLongVariableName is 21
    // characters, at 6 pixels 126 wide, while Title would need only 30 and gets 65.
    const char* Expected;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.Name; }

// The builders of DropTest are protected and the lambdas in the case table are no members, so this
// class offers them again as public methods. The lambdas receive a DropTest& and cast it down,
// which holds because only this suite's test body calls Make.
class LabelKindTest : public DropTest, public ::testing::WithParamInterface<KindCase> {
public:
    TVekExprVar* MakeExpr(const char16_t* name, TVekDataTypes type) { return Expr(name, type); }
    TVekTotalvar* MakeTotal(const char16_t* name, TVekVar* watched) { return Total(name, watched); }
    template <typename V>
    V* MakeSystem(const char16_t* name) { return System<V>(name); }
    // Builds a new data set and data source on each call, named after the table, so a case should
    // call it once per table or two components would want the same name.
    TVekDBVar* MakeField(const char16_t* name, const char16_t* table, const char16_t* field)
    {
        return DBVar(name, Table(table), field);
    }
};

TEST_P(LabelKindTest, MakesTheLabelOfItsKind)
{
    // The variable must exist before DropOn, which refills the tool's list from the page and then
    // picks by name.
    TVekVar* variable = GetParam().Make(*this);
    DropOn(Detail, 10, 2, {variable->Name().c_str()});
    // A failed ASSERT inside Pick leaves only Pick, and the drop still runs; this check is what
    // ends the test before element 0 is read from an empty list.
    ASSERT_EQ(Tool->VarLabelList.size(), 1u);
    TVekLabel* label = Tool->VarLabelList[0];
    EXPECT_EQ(Describe(label), GetParam().Expected);
    EXPECT_EQ(Shown(label), variable);
    // The label belongs to the developer's form and not to the tool, so freeing the tool in
    // TearDown does not take it along.
    EXPECT_EQ(label->Owner(), Form);
    EXPECT_EQ(label->Parent(), Detail);
}

// Widths and heights: the tool has 100 pixels per inch; the band's font is
// 13 pixels high, so labels are 19 high and "X" is 7 wide; the tool's own
// font writes 6 pixels a character.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LabelKindTest,
    ::testing::Values(
        KindCase{"StringExpression", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"Title", dtypeString); },
                 "TVekvarlabel 65x19 left '' General/0 w15"},
        KindCase{"StringWithALongName",
                 [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"AVeryLongVariableName", dtypeString); },
                 "TVekvarlabel 126x19 left '' General/0 w15"},
        KindCase{"FloatExpression", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"Price", dtypeFloat); },
                 "TVekvarlabel 65x19 right '' Number/2 w15"},
        KindCase{"IntegerExpression", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"Count", dtypeInteger); },
                 "TVekvarlabel 65x19 right '' Number/0 w15"},
        KindCase{"CurrencyExpression", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"Amount", dtypeCurrency); },
                 "TVekvarlabel 65x19 left '' General/0 w15"},
        KindCase{"DateTimeExpression", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"When", dtypeDateTime); },
                 "TVekvarlabel 65x19 left 'ddddd' General/0 w15"},
        KindCase{"MemoExpressionWrapsTwoInchesWide",
                 [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"Notes", dtypeMemo); },
                 "TVekvarlabel 200x19 left wrap stretch '' General/0 w15"},
        KindCase{"BooleanExpression", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"Flag", dtypeBoolean); },
                 "TVekCheckLabel 12x12 left single"},
        KindCase{"BlobExpression", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"Bytes", dtypeBlob); },
                 "TVekImageLabel 100x100 left"},
        KindCase{"GraphicExpression", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeExpr(u"Logo", dtypeGraphic); },
                 "TVekImageLabel 100x100 left"},
        KindCase{"TotalOfAnExpression",
                 [](DropTest& t) {
                     auto& f = static_cast<LabelKindTest&>(t);
                     // Both Price and PriceTotal end up in the list, but the test picks only the
                     // returned total. Its label is 100 wide, the tool's one inch.
                     return f.MakeTotal(u"PriceTotal", f.MakeExpr(u"Price", dtypeFloat));
                 },
                 "TVekTotalvarLabel 100x19 right '' Number/2 w15"},
        KindCase{"TotalOfADatabaseField",
                 [](DropTest& t) {
                     auto& f = static_cast<LabelKindTest&>(t);
                     // A total over a database field takes the field's width instead of the inch:
                     // 10 characters of 7 pixels make 70. Its format is Number/2, while a plain
                     // label for the same field gets Currency/0.
                     return f.MakeTotal(u"CreditTotal", f.MakeField(u"Credit", u"customers", u"credit_limit"));
                 },
                 "TVekTotalvarLabel 70x19 right '' Number/2 w15"},
        KindCase{"DateTimeVariable",
                 [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeSystem<TVekDateTimeVar>(u"vvarDate"); },
                 "TVekvarlabel 65x19 left 'ddddd' General/0 w15"},
        KindCase{"PageVariable", [](DropTest& t) { return static_cast<LabelKindTest&>(t).MakeSystem<TVekPageVar>(u"vvarPage"); },
                 "TVekvarlabel 65x19 right '' Number/0 w15"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.Name); });

// --- Fields of the sample database, data set closed: a field is made for the label ------------------

struct FieldCase {
    const char* Name;
    const char16_t* Table;
    // May name a field the table does not have. The label then falls back to the plain
    // left-aligned one, 65 wide.
    const char16_t* Field;
    // Same notation as in KindCase. Company has a display width of 40, so 40 * 7 = 280, and
    // line_no has 6, so 42: a field's width may go below the 65 of a plain label. Memo, check and
    // image labels keep their fixed sizes whatever the field's width.
    const char* Expected;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.Name; }

// Needs no public builders, since its cases hold plain strings and the test body, being a member,
// reaches the protected ones itself.
class FieldLabelTest : public DropTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldLabelTest, TakesTypeFormatAndWidthFromTheField)
{
    TDataSource* source = Table(GetParam().Table);
    // The fixed name keeps the variable's own name out of the result: eight characters of 6 pixels
    // are 48, less than the 65 of a plain label.
    TVekDBVar* variable = DBVar(u"FieldVar", source, GetParam().Field);
    DropOn(Detail, 10, 2, {u"FieldVar"});
    ASSERT_EQ(Tool->VarLabelList.size(), 1u);
    EXPECT_EQ(Describe(Tool->VarLabelList[0]), GetParam().Expected);
    EXPECT_EQ(Shown(Tool->VarLabelList[0]), variable);
    // The field made for the label went with it; the table stays closed.
    EXPECT_EQ(source->DataSet()->FieldCount(), 0);
    EXPECT_FALSE(source->DataSet()->Active());
}

// Widths are "X" (7 pixels) times the field's display width.
INSTANTIATE_TEST_SUITE_P(
    SampleDatabase, FieldLabelTest,
    ::testing::Values(FieldCase{"Integer", u"customers", u"cust_no", "TVekvarlabel 77x19 right '' General/0 w15"},
                      FieldCase{"StringOfForty", u"customers", u"company", "TVekvarlabel 280x19 left '' General/0 w15"},
                      FieldCase{"Currency", u"customers", u"credit_limit", "TVekvarlabel 70x19 right '' Currency/0 w15 ucd"},
                      FieldCase{"Date", u"customers", u"since", "TVekvarlabel 70x19 left '' General/0 w15"},
                      FieldCase{"Boolean", u"customers", u"active", "TVekCheckLabel 12x12 left single"},
                      FieldCase{"Memo", u"customers", u"notes", "TVekvarlabel 200x19 left wrap stretch '' General/0 w15"},
                      FieldCase{"Graphic", u"customers", u"logo", "TVekImageLabel 100x100 left"},
                      FieldCase{"Float", u"products", u"weight_kg", "TVekvarlabel 70x19 right '' Number/2 w15"},
                      FieldCase{"DateTime", u"orders", u"sale_date", "TVekvarlabel 126x19 left '' General/0 w15"},
                      FieldCase{"FormattedBcd", u"orders", u"discount", "TVekvarlabel 49x19 right '' General/0 w15"},
                      FieldCase{"SmallInteger", u"order_lines", u"line_no", "TVekvarlabel 42x19 right '' General/0 w15"},
                      FieldCase{"MissingField", u"customers", u"nosuch", "TVekvarlabel 65x19 left '' General/0 w15"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.Name); });

TEST_F(DropTest, ADatabaseVariableWithoutADataSourceGetsAPlainLabel)
{
    // The field name alone leads nowhere without a data source to look it up in, so the outcome
    // equals that of a missing field.
    DBVar(u"Loose", nullptr, u"company");
    DropOn(Detail, 10, 2, {u"Loose"});
    ASSERT_EQ(Tool->VarLabelList.size(), 1u);
    EXPECT_EQ(Describe(Tool->VarLabelList[0]), "TVekvarlabel 65x19 left '' General/0 w15");
}

// --- Data set open without the field: only the definition is consulted -----------------------------

// Opens the data set with persistent fields for Keep only, so that it has no
// field for the others and cannot take new ones.
void OpenWithOnly(TDataSet* data, const char16_t* keep)
{
    // Find below needs the definitions, and a data set that has never been opened may not have
    // read them yet. Definitions added by hand, as in the time test, have to survive this call.
    data->FieldDefs().Update();
    // Must come before Open: a data set opened without any fields creates one for each definition,
    // and then nothing would be left that exists only as a definition.
    data->FieldDefs().Find(keep)->CreateField(data);
    data->Open();
}

struct DefinitionCase {
    const char* Name;
    const char16_t* Field;
    // Differs from FieldCase for the same column, because a definition carries no display width or
    // field format. The discount column is 49 wide with General/0 through its field, but 65 wide
    // with Number/2 through its definition. Only order_no, the field kept by the test, still gets
    // its width from a field: 11 * 7 = 77.
    const char* Expected;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const DefinitionCase& c, std::ostream* os) { *os << c.Name; }

class DefinitionLabelTest : public DropTest, public ::testing::WithParamInterface<DefinitionCase> {};

TEST_P(DefinitionLabelTest, FormatsFromTheDefinitionAndMakesNoField)
{
    TDataSource* source = Table(u"orders");
    // Opened before the drop, so that the tool meets an active data set holding the single field
    // order_no.
    OpenWithOnly(source->DataSet(), u"order_no");
    DBVar(u"FieldVar", source, GetParam().Field);
    DropOn(Detail, 10, 2, {u"FieldVar"});
    ASSERT_EQ(Tool->VarLabelList.size(), 1u);
    EXPECT_EQ(Describe(Tool->VarLabelList[0]), GetParam().Expected);
    // Still just the persistent field; a second one would mean the tool had added a field to an
    // open data set.
    EXPECT_EQ(source->DataSet()->FieldCount(), 1);
    // The tool must not close the developer's data set in order to reach a field.
    EXPECT_TRUE(source->DataSet()->Active());
}

// Dates and times show the locale's short formats, never a weekday's name.
INSTANTIATE_TEST_SUITE_P(
    OpenOrders, DefinitionLabelTest,
    ::testing::Values(DefinitionCase{"DateTime", u"sale_date", "TVekvarlabel 65x19 left 'ddddd t' General/0 w15"},
                      DefinitionCase{"Date", u"ship_date", "TVekvarlabel 65x19 left 'ddddd' General/0 w15"},
                      DefinitionCase{"Currency", u"amount_paid", "TVekvarlabel 65x19 right '' Currency/0 w15 ucd"},
                      DefinitionCase{"FormattedBcd", u"discount", "TVekvarlabel 65x19 right '' Number/2 w15"},
                      DefinitionCase{"Integer", u"cust_no", "TVekvarlabel 65x19 right '' General/0 w15"},
                      DefinitionCase{"Memo", u"comments", "TVekvarlabel 200x19 left wrap stretch '' General/0 w15"},
                      DefinitionCase{"Boolean", u"paid", "TVekCheckLabel 12x12 left single"},
                      DefinitionCase{"FieldThatIsThere", u"order_no", "TVekvarlabel 77x19 right '' General/0 w15"}),
    [](const ::testing::TestParamInfo<DefinitionCase>& info) { return std::string(info.param.Name); });

TEST_F(DropTest, ATimeDefinitionGetsTheShortTimeFormat)
{
    // A data set in memory lets the test define a pure time column itself. The form owns it and
    // frees it in TearDown.
    auto* data = new TMemoryDataSet(Form);
    data->SetName(u"Times");
    // This column exists only to become the one persistent field, which leaves "at" without a
    // field once the data set is open.
    data->FieldDefs().Add(u"keep", ftString, 10);
    data->FieldDefs().Add(u"at", ftTime);
    auto* source = new TDataSource(Form);
    source->SetName(u"TimesSource");
    source->SetDataSet(data);
    OpenWithOnly(data, u"keep");
    DBVar(u"AtVar", source, u"at");
    DropOn(Detail, 10, 2, {u"AtVar"});
    ASSERT_EQ(Tool->VarLabelList.size(), 1u);
    EXPECT_EQ(Describe(Tool->VarLabelList[0]), "TVekvarlabel 65x19 left 't' General/0 w15");
}

// --- Text labels --------------------------------------------------------------------------------------------

struct CaptionCase {
    const char* Name;
    std::function<void(DropTest&)> Make;  // makes a variable named Named
    // Plain ASCII, since the expected width is computed from the number of bytes in this string.
    const char* Caption;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.Name; }

// Public builders for the lambdas of the case table, as in LabelKindTest. Each way of making the
// variable gives it the name Named, which the test body picks.
class TextLabelTest : public DropTest, public ::testing::WithParamInterface<CaptionCase> {
public:
    TDataSource* MakeTable(const char16_t* name) { return Table(name); }
    // The source may be null; the caption then comes from the field name stored in the variable.
    void MakeDBVar(TDataSource* source, const char16_t* field) { DBVar(u"Named", source, field); }
    void MakeExpr() { Expr(u"Named", dtypeString); }
};

TEST_P(TextLabelTest, NamesItsVariableInTheBandsFont)
{
    GetParam().Make(*this);
    // DropOn refills the boxes once more, so this relies on a refill keeping the chosen band. The
    // header is chosen because the drop goes to the detail band, and the parent then shows which
    // band was used.
    ChooseTextBand(u"PageHeaderBand");
    DropOn(Detail, 10, 2, {u"Named"});
    ASSERT_EQ(Tool->TextLabelList.size(), 1u);
    TVekLabel* text = Tool->TextLabelList[0];
    EXPECT_EQ(U8(text->ClassName()), "TVekvarlabel");
    // A text label is of the same class as a variable label but is bound to no variable; it shows
    // only its caption.
    EXPECT_EQ(Shown(text), nullptr);
    EXPECT_EQ(text->Parent(), Header);
    EXPECT_EQ(U8(text->Caption()), GetParam().Caption);
    EXPECT_EQ(U8(text->Font()->Name()), "Arial");
    EXPECT_EQ(text->Font()->Height(), -13);
    EXPECT_EQ(text->Height(), 19);
    // The caption's width in the label's font (7 a character) plus 15.
    EXPECT_EQ(text->Width(), 7 * static_cast<int>(std::string(GetParam().Caption).size()) + 15);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, TextLabelTest,
    ::testing::Values(
        CaptionCase{"FieldsDisplayLabel",
                    [](DropTest& t) {
                        auto& f = static_cast<TextLabelTest&>(t);
                        TDataSource* source = f.MakeTable(u"customers");
                        TDataSet* data = source->DataSet();
                        data->FieldDefs().Update();
                        // The persistent field is made on a closed data set, so the tool finds a
                        // field already there and has to take its display label instead of the
                        // column name.
                        data->FieldDefs().Find(u"company")->CreateField(data)->SetDisplayLabel(u"Customer name");
                        f.MakeDBVar(source, u"company");
                    },
                    "Customer name"},
        CaptionCase{"FieldWithoutDisplayLabel",
                    [](DropTest& t) {
                        auto& f = static_cast<TextLabelTest&>(t);
                        // Here no field exists beforehand, and the caption falls back to the
                        // column name.
                        f.MakeDBVar(f.MakeTable(u"customers"), u"company");
                    },
                    "company"},
        CaptionCase{"MissingFieldsName",
                    [](DropTest& t) { static_cast<TextLabelTest&>(t).MakeDBVar(nullptr, u"ghost_field"); }, "ghost_field"},
        CaptionCase{"ExpressionsName", [](DropTest& t) { static_cast<TextLabelTest&>(t).MakeExpr(); }, "Named"}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.Name); });

TEST_F(DropTest, LabelsAreNamedAfterTheirClassInTheDevelopersForm)
{
    Expr(u"One", dtypeString);
    // A boolean yields a check label, so the test sees two classes and thus two independent series
    // of names.
    Expr(u"Two", dtypeBoolean);
    ChooseTextBand(u"DetailBand");
    DropOn(Detail, 10, 2, {u"One", u"Two"});
    ASSERT_EQ(Tool->VarLabelList.size(), 2u);
    // Names are the class name without its TVek prefix, with a number added once the plain name is
    // taken. For each variable the text label is made before the variable label, so the order is
    // varlabel, varlabel1, varlabel2, and the check label starts its own series without a number.
    EXPECT_EQ(U8(Tool->TextLabelList[0]->Name()), "varlabel");
    EXPECT_EQ(U8(Tool->VarLabelList[0]->Name()), "varlabel1");
    EXPECT_EQ(U8(Tool->TextLabelList[1]->Name()), "varlabel2");
    EXPECT_EQ(U8(Tool->VarLabelList[1]->Name()), "CheckLabel");
    EXPECT_EQ(Tool->VarLabelList[1]->Owner(), Form);
}

}  // namespace
}  // namespace droplabels
