// Check, total, line, shape and divider labels: their settings, drawing and
// print protocol, and the rich-text rows of the check and total labels.
#include "report/VekCtrlShapes.h"

#include <algorithm>

#include "output/KivOut.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"
#include "platform/graphics/ColorProperty.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekRtf.h"
#include "report/VekVar.h"

namespace {

const char16_t* const kFillInVariable = u"Fill in variable.";

// A variable is read only once its value pair exists.
void Ready(TVekVar* Var)
{
    // Initializing does not make a variable active, so the callers still ask Active before reading
    // it. Var must not be null.
    if (!Var->Initialized())
        Var->Initialize();
}

// Watches Value for removal instead of Old.
template <typename T>
void Watch(TComponent* Owner, T*& Field, T* Value)
{
    // The old object is released before the new one is registered, so setting the same object
    // again leaves it registered. Null as Value only lets go.
    if (Field)
        Field->RemoveFreeNotification(Owner);
    Field = Value;
    if (Field)
        Field->FreeNotification(Owner);
}

// The one-line labels publish these with the defaults every label kind shares.
template <typename L>
void PublishAlignment(TPropertyBuilder<L>& p, TVekHorizontalAlign Horizontal)
{
    // The horizontal default is a parameter because the labels differ: totals start at the right,
    // lines at the left. It has to agree with the value the label's constructor leaves in the
    // field.
    p.Enum(u"AlignVertical", &L::AlignVertical, &L::SetAlignVertical, VekVerticalAlignNames()).Default(laBottom);
    p.Enum(u"AlignHorizontal", &L::AlignHorizontal, &L::SetAlignHorizontal, VekHorizontalAlignNames())
        .Default(Horizontal);
}

template <typename L>
void PublishTransparent(TPropertyBuilder<L>& p)
{
    p.Boolean(u"Transparent", &L::Transparent, &L::SetTransparent).Default(true);
}

template <typename L>
void PublishBorderAndShade(TPropertyBuilder<L>& p)
{
    p.Enum(u"BorderType", &L::BorderType, &L::SetBorderType, VekLabelBorderTypeNames()).Default(btNone);
    p.Enum(u"Shade", &L::Shade, &L::SetShade, VekLabelShadeNames()).Default(spNone);
}

}  // namespace

// --- Names of the settings in form files ---------------------------------------------------

const TEnumInfo& VekCheckStyleNames()
{
    static const TEnumInfo info{u"TVekCheckStyle", {u"csCross", u"csCheck"}};
    return info;
}

const TEnumInfo& VekLineTypeNames()
{
    // Listed in the order of the enum's values, as in the other name tables here; a name out of
    // place would give a setting the wrong meaning.
    static const TEnumInfo info{u"TVekLineType", {u"ltHorizontal", u"ltVertical", u"ltDiagonalLeft", u"ltDiagonalRight"}};
    return info;
}

const TEnumInfo& VekShapeTypeNames()
{
    static const TEnumInfo info{
        u"TVekShapeType", {u"vstCircle", u"vstEllipse", u"vstRectangle", u"vstRoundRect", u"vstRoundSquare", u"vstSquare"}};
    return info;
}

const TEnumInfo& VekTotalTypeNames()
{
    static const TEnumInfo info{u"TVekTotalType", {u"ttSum", u"ttCount", u"ttMax", u"ttMin", u"ttAverage", u"ttValue"}};
    return info;
}

// --- TVekCheckLabel ---------------------------------------------------------------------------

TClass TVekCheckLabel::StaticClass()
{
    return DefineClass<TVekCheckLabel, TVekLabel>(u"TVekCheckLabel", [](TPropertyBuilder<TVekCheckLabel>& p) {
        p.Component(u"Variable", &TVekCheckLabel::Variable, &TVekCheckLabel::SetVariable);
        PublishTransparent(p);
        p.Object(u"Pen", &TVekCheckLabel::Pen, &TVekCheckLabel::SetPen);
        p.Enum(u"CheckStyle", &TVekCheckLabel::CheckStyle, &TVekCheckLabel::SetCheckStyle, VekCheckStyleNames())
            .Default(csCross);
        PublishBorderAndShade(p);
    });
}

