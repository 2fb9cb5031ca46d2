/*
 * Lays out a stretch of the document into lines and draws them. FormatRange breaks paragraphs into
 * lines with widths measured on the target device, stacks them down the rectangle until it is
 * full, and hands the placed lines to Draw, which may work at another resolution. Both take fonts
 * from FFonts, a cache keyed by look and resolution that fills on demand and lives until
 * ClearFormatCache. Horizontal positions are target pixels, vertical ones twips. The return value
 * is the character position where the next call should go on.
 */
#include "platform/textctl/RichTextEngine.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/rtl/Numbers.h"
#include "platform/textctl/LineBreaking.h"

namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kDefaultTabTwips = 720;
constexpr WideChar kSoftHyphen = 0x00AD;

// Characters that take a position but show nothing.
bool IsInvisible(WideChar c) { return c == u'\t' || c == kLineBreakChar || c == kSoftHyphen; }

// A handle counts as live when its state can be looked up; null is ruled out first.
bool IsLiveDC(HDC dc)
{
    GdiDCState state;
    return dc != nullptr && GdiGetDCState(dc, state);
}

// The fallback keeps the resolution positive, as later conversions divide by it.
int DeviceDpi(HDC dc, int index)
{
    int dpi = GetDeviceCaps(dc, index);
    return dpi > 0 ? dpi : 96;
}

LOGFONTW LogFontOf(const TRtfCharFormat& format, int dpi)
{
    LOGFONTW font{};
    // A half point is 1/144 inch, so 20 half points at 96 dpi give 20 * 96 / 144, rounded to 13.
    // The minus sign asks GDI for that character height rather than cell height.
    font.lfHeight = -MulDiv(format.SizeHalfPoints, dpi, 144);
    // A height of 0 would make GDI choose a default size, so a tiny font gets one pixel instead.
    if (font.lfHeight == 0)
        font.lfHeight = -1;
    font.lfWeight = format.Bold ? 700 : 400;
    font.lfItalic = format.Italic ? 1 : 0;
    font.lfUnderline = format.Underline ? 1 : 0;
    font.lfStrikeOut = format.StrikeOut ? 1 : 0;
    font.lfCharSet = format.Charset;
    // A long face name is cut to leave room for the terminator, which the zeroed structure already
    // supplies.
    size_t count = std::min<size_t>(format.FaceName.size(), LF_FACESIZE - 1);
    std::copy_n(format.FaceName.begin(), count, font.lfFaceName);
    return font;
}

}  // namespace

// One laid-out line: characters Begin to End of its paragraph, their left
// edges in target pixels from the rectangle's left (X has one more entry,
// the end), and the format of each.
struct TRichTextEngine::TLine {
    int Paragraph = 0;
    int Begin = 0;
    int End = 0;
    // A position in the whole document, where Begin and End count from the paragraph's start. It
    // lies past the paragraph mark when the line takes the mark in.
    int NextCp = 0;
    std::vector<int> X;
    std::vector<int> Run;  // run index per character
    int AscentPx = 0;
    int DescentPx = 0;
};

// Vertical edges are in the same twips as the rectangle passed to FormatRange, so Draw needs no
// further vertical offset.
struct TRichTextEngine::TPlacement {
    TLine Line;
    int BaselineTw = 0;
    int TopTw = 0;
    int BottomTw = 0;
};

TRichTextEngine::TRichTextEngine()
{
    // The default claims every attribute except highlight, since it has no background colour to
    // offer; Draw paints a box just where a format has that bit.
    FDefault.Mask = ~0u & ~TRtfCharFormat::cfHighlight;
    FDefault.FaceName = u"Arial";
    FDefault.SizeHalfPoints = 20;
}

TRichTextEngine::~TRichTextEngine() { ClearFormatCache(); }

void TRichTextEngine::Load(const void* data, size_t size)
{
    // The old text goes before reading starts, and a failed read is cleared again, so a half-read
    // document never remains.
    FDocument.Clear();
    try {
        ReadRichText(data, size, FDocument);
    } catch (...) {
        FDocument.Clear();
        throw;
    }
}

void TRichTextEngine::LoadPlainText(StringView text) { ReadPlainText(text, FDocument); }

void TRichTextEngine::Clear() { FDocument.Clear(); }

void TRichTextEngine::SetDefaultFormat(const TRtfCharFormat& format)
{
    FDefault = format;
    FDefault.Mask = ~0u & ~TRtfCharFormat::cfHighlight;
    // A size that is zero or negative cannot be shown, so it falls back to 10 points.
    if (FDefault.SizeHalfPoints <= 0)
        FDefault.SizeHalfPoints = 20;
}

