/*
 * Limits typing to what an edit mask allows and lays the value out in that mask. InputPositions
 * reduces the mask to the characters that take input; SetEditMask derives the maximum length from
 * them, and AcceptChar checks a typed character against the one at its position. With an empty
 * mask, any character is accepted and EditText equals Text.
 */
#include "platform/controls/Mask.h"

#include "platform/classes/ClassDef.h"
#include "platform/rtl/MaskText.h"

TClass TMaskEdit::StaticClass()
{
    return DefineClass<TMaskEdit, TCustomEdit>(u"TMaskEdit", [](TPropertyBuilder<TMaskEdit>& p) {
        p.Str(u"EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
    });
}

TMaskEdit::TMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

String TMaskEdit::InputPositions() const
{
    String positions;
    int length = static_cast<int>(FEditMask.size());
    // The mask routine is given positions from 1, while the string is indexed from 0. Literals are
    // skipped and the first field separator ends the scan, so "999999;0" gives six 9s.
    for (int i = 1; i <= length; ++i) {
        TMaskCharType type = MaskGetCharType(FEditMask, i);
        if (type == TMaskCharType::Field || type == TMaskCharType::FieldSeparator || type == TMaskCharType::None)
            break;
        if (type == TMaskCharType::Mask || type == TMaskCharType::MaskOpt)
            positions += FEditMask[static_cast<size_t>(i - 1)];
    }
    return positions;
}

void TMaskEdit::SetEditMask(const String& value)
{
    FEditMask = value;
    if (!value.empty())
        SetMaxLength(static_cast<int>(InputPositions().size()));
    Invalidate();
}

String TMaskEdit::EditText() const
{
    if (FEditMask.empty())
        return Text();
    return FormatMaskText(FEditMask, Text());
}

bool TMaskEdit::AcceptChar(WideChar ch, int position) const
{
    if (FEditMask.empty())
        return true;
    // The position counts input positions from 0, not characters of the layout, so literals do not
    // shift it.
    String positions = InputPositions();
    if (position < 0 || position >= static_cast<int>(positions.size()))
        return false;
    bool digit = ch >= u'0' && ch <= u'9';
    // Every character above 0x7F counts as a letter, so accented and non-Latin letters pass an L
    // or A position.
    bool letter = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch > 0x7F;
    switch (positions[static_cast<size_t>(position)]) {
    case u'0':
    case u'9': return digit;
    case u'#': return digit || ch == u'+' || ch == u'-';
    case u'L':
    case u'l': return letter;
    case u'A':
    case u'a': return letter || digit;
    default: return true;
    }
}
