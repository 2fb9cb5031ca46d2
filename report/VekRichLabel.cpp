// The rich-text label: measuring how much of its text fits a chunk and
// recording that character range on the output canvas, chunk by chunk.
#include "report/VekRichLabel.h"

#include <algorithm>

#include "output/KivOut.h"
#include "output/KivRtfP.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

namespace {

// Stands in as the caption while no variable is attached; once one is, its name is shown instead.
const char16_t* const kFillInVariable = u"Fill in variable.";
// The height measured into where a band leaves the space open.
constexpr int kUnlimited = 1 << 20;
// The tallest single piece looked for on an empty page, in inches.
constexpr int kTallestPieceInches = 64;

// Answers null for a page without an output. PrintMemo then still measures and moves through the
// text but draws nothing.
TKivCanvas* OutputCanvas(TVekPage* oPage)
{
    if (!oPage || !oPage->PrintTo())
        return nullptr;
    return oPage->PrintTo()->KivCanvas();
}

// Nothing on the page below its header and repeated bands yet.
bool PageEmpty(TVekPage* oPage) { return oPage && oPage->LastPagePos() == oPage->YPos(); }

}  // namespace

TClass TVekRichTextLabel::StaticClass()
{
    return DefineClass<TVekRichTextLabel, TVekLabel>(u"TVekRichTextLabel", [](TPropertyBuilder<TVekRichTextLabel>& p) {
        p.Component(u"Variable", &TVekRichTextLabel::Variable, &TVekRichTextLabel::SetVariable);
        p.Boolean(u"Transparent", &TVekRichTextLabel::Transparent, &TVekRichTextLabel::SetTransparent).Default(true);
        p.Enum(u"ClipType", &TVekRichTextLabel::ClipType, &TVekRichTextLabel::SetClipType, VekClipTypeNames())
            .Default(ctDefault);
        p.Enum(u"AlignVertical", &TVekRichTextLabel::AlignVertical, &TVekRichTextLabel::SetAlignVertical,
               VekVerticalAlignNames())
            .Default(laBottom);
        p.Enum(u"AlignHorizontal", &TVekRichTextLabel::AlignHorizontal, &TVekRichTextLabel::SetAlignHorizontal,
               VekHorizontalAlignNames())
            .Default(laLeft);
        p.Boolean(u"Stretch", &TVekRichTextLabel::Stretch, &TVekRichTextLabel::SetStretch).Default(false);
        p.Enum(u"BorderType", &TVekRichTextLabel::BorderType, &TVekRichTextLabel::SetBorderType,
               VekLabelBorderTypeNames())
            .Default(btNone);
        p.Enum(u"Shade", &TVekRichTextLabel::Shade, &TVekRichTextLabel::SetShade, VekLabelShadeNames()).Default(spNone);
        p.Integer(u"BorderMargin", &TVekRichTextLabel::BorderMargin, &TVekRichTextLabel::SetBorderMargin).Default(2);
        // No default: always stored.
        p.Integer(u"BottomMargin", &TVekRichTextLabel::BottomMargin, &TVekRichTextLabel::SetBottomMargin);
        p.Boolean(u"SetDefaultFont", &TVekRichTextLabel::SetDefaultFont, &TVekRichTextLabel::SetSetDefaultFont)
            .Default(false);
    });
}

// The measurer exists from construction on, so SpendHeight and PrintMemo can use it without a null
// check even before StartPrint has run.
TVekRichTextLabel::TVekRichTextLabel(TComponent* AOwner)
    : TVekLabel(AOwner), FRtfDraw(std::make_unique<TKivRtfDraw>())
{
}

// The variable can outlive the label, so the label's free notification is withdrawn here;
// otherwise the variable would later notify a destroyed object.
TVekRichTextLabel::~TVekRichTextLabel()
{
    if (FVariable)
        FVariable->RemoveFreeNotification(this);
}