int TRichTextEngine::TextLength(DWORD flags) const
{
    int length = FDocument.TextLength();
    // The plain length counts a mark as one character. There is one mark fewer than there are
    // paragraphs, so three paragraphs add 2. The other flags do not change the result.
    if (flags & GTL_USECRLF)
        length += static_cast<int>(FDocument.Paragraphs().size()) - 1;
    return length;
}

// References obtained from FontFor die here, so this must not run while a layout or a drawing is
// using them.
void TRichTextEngine::ClearFormatCache()
{
    for (auto& [key, font] : FFonts)
        DeleteObject(font.Font);
    FFonts.clear();
}

TRichTextEngine::TCachedFont& TRichTextEngine::FontFor(const TRtfCharFormat& format, int dpi)
{
    // Colour is no part of the key, because Draw sets it for each piece; the resolution is,
    // because it decides the pixel height. FormatRange holds pointers to several entries while
    // adding more, so the container must keep its entries in place.
    TFontKey key;
    key.Face = format.FaceName;
    key.SizeHalfPoints = format.SizeHalfPoints;
    key.Bold = format.Bold;
    key.Italic = format.Italic;
    key.Underline = format.Underline;
    key.StrikeOut = format.StrikeOut;
    key.Dpi = dpi;
    auto found = FFonts.find(key);
    if (found != FFonts.end())
        return found->second;
    LOGFONTW logFont = LogFontOf(format, dpi);
    TCachedFont& font = FFonts[key];
    font.Font = CreateFontIndirectW(&logFont);
    return font;
}

void TRichTextEngine::Measure(TCachedFont& font, HDC target, StringView text)
{
    // One selection per run measures everything the cache lacks.
    bool missing = !font.Measured;
    for (WideChar c : text)
        if (!font.Widths.contains(c)) {
            missing = true;
            break;
        }
    if (!missing)
        return;
    HGDIOBJ previous = SelectObject(target, font.Font);
    if (!font.Measured) {
        TEXTMETRICW metrics;
        if (GetTextMetricsW(target, &metrics)) {
            font.Ascent = metrics.tmAscent;
            font.Descent = metrics.tmDescent;
        }
        // Set even when the metrics could not be read, so the query is not repeated for this font.
        font.Measured = true;
    }
    for (WideChar c : text) {
        if (font.Widths.contains(c))
            continue;
        SIZE size;
        // A character that cannot be measured is stored with width 0, which keeps it from being
        // asked for again and lets Advance rely on finding an entry.
        if (!GetTextExtentPoint32W(target, reinterpret_cast<LPCWSTR>(&c), 1, &size))
            size.cx = 0;
        font.Widths.emplace(c, size.cx);
    }
    // The target belongs to the caller, so its own font goes back in.
    SelectObject(target, previous);
}

// FormatRange has measured whole runs beforehand, so this is normally a lookup; a lacking
// character is measured on its own.
int TRichTextEngine::Advance(TCachedFont& font, HDC target, WideChar c)
{
    auto found = font.Widths.find(c);
    if (found != font.Widths.end())
        return found->second;
    Measure(font, target, StringView(&c, 1));
    return font.Widths[c];
}

