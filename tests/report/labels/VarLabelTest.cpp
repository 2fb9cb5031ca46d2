// Variable labels: a variable's value through each kind of display format as
// the page file records it, memo variables, repeated values, the texts of a
// label without a variable, and a variable that goes away.
#include <gtest/gtest.h>

#include <functional>

#include "LabelFixture.h"
#include "report/VekVar.h"

using namespace labels;

namespace {

// One row of the table: Set and Format are functions because the setters differ by data type and
// by format setting. Expected is UTF-8 and is compared twice, with what DataNow answers and with
// the text found in the page file.
struct FormatCase {
    const char* Name;
    TVekDataTypes Type;
    std::function<void(TVekVar&)> Set;
    std::function<void(TVekFormat&)> Format;
    const char* Expected;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Name; }

// Numbers behind the less obvious rows: a time is a fraction of a day, so 0.0625 * 24 = 1.5 hours
// gives 01:30. In 45366.75 the whole part is the day 2024-03-15 and .75 of a day is 18:00.
// 1234.5678 is rounded to two places and grouped, giving 1,234.57.
const FormatCase FormatCases[] = {
    {"TextThroughAnEditMask", dtypeString, [](TVekVar& v) { v.SetAsString(u"5551234567"); },
     [](TVekFormat& f) { f.SetDisplayFormat(u"(000) 000-0000;0;_"); }, "(555) 123-4567"},
    {"TextInUpperCase", dtypeString, [](TVekVar& v) { v.SetAsString(u"abc"); },
     [](TVekFormat& f) { f.SetTextCase(tcUpper); }, "ABC"},
    {"FloatWithoutFormatFixedTwoDigits", dtypeFloat, [](TVekVar& v) { v.SetAsFloat(3.14159); },
     [](TVekFormat& f) {
         f.SetFloatFormat(ffFixed);
         f.SetDigits(2);
     },
     "3.14"},
    {"FloatThroughAPicture", dtypeFloat, [](TVekVar& v) { v.SetAsFloat(1234.5); },
     [](TVekFormat& f) { f.SetDisplayFormat(u"#,##0.00"); }, "1,234.50"},
    {"FloatAsHoursAndMinutes", dtypeFloat, [](TVekVar& v) { v.SetAsFloat(0.0625); },
     [](TVekFormat& f) { f.SetDisplayFormat(u"HH:MM"); }, "01:30"},
    {"IntegerThroughAPicture", dtypeInteger, [](TVekVar& v) { v.SetAsInteger(7); },
     [](TVekFormat& f) { f.SetDisplayFormat(u"000"); }, "007"},
    {"CurrencyThroughAPicture", dtypeCurrency, [](TVekVar& v) { v.SetAsFloat(1234.5678); },
     [](TVekFormat& f) { f.SetDisplayFormat(u"#,##0.00"); }, "1,234.57"},
    {"BooleanAsAPairOfTexts", dtypeBoolean, [](TVekVar& v) { v.SetAsBoolean(false); },
     [](TVekFormat& f) { f.SetDisplayFormat(u"Yes;No"); }, "No"},
    {"DateThroughAPicture", dtypeDateTime, [](TVekVar& v) { v.SetAsDateTime(45366.75); },
     [](TVekFormat& f) { f.SetDisplayFormat(u"yyyy-mm-dd hh:nn"); }, "2024-03-15 18:00"},
    {"SuppressedNull", dtypeString,
     [](TVekVar& v) {
         // The text goes in before the null flag, so the empty result has to come from the flag
         // and not from a variable that never held a value.
         v.SetAsString(u"abc");
         v.SetIsNull(true);
     },
     [](TVekFormat& f) {
         f.SetSuppressNulls(true);
         f.SetTextCase(tcUpper);
     },
     ""},
};

class VarLabelTest : public LabelTest {
protected:
    // Makes the variable under the fixture's Owner, with its data type set before Initialize. The
    // name "Value" matters: AFreedVariableIsClearedFromItsLabel expects it back as the label's
    // display text.
    TVekExprVar* MakeVar(TVekDataTypes type)
    {
        auto* var = new TVekExprVar(Owner.get());
        var->SetName(u"Value");
        var->SetDataType(type);
        var->Initialize();
        return var;
    }
};

class DisplayFormats : public VarLabelTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DisplayFormats, TheLabelPrintsTheVariablesValueThroughItsFormat)
{
    // The variable has its value and the label its variable before Format touches the label's
    // DataFormat, so each row changes the format of a label that is already bound.
    const FormatCase& c = GetParam();
    TVekExprVar* var = MakeVar(c.Type);
    c.Set(*var);
    auto* label = Make<TVekvarlabel>(10, 5, 120, 17);
    label->SetVariable(var);
    c.Format(*label->DataFormat());
    EXPECT_EQ(U8(label->DataNow()), c.Expected);

