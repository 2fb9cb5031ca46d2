// What each graphic label records in the page file for its settings: check
// boxes, lines, shapes, dividers and bar codes, printed as a band of fixed
// height prints them (the band stands at 50, 100 on the page).
#include <functional>

#include "GraphicFixture.h"
#include "output/KivFileFormat.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"

using namespace graphic;

namespace {

// RecordCase names the fixture in its builder, and the fixture takes RecordCase as its parameter
// type. Declaring the class first breaks that circle; a reference to it needs no more.
class LabelRecordsTest;

// One label and the records it must leave. Ids chooses the kinds of record that are looked at, and
// Expected lists them in the order they are printed; an empty list means that none of those kinds
// may appear.
struct RecordCase {
    const char* Name;
    // A function rather than a label, because the table is made without a fixture and a label
    // needs the band of the running test.
    std::function<TVekLabel*(LabelRecordsTest&)> Build;
    std::vector<int> Ids;
    std::vector<std::string> Expected;
};

// Shows a failing case by its name; GoogleTest finds the function through the namespace of the
// type.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.Name; }

// Holds the builders the table's cases call. They are public because the lambdas in the table
// stand outside the class. Each test gets its own fixture, so a label or variable made for one
// case does not meet those of another.
class LabelRecordsTest : public GraphicTest, public ::testing::WithParamInterface<RecordCase> {
public:
    template <typename L>
    L* Label(int left, int top, int width, int height)
    {
        // Positions are relative to the band at 50, 100, so 10, 5 in a builder becomes 60, 105 in
        // a record.
        return Make<L>(left, top, width, height);
    }

    TVekExprVar* Bool(bool value)
    {
        TVekExprVar* var = Var(u"Flag", dtypeBoolean);
        var->SetAsBoolean(value);
        return var;
    }

    TVekExprVar* Text(const String& value)
    {
        TVekExprVar* var = Var(u"Code", dtypeString);
        var->SetAsString(value);
        return var;
    }

    // The pen's colour and width come back in the record, and Box spells out the same red and 2,
    // so the two have to change together. Without a variable the box is drawn marked; with a false
    // one there is no record at all.
    TVekCheckLabel* Check(TVekCheckStyle style, TVekVar* var)
    {
        auto* label = Label<TVekCheckLabel>(10, 5, 12, 12);
        label->Pen()->SetColor(clRed);
        label->Pen()->SetWidth(2);
        label->SetCheckStyle(style);
        label->SetVariable(var);
        return label;
    }

    TVekLine* Line(TVekLineType type, TVekHorizontalAlign h, TVekVerticalAlign v)
    {
        // On the page the label spans 60 to 160 and 103 to 120. With a pen of 3 a line at the
        // bottom fills 117 to 120 and one at the right 157 to 160. The middle is 103 + 17 / 2 =
        // 111 in whole numbers, where the line's upper edge goes. Along its length a straight line
        // runs one pixel past the label, to 161 or 121.
        auto* label = Label<TVekLine>(10, 3, 100, 17);
        label->Pen()->SetWidth(3);
        label->SetLineType(type);
        label->SetAlignHorizontal(h);
        label->SetAlignVertical(v);
        return label;
    }

    TVekShape* Shape(TVekShapeType type, int pen = 1)
    {
        // Circles and squares take the short side, 40, and are centred across: 60 + (100 - 40) / 2
        // = 90, up to 130. Rounded corners are 40 / 4 = 10. A pen of 3 draws an ellipse in by 1 on
        // each side and a pen of 1 not at all, while a rectangle keeps the label's bounds with
        // either.
        auto* label = Label<TVekShape>(10, 3, 100, 40);
        label->Pen()->SetWidth(pen);
        label->SetShapeType(type);
        return label;
    }