// Keeps the position and replaces only the size with a box of 12 by 12.
TVekCheckLabel::TVekCheckLabel(TComponent* AOwner) : TVekLabel(AOwner) { SetBounds(Left(), Top(), 12, 12); }

// The type is spelled out because it cannot be deduced from nullptr.
TVekCheckLabel::~TVekCheckLabel() { Watch<TVekVar>(this, FVariable, nullptr); }

void TVekCheckLabel::SetVariable(TVekVar* Value)
{
    Watch(this, FVariable, Value);
    Invalidate();
}

void TVekCheckLabel::SetCheckStyle(TVekCheckStyle Value)
{
    if (FCheckStyle == Value)
        return;
    FCheckStyle = Value;
    Invalidate();
}

void TVekCheckLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent == FVariable)
        FVariable = nullptr;
    TVekLabel::Notification(AComponent, Operation);
}

// Tells whether the mark is drawn. Without a variable the answer is yes, so that the label is
// visible at all. The designer initializes the variable first, while in print its value is read
// directly.
bool TVekCheckLabel::Checked()
{
    if (!FVariable)
        return true;
    if (FPainting) {
        // The designer shows a mark until the variable can tell.
        Ready(FVariable);
        return !FVariable->Active() || FVariable->AsBoolean();
    }
    return FVariable->AsBoolean();
}

String TVekCheckLabel::GetDisplayText() { return FVariable ? FVariable->Name() : String(kFillInVariable); }

void TVekCheckLabel::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    (void)Space;
    InitPrint(KivCanvas, Rect);
    // An unchecked label gets no mark, only its background and border. Colour and thickness of the
    // mark come from the label's pen.
    if (Checked())
        KivCanvas->DrawCheckBox(Rect, FCheckStyle == csCheck ? kcsCheck : kcsCross, FPen->Color(), FPen->Width());
    PrintBorder(KivCanvas, Rect);
}

// The tab stop is defined with the text, in PrintRtf.
void TVekCheckLabel::PrintTab(TVekPage*, TVekRtfFile*, int) {}

// Called for one row of text at a time; the label writes only in the row that equals FRow. A call
// for another row returns without setting FEndPrint, so the label stays pending until its own row
// comes.
void TVekCheckLabel::PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow)
{
    if (!PrintOk())
        return;
    // A label kept out of rich text is reported finished at once, or it would stay pending for
    // ever.
    if (!FRtfPrint) {
        FEndPrint = true;
        return;
    }
    if (PrintRow != FRow || !rtf)
        return;
    BeforePrint();
    // A copy of the label's font without underline is used for the tab, so that the gap before the
    // text is not underlined. Working on a copy leaves the label's own font as it is.
    TFont plain;
    plain.Assign(Font());
    TFontStyles style = plain.Style();
    style.Exclude(fsUnderline);
    plain.SetStyle(style);
    rtf->SetFont(&plain);
    // The tab stop has to be defined before the tab character that uses it.
    rtf->DefineTab(RtfAnchorTwips(oPage), RtfTabAlignment());
    rtf->Tab();
    // Back to the label's own font, underline included, for the letter itself.
    rtf->SetFont(Font());
    // Without a variable the drawn box is marked, and the text says so too.
    const bool marked = FVariable ? FVariable->AsBoolean() : true;
    rtf->TextOut(marked ? u"Y" : u"N");
    AfterPrint();
    // Set only after the letter has been written, which makes it the last row this label takes
    // part in.
    FEndPrint = true;
}

// --- TVekTotalvarLabel ------------------------------------------------------------------------