    // Mark remembers where the page file stands, so that Since returns just the records this Print
    // adds.
    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    // The whole list is compared, so a second text record would fail too. The suppressed null
    // expects one record holding an empty text, not an absence of records.
    EXPECT_EQ(Texts(Since(mark)), (std::vector<std::string>{c.Expected}));
}

INSTANTIATE_TEST_SUITE_P(Labels, DisplayFormats, ::testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VarLabelTest, AMemoVariablePrintsAsAMemoEvenWithWrappingOff)
{
    TVekExprVar* var = MakeVar(dtypeMemo);
    var->SetAsString(u"first paragraph\r\nsecond paragraph");
    auto* label = Make<TVekvarlabel>(10, 5, 200, 17);
    label->SetVariable(var);
    // Wrapping is off, yet the memo type of the variable alone makes the label a memo.
    EXPECT_FALSE(label->WrapText());
    EXPECT_TRUE(label->IsMemo());

    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    const auto records = Since(mark);
    EXPECT_EQ(Texts(records), (std::vector<std::string>{"first paragraph"})) << "unwrapped: its first line";
    // The text of "first paragraph" would look the same from a plain label; the single justify
    // record is what tells that the memo path laid it out.
    EXPECT_EQ(Only(records, krTextJustify).size(), 1u) << "laid out by the memo";
}

TEST_F(VarLabelTest, ARepeatedValueLeavesTheLabelBlankWithoutBorder)
{
    TVekExprVar* var = MakeVar(dtypeString);
    var->SetAsString(u"Smith");
    // Makes "Smith" the value last seen, so the first print below already counts as a repeat.
    var->UpdateLast();
    auto* label = Make<TVekvarlabel>(10, 5, 120, 17);
    label->SetVariable(var);
    label->SetSuppressRepeats(true);
    // The border is there to show that a repeat holds back the whole label and not just its text.
    label->SetBorderType(btSingle);

    int64_t mark = Mark();
    label->Print(Page, Band->Height());
    // No record at all may appear, neither text nor border.
    EXPECT_TRUE(Since(mark).empty());

    // "Jones" differs from the remembered "Smith", so the same label prints again and its border
    // returns as four filled rectangles.
    var->SetAsString(u"Jones");
    mark = Mark();
    label->Print(Page, Band->Height());
    const auto records = Since(mark);
    EXPECT_EQ(Texts(records), (std::vector<std::string>{"Jones"}));
    EXPECT_EQ(Only(records, krFillRect).size(), 4u);
}

TEST_F(VarLabelTest, WithoutAVariableTheLabelPrintsItsCaptionElseItsFirstLineElseNothing)
{
    // The sources are filled from the weakest to the strongest: nothing, then the lines, then the
    // caption. Each step has to win over the one before, which is why the caption is set last
    // while the lines stay in place.
    auto* label = Make<TVekvarlabel>(10, 5, 120, 17);
    EXPECT_TRUE(label->DataNow().empty());
    label->Lines()->Add(u"first");
    label->Lines()->Add(u"second");
    EXPECT_EQ(label->DataNow(), u"first");
    label->SetCaption(u"caption");
    EXPECT_EQ(label->DataNow(), u"caption");
}

TEST_F(VarLabelTest, AFreedVariableIsClearedFromItsLabel)
{
    TVekExprVar* var = MakeVar(dtypeString);
    auto* label = Make<TVekvarlabel>(10, 5, 120, 17);
    label->SetVariable(var);
    EXPECT_EQ(label->DisplayText(), u"Value");
    // The label has to drop its pointer when the variable goes. Otherwise the DataNow call below
    // would read a freed variable.
    var->Free();
    EXPECT_EQ(label->Variable(), nullptr);
    EXPECT_TRUE(label->DataNow().empty());
}

}  // namespace
