// Text and variable labels: fixed text or a variable's formatted value,
// printed as one line at the label's anchor or as a memo that grows its band
// and continues on the next page line by line.
#include <algorithm>
#include <cmath>

#include "output/KivMemoU.h"
#include "output/KivOut.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/Writer.h"
#include "platform/classes/Reader.h"
#include "platform/controls/ComponentRef.h"
#include "platform/controls/WindowTable.h"
#include "platform/graphics/ScreenMetrics.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekPage.h"
#include "report/VekRtf.h"
#include "report/VekVar.h"

namespace {

// SetWrapHeightPercent clamps into this range: 10 becomes 25 and 500 becomes 300.
constexpr int kMinWrapHeightPercent = 25;
constexpr int kMaxWrapHeightPercent = 300;

// The platform's text-alignment flags.
constexpr uint16_t kAlignLeft = 0;
constexpr uint16_t kAlignRight = 2;
// Contains the bit of kAlignRight (6 = 4 + 2), so the flags must be compared whole, not bit by
// bit.
constexpr uint16_t kAlignCenter = 6;

// Null when there is no page or no output. PrintMemo then still counts rows and height, it just
// draws nothing.
TKivCanvas* OutputCanvas(TVekPage* oPage)
{
    if (!oPage || !oPage->PrintTo())
        return nullptr;
    return oPage->PrintTo()->KivCanvas();
}

// Text the label hands the memo itself: UTF-16 little-endian after FF FE.
void WriteUnicode(TStream& Stream, const String& Text)
{
    // The mark tells the reader the byte order; the low byte of each unit follows first, so 0x20AC
    // is written as AC 20.
    static const uint8_t bom[2] = {0xFF, 0xFE};
    Stream.WriteBuffer(bom, 2);
    for (WideChar c : Text) {
        const uint8_t pair[2] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)};
        Stream.WriteBuffer(pair, 2);
    }
}

// Values of these types go to the memo as a stream, and they make a variable label a memo even
// without WrapText.
bool IsStreamType(TVekDataTypes type) { return type == dtypeMemo || type == dtypeBlob; }

// A variable is read only once its value pair exists.
void Ready(TVekVar* Var)
{
    if (!Var->Initialized())
        Var->Initialize();
}

// Nothing on the page below its header and repeated bands yet.
bool PageEmpty(TVekPage* oPage) { return oPage && oPage->LastPagePos() == oPage->YPos(); }

}  // namespace

// --- TVekTVLabel ------------------------------------------------------------------------------

TClass TVekTVLabel::StaticClass()
{
    return DefineClass<TVekTVLabel, TVekLabel>(u"TVekTVLabel", [](TPropertyBuilder<TVekTVLabel>& p) {
        p.Boolean(u"Transparent", &TVekTVLabel::Transparent, &TVekTVLabel::SetTransparent).Default(true);
        p.Enum(u"ClipType", &TVekTVLabel::ClipType, &TVekTVLabel::SetClipType, VekClipTypeNames()).Default(ctDefault);
        p.Enum(u"AlignVertical", &TVekTVLabel::AlignVertical, &TVekTVLabel::SetAlignVertical, VekVerticalAlignNames())
            .Default(laBottom);
        p.Enum(u"AlignHorizontal", &TVekTVLabel::AlignHorizontal, &TVekTVLabel::SetAlignHorizontal,
               VekHorizontalAlignNames())
            .Default(laLeft);
        p.Enum(u"BorderType", &TVekTVLabel::BorderType, &TVekTVLabel::SetBorderType, VekLabelBorderTypeNames())
            .Default(btNone);
        p.Integer(u"RotateFont", &TVekTVLabel::RotateFont, &TVekTVLabel::SetRotateFont).Default(0);
        p.Enum(u"Shade", &TVekTVLabel::Shade, &TVekTVLabel::SetShade, VekLabelShadeNames()).Default(spNone);
        p.Integer(u"BorderMargin", &TVekTVLabel::BorderMargin, &TVekTVLabel::SetBorderMargin).Default(2);
        p.Boolean(u"WrapText", &TVekTVLabel::WrapText, &TVekTVLabel::SetWrapText).Default(false);
        p.Boolean(u"Stretch", &TVekTVLabel::Stretch, &TVekTVLabel::SetStretch).Default(false);
        p.Integer(u"WrapHeightPercent", &TVekTVLabel::WrapHeightPercent, &TVekTVLabel::SetWrapHeightPercent)
            .Default(100);
        p.Boolean(u"JustifyMemo", &TVekTVLabel::JustifyMemo, &TVekTVLabel::SetJustifyMemo).Default(false);
        p.Strings(u"Lines", &TVekTVLabel::Lines);
        p.Boolean(u"SuppressBlankLines", &TVekTVLabel::SuppressBlankLines, &TVekTVLabel::SetSuppressBlankLines)
            .Default(false);
        p.Boolean(u"SuppressWhiteSpace", &TVekTVLabel::SuppressWhiteSpace, &TVekTVLabel::SetSuppressWhiteSpace)
            .Default(false);
    });
}

