/*
 * Standard controls that paint themselves on a canvas: labels, buttons, check and radio marks,
 * group boxes, edits, memos, list boxes and combo boxes. Each StaticClass registers a class with
 * its published properties, and the drawing helpers at the top give the controls a common look.
 * Input arrives through Dispatch and the mouse and key methods, which change state through
 * setters; these ask for a repaint, and Paint draws from the current state. Key methods call the
 * inherited version first and set the key to 0 once they have used it. Memos, list boxes and combo
 * boxes keep their strings in a list whose change callback keeps the control in step.
 */
#include "platform/controls/StdCtrls.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/controls/ComponentRef.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/controls/PopupList.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

namespace {

const TEnumInfo& AlignmentNames()
{
    static const TEnumInfo info{u"TAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter"}};
    return info;
}

// Call this after the canvas font is assigned and before DrawControlText, which sets neither
// colour nor background mode. The colour and mode go straight to the DC, so the font and brush are
// made valid first.
void PrepareText(TCanvas* canvas, TColor color)
{
    canvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
    HDC dc = canvas->Handle();
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(color)));
    SetBkMode(dc, TRANSPARENT);
}

void FillWith(TCanvas* canvas, const TRect& r, TColor color)
{
    // Text drawing leaves the brush clear, so the solid style is set again before each fill. Code
    // that draws text after a fill has to switch back to bsClear.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(r);
}

// A raised (or pressed) button face over the whole rectangle.
void DrawButtonFace(TCanvas* canvas, TRect r, bool down)
{
    FillWith(canvas, r, clBtnFace);
    HDC dc = canvas->Handle();
    // Dark edges at the top left make the face look pressed in, and light ones make it stand out.
    // r is a copy, so the caller's rectangle is still whole when it places the caption.
    if (down) {
        Frame3D(dc, r, cl3DDkShadow, clBtnHighlight, 1);
        Frame3D(dc, r, clBtnShadow, cl3DLight, 1);
    } else {
        Frame3D(dc, r, clBtnHighlight, cl3DDkShadow, 1);
        Frame3D(dc, r, cl3DLight, clBtnShadow, 1);
    }
}

// The border takes two pixels on each side, drawn over the fill. Callers that place content inside
// must inset by at least that much, as TComboBox::Paint does.
void DrawSunkenBox(TCanvas* canvas, TRect r, TColor inside)
{
    FillWith(canvas, r, inside);
    HDC dc = canvas->Handle();
    Frame3D(dc, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(dc, r, cl3DDkShadow, cl3DLight, 1);
}

// The mark box of check boxes and radio buttons, 13 pixels square, and the caption beside it.
void DrawMarkControl(TCanvas* canvas, TControl* control, TAlignment alignment, bool radio, TCheckBoxState state)
{
    TRect client = control->ClientRect();
    FillWith(canvas, client, control->Color());
    int size = 13;
    int top = (client.bottom - size) / 2;
    // taLeftJustify puts the caption on the left and the box at the right edge; any other value,
    // taCenter included, puts the box on the left. In a client area of 97 by 17 the box starts at
    // y = 2, and at x = 84 or 0.
    int left = alignment == taLeftJustify ? client.right - size : 0;
    TRect box = Bounds(left, top, size, size);
    TColor inside = control->Enabled() ? clWindow : clBtnFace;
    TColor mark = state == cbGrayed ? clGrayText : clWindowText;
    if (radio) {
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(inside);
        canvas->Ellipse(box);
        if (state != cbUnchecked) {
            canvas->Pen()->SetColor(mark);
            canvas->Brush()->SetColor(mark);
            // A dot of 5 pixels centred in the box of 13: (13 - 5) / 2 = 4 on each side.
            canvas->Ellipse(Bounds(left + 4, top + 4, 5, 5));
        }
    } else {
        DrawSunkenBox(canvas, box, inside);
        if (state != cbUnchecked) {
            // A check mark: a short stroke down and a long one up.
            for (int i = 0; i < 3; ++i) {
                // Counted from the box corner, the columns at x = 3, 4, 5 start at y = 5, 6, 7,
                // and those at x = 6, 7, 8 start at y = 6, 5, 4. The last one, at x = 9 and y = 3,
                // ends the long stroke.
                FillWith(canvas, Bounds(left + 3 + i, top + 5 + i, 1, 3), mark);
                FillWith(canvas, Bounds(left + 6 + i, top + 6 - i, 1, 3), mark);
            }
            FillWith(canvas, Bounds(left + 9, top + 3, 1, 3), mark);
        }
    }
    // Four pixels separate box and caption on either side: with the sizes above the text runs from
    // 0 to 80, or from 17 to 97.
    TRect text = alignment == taLeftJustify ? Rect(0, 0, left - 4, client.bottom) : Rect(size + 4, 0, client.right, client.bottom);
    canvas->Font()->Assign(control->Font());
    PrepareText(canvas, control->Enabled() ? control->Font()->Color() : clGrayText);
    DrawControlText(canvas, text, control->Caption(), taLeftJustify, tlCenter, false, true);
}

}  // namespace

