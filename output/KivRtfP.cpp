#include "output/KivRtfP.h"

#include <algorithm>

#include "output/KivDraw.h"
#include "output/KivMemoU.h"
#include "output/KivStartup.h"
#include "platform/controls/Application.h"
#include "platform/controls/ComponentRef.h"
#include "platform/controls/Forms.h"
#include "platform/gdi/Gdi.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Numbers.h"
#include "platform/textctl/LentRecords.h"
#include "platform/textctl/RichEdit.h"

namespace {

constexpr int kTwipsPerInch = 1440;
// How far each retry of the measuring lowers the bottom of the rectangle.
constexpr int kShrinkStepTwips = 140;
// Drawing gets this much room below the rectangle, so that the control never
// stops short of the characters that measuring found to fit.
constexpr int kDrawSlackTwips = 5000;

// The control's messages go to its window, with the records lent for the call.
LRESULT FormatRange(TRichEdit* Edit, bool Render, FORMATRANGE* Range)
{
    return SendFormatRange(Edit->Handle(), Render, Range);
}

void ClearFormatCache(TRichEdit* Edit) { SendFormatRange(Edit->Handle(), false, nullptr); }

// The printer's device context, or a screen-compatible one of our own when
// no printer answers; the latter is deleted when the measuring is done.
class TMeasuringDC {
public:
    TMeasuringDC()
    {
        try {
            FDC = Printer()->Handle();
        } catch (const Exception&) {
            FDC = nullptr;
        }
        if (!FDC) {
            FDC = CreateCompatibleDC(nullptr);
            FOwned = true;
        }
    }
    ~TMeasuringDC()
    {
        if (FOwned && FDC)
            DeleteDC(FDC);
    }
    TMeasuringDC(const TMeasuringDC&) = delete;
    TMeasuringDC& operator=(const TMeasuringDC&) = delete;
    HDC Handle() const { return FDC; }

private:
    HDC FDC = nullptr;
    bool FOwned = false;
};

TRichEdit* MakeRichEdit()
{
    KivMemoStartup();
    auto* edit = new TRichEdit(nullptr);
    edit->SetVisible(false);
    TCustomForm* parent = Application()->MainForm();
    edit->SetParent(parent ? static_cast<TWinControl*>(parent) : GForm);
    edit->SetBounds(0, 0, 500, 500);
    return edit;
}

}  // namespace

TKivRtfDraw::TKivRtfDraw() : FFont(std::make_unique<TFont>())
{
    KivOutputStartup();
    FRichEdit = ComponentToParam(MakeRichEdit());
    Reset();
}

TKivRtfDraw::~TKivRtfDraw()
{
    if (TRichEdit* edit = RichEdit()) {
        edit->SetParent(nullptr);
        ForceFreeComponent(edit);
    }
}

TRichEdit* TKivRtfDraw::RichEdit() const { return ParamToComponentOf<TRichEdit>(FRichEdit); }

void TKivRtfDraw::SetRichEdit(TRichEdit* Value)
{
    TRichEdit* old = RichEdit();
    if (old == Value)
        return;
    FRichEdit = ComponentToParam(Value);
    if (old) {
        old->SetParent(nullptr);
        old->Free();
    }
    FTextLength = 0;
    FPrintCount = 0;
    FHeight = 0;
}

void TKivRtfDraw::SetPosition(int32_t Value)
{
    FPosition = Value;
    FPrintCount = 0;
    FHeight = 0;
}

void TKivRtfDraw::SetFont(TFont* Value)
{
    if (Value)
        FFont->Assign(Value);
}

void TKivRtfDraw::Reset()
{
    FPosition = 0;
    FHandle = nullptr;
    FTextLength = 0;
    if (TRichEdit* edit = RichEdit())
        edit->Lines()->Clear();
    FPixelsPerInchX = 0;
    FPixelsPerInchY = 0;
    FRangeStart = -1;
    FRangeEnd = -1;
    FPrintCount = 0;
    FHeight = 0;
    SetDefaultFont = false;
}

int32_t TKivRtfDraw::LoadFromStream(TStream* Stream)
{
    TRichEdit* edit = RichEdit();
    if (!edit) {
        // Its parent form went, and took the control with it.
        edit = MakeRichEdit();
        FRichEdit = ComponentToParam(edit);
    }
    edit->Lines()->Clear();
    FHeight = 0;
    FTextLength = 0;
    FPrintCount = 0;
    if (Stream) {
        Stream->SetPosition(0);
        edit->LoadFromStream(*Stream);
    }
    return GetTextLength();
}

int32_t TKivRtfDraw::GetTextLength()
{
    if (FTextLength == 0) {
        if (TRichEdit* edit = RichEdit()) {
            FTextLength = static_cast<int32_t>(SendGetTextLengthEx(edit->Handle(), GTL_PRECISE, 0));
        }
    }
    return FTextLength;
}

int32_t TKivRtfDraw::GetPrintCount()
{
    if (FPrintCount == 0)
        SetCountHeight();
    return FPrintCount;
}

int32_t TKivRtfDraw::GetHeight()
{
    if (FHeight == 0)
        SetCountHeight();
    return FHeight;
}

CHARRANGE TKivRtfDraw::CharRange() const { return CHARRANGE{std::max(FPosition, FRangeStart), FRangeEnd}; }

void TKivRtfDraw::ApplyDefaultFont(TRichEdit* Edit)
{
    if (SetDefaultFont)
        Edit->SetDefAttributes(FFont.get());
}

