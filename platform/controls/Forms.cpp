/*
 * Implements scrolling containers, the forms built on them and the screen's list of forms. A
 * scroll bar's position is applied by moving the child controls, while alignment measures the
 * children to set the ranges, so the two call into each other and are guarded against recursion. A
 * form adds a frame, caption and menu bar outside its client area and places itself when first
 * shown. Its modal loop ends through FModalResult, which buttons, Close and the answer provider
 * set. Mouse hits on bars and menus repeat the arithmetic of the painting, so both must change
 * together.
 */
#include "platform/controls/Forms.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/controls/CanvasPaint.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/controls/Timers.h"
#include "platform/controls/Menus.h"
#include "platform/controls/PopupList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Numbers.h"

namespace {

void FillSolid(HDC dc, const TRect& r, TColor color)
{
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(color)));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Text in a font like the given one, transparent, at x, y (top-left).
void PlainText(HDC dc, TFont* like, TFontStyles style, TColor color, int x, int y, StringView text)
{
    // Works on a copy, so the style change does not reach the caller's font. The old font is
    // selected back before the copy, and the handle it holds, goes out of scope.
    TFont font;
    font.Assign(like);
    font.SetStyle(style);
    HGDIOBJ old = SelectObject(dc, font.Handle());
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(color)));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
    SelectObject(dc, old);
}

const TEnumInfo& FormBorderStyleNames()
{
    static const TEnumInfo info{u"TFormBorderStyle", {u"bsNone", u"bsSingle", u"bsSizeable", u"bsDialog", u"bsToolWindow", u"bsSizeToolWin"}};
    return info;
}
const TEnumInfo& FormStyleNames()
{
    static const TEnumInfo info{u"TFormStyle", {u"fsNormal", u"fsMDIChild", u"fsMDIForm", u"fsStayOnTop"}};
    return info;
}
const TEnumInfo& PositionNames()
{
    static const TEnumInfo info{u"TPosition", {u"poDesigned", u"poDefault", u"poDefaultPosOnly", u"poDefaultSizeOnly",
                                               u"poScreenCenter", u"poDesktopCenter", u"poMainFormCenter", u"poOwnerFormCenter"}};
    return info;
}
const TEnumInfo& WindowStateNames()
{
    static const TEnumInfo info{u"TWindowState", {u"wsNormal", u"wsMinimized", u"wsMaximized"}};
    return info;
}
const TEnumInfo& BorderIconNames()
{
    static const TEnumInfo info{u"TBorderIcon", {u"biSystemMenu", u"biMinimize", u"biMaximize", u"biHelp"}};
    return info;
}

}  // namespace

// --- TControlScrollBar ---------------------------------------------------------------