int TRichTextEngine::FormatRange(FORMATRANGE& range, bool render)
{
    const int length = FDocument.TextLength();
    // The range is forced into the text. With 10 characters, {3, -1} becomes 3 to 10, while {8, 5}
    // becomes the empty range 8 to 8.
    const int cpMin = std::clamp<int>(range.chrg.cpMin, 0, length);
    int cpMax = range.chrg.cpMax < 0 || range.chrg.cpMax > length ? length : range.chrg.cpMax;
    cpMax = std::max(cpMax, cpMin);
    HDC target = IsLiveDC(range.hdcTarget) ? range.hdcTarget : range.hdc;
    // With nothing to lay out or no usable device, the height used is reported as zero and the
    // position does not advance.
    if (!IsLiveDC(target) || (render && !IsLiveDC(range.hdc)) || cpMin >= cpMax) {
        range.rc.bottom = range.rc.top;
        return cpMin;
    }

    // Measuring is done in device pixels, whatever mapping the target is in.
    int savedTarget = 0;
    // savedTarget stays 0 when the mapping needs no change, which later tells that there is
    // nothing to restore.
    if (GetMapMode(target) != MM_TEXT) {
        savedTarget = SaveDC(target);
        SetMapMode(target, MM_TEXT);
    }
    const int dpiX = DeviceDpi(target, LOGPIXELSX);
    const int dpiY = DeviceDpi(target, LOGPIXELSY);
    auto toPxX = [&](int64_t twips) {
        // Indents are subtracted in 64 bits and clamped here, so extreme values cannot overflow
        // the conversion to int.
        return MulDiv(static_cast<int>(std::clamp<int64_t>(twips, -2000000000, 2000000000)), dpiX, kTwipsPerInch);
    };
    auto toTwY = [&](int px) { return MulDiv(px, kTwipsPerInch, dpiY); };
    const int64_t widthTw = static_cast<int64_t>(range.rc.right) - range.rc.left;

    const std::vector<TRtfParagraph>& paragraphs = FDocument.Paragraphs();
    const std::vector<int> starts = FDocument.ParagraphStarts();
    // Finds the last paragraph starting at or before cpMin. With starts 0, 6, 10 and cpMin 7, the
    // search stops at index 2, so p is 1 and offset 1; cpMin 6 also gives paragraph 1, with offset
    // 0.
    size_t p = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), cpMin) - starts.begin()) - 1;
    int offset = cpMin - starts[p];

    std::vector<TPlacement> placements;
    int64_t y = range.rc.top;
    int64_t lastLineBottom = y;
    int next = cpMin;
    bool full = false;

    while (next < cpMax && p < paragraphs.size() && !full) {
        const TRtfParagraph& paragraph = paragraphs[p];
        const TRtfParaFormat& pf = paragraph.Format;
        // A page break ends the range just when something is already placed. A call that begins at
        // this paragraph must lay it out, or it would return its own start again and again.
        if (paragraph.PageBreakBefore && offset == 0 && !placements.empty())
            break;
        const String text = paragraph.Text();
        const int paraLength = static_cast<int>(text.size());
        const int limit = std::min(paraLength, cpMax - starts[p]);
        const bool hasMark = p + 1 < paragraphs.size();

        std::vector<TCachedFont*> runFonts;
        // Gives each character the index of its run, so that breaking and measuring can find its
        // font from the position alone.
        std::vector<int> runOf(text.size());
        {
            size_t at = 0;
            for (size_t r = 0; r < paragraph.Runs.size(); ++r) {
                TCachedFont& font = FontFor(paragraph.Runs[r].Format.Over(FDefault), dpiY);
                Measure(font, target, paragraph.Runs[r].Text);
                runFonts.push_back(&font);
                std::fill_n(runOf.begin() + static_cast<std::ptrdiff_t>(at), paragraph.Runs[r].Text.size(),
                            static_cast<int>(r));
                at += paragraph.Runs[r].Text.size();
            }
        }
        TCachedFont& markFont = FontFor(paragraph.MarkFormat.Over(FDefault), dpiY);
        // Measuring empty text fetches just ascent and descent, which give an empty line its
        // height.
        Measure(markFont, target, StringView());

        // At least 1, so that the range 0 to rightPx - 1 used for the left edge is valid even when
        // the indents exceed the width.
        const int rightPx = std::max(toPxX(widthTw - pf.RightIndent), 1);
        const int tabDefaultPx = std::max(toPxX(kDefaultTabTwips), 1);
        // Takes the first listed stop beyond x, so the stops are expected in ascending order.
        // After them come multiples of the default: at 96 dpi that is 48 pixels, so x = 50 goes to
        // 96, and x = 48 also goes to 96. A tab therefore has a positive width.
        auto tabStop = [&](int x) {
            for (int stop : pf.TabStops) {
                int px = toPxX(stop);
                if (px > x)
                    return px;
            }
            return tabDefaultPx * (x / tabDefaultPx + 1);
        };
        auto advance = [&](size_t i, int x) {
            WideChar c = text[i];
            if (c == u'\t')
                return tabStop(x) - x;
            if (c == kLineBreakChar || c == kSoftHyphen)
                return 0;
            return Advance(*runFonts[static_cast<size_t>(runOf[i])], target, c);
        };

        int pos = offset;
        // The body runs at least once, so an empty paragraph, or a range starting right at a mark,
        // still produces a line.
        do {
            // Tested against the paragraph's start, not the call's: a paragraph continued from an
            // earlier range gets neither the first-line indent nor the space before again.
            const bool first = pos == 0;
            const int leftPx =
                std::clamp(toPxX(static_cast<int64_t>(pf.LeftIndent) + (first ? pf.FirstIndent : 0)), 0, rightPx - 1);
            auto fits = [&](int reach) { return reach <= rightPx; };
            const int stop = static_cast<int>(BreakLine(text, static_cast<size_t>(pos), static_cast<size_t>(limit),
                                                        leftPx, advance, fits, kLineBreakChar));
            const bool forced = stop > pos && text[static_cast<size_t>(stop - 1)] == kLineBreakChar;
            const bool endsParagraph = stop >= paraLength;

            TLine line;
            line.Paragraph = static_cast<int>(p);
            line.Begin = pos;
            line.End = stop;
            line.X.resize(static_cast<size_t>(stop - pos + 1));
            line.Run.resize(static_cast<size_t>(stop - pos));
            int x = leftPx;
            // Ends at the last character that is no blank, so blanks hanging past the margin do
            // not affect alignment.
            int visibleEnd = leftPx;
            int blanks = 0;
            for (int k = pos; k < stop; ++k) {
                line.X[static_cast<size_t>(k - pos)] = x;
                line.Run[static_cast<size_t>(k - pos)] = runOf[static_cast<size_t>(k)];
                // Starts from the same leftPx as BreakLine did, so tabs, whose width depends on x,
                // come out as wide as when the line was broken.
                x += advance(static_cast<size_t>(k), x);
                WideChar c = text[static_cast<size_t>(k)];
                if (!IsLineBlank(c) && c != kLineBreakChar)
                    visibleEnd = x;
                TCachedFont& font = *runFonts[static_cast<size_t>(runOf[static_cast<size_t>(k)])];
                line.AscentPx = std::max(line.AscentPx, font.Ascent);
                line.DescentPx = std::max(line.DescentPx, font.Descent);
            }
            line.X.back() = x;
            if (stop == pos) {
                line.AscentPx = markFont.Ascent;
                line.DescentPx = markFont.Descent;
            }

            // Alignment moves the whole line, justification widens its blanks.
            int freePx = rightPx - visibleEnd;
            int shift = 0;
            if (pf.Alignment == raCenter)
                shift = freePx / 2;
            else if (pf.Alignment == raRight)
                shift = freePx;
            // The last line of a paragraph and a line ended by a forced break keep their natural
            // spacing. Blanks beyond visibleEnd are not counted, as widening them would leave the
            // visible text short of the margin.
            if (pf.Alignment == raJustify && !endsParagraph && !forced && freePx > 0) {
                for (int k = pos; k < stop; ++k)
                    if (text[static_cast<size_t>(k)] == u' ' && line.X[static_cast<size_t>(k - pos + 1)] <= visibleEnd)
                        ++blanks;
                if (blanks > 0) {
                    int given = 0;
                    int seen = 0;
                    for (int k = pos; k < stop; ++k) {
                        line.X[static_cast<size_t>(k - pos)] += given;
                        if (text[static_cast<size_t>(k)] == u' ' && seen < blanks) {
                            ++seen;
                            // The total is divided anew at each blank, so no pixel is lost: 7 free
                            // pixels over 3 blanks give running totals of 2, 4 and 7.
                            given = static_cast<int>(static_cast<int64_t>(freePx) * seen / blanks);
                        }
                    }
                    line.X.back() += given;
                }
            }
            // Text wider than the line has negative free space and stays at its left edge.
            if (shift > 0)
                for (int& edge : line.X)
                    edge += shift;

            // The mark belongs to the line that ends the paragraph: start 6 and stop 3 give 10,
            // where the next paragraph starts. The document's last paragraph has no mark to add.
            int cpEnd = starts[p] + stop + (endsParagraph && hasMark ? 1 : 0);
            line.NextCp = std::min(cpEnd, cpMax);

            // Height, spacing and whether it fits.
            int naturalTw = toTwY(line.AscentPx + line.DescentPx);
            // Negative spacing is an exact height, positive spacing a minimum. For a natural
            // height of 240 twips, -200 gives 200, 200 leaves 240, and 300 gives 300.
            int heightTw = naturalTw;
            if (pf.LineSpacing < 0)
                heightTw = -pf.LineSpacing;
            else if (pf.LineSpacing > naturalTw)
                heightTw = pf.LineSpacing;
            int before = first ? pf.SpaceBefore : 0;
            int64_t top = y + before;
            int64_t bottom = top + heightTw;
            // The first line is placed even when it is too tall, so that a caller going from page
            // to page moves forward.
            if (!placements.empty() && bottom > range.rc.bottom) {
                full = true;
                break;
            }
            TPlacement placement;
            placement.TopTw = static_cast<int>(top);
            placement.BottomTw = static_cast<int>(bottom);
            // Measured up from the bottom, so extra line spacing lies above the text.
            placement.BaselineTw = static_cast<int>(bottom - toTwY(line.DescentPx));
            next = line.NextCp;
            placement.Line = std::move(line);
            placements.push_back(std::move(placement));
            y = bottom + (endsParagraph ? pf.SpaceAfter : 0);
            lastLineBottom = bottom;
            pos = stop;
        } while (pos < limit && next < cpMax);
        ++p;
        offset = 0;
    }

    if (savedTarget)
        RestoreDC(target, savedTarget);
    // Space after the last paragraph counts only as far as it fits: a line ending at 950 with 120
    // after it in a rectangle ending at 1000 reports 1000. A single line that is too tall reports
    // its real bottom.
    int64_t reported = std::min<int64_t>(y, std::max<int64_t>(range.rc.bottom, lastLineBottom));
    range.rc.bottom = static_cast<LONG>(std::clamp<int64_t>(reported, INT32_MIN, INT32_MAX));
    if (render)
        Draw(range.hdc, range, placements, dpiX);
    return next;
}