TVekTVLabel::TVekTVLabel(TComponent* AOwner)
    : TVekLabel(AOwner),
      FKivMemo(std::make_unique<TKivMemo>()),
      FDataFormat(std::make_unique<TVekFormat>()),
      FLines(std::make_unique<TStringList>())
{
    // The format keeps a pointer back to this label, which the destructor has to clear.
    FDataFormat->SetVekLabel(this);
}

// The body runs before the members are destroyed, so the format no longer points at the label
// while both are going away.
TVekTVLabel::~TVekTVLabel() { FDataFormat->SetVekLabel(nullptr); }

// Keeps the free notification on the variable currently held and no other, so that Notification
// can drop the pointer when that variable is freed.
void TVekTVLabel::SetVariable(TVekVar* Value)
{
    if (FVariable == Value)
        return;
    if (FVariable)
        FVariable->RemoveFreeNotification(this);
    FVariable = Value;
    if (FVariable)
        FVariable->FreeNotification(this);
    Invalidate();
}

void TVekTVLabel::SetWrapHeightPercent(int Value)
{
    // Clamped before the comparison, so asking for 500 when 300 is already set causes no repaint.
    Value = std::clamp(Value, kMinWrapHeightPercent, kMaxWrapHeightPercent);
    if (FWrapHeightPercent == Value)
        return;
    FWrapHeightPercent = Value;
    Invalidate();
}

void TVekTVLabel::SetJustifyMemo(bool Value)
{
    if (FJustifyMemo == Value)
        return;
    FJustifyMemo = Value;
    Invalidate();
}

void TVekTVLabel::SetDataFormat(TVekFormat* Value)
{
    // Copies the settings into the label's own format object and keeps that object, with its
    // pointer back to the label. Null is ignored, whereas SetLines takes null as a request to
    // empty the list.
    if (Value)
        FDataFormat->Assign(Value);
}

void TVekTVLabel::SetLines(TStrings* Value)
{
    if (Value)
        FLines->Assign(*Value);
    else
        FLines->Clear();
    Invalidate();
}

void TVekTVLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    // Only the pointer is cleared. SetVariable would call back into a component that is already
    // being removed.
    if (Operation == opRemove && AComponent == FVariable)
        FVariable = nullptr;
    TVekLabel::Notification(AComponent, Operation);
}

void TVekTVLabel::DefineProperties(TFiler* Filer)
{
    TVekLabel::DefineProperties(Filer);
    // Older forms stored AutoSize on every text label; a variable label
    // reads it and lets it go. The text label publishes its own.
    Filer->DefineProperty(u"AutoSize", [](TReader& reader) { reader.ReadBoolean(); }, {}, false);
}

// --- Texts -------------------------------------------------------------------------------------------

bool TVekTVLabel::IsMemo()
{
    // WrapText makes either kind of label a memo; otherwise it takes a variable label with a memo
    // or blob variable. The answer selects the row-by-row path in PrintLabel, SpendHeight,
    // PrintHeight, PrintTab and PrintRtf.
    if (FWrapText)
        return true;
    if (!FVariable || !dynamic_cast<TVekvarlabel*>(this))
        return false;
    return IsStreamType(FVariable->DataType());
}