// The old variable's notification is withdrawn before the new one is registered, so the label
// listens to one variable at a time. The caption is set even when the variable stays the same,
// which picks up a changed name.
void TVekRichTextLabel::SetVariable(TVekVar* Value)
{
    if (FVariable != Value) {
        if (FVariable)
            FVariable->RemoveFreeNotification(this);
        FVariable = Value;
        if (FVariable)
            FVariable->FreeNotification(this);
    }
    SetCaption(DisplayText());
}

void TVekRichTextLabel::SetBottomMargin(int Value)
{
    if (FBottomMargin == Value)
        return;
    FBottomMargin = Value;
    Invalidate();
}

void TVekRichTextLabel::SetSetDefaultFont(bool Value)
{
    if (FSetDefaultFont == Value)
        return;
    FSetDefaultFont = Value;
    Invalidate();
}

void TVekRichTextLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    // The variable is being freed: the pointer is dropped before the caption is rebuilt, so
    // DisplayText falls back to the fill-in text instead of reading a dying object. A label that
    // is itself being destroyed leaves its caption alone.
    if (Operation == opRemove && AComponent == FVariable) {
        FVariable = nullptr;
        if (!ComponentState().Contains(csDestroying))
            SetCaption(DisplayText());
    }
    TVekLabel::Notification(AComponent, Operation);
}

void TVekRichTextLabel::DefineProperties(TFiler* Filer)
{
    TVekLabel::DefineProperties(Filer);
    // Older forms stored AutoSize on rich-text labels; it is read and let go.
    Filer->DefineProperty(u"AutoSize", [](TReader& reader) { reader.ReadBoolean(); }, {}, false);
}

String TVekRichTextLabel::GetDataNow() { return DisplayText(); }

String TVekRichTextLabel::GetDisplayText() { return FVariable ? FVariable->Name() : String(kFillInVariable); }

// --- Measuring ----------------------------------------------------------------------------------

void TVekRichTextLabel::FreshMeasurer()
{
    // A new object, not a rewound one, so no text, position or range end of an earlier run
    // survives. It holds no text yet: callers follow up with LoadText.
    FRtfDraw = std::make_unique<TKivRtfDraw>();
    FRtfDraw->Reset();
    FRtfDraw->SetFont(Font());
    FRtfDraw->SetDefaultFont = FSetDefaultFont;
    FRtfDraw->SetPixelsPerInchX(PixelsPerInch());
    FRtfDraw->SetPixelsPerInchY(PixelsPerInch());
}

void TVekRichTextLabel::PrepareMeasure()
{
    // Unlike FreshMeasurer this keeps the loaded text and the position, so a label continued on
    // the next page goes on where its last chunk stopped.
    FRtfDraw->SetPosition(FRtfDraw->Position());
    FRtfDraw->SetPixelsPerInchX(PixelsPerInch());
    FRtfDraw->SetPixelsPerInchY(PixelsPerInch());
    FRtfDraw->SetFont(Font());
    FRtfDraw->SetDefaultFont = FSetDefaultFont;
}

void TVekRichTextLabel::LoadText()
{
    // Without an active variable the measurer keeps what it has, which after FreshMeasurer is no
    // text at all.
    if (!FVariable || !FVariable->Active())
        return;
    FRtfDraw->LoadFromStream(&FVariable->AsStream());
    FRtfDraw->SetPosition(0);
}

// Counting does not move the position on: FitInto reads it afterwards as the start of the range,
// and PrintMemo advances it itself once the range is drawn.
int TVekRichTextLabel::MeasureInto(const TRect& Rect)
{
    FRtfDraw->SetOutRect(Rect);
    FRtfDraw->SetPosition(FRtfDraw->Position());
    return FRtfDraw->PrintCount();
}