TClass TVekTotalvarLabel::StaticClass()
{
    return DefineClass<TVekTotalvarLabel, TVekLabel>(u"TVekTotalvarLabel", [](TPropertyBuilder<TVekTotalvarLabel>& p) {
        p.Component(u"TotalVariable", &TVekTotalvarLabel::TotalVariable, &TVekTotalvarLabel::SetTotalVariable);
        p.Component(u"Level", &TVekTotalvarLabel::Level, &TVekTotalvarLabel::SetLevel);
        p.Boolean(u"AutoLevel", &TVekTotalvarLabel::AutoLevel, &TVekTotalvarLabel::SetAutoLevel).Default(true);
        p.Enum(u"TotalType", &TVekTotalvarLabel::TotalType, &TVekTotalvarLabel::SetTotalType, VekTotalTypeNames())
            .Default(ttSum);
        p.Object(u"DataFormat", &TVekTotalvarLabel::DataFormat, &TVekTotalvarLabel::SetDataFormat);
        PublishTransparent(p);
        p.Enum(u"ClipType", &TVekTotalvarLabel::ClipType, &TVekTotalvarLabel::SetClipType, VekClipTypeNames())
            .Default(ctDefault);
        PublishAlignment(p, laRight);
        PublishBorderAndShade(p);
        p.Integer(u"RotateFont", &TVekTotalvarLabel::RotateFont, &TVekTotalvarLabel::SetRotateFont).Default(0);
        p.Integer(u"BorderMargin", &TVekTotalvarLabel::BorderMargin, &TVekTotalvarLabel::SetBorderMargin).Default(2);
    });
}

TVekTotalvarLabel::TVekTotalvarLabel(TComponent* AOwner)
    : TVekLabel(AOwner), FDataFormat(std::make_unique<TVekFloatFormat>())
{
    // Matches the default published in StaticClass for this label kind.
    FHorizontalAlign = laRight;
    // The format object gets a link back to the label; the destructor cuts it again.
    FDataFormat->SetVekLabel(this);
}

TVekTotalvarLabel::~TVekTotalvarLabel()
{
    // The format is destroyed only after this body, so its link must not go on pointing to a label
    // that is being taken down.
    FDataFormat->SetVekLabel(nullptr);
    Watch<TVekTotalvar>(this, FTotalVariable, nullptr);
    Watch<TVekLevel>(this, FLevel, nullptr);
}

void TVekTotalvarLabel::SetTotalVariable(TVekTotalvar* Value)
{
    Watch(this, FTotalVariable, Value);
    Invalidate();
}

void TVekTotalvarLabel::SetAutoLevel(bool Value)
{
    if (FAutoLevel == Value)
        return;
    FAutoLevel = Value;
    Invalidate();
}

void TVekTotalvarLabel::SetLevel(TVekLevel* Value)
{
    Watch(this, FLevel, Value);
    Invalidate();
}

void TVekTotalvarLabel::SetTotalType(TVekTotalType Value)
{
    if (FTotalType == Value)
        return;
    FTotalType = Value;
    Invalidate();
}

void TVekTotalvarLabel::SetDataFormat(TVekFloatFormat* Value)
{
    // Null is ignored. Otherwise the settings are copied, and FDataFormat stays the same object
    // with its link to the label.
    if (Value)
        FDataFormat->Assign(Value);
}

void TVekTotalvarLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    // Variable and level are watched separately, and each pointer is dropped when its own object
    // goes.
    if (Operation == opRemove) {
        if (AComponent == FTotalVariable)
            FTotalVariable = nullptr;
        if (AComponent == FLevel)
            FLevel = nullptr;
    }
    TVekLabel::Notification(AComponent, Operation);
}

void TVekTotalvarLabel::DefineProperties(TFiler* Filer)
{
    // The value has to be read even though it is not kept, or the reader would stand in the middle
    // of it when the next property comes. With no writer and false as the last argument, it is not
    // stored again.
    TVekLabel::DefineProperties(Filer);
    // Older forms stored AutoSize on total labels; it is read and let go.
    Filer->DefineProperty(u"AutoSize", [](TReader& reader) { reader.ReadBoolean(); }, {}, false);
}

// The band's level is used when AutoLevel is on or no level is set. The label's own level counts
// when AutoLevel is off, or when there is no band to ask. With neither a band nor a level the
// result is null.
TVekLevel* TVekTotalvarLabel::TotalLevel() const
{
    if (FAutoLevel || !FLevel)
        if (TVekBand* band = Band())
            return band->Updatelevel();
    return FLevel;
}