// The text of a one-line label: the variable's formatted value first, then the caption, the first
// entry of Lines and at last the display text.
String TVekTVLabel::GetDataNow()
{
    if (FVariable) {
        // While designing, or before the variable is initialized, it is made ready first and used
        // only if it is active and its type can be shown as a line; otherwise the caption and the
        // other fallbacks apply.
        if (IsDesigning() || !FVariable->Initialized()) {
            Ready(FVariable);
            const TVekDataTypes type = FVariable->DataType();
            if (FVariable->Active() && !IsStreamType(type) && type != dtypeGraphic)
                return FDataFormat->FormatAsString(*FVariable->DataNow());
        } else {
            return FDataFormat->FormatAsString(*FVariable->Data());
        }
    }
    if (!Caption().empty())
        return Caption();
    if (FLines->Count() > 0)
        return FLines->Strings(0);
    return DisplayText();
}

String TVekTVLabel::GetDisplayText()
{
    // A text label stands for its caption, any other label for its variable's name. The "Fill in"
    // hints depend on FPainting, so they stay out of printed output.
    if (dynamic_cast<TVekTextLabel*>(this)) {
        if (!Caption().empty())
            return Caption();
        return FPainting ? String(u"Fill in caption.") : String();
    }
    if (FVariable)
        return FVariable->Name();
    return FPainting ? String(u"Fill in variable.") : String();
}

// The display text replaces the formatted value only for a TVekDBVar. The cast also yields null
// for a missing variable, which then goes through DataNow.
String TVekTVLabel::LineText()
{
    if (FUseDisplayText)
        if (auto* db = dynamic_cast<TVekDBVar*>(FVariable))
            return db->DisplayText();
    return DataNow();
}

// --- Memo layout --------------------------------------------------------------------------------------

int TVekTVLabel::MemoLineHeight() const { return std::max(1, FKivMemo->LineHeight()); }

// Rebuilds the memo from the label's settings and the current value, then breaks it into lines.
// Measuring, printing and rich text each call it again, and FDataRow is an index into its lines,
// so text, font and width must stay the same between the slices of one memo.
void TVekTVLabel::UpdateMemo()
{
    TKivMemo& memo = *FKivMemo;
    memo.MemoStream()->Clear();
    TVekPage* page = Page();
    memo.SetTextDriverCompatibility(page && page->PageSetup() && page->PageSetup()->TextDriverCompatibility());
    memo.SetPixelsPerInch(PixelsPerInch());
    memo.SetFont(Font());
    if (IsDesigning()) {
        const int screen = ScreenMetrics().PixelsPerInch();
        // Scales the size from the screen's resolution to the default one and cuts the fraction:
        // on a screen with 1.25 times the default resolution, size 12 gives 9.6 and becomes 9.
        memo.Font()->SetSize(static_cast<int>(
            std::trunc(static_cast<double>(Font()->Size()) / screen * TScreenMetrics::DefaultPixelsPerInch)));
    }
    // Leaves the margin free on both sides: a width of 200 with a margin of 2 wraps at 196. The
    // printing code offsets the text by the same margin.
    memo.SetWidth(Width() - 2 * FBorderMargin);
    memo.SetWrapText(FWrapText);
    memo.SetWrapHeightPercent(FWrapHeightPercent);
    memo.SetSuppressBlankLines(FSuppressBlankLines);
    memo.SetSuppressWhiteSpace(FSuppressWhiteSpace);
    // Justifying takes precedence over the horizontal alignment.
    if (FJustifyMemo)
        memo.SetMemoAlignment(maJustify);
    else
        memo.SetMemoAlignment(FHorizontalAlign == laCenter  ? maCenter
                              : FHorizontalAlign == laRight ? maRight
                                                            : maLeft);

    // Must come before Active() is asked and before the value is read.
    if (FVariable)
        Ready(FVariable);
    // An active variable supplies the text even when its value is empty; the caption, Lines and
    // the display text are tried only without one.
    if (FVariable && FVariable->Active()) {
        auto* db = dynamic_cast<TVekDBVar*>(FVariable);
        if (db && FUseDisplayText)
            WriteUnicode(*memo.MemoStream(), db->DisplayText());
        else if (!IsStreamType(FVariable->DataType()))
            memo.SetMemoStream(&FDataFormat->FormatAsStream(*FVariable->DataNow()));
        else
            memo.SetMemoStream(&FVariable->AsStream());
    } else if (!Caption().empty()) {
        WriteUnicode(*memo.MemoStream(), Caption());
    } else if (FLines->Count() > 0) {
        // The whole list goes in, where GetDataNow takes only the first entry.
        FLines->SaveToStream(*memo.MemoStream(), teUnicode);
    } else {
        const String text = DisplayText();
        if (!text.empty())
            WriteUnicode(*memo.MemoStream(), text);
    }
    // Writing leaves the position at the end of the stream, so it is rewound before the memo reads
    // it.
    memo.MemoStream()->SetPosition(0);
    memo.UpdateMemo();
}