// Measures twice: first how many characters go into Rect, then how tall exactly those are without
// a limit. With a room of 100, three lines of 30 give a Height of 90, while a single line of 150
// gives 0 characters and a Height of 0. Position and rectangle end up as they were after the first
// count, so the caller can measure again from the same place.
int TVekRichTextLabel::FitInto(const TRect& Rect, int& Height)
{
    Height = 0;
    const int n = MeasureInto(Rect);
    if (n <= 0)
        return 0;
    // The measurer lays out a first line however tall it is, and answers
    // no more height than the rectangle has: whether those characters fit
    // is told by their height laid out without a limit.
    const int room = Rect.bottom - Rect.top;
    const int p = FRtfDraw->Position();
    // Holds the second layout to the characters just counted; in the unlimited rectangle it would
    // otherwise run on through the rest of the text.
    FRtfDraw->SetRangeEnd(p + n);
    MeasureInto(Bounds(Rect.left, Rect.top, Rect.right - Rect.left, kUnlimited));
    const int whole = FRtfDraw->Height();
    // Lifts the range end again, or later measuring would stop at p + n.
    FRtfDraw->SetRangeEnd(-1);
    FRtfDraw->SetOutRect(Rect);
    FRtfDraw->SetPosition(p);
    if (whole > room)
        return 0;
    Height = whole;
    return n;
}

// PrintMemo calls this after FitInto found nothing for the same rectangle, so lo starts as a
// height known to be too small. Example at 96 pixels per inch, with a room of 500 and a picture
// 1800 high: 1000 fails, 2000 fits, and halving ends with lo at 1799 and hi at 1800.
int TVekRichTextLabel::ForcedPiece(const TRect& Rect, int& PieceHeight)
{
    // Grows the rectangle until a piece fits whole, then narrows it down to
    // the lowest height that holds one: that piece is the first line (or
    // picture), however tall.
    const int width = Rect.right - Rect.left;
    const int limit = kTallestPieceInches * std::max(PixelsPerInch(), 1);
    int lo = std::max(Rect.bottom - Rect.top, 0);
    int hi = std::max(2 * lo, PixelsPerInch());
    int count = 0;
    int height = 0;
    for (;;) {
        hi = std::min(hi, limit);
        count = FitInto(Bounds(Rect.left, Rect.top, width, hi), height);
        if (count > 0)
            break;
        // Even the largest height tried, 6144 pixels at 96 per inch, holds nothing. PieceHeight is
        // left untouched.
        if (hi >= limit)
            return 0;
        lo = hi;
        hi *= 2;
    }
    // Throughout the halving lo is too small and hi fits, and count belongs to hi. The loop ends
    // when they are one pixel apart.
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        int h = 0;
        const int fits = FitInto(Bounds(Rect.left, Rect.top, width, mid), h);
        if (fits > 0) {
            hi = mid;
            count = fits;
        } else {
            lo = mid;
        }
    }
    PieceHeight = hi;
    return count;
}

// Tells how much height the label would take from the page, without drawing or moving on in the
// text. A negative Space means no limit. FFirstTime decides whether Top and the designed height
// count, so the answer fits the chunk PrintHeight would print next.
int TVekRichTextLabel::SpendHeight(TVekPage* oPage, int Space)
{
    if (!PrintOk() || !FVariable)
        return 0;
    PrepareMeasure();
    if (!FStretch)
        return Top() + Height();
    const int BM = FBorderMargin;
    const int M2 = 2 * BM;
    const int x = oPage->XPos() + Left() + BM;
    const bool unlimited = Space < 0;
    int height = 0;
    if (FFirstTime) {
        // The designed height does not fit, so the answer is deliberately larger than Space: with
        // Space 100, Top 10 and Height 100 it is 110.
        if (!unlimited && Space - Top() < Height())
            return Top() + Height();
        const int room = unlimited ? kUnlimited : Space - Top() - M2 - FBottomMargin;
        FitInto(Bounds(x, oPage->YPos() + Top() + BM, Width() - M2, room), height);
        // Example with Top 10, Height 40, a border margin of 2 and a bottom margin of 20: text 100
        // high needs 10 + 100 + 4 + 20 = 134. Text 5 high would need 39, and the label's own 50 is
        // answered instead.
        const int g = Top() + height + M2 + FBottomMargin;
        if (g < Top() + Height() && (unlimited || Space >= Top() + Height()))
            return Top() + Height();
        return g;
    }
    const int room = unlimited ? kUnlimited : Space - M2 - FBottomMargin;
    FitInto(Bounds(x, oPage->YPos() + BM, Width() - M2, room), height);
    // A continued chunk has no Top. The extra pixel matches PrintHeight, which starts such a chunk
    // one pixel below the page position.
    return M2 + height + FBottomMargin + 1;
}