// Gives the text to print: the total for the level from TotalLevel and the chosen total type,
// formatted by DataFormat. Without a variable, or with one that stays inactive after being
// initialized, the display text stands in for it.
String TVekTotalvarLabel::GetDataNow()
{
    if (!FTotalVariable)
        return DisplayText();
    // While designing, Active is asked every time, because a variable initialized earlier may
    // still have no data. In a run this happens only when the variable was not yet initialized.
    if (IsDesigning() || !FTotalVariable->Initialized()) {
        Ready(FTotalVariable);
        if (!FTotalVariable->Active())
            return DisplayText();
    }
    return FDataFormat->FormatAsString(*FTotalVariable->Getlevel(TotalLevel(), FTotalType));
}

String TVekTotalvarLabel::GetDisplayText()
{
    return FTotalVariable ? FTotalVariable->Name() : String(kFillInVariable);
}

// --- TVekLine -----------------------------------------------------------------------------------

TClass TVekLine::StaticClass()
{
    return DefineClass<TVekLine, TVekLabel>(u"TVekLine", [](TPropertyBuilder<TVekLine>& p) {
        p.Object(u"Pen", &TVekLine::Pen, &TVekLine::SetPen);
        PublishAlignment(p, laLeft);
        p.Enum(u"LineType", &TVekLine::LineType, &TVekLine::SetLineType, VekLineTypeNames()).Default(ltHorizontal);
        PublishTransparent(p);
    });
}

TVekLine::TVekLine(TComponent* AOwner) : TVekLabel(AOwner) {}

void TVekLine::SetLineType(TVekLineType Value)
{
    if (FLineType == Value)
        return;
    FLineType = Value;
    Invalidate();
}

// Horizontal and vertical lines are drawn as filled bars, with the pen's width as their thickness;
// diagonals are drawn with the pen itself. The alignments place the bars only, as a diagonal
// always joins two corners.
void TVekLine::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    (void)Space;
    const int L = Rect.left, T = Rect.top, R = Rect.right, B = Rect.bottom;
    const int P = FPen->Width();
    InitPrint(KivCanvas, Rect);
    KivCanvas->SetPen(FPen.get());
    KivCanvas->SetBrush(FBrush.get());
    if (FLineType == ltHorizontal || FLineType == ltVertical) {
        // The brush is the label's own and every change of it repaints the
        // label: it is touched only when the pen's colour is new to it.
        if (FBrush->Color() != FPen->Color() || FBrush->Style() != bsSolid) {
            // Each of these two calls repaints the label when it changes something, so without the
            // test above drawing would keep causing new drawing.
            FBrush->SetColor(FPen->Color());
            FBrush->SetStyle(bsSolid);
        }
        KivCanvas->SetBrush(FBrush.get());
        if (FLineType == ltHorizontal) {
            // The bar lies inside the label at the bottom: with B = 50 and a pen 3 wide it starts
            // at 47. For the middle its upper edge is at half the height, so with T = 10 and a
            // height of 40 it starts at 30.
            int y = B - P;
            if (FVerticalAlign == laTop)
                y = T;
            else if (FVerticalAlign == laMiddle || FVerticalAlign == laCenterVert)
                y = T + Height() / 2;
            // The width counts both end columns: from L = 10 to R = 110 it is 101.
            KivCanvas->FillRect(Bounds(L, y, R - L + 1, P));
        } else {
            // The same for a vertical bar, now placed by the horizontal alignment: at the left
            // edge, from half the width on, or ending at the right edge.
            int x = L;
            if (FHorizontalAlign == laCenter)
                x = L + Width() / 2;
            else if (FHorizontalAlign == laRight)
                x = R - P;
            KivCanvas->FillRect(Bounds(x, T, P, B - T + 1));
        }
    } else if (FLineType == ltDiagonalLeft) {
        // Runs from the top left to the bottom right; the other diagonal starts at the top right.
        KivCanvas->MoveTo(L, T);
        KivCanvas->LineTo(R, B);
    } else {
        KivCanvas->MoveTo(R, T);
        KivCanvas->LineTo(L, B);
    }
    PrintBorder(KivCanvas, Rect);
}