// Prints the single line at FDataRow, cut off at Space, when PrintMemo has to take a line that
// does not fit. It places the parts itself; a justified memo comes out left-aligned here.
void TVekTVLabel::PrintForcedLine(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    TKivMemo& memo = *FKivMemo;
    const int left = Rect.left + FBorderMargin;
    const int top = Rect.top + FBorderMargin;
    // A negative Space gives an empty clip area rather than one whose bottom lies above its top.
    const TRect clip{left, Rect.top, left + memo.Width(), Rect.top + std::max(Space, 0)};
    KivCanvas->SetFont(memo.Font());
    // Parts() and TextLen() describe the line parsed last, so this comes before both are used.
    memo.ParseString(memo.MemoStrings()->Strings(FDataRow));
    const int free = memo.Width() - memo.TextLen();
    for (const auto& part : memo.Parts()) {
        int x = left + part->Pos;
        uint16_t align = kAlignLeft;
        if (memo.MemoAlignment() == maCenter) {
            // The anchor is the middle of the part, shifted by half the unused width: with a memo
            // width of 200 and one part of 120, free is 80 and x is left + 60 + 40, the middle of
            // the memo.
            x += part->Width / 2 + free / 2;
            align = kAlignCenter;
        } else if (memo.MemoAlignment() == maRight) {
            x += part->Width + free;
            align = kAlignRight;
        }
        KivCanvas->SetTextAlign(align);
        KivCanvas->TextRect(clip, x, top, part->Text);
    }
}

// Prints the lines from FDataRow on that fit into Space, moves FDataRow past them and returns the
// height taken. With Space 100, margin 2, line height 16 and ten lines, the first call takes (100
// - 4) / 16 = 6 lines and returns 100; the next takes the other 4, returns 68 and sets FEndPrint.
int TVekTVLabel::PrintMemo(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    // RotateFont applies to one-line labels only; the canvas may still hold the angle of a label
    // printed before.
    if (KivCanvas)
        KivCanvas->SetFontAngle(0);
    UpdateMemo();
    // At least 1, so the divisions below cannot divide by zero.
    const int LH = MemoLineHeight();
    const int M2 = 2 * FBorderMargin;
    const int N = FKivMemo->MemoLines();
    const int left = N - FDataRow;
    int n = 0;
    int h = 0;
    bool forced = false;
    if (FStretch) {
        n = std::max(0, (Space - M2) / LH);
        // The first slice takes one line even if none fits; a later slice may take none and wait
        // for the next page.
        if (FFirstTime)
            n = std::max(n, 1);
        n = std::min(n, left);
        // A continued memo on a page that holds nothing else prints a line
        // however tall: waiting for a page with more room would never end.
        if (n <= 0 && left > 0 && FForceLine) {
            n = 1;
            forced = true;
        }
        n = std::max(n, 0);
        h = M2 + n * LH;
        // Only ever set here, not cleared; StartPrint and Print clear it before a new run.
        if (N <= 0 || FDataRow + n >= N)
            FEndPrint = true;
        // Takes the rest of the page and continues on the next; a memo that
        // has just run out of lines takes nothing more.
        if ((n == 0 && left > 0) || forced)
            h = Space;
        // A short text still takes the height the label was designed with.
        if (FFirstTime)
            h = std::max(h, Height());
    } else {
        // Without Stretch, Space plays no part: the designed height decides, and lines beyond it
        // are dropped. Height 40 with margin 2 and line height 16 prints 36 / 16 = 2 lines.
        h = Height();
        n = (Height() - M2) / LH;
        if (n <= 0)
            n = 1;
        n = std::min(n, std::max(N, 0));
        FEndPrint = true;
    }
    if (KivCanvas) {
        InitPrint(KivCanvas, Bounds(Rect.left, Rect.top, Width(), h - 1));
        if (forced) {
            PrintForcedLine(KivCanvas, Rect, Space);
        } else if (n > 0) {
            // Both ends of the range are included: four lines from row 6 are rows 6 to 9.
            FKivMemo->SetRangeBegin(FDataRow);
            FKivMemo->SetRangeEnd(FDataRow + n - 1);
            FKivMemo->Print(KivCanvas, Rect.left + FBorderMargin, Rect.top + FBorderMargin);
        }
        PrintBorder(KivCanvas, FPainting ? Rect : Bounds(Rect.left, Rect.top, Width(), h));
    }
    // Advances without a canvas too, so a run with no output also reaches the last line.
    FDataRow += n;
    return h;
}

