// The label base: settings, text anchor, background, border, the events and
// the print protocol that bands drive; and the one border painter.
#include "report/VekCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "output/KivOut.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/controls/ComponentRef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/Exceptions.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekRtf.h"

namespace {

// The platform's text-alignment flags.
constexpr uint16_t kAlignTop = 0;
constexpr uint16_t kAlignRight = 2;
// The centre value includes the bit of the right value (6 contains 2), so a horizontal flag is
// combined with a vertical one by OR, and two horizontal flags must not be combined.
constexpr uint16_t kAlignCenter = 6;
constexpr uint16_t kAlignBottom = 8;
constexpr uint16_t kAlignBaseline = 24;

constexpr TColor kSilver = static_cast<TColor>(0xC0C0C0);

// Leaves the canvas with a solid black brush, which is why the border painter sets the brush to
// clear after its last bar.
void FillBlack(TKivCanvas* Canvas, const TRect& Rect)
{
    Canvas->Brush()->SetColor(clBlack);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->FillRect(Rect);
}

}  // namespace

// --- Names of the settings in form files ------------------------------------------------

const TEnumInfo& VekClipTypeNames()
{
    static const TEnumInfo info{u"TVekClipTypes", {u"ctDefault", u"ctClip", u"ctNoClip"}};
    return info;
}

const TEnumInfo& VekVerticalAlignNames()
{
    static const TEnumInfo info{u"TVekVerticalAlign", {u"laTop", u"laMiddle", u"laBottom", u"laCenterVert"}};
    return info;
}

const TEnumInfo& VekHorizontalAlignNames()
{
    static const TEnumInfo info{u"TVekHorizontalAlign", {u"laLeft", u"laCenter", u"laRight"}};
    return info;
}

const TEnumInfo& VekLabelBorderTypeNames()
{
    static const TEnumInfo info{u"TVekBorderType", {u"btNone", u"btSingle", u"btUnderLine", u"btSmall"}};
    return info;
}

const TEnumInfo& VekLabelShadeNames()
{
    static const TEnumInfo info{u"TKivShadePercent",
                                {u"spNone", u"spVeryDark", u"spDark", u"spMedDark", u"spMedium", u"spMedLight", u"spLight"}};
    return info;
}

// --- Border painter -------------------------------------------------------------------------

void VekDrawBorder(TKivCanvas* Canvas, const TRect& Rect, TVekBorderType BorderType, bool Design)
{
    if (!Canvas)
        return;
    const int L = Rect.left, T = Rect.top, R = Rect.right, B = Rect.bottom;
    // A single border already shows the label's outline, so it gets no design frame. Pen width,
    // mode and style are changed here and not restored, so a later drawing step must set its own.
    if (Design && BorderType != btSingle) {
        TPen* pen = Canvas->Pen();
        pen->SetWidth(1);
        pen->SetMode(pmBlack);
        pen->SetStyle(BorderType == btSmall ? psSolid : psDot);
        if (BorderType != btSmall) {
            // The silver frame of a small border is its own design frame.
            Canvas->Brush()->SetStyle(bsClear);
            Canvas->MoveTo(L, T);
            Canvas->LineTo(R, T);
            Canvas->LineTo(R, B);
            Canvas->LineTo(L, B);
            Canvas->LineTo(L, T);
        }
    }
    if (BorderType == btSingle) {
        // The bars lie on R and B themselves. For a rectangle 0, 0, 64, 16 the top bar is 65 wide
        // and covers columns 0 to 64, the side bars cover rows 0 to 15, and the bottom bar fills
        // row 16 with both corners.
        FillBlack(Canvas, Bounds(L, T, R - L + 1, 1));
        FillBlack(Canvas, Bounds(R, T, 1, B - T));
        FillBlack(Canvas, Bounds(L, T, 1, B - T));
    }
    if (BorderType == btSingle || BorderType == btUnderLine) {
        FillBlack(Canvas, Bounds(L, B, R - L + 1, 1));
        Canvas->Brush()->SetStyle(bsClear);
    }
    // Unlike the dotted frame, this one does not depend on Design, so a small border reaches
    // printed output as well as the screen.
    if (BorderType == btSmall) {
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Brush()->SetColor(kSilver);
        Canvas->Brush()->SetStyle(bsSolid);
        const int W = R - L, H = B - T;
        Canvas->FillRect(Bounds(L, T, W, 1));
        Canvas->FillRect(Bounds(L + W - 1, T, 1, H));
        Canvas->FillRect(Bounds(L, T + H, W, 1));
        Canvas->FillRect(Bounds(L, T, 1, H));
    }
}

