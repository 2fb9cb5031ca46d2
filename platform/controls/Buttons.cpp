/*
 * Implements a button that can stay down and share a group with its siblings under the same
 * parent. A left press sets FPressed, and a release over the button calls Click, which changes
 * FDown through SetDown; UpdateExclusive then releases the other buttons of the group. Paint draws
 * the button as down for either flag, so code that changes one must also call Invalidate.
 */
#include "platform/controls/Buttons.h"

#include "platform/classes/ClassDef.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"

TClass TSpeedButton::StaticClass()
{
    return DefineClass<TSpeedButton, TGraphicControl>(u"TSpeedButton", [](TPropertyBuilder<TSpeedButton>& p) {
        // GroupIndex has to stay ahead of Down. Properties are written in this order, and SetDown
        // turns true into false while the group is still 0, so a stored Down would be lost on
        // loading.
        p.Integer(u"GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
        p.Boolean(u"Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
        p.Boolean(u"AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
        p.Boolean(u"Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
        p.Object(u"Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
        p.Integer(u"NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
        p.Integer(u"Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
        p.Integer(u"Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
    });
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), FGlyph(std::make_unique<TBitmap>())
{
    SetBounds(0, 0, 23, 22);
    FControlStyle.Exclude(csSetCaption);
    FControlStyle.Exclude(csClickEvents);  // the button clicks on release over it
    SetColor(clBtnFace);
    SetParentColor(false);
    // Repaints when the bitmap is edited in place, without SetGlyph being called.
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

// The callback holds this button's pointer and the bitmap outlives the destructor's body, so it is
// disconnected first.
TSpeedButton::~TSpeedButton() { FGlyph->OnChange = nullptr; }

void TSpeedButton::SetGlyph(TBitmap* value)
{
    // The contents go into the button's own bitmap, which keeps its OnChange; the caller's object
    // is not taken over. Null shrinks the image to nothing.
    if (value)
        FGlyph->Assign(value);
    else
        FGlyph->SetSize(0, 0);
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int value)
{
    if (FGroupIndex == value)
        return;
    FGroupIndex = value;
    // A button that is already down when it joins a group releases the one that was down there.
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool value)
{
    FAllowAllUp = value;
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i)); other && other != this && FGroupIndex != 0 &&
                                                                                  other->FGroupIndex == FGroupIndex)
                other->FAllowAllUp = value;
}

void TSpeedButton::SetDown(bool value)
{
    // Without a group a button can't stay down.
    if (FGroupIndex == 0)
        value = false;
    if (FDown == value)
        return;
    // Keeps one button of the group down. With A down and B up, A.SetDown(false) is ignored, while
    // B.SetDown(true) sets B and has UpdateExclusive release A.
    if (FDown && !FAllowAllUp)
        return;
    FDown = value;
    Invalidate();
    if (value)
        UpdateExclusive();
}

void TSpeedButton::UpdateExclusive()
{
    if (FGroupIndex == 0 || !FDown)
        return;
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
                other && other != this && other->FGroupIndex == FGroupIndex && other->FDown) {
                // Set directly, since SetDown(false) would refuse when FAllowAllUp is off.
                other->FDown = false;
                other->Invalidate();
            }
}

void TSpeedButton::Click()
{
    // The state changes before the inherited Click, so code run from there sees the new Down
    // value.
    if (FGroupIndex != 0) {
        if (!FDown)
            SetDown(true);
        else if (FAllowAllUp)
            SetDown(false);
    }
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button == mbLeft && Enabled()) {
        FPressed = true;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Saved and cleared before anything else runs, so the inherited handler and Click find the
    // button no longer pressed. A release whose press began elsewhere has no saved flag and does
    // not click.
    bool pressed = FPressed;
    FPressed = false;
    TGraphicControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && pressed) {
        Invalidate();
        if (ContainsPoint(TPoint{x, y}))
            Click();
    }
}

void TSpeedButton::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    bool down = FDown || FPressed;
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    HDC dc = canvas->Handle();
    if (down)
        Frame3D(dc, r, clBtnShadow, clBtnHighlight, 1);
    else if (!FFlat)
        Frame3D(dc, r, clBtnHighlight, clBtnShadow, 1);
    int shift = down ? 1 : 0;
    int glyphWidth = 0, glyphHeight = 0;
    if (!FGlyph->Empty()) {
        // The glyph bitmap is a horizontal strip of equal images: 32 pixels with FNumGlyphs at 2
        // gives 16 each.
        glyphWidth = FGlyph->Width() / FNumGlyphs;
        glyphHeight = FGlyph->Height();
    }
    String caption = Caption();
    canvas->Font()->Assign(Font());
    // Measured without the hotkey marker, which would otherwise widen the text and push it off
    // centre.
    TSize textSize = caption.empty() ? TSize{0, 0} : canvas->TextExtent(StripHotkey(caption));
    // Spacing counts only when there are both a glyph and text. In a button 100 wide, glyph 16,
    // spacing 4 and text 30 make 50, so the glyph starts at 25 and the text at 45, or one further
    // right when down.
    int total = glyphWidth + (glyphWidth && textSize.cx ? FSpacing : 0) + textSize.cx;
    int x = (r.left + r.right - total) / 2 + shift;
    if (glyphWidth) {
        int gy = (r.top + r.bottom - glyphHeight) / 2 + shift;
        if (FNumGlyphs == 1) {
            canvas->Draw(x, gy, FGlyph.get());
        } else {
            // The first image of the strip is the up state.
            TRect source = Rect(0, 0, glyphWidth, glyphHeight);
            canvas->CopyRect(Bounds(x, gy, glyphWidth, glyphHeight), FGlyph->Canvas(), source);
        }
        x += glyphWidth + (textSize.cx ? FSpacing : 0);
    }
    if (!caption.empty()) {
        // The clear brush and TRANSPARENT mode keep the text from painting a box over the
        // background.
        canvas->Brush()->SetStyle(bsClear);
        canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
        SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(Enabled() ? Font()->Color() : clGrayText)));
        SetBkMode(dc, TRANSPARENT);
        TRect text = Rect(x, r.top + shift, x + textSize.cx + 1, r.bottom + shift);
        DrawControlText(canvas, text, caption, taLeftJustify, tlCenter, false, true);
    }
}