// Tells how much height the next slice would take, without printing. A Space of -1 means no limit.
// The first slice is measured from the band's top and includes Top(); a continued one is not.
int TVekTVLabel::SpendMemo(TVekPage* oPage, int Space)
{
    (void)oPage;
    UpdateMemo();
    const int N = FKivMemo->MemoLines();
    // Moves FDataRow itself past blank lines at the start of a continued slice, so the PrintMemo
    // that follows begins at the first line with text.
    if (FSuppressWhiteSpace && !FFirstTime)
        while (FDataRow < N && FKivMemo->MemoStrings()->Strings(FDataRow).empty())
            ++FDataRow;
    if (!FStretch)
        return Top() + Height();
    const int LH = MemoLineHeight();
    const int M2 = 2 * FBorderMargin;
    const int left = std::max(0, N - FDataRow);
    const bool unlimited = Space == -1;
    if (FFirstTime) {
        // Answers with more than Space when the designed height does not fit: Top 10, Height 20
        // and Space 25 give 30.
        if (!unlimited && Space - Top() < Height())
            return Top() + Height();
        const int n = unlimited ? left : std::min(std::max(0, (Space - Top() - M2) / LH), left);
        // With Top 10, margin 2, line height 16 and Space 100, 86 / 16 gives 5 lines and r = 10 +
        // 80 + 4 = 94.
        int r = Top() + n * LH + M2;
        if (r < Top() + Height() && (unlimited || Space >= Top() + Height()))
            r = Top() + Height();
        return r;
    }
    const int n = unlimited ? left : std::min(std::max(0, (Space - M2) / LH), left);
    // Top() is left out because PrintHeight starts a continued slice at the page position plus 1,
    // not at the label's place in the band.
    return M2 + n * LH + 1;
}

// --- Drawing ---------------------------------------------------------------------------------------------

void TVekTVLabel::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    if (IsMemo()) {
        PrintMemo(KivCanvas, Rect, Space);
        return;
    }
    const int x = GetXSpot(Rect.left);
    const int y = GetYSpot(Rect.top);
    String text;
    // Painting can come before anything has initialized the variable, so it is made ready before
    // Active() is asked.
    if (FVariable && FPainting)
        Ready(FVariable);
    if (FVariable && FVariable->Active()) {
        Ready(FVariable);
        // A repeated value leaves the label's area blank, border and all.
        if (FSuppressRepeats && FVariable->DataNow()->AsString() == FVariable->DataLast()->AsString())
            return;
        text = LineText();
    } else {
        text = DataNow();
    }
    InitPrint(KivCanvas, Rect);
    SelectLabelFont(KivCanvas, Font());
    KivCanvas->SetTextAlign(AlignFlags());
    KivCanvas->SetFontAngle(FRotateFont);
    // Without clipping, a text longer than the label runs on past its edge.
    if (ClipRect())
        KivCanvas->TextRect(Rect, x, y, text);
    else
        KivCanvas->Textout(x, y, text);
    PrintBorder(KivCanvas, Rect);
}

void TVekTVLabel::Paint()
{
    // Painting shares the row counter with printing, which may have left it at the end of the
    // memo, so it starts over from the first line.
    FDataRow = 0;
    FFirstTime = true;
    TVekLabel::Paint();
}

// --- Print protocol ---------------------------------------------------------------------------------------