// --- Modify-label message -------------------------------------------------------------------

TVekTextLabel* VekModifyLabelTarget(TVekBand* Band, const TMessage& Message)
{
    if (!Band || Message.Msg != UM_MODIFYLABEL)
        return nullptr;
    auto* label = ParamToComponentOf<TVekTextLabel>(Message.LParam);
    const std::vector<TVekLabel*>* labels = Band->Labels();
    // Being alive is not enough: a label that has moved to another band since the message was
    // posted is no longer in this list and gives null.
    if (!label || !labels || std::find(labels->begin(), labels->end(), label) == labels->end())
        return nullptr;
    return label;
}

// --- TVekLabel --------------------------------------------------------------------------------

TClass TVekLabel::StaticClass()
{
    return DefineClass<TVekLabel, TGraphicControl>(u"TVekLabel", [](TPropertyBuilder<TVekLabel>& p) {
        p.Event(u"LabelPrintWhen", &TVekLabel::LabelPrintWhen);
        p.Event(u"OnBeforePrint", &TVekLabel::OnBeforePrint);
        p.Event(u"OnAfterPrint", &TVekLabel::OnAfterPrint);
        // The defaults declared for Row and RtfPrint equal the initial values of FRow and
        // FRtfPrint. Change them together, or a new label would no longer hold its declared
        // default.
        p.Integer(u"Row", &TVekLabel::Row, &TVekLabel::SetRow).Default(0);
        p.Boolean(u"RtfPrint", &TVekLabel::RtfPrint, &TVekLabel::SetRtfPrint).Default(true);
    });
}

