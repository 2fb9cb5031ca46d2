/*
 * Draws bevelled panels and gives paint boxes a surface for their handler, and registers the
 * properties of both. A panel's frame is worked out twice, as a total in FrameSize and step by
 * step in Paint, and the two must agree or aligned children will cover the bevels.
 * AdjustClientRect passes the total on to alignment. Setters that change the frame therefore
 * realign the children before asking for a repaint.
 */
#include "platform/controls/ExtCtrls.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"

namespace {
const TEnumInfo& BevelCutNames()
{
    // The names stand in the same order as the TBevelCut values; a new value needs its name at the
    // same place.
    static const TEnumInfo info{u"TBevelCut", {u"bvNone", u"bvLowered", u"bvRaised", u"bvSpace"}};
    return info;
}
const TEnumInfo& BorderNames()
{
    static const TEnumInfo info{u"TBorderStyle", {u"bsNone", u"bsSingle"}};
    return info;
}
}  // namespace

TClass TCustomPanel::StaticClass()
{
    return DefineClass<TCustomPanel, TCustomControl>(u"TCustomPanel", [](TPropertyBuilder<TCustomPanel>& p) {
        // The defaults given here repeat the field initialisers in the class, so a change to one
        // needs the same change to the other.
        p.Enum(u"BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, BevelCutNames()).Default(bvNone);
        p.Enum(u"BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, BevelCutNames()).Default(bvRaised);
        p.Integer(u"BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
        p.Enum(u"BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle, BorderNames()).Default(bsNone);
    });
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Include(csAcceptsControls);
    // Paint fills the whole client rectangle, so nothing behind the panel shows through.
    FControlStyle.Include(csOpaque);
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    // Comes after the colour is set, so that the panel keeps its own colour when the parent's
    // changes.
    SetParentColor(false);
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    FBevelInner = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value)
{
    // Wider than any screen is a damaged value; it must not overflow the frame arithmetic.
    FBevelWidth = std::clamp(value, 1, 10000);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value)
{
    // Any value but bsNone becomes bsSingle, the one bordered style that FrameSize and Paint test
    // for.
    FBorderStyle = value == bsNone ? bsNone : bsSingle;
    Realign();
    Invalidate();
}

int TCustomPanel::FrameSize() const
{
    // With a border width of 4, two bevels of width 2 and a single border, this gives 4 + 2 + 2 +
    // 1 = 9. A bvSpace bevel counts too, since it takes room without drawing.
    int size = BorderWidth();
    if (FBevelOuter != bvNone)
        size += FBevelWidth;
    if (FBevelInner != bvNone)
        size += FBevelWidth;
    if (FBorderStyle == bsSingle)
        size += 1;
    return size;
}

void TCustomPanel::AdjustClientRect(TRect& rect) const
{
    int size = FrameSize();
    rect.left += size;
    rect.top += size;
    rect.right -= size;
    rect.bottom -= size;
}

void TCustomPanel::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    // Frame3D shrinks the rectangle it draws, so each later step works inside what the one before
    // left: border line, outer bevel, border width, inner bevel, then the caption.
    HDC dc = canvas->Handle();
    if (FBorderStyle == bsSingle)
        Frame3D(dc, r, clWindowFrame, clWindowFrame, 1);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        if (cut == bvSpace) {
            r = Rect(r.left + FBevelWidth, r.top + FBevelWidth, r.right - FBevelWidth, r.bottom - FBevelWidth);
            return;
        }
        // Light falls from the top left: a raised edge is bright there and dark at the bottom
        // right, and a lowered one is the reverse.
        TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(dc, r, top, bottom, FBevelWidth);
    };
    bevel(FBevelOuter);
    r = Rect(r.left + BorderWidth(), r.top + BorderWidth(), r.right - BorderWidth(), r.bottom - BorderWidth());
    bevel(FBevelInner);
    String caption = Caption();
    if (!caption.empty()) {
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetStyle(bsClear);
        // Selects the canvas font and brush into the context first; the text colour and background
        // mode set directly on dc afterwards then stay in force for the caption.
        canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
        SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(Enabled() ? Font()->Color() : clGrayText)));
        SetBkMode(dc, TRANSPARENT);
        DrawControlText(canvas, r, caption, FAlignment, tlCenter, false, true);
    }
}

TClass TPanel::StaticClass() { return DefineClass<TPanel, TCustomPanel>(u"TPanel"); }

TClass TPaintBox::StaticClass()
{
    return DefineClass<TPaintBox, TGraphicControl>(u"TPaintBox", [](TPropertyBuilder<TPaintBox>& p) {
        p.Event(u"OnPaint", &TPaintBox::OnPaint);
    });
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle.Include(csReplicatable);
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(Color());
    // At design time a dashed outline marks the otherwise empty box. Pen and brush go back to
    // solid before OnPaint, so the handler starts from the same styles in both modes.
    if (IsDesigning()) {
        canvas->Pen()->SetStyle(psDash);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(0, 0, Width(), Height());
        canvas->Pen()->SetStyle(psSolid);
        canvas->Brush()->SetStyle(bsSolid);
    }
    if (OnPaint)
        OnPaint(this);
}