TClass TControlScrollBar::StaticClass()
{
    return DefineClass<TControlScrollBar, TPersistent>(u"TControlScrollBar", [](TPropertyBuilder<TControlScrollBar>& p) {
        p.Integer(u"Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
        p.Integer(u"Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0);
        p.Integer(u"Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
        p.Integer(u"Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
        p.Boolean(u"Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false);
        p.Boolean(u"Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
    });
}

TControlScrollBar::TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind) : FControl(control), FKind(kind) {}

void TControlScrollBar::Assign(TPersistent* source)
{
    // Visibility, range and position go through their setters in that order. Position is clamped
    // against the range, so setting it while the range is still 0 would turn 50 into 0.
    if (auto* other = dynamic_cast<TControlScrollBar*>(source)) {
        FIncrement = other->FIncrement;
        FMargin = other->FMargin;
        FTracking = other->FTracking;
        SetVisible(other->FVisible);
        SetRange(other->FRange);
        SetPosition(other->FPosition);
        return;
    }
    TPersistent::Assign(source);
}

int TControlScrollBar::ClientExtent() const
{
    return FKind == sbHorizontal ? FControl->ClientWidth() : FControl->ClientHeight();
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    bool h = false, v = false;
    FControl->BarsShown(h, v);
    return FKind == sbHorizontal ? h : v;
}

// A range of 500 in a client extent of 200 allows positions 0 to 300. Content smaller than the
// client area allows just 0.
int TControlScrollBar::MaxPosition() const { return std::max(0, FRange - ClientExtent()); }

void TControlScrollBar::SetPosition(int value)
{
    value = std::clamp(value, 0, MaxPosition());
    if (value == FPosition)
        return;
    // Children move against the position: going from 10 to 30 gives -20, which shifts them up or
    // left. FPosition must hold the new value before they move, because a range update adds it to
    // their coordinates.
    int delta = FPosition - value;
    FPosition = value;
    if (FKind == sbHorizontal)
        FControl->ScrollBy(delta, 0);
    else
        FControl->ScrollBy(0, delta);
    FControl->Invalidate();
}

void TControlScrollBar::SetRange(int value)
{
    value = std::max(value, 0);
    if (value == FRange)
        return;
    FRange = value;
    // Clamps the position to the new range. With a client extent of 200, shrinking the range from
    // 500 to 250 pulls a position of 300 back to 50 and moves the children with it.
    SetPosition(FPosition);
    FControl->Invalidate();
}

void TControlScrollBar::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    // Without a bar there would be no handle to bring scrolled-off children back, so the content
    // returns to its start.
    if (!value)
        SetPosition(0);
    FControl->Realign();
}

// Turns a scroll code into a new position. SetPosition does the clamping, so steps past either end
// need no check here.
void TControlScrollBar::ScrollMessage(int code, int thumbPosition)
{
    switch (code) {
    case SB_LINEUP: SetPosition(FPosition - FIncrement); break;
    case SB_LINEDOWN: SetPosition(FPosition + FIncrement); break;
    case SB_PAGEUP: SetPosition(FPosition - ClientExtent()); break;
    case SB_PAGEDOWN: SetPosition(FPosition + ClientExtent()); break;
    case SB_THUMBPOSITION: SetPosition(thumbPosition); break;
    case SB_THUMBTRACK:
        // Without tracking the content stays still during a drag and moves once, when
        // SB_THUMBPOSITION arrives on release.
        if (FTracking)
            SetPosition(thumbPosition);
        break;
    case SB_TOP: SetPosition(0); break;
    // Passes the full range and lets the clamp reduce it: range 500 in a client of 200 ends at
    // 300.
    case SB_BOTTOM: SetPosition(FRange); break;
    default: break;
    }
}

// --- TScrollingWinControl --------------------------------------------------------------

TClass TScrollingWinControl::StaticClass()
{
    return DefineClass<TScrollingWinControl, TWinControl>(u"TScrollingWinControl", [](TPropertyBuilder<TScrollingWinControl>& p) {
        p.Boolean(u"AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).Default(true);
        p.Object(u"HorzScrollBar", &TScrollingWinControl::HorzScrollBar);
        p.Object(u"VertScrollBar", &TScrollingWinControl::VertScrollBar);
    });
}

// The container owns both bars and each bar keeps a plain pointer back. The bars just store it
// here, because the container is still under construction.
TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(this, sbVertical))
{
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool value)
{
    if (FAutoScroll == value)
        return;
    FAutoScroll = value;
    // Turning automatic ranges on measures the children at once. Turning them off returns early in
    // there and leaves the last ranges standing.
    UpdateScrollRanges();
}

// The area inside the frame before any scroll bar is taken off, never negative.
TRect TScrollingWinControl::InnerRect() const
{
    int f = FrameWidth();
    return Rect(0, 0, std::max(Width() - 2 * f, 0), std::max(Height() - 2 * f, 0));
}

void TScrollingWinControl::BarsShown(bool& horizontal, bool& vertical) const
{
    // Starts from InnerRect because ClientRect itself calls this method, and using it here would
    // recurse without end.
    TRect inner = InnerRect();
    int w = inner.right - inner.left;
    int h = inner.bottom - inner.top;
    horizontal = FHorzScrollBar->FVisible && FHorzScrollBar->FRange > w;
    vertical = FVertScrollBar->FVisible && FVertScrollBar->FRange > h;
    // A bar takes room from the other direction and can make the second one necessary. If bars
    // were 16 wide, an inner area of 200 by 100 with ranges 210 and 95 would need the horizontal
    // bar, leaving 84 of the height, so the vertical one would appear too.
    if (horizontal && !vertical)
        vertical = FVertScrollBar->FVisible && FVertScrollBar->FRange > h - ScrollBarSize;
    if (vertical && !horizontal)
        horizontal = FHorzScrollBar->FVisible && FHorzScrollBar->FRange > w - ScrollBarSize;
}

TRect TScrollingWinControl::ClientRect() const
{
    TRect r = InnerRect();
    bool h = false, v = false;
    BarsShown(h, v);
    if (v)
        r.right = std::max(r.left, r.right - ScrollBarSize);
    if (h)
        r.bottom = std::max(r.top, r.bottom - ScrollBarSize);
    return r;
}

void TScrollingWinControl::AdjustClientRect(TRect& rect) const
{
    // Aligned children cover the whole scrolled extent and move with it.
    int w = std::max(FHorzScrollBar->FRange, rect.right - rect.left);
    int h = std::max(FVertScrollBar->FRange, rect.bottom - rect.top);
    // With range 500, position 30 and a client width of 200, alignment works from -30 to 470, so
    // an aligned child spans the full extent and keeps its scrolled place.
    rect = Bounds(rect.left - FHorzScrollBar->FPosition, rect.top - FVertScrollBar->FPosition, w, h);
    TWinControl::AdjustClientRect(rect);
}

void TScrollingWinControl::AlignControls(TControl* control, TRect& rect)
{
    // The children are aligned first, since the ranges are measured from where they end up.
    TWinControl::AlignControls(control, rect);
    UpdateScrollRanges();
}

void TScrollingWinControl::UpdateScrollRanges()
{
    // Setting a range can move the children, which can realign them and lead back here; the flag
    // cuts that circle. During loading the children are incomplete, and Loaded realigns a form
    // afterwards.
    if (!FAutoScroll || FUpdatingRanges || IsLoading())
        return;
    FUpdatingRanges = true;
    try {
        int horz = 0, right = 0, vert = 0, bottom = 0;
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            // Hidden children take no part at run time, but at design time they can still be
            // edited and must stay reachable.
            if (!c->Visible() && !IsDesigning())
                continue;
            switch (c->Align()) {
            case alNone:
                // Adding the position turns the scrolled coordinate back into a fixed one: at
                // position 40 a child at 60 with width 100 ends at 200, and at position 0 the same
                // child stands at 100 and also ends at 200.
                horz = std::max(horz, FHorzScrollBar->FPosition + c->Left() + c->Width());
                vert = std::max(vert, FVertScrollBar->FPosition + c->Top() + c->Height());
                break;
            case alLeft: horz = std::max(horz, FHorzScrollBar->FPosition + c->Left() + c->Width()); break;
            // Right and bottom aligned children count by size alone. Their place follows from the
            // extent itself, so measuring it would keep the range from shrinking again.
            case alRight: right += c->Width(); break;
            case alTop: vert = std::max(vert, FVertScrollBar->FPosition + c->Top() + c->Height()); break;
            case alBottom: bottom += c->Height(); break;
            default: break;
            }
        }
        FHorzScrollBar->SetRange(horz + right + FHorzScrollBar->FMargin);
        FVertScrollBar->SetRange(vert + bottom + FVertScrollBar->FMargin);
    } catch (...) {
        // The flag must be cleared on failure as well, or the ranges would stay frozen for the
        // life of the control.
        FUpdatingRanges = false;
        throw;
    }
    FUpdatingRanges = false;
}

void TScrollingWinControl::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // Alignment is held back until all the children have moved; otherwise it would run on a
    // half-shifted set. Both ways out must enable it again.
    DisableAlign();
    try {
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
        }
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TScrollingWinControl::ScrollInView(TControl* control)
{
    // Handles direct children only, since the coordinates of deeper ones are relative to another
    // parent.
    if (!control || control->Parent() != this)
        return;
    // In a view 200 wide, a child at 250 with width 100 scrolls by 150, so its right edge just
    // fits. One at 20 with width 300 scrolls by min(20, 120) = 20: the smaller step keeps the left
    // edge visible when the child is wider than the view.
    TRect client = ClientRect();
    if (control->Left() < 0)
        FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + control->Left());
    else if (control->Left() + control->Width() > client.right)
        FHorzScrollBar->SetPosition(FHorzScrollBar->FPosition + std::min(control->Left(), control->Left() + control->Width() - client.right));
    if (control->Top() < 0)
        FVertScrollBar->SetPosition(FVertScrollBar->FPosition + control->Top());
    else if (control->Top() + control->Height() > client.bottom)
        FVertScrollBar->SetPosition(FVertScrollBar->FPosition + std::min(control->Top(), control->Top() + control->Height() - client.bottom));
}

TScrollingWinControl::TBarGeometry TScrollingWinControl::BarGeometry(bool horizontal) const
{
    const TRect client = ClientRect();
    // Starts zeroed, so a bar without range or length reports no thumb.
    TBarGeometry g{};
    g.Track = horizontal ? Rect(client.left, client.bottom, client.right, client.bottom + ScrollBarSize)
                         : Rect(client.right, client.top, client.right + ScrollBarSize, client.bottom);
    g.Start = horizontal ? g.Track.left : g.Track.top;
    g.Length = horizontal ? g.Track.right - g.Track.left : g.Track.bottom - g.Track.top;
    const TControlScrollBar* sb = horizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
    const int extent = horizontal ? client.right - client.left : client.bottom - client.top;
    // The same thumb the painting draws.
    if (sb->FRange > 0 && g.Length > 0) {
        // For a track and extent of 200 and a range of 800 the thumb is 50 long and travels 150,
        // so position 300 of 600 puts it at 75. Long ranges still get at least 8 pixels to grab.
        g.Thumb = std::max(8, MulDiv(g.Length, extent, sb->FRange));
        const int travel = std::max(g.Length - g.Thumb, 0);
        g.ThumbAt = MulDiv(travel, sb->FPosition, std::max(sb->FRange - extent, 1));
    }
    return g;
}

// Answers true when the message belonged to a scroll bar and must not reach the normal mouse
// handling. Points are in client coordinates, so the bars lie just past the right and bottom
// client edges.
bool TScrollingWinControl::ScrollBarMouse(TMessage& message)
{
    const TPoint p{message.LParamLo(), message.LParamHi()};
    auto send = [this](bool horizontal, int code, int position) {
        // Scrolling goes through the scroll messages rather than straight to the bar, so a class
        // that overrides Dispatch sees mouse scrolling too.
        Perform(horizontal ? WM_HSCROLL : WM_VSCROLL, MakeWParam(code, position), 0);
    };
    if (FThumbDrag.Active) {
        const TBarGeometry g = BarGeometry(FThumbDrag.Horizontal);
        const TControlScrollBar* sb = FThumbDrag.Horizontal ? FHorzScrollBar.get() : FVertScrollBar.get();
        // Gives where the thumb's start should be. With travel 150 and a maximum of 600, a thumb
        // grabbed 10 pixels in and dragged to 85 along the track starts at 75, which is position
        // 300.
        const int along = (FThumbDrag.Horizontal ? p.x : p.y) - g.Start - FThumbDrag.GrabOffset;
        const int travel = std::max(g.Length - g.Thumb, 1);
        FThumbDrag.Position = std::clamp(MulDiv(along, sb->MaxPosition(), travel), 0, sb->MaxPosition());
        if (message.Msg == WM_MOUSEMOVE) {
            send(FThumbDrag.Horizontal, SB_THUMBTRACK, FThumbDrag.Position);
        } else if (message.Msg == WM_LBUTTONUP) {
            // The drag ends before the messages go out, so code they run does not find it still
            // active.
            FThumbDrag.Active = false;
            send(FThumbDrag.Horizontal, SB_THUMBPOSITION, FThumbDrag.Position);
            send(FThumbDrag.Horizontal, SB_ENDSCROLL, 0);
        }
        // During a drag all mouse messages handled here are used up, even outside the track, so
        // controls do not react to the moving pointer.
        return true;
    }
    if (message.Msg != WM_LBUTTONDOWN && message.Msg != WM_LBUTTONDBLCLK)
        return false;
    bool horizontal = false, vertical = false;
    BarsShown(horizontal, vertical);
    for (bool h : {false, true}) {
        if (!(h ? horizontal : vertical))
            continue;
        // The square where both bars meet lies in neither track, so a press there falls through
        // and answers false.
        const TBarGeometry g = BarGeometry(h);
        if (p.x < g.Track.left || p.x >= g.Track.right || p.y < g.Track.top || p.y >= g.Track.bottom)
            continue;
        const int along = (h ? p.x : p.y) - g.Start;
        // A press before the thumb pages back and one after it pages on. On the thumb itself a
        // drag begins, and the offset within it is kept so that it does not jump under the
        // pointer.
        if (along < g.ThumbAt) {
            send(h, SB_PAGEUP, 0);
        } else if (along >= g.ThumbAt + g.Thumb) {
            send(h, SB_PAGEDOWN, 0);
        } else {
            FThumbDrag.Active = true;
            FThumbDrag.Horizontal = h;
            FThumbDrag.GrabOffset = along - g.ThumbAt;
            FThumbDrag.Position = (h ? FHorzScrollBar : FVertScrollBar)->Position();
        }
        return true;
    }
    return false;
}

void TScrollingWinControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
        if (!ScrollBarMouse(message))
            TWinControl::Dispatch(message);
        return;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        const bool horizontal = message.Msg == WM_MOUSEHWHEEL;
        // A container with no bar in that direction leaves the turn to the inherited handling.
        if (!(horizontal ? FHorzScrollBar : FVertScrollBar)->IsScrollBarVisible()) {
            TWinControl::Dispatch(message);
            return;
        }
        // Three lines a notch; up (or right) is a positive turn.
        const int delta = message.WParamHi();
        // A turn of 240 gives 6 lines. A small one such as 40 divides to 0 but still counts as one
        // notch and gives 3.
        const int lines = 3 * std::max(1, std::abs(delta) / WHEEL_DELTA);
        const bool back = horizontal ? delta < 0 : delta > 0;
        for (int i = 0; i < lines; ++i)
            Perform(horizontal ? WM_HSCROLL : WM_VSCROLL, MakeWParam(back ? SB_LINEUP : SB_LINEDOWN, 0), 0);
        message.Result = 1;
        return;
    }
    case WM_HSCROLL:
        FHorzScrollBar->ScrollMessage(message.WParamLo(), message.WParamHi());
        message.Result = 0;
        return;
    case WM_VSCROLL:
        FVertScrollBar->ScrollMessage(message.WParamLo(), message.WParamHi());
        message.Result = 0;
        return;
    case CM_CONTROLCHANGE:
        // A child placed before it came, or one that left, changes the extent.
        TWinControl::Dispatch(message);
        UpdateScrollRanges();
        return;
    default:
        TWinControl::Dispatch(message);
    }
}