TVekLabel::TVekLabel(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FBrush(std::make_unique<TBrush>()),
      FBrushSet(std::make_unique<TBrush>()),
      FPen(std::make_unique<TPen>()),
      FBorderPen(std::make_unique<TPen>())
{
    SetBounds(Left(), Top(), 65, 17);
    // Without csOpaque the label counts as transparent, since Transparent() reads this style and
    // there is no separate field for it.
    FControlStyle.Exclude(csOpaque);
    FControlStyle.Exclude(csSetCaption);
    // FBrushSet gets no handler on purpose of its use: InitPrint rewrites it during painting, and
    // a handler would invalidate the label from within its own paint.
    FBrush->OnChange = [this](TObject* sender) { LabelChanged(sender); };
    FPen->OnChange = [this](TObject* sender) { LabelChanged(sender); };
    FBorderPen->OnChange = [this](TObject* sender) { LabelChanged(sender); };
}

TVekLabel::~TVekLabel()
{
    // The handlers capture this, so they are detached before the brush and pens are destroyed and
    // cannot call into a label that is half gone.
    FBrush->OnChange = nullptr;
    FPen->OnChange = nullptr;
    FBorderPen->OnChange = nullptr;
}

TVekPage* TVekLabel::Page() const
{
    if (auto* page = dynamic_cast<TVekPage*>(Parent()))
        return page;
    if (TVekBand* band = Band())
        return dynamic_cast<TVekPage*>(band->Parent());
    return nullptr;
}

TVekBand* TVekLabel::Band() const { return dynamic_cast<TVekBand*>(Parent()); }

void TVekLabel::SetAlignVertical(TVekVerticalAlign Value)
{
    if (FVerticalAlign == Value)
        return;
    FVerticalAlign = Value;
    Invalidate();
}

void TVekLabel::SetAlignHorizontal(TVekHorizontalAlign Value)
{
    if (FHorizontalAlign == Value)
        return;
    FHorizontalAlign = Value;
    Invalidate();
}

void TVekLabel::SetWrapText(bool Value)
{
    if (FWrapText == Value)
        return;
    FWrapText = Value;
    // Wrapped text needs room to grow, so turning wrap on also turns stretch on. While a form is
    // loading this is skipped, or a stored Stretch of false could be overridden depending on the
    // order of the settings. Turning wrap off leaves stretch as it is.
    if (Value && !IsLoading() && !FComponentState.Contains(csReading))
        SetStretch(true);
    Invalidate();
}

void TVekLabel::SetStretch(bool Value)
{
    if (FStretch == Value)
        return;
    FStretch = Value;
    Invalidate();
}

void TVekLabel::SetBorderType(TVekBorderType Value)
{
    if (FBorderType == Value)
        return;
    FBorderType = Value;
    Invalidate();
}

// The values are assigned into the label's own objects and the pointers are never replaced, so the
// change handlers set in the constructor stay attached.
void TVekLabel::SetBrush(TBrush* Value) { FBrush->Assign(Value); }
void TVekLabel::SetPen(TPen* Value) { FPen->Assign(Value); }
void TVekLabel::SetBorderPen(TPen* Value) { FBorderPen->Assign(Value); }

int TVekLabel::PixelsPerInch() const
{
    if (TVekBand* band = Band())
        return band->PixelsPerInch();
    return TScreenMetrics::DefaultPixelsPerInch;
}

void TVekLabel::SetRotateFont(int Value)
{
    if (FRotateFont == Value)
        return;
    FRotateFont = Value;
    Invalidate();
}

void TVekLabel::SetShade(TKivShadePercent Value)
{
    if (FShade == Value)
        return;
    FShade = Value;
    // InitPrint tests transparency first and returns before it shades, so a shade would not show
    // on a transparent label. Going back to spNone leaves the label opaque.
    if (Value != spNone)
        SetTransparent(false);
    Invalidate();
}

void TVekLabel::SetBorderMargin(int Value)
{
    if (FBorderMargin == Value)
        return;
    FBorderMargin = Value;
    // The margin counts twice in both the automatic width and height, so the size is computed
    // anew.
    if (FAutoSize)
        ApplyAutoSize();
    Invalidate();
}

void TVekLabel::SetAutoSize(bool Value)
{
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    if (Value)
        ApplyAutoSize();
}

bool TVekLabel::Transparent() const { return !FControlStyle.Contains(csOpaque); }

void TVekLabel::SetTransparent(bool Value)
{
    if (Transparent() == Value)
        return;
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

// The label's own setting wins, and only ctDefault asks the page. Without a page the text is not
// clipped.
bool TVekLabel::ClipRect() const
{
    if (FClipType == ctClip)
        return true;
    if (FClipType == ctNoClip)
        return false;
    TVekPage* page = Page();
    return page && page->ClipLabels();
}

// The flags say which point of the text sits on the anchor from GetXSpot and GetYSpot, so both
// sides must agree. Middle and centre give 24 | 6 = 30; the defaults, bottom and left, give 8.
// laCenterVert keeps the top flag because GetYSpot already moves the anchor up to the top of the
// centred line.
uint16_t TVekLabel::AlignFlags() const
{
    uint16_t flags = kAlignTop;
    if (FVerticalAlign == laMiddle)
        flags = kAlignBaseline;
    else if (FVerticalAlign == laBottom)
        flags = kAlignBottom;
    if (FHorizontalAlign == laCenter)
        flags |= kAlignCenter;
    else if (FHorizontalAlign == laRight)
        flags |= kAlignRight;
    return flags;
}

int TVekLabel::XPos() const
{
    switch (FHorizontalAlign) {
    case laCenter:
        return Left() + Width() / 2;
    case laRight:
        return Left() + Width() - 1;
    default:
        return Left() + 1;
    }
}

int TVekLabel::YPos() const
{
    switch (FVerticalAlign) {
    case laTop:
        return Top() + 1;
    case laMiddle:
    case laCenterVert:
        return Top() + Height() / 2;
    default:
        return Top() + Height() - 1;
    }
}

int TVekLabel::GetXSpot(int x) const
{
    switch (FHorizontalAlign) {
    case laCenter:
        return x + Width() / 2;
    case laRight:
        return x + Width() - FBorderMargin;
    default:
        return x + FBorderMargin;
    }
}

int TVekLabel::GetYSpot(int y) const
{
    switch (FVerticalAlign) {
    case laTop:
        return y + FBorderMargin;
    case laMiddle:
        return y + Height() / 2;
    case laCenterVert:
        // Four thirds of the font height stands for the line height, and abs is needed because
        // font heights may be negative. With a label height of 40 and a font height of -12 the
        // line counts as 16, so the anchor is y + (40 - 16) / 2 = y + 12.
        return y + (Height() - (4 * std::abs(Font()->Height())) / 3) / 2;
    default:
        return y + Height() - FBorderMargin;
    }
}

String TVekLabel::GetDataNow() { return DisplayText(); }

String TVekLabel::GetDisplayText() { return Caption(); }

bool TVekLabel::GetPrintOk()
{
    // A label that has ended is refused until FEndPrint is cleared, which is why Print and
    // StartPrint clear it before they ask.
    if (!FIsVisible || FEndPrint)
        return false;
    if (!LabelPrintWhen)
        return true;
    // The handler starts from false, so one that does not set the result keeps the label from
    // printing. An exception also counts as a refusal and is not shown.
    bool result = false;
    try {
        LabelPrintWhen(this, result);
    } catch (...) {
        return false;
    }
    return result;
}

void TVekLabel::Shown(const TVekLabelPrintEvent& Event)
{
    if (!Event)
        return;
    try {
        Event(this);
    } catch (...) {
        Application()->HandleException(this);
    }
}

void TVekLabel::BeforePrint() { Shown(OnBeforePrint); }

void TVekLabel::AfterPrint() { Shown(OnAfterPrint); }

void TVekLabel::InitPrint(TKivCanvas* KivCanvas, const TRect& Rect)
{
    // The work is done on a copy, because changing FBrush itself would fire its handler and
    // invalidate the label at every print.
    FBrushSet->Assign(FBrush.get());
    if (Transparent()) {
        FBrushSet->SetColor(clWhite);
        FBrushSet->SetStyle(bsClear);
        KivCanvas->SetBrush(FBrushSet.get());
        return;
    }
    if (FShade != spNone) {
        FBrushSet->SetColor(clWhite);
        FBrushSet->SetStyle(bsSolid);
        KivCanvas->SetBrush(FBrushSet.get());
        KivCanvas->ShadeRect(Rect, FShade);
    } else {
        FBrushSet->SetColor(Color());
        FBrushSet->SetStyle(bsSolid);
        KivCanvas->SetBrush(FBrushSet.get());
        KivCanvas->FillRect(Rect);
    }
    // The background is done by now; a clear brush keeps the text and border that follow from
    // filling over it.
    KivCanvas->Brush()->SetStyle(bsClear);
}

void TVekLabel::PrintBorder(TKivCanvas* KivCanvas, const TRect& Rect)
{
    // FPainting is true only during Paint, so the design frame appears on the screen and not in a
    // print job.
    VekDrawBorder(KivCanvas, Rect, FBorderType, FPainting);
}

void TVekLabel::SelectLabelFont(TKivCanvas* KivCanvas, TFont* Font)
{
    KivCanvas->SetFont(Font);
    if (IsDesigning()) {
        const int screen = ScreenMetrics().PixelsPerInch();
        // The canvas font is scaled, not the label's. Size 12 on a 120 dpi screen with a default
        // of 96 gives 9.6, cut to 9.
        const int size = static_cast<int>(std::trunc(static_cast<double>(Font->Size()) / screen *
                                                     TScreenMetrics::DefaultPixelsPerInch));
        KivCanvas->Font()->SetSize(size);
    }
}

void TVekLabel::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    (void)Space;
    const int x = GetXSpot(Rect.left);
    const int y = GetYSpot(Rect.top);
    // The order matters: background first, then text, then the border on top, so that neither text
    // nor border is painted over.
    InitPrint(KivCanvas, Rect);
    SelectLabelFont(KivCanvas, Font());
    KivCanvas->SetTextAlign(AlignFlags());
    KivCanvas->SetFontAngle(FRotateFont);
    if (ClipRect())
        KivCanvas->TextRect(Rect, x, y, DataNow());
    else
        KivCanvas->Textout(x, y, DataNow());
    PrintBorder(KivCanvas, Rect);
}

void TVekLabel::LabelChanged(TObject* Sender)
{
    (void)Sender;
    Invalidate();
}

// --- Print protocol ----------------------------------------------------------------------------

namespace {

// The canvas of the page's output job; null when the run has no page output.
TKivCanvas* OutputCanvas(TVekPage* oPage)
{
    if (!oPage || !oPage->PrintTo())
        return nullptr;
    return oPage->PrintTo()->KivCanvas();
}

}  // namespace

void TVekLabel::Print(TVekPage* oPage, int space)
{
    // Before and after events fire even when there is no output canvas; only the drawing is
    // skipped. The label counts as ended afterwards, even when permission was refused.
    FEndPrint = false;
    if (PrintOk()) {
        BeforePrint();
        if (TKivCanvas* canvas = OutputCanvas(oPage))
            PrintLabel(canvas, Bounds(oPage->XPos() + Left(), oPage->YPos() + Top(), Width(), Height()), space);
        AfterPrint();
    }
    FEndPrint = true;
}

void TVekLabel::StartPrint()
{
    // The end of the previous print must not count against this one: the
    // permission asks for a label that has not ended yet.
    FEndPrint = false;
    FEndPrint = !PrintOk();
}

int TVekLabel::SpendHeight(TVekPage* oPage, int Space)
{
    (void)oPage;
    (void)Space;
    // The answer is the label's bottom edge within the band, not its own height: Top 10 and Height
    // 17 need 27. A refused or ended label needs nothing.
    return PrintOk() ? Top() + Height() : 0;
}

int TVekLabel::PrintHeight(TVekPage* oPage, int Space, int Taking)
{
    (void)Taking;
    int answer = 0;
    // Permission is asked here and again inside Print, so a LabelPrintWhen handler runs more than
    // once for one label and should give the same answer each time.
    if (PrintOk()) {
        Print(oPage, Space);
        answer = Top() + Height();
    }
    FEndPrint = true;
    return answer;
}

int TVekLabel::RtfAnchorTwips(TVekPage* oPage) const
{
    int anchor = Left();
    if (FHorizontalAlign == laCenter)
        anchor = Left() + Width() / 2;
    else if (FHorizontalAlign == laRight)
        anchor = Left() + Width();
    const int ppi = oPage ? oPage->PixelsPerInch() : PixelsPerInch();
    // There are 1440 twips to an inch, so an anchor at pixel 48 with 96 pixels per inch becomes
    // 720. Dividing as double keeps the fraction until the final rounding.
    return static_cast<int>(std::nearbyint(static_cast<double>(anchor) / ppi * 1440.0));
}

TVekTabAlignment TVekLabel::RtfTabAlignment() const
{
    switch (FHorizontalAlign) {
    case laCenter:
        return TVekTabAlignment::taCenter;
    case laRight:
        return TVekTabAlignment::taRight;
    default:
        return TVekTabAlignment::taLeft;
    }
}

void TVekLabel::WriteRtfTab(TVekRtfFile* rtf)
{
    // The tab itself is written without underline, or the gap up to the
    // text would be underlined too.
    TFont plain;
    plain.Assign(Font());
    TFontStyles style = plain.Style();
    style.Exclude(fsUnderline);
    plain.SetStyle(style);
    rtf->SetFont(&plain);
    rtf->Tab();
}

void TVekLabel::PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow)
{
    // Tabs must be defined before PrintRtf writes the same row, because PrintRtf ends the label
    // and PrintOk would then refuse it. This step does not end the label.
    if (!rtf || !PrintOk() || PrintRow != FRow || !FRtfPrint)
        return;
    rtf->DefineTab(RtfAnchorTwips(oPage), RtfTabAlignment());
}

