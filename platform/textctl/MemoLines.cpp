/*
 * Holds the text as one string and derives the visual lines from it, so an edit through the list
 * becomes an edit of FText at offsets taken from FLines. Those offsets fit one state of the text:
 * the editing methods finish with a new wrap, and Clear empties both together.
 */
#include "platform/textctl/MemoLines.h"

#include "platform/rtl/Exceptions.h"

TMemoLines::TMemoLines(const TWordWrapper& wrapper) : FWrapper(wrapper) {}

void TMemoLines::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

String TMemoLines::Get(int index) const
{
    CheckIndex(index);
    const TVisualLine& line = FLines[static_cast<size_t>(index)];
    return FText.substr(static_cast<size_t>(line.Start), static_cast<size_t>(line.Length));
}

// The break after the line, hard or soft, stays, as Length leaves it out.
void TMemoLines::Put(int index, const String& s)
{
    CheckIndex(index);
    const TVisualLine& line = FLines[static_cast<size_t>(index)];
    FText.replace(static_cast<size_t>(line.Start), static_cast<size_t>(line.Length), s);
    Relayout();
}

void TMemoLines::Insert(int index, const String& s)
{
    if (index < 0 || index > GetCount())
        throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
    // The text goes in at the line's start, so inserting at a soft-wrapped line splits its
    // paragraph there.
    if (index < GetCount()) {
        FText.insert(static_cast<size_t>(FLines[static_cast<size_t>(index)].Start), s + String(sLineBreak));
    } else {
        // After the last line: a text that does not end with a break gets one first.
        if (!FText.empty() && FText.back() != u'\r' && FText.back() != u'\n')
            FText += sLineBreak;
        FText += s;
        FText += sLineBreak;
    }
    Relayout();
}

// Erasing up to NextStart instead of by Length is what takes the break along.
void TMemoLines::Delete(int index)
{
    CheckIndex(index);
    const TVisualLine& line = FLines[static_cast<size_t>(index)];
    FText.erase(static_cast<size_t>(line.Start), static_cast<size_t>(line.NextStart - line.Start));
    Relayout();
}

void TMemoLines::Clear()
{
    FText.clear();
    FLines.clear();
}

void TMemoLines::SetTextBuffer(StringView text)
{
    FText = String(text);
    Relayout();
}

void TMemoLines::Relayout() { FLines = FWrapper.Wrap(FText); }

String TMemoLines::GetTextStr() const { return FText; }

void TMemoLines::SetTextStr(StringView text) { SetTextBuffer(text); }