// The bars are outside the client area, so the offset shifts client coordinates to the window's
// own. Thumb size and place follow the same formulas as BarGeometry; a difference would make
// clicks miss what is drawn.
void TScrollingWinControl::PaintScrollBars(HDC dc, TPoint offset)
{
    bool h = false, v = false;
    BarsShown(h, v);
    TRect client = ClientRect();
    auto bar = [&](TRect track, bool horizontal, const TControlScrollBar* sb) {
        FillSolid(dc, track, clScrollBar);
        int length = horizontal ? track.right - track.left : track.bottom - track.top;
        int extent = horizontal ? client.right - client.left : client.bottom - client.top;
        if (sb->FRange <= 0 || length <= 0)
            return;
        int thumb = std::max(8, MulDiv(length, extent, sb->FRange));
        int travel = std::max(length - thumb, 0);
        int max = std::max(sb->FRange - extent, 1);
        int at = MulDiv(travel, sb->FPosition, max);
        TRect t = horizontal ? Rect(track.left + at, track.top + 1, track.left + at + thumb, track.bottom - 1)
                             : Rect(track.left + 1, track.top + at, track.right - 1, track.top + at + thumb);
        FillSolid(dc, t, clBtnFace);
        Frame3D(dc, t, clBtnHighlight, clBtnShadow, 1);
    };
    if (v)
        bar(Rect(offset.x + client.right, offset.y + client.top, offset.x + client.right + ScrollBarSize, offset.y + client.bottom), false,
            FVertScrollBar.get());
    if (h)
        bar(Rect(offset.x + client.left, offset.y + client.bottom, offset.x + client.right, offset.y + client.bottom + ScrollBarSize), true,
            FHorzScrollBar.get());
    // With both bars shown, the square between their ends belongs to neither and would keep old
    // pixels if it were not filled.
    if (h && v)
        FillSolid(dc, Rect(offset.x + client.right, offset.y + client.bottom, offset.x + client.right + ScrollBarSize,
                           offset.y + client.bottom + ScrollBarSize), clBtnFace);
}