// --- Drawing ----------------------------------------------------------------------------------------

int TVekRichTextLabel::PrintMemo(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    // One call handles one chunk: it measures the range from p to p + n, records that range on the
    // canvas and leaves the measurer at p + n for the next call. FEndPrint tells the caller
    // whether there is more to come.
    const int BM = FBorderMargin;
    const int M2 = 2 * BM;
    PrepareMeasure();
    TRect O{Rect.left + BM, Rect.top + BM, Rect.right - BM, Rect.bottom - BM - FBottomMargin};
    const int p = FRtfDraw->Position();
    int n = 0;
    int h = 0;
    if (FStretch) {
        // When stretching, Space and not Rect sets the limit. With Space 300, a border margin of 2
        // and a bottom margin of 20, the text gets 276 pixels.
        O.bottom = O.top + Space - M2 - FBottomMargin;
        int height = 0;
        n = FitInto(O, height);
        h = height + M2 + FBottomMargin;
        // A line or picture taller than an empty page would never fit any
        // page and the run would never end: here the first piece prints
        // anyway, cut at the page's edge, and takes the rest of the page.
        // On a page that holds something it waits for the next page.
        if (n == 0 && FForcePiece && p < FRtfDraw->TextLength()) {
            int pieceHeight = 0;
            n = ForcedPiece(O, pieceHeight);
            if (n > 0) {
                // The rectangle grows to the whole piece, so that the range drawn is the one
                // measured, while the label claims all the remaining space. Claiming at least 1
                // keeps the height positive.
                O.bottom = O.top + pieceHeight;
                h = std::max(Space, 1);
            } else {
                // Nothing fits at any height (no width at all): the label ends.
                FEndPrint = true;
            }
        }
        // Also true for empty text, which ends at once. When nothing fitted and text remains,
        // FEndPrint stays as it was and the next chunk starts again at p.
        if (p + n >= FRtfDraw->TextLength())
            FEndPrint = true;
        // The first chunk takes at least the designed height, however short its text; later chunks
        // take what they need.
        if (FFirstTime)
            h = std::max(h, Height());
    } else {
        // What does not stretch shows the lines its height holds (a first
        // line always) and never continues.
        O.bottom = O.top + Height() - M2 - FBottomMargin;
        n = MeasureInto(O);
        FEndPrint = true;
        h = Height();
    }
    if (KivCanvas) {
        InitPrint(KivCanvas, Bounds(Rect.left, Rect.top, Width(), h - 1));
        if (n > 0 && FVariable && FVariable->Active()) {
            KivCanvas->SetFont(Font());
            KivCanvas->RtfDraw(O, &FVariable->AsStream(), p, p + n, FSetDefaultFont);
        }
        // While painting, the border follows the rectangle handed in; in print it follows the
        // height this chunk really used.
        PrintBorder(KivCanvas, FPainting ? Rect : Bounds(Rect.left, Rect.top, Width(), h));
    }
    // Done without a canvas too, so a run that draws nothing still gets through the text.
    FRtfDraw->SetPosition(p + n);
    return h;
}

void TVekRichTextLabel::PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space)
{
    PrintMemo(KivCanvas, Rect, Space);
}