void TVekLine::PrintTab(TVekPage*, TVekRtfFile*, int) {}

void TVekLine::PrintRtf(TVekPage*, TVekRtfFile*, int) { FEndPrint = true; }

// --- TVekShape ----------------------------------------------------------------------------------

TClass TVekShape::StaticClass()
{
    // Border and shade are not published here, and PrintLabel draws no border: the outline of a
    // shape is drawn by its pen.
    return DefineClass<TVekShape, TVekLabel>(u"TVekShape", [](TPropertyBuilder<TVekShape>& p) {
        p.Object(u"Brush", &TVekShape::Brush, &TVekShape::SetBrush);
        p.Object(u"Pen", &TVekShape::Pen, &TVekShape::SetPen);
        p.Enum(u"ShapeType", &TVekShape::ShapeType, &TVekShape::SetShapeType, VekShapeTypeNames())
            .Default(vstRectangle);
    });
}

TVekShape::TVekShape(TComponent* AOwner) : TVekLabel(AOwner) {}

void TVekShape::SetShapeType(TVekShapeType Value)
{
    if (FShapeType == Value)
        return;
    FShapeType = Value;
    Invalidate();
}

// Works out a box inset by half the pen's width, so that a thick outline stays within the label.
// Shapes with equal sides then get the largest square that fits, centred in that box.
void TVekShape::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    (void)Space;
    const int L = Rect.left, T = Rect.top;
    const int P = FPen->Width();
    InitPrint(KivCanvas, Rect);
    KivCanvas->SetBrush(FBrush.get());
    KivCanvas->SetPen(FPen.get());
    int ox = P / 2;
    int oy = P / 2;
    // With a label 100 wide and a pen of 4 the box starts at 2 and is 100 - 4 + 1 = 97 wide, so it
    // ends at 99.
    int w = Width() - P + 1;
    int h = Height() - P + 1;
    // The corners are a quarter of the box's shorter side before it is squared.
    const int m = std::min(w, h);
    if (FShapeType == vstCircle || FShapeType == vstRoundSquare || FShapeType == vstSquare) {
        // With a pen of 1, a label of 100 by 60 gives m = 60: ox grows by 20, oy stays 0, and the
        // shape becomes 60 by 60 in the middle. The offsets have to be worked out before w and h
        // are overwritten.
        ox += (w - m) / 2;
        oy += (h - m) / 2;
        w = h = m;
    }
    // The designer's rectangle holds its right and bottom edges.
    const int inward = FPainting ? 1 : 0;
    switch (FShapeType) {
    case vstCircle:
    case vstEllipse:
        KivCanvas->Ellipse(L + ox, T + oy, L + ox + w, T + oy + h);
        break;
    case vstRoundRect:
    case vstRoundSquare:
        // For the label of 100 by 60 with a pen of 1 the corners measure 60 / 4 = 15 in both
        // directions.
        KivCanvas->RoundRect(L + ox, T + oy, L + ox + w, T + oy + h, m / 4, m / 4);
        break;
    case vstRectangle:
        // The plain rectangle takes the label's full rectangle and not the inset box, so its
        // outline is centred on the label's edges.
        KivCanvas->Rectangle(L, T, Rect.right - inward, Rect.bottom - inward);
        break;
    case vstSquare:
        KivCanvas->Rectangle(L + ox, T + oy, L + ox + w - inward, T + oy + h - inward);
        break;
    }
}

void TVekShape::PrintTab(TVekPage*, TVekRtfFile*, int) {}

void TVekShape::PrintRtf(TVekPage*, TVekRtfFile*, int) { FEndPrint = true; }

// --- TVekVerticalDivider ---------------------------------------------------------------------------

TClass TVekVerticalDivider::StaticClass()
{
    return DefineClass<TVekVerticalDivider, TVekLabel>(u"TVekVerticalDivider",
                                                       [](TPropertyBuilder<TVekVerticalDivider>& p) {
        p.Integer(u"DividerWidth", &TVekVerticalDivider::DividerWidth, &TVekVerticalDivider::SetDividerWidth)
            .Default(1);
        p.Integer(u"DividerColor", &TVekVerticalDivider::DividerColor, &TVekVerticalDivider::SetDividerColor)
            .Default(clBlack)
            .Idents(ColorIdentMap());
    });
}

