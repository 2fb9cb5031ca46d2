// The eight arrangements with and without dividers, the printable-width
// question and its answers, and the bands growing to hold their labels.
#include "DropFixture.h"

namespace droplabels {
namespace {

enum class TLayout { Row, RowWithDividers, Column };
enum class TText { None, OtherBand, Above, Left };

struct ArrangeCase {
    const char* Name;
    TLayout Layout;
    TText Text;
    const char* Vars;     // places of the variable labels
    const char* Texts;    // places of the text labels
    const char* Dividers; // lefts of the dividers on the variable band | on the text band
    int DetailHeight;
    int HeaderHeight;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const ArrangeCase& c, std::ostream* os) { *os << c.Name; }

// Three variables dropped at 100, 4 on the detail band (20 high): a total
// (its label 100 by 19), a Boolean (a 12 by 12 check box) and a memo
// (200 by 19). Their text labels are 19 high and as wide as their names
// (7 pixels a character) plus 15: Alpha 50, Be 29, Gamma99 64.
class ArrangeTest : public DropTest, public ::testing::WithParamInterface<ArrangeCase> {
protected:
    void Drop()
    {
        Total(u"Alpha", Expr(u"Price", dtypeFloat));
        Expr(u"Be", dtypeBoolean);
        Expr(u"Gamma99", dtypeMemo);
        const ArrangeCase& c = GetParam();
        TSpeedButton* layout = c.Layout == TLayout::Row              ? Tool->sbHoriz
                               : c.Layout == TLayout::RowWithDividers ? Tool->sbHorizdiv
                                                                     : Tool->sbVert;
        layout->SetDown(true);
        (c.Text == TText::Left ? Tool->sbLeft : Tool->sbTop)->SetDown(true);
        ChooseTextBand(c.Text == TText::None ? String() : c.Text == TText::OtherBand ? u"PageHeaderBand" : u"DetailBand");
        DropOn(Detail, 100, 4, {u"Alpha", u"Be", u"Gamma99"});
    }
};

TEST_P(ArrangeTest, PlacesTheLabels)
{
    Drop();
    const ArrangeCase& c = GetParam();
    EXPECT_EQ(Places(Tool->VarLabelList), c.Vars);
    EXPECT_EQ(Places(Tool->TextLabelList), c.Texts);
    EXPECT_EQ(Lefts(Tool->VarDivList) + "|" + Lefts(Tool->TextDivList), c.Dividers);
    EXPECT_EQ(Detail->Height(), c.DetailHeight);
    EXPECT_EQ(Header->Height(), c.HeaderHeight);
    EXPECT_EQ(Asked(), 0);
    if (c.Text == TText::Left) {
        for (TVekLabel* text : Tool->TextLabelList)
            EXPECT_EQ(text->AlignHorizontal(), laRight);
        EXPECT_EQ(Tool->VarLabelList[2]->AlignHorizontal(), laLeft);
    }
    for (TVekVerticalDivider* divider : Tool->VarDivList) {
        EXPECT_EQ(divider->Parent(), Detail);
        EXPECT_EQ(divider->Top(), 1);
        EXPECT_EQ(divider->Height(), Detail->Height() - 1);
    }
    for (TVekVerticalDivider* divider : Tool->TextDivList)
        EXPECT_EQ(divider->Parent(), Header);
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, ArrangeTest,
    ::testing::Values(
        ArrangeCase{"RowNoText", TLayout::Row, TText::None, "100,4,100,19 210,4,12,12 232,4,200,19", "", "|", 23, 20},
        ArrangeCase{"RowTextOnOtherBand", TLayout::Row, TText::OtherBand, "100,4,100,19 210,4,12,12 249,4,200,19",
                    "100,4,50,19 210,4,29,19 249,4,64,19", "|", 23, 23},
        ArrangeCase{"RowTextAbove", TLayout::Row, TText::Above, "100,25,100,19 210,25,12,12 249,25,200,19",
                    "100,4,50,19 210,4,29,19 249,4,64,19", "|", 44, 20},
        ArrangeCase{"RowTextLeft", TLayout::Row, TText::Left, "152,4,100,19 293,4,12,12 381,4,200,19",
                    "100,4,50,19 262,4,29,19 315,4,64,19", "|", 23, 20},
        ArrangeCase{"DividedNoText", TLayout::RowWithDividers, TText::None, "100,4,100,19 210,4,12,12 232,4,200,19", "",
                    "206 228|", 23, 20},
        ArrangeCase{"DividedTextOnOtherBand", TLayout::RowWithDividers, TText::OtherBand,
                    "100,4,100,19 210,4,12,12 249,4,200,19", "100,4,50,19 210,4,29,19 249,4,64,19", "206 245|206 245", 23,
                    23},
        ArrangeCase{"DividedTextAbove", TLayout::RowWithDividers, TText::Above, "100,25,100,19 210,25,12,12 249,25,200,19",
                    "100,4,50,19 210,4,29,19 249,4,64,19", "206 245|", 44, 20},
        // The dividers stand before each pair, left of the text label.
        ArrangeCase{"DividedTextLeft", TLayout::RowWithDividers, TText::Left, "152,4,100,19 293,4,12,12 381,4,200,19",
                    "100,4,50,19 262,4,29,19 315,4,64,19", "258 311|", 23, 20},
        ArrangeCase{"ColumnNoText", TLayout::Column, TText::None, "100,4,100,19 100,28,12,12 100,45,200,19", "", "|", 64,
                    20},
        ArrangeCase{"ColumnTextOnOtherBand", TLayout::Column, TText::OtherBand, "100,4,100,19 100,28,12,12 100,45,200,19",
                    "100,4,50,19 100,28,29,19 100,45,64,19", "|", 64, 64},
        ArrangeCase{"ColumnTextAbove", TLayout::Column, TText::Above, "100,25,100,19 100,70,12,12 100,108,200,19",
                    "100,4,50,19 100,49,29,19 100,87,64,19", "|", 127, 20},
        // The variable labels stand at the drop point, their text labels left of them.
        ArrangeCase{"ColumnTextLeft", TLayout::Column, TText::Left, "100,4,100,19 100,28,12,12 100,45,200,19",
                    "47,4,50,19 68,28,29,19 33,45,64,19", "|", 64, 20}),
    [](const ::testing::TestParamInfo<ArrangeCase>& info) { return std::string(info.param.Name); });

TEST_F(DropTest, ABandTallerThanItsLabelsKeepsItsHeight)
{
    Expr(u"One", dtypeString);
    Detail->SetHeight(90);
    Tool->sbVert->SetDown(true);
    DropOn(Detail, 0, 0, {u"One"});
    EXPECT_EQ(Detail->Height(), 90);
}

// --- The printable-width question ------------------------------------------------------------------------

struct AnswerCase {
    const char* Name;
    TAnswer Answer;
    int PageWidth;
    const char* Vars;
    const char* Texts;
    const char* Dividers;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.Name; }

// Three totals (labels 100 wide) with their text labels on the page header,
// dropped at 50, 2 in a row with dividers: they stand at 50, 160 and 270.
class WidthQuestionTest : public DropTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(WidthQuestionTest, DoesWhatTheAnswerSays)
{
    const AnswerCase& c = GetParam();
    SetPrintableWidth(c.PageWidth);
    TVekExprVar* price = Expr(u"Price", dtypeFloat);
    Total(u"T1", price);
    Total(u"T2", price);
    Total(u"T3", price);
    const std::string before = FormState();
    Answer = c.Answer;
    Tool->sbHorizdiv->SetDown(true);
    ChooseTextBand(u"PageHeaderBand");
    DropOn(Detail, 50, 2, {u"T1", u"T2", u"T3"});
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(Places(Tool->VarLabelList), c.Vars);
    EXPECT_EQ(Places(Tool->TextLabelList), c.Texts);
    EXPECT_EQ(Lefts(Tool->VarDivList) + "|" + Lefts(Tool->TextDivList), c.Dividers);
    if (c.Answer == TAnswer::Cancel) {
        EXPECT_EQ(FormState(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WidthQuestionTest,
    ::testing::Values(
        AnswerCase{"CancelTakesTheDropBack", TAnswer::Cancel, 300, "", "", "|"},
        // The third label goes to the drop's left, 5 below the first row; a
        // wrapped row gets no dividers.
        AnswerCase{"WrapStartsARowBelow", TAnswer::Wrap, 300, "50,2,100,19 160,2,100,19 50,26,100,19",
                   "50,2,29,19 160,2,29,19 50,26,29,19", "|"},
        // f = 1 - 70 / 300: each label 76 wide.
        AnswerCase{"ShrinkFitsTheRow", TAnswer::Shrink, 300, "50,2,76,19 136,2,76,19 222,2,76,19",
                   "50,2,29,19 136,2,29,19 222,2,29,19", "132 218|132 218"},
        AnswerCase{"DeleteDropsWhatPassesTheWidth", TAnswer::Delete, 200, "50,2,100,19", "50,2,29,19", "|"},
        AnswerCase{"IgnoreLeavesTheRow", TAnswer::Ignore, 300, "50,2,100,19 160,2,100,19 270,2,100,19",
                   "50,2,29,19 160,2,29,19 270,2,29,19", "156 266|156 266"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.Name); });

TEST_F(DropTest, OneLabelPastTheWidthAsksNothing)
{
    SetPrintableWidth(150);
    Expr(u"Notes", dtypeMemo);
    DropOn(Detail, 10, 2, {u"Notes"});
    EXPECT_EQ(Asked(), 0);
    EXPECT_EQ(Places(Tool->VarLabelList), "10,2,200,19");
}

TEST_F(DropTest, TheQuestionIsNotAskedInAColumn)
{
    SetPrintableWidth(150);
    Expr(u"Notes", dtypeMemo);
    Expr(u"More", dtypeMemo);
    Tool->sbVert->SetDown(true);
    DropOn(Detail, 10, 2, {u"Notes", u"More"});
    EXPECT_EQ(Asked(), 0);
    EXPECT_EQ(Tool->VarLabelList.size(), 2u);
}

TEST_F(DropTest, WrappingLeavesALabelWiderThanThePageFirstInItsRow)
{
    SetPrintableWidth(150);
    Expr(u"Notes", dtypeMemo);
    Total(u"Sum", Expr(u"Price", dtypeFloat));
    Expr(u"More", dtypeMemo);
    Answer = TAnswer::Wrap;
    DropOn(Detail, 0, 0, {u"Notes", u"Sum", u"More"});
    EXPECT_EQ(Places(Tool->VarLabelList), "0,0,200,19 0,24,100,19 0,48,200,19");
    EXPECT_EQ(Detail->Height(), 67);
}

TEST_F(DropTest, ShrinkingFarBelowAQuarterMakesEveryLabelHalfAnInch)
{
    SetPrintableWidth(300);
    for (const char16_t* name : {u"M1", u"M2", u"M3", u"M4", u"M5", u"M6"})
        Expr(name, dtypeMemo);
    Answer = TAnswer::Shrink;
    DropOn(Detail, 0, 0, {u"M1", u"M2", u"M3", u"M4", u"M5", u"M6"});
    EXPECT_EQ(Places(Tool->VarLabelList), "0,0,50,19 60,0,50,19 120,0,50,19 180,0,50,19 240,0,50,19 300,0,50,19");
}

TEST_F(DropTest, ShrinkingLeavesCheckBoxesTheirSize)
{
    SetPrintableWidth(300);
    TVekExprVar* price = Expr(u"Price", dtypeFloat);
    Total(u"T1", price);
    Expr(u"Flag", dtypeBoolean);
    Total(u"T2", price);
    Total(u"T3", price);
    Answer = TAnswer::Shrink;
    DropOn(Detail, 50, 2, {u"T1", u"Flag", u"T2", u"T3"});
    // f = 1 - 92 / 300 over the three totals only.
    EXPECT_EQ(Places(Tool->VarLabelList), "50,2,69,19 129,2,12,12 151,2,69,19 230,2,69,19");
}

TEST_F(DropTest, ShrinkingARowOfCheckBoxesOnlyChangesNothing)
{
    SetPrintableWidth(20);
    Expr(u"F1", dtypeBoolean);
    Expr(u"F2", dtypeBoolean);
    Answer = TAnswer::Shrink;
    DropOn(Detail, 0, 0, {u"F1", u"F2"});
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(Places(Tool->VarLabelList), "0,0,12,12 22,0,12,12");
}

TEST_F(DropTest, ShrinkingPlacesTextLabelsLeftOfTheirVariables)
{
    SetPrintableWidth(300);
    TVekExprVar* price = Expr(u"Price", dtypeFloat);
    Total(u"T1", price);
    Total(u"T2", price);
    Total(u"T3", price);
    Answer = TAnswer::Shrink;
    Tool->sbLeft->SetDown(true);
    ChooseTextBand(u"DetailBand");
    DropOn(Detail, 0, 2, {u"T1", u"T2", u"T3"});
    // The row ends at 413 (text 29, 2, label 100, 10 between pairs), 113
    // past 300: f = 1 - 113 / 300, labels 62 wide; text labels keep theirs.
    EXPECT_EQ(Places(Tool->TextLabelList), "0,2,29,19 103,2,29,19 206,2,29,19");
    EXPECT_EQ(Places(Tool->VarLabelList), "31,2,62,19 134,2,62,19 237,2,62,19");
}

}  // namespace
}  // namespace droplabels