void TVekTVLabel::StartPrint()
{
    // Prepares a print run that PrintHeight then carries out slice by slice. A label that is not
    // to be printed, or not in rich text, is marked as finished at once, so nothing waits for it.
    FEndPrint = false;
    if (!PrintOk()) {
        FEndPrint = true;
        return;
    }
    TVekPage* page = Page();
    if (!FRtfPrint && page && page->OutputType() == otRichText) {
        FEndPrint = true;
        return;
    }
    FDataRow = 0;
    FFirstTime = true;
    UpdateMemo();
}

// Prints the label in a single call from its first row and ends it, even if a memo has lines left.
// Continuing on another page takes StartPrint and PrintHeight instead.
void TVekTVLabel::Print(TVekPage* oPage, int space)
{
    FEndPrint = false;
    if (PrintOk()) {
        BeforePrint();
        const TRect rect = Bounds(oPage->XPos() + Left(), oPage->YPos() + Top(), Width(), Height());
        FDataRow = 0;
        FFirstTime = true;
        // Space arrives measured from the band's top, but a memo counts from its own: 100 with Top
        // 10 leaves 90.
        if (IsMemo())
            space -= Top();
        // BeforePrint and AfterPrint run even when there is no canvas to draw on.
        if (TKivCanvas* canvas = OutputCanvas(oPage))
            PrintLabel(canvas, rect, space);
        AfterPrint();
    }
    FEndPrint = true;
}

int TVekTVLabel::SpendHeight(TVekPage* oPage, int Space)
{
    if (!PrintOk())
        return 0;
    if (IsMemo())
        return SpendMemo(oPage, Space);
    return Top() + Height();
}

// Prints the next slice and returns the height used from the band's top. BeforePrint runs with the
// first slice and AfterPrint with the last, so a memo over several pages gets one pair.
int TVekTVLabel::PrintHeight(TVekPage* oPage, int Space, int Taking)
{
    (void)Taking;
    if (!PrintOk()) {
        FEndPrint = true;
        return 0;
    }
    int answer = 0;
    if (IsMemo()) {
        const bool first = FFirstTime;
        if (first)
            BeforePrint();
        // The first slice sits at the label's place in the band; a continued one starts just below
        // the page position.
        const int top = first ? oPage->YPos() + Top() : oPage->YPos() + 1;
        const int space = first ? Space - Top() : Space;
        // Set for a continued slice on an empty page only, and reset after the call so that later
        // painting or printing does not force a line.
        FForceLine = !first && PageEmpty(oPage);
        const int h = PrintMemo(OutputCanvas(oPage), Bounds(oPage->XPos() + Left(), top, Width(), Height()), space);
        FForceLine = false;
        answer = h + (first ? Top() : 0);
        if (FEndPrint)
            AfterPrint();
    } else {
        Print(oPage, Space);
        FEndPrint = true;
        answer = Top() + Height();
    }
    // From here on a call counts as a continuation, until StartPrint, Print or Paint sets the flag
    // again.
    FFirstTime = false;
    return answer;
}

int TVekTVLabel::RtfMemoLine(int PrintRow)
{
    UpdateMemo();
    const int N = FKivMemo->MemoLines();
    if (N <= 0) {
        // An empty memo has no last line at which PrintRtf could end it, so it ends here.
        FEndPrint = true;
        return -1;
    }
    const int line = PrintRow - FRow;
    if (line < 0 || line >= N)
        return -1;
    FKivMemo->ParseString(FKivMemo->MemoStrings()->Strings(line));
    return line;
}

// Defines one tab stop for each part of the line. PrintRtf writes one tab per part in the same
// order, so the two must stay in step.
void TVekTVLabel::PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow)
{
    if (!rtf || !FRtfPrint || !PrintOk())
        return;
    if (!IsMemo()) {
        TVekLabel::PrintTab(oPage, rtf, PrintRow);
        return;
    }
    if (RtfMemoLine(PrintRow) < 0)
        return;
    const auto& parts = FKivMemo->Parts();
    const int ppi = PixelsPerInch();
    for (size_t i = 0; i < parts.size(); ++i) {
        const TKivTabStringPos& part = *parts[i];
        int pos = 0;
        switch (FHorizontalAlign) {
        case laCenter:
            // A single part is centered on the label itself; several are each centered on their
            // own place in the line.
            pos = parts.size() == 1 ? Left() + Width() / 2 : Left() + FBorderMargin + part.Pos + part.Width / 2;
            break;
        case laRight:
            // XPos() is the right edge here. With XPos 300, width 200 and margin 2, the last part
            // ends at 298, and an earlier one at Pos 0 with width 50 ends at 148.
            pos = i + 1 == parts.size() ? XPos() - FBorderMargin
                                        : XPos() - FBorderMargin - Width() + part.Pos + part.Width;
            break;
        default:
            pos = XPos() + FBorderMargin + part.Pos;
            break;
        }
        // An inch has 1440 twips: position 240 at 96 pixels per inch becomes 3600.
        rtf->DefineTab(static_cast<int>(std::nearbyint(static_cast<double>(pos) / ppi * 1440.0)), RtfTabAlignment());
    }
}

