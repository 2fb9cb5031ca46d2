/*
 * An edit control that keeps its text in a list of visual lines and lays them out again when the
 * font, width, wrapping or tab interval changes. Those changes meet in Rewrap, which brings the
 * wrapper up to date before it asks the lines for a new layout. Paint then draws the lines from
 * the top down and expands the tabs itself.
 */
#include "platform/textctl/WordWrapMemo.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"

TClass TWordWrapMemo::StaticClass()
{
    return DefineClass<TWordWrapMemo, TCustomEdit>(u"TWordWrapMemo", [](TPropertyBuilder<TWordWrapMemo>& p) {
        p.Strings(u"Lines", &TWordWrapMemo::Lines);
        p.Boolean(u"WordWrap", &TWordWrapMemo::WordWrap, &TWordWrapMemo::SetWordWrap).Default(true);
    });
}

// FWrapper is declared before FLines, so it is complete when the lines are made over it.
TWordWrapMemo::TWordWrapMemo(TComponent* owner) : TCustomEdit(owner), FLines(std::make_unique<TMemoLines>(FWrapper))
{
    SetBounds(0, 0, 185, 89);
    Rewrap();
}

TWordWrapMemo::~TWordWrapMemo() = default;

void TWordWrapMemo::SetLines(TStrings* value)
{
    if (value)
        SetText(value->Text());
}

void TWordWrapMemo::SetWordWrap(bool value)
{
    FWrapper.Settings().WordWrap = value;
    Rewrap();
}

void TWordWrapMemo::SetTabInterval(int value)
{
    FWrapper.Settings().TabInterval = std::max(value, 0);
    Rewrap();
}

String TWordWrapMemo::GetText() const { return FLines ? FLines->TextBuffer() : String(); }

void TWordWrapMemo::SetText(const String& value)
{
    // Setting equal text stops here, without a repaint or a CM_TEXTCHANGED.
    if (!FLines || value == FLines->TextBuffer())
        return;
    FLines->SetTextBuffer(value);
    Invalidate();
    Perform(CM_TEXTCHANGED);
}

void TWordWrapMemo::SetBounds(int left, int top, int width, int height)
{
    TCustomEdit::SetBounds(left, top, width, height);
    Rewrap();
}

void TWordWrapMemo::Dispatch(TMessage& message)
{
    TCustomEdit::Dispatch(message);
    if (message.Msg == CM_FONTCHANGED)
        Rewrap();
}

void TWordWrapMemo::Rewrap()
{
    if (!FLines)
        return;  // still being made
    FWrapper.SetFont(Font()->LogFont());
    // A border takes two pixels on each side.
    int frame = BorderStyle() == bsNone ? 0 : 4;
    // A bordered control with a client width of 185 leaves 181 for text; one narrower than its
    // border gets 0.
    FWrapper.Settings().Width = std::max(ClientWidth() - frame, 0);
    FLines->Relayout();
}

void TWordWrapMemo::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsClear);
    // At least 1, so that y advances even when the wrapper cannot get metrics and returns 0.
    int lineHeight = std::max(FWrapper.LineHeight(), 1);
    int tab = FWrapper.Settings().TabInterval > 0 ? FWrapper.Settings().TabInterval
                                                  : 8 * std::max(canvas->TextWidth(u"x"), 1);
    int y = r.top;
    for (int i = 0; i < FLines->Count() && y < r.bottom; ++i, y += lineHeight) {
        String line = FLines->Strings(i);
        int x = r.left;
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find(u'\t', start);
            String part = line.substr(start, end == String::npos ? String::npos : end - start);
            canvas->TextOut(x, y, part);
            if (end == String::npos)
                break;
            x += canvas->TextWidth(part);
            // Stops count from the left edge: with a tab of 56, a piece ending 60 pixels in
            // continues at 56 * 2 = 112.
            x = tab * ((x - r.left) / tab + 1) + r.left;
            start = end + 1;
        }
    }
}