// Draws with whatever font, colour and background mode the canvas already has. The length is
// passed to GDI, so the text needs no terminator. Left alignment needs no flag, being what
// DrawTextW does by default.
void DrawControlText(TCanvas* canvas, TRect rect, StringView text, TAlignment alignment, TTextLayout layout, bool wordWrap,
                     bool showAccelChar)
{
    HDC dc = canvas->Handle();
    UINT flags = DT_EXPANDTABS;
    if (!showAccelChar)
        flags |= DT_NOPREFIX;
    if (alignment == taCenter)
        flags |= DT_CENTER;
    else if (alignment == taRightJustify)
        flags |= DT_RIGHT;
    if (wordWrap)
        flags |= DT_WORDBREAK;
    // DT_VCENTER works for single lines only, so the text is measured and the top edge moved
    // instead. Text 13 high in a rectangle 25 high moves down by 6. The measuring call gets a copy
    // because DT_CALCRECT overwrites its rectangle.
    if (layout != tlTop) {
        TRect measure = rect;
        int height = DrawTextW(dc, text.data(), static_cast<int>(text.size()), &measure, flags | DT_CALCRECT);
        int room = rect.bottom - rect.top;
        rect.top += layout == tlCenter ? (room - height) / 2 : room - height;
    }
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, flags);
}

// --- TCustomLabel ----------------------------------------------------------------------