TRect TKivRtfDraw::ScaleRect(const TRect& Rect, int X, int Y)
{
    TRect r;
    r.left = MulDiv(Rect.left, kTwipsPerInch, X);
    r.top = MulDiv(Rect.top, kTwipsPerInch, Y);
    const int width = MulDiv(Rect.right - Rect.left + 1, kTwipsPerInch, X);
    const int height = MulDiv(Rect.bottom - Rect.top + 1, kTwipsPerInch, Y);
    r.right = r.left + width - 1;
    r.bottom = r.top + height - 1;
    return r;
}

TRect TKivRtfDraw::ScaleRect(const TRect& Rect, HDC) const { return ScaleRect(Rect, FPixelsPerInchX, FPixelsPerInchY); }

// A display draws rich text a ninth larger than its logical resolution, so
// the rectangle is widened by that and, when the resolution then differs
// from the memo's, the context is mapped to make up for it.
TRect TKivRtfDraw::PScaleRect(const TRect& Rect, HDC DC) const
{
    if (!KivIsScreen(DC))
        return ScaleRect(Rect, DC);
    const int dx = MulDiv(GetDeviceCaps(DC, LOGPIXELSX), 10, 9);
    const int dy = MulDiv(GetDeviceCaps(DC, LOGPIXELSY), 10, 9);
    if (dx != FPixelsPerInchX || dy != FPixelsPerInchY) {
        SetMapMode(DC, MM_ANISOTROPIC);
        const int horz = GetDeviceCaps(DC, HORZRES);
        const int vert = GetDeviceCaps(DC, VERTRES);
        SetWindowExtEx(DC, horz, vert, nullptr);
        SetViewportExtEx(DC, MulDiv(horz, FPixelsPerInchX, dx), MulDiv(vert, FPixelsPerInchY, dy), nullptr);
    }
    TRect r = Rect;
    r.left = MulDiv(Rect.left, 10, 9);
    r.top = MulDiv(Rect.top, 10, 9);
    r.right = r.left + MulDiv(Rect.right - Rect.left, 10, 9);
    return ScaleRect(r, DC);
}

void TKivRtfDraw::SetCountHeight()
{
    if (FPosition >= GetTextLength())
        return;
    TRichEdit* edit = RichEdit();
    if (!edit)
        return;
    ApplyDefaultFont(edit);

    TMeasuringDC dc;
    FORMATRANGE range;
    range.hdc = dc.Handle();
    range.hdcTarget = dc.Handle();
    range.rc = ScaleRect(FOutRect, dc.Handle());
    range.rcPage = range.rc;
    range.chrg = CharRange();
    const int target = range.rc.bottom;

    auto finish = [&] {
        const int laidOut = MulDiv(range.rc.bottom - range.rc.top + 1, FPixelsPerInchY, kTwipsPerInch);
        const int room = FOutRect.bottom - FOutRect.top - 1;
        // A rectangle lower than one shrink step leaves the bottom above the
        // top; that is no room at all, not a negative height.
        FHeight = std::max(std::min(laidOut, room), 0);
        ClearFormatCache(edit);
    };

    ClearFormatCache(edit);
    try {
        FPrintCount = static_cast<int32_t>(FormatRange(edit, false, &range));
        int bottom = range.rc.bottom;
        while (target < range.rc.bottom) {
            ClearFormatCache(edit);
            bottom -= kShrinkStepTwips;
            range.rc.bottom = bottom;
            FPrintCount = static_cast<int32_t>(FormatRange(edit, false, &range));
            range.rc.bottom = bottom;
        }
        FPrintCount -= range.chrg.cpMin;
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TKivRtfDraw::Print()
{
    if (!FHandle || FPosition >= GetTextLength())
        return;
    TRichEdit* edit = RichEdit();
    if (!edit)
        return;

    // Everything of this object and of the device context is done with before
    // the queue runs: its messages may free the window the context belongs
    // to, the control, or whoever owns this object.
    HDC dc = FHandle;
    const int saved = SaveDC(dc);
    auto finish = [&] {
        RestoreDC(dc, saved);
        ClearFormatCache(edit);
        FHeight = 0;
        FPrintCount = 0;
    };
    try {
        ApplyDefaultFont(edit);
        FORMATRANGE range;
        range.hdc = dc;
        range.hdcTarget = dc;
        range.rc = PScaleRect(FOutRect, dc);
        range.rcPage = range.rc;
        if (!KivIsScreen(dc))
            SetMapMode(dc, MM_TEXT);
        range.rc.bottom += kDrawSlackTwips;
        range.chrg = CharRange();
        ClearFormatCache(edit);
        FPosition = static_cast<int32_t>(FormatRange(edit, true, &range));
    } catch (...) {
        finish();
        Application()->ProcessMessages();
        throw;
    }
    finish();
    Application()->ProcessMessages();
}

void KivDrawRichText(HDC DC, TFont* Font, bool SetDefFont, const TRect& Rect, TStream* Stream, int32_t StartPos,
                     int32_t EndPos, int32_t PixelsPerInchX, int32_t PixelsPerInchY,
                     const std::function<void()>& BeforePrint)
{
    TKivRtfDraw rtf;
    rtf.SetFont(Font);
    rtf.SetDefaultFont = SetDefFont;
    rtf.SetHandle(DC);
    rtf.SetRangeStart(StartPos);
    rtf.SetRangeEnd(EndPos);
    rtf.SetPixelsPerInchX(PixelsPerInchX);
    rtf.SetPixelsPerInchY(PixelsPerInchY);
    rtf.SetOutRect(Rect);
    rtf.LoadFromStream(Stream);
    if (BeforePrint)
        BeforePrint();
    rtf.Print();
}