void TVekTVLabel::PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow)
{
    (void)oPage;
    if (!PrintOk())
        return;
    if (!FRtfPrint) {
        FEndPrint = true;
        return;
    }
    if (!rtf)
        return;
    if (!IsMemo()) {
        // A one-line label writes on its own row and leaves the other rows alone.
        if (PrintRow != FRow)
            return;
        BeforePrint();
        WriteRtfTab(rtf);
        rtf->SetFont(Font());
        rtf->TextOut(LineText());
        AfterPrint();
        FEndPrint = true;
        return;
    }
    const int line = RtfMemoLine(PrintRow);
    if (line < 0)
        return;
    // In rich text the pair runs once for each memo line, not once per memo as in PrintHeight.
    BeforePrint();
    TFont plain;
    plain.Assign(Font());
    TFontStyles style = plain.Style();
    // The first tab is written in a copy of the font without underline; otherwise the gap before
    // the text would be underlined as well.
    style.Exclude(fsUnderline);
    plain.SetStyle(style);
    rtf->SetFont(&plain);
    for (const auto& part : FKivMemo->Parts()) {
        rtf->Tab();
        rtf->SetFont(Font());
        rtf->TextOut(part->Text);
    }
    AfterPrint();
    // The rows have to be asked for up to the memo's last line; only that one ends the label.
    if (line == FKivMemo->MemoLines() - 1)
        FEndPrint = true;
}

// --- Placed classes -----------------------------------------------------------------------------------------

TClass TVekvarlabel::StaticClass()
{
    return DefineClass<TVekvarlabel, TVekTVLabel>(u"TVekvarlabel", [](TPropertyBuilder<TVekvarlabel>& p) {
        // The variable and the format are held by TVekTVLabel but published here, so the shared
        // code has to cope with a label that has no variable.
        p.Component(u"Variable", &TVekvarlabel::Variable, &TVekvarlabel::SetVariable);
        p.Object(u"DataFormat", &TVekvarlabel::DataFormat, &TVekvarlabel::SetDataFormat);
        p.Boolean(u"SuppressRepeats", &TVekvarlabel::SuppressRepeats, &TVekvarlabel::SetSuppressRepeats)
            .Default(false);
        p.Boolean(u"UseDisplayText", &TVekvarlabel::UseDisplayText, &TVekvarlabel::SetUseDisplayText).Default(false);
    });
}

TClass TVekTextLabel::StaticClass()
{
    return DefineClass<TVekTextLabel, TVekTVLabel>(u"TVekTextLabel", [](TPropertyBuilder<TVekTextLabel>& p) {
        p.Boolean(u"AutoSize", &TVekTextLabel::AutoSize, &TVekTextLabel::SetAutoSize).Default(false);
    });
}

void TVekTextLabel::WriteState(TWriter* Writer)
{
    // The state is written before the message goes out, and a posted message only waits in the
    // queue, so its handler does not run in the middle of this write.
    TVekTVLabel::WriteState(Writer);
    // The band's design-time handler turns a text label copied to the
    // clipboard into a variable label. The label travels by its component
    // number, so a handler that runs after the label was freed finds nothing.
    if (auto* band = Band())
        PostMessage(band->Handle(), UM_MODIFYLABEL, 0, ComponentToParam(this));
}

void RegisterVekLabelClasses()
{
    RegisterClasses({TVekLabel::StaticClass(), TVekTVLabel::StaticClass(), TVekvarlabel::StaticClass(),
                     TVekTextLabel::StaticClass()});
}