void TVekLabel::PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow)
{
    (void)oPage;
    if (!PrintOk())
        return;
    if (!FRtfPrint) {
        FEndPrint = true;
        return;
    }
    // A call for another row returns without ending the label, so it can still print when its own
    // row comes.
    if (PrintRow != FRow || !rtf)
        return;
    BeforePrint();
    WriteRtfTab(rtf);
    // WriteRtfTab has left the font without underline in the file, so the label's real font is set
    // again before the text.
    rtf->SetFont(Font());
    rtf->TextOut(DataNow());
    AfterPrint();
    FEndPrint = true;
}

// --- Parent, streaming, painting -----------------------------------------------------------------

void TVekLabel::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    auto* band = dynamic_cast<TVekBand*>(AParent);
    // Abort raises an exception before anything has changed, so a refused parent leaves the label
    // in its old band. A null parent is allowed and just detaches it.
    if (AParent && !band)
        Abort();
    // Band() is read from the current parent, so the old band must be told before the base class
    // switches parents.
    if (TVekBand* old = Band())
        old->RemoveLabel(this);
    if (band)
        band->InsertLabel(this);
    TGraphicControl::SetParent(AParent);
}

void TVekLabel::Loaded()
{
    TGraphicControl::Loaded();
    if (IsDesigning() || ParentFont())
        return;
    const int ppi = PixelsPerInch();
    if (ppi == Font()->PixelsPerInch())
        return;
    // The height is saved and put back so the text keeps its pixel height from the form while the
    // font takes on the band's resolution.
    const int height = Font()->Height();
    Font()->SetPixelsPerInch(ppi);
    Font()->SetHeight(height);
    Perform(CM_FONTCHANGED);
}

