/*
 * Splits text into paragraphs at its line breaks and cuts each paragraph into visual lines,
 * measuring characters with the font selected into a device context. WrapText finds a paragraph
 * and the start of the next one; WrapParagraph gives BreakLine one callback that measures and one
 * that tests the width, then appends the resulting lines. The advance table lives for a single
 * WrapText call, so cached widths cannot outlast the font they came from. TWordWrapper runs the
 * same code on a context and font of its own.
 */
#include "platform/textctl/WordWrap.h"

#include <unordered_map>

#include "platform/gdi/Gdi.h"
#include "platform/textctl/LineBreaking.h"

namespace {

bool IsBreak(WideChar c) { return c == u'\r' || c == u'\n'; }

// Advances of the characters met, asked of the device once each.
class TAdvanceTable {
public:
    explicit TAdvanceTable(HDC dc) : FDC(dc) {}

    // The advance of the character (or surrogate pair) at index; count is how
    // many units it takes.
    int Advance(StringView text, size_t index, size_t& count)
    {
        count = 1;
        // Pairs are measured at each call, because the cache is keyed by a single unit.
        if (IsHighSurrogate(text[index]) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
            count = 2;
            SIZE size;
            GetTextExtentPoint32W(FDC, reinterpret_cast<LPCWSTR>(text.data() + index), 2, &size);
            return size.cx;
        }
        WideChar c = text[index];
        auto found = FWidths.find(c);
        if (found != FWidths.end())
            return found->second;
        SIZE size;
        GetTextExtentPoint32W(FDC, reinterpret_cast<LPCWSTR>(&c), 1, &size);
        FWidths.emplace(c, size.cx);
        return size.cx;
    }

private:
    HDC FDC;
    std::unordered_map<WideChar, int> FWidths;
};

int DefaultTabInterval(HDC dc)
{
    TEXTMETRICW metrics;
    if (!GetTextMetricsW(dc, &metrics) || metrics.tmAveCharWidth <= 0)
        return 64;
    // An average width of 7 gives stops 56 pixels apart. Both results are above zero, which the
    // tab division in WrapParagraph needs.
    return 8 * metrics.tmAveCharWidth;
}

void WrapParagraph(StringView text, size_t begin, size_t end, size_t next, const TWrapSettings& settings,
                   int tabInterval, TAdvanceTable& advances, std::vector<TVisualLine>& lines)
{
    auto emit = [&](size_t start, size_t stop, bool last) {
        lines.push_back(TVisualLine{static_cast<int>(start), static_cast<int>(stop - start),
                                    static_cast<int>(last ? next : stop), last});
    };
    auto advance = [&](size_t i, int x) {
        if (text[i] == u'\t')
            return tabInterval * (x / tabInterval + 1) - x;
        size_t count = 1;
        int width = advances.Advance(text, i, count);
        // A surrogate pair's width goes with its first unit.
        return count == 2 || !IsLowSurrogate(text[i]) ? width : 0;
    };
    auto fits = [&](int x) { return !settings.WordWrap || x <= settings.Width; };
    if (begin == end) {
        emit(begin, end, true);
        return;
    }
    size_t pos = begin;
    while (pos < end) {
        size_t stop = BreakLine(text, pos, end, 0, advance, fits);
        emit(pos, stop, stop >= end);
        pos = stop;
    }
}

}  // namespace

std::vector<TVisualLine> WrapText(HDC dc, StringView text, const TWrapSettings& settings)
{
    std::vector<TVisualLine> lines;
    TAdvanceTable advances(dc);
    int tabInterval = settings.TabInterval > 0 ? settings.TabInterval : DefaultTabInterval(dc);
    size_t n = text.size();
    size_t start = 0;
    while (start < n) {
        size_t end = start;
        while (end < n && !IsBreak(text[end]))
            ++end;
        size_t next = end;
        if (next < n && text[next] == u'\r')
            ++next;
        // In "abc" CR LF "def" end is 3 and next becomes 5, so the pair closes one paragraph.
        if (next < n && text[next] == u'\n' && (next == end || text[end] == u'\r'))
            ++next;
        WrapParagraph(text, start, end, next, settings, tabInterval, advances, lines);
        start = next;
    }
    return lines;
}

TWordWrapper::TWordWrapper() : FDC(CreateCompatibleDC(nullptr)) { SetFont(LOGFONTW{}); }

TWordWrapper::~TWordWrapper()
{
    // The first font goes back into the context so that FFont is no longer selected when it is
    // deleted.
    if (FOldFont)
        SelectObject(FDC, FOldFont);
    if (FFont)
        DeleteObject(FFont);
    DeleteDC(FDC);
}

void TWordWrapper::SetFont(const LOGFONTW& font)
{
    HFONT next = CreateFontIndirectW(&font);
    HGDIOBJ previous = SelectObject(FDC, next);
    if (!FOldFont)
        FOldFont = previous;
    // The old font is deleted only now that the new one has replaced it in the context.
    if (FFont)
        DeleteObject(FFont);
    FFont = next;
}

std::vector<TVisualLine> TWordWrapper::Wrap(StringView text) const { return WrapText(FDC, text, FSettings); }

int TWordWrapper::LineHeight() const
{
    TEXTMETRICW metrics;
    return GetTextMetricsW(FDC, &metrics) ? metrics.tmHeight : 0;
}
