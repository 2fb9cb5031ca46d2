/*
 * Defines two bars that dock themselves to the top and bottom of their parent and paint through
 * their own canvas. Each publishes its properties in StaticClass, sets its docking and colour in
 * the constructor, and fills its client area before drawing frames. The status bar draws either
 * one text or a row of panels with the same cell routine.
 */
#include "platform/controls/ComCtrls.h"

#include "platform/classes/ClassDef.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"

TClass TToolBar::StaticClass()
{
    return DefineClass<TToolBar, TCustomControl>(u"TToolBar", [](TPropertyBuilder<TToolBar>& p) {
        p.Boolean(u"Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
    });
}

TToolBar::TToolBar(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Include(csAcceptsControls);
    FControlStyle.Exclude(csSetCaption);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
    SetColor(clBtnFace);
    // SetColor drops the parent's colour only when the value differs, so the flag is also cleared
    // here.
    SetParentColor(false);
}

void TToolBar::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    if (!FFlat)
        Frame3D(canvas->Handle(), r, clBtnHighlight, clBtnShadow, 1);
}

TClass TStatusBar::StaticClass()
{
    return DefineClass<TStatusBar, TCustomControl>(u"TStatusBar", [](TPropertyBuilder<TStatusBar>& p) {
        p.Str(u"SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
        p.Boolean(u"SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    });
}

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Exclude(csSetCaption);
    SetBounds(0, 0, 150, 19);
    SetAlign(alBottom);
    SetColor(clBtnFace);
    SetParentColor(false);
}

void TStatusBar::SetSimpleText(const String& value)
{
    FSimpleText = value;
    Invalidate();
}

void TStatusBar::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    canvas->Font()->Assign(Font());
    auto cell = [&](TRect box, const String& text) {
        TRect frame = box;
        // Shadow above and highlight below make the cell look sunken, the reverse of the tool
        // bar's frame.
        Frame3D(canvas->Handle(), frame, clBtnShadow, clBtnHighlight, 1);
        canvas->Brush()->SetStyle(bsClear);
        canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
        SetTextColor(canvas->Handle(), static_cast<COLORREF>(ColorToRGB(Font()->Color())));
        SetBkMode(canvas->Handle(), TRANSPARENT);
        DrawControlText(canvas, Rect(frame.left + 2, frame.top, frame.right, frame.bottom), text, taLeftJustify, tlCenter, false, false);
    };
    // Without panels the simple text is shown even when SimplePanel is off.
    if (FSimplePanel || FPanels.empty()) {
        cell(Rect(r.left, r.top + 2, r.right, r.bottom), FSimpleText);
        return;
    }
    int x = r.left;
    for (size_t i = 0; i < FPanels.size(); ++i) {
        // The last panel runs to the bar's end whatever its Width. On a bar 200 wide, panels of 50
        // and 80 cover 0 to 50 and 52 to 200, with a gap of 2 between them.
        int right = i + 1 == FPanels.size() ? r.right : x + FPanels[i].Width;
        cell(Rect(x, r.top + 2, right, r.bottom), FPanels[i].Text);
        x = right + 2;
    }
}