TClass TCustomLabel::StaticClass()
{
    return DefineClass<TCustomLabel, TGraphicControl>(u"TCustomLabel", [](TPropertyBuilder<TCustomLabel>& p) {
        p.Enum(u"Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, AlignmentNames()).Default(taLeftJustify);
        p.Boolean(u"AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
        p.Boolean(u"Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
        p.Boolean(u"WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
        p.Boolean(u"ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
        p.Component(u"FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
    });
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    FControlStyle.Include(csReplicatable);
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    if (FAlignment != value) {
        FAlignment = value;
        Invalidate();
    }
}

void TCustomLabel::SetAutoSize(bool value)
{
    if (FAutoSize != value) {
        FAutoSize = value;
        // Switching it on fits the label at once. Switching it off changes nothing here, as
        // AdjustBounds returns early and the label keeps its last size.
        AdjustBounds();
    }
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value)
{
    FTransparent = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value)
{
    if (FWordWrap != value) {
        FWordWrap = value;
        AdjustBounds();
        Invalidate();
    }
}

void TCustomLabel::SetShowAccelChar(bool value)
{
    if (FShowAccelChar != value) {
        FShowAccelChar = value;
        AdjustBounds();
        Invalidate();
    }
}

// FreeNotification makes the target report its own destruction to Notification, which clears the
// pointer so that it never dangles. The old target is released first, so that setting the same
// control again ends with one registration in place.
void TCustomLabel::SetFocusControl(TWinControl* value)
{
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value)
        value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FFocusControl)
        FFocusControl = nullptr;
    TGraphicControl::Notification(component, operation);
}

void TCustomLabel::Loaded()
{
    // The inherited call comes first because AdjustBounds does nothing while IsLoading() holds.
    // The resizes skipped during loading are made up for here in one go.
    TGraphicControl::Loaded();
    AdjustBounds();
}

// Fits the label to its caption. It measures on a memory DC with its own copy of the font, so it
// does not need the label's canvas. With word wrap the width stays as it is and only the height
// follows the text.
void TCustomLabel::AdjustBounds()
{
    if (!FAutoSize || IsLoading())
        return;
    HDC dc = CreateCompatibleDC(nullptr);
    TFont font;
    font.Assign(Font());
    HGDIOBJ old = SelectObject(dc, font.Handle());
    String text = Caption();
    // An empty caption is measured as one space, so that the label keeps the height of a line
    // instead of collapsing to nothing.
    if (text.empty())
        text = u" ";
    TRect r = Rect(0, 0, FWordWrap ? Width() : 0, 0);
    // These flags must agree with the ones DrawControlText uses for painting, or the measured size
    // would not fit the drawn text.
    UINT flags = DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | (FShowAccelChar ? 0 : DT_NOPREFIX);
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, flags);
    // The old font goes back before the DC is deleted, so that the local font is no longer
    // selected anywhere when it is destroyed.
    SelectObject(dc, old);
    DeleteDC(dc);
    int width = FWordWrap ? Width() : r.right - r.left;
    int left = Left();
    // The aligned edge stays in place as the width changes. A label at 10 that shrinks from 65 to
    // 45 moves to 30 when right-justified, which keeps its right edge at 75, and to 20 when
    // centred.
    if (FAlignment == taRightJustify && !FWordWrap)
        left += Width() - width;
    else if (FAlignment == taCenter && !FWordWrap)
        left += (Width() - width) / 2;
    SetBounds(left, Top(), width, r.bottom - r.top);
}

void TCustomLabel::Dispatch(TMessage& message)
{
    // The inherited handling runs first, so the label is measured after the change has been passed
    // on.
    TGraphicControl::Dispatch(message);
    if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED)
        AdjustBounds();
}

void TCustomLabel::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (!FTransparent)
        FillWith(canvas, r, Color());
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    PrepareText(canvas, Enabled() ? Font()->Color() : clGrayText);
    DrawControlText(canvas, r, Caption(), FAlignment, FLayout, FWordWrap, FShowAccelChar);
}

TClass TLabel::StaticClass() { return DefineClass<TLabel, TCustomLabel>(u"TLabel"); }

// --- TButton ------------------------------------------------------------------------------

TClass TButton::StaticClass()
{
    return DefineClass<TButton, TCustomControl>(u"TButton", [](TPropertyBuilder<TButton>& p) {
        p.Integer(u"ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(mrNone);
        p.Boolean(u"Default", &TButton::Default, &TButton::SetDefault).Default(false);
        p.Boolean(u"Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    });
}

TButton::TButton(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
    SetColor(clBtnFace);
    SetParentColor(false);
}

void TButton::Click()
{
    // The form gets the result before the inherited Click runs the handlers, so a handler can
    // still change it, for instance back to mrNone to keep a dialog open.
    if (TCustomForm* form = GetParentForm(this))
        form->SetModalResult(FModalResult);
    TCustomControl::Click();
}

void TButton::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // Only a plain space presses the button; with Shift, Ctrl or Alt held the key passes on.
    // Return and Escape are handled by PressDialogButton instead.
    if (key == VK_SPACE && shift.Empty()) {
        key = 0;
        Click();
    }
}

void TButton::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    bool down = FControlState.Contains(csLButtonDown);
    // The default button gets an extra dark frame, and its face moves in by one pixel to make room
    // for it.
    if (FDefault) {
        canvas->Brush()->SetColor(clWindowFrame);
        canvas->FrameRect(r);
        r = Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    }
    DrawButtonFace(canvas, r, down);
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    PrepareText(canvas, Enabled() ? Font()->Color() : clGrayText);
    // The caption moves one pixel right and down together with the pressed face.
    if (down)
        r = Rect(r.left + 1, r.top + 1, r.right + 1, r.bottom + 1);
    DrawControlText(canvas, r, Caption(), taCenter, tlCenter, false, true);
}

// Finds the button that answers Return (Default) or Escape (Cancel) and clicks it. The result
// tells the caller whether the key was used; a null form or any other key gives false.
bool PressDialogButton(TWinControl* form, WORD key)
{
    if (!form || (key != VK_RETURN && key != VK_ESCAPE))
        return false;
    // An explicit stack replaces recursion. All direct children of a container are checked before
    // any nested one is opened, so a match on the form itself wins over one inside a group box.
    std::vector<TWinControl*> pending{form};
    while (!pending.empty()) {
        TWinControl* current = pending.back();
        pending.pop_back();
        for (int i = 0; i < current->ControlCount(); ++i) {
            TControl* c = current->Controls(i);
            if (auto* button = dynamic_cast<TButton*>(c)) {
                bool wanted = key == VK_RETURN ? button->Default() : button->Cancel();
                if (wanted && button->Visible() && button->Enabled()) {
                    // Returns straight after the click without looking at the controls again,
                    // since the handler may have changed or removed them.
                    button->Click();
                    return true;
                }
            }
            if (auto* win = dynamic_cast<TWinControl*>(c))
                pending.push_back(win);
        }
    }
    return false;
}

// --- Check boxes and radio buttons ---------------------------------------------------------

TClass TCustomCheckBox::StaticClass()
{
    return DefineClass<TCustomCheckBox, TCustomControl>(u"TCustomCheckBox", [](TPropertyBuilder<TCustomCheckBox>& p) {
        p.Boolean(u"Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(false);
        p.Boolean(u"AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
        p.Enum(u"Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment, AlignmentNames()).Default(taRightJustify);
    });
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
    SetColor(clBtnFace);
    SetParentColor(true);
    FControlStyle.Exclude(csClickEvents);  // the state change runs Click
}

void TCustomCheckBox::SetState(TCheckBoxState value)
{
    if (FState == value)
        return;
    FState = value;
    Invalidate();
    // A change made by the program runs Click just as one by the user does, but loading stays
    // silent. If a handler sets the state again, FClicking lets the new state through without a
    // second Click. The flag is also cleared on an exception, or later changes would never report
    // a click.
    if (!IsLoading() && !FClicking) {
        FClicking = true;
        try {
            Click();
        } catch (...) {
            FClicking = false;
            throw;
        }
        FClicking = false;
    }
}

void TCustomCheckBox::Toggle()
{
    // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the box just
    // alternates. A box that is grayed while AllowGrayed is off still moves on to checked.
    switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCustomCheckBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    // Releasing the button outside the control leaves the state alone, so the user can back out of
    // a press by dragging away.
    if (button == mbLeft && Enabled() && ContainsPoint(TPoint{x, y}))
        Toggle();
}

void TCustomCheckBox::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    if (key == u' ') {
        Toggle();
        key = 0;
    }
}

void TCustomCheckBox::Paint() { DrawMarkControl(Canvas(), this, FAlignment, false, FState); }

TClass TCheckBox::StaticClass() { return DefineClass<TCheckBox, TCustomCheckBox>(u"TCheckBox"); }

TClass TRadioButton::StaticClass()
{
    return DefineClass<TRadioButton, TCustomControl>(u"TRadioButton", [](TPropertyBuilder<TRadioButton>& p) {
        p.Boolean(u"Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
        p.Enum(u"Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, AlignmentNames()).Default(taRightJustify);
    });
}

TRadioButton::TRadioButton(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(0, 0, 113, 17);
    SetColor(clBtnFace);
    SetParentColor(true);
    FControlStyle.Exclude(csClickEvents);
}

void TRadioButton::SetChecked(bool value)
{
    if (FChecked == value)
        return;
    FChecked = value;
    Invalidate();
    // Unchecking stops here, without touching the siblings or running Click. That is also what
    // ends the recursion when the loop below unchecks the others.
    if (!value)
        return;
    // The group is made up of the radio buttons that share this parent directly. They are cleared
    // before Click runs, so a handler already sees this button as the checked one. It happens
    // during loading too.
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
                other->SetChecked(false);
    if (!IsLoading() && !FClicking) {
        FClicking = true;
        try {
            TCustomControl::Click();
        } catch (...) {
            FClicking = false;
            throw;
        }
        FClicking = false;
    }
}

// Clicking a button that is already checked still runs the inherited Click. FClicking blocks that
// when the call comes from inside the button's own handler, which would otherwise recurse.
void TRadioButton::Click()
{
    // A click by the user checks the button, which runs OnClick once.
    if (!FChecked)
        SetChecked(true);
    else if (!FClicking)
        TCustomControl::Click();
}

void TRadioButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && Enabled() && ContainsPoint(TPoint{x, y}))
        Click();
}

void TRadioButton::Paint() { DrawMarkControl(Canvas(), this, FAlignment, true, FChecked ? cbChecked : cbUnchecked); }

// --- TGroupBox ------------------------------------------------------------------------------

TClass TGroupBox::StaticClass() { return DefineClass<TGroupBox, TCustomControl>(u"TGroupBox"); }

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Include(csAcceptsControls);
    SetBounds(0, 0, 185, 105);
    SetColor(clBtnFace);
    SetParentColor(true);
}

void TGroupBox::AdjustClientRect(TRect& rect) const
{
    TCustomControl::AdjustClientRect(rect);
    // A font height may be negative, so its size is used. A height of -11 moves the top down by
    // 15, which keeps child controls clear of the caption; the 2 pixels on the other sides clear
    // the frame.
    int h = Font()->Height();
    rect.top += (h < 0 ? -h : h) + 4;
    rect.left += 2;
    rect.right -= 2;
    rect.bottom -= 2;
}

void TGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    FillWith(canvas, r, Color());
    canvas->Font()->Assign(Font());
    int textHeight = canvas->TextHeight(u"0");
    // The frame starts halfway down the caption, so the text sits on its top line: with text 13
    // high it starts at y = 6. Two frames with swapped colours make the line look etched.
    TRect frame = Rect(0, textHeight / 2, r.right, r.bottom);
    Frame3D(canvas->Handle(), frame, clBtnShadow, clBtnHighlight, 1);
    Frame3D(canvas->Handle(), frame, clBtnHighlight, clBtnShadow, 1);
    String text = Caption();
    if (!text.empty()) {
        TRect t = Rect(8, 0, 8 + canvas->TextWidth(text) + 4, textHeight);
        // Wipes out the piece of frame behind the caption, with two pixels to spare on each side
        // of the text.
        FillWith(canvas, t, Color());
        canvas->Brush()->SetStyle(bsClear);
        PrepareText(canvas, Enabled() ? Font()->Color() : clGrayText);
        DrawControlText(canvas, Rect(t.left + 2, t.top, t.right, t.bottom), text, taLeftJustify, tlTop, false, true);
    }
}

// --- TCustomEdit ------------------------------------------------------------------------------

TClass TCustomEdit::StaticClass()
{
    return DefineClass<TCustomEdit, TCustomControl>(u"TCustomEdit", [](TPropertyBuilder<TCustomEdit>& p) {
        p.Str(u"Text", &TCustomEdit::Text, &TCustomEdit::SetText);
        p.Integer(u"MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
        p.Boolean(u"ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
        p.Event(u"OnChange", &TCustomEdit::OnChange);
    });
}

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner)
{
    FControlStyle.Exclude(csSetCaption);
    SetBounds(0, 0, 121, 25);
    SetTabStop(true);
    SetParentColor(false);
}

void TCustomEdit::SetMaxLength(int value)
{
    // Zero means no limit, and negative values become zero. Text already too long is cut at once.
    // Later the limit is applied to insertions in SetSelText, not in SetText.
    FMaxLength = std::max(value, 0);
    if (FMaxLength > 0 && static_cast<int>(Text().size()) > FMaxLength)
        SetText(Text().substr(0, static_cast<size_t>(FMaxLength)));
}

void TCustomEdit::SetCharCase(TEditCharCase value)
{
    FCharCase = value;
    // Existing text is converted straight away. Going back to normal case leaves it as it stands,
    // as the former case is not kept.
    if (value == ecUpperCase)
        SetText(AnsiUpperCase(Text()));
    else if (value == ecLowerCase)
        SetText(AnsiLowerCase(Text()));
}

void TCustomEdit::SetText(const String& value)
{
    String text = value;
    if (FCharCase == ecUpperCase)
        text = AnsiUpperCase(text);
    else if (FCharCase == ecLowerCase)
        text = AnsiLowerCase(text);
    // The length is taken after the case conversion, and the selection is clamped before the text
    // is stored, so change handlers find a selection that fits. A selection of 3 at 6 becomes an
    // empty one at 4 when the new text has 4 characters.
    int length = static_cast<int>(text.size());
    FSelStart = std::min(FSelStart, length);
    FSelLength = std::min(FSelLength, length - FSelStart);
    TCustomControl::SetText(text);
}

void TCustomEdit::SetSelStart(int value)
{
    int length = static_cast<int>(Text().size());
    FSelStart = std::clamp(value, 0, length);
    // Moving the start drops the selection, so a caller who wants both must set SelStart first and
    // SelLength after it.
    FSelLength = 0;
    Invalidate();
}

void TCustomEdit::SetSelLength(int value)
{
    int length = static_cast<int>(Text().size());
    FSelLength = std::clamp(value, 0, length - FSelStart);
    Invalidate();
}

String TCustomEdit::SelText() const
{
    return Text().substr(static_cast<size_t>(FSelStart), static_cast<size_t>(FSelLength));
}

// Replaces the selection, or inserts at the caret when nothing is selected. Typing, Backspace,
// Delete and a memo's Return all come through here.
void TCustomEdit::SetSelText(const String& value)
{
    String text = Text();
    String insert = value;
    if (FMaxLength > 0) {
        // The selected characters are about to go, so they count as free room. With a limit of 10,
        // a text of 9 and 2 selected, room is 10 - 7 = 3. When the text is already over the limit
        // room can be negative, and nothing is inserted.
        int room = FMaxLength - (static_cast<int>(text.size()) - FSelLength);
        if (room < static_cast<int>(insert.size()))
            insert = insert.substr(0, static_cast<size_t>(std::max(room, 0)));
    }
    text.replace(static_cast<size_t>(FSelStart), static_cast<size_t>(FSelLength), insert);
    // Replacing 3 characters at 1 of "hello" with "u" gives "huo" and a caret of 2. It is stored
    // only after SetText, which may clamp FSelStart, and is checked against the text as it really
    // ended up.
    int caret = FSelStart + static_cast<int>(insert.size());
    FSelLength = 0;
    SetText(text);
    FSelStart = std::min(caret, static_cast<int>(Text().size()));
    FModified = true;
}

void TCustomEdit::SelectAll()
{
    FSelStart = 0;
    FSelLength = static_cast<int>(Text().size());
    Invalidate();
}

void TCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& message)
{
    TCustomControl::Dispatch(message);
    // Loading does not count as a change. For WM_GETDLGCODE the answer asks for arrows and
    // characters, which a dialog would otherwise use for moving between controls.
    if (message.Msg == CM_TEXTCHANGED && !IsLoading())
        Change();
    else if (message.Msg == WM_SETFOCUS && FAutoSelect)
        SelectAll();
    else if (message.Msg == WM_GETDLGCODE)
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomEdit::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    int length = static_cast<int>(Text().size());
    // SetSelStart clamps to the text, so the keys need no checks at the ends. With 3 characters
    // selected at 2, Left goes to 1 and Right to 6, one past the selection.
    switch (key) {
    case VK_LEFT: SetSelStart(FSelStart - 1); key = 0; break;
    case VK_RIGHT: SetSelStart(FSelStart + FSelLength + 1); key = 0; break;
    case VK_HOME: SetSelStart(0); key = 0; break;
    case VK_END: SetSelStart(length); key = 0; break;
    case VK_DELETE:
        if (!FReadOnly) {
            // With nothing selected, the character after the caret is selected first, so one path
            // removes both.
            if (FSelLength == 0 && FSelStart < length)
                FSelLength = 1;
            SetSelText(String());
        }
        key = 0;
        break;
    default: break;
    }
}

void TCustomEdit::KeyPress(WideChar& key)
{
    TCustomControl::KeyPress(key);
    if (key == 0 || FReadOnly)
        return;
    if (key == VK_BACK) {
        // Backspace works the same way as Delete, but takes the character before the caret by
        // moving the start back over it.
        if (FSelLength == 0 && FSelStart > 0) {
            --FSelStart;
            FSelLength = 1;
        }
        SetSelText(String());
        key = 0;
        return;
    }
    // Control characters, and those AcceptChar refuses, are left in key and not inserted, so the
    // caller can still act on them.
    if (key < u' ')
        return;
    if (!AcceptChar(key, FSelStart))
        return;
    SetSelText(String(1, key));
    key = 0;
}

String TCustomEdit::DisplayText() const
{
    // One mask character stands for each real one, so only the length shows. This is for painting;
    // Text and SelText still return the real content.
    if (FPasswordChar)
        return String(Text().size(), FPasswordChar);
    return Text();
}

void TCustomEdit::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    TColor inside = Enabled() ? Color() : clBtnFace;
    if (FBorderStyle != bsNone)
        DrawSunkenBox(canvas, r, inside);
    else
        FillWith(canvas, r, inside);
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    PrepareText(canvas, Enabled() ? Font()->Color() : clGrayText);
    TRect text = Rect(r.left + 4, r.top + 2, r.right - 3, r.bottom - 2);
    DrawControlText(canvas, text, DisplayText(), taLeftJustify, tlCenter, false, false);
}

TClass TEdit::StaticClass() { return DefineClass<TEdit, TCustomEdit>(u"TEdit"); }

// --- TMemo ---------------------------------------------------------------------------------------

TClass TMemo::StaticClass()
{
    return DefineClass<TMemo, TCustomEdit>(u"TMemo", [](TPropertyBuilder<TMemo>& p) {
        p.Strings(u"Lines", &TMemo::Lines);
        p.Boolean(u"WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
        p.Boolean(u"WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true);
        p.Boolean(u"WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false);
    });
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), FLines(std::make_unique<TStringList>())
{
    SetBounds(0, 0, 185, 89);
    // Edits made directly through Lines are reported here as text changes. During SetText the flag
    // holds this back, since replacing the lines could call it several times and SetText sends its
    // own message at the end.
    FLines->SetOnChange([this](TStrings&) {
        if (!FSettingText) {
            Invalidate();
            Perform(CM_TEXTCHANGED);
        }
    });
}

// The callback captures this, so it is removed before the list is torn down.
TMemo::~TMemo() { FLines->SetOnChange(nullptr); }

void TMemo::SetLines(TStrings* value)
{
    if (value)
        FLines->Assign(*value);
}

String TMemo::GetText() const { return FLines->Text(); }

void TMemo::SetText(const String& value)
{
    // The lines are the only store of the text, so the comparison is with the text built from
    // them. Setting equal text sends no change message and causes no repaint.
    if (value == GetText())
        return;
    FSettingText = true;
    try {
        FLines->SetText(value);
    } catch (...) {
        FSettingText = false;
        throw;
    }
    FSettingText = false;
    Invalidate();
    Perform(CM_TEXTCHANGED);
}

void TMemo::Dispatch(TMessage& message)
{
    // Return is caught before the inherited handling, because TCustomEdit::KeyPress inserts
    // nothing below a space. A read-only memo, or one without WantReturns, passes it on.
    if (message.Msg == WM_CHAR && message.WParam == VK_RETURN && FWantReturns && !ReadOnly()) {
        SetSelText(u"\r\n");
        return;
    }
    TCustomEdit::Dispatch(message);
    if (message.Msg == WM_GETDLGCODE) {
        // The bits are added after the inherited call, which assigns Result afresh and would wipe
        // them out.
        message.Result |= DLGC_WANTALLKEYS;
        if (FWantTabs)
            message.Result |= DLGC_WANTTAB;
    }
}

void TMemo::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    DrawSunkenBox(canvas, r, Enabled() ? Color() : clBtnFace);
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    PrepareText(canvas, Enabled() ? Font()->Color() : clGrayText);
    // At least 1, so that y advances on every pass even if the font reports no height.
    int lineHeight = std::max(canvas->TextHeight(u"Ag"), 1);
    int y = r.top + 2;
    for (int i = 0; i < FLines->Count() && y < r.bottom; ++i) {
        TRect line = Rect(r.left + 4, y, r.right - 3, r.bottom - 2);
        DrawControlText(canvas, line, FLines->Strings(i), taLeftJustify, tlTop, FWordWrap, false);
        y += lineHeight;
    }
}

// --- TCustomListBox -----------------------------------------------------------------------------

TClass TCustomListBox::StaticClass()
{
    return DefineClass<TCustomListBox, TCustomControl>(u"TCustomListBox", [](TPropertyBuilder<TCustomListBox>& p) {
        p.Strings(u"Items", &TCustomListBox::Items);
        p.Boolean(u"MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
        p.Integer(u"Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns).Default(0);
        // There is no fixed default because, while no height is set, the value read is worked out
        // from the font.
        p.Integer(u"ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).NoDefault();
        p.Boolean(u"Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
        p.Boolean(u"IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(false);
        p.Event(u"OnDrawItem", &TCustomListBox::OnDrawItem);
        p.Event(u"OnMeasureItem", &TCustomListBox::OnMeasureItem);
    });
}

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner), FItems(std::make_unique<TStringList>())
{
    FControlStyle.Exclude(csSetCaption);
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    FItems->SetOnChange([this](TStrings&) { ItemsChanged(); });
}

TCustomListBox::~TCustomListBox() { FItems->SetOnChange(nullptr); }

void TCustomListBox::ItemsChanged()
{
    // Selection marks follow the count; a shrinking list drops marks and index past its end.
    FSelected.resize(static_cast<size_t>(FItems->Count()), false);
    if (FItemIndex >= FItems->Count())
        FItemIndex = -1;
    // A top index past the end goes back to 0: scrolled to 4 in a list cut down to 3 items, the
    // view returns to the start. The minimum of 1 lets an empty list keep 0.
    if (FTopIndex >= std::max(FItems->Count(), 1))
        FTopIndex = 0;
    Invalidate();
}

void TCustomListBox::SetItems(TStrings* value)
{
    if (value)
        FItems->Assign(*value);
}

// An index out of range means no selection rather than an error. In a single-selection list the
// marks are rewritten to match; with MultiSelect only the current item moves. OnChange does not
// run here, as the mouse and key methods call it themselves.
void TCustomListBox::SetItemIndex(int value)
{
    if (value < -1 || value >= Count())
        value = -1;
    FItemIndex = value;
    if (!FMultiSelect) {
        std::fill(FSelected.begin(), FSelected.end(), false);
        if (value >= 0)
            FSelected[static_cast<size_t>(value)] = true;
    }
    Invalidate();
}

void TCustomListBox::SetMultiSelect(bool value)
{
    FMultiSelect = value;
    // Leaving multiple selection reduces the marks to the current item, or to none if there is no
    // current item.
    if (!value)
        SetItemIndex(FItemIndex);
}

bool TCustomListBox::Selected(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
    return FSelected[static_cast<size_t>(index)];
}

void TCustomListBox::SetSelected(int index, bool value)
{
    if (index < 0 || index >= Count())
        throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
    if (!FMultiSelect) {
        // In a single-selection list, deselecting an item other than the current one changes
        // nothing.
        SetItemIndex(value ? index : (FItemIndex == index ? -1 : FItemIndex));
        return;
    }
    FSelected[static_cast<size_t>(index)] = value;
    Invalidate();
}

int TCustomListBox::SelCount() const
{
    if (!FMultiSelect)
        return -1;
    return static_cast<int>(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::ClearSelection()
{
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (!FMultiSelect)
        FItemIndex = -1;
    Invalidate();
}

void TCustomListBox::SelectAll()
{
    if (!FMultiSelect)
        return;
    std::fill(FSelected.begin(), FSelected.end(), true);
    Invalidate();
}

void TCustomListBox::SetColumns(int value)
{
    FColumns = std::max(value, 0);
    Invalidate();
}

int TCustomListBox::ItemHeight() const
{
    if (FItemHeight > 0)
        return FItemHeight;
    // With no height set, a row is the size of the font plus 3, so a font height of -13 gives 16.
    int h = Font()->Height();
    return (h < 0 ? -h : h) + 3;
}

void TCustomListBox::SetItemHeight(int value)
{
    FItemHeight = std::max(value, 0);
    Invalidate();
}

void TCustomListBox::SetSorted(bool value)
{
    FSorted = value;
    FItems->SetSorted(value);
}

void TCustomListBox::SetTopIndex(int value)
{
    // The inner max keeps the upper bound at 0 for an empty list; std::clamp needs its bounds in
    // order.
    FTopIndex = std::clamp(value, 0, std::max(Count() - 1, 0));
    Invalidate();
}

void TCustomListBox::Clear()
{
    FItems->Clear();
    FItemIndex = -1;
}

int TCustomListBox::RowsPerColumn() const
{
    // Counts whole rows only, and at least one, since ItemRect divides by the result. A client
    // height of 97 with rows of 16 gives 6.
    return std::max(ClientHeight() / std::max(ItemHeight(), 1), 1);
}

int TCustomListBox::ColumnWidth() const
{
    return FColumns > 0 ? std::max(ClientWidth() / FColumns, 1) : ClientWidth();
}

// Where there is no item the result is -1 if existing is set and the item count otherwise, which
// suits a caller that wants a place to insert at the end.
int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const
{
    int count = Count();
    TRect client = ClientRect();
    if (pos.x < client.left || pos.y < client.top || pos.x >= client.right || pos.y >= client.bottom)
        return existing ? -1 : count;
    int row = pos.y / std::max(ItemHeight(), 1);
    int index = FTopIndex + row;
    if (FColumns > 0) {
        int rows = RowsPerColumn();
        // With columns, the strip below the last whole row belongs to no item; counting it would
        // give an item from the next column.
        if (row >= rows)
            return existing ? -1 : count;
        // With 6 rows of 16 and columns 60 wide, the point (70, 20) is in column 1, row 1, which
        // gives item 7 when the top index is 0.
        index = FTopIndex + (pos.x / ColumnWidth()) * rows + row;
    }
    if (index >= count)
        return existing ? -1 : count;
    return index;
}

TRect TCustomListBox::ItemRect(int index) const
{
    int h = ItemHeight();
    int offset = index - FTopIndex;
    if (FColumns > 0) {
        int rows = RowsPerColumn();
        // The reverse of ItemAtPos: offset 7 with 6 rows is column 1, row 1. Items before the top
        // index are handled apart, as C++ division rounds towards zero and would put them in
        // column 0; they land left of the client area instead.
        int column = offset >= 0 ? offset / rows : -1;
        int row = offset >= 0 ? offset % rows : offset;
        int w = ColumnWidth();
        return Bounds(column * w, row * h, w, h);
    }
    return Bounds(0, offset * h, ClientWidth(), h);
}

void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    TCanvas* canvas = Canvas();
    // Owner drawing needs both a style other than lbStandard and a handler; otherwise the standard
    // drawing below is used. Either way Paint has already set the font and brush for this item.
    if (FStyle != lbStandard && OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    canvas->FillRect(rect);
    PrepareText(canvas, canvas->Font()->Color());
    TRect text = Rect(rect.left + 2, rect.top, rect.right, rect.bottom);
    DrawControlText(canvas, text, FItems->Strings(index), taLeftJustify, tlCenter, false, false);
}

void TCustomListBox::Paint()
{
    TCanvas* canvas = Canvas();
    TRect client = ClientRect();
    FillWith(canvas, client, Color());
    int count = Count();
    for (int i = FTopIndex; i < count; ++i) {
        TRect r = ItemRect(i);
        // In a single column the first row below the client area ends the loop. With columns a low
        // row may be followed by one at the top of the next, so only the right edge ends it.
        if (r.top >= client.bottom && FColumns == 0)
            break;
        if (r.left >= client.right)
            break;
        TOwnerDrawState state;
        bool selected = FSelected[static_cast<size_t>(i)];
        if (selected)
            state.Include(odSelected);
        if (i == FItemIndex && Focused())
            state.Include(odFocused);
        if (!Enabled())
            state.Include(odDisabled);
        // Font and brush are set anew for each item, because the highlight colour or an OnDrawItem
        // handler may have changed them for the one before.
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(selected ? clHighlight : Color());
        if (selected)
            canvas->Font()->SetColor(clHighlightText);
        DrawItem(i, r, state);
    }
}

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        int index = ItemAtPos(TPoint{x, y}, true);
        if (index >= 0) {
            if (!FMultiSelect) {
                SetItemIndex(index);
            } else if (FExtendedSelect && shift.Contains(ssShift) && FAnchor >= 0) {
                // Marks everything between the anchor and the clicked item. The anchor stays put,
                // so with an anchor of 2, Shift-clicking 5 marks 2 to 5, and Shift-clicking 0
                // after that marks 0 to 2.
                std::fill(FSelected.begin(), FSelected.end(), false);
                for (int i = std::min(FAnchor, index); i <= std::max(FAnchor, index); ++i)
                    FSelected[static_cast<size_t>(i)] = true;
                FItemIndex = index;
            } else if (!FExtendedSelect || shift.Contains(ssCtrl)) {
                // Without ExtendedSelect each click toggles one item; with it that takes Ctrl. The
                // item becomes the anchor for a later Shift-click even when it was just switched
                // off.
                FSelected[static_cast<size_t>(index)] = !FSelected[static_cast<size_t>(index)];
                FItemIndex = index;
                FAnchor = index;
            } else if (!(FSelected[static_cast<size_t>(index)] && DragMode() == dmAutomatic)) {
                // A press on a selected item of a dragging list keeps the selection for the drag.
                std::fill(FSelected.begin(), FSelected.end(), false);
                FSelected[static_cast<size_t>(index)] = true;
                FItemIndex = index;
                FAnchor = index;
            }
            Invalidate();
            if (OnChange)
                OnChange(this);
        }
    }
    // The inherited call comes last, so whatever it runs finds the new selection in place.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomListBox::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    int count = Count();
    // Leaves the key unused, and keeps count - 1 below from becoming an index of -1.
    if (count == 0)
        return;
    int index = FItemIndex;
    // With no current item the index is -1, and both Up and Down lead to item 0.
    switch (key) {
    case VK_UP: index = std::max(index - 1, 0); break;
    case VK_DOWN: index = std::min(index + 1, count - 1); break;
    case VK_HOME: index = 0; break;
    case VK_END: index = count - 1; break;
    default: return;
    }
    key = 0;
    if (FMultiSelect) {
        std::fill(FSelected.begin(), FSelected.end(), false);
        FSelected[static_cast<size_t>(index)] = true;
        FItemIndex = index;
        Invalidate();
    } else {
        SetItemIndex(index);
    }
    if (OnChange)
        OnChange(this);
}

TClass TListBox::StaticClass() { return DefineClass<TListBox, TCustomListBox>(u"TListBox"); }

// --- TComboBox ------------------------------------------------------------------------------------

TClass TComboBox::StaticClass()
{
    return DefineClass<TComboBox, TCustomControl>(u"TComboBox", [](TPropertyBuilder<TComboBox>& p) {
        p.Strings(u"Items", &TComboBox::Items);
        p.Integer(u"ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
        p.Integer(u"DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
        p.Boolean(u"Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
        p.Event(u"OnChange", &TComboBox::OnChange);
        p.Event(u"OnDropDown", &TComboBox::OnDropDown);
        p.Event(u"OnDrawItem", &TComboBox::OnDrawItem);
    });
}

TComboBox::TComboBox(TComponent* owner) : TCustomControl(owner), FItems(std::make_unique<TStringList>())
{
    FControlStyle.Exclude(csSetCaption);
    SetBounds(0, 0, 145, 25);
    SetTabStop(true);
    SetParentColor(false);
    FItems->SetOnChange([this](TStrings&) {
        // Only the index is dropped when it falls past the end; the text shown stays until
        // SetItemIndex runs.
        if (FItemIndex >= FItems->Count())
            FItemIndex = -1;
        Invalidate();
    });
}

TComboBox::~TComboBox() { FItems->SetOnChange(nullptr); }

void TComboBox::SetItems(TStrings* value)
{
    if (value)
        FItems->Assign(*value);
}

void TComboBox::SetItemIndex(int value)
{
    if (value < -1 || value >= FItems->Count())
        value = -1;
    FItemIndex = value;
    // The text follows the item, and -1 empties it. OnChange is left to SelectItem, so a change of
    // index by the program does not run it.
    SetText(value >= 0 ? FItems->Strings(value) : String());
    Invalidate();
}

void TComboBox::SetSorted(bool value)
{
    FSorted = value;
    FItems->SetSorted(value);
}

int TComboBox::ItemHeight() const
{
    if (FItemHeight > 0)
        return FItemHeight;
    int h = Font()->Height();
    return (h < 0 ? -h : h) + 3;
}

void TComboBox::Clear()
{
    FItems->Clear();
    // The list's callback resets the index but not the text, so this call is needed to empty the
    // box.
    SetItemIndex(-1);
}

// The path for a choice by the user, from the drop-down list or the arrow keys. The index and text
// are set before OnChange and then Click run.
void TComboBox::SelectItem(int index)
{
    SetItemIndex(index);
    if (OnChange)
        OnChange(this);
    Click();
}

void TComboBox::SetDroppedDown(bool value)
{
    if (FDroppedDown == value)
        return;
    // The flag is set before the list is closed or OnDropDown runs, so a nested call with the same
    // value returns at once.
    FDroppedDown = value;
    if (!value) {
        if (auto* list = ParamToComponentOf<TPopupList>(FDropList))
            list->Close();
        FDropList = 0;
        return;
    }
    // Runs before the items are counted and copied, so a handler can fill the list at the last
    // moment.
    if (OnDropDown)
        OnDropDown(this);
    if (!CurrentDisplay().Interactive() || FItems->Count() == 0)
        return;
    std::vector<TPopupItem> items;
    for (int i = 0; i < FItems->Count(); ++i)
        items.push_back(TPopupItem{FItems->Strings(i)});
    // The list belongs to the application and may outlive this box. Its callbacks therefore hold a
    // reference that is looked up on each call and do nothing once the box is gone.
    const LPARAM self = ComponentToParam(this);
    auto* list = new TPopupList(
        items, ItemHeight() + 2, FItemIndex,
        [self](int index) {
            if (auto* box = ParamToComponentOf<TComboBox>(self))
                box->SelectItem(index);
        },
        [self] {
            if (auto* box = ParamToComponentOf<TComboBox>(self)) {
                box->FDroppedDown = false;
                box->FDropList = 0;
            }
        });
    list->Font()->Assign(Font());
    // Stored as a reference too, so a later SetDroppedDown(false) finds no list, rather than a
    // dead pointer, if it has already been freed.
    FDropList = ComponentToParam(list);
    list->Popup(ClientToScreen(TPoint{0, Height()}), Width());
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button == mbLeft)
        SetDroppedDown(!FDroppedDown);
}

void TComboBox::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    int count = FItems->Count();
    if (count == 0)
        return;
    // The arrows change the selection without opening the list. At either end the same item is
    // selected again, and OnChange still runs.
    if (key == VK_DOWN) {
        SelectItem(std::min(FItemIndex + 1, count - 1));
        key = 0;
    } else if (key == VK_UP) {
        SelectItem(std::max(FItemIndex - 1, 0));
        key = 0;
    }
}

void TComboBox::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    DrawSunkenBox(canvas, r, Enabled() ? Color() : clBtnFace);
    TRect inner = Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
    TRect button = Rect(inner.right - 17, inner.top, inner.right, inner.bottom);
    DrawButtonFace(canvas, button, false);
    // The arrow of the drop-down button.
    int cx = (button.left + button.right) / 2;
    int cy = (button.top + button.bottom) / 2;
    // Four rows, each one pixel high and 7, 5, 3 and 1 wide, form a triangle pointing down around
    // cx.
    for (int i = 0; i < 4; ++i)
        FillWith(canvas, Rect(cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i), clBtnText);
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    PrepareText(canvas, Enabled() ? Font()->Color() : clGrayText);
    TRect text = Rect(inner.left + 2, inner.top, button.left - 1, inner.bottom);
    DrawControlText(canvas, text, Text(), taLeftJustify, tlCenter, false, false);
}
