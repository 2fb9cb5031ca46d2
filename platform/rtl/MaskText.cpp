/*
 * Lays a value out for display under an edit mask, adding the mask's literals and filling missing
 * positions with blanks. Each mask character is classified on its own by looking at its neighbours
 * and its distance from the end, and the other routines build on that classification. The mask's
 * save field then picks the path: a value stored with its literals is split at them and padded
 * stretch by stretch, and one stored without them has them inserted. Directives and the trailing
 * fields take no room in the result, and the value's characters are not checked against the mask's
 * character classes.
 */
#include "platform/rtl/MaskText.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr WideChar FieldSeparator = u';';
constexpr WideChar LiteralDirective = u'\\';
constexpr WideChar ReverseDirective = u'!';
constexpr WideChar NoSave = u'0';
constexpr WideChar DefaultBlank = u'_';

// A character the mask shows in place of the one it names.
WideChar LiteralToChar(WideChar c, const TFormatSettings& fs)
{
    switch (c) {
    case u':':
        return fs.TimeSeparator;
    case u'/':
        return fs.DateSeparator;
    case u'_':
        return u' ';
    default:
        return c;
    }
}

bool IsLiteral(TMaskCharType type)
{
    return type == TMaskCharType::Literal || type == TMaskCharType::IntlLiteral;
}

// An escaped '!' is classified as a literal, so it does not reverse the mask.
bool IsReversed(StringView editMask)
{
    for (int i = 1; i <= static_cast<int>(editMask.size()); ++i)
        if (editMask[static_cast<size_t>(i - 1)] == ReverseDirective &&
            MaskGetCharType(editMask, i) == TMaskCharType::Directive)
            return true;
    return false;
}

// Value without the literals: the mask's literals go between its characters.
String InsertLiterals(StringView editMask, StringView value, WideChar blank, const TFormatSettings& fs)
{
    String result(value);
    const int length = static_cast<int>(editMask.size());
    if (!IsReversed(editMask)) {
        // offset is the place in result that matches the current mask position. It never passes
        // the end, because a missing character is appended first, so the insertions stay in range.
        // With "000-0000;0;_" the value "1234567" becomes "123-4567"; characters beyond the mask
        // stay at the end.
        size_t offset = 0;
        for (int i = 1; i <= length; ++i) {
            const TMaskCharType type = MaskGetCharType(editMask, i);
            if (IsLiteral(type)) {
                result.insert(result.begin() + static_cast<std::ptrdiff_t>(offset),
                              LiteralToChar(editMask[static_cast<size_t>(i - 1)], fs));
                ++offset;
            } else if (type == TMaskCharType::Mask || type == TMaskCharType::MaskOpt) {
                if (offset >= result.size())
                    result += blank;
                ++offset;
            }
        }
        return result;
    }
    // From the end: unfilled positions become leading blanks.
    size_t remaining = result.size();
    for (int i = length; i >= 1; --i) {
        const TMaskCharType type = MaskGetCharType(editMask, i);
        if (IsLiteral(type)) {
            result.insert(result.begin() + static_cast<std::ptrdiff_t>(remaining),
                          LiteralToChar(editMask[static_cast<size_t>(i - 1)], fs));
        } else if (type == TMaskCharType::Mask || type == TMaskCharType::MaskOpt) {
            if (remaining == 0)
                result.insert(result.begin(), blank);
            else
                --remaining;
        }
    }
    return result;
}

// Value with the literals: each stretch between them is padded to its width.
String PadStretches(StringView editMask, StringView value, WideChar blank, const TFormatSettings& fs)
{
    const bool reversed = IsReversed(editMask);
    String result;
    size_t pos = 0;
    size_t width = 0;
    // Closes the stretch of width positions gathered since the last literal; a null literal marks
    // the end of the mask. With "99/99/00;1;_" and default separators, "1/2/95" becomes "1 /2
    // /95", and with a leading '!' it becomes " 1/ 2/95".
    auto takeStretch = [&](const WideChar* literal) {
        size_t end = pos;
        if (literal) {
            // The value's own literal closes the stretch when it sits within its width.
            const size_t limit = std::min(value.size(), pos + width);
            size_t found = pos;
            while (found < limit && value[found] != *literal)
                ++found;
            // Without the literal in reach, the stretch takes its full width, so a value lacking
            // that literal is still divided by position.
            end = found < value.size() && value[found] == *literal ? found : std::min(value.size(), pos + width);
        } else {
            // The last stretch takes everything left, even beyond its width, so no surplus text is
            // dropped.
            end = value.size();
        }
        String segment(value.substr(pos, end - pos));
        if (segment.size() < width) {
            const String padding(width - segment.size(), blank);
            segment = reversed ? padding + segment : segment + padding;
        }
        result += segment;
        pos = end;
        if (literal) {
            result += *literal;
            // The value's own literal is skipped, since the mask's has just been written;
            // otherwise it would appear twice.
            if (pos < value.size() && value[pos] == *literal)
                ++pos;
        }
        width = 0;
    };
    const int length = static_cast<int>(editMask.size());
    for (int i = 1; i <= length; ++i) {
        const TMaskCharType type = MaskGetCharType(editMask, i);
        if (IsLiteral(type)) {
            const WideChar literal = LiteralToChar(editMask[static_cast<size_t>(i - 1)], fs);
            takeStretch(&literal);
        } else if (type == TMaskCharType::Mask || type == TMaskCharType::MaskOpt) {
            ++width;
        }
    }
    takeStretch(nullptr);
    return result;
}

}  // namespace