TVekVerticalDivider::TVekVerticalDivider(TComponent* AOwner) : TVekLabel(AOwner)
{
    // Called with the inherited size only to let this class's SetBounds replace it with the size
    // of a divider.
    SetBounds(Left(), Top(), Width(), Height());
}

void TVekVerticalDivider::SetDividerWidth(int Value)
{
    if (FDividerWidth == Value)
        return;
    // Stored before SetWidth, because SetBounds works out the width from this field and not from
    // its argument.
    FDividerWidth = Value;
    SetWidth(FDividerWidth + 1);
}

void TVekVerticalDivider::SetDividerColor(TColor Value)
{
    if (FDividerColor == Value)
        return;
    FDividerColor = Value;
    Invalidate();
}

// Only the left edge can be chosen; top, width and height are fixed by the class whatever the
// caller passes. In a band 40 high, a divider of width 3 gets top 1, width 4 and height 39, so it
// ends at the band's bottom.
void TVekVerticalDivider::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    (void)ATop;
    (void)AWidth;
    (void)AHeight;
    if (TVekBand* band = Band()) {
        TVekLabel::SetBounds(ALeft, 1, FDividerWidth + 1, band->Height() - 1);
        return;
    }
    // Without a band there is no height to follow, so a fixed size serves until the divider is
    // placed in one.
    TVekLabel::SetBounds(ALeft, 1, 2, 1000);
    Invalidate();
}

void TVekVerticalDivider::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    // The divider stands one pixel below its band's top: the rule starts
    // one pixel above the label, at the band's (or chunk's) top.
    if (FDividerWidth != 0) {
        // Uses the canvas's own brush. With Rect.top = 101 and Space = 40 the bar covers 100 to
        // 140; Space is the height of the chunk, which PrintHeight passes on from Taking.
        KivCanvas->Brush()->SetColor(FDividerColor);
        KivCanvas->Brush()->SetStyle(bsSolid);
        KivCanvas->FillRect(Bounds(Rect.left, Rect.top - 1, FDividerWidth, Space));
        return;
    }
    KivCanvas->Pen()->SetStyle(psSolid);
    // A width of 0 asks for the thinnest line, one pixel at any resolution.
    KivCanvas->Pen()->SetWidth(0);
    KivCanvas->MoveTo(Rect.left, Rect.top - 1);
    KivCanvas->LineTo(Rect.left, Rect.top + Space);
}

int TVekVerticalDivider::PrintHeight(TVekPage* oPage, int Space, int Taking)
{
    (void)Space;
    // Again in every chunk, as tall as the chunk is so far; never taller.
    FEndPrint = false;
    // PrintOk is asked after FEndPrint has been cleared, since the previous chunk left it set.
    // Print gets Taking instead of Space, so the rule is only as long as what the other labels
    // have used.
    if (PrintOk())
        Print(oPage, Taking);
    FEndPrint = true;
    // The divider claims no height of its own; it follows the chunk and does not stretch it.
    return 0;
}

int TVekVerticalDivider::SpendHeight(TVekPage* oPage, int Space)
{
    (void)oPage;
    (void)Space;
    // The height given by SetBounds, which in a band is one pixel less than the band's.
    return Height();
}

void TVekVerticalDivider::PrintTab(TVekPage*, TVekRtfFile*, int) {}

// A vertical rule has no text to write; the label only reports itself finished.
void TVekVerticalDivider::PrintRtf(TVekPage*, TVekRtfFile*, int) { FEndPrint = true; }

// --- Registration -----------------------------------------------------------------------------------

void RegisterVekShapeClasses()
{
    // Each class appears here once; a label kind added to this file has to be added to the list as
    // well.
    RegisterClasses({TVekCheckLabel::StaticClass(), TVekTotalvarLabel::StaticClass(), TVekLine::StaticClass(),
                     TVekShape::StaticClass(), TVekVerticalDivider::StaticClass()});
}