void TVekRichTextLabel::Paint()
{
    // Each paint starts over at the first character, since an earlier paint or print has moved the
    // measurer on.
    FFirstTime = true;
    FreshMeasurer();
    if (FVariable) {
        // Comes before LoadText, which takes the text only from an active variable.
        if (!FVariable->Initialized())
            FVariable->Initialize();
        LoadText();
    }
    TVekLabel::Paint();
}

// --- Print protocol ----------------------------------------------------------------------------------

void TVekRichTextLabel::StartPrint()
{
    // Has to run before the first PrintHeight of a run: it rewinds the text, marks the next chunk
    // as the first and clears FEndPrint, which PrintHeight itself never clears.
    FEndPrint = false;
    if (!PrintOk()) {
        FEndPrint = true;
        return;
    }
    TVekPage* page = Page();
    // In rich-text output a label without FRtfPrint is finished before it starts, so nobody waits
    // for chunks from it.
    if (!FRtfPrint && page && page->OutputType() == otRichText) {
        FEndPrint = true;
        return;
    }
    FFirstTime = true;
    if (!FVariable)
        return;
    FreshMeasurer();
    // A provisional rectangle; MeasureInto sets the real one before each count.
    FRtfDraw->SetOutRect(Bounds(100, 100, Width() - 2 * FBorderMargin, 2000));
    LoadText();
}

// Prints the label in one go from the start of its text. What does not fit into space is not
// continued, because the label reports its end whatever PrintMemo found. The measurer is replaced,
// so a chunked run must not be under way.
void TVekRichTextLabel::Print(TVekPage* oPage, int space)
{
    FEndPrint = false;
    if (PrintOk()) {
        BeforePrint();
        const TRect rect = Bounds(oPage->XPos() + Left(), oPage->YPos() + Top(), Width(), Height());
        FFirstTime = true;
        FreshMeasurer();
        LoadText();
        PrintMemo(OutputCanvas(oPage), rect, space - Top());
        AfterPrint();
    }
    FEndPrint = true;
}

// Prints one chunk and answers the height it took. The first chunk starts Top below the page
// position and includes Top in its answer: with Top 10, a chunk of 124 gives 134. BeforePrint runs
// before the first chunk and AfterPrint after the one that ends the text.
int TVekRichTextLabel::PrintHeight(TVekPage* oPage, int Space, int Taking)
{
    (void)Taking;
    if (!PrintOk() || !FVariable) {
        FEndPrint = true;
        return 0;
    }
    const bool first = FFirstTime;
    if (first)
        BeforePrint();
    if (Space < 0)
        Space = kUnlimited;
    const int top = first ? oPage->YPos() + Top() : oPage->YPos() + 1;
    const int space = first ? Space - Top() : Space;
    // A piece too tall for any page may be forced only here. On a page already in use it waits, as
    // the next page offers more room.
    FForcePiece = PageEmpty(oPage);
    int h = 0;
    try {
        h = PrintMemo(OutputCanvas(oPage), Bounds(oPage->XPos() + Left(), top, Width(), space), space);
    } catch (...) {
        // The flag must not outlive this chunk, even on an exception: Print does not set it and
        // would otherwise force a piece by accident.
        FForcePiece = false;
        throw;
    }
    FForcePiece = false;
    if (first)
        h += Top();
    if (FEndPrint)
        AfterPrint();
    FFirstTime = false;
    return h;
}

void TVekRichTextLabel::PrintTab(TVekPage*, TVekRtfFile*, int) {}

// Nothing is written, but the end is reported so that the caller can go on.
void TVekRichTextLabel::PrintRtf(TVekPage*, TVekRtfFile*, int) { FEndPrint = true; }

// --- Registration -----------------------------------------------------------------------------------------

void RegisterVekRichLabelClasses() { RegisterClasses({TVekRichTextLabel::StaticClass()}); }