void TVekLabel::ApplyAutoSize()
{
    if (!FAutoSize || !IsDesigning() || IsLoading() || FComponentState.Contains(csReading))
        return;
    TVekPage* page = Page();
    if (!page || page->Printing())
        return;
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas->Handle(), &metrics);
    // The widest character's width is added as slack. Text of 50 with a margin of 2 and a widest
    // character of 12 gives 66.
    const int width = canvas->TextWidth(Caption()) + 2 * FBorderMargin + metrics.tmMaxCharWidth;
    const int height = 2 * FBorderMargin + std::abs(static_cast<int>(metrics.tmHeight));
    SetBounds(Left(), Top(), width, height);
}

void TVekLabel::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        TGraphicControl::Dispatch(Message);
        ApplyAutoSize();
        return;
    case CM_DESIGNHITTEST: {
        TGraphicControl::Dispatch(Message);
        TVekPage* page = Page();
        TVekReport* report = page ? page->Report() : nullptr;
        if (report && report->RepDesign()) {
            const int bandTop = Band() ? Band()->Top() : 0;
            // The mouse position within the label is turned into page coordinates for the rulers.
            // A hit at 5, 3 in a label at 10, 20 in a band whose top is 100 gives 15, 123.
            report->RepDesign()->RulerXY(Left() + Message.LParamLo(), bandTop + Top() + Message.LParamHi());
        }
        return;
    }
    default:
        TGraphicControl::Dispatch(Message);
    }
}

void TVekLabel::Paint()
{
    FPainting = true;
    TKivCanvas canvas;
    canvas.SetDestination(kdPrinter);
    canvas.SetPixelsPerInchX(ScreenMetrics().PixelsPerInch());
    canvas.SetPixelsPerInchY(ScreenMetrics().PixelsPerInch());
    // The local canvas only borrows the control's handle, so it is taken away again on both the
    // normal and the exception path before the canvas is destroyed.
    canvas.SetHandle(Canvas()->Handle());
    try {
        // The border painter draws on the right and bottom coordinates themselves, so a label 65
        // wide must end at column 64 or its right edge would fall outside the control.
        PrintLabel(&canvas, TRect{0, 0, Width() - 1, Height() - 1}, Height());
    } catch (...) {
        canvas.SetHandle(nullptr);
        FPainting = false;
        throw;
    }
    canvas.SetHandle(nullptr);
    FPainting = false;
}