// --- TScrollBox ---------------------------------------------------------------------------

TClass TScrollBox::StaticClass()
{
    return DefineClass<TScrollBox, TScrollingWinControl>(u"TScrollBox", [](TPropertyBuilder<TScrollBox>& p) {
        p.Enum(u"BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle, FormBorderStyleNames()).Default(bsSingle);
    });
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner)
{
    FControlStyle.Include(csAcceptsControls);
    SetColor(clBtnFace);
    SetParentColor(true);
    SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    // Reduces the value before comparing, so that setting another bordered style on a box that
    // already has a border changes nothing.
    if (value != bsNone)
        value = bsSingle;
    if (FBorderStyle == value)
        return;
    FBorderStyle = value;
    Realign();
    Invalidate();
}

void TScrollBox::PaintNonClient(HDC dc)
{
    if (FBorderStyle != bsNone) {
        // The first call shrinks the rectangle by a pixel, so the second ring is drawn just inside
        // the first.
        TRect r = Rect(0, 0, Width(), Height());
        Frame3D(dc, r, clBtnShadow, clBtnHighlight, 1);
        Frame3D(dc, r, cl3DDkShadow, cl3DLight, 1);
    }
    PaintScrollBars(dc, ClientOffset());
}

// --- TCustomForm ---------------------------------------------------------------------------

TClass TCustomForm::StaticClass()
{
    return DefineClass<TCustomForm, TScrollingWinControl>(u"TCustomForm", [](TPropertyBuilder<TCustomForm>& p) {
        p.Enum(u"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, FormBorderStyleNames()).Default(bsSizeable);
        p.Set(u"BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons, BorderIconNames())
            .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
        p.Enum(u"FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, FormStyleNames()).Default(fsNormal);
        p.Enum(u"Position", &TCustomForm::Position, &TCustomForm::SetPosition, PositionNames()).Default(poDesigned);
        p.Enum(u"WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, WindowStateNames()).Default(wsNormal);
        p.Boolean(u"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
        p.Component(u"Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
        p.Boolean(u"Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
        // Loaded compares this value with the screen to decide on scaling, so it has no default
        // that could be assumed in its place.
        p.Integer(u"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).NoDefault();
        // Layouts give a form's size by its client area; read after the border style, like the frame it depends on.
        p.Integer(u"ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
        p.Integer(u"ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
        p.Event(u"OnCreate", &TCustomForm::OnCreate);
        p.Event(u"OnShow", &TCustomForm::OnShow);
        p.Event(u"OnHide", &TCustomForm::OnHide);
        p.Event(u"OnClose", &TCustomForm::OnClose);
        p.Event(u"OnCloseQuery", &TCustomForm::OnCloseQuery);
        p.Event(u"OnDestroy", &TCustomForm::OnDestroy);
        p.Event(u"OnResize", &TCustomForm::OnResize);
        p.Event(u"OnActivate", &TCustomForm::OnActivate);
        p.Event(u"OnPaint", &TCustomForm::OnPaint);
    });
}

TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner), FPixelsPerInch(ScreenMetrics().PixelsPerInch()), FCanvas(std::make_unique<TControlCanvas>())
{
    FCanvas->SetControl(this);
    FControlStyle.Include(csAcceptsControls);
    // A form starts hidden; Show or ShowModal makes it visible once it has been set up.
    SetVisible(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    SetBounds(0, 0, 320, 240);
    // The screen's list holds plain pointers and owns nothing, so the destructor must take the
    // form out again.
    Screen()->FForms.push_back(this);
}

TCustomForm::~TCustomForm()
{
    std::erase(Screen()->FForms, this);
    FCanvas->FreeHandle();
}

void TCustomForm::Dispose()
{
    // OnDestroy runs before the inherited disposal, while the form is still whole. The flag is set
    // first, so a second call cannot run the handler again, and an exception in it is reported
    // without stopping the disposal.
    if (!FDestroyCalled) {
        FDestroyCalled = true;
        try {
            DoDestroy();
        } catch (...) {
            Application()->HandleException(this);
        }
    }
    TScrollingWinControl::Dispose();
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    // The menu and active control are held by plain pointers; clearing them here keeps them from
    // outliving the components they point to.
    if (operation == opRemove) {
        if (component == FMenu)
            FMenu = nullptr;
        if (component == FActiveControl)
            FActiveControl = nullptr;
    }
    TScrollingWinControl::Notification(component, operation);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    if (FBorderStyle == value)
        return;
    FBorderStyle = value;
    Realign();
    Invalidate();
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    if (FFormStyle == value)
        return;
    FFormStyle = value;
    // Without a window there is nothing to change yet; CreateWnd applies the stay-on-top style
    // when one is made.
    if (HandleAllocated())
        SetWindowPos(Handle(), value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::CreateWnd()
{
    if (FFormStyle == fsStayOnTop)
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState value)
{
    if (FWindowState == value)
        return;
    TWindowState old = FWindowState;
    FWindowState = value;
    // The bounds to return to are saved just when leaving wsNormal, so going from minimized to
    // maximized does not overwrite them.
    if (value == wsMaximized) {
        if (old == wsNormal)
            FRestoreBounds = BoundsRect();
        SetBounds(0, 0, Screen()->Width(), Screen()->Height());
    } else if (value == wsNormal && old == wsMaximized) {
        SetBoundsRect(FRestoreBounds);
    }
}

void TCustomForm::SetMenu(TMainMenu* value)
{
    if (FMenu == value)
        return;
    // The old menu must stop reporting to this form before the new one is asked to. The
    // realignment follows because the menu bar takes its height from the client area.
    if (FMenu)
        FMenu->RemoveFreeNotification(this);
    FMenu = value;
    if (value)
        value->FreeNotification(this);
    Realign();
    // The bar is part of the frame: the whole form shows it or stops showing it.
    Invalidate();
}

TWinControl* TCustomForm::ActiveControl() const
{
    if (FActiveControl)
        return FActiveControl;
    return nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (FActiveControl == control)
        return;
    if (FActiveControl)
        FActiveControl->RemoveFreeNotification(this);
    FActiveControl = control;
    if (control) {
        control->FreeNotification(this);
        // A hidden form just remembers the control; CM_ACTIVATE can give it the focus later.
        if (Visible() && control->CanFocus())
            control->SetFocus();
    }
}

int TCustomForm::FrameBorder() const
{
    switch (FBorderStyle) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 4;
    default: return 3;
    }
}

int TCustomForm::CaptionHeight() const
{
    switch (FBorderStyle) {
    case bsNone: return 0;
    case bsToolWindow:
    case bsSizeToolWin: return 18;
    default: return 22;
    }
}

int TCustomForm::MenuHeight() const
{
    if (!FMenu)
        return 0;
    // A menu whose top items are all hidden takes no room. Drawing, hit testing and the client
    // area rely on this same answer.
    TMenuItem* items = FMenu->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Visible())
            return 20;
    return 0;
}

TPoint TCustomForm::ClientOffset() const
{
    int b = FrameBorder();
    // A sizeable form with a menu has its client area at 4 across and 4 + 22 + 20 = 46 down.
    return TPoint{b, b + CaptionHeight() + MenuHeight()};
}

TRect TCustomForm::InnerRect() const
{
    int b = FrameBorder();
    // Both side borders and one caption are taken off: a sizeable 320 by 240 form without a menu
    // leaves 312 by 210.
    return Rect(0, 0, std::max(Width() - 2 * b, 0), std::max(Height() - 2 * b - CaptionHeight() - MenuHeight(), 0));
}

void TCustomForm::ApplyPosition()
{
    // Set once, so a form that is hidden and shown again keeps the place it was moved to.
    FPositioned = true;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // Stays null for the main form itself or an owner that is no form, and the screen is used
        // instead. Around an owner at 100 with width 800, a form 300 wide goes to 100 + 500 / 2 =
        // 350.
        TControl* around = nullptr;
        if (FPosition == poMainFormCenter && Application()->MainForm() != this)
            around = Application()->MainForm();
        if (FPosition == poOwnerFormCenter)
            around = dynamic_cast<TCustomForm*>(Owner());
        if (around)
            SetBounds(around->Left() + (around->Width() - Width()) / 2, around->Top() + (around->Height() - Height()) / 2, Width(),
                      Height());
        else
            SetBounds((Screen()->Width() - Width()) / 2, (Screen()->Height() - Height()) / 2, Width(), Height());
        break;
    }
    default:
        break;
    }
}

void TCustomForm::Show()
{
    // Making the form visible already brings it forward; the second call serves a form that was
    // visible before.
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() { BringTopLevelToFront(this); }

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action)
{
    if (OnClose)
        OnClose(this, action);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    // A modal form just records the wish to close. The loop in ShowModal then runs CloseModal,
    // which asks OnCloseQuery, so the question is not put twice.
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    // Hiding is what happens unless the OnClose handler picks another action; caNone keeps the
    // form open.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the application whichever action was chosen, caNone apart.
    if (Application()->MainForm() == this) {
        Application()->Terminate();
        Hide();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
    }
}

// Posts instead of freeing at once, because the caller may be a handler of this very form.
// Dispatch frees it when the message comes up.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::CloseModal()
{
    // A refused query and an OnClose answer of caNone both end as mrNone, which tells ShowModal to
    // keep the form open. caFree posts its message, so the form outlasts this call.
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
    case caNone: FModalResult = mrNone; break;
    case caFree: Release(); break;
    default: break;
    }
}

TModalResult TCustomForm::ShowModal()
{
    // The loop shows the form itself, and a second loop on the same form would share its result
    // and state.
    if (Visible() || !Enabled() || FFormState.Contains(fsModal))
        throw EInvalidOperation(u"Cannot make a visible window modal");
    FFormState.Include(fsModal);
    FModalResult = mrNone;
    // Must be matched by EndModal on both ways out, as must the fsModal state, or the application
    // would go on counting this form as modal.
    Application()->BeginModal();
    TModalResult result = mrNone;
    try {
        Show();
        bool asked = false;
        bool defaulted = false;
        for (;;) {
            Application()->ProcessMessages();
            if (FModalResult == mrNone && !asked) {
                // The provider is asked once per run, and the flag is set before the call so that
                // a failing provider is not asked again. The loop then starts over, so messages
                // its answer posted run before the result is looked at.
                asked = true;
                try {
                    Application()->AnswerProvider()->ModalForm(this);
                } catch (...) {
                    Application()->HandleException(this);
                }
                continue;
            }
            // With a person at the display, the loop keeps waiting until there is a result. Hiding
            // the form or ending the application leads on to the default below.
            if (FModalResult == mrNone && CurrentDisplay().Interactive() && Visible() && !Application()->Terminated()) {
                // Messages posted while the windows were brought up to date run before any waiting.
                if (PostedMessageCount() == 0)
                    CurrentDisplay().WaitForEvents(MillisecondsToNextTimer());
                continue;
            }
            if (FModalResult == mrNone) {
                // Nobody answers any more: the user closes the window.
                FModalResult = mrCancel;
                defaulted = true;
            }
            CloseModal();
            // A refused close resets the result and the loop goes on. If the result was the
            // default, the loop ends anyway, since without anyone to answer it would never finish.
            if (FModalResult != mrNone || defaulted)
                break;
        }
        // Without a person at the display, suppose the provider sets mrOk and OnCloseQuery
        // refuses: the next pass defaults to mrCancel, the second refusal clears it again, and
        // mrCancel is returned.
        result = FModalResult != mrNone ? FModalResult : mrCancel;
        Hide();
    } catch (...) {
        FFormState.Exclude(fsModal);
        Application()->EndModal();
        throw;
    }
    FFormState.Exclude(fsModal);
    Application()->EndModal();
    // Written again because handlers run by hiding the form may have changed it.
    FModalResult = result;
    return result;
}

void TCustomForm::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_VISIBLECHANGED:
        if (Visible()) {
            // The window must exist and be placed before the form is brought forward, and OnShow
            // comes last so that its handler finds the form in its final place.
            HandleNeeded();
            if (!FPositioned)
                ApplyPosition();
            FFormState.Include(fsVisible);
            BringTopLevelToFront(this);
            TScrollingWinControl::Dispatch(message);
            DoShow();
        } else {
            FFormState.Exclude(fsVisible);
            TScrollingWinControl::Dispatch(message);
            DoHide();
        }
        return;
    case CM_RELEASE:
        // Nothing of this object may be touched after this.
        Free();
        return;
    case WM_LBUTTONDOWN:
        // A negative height lies above the client area, where the menu bar is. A click that hits
        // no item goes on to normal handling.
        if (message.LParamHi() < 0 && MenuBarClick(message.LParamLo()))
            return;
        TScrollingWinControl::Dispatch(message);
        return;
    case WM_CLOSE:
        Close();
        return;
    case CM_ACTIVATE: {
        // The form came to the front on the display: the focus goes back into it.
        TWinControl* focused = FocusedControl();
        // A focus already inside this form is left alone. Otherwise the remembered control gets
        // it, or the first tab stop when that one cannot take it.
        if (!focused || GetParentForm(focused) != this) {
            if (FActiveControl && FActiveControl->CanFocus())
                FActiveControl->SetFocus();
            else
                SelectNext(nullptr, true);
        }
        if (OnActivate)
            OnActivate(this);
        return;
    }
    case WM_SIZE:
        // Inherited handling runs first, so OnResize sees its results.
        TScrollingWinControl::Dispatch(message);
        if (OnResize)
            OnResize(this);
        return;
    default:
        TScrollingWinControl::Dispatch(message);
    }
}

void TCustomForm::Loaded()
{
    TScrollingWinControl::Loaded();
    int screen = Screen()->PixelsPerInch();
    // A form designed at 96 and loaded on a 120 screen grows by 120/96, so 100 pixels become 125.
    // Storing the new density keeps a repeated call from scaling twice.
    if (FScaled && FPixelsPerInch != screen) {
        ScaleBy(screen, FPixelsPerInch);
        FPixelsPerInch = screen;
    }
    // Range updates are skipped while loading, so this is where they first take effect.
    Realign();
}

void TCustomForm::Paint()
{
    if (OnPaint)
        OnPaint(this);
}

void TCustomForm::PaintWindow(HDC dc)
{
    PaintThroughCanvas(*FCanvas, dc, [this] { Paint(); });
}

void TCustomForm::PaintNonClient(HDC dc)
{
    int b = FrameBorder();
    TRect r = Rect(0, 0, Width(), Height());
    if (b > 0) {
        FillSolid(dc, r, clBtnFace);
        // The rings shrink this copy, while the caption and menu below are placed from the border
        // width.
        TRect frame = r;
        Frame3D(dc, frame, cl3DLight, cl3DDkShadow, 1);
        Frame3D(dc, frame, clBtnHighlight, clBtnShadow, 1);
    }
    int caption = CaptionHeight();
    if (caption > 0) {
        TRect bar = Rect(b, b, Width() - b, b + caption - 1);
        FillSolid(dc, bar, clActiveCaption);
        PlainText(dc, Font(), TFontStyles{fsBold}, clCaptionText, b + 4, b + 3, Caption());
    }
    int menu = MenuHeight();
    if (menu > 0) {
        TRect bar = Rect(b, b + caption, Width() - b, b + caption + menu);
        FillSolid(dc, bar, clMenu);
        TMenuItem* items = FMenu->Items();
        int x = b + 6;
        TFont font;
        font.Assign(Font());
        // Selected for measuring the captions. PlainText selects its own font and puts this one
        // back, so each item is measured in the font it was drawn in.
        HGDIOBJ old = SelectObject(dc, font.Handle());
        for (int i = 0; i < items->Count(); ++i) {
            TMenuItem* item = items->Items(i);
            if (!item->Visible())
                continue;
            String text = StripHotkey(item->Caption());
            PlainText(dc, Font(), {}, item->Enabled() ? clMenuText : clGrayText, x, b + caption + 3, text);
            SIZE size{};
            GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
            x += size.cx + 14;
        }
        SelectObject(dc, old);
    }
    TPoint offset = ClientOffset();
    PaintScrollBars(dc, offset);
}

bool TCustomForm::MenuBarClick(int clientX)
{
    // Without a person at the display a menu click is not acted on, and the caller treats it as an
    // ordinary press.
    if (MenuHeight() == 0 || !CurrentDisplay().Interactive())
        return false;
    // The captions stand where the frame painting puts them.
    const int b = FrameBorder();
    const int x = clientX + ClientOffset().x;
    // The context is needed just for measuring text, so the screen's one will do and nothing is
    // drawn on it.
    HDC dc = GetDC(nullptr);
    TFont font;
    font.Assign(Font());
    HGDIOBJ old = SelectObject(dc, font.Handle());
    int left = b + 6;
    TMenuItem* hit = nullptr;
    int hitLeft = 0;
    TMenuItem* items = FMenu->Items();
    for (int i = 0; i < items->Count() && !hit; ++i) {
        TMenuItem* item = items->Items(i);
        if (!item->Visible())
            continue;
        const String text = StripHotkey(item->Caption());
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
        // The hit area reaches 6 pixels before the text and 8 past it. Together they equal the 14
        // between captions, so neighbouring items touch without a gap or an overlap. Disabled
        // items are passed over.
        if (x >= left - 6 && x < left + size.cx + 8 && item->Enabled()) {
            hit = item;
            hitLeft = left - 6;
        }
        left += size.cx + 14;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (!hit)
        return false;
    // A top item without a submenu acts as a command and is clicked at once; others open their
    // list just below the bar.
    if (hit->Count() == 0) {
        hit->Click();
        return true;
    }
    PopupMenuItems(hit, TPoint{Left() + hitLeft, Top() + b + CaptionHeight() + MenuHeight()}, Font());
    return true;
}

bool TCustomForm::DialogKey(WORD key)
{
    if (key == VK_TAB) {
        TWinControl* focused = FocusedControl();
        // When the focus is outside this form, null is passed and the search starts at the first
        // stop, or at the last one with Shift held.
        SelectNext(focused && GetParentForm(focused) == this ? focused : nullptr, !KeyboardShiftState().Contains(ssShift));
        return true;
    }
    return PressDialogButton(this, key);
}

namespace {

// Tab stops under control in tab order: children by TabOrder (unnumbered
// ones after, in the order they came), each followed by its own.
void CollectTabStops(TWinControl* control, std::vector<TWinControl*>& stops)
{
    std::vector<TWinControl*> children;
    for (int i = 0; i < control->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i)))
            children.push_back(child);
    std::stable_sort(children.begin(), children.end(), [](TWinControl* a, TWinControl* b) {
        // As unsigned numbers, a tab order of -1 becomes the largest value and sorts last. The
        // stable sort keeps equal ones in the order they came.
        const unsigned ka = static_cast<unsigned>(a->TabOrder()), kb = static_cast<unsigned>(b->TabOrder());
        return ka < kb;
    });
    for (TWinControl* child : children) {
        // A hidden or disabled container is skipped with all that it holds, since nothing inside
        // it could take the focus.
        if (!child->Visible() || !child->Enabled())
            continue;
        if (child->TabStop())
            stops.push_back(child);
        CollectTabStops(child, stops);
    }
}

}  // namespace

void TCustomForm::SelectNext(TWinControl* current, bool goForward)
{
    std::vector<TWinControl*> stops;
    CollectTabStops(this, stops);
    std::erase_if(stops, [](TWinControl* c) { return !c->CanFocus(); });
    if (stops.empty())
        return;
    // A current control that is null or not in the list counts as no starting point and gives the
    // first or last stop. Otherwise the search wraps round at either end.
    auto it = std::find(stops.begin(), stops.end(), current);
    TWinControl* next;
    if (it == stops.end())
        next = goForward ? stops.front() : stops.back();
    else if (goForward)
        next = std::next(it) == stops.end() ? stops.front() : *std::next(it);
    else
        next = it == stops.begin() ? stops.back() : *std::prev(it);
    next->SetFocus();
}

TCustomForm* GetParentForm(TControl* control)
{
    // Null when the outermost parent is not a form, as with a control that has not been placed on
    // one yet.
    return dynamic_cast<TCustomForm*>(GetTopParent(control));
}

TClass TForm::StaticClass() { return DefineClass<TForm, TCustomForm>(u"TForm"); }

TClass TFrame::StaticClass() { return DefineClass<TFrame, TScrollingWinControl>(u"TFrame"); }

TFrame::TFrame(TComponent* owner) : TScrollingWinControl(owner)
{
    FControlStyle.Include(csAcceptsControls);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
}

// --- TScreen ---------------------------------------------------------------------------------

TClass TScreen::StaticClass() { return DefineClass<TScreen, TComponent>(u"TScreen"); }

int TScreen::PixelsPerInch() const { return ScreenMetrics().PixelsPerInch(); }
int TScreen::Width() const { return GdiGetScreen().Width; }
int TScreen::Height() const { return GdiGetScreen().Height; }

TCustomForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        ListIndexError(index);
    return FForms[static_cast<size_t>(index)];
}

TCustomForm* TScreen::ActiveForm() const
{
    // Searches from the end of the list, so the last visible form counts as active; hidden forms
    // and other windows are passed over.
    std::vector<TWinControl*> windows = TopLevelWindows();
    for (size_t i = windows.size(); i > 0; --i)
        if (auto* form = dynamic_cast<TCustomForm*>(windows[i - 1]); form && form->Visible())
            return form;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const
{
    TCustomForm* form = ActiveForm();
    return form ? form->ActiveControl() : nullptr;
}

TScreen* Screen()
{
    // Never deleted, because forms freed during shut-down still take themselves out of its list.
    static TScreen* screen = new TScreen(nullptr);
    return screen;
}