void TRichTextEngine::Draw(HDC dc, const FORMATRANGE& range, const std::vector<TPlacement>& placements, int dpiX)
{
    if (placements.empty())
        return;
    const int drawDpiX = DeviceDpi(dc, LOGPIXELSX);
    const int drawDpiY = DeviceDpi(dc, LOGPIXELSY);
    const int originX = MulDiv(range.rc.left, drawDpiX, kTwipsPerInch);
    // Layout pixels are rescaled to the drawing device, so line breaks stay those of the target:
    // 100 pixels at 600 dpi are drawn at 16 on a 96 dpi screen.
    auto toX = [&](int px) { return originX + MulDiv(px, drawDpiX, dpiX); };
    auto toY = [&](int twips) { return MulDiv(twips, drawDpiY, kTwipsPerInch); };

    // Restoring at the end also deselects the cached fonts, which ClearFormatCache may then
    // delete.
    int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    // With baseline alignment, runs of different sizes on one line share a single y.
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    const std::vector<TRtfParagraph>& paragraphs = FDocument.Paragraphs();
    for (const TPlacement& placement : placements) {
        const TLine& line = placement.Line;
        const TRtfParagraph& paragraph = paragraphs[static_cast<size_t>(line.Paragraph)];
        const String text = paragraph.Text();
        int k = line.Begin;
        while (k < line.End) {
            if (IsInvisible(text[static_cast<size_t>(k)])) {
                ++k;
                continue;
            }
            // A piece: neighbouring visible characters of one run.
            int run = line.Run[static_cast<size_t>(k - line.Begin)];
            int end = k;
            while (end < line.End && line.Run[static_cast<size_t>(end - line.Begin)] == run &&
                   !IsInvisible(text[static_cast<size_t>(end)]))
                ++end;
            TRtfCharFormat format = paragraph.Runs[static_cast<size_t>(run)].Format.Over(FDefault);
            std::vector<INT> dx;
            dx.reserve(static_cast<size_t>(end - k));
            // Steps are differences of rounded edges, so rounding does not add up. Four characters
            // 10 pixels wide, going from 600 to 96 dpi, have edges 0, 2, 3, 5, 6 and steps 2, 1,
            // 2, 1; rounding each width alone would give 8 instead of 6.
            for (int c = k; c < end; ++c)
                dx.push_back(toX(line.X[static_cast<size_t>(c - line.Begin + 1)]) -
                             toX(line.X[static_cast<size_t>(c - line.Begin)]));
            int left = toX(line.X[static_cast<size_t>(k - line.Begin)]);
            if (format.Has(TRtfCharFormat::cfHighlight)) {
                // The box covers the line's full height and is filled before the text, which is
                // drawn with a transparent background.
                RECT box{left, toY(placement.TopTw), toX(line.X[static_cast<size_t>(end - line.Begin)]),
                         toY(placement.BottomTw)};
                HBRUSH brush = CreateSolidBrush(format.Highlight);
                FillRect(dc, &box, brush);
                DeleteObject(brush);
            }
            // Uses the drawing device's resolution, so when it differs from the target's this is
            // another cache entry than the one measured; the steps above keep the measured
            // spacing.
            TCachedFont& font = FontFor(format, drawDpiY);
            SelectObject(dc, font.Font);
            SetTextColor(dc, format.Color);
            ExtTextOutW(dc, left, toY(placement.BaselineTw), 0, nullptr, reinterpret_cast<LPCWSTR>(text.data() + k),
                        static_cast<UINT>(end - k), dx.data());
            k = end;
        }
    }
    RestoreDC(dc, saved);
}