// Offsets count from 1, and one outside the mask gives None, so callers may probe near the ends
// freely. The escape test comes before the field tests, which keeps an escaped ';' near the end a
// literal.
TMaskCharType MaskGetCharType(StringView editMask, int offset)
{
    const int length = static_cast<int>(editMask.size());
    if (offset < 1 || offset > length)
        return TMaskCharType::None;
    auto at = [&](int i) { return editMask[static_cast<size_t>(i - 1)]; };
    const WideChar c = at(offset);
    // A backslash that is itself escaped does not escape what follows: in a mask of two
    // backslashes and a 0, the second backslash is a literal and the 0 is a mask position.
    const bool escapedPrevious = offset > 2 && at(offset - 2) == LiteralDirective;
    if (offset > 1 && at(offset - 1) == LiteralDirective && !escapedPrevious)
        return TMaskCharType::Literal;
    // The save and blank fields live in the last four characters.
    const bool inFieldZone = length >= 4 && offset > length - 4;
    // A ';' further from the end falls through to the switch and is an ordinary literal.
    if (c == FieldSeparator && inFieldZone)
        return TMaskCharType::FieldSeparator;
    if (inFieldZone && offset > 1 && at(offset - 1) == FieldSeparator && !escapedPrevious)
        return TMaskCharType::Field;
    switch (c) {
    case u':':
    case u'/':
        return TMaskCharType::IntlLiteral;
    case u'!':
    case u'>':
    case u'<':
    case u'\\':
        return TMaskCharType::Directive;
    case u'l':
    case u'a':
    case u'c':
    case u'9':
    case u'#':
        return TMaskCharType::MaskOpt;
    case u'L':
    case u'A':
    case u'C':
    case u'0':
        return TMaskCharType::Mask;
    default:
        return TMaskCharType::Literal;
    }
}

// Tells whether the value is stored with its literals; that is the answer unless a save field of
// '0' says otherwise.
bool MaskGetMaskSave(StringView editMask)
{
    const int length = static_cast<int>(editMask.size());
    if (length < 4)
        return true;
    int last = -1;
    int first = -1;
    for (int i = length; i >= 1 && i >= length - 4 && first < 0; --i) {
        if (MaskGetCharType(editMask, i) == TMaskCharType::FieldSeparator) {
            if (last < 0)
                last = i;
            else
                first = i;
        }
    }
    // A lone separator introduces the save field, not the blank: "0000;0" gives false.
    if (first < 0)
        first = last;
    // first counts from 1, so used as an index from 0 it names the character after the separator.
    // A separator that ends the mask has none, hence the test against length.
    if (first > 0 && first != length)
        return editMask[static_cast<size_t>(first)] != NoSave;
    return true;
}

WideChar MaskGetMaskBlank(StringView editMask)
{
    const int length = static_cast<int>(editMask.size());
    // A blank field counts only together with a save field before it.
    if (length >= 4 && MaskGetCharType(editMask, length - 1) == TMaskCharType::FieldSeparator &&
        (MaskGetCharType(editMask, length - 2) == TMaskCharType::FieldSeparator ||
         MaskGetCharType(editMask, length - 3) == TMaskCharType::FieldSeparator))
        return editMask[static_cast<size_t>(length - 1)];
    return DefaultBlank;
}

String FormatMaskText(StringView editMask, StringView value)
{
    return FormatMaskText(editMask, value, FormatSettings());
}

String FormatMaskText(StringView editMask, StringView value, const TFormatSettings& settings)
{
    // Unfilled positions show as spaces, whatever the mask's blank character:
    // the blank is for editing, not for display.
    if (MaskGetMaskSave(editMask))
        return PadStretches(editMask, value, u' ', settings);
    return InsertLiterals(editMask, value, u' ', settings);
}
