// The one rule both edit controls break lines by: a line takes characters
// while they fit; it breaks after the last blank that fits, blanks that do
// not fit hang on the line they end, and a word wider than the line breaks
// at its last character that fits (never inside a surrogate pair, and never
// before the line's first character).
#pragma once

#include <cstddef>

#include "platform/rtl/Strings.h"

inline bool IsLineBlank(WideChar c) { return c == u' ' || c == u'\t'; }
inline bool IsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Where the line that starts at pos, at x, ends (before limit). advance(i, x)
// answers the width of character i placed at x; fits(x) whether a line may
// reach x. A forced break character (when not 0) ends the line after itself.
template <typename Advance, typename Fits>
size_t BreakLine(StringView text, size_t pos, size_t limit, int x, Advance advance, Fits fits, WideChar forced = 0)
{
    size_t i = pos;
    while (i < limit) {
        if (forced != 0 && text[i] == forced)
            return i + 1;
        int width = advance(i, x);
        if (!fits(x + width))
            break;
        x += width;
        ++i;
    }
    if (i >= limit)
        return limit;
    if (IsLineBlank(text[i])) {
        while (i < limit && IsLineBlank(text[i]))
            ++i;
        return i;
    }
    size_t blank = i;
    while (blank > pos && !IsLineBlank(text[blank - 1]))
        --blank;
    if (blank > pos)
        return blank;
    if (i > pos + 1 && IsLowSurrogate(text[i]))
        return i - 1;
    if (i > pos)
        return i;
    bool pair = IsHighSurrogate(text[pos]) && pos + 1 < limit && IsLowSurrogate(text[pos + 1]);
    return pos + (pair ? 2 : 1);
}