    TVekVerticalDivider* Divider(int width)
    {
        // Of these four numbers only the left one shows in the records, as 50 + 200 = 250. The
        // fill is as wide as the divider width and runs from 100 to 140. A width of 0 gives a line
        // instead of a fill, and that line goes to 141.
        auto* label = Label<TVekVerticalDivider>(200, 17, 30, 5);
        label->SetDividerWidth(width);
        return label;
    }

    // A code of "AB" (Code 39, 64 pixels long at these widths) or "1234"
    // (2 of 5, 45 pixels) in a label 300 long and 40 across.
    TVekBarCodeLabel* Code(TVekBarCodeType type, TVekDirection direction, TVekHorizontalAlign h,
                           TVekVerticalAlign v, const String& text)
    {
        const bool vertical = direction == bdVertical;
        // The sides are swapped for a vertical code, so the 300 always lies along the code and the
        // 40 across it. The alignment along the code then has the same room in both directions.
        auto* label = Label<TVekBarCodeLabel>(10, 0, vertical ? 40 : 300, vertical ? 300 : 40);
        label->SetBarCodeType(type);
        label->SetDirection(direction);
        // The horizontal alignment places a horizontal code. For "AB" the left is 60 + 2 = 62, the
        // centre 60 + (300 - 64) / 2 = 178 and the right 360 - 2 - 64 = 294. For "1234" the centre
        // is 60 + (300 - 45) / 2 = 187, the half pixel dropped.
        label->SetAlignHorizontal(h);
        // For a vertical code this one counts: top 100 + 2 = 102, middle 100 + (300 - 64) / 2 =
        // 218, bottom 400 - 2 - 64 = 334.
        label->SetAlignVertical(v);
        label->SetVariable(Text(text));
        return label;
    }
};

TEST_P(LabelRecordsTest, PrintsItsRecords)
{
    const RecordCase& c = GetParam();
    // The label is built before the mark is taken, so what is compared comes from the print alone.
    TVekLabel* label = c.Build(*this);
    const int64_t mark = Mark();
    label->Print(Page, Band->Height());
    EXPECT_EQ(Drawing(Since(mark), c.Ids), c.Expected);
    // At the band's fixed height one print has to finish the label, even one that recorded
    // nothing.
    EXPECT_TRUE(label->EndPrint());
}

const std::vector<int> kCheck{krDrawCheckBox};
const std::vector<int> kFill{krFillRect};
// A line may be a fill or a move and a draw. Looking for all three kinds shows that a case uses
// one way and not both.
const std::vector<int> kPath{krMoveTo, krLineTo, krFillRect};
const std::vector<int> kShapes{krEllipse, krRoundRect, krRectangle};
// The text records are included so that the message of a label without a variable is seen, and so
// that a stray text beside real bars would fail the case.
const std::vector<int> kCodes{krPrint3of9Barcode, krPrint2of5Barcode, krTextout, krTextRect};

// Gives the full text of a check box record. The rectangle is left, top, right, bottom on the
// page, and the style is the page file's kcs value, not the cs value set on the label.
std::string Box(const char* rect, int style)
{
    return std::string("DrawCheckBox rect=") + rect + " style=" + std::to_string(style) +
           " color=" + std::to_string(clRed) + " thickness=2";
}

// Gives the full text of a bar code record. Across the bars the size is 40 - 2 - 2 = 36; along the
// code it is recorded as 0, so a horizontal code has width 0 and a vertical one height 0. With
// narrow 1 and wide 3 a Code 39 character takes 6 + 9 pixels and a gap of 1, and "AB" with its
// start and stop characters makes 4 * 16 = 64.
std::string Bars(const char* kind, int left, int top, int width, int height, bool vertical, const char* data)
{
    return std::string(kind) + " left=" + std::to_string(left) + " top=" + std::to_string(top) +
           " width=" + std::to_string(width) + " height=" + std::to_string(height) +
           " narrow=1 wide=3 inches=0 vertical=" + (vertical ? "1" : "0") + " data=\"" + data + "\"";
}

// The last argument turns a case's name into the test's name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelRecordsTest,
    ::testing::Values(
        // A check label at 10, 5, 12 by 12, with a red pen two pixels wide.
        RecordCase{"CheckWithoutVariableIsMarked", [](auto& t) { return t.Check(csCross, nullptr); }, kCheck,
                   {Box("60,105,72,117", kcsCross)}},
        RecordCase{"CheckStyleTick", [](auto& t) { return t.Check(csCheck, nullptr); }, kCheck,
                   {Box("60,105,72,117", kcsCheck)}},
        RecordCase{"CheckTrueIsMarked", [](auto& t) { return t.Check(csCross, t.Bool(true)); }, kCheck,
                   {Box("60,105,72,117", kcsCross)}},
        RecordCase{"CheckFalseIsEmpty", [](auto& t) { return t.Check(csCross, t.Bool(false)); }, kCheck, {}},
        // A line at 10, 3, 100 by 17 with a pen three pixels wide.
        RecordCase{"HorizontalBottomEndsOneAboveTheBottomEdge",
                   [](auto& t) { return t.Line(ltHorizontal, laLeft, laBottom); }, kPath,
                   {"FillRect rect=60,117,161,120"}},
        RecordCase{"HorizontalTop", [](auto& t) { return t.Line(ltHorizontal, laLeft, laTop); }, kPath,
                   {"FillRect rect=60,103,161,106"}},
        RecordCase{"HorizontalMiddle", [](auto& t) { return t.Line(ltHorizontal, laLeft, laMiddle); }, kPath,
                   {"FillRect rect=60,111,161,114"}},
        RecordCase{"HorizontalCentredVertically", [](auto& t) { return t.Line(ltHorizontal, laLeft, laCenterVert); },
                   kPath, {"FillRect rect=60,111,161,114"}},
        RecordCase{"VerticalLeft", [](auto& t) { return t.Line(ltVertical, laLeft, laBottom); }, kPath,
                   {"FillRect rect=60,103,63,121"}},
        RecordCase{"VerticalCentre", [](auto& t) { return t.Line(ltVertical, laCenter, laBottom); }, kPath,
                   {"FillRect rect=110,103,113,121"}},
        RecordCase{"VerticalRight", [](auto& t) { return t.Line(ltVertical, laRight, laBottom); }, kPath,
                   {"FillRect rect=157,103,160,121"}},
        RecordCase{"DiagonalLeft", [](auto& t) { return t.Line(ltDiagonalLeft, laLeft, laBottom); }, kPath,
                   {"MoveTo x=60 y=103", "LineTo x=160 y=120"}},
        RecordCase{"DiagonalRight", [](auto& t) { return t.Line(ltDiagonalRight, laLeft, laBottom); }, kPath,
                   {"MoveTo x=160 y=103", "LineTo x=60 y=120"}},
        // A shape at 10, 3, 100 by 40.
        RecordCase{"CircleIsCentredAcross", [](auto& t) { return t.Shape(vstCircle); }, kShapes,
                   {"Ellipse x1=90 y1=103 x2=130 y2=143"}},
        RecordCase{"Ellipse", [](auto& t) { return t.Shape(vstEllipse); }, kShapes,
                   {"Ellipse x1=60 y1=103 x2=160 y2=143"}},
        RecordCase{"EllipseInsetByAThickPen", [](auto& t) { return t.Shape(vstEllipse, 3); }, kShapes,
                   {"Ellipse x1=61 y1=104 x2=159 y2=142"}},
        RecordCase{"RoundRectCornersAreAQuarterOfTheShortSide", [](auto& t) { return t.Shape(vstRoundRect); },
                   kShapes, {"RoundRect x1=60 y1=103 x2=160 y2=143 x3=10 y3=10"}},
        RecordCase{"RoundSquare", [](auto& t) { return t.Shape(vstRoundSquare); }, kShapes,
                   {"RoundRect x1=90 y1=103 x2=130 y2=143 x3=10 y3=10"}},
        RecordCase{"RectangleCoversTheLabelWhateverThePen", [](auto& t) { return t.Shape(vstRectangle, 3); },
                   kShapes, {"Rectangle x1=60 y1=103 x2=160 y2=143"}},
        RecordCase{"Square", [](auto& t) { return t.Shape(vstSquare); }, kShapes,
                   {"Rectangle x1=90 y1=103 x2=130 y2=143"}},
        // A divider asked for at 200, 17 stands at top 1 and runs the band's 40 pixels from its top.
        RecordCase{"DividerFillsFromTheBandsTop", [](auto& t) { return t.Divider(1); }, kPath,
                   {"FillRect rect=250,100,251,140"}},
        RecordCase{"WideDivider", [](auto& t) { return t.Divider(4); }, kPath, {"FillRect rect=250,100,254,140"}},
        RecordCase{"HairlineDivider", [](auto& t) { return t.Divider(0); }, kPath,
                   {"MoveTo x=250 y=100", "LineTo x=250 y=141"}},
        // Bar codes at 10, 0; bars 36 long between the 2-pixel margins.
        RecordCase{"CodeLeft", [](auto& t) { return t.Code(bct3of9, bdHorizontal, laLeft, laBottom, u"AB"); },
                   kCodes, {Bars("Print3of9Barcode", 62, 102, 0, 36, false, "AB")}},
        RecordCase{"CodeCentred", [](auto& t) { return t.Code(bct3of9, bdHorizontal, laCenter, laBottom, u"AB"); },
                   kCodes, {Bars("Print3of9Barcode", 178, 102, 0, 36, false, "AB")}},
        RecordCase{"CodeRight", [](auto& t) { return t.Code(bct3of9, bdHorizontal, laRight, laBottom, u"AB"); },
                   kCodes, {Bars("Print3of9Barcode", 294, 102, 0, 36, false, "AB")}},
        RecordCase{"CodeInCapitals", [](auto& t) { return t.Code(bct3of9, bdHorizontal, laLeft, laBottom, u"ab"); },
                   kCodes, {Bars("Print3of9Barcode", 62, 102, 0, 36, false, "AB")}},
        RecordCase{"VerticalCodeTop", [](auto& t) { return t.Code(bct3of9, bdVertical, laLeft, laTop, u"AB"); },
                   kCodes, {Bars("Print3of9Barcode", 62, 102, 36, 0, true, "AB")}},
        RecordCase{"VerticalCodeMiddle", [](auto& t) { return t.Code(bct3of9, bdVertical, laLeft, laMiddle, u"AB"); },
                   kCodes, {Bars("Print3of9Barcode", 62, 218, 36, 0, true, "AB")}},
        RecordCase{"VerticalCodeBottom", [](auto& t) { return t.Code(bct3of9, bdVertical, laLeft, laBottom, u"AB"); },
                   kCodes, {Bars("Print3of9Barcode", 62, 334, 36, 0, true, "AB")}},
        RecordCase{"TwoOfFiveCentred", [](auto& t) { return t.Code(bct2of5, bdHorizontal, laCenter, laBottom, u"1234"); },
                   kCodes, {Bars("Print2of5Barcode", 187, 102, 0, 36, false, "1234")}},
        RecordCase{"CodeWithoutVariableSaysSo",
                   [](auto& t) {
                       auto* label = t.Code(bct3of9, bdHorizontal, laLeft, laBottom, u"AB");
                       // Code has already attached a variable, so it is taken away again. The
                       // message then stands at 62, 138, which is 2 inside the label's left edge
                       // and 2 above its bottom edge at 140.
                       label->SetVariable(nullptr);
                       return label;
                   },
                   kCodes, {"Textout x=62 y=138 text=\"Fill in variable.\""}}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.Name); });

}  // namespace
