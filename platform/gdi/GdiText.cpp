// Text: measuring with the realised font, drawing glyph runs with alignment,
// escapement, background, clipping, underline and strike-out, and DrawTextW's
// line layout.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

using namespace gdi;

namespace {

// The ranges are half-open and meet at 0xDC00: high surrogates end at 0xDBFF and low ones start
// there, so no unit passes both tests.
bool High(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool Low(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

// The code point at text[i]; pair tells whether it took a surrogate pair.
uint32_t CodePointAt(const char16_t* text, int i, int count, bool& pair) {
    // The bound on i + 1 is tested before the next unit is read. A lone surrogate, or a high one
    // at the end of the text, comes back as its own value with pair false. The pair D83D DE00
    // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    pair = High(text[i]) && i + 1 < count && Low(text[i + 1]);
    if (!pair) return text[i];
    return 0x10000 + ((uint32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
}

// Device advances of each UTF-16 unit into dc->Advances; answers the total.
// Advances and spacing can come from page files, so every sum is held to the
// device coordinate range.
int Measure(DeviceContext* dc, FontInstance* f, const char16_t* text, int count, const INT* dx) {
    // This buffer belongs to the device context and is overwritten by the next measurement, so Run
    // must read it before anything else is measured. It holds one entry for each UTF-16 unit, not
    // for each glyph.
    std::vector<int>& adv = dc->Advances;
    adv.resize(static_cast<size_t>(count));
    if (dx) {
        int64_t cum = 0;
        int prev = 0;
        double sx = std::fabs(dc->ScaleX);
        for (int i = 0; i < count; ++i) {
            // The running sum is converted, not the single advance, so fractions do not pile up:
            // four advances of 1 at a scale of 0.5 end at 2. Taking differences of the converted
            // positions makes the entries add up to the returned total.
            cum += dx[i];
            int dev = DeviceContext::ClampDevice(dc->Identity ? static_cast<double>(cum) : cum * sx);
            adv[i] = dev - prev;
            prev = dev;
        }
        return prev;
    }
    int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        bool pair;
        uint32_t cp = CodePointAt(text, i, count, pair);
        unsigned long glyph;
        int a;
        f->Glyph(cp, glyph, a);
        adv[i] = a;
        total += a;
        // The low half of a pair needs an entry too, since Run adds both halves to get the glyph's
        // advance. It is zero for a proportional font and a further cell for a fixed one.
        if (pair) {
            adv[++i] = f->Fixed ? f->FixedAdvance : 0;
            total += adv[i];
        }
    }
    const Attributes& at = dc->A;
    // Justification shares the extra space among the blanks, and the first ones take the remainder
    // a unit at a time. An extra of 10 over 3 breaks gives 4, 3, 3, and -10 gives -4, -3, -3.
    if (at.BreakCount > 0 && at.BreakExtra != 0) {
        int extra = dc->Identity ? at.BreakExtra : static_cast<int>(std::lround(at.BreakExtra * std::fabs(dc->ScaleX)));
        int per = extra / at.BreakCount;
        int rest = extra % at.BreakCount;
        int seen = 0;
        for (int i = 0; i < count; ++i) {
            if (text[i] != u' ') continue;
            int add = per;
            if (seen < std::abs(rest)) add += rest > 0 ? 1 : -1;
            int widened = DeviceContext::ClampDevice(double(adv[i]) + add);
            // The total grows by what the clamped advance really gained, which keeps it equal to
            // the sum of the entries.
            total += widened - adv[i];
            adv[i] = widened;
            ++seen;
        }
    }
    return DeviceContext::ClampDevice(static_cast<double>(total));
}

void FillQuad(cairo_t* cr, double ox, double oy, const FontInstance* f, double from, double to, double along) {
    // A band across the baseline from 'from' to 'to' (positive = above), 'along' long.
    double bx = f->Cos, by = -f->Sin;  // baseline direction on the device
    // Device y grows downwards, hence the minus signs: with Sin 0 and Cos 1 the baseline runs
    // along (1, 0) and the ascent along (0, -1). The caller must have set the source colour,
    // because only the path is built and filled here.
    double ux = -f->Sin, uy = -f->Cos; // towards the ascent
    cairo_new_path(cr);
    cairo_move_to(cr, ox + ux * from, oy + uy * from);
    cairo_line_to(cr, ox + ux * from + bx * along, oy + uy * from + by * along);
    cairo_line_to(cr, ox + ux * to + bx * along, oy + uy * to + by * along);
    cairo_line_to(cr, ox + ux * to, oy + uy * to);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The one text path behind TextOutW, ExtTextOutW and DrawTextW.
BOOL Run(DeviceContext* dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, int count,
         const INT* dx, UINT align) {
    FontInstance* f = dc->Font();
    // Measuring comes first because it fills dc->Advances, which the glyph loop reads. An empty
    // run has a total of 0 and can still paint its opaque rectangle.
    int total = count > 0 ? Measure(dc, f, text, count, dx) : 0;
    bool updateCp = (align & TA_UPDATECP) != 0;
    // With TA_UPDATECP the current position replaces x and y altogether.
    POINT ref = updateCp ? dc->A.Cp : POINT{x, y};
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so each serves as
    // the mask for its axis. The results must be compared as whole values, not tested bit by bit.
    UINT horizontal = align & TA_CENTER;
    UINT vertical = align & TA_BASELINE;
    const TEXTMETRICW& tm = f->Metrics;
    bool straight = f->Sin == 0 && f->Cos == 1;
    // Plain runs on a printer wait to go to Cairo with the runs after them.
    const bool batch = !dc->Raster() && count > 0 && f->Scaled && !((options & ETO_CLIPPED) && rect) &&
                       !((options & ETO_OPAQUE) && rect) && dc->A.BkMode != OPAQUE && !tm.tmUnderlined &&
                       !tm.tmStruckOut;

    DrawScope scope(dc, batch);
    cairo_t* cr = scope.Cr();
    if (cr) {
        double rx = dc->IDevX(ref.x), ry = dc->IDevY(ref.y);
        // These two offsets lead from the reference point to the left end of the baseline: 'along'
        // runs with the text, 'up' towards the ascent. For an unrotated font with an ascent of 13,
        // TA_TOP at device y 20 puts the baseline at 33. With TA_BOTTOM and a descent of 3 it lies
        // at 17.
        double along = horizontal == TA_RIGHT ? -total : horizontal == TA_CENTER ? -(total / 2) : 0;
        double up = vertical == TA_TOP ? -tm.tmAscent : vertical == TA_BOTTOM ? tm.tmDescent : 0;
        double ox = rx + f->Cos * along - f->Sin * up;
        double oy = ry - f->Sin * along - f->Cos * up;
        // Unrotated text starts on a whole device position. A rotated run keeps its fractions,
        // since rounding would shift it off its slanted baseline.
        if (straight) {
            ox = std::round(ox);
            oy = std::round(oy);
        }
        bool clipped = (options & ETO_CLIPPED) && rect;
        RECT box = rect ? dc->ToDevice(*rect) : RECT{};
        if (clipped) {
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
            cairo_clip(cr);
        }
        // The rectangle is filled before the glyphs so that they land on top of it. It depends on
        // ETO_OPAQUE alone, whatever the background mode and even with no text.
        if ((options & ETO_OPAQUE) && rect) {
            dc->SetSourceColor(cr, dc->A.BkColor);
            cairo_new_path(cr);
            cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
            cairo_fill(cr);
        }
        if (count > 0) {
            // The background mode paints its own band behind the text, as long as the measured run
            // and from ascent to descent, turned with the baseline.
            if (dc->A.BkMode == OPAQUE) {
                dc->SetSourceColor(cr, dc->A.BkColor);
                FillQuad(cr, ox, oy, f, tm.tmAscent, -tm.tmDescent, total);
            }
            if (f->Scaled) {
                std::vector<cairo_glyph_t>& glyphs = dc->Glyphs;
                glyphs.clear();
                // On a vector device the glyphs keep the font's own advances,
                // so that the file needs no correction between them: the run
                // is moved by up to a pixel so that both its ends stay within
                // a pixel of where the measured layout puts them, the end the
                // alignment holds to as near as that allows. Where the two
                // lengths differ by more than two pixels, one correction of
                // whole pixels at the run's last blank (or before its last
                // glyph) brings the far end within half a pixel. Given advances and widened
                // blanks are kept exact; raster devices keep the measured
                // layout.
                const Attributes& at = dc->A;
                // Only plain measured text on a vector device may use the font's own advances. A
                // caller's dx or justified blanks are an explicit layout that has to be kept.
                const bool natural = !dc->Raster() && !dx && !(at.BreakCount > 0 && at.BreakExtra != 0);
                std::vector<double>& step = dc->GlyphSteps;  // from each glyph to the next
                size_t lastGap = 0;                           // after the last blank followed by a glyph
                step.clear();
                double ownTotal = 0;
                for (int i = 0; i < count; ++i) {
                    bool pair;
                    uint32_t cp = CodePointAt(text, i, count, pair);
                    unsigned long glyph;
                    int a;
                    double own;
                    f->Glyph(cp, glyph, a, own);
                    int advance = dc->Advances[i];
                    // A surrogate pair is one glyph, so both of its unit advances become a single
                    // step and the index skips the low half.
                    if (pair) advance += dc->Advances[++i];
                    if (!natural) own = advance;
                    // step.size() is still this blank's index here, so the stored value is that
                    // index plus one, and 0 can mean that no blank was found. A blank at the very
                    // end is left out because no glyph follows it to be moved.
                    if (cp == u' ' && i + 1 < count) lastGap = step.size() + 1;
                    glyphs.push_back(cairo_glyph_t{glyph, 0, 0});
                    step.push_back(own);
                    ownTotal += own;
                }
                double pos = 0;
                // Positive drift means that the measured layout is longer than the font's own
                // advances.
                const double drift = total - ownTotal;
                if (natural && drift != 0) {
                    const double anchor = horizontal == TA_RIGHT ? drift : horizontal == TA_CENTER ? drift / 2 : 0;
                    // The range holds the shifts that keep both ends within a pixel, and it is
                    // empty once the drift passes two pixels. With a drift of 1.5 it runs from 0.5
                    // to 1: left-aligned text moves by 0.5 and right-aligned text by 1.
                    const double low = std::max(-1.0, drift - 1), high = std::min(1.0, drift + 1);
                    if (low <= high) {
                        pos = std::clamp(anchor, low, high);
                    } else {
                        pos = std::clamp(anchor, -1.0, 1.0);
                        // Whole pixels: the few values compress well.
                        if (step.size() > 1)
                            step[(lastGap > 0 ? lastGap : step.size() - 1) - 1] += std::round(drift - pos);
                    }
                }
                // Steps are laid along the rotated baseline, with y subtracted because a positive
                // sine rises on the device.
                for (size_t k = 0; k < glyphs.size(); ++k) {
                    glyphs[k].x = ox + f->Cos * pos;
                    glyphs[k].y = oy - f->Sin * pos;
                    pos += step[k];
                }
                if (batch) {
                    // Waiting glyphs share one font and one colour, so a change of either must
                    // flush them before the new values are stored. The next line relies on the
                    // flush leaving PendingFont null. The reference taken there keeps the font
                    // alive until the glyphs are drawn.
                    if (dc->PendingFont != f->Scaled || dc->PendingColor != dc->A.TextColor) dc->FlushText();
                    if (!dc->PendingFont) dc->PendingFont = cairo_scaled_font_reference(f->Scaled);
                    dc->PendingColor = dc->A.TextColor;
                    dc->PendingGlyphs.insert(dc->PendingGlyphs.end(), glyphs.begin(), glyphs.end());
                } else {
                    cairo_set_scaled_font(cr, f->Scaled);
                    dc->SetSourceColor(cr, dc->A.TextColor);
                    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
                    ++dc->TextDrawCalls;
                }
            }
            // The source is set again because it may still be the background colour when the font
            // has no scaled form and no glyphs were shown.
            dc->SetSourceColor(cr, dc->A.TextColor);
            if (tm.tmUnderlined)
                FillQuad(cr, ox, oy, f, -f->UnderlinePos, -f->UnderlinePos - f->UnderlineThickness, total);
            // StrikePos counts upwards from the baseline, while UnderlinePos counts downwards and
            // is negated for FillQuad. An underline position of 2 and thickness of 1 fill the band
            // from 2 to 3 units below the baseline.
            if (tm.tmStruckOut)
                FillQuad(cr, ox, oy, f, f->StrikePos + f->UnderlineThickness, f->StrikePos, total);
        }
        if (clipped) {
            cairo_restore(cr);
            // cairo_restore brings back the source colour along with the old clip, so the context
            // has to learn that the colour it last set is no longer in force.
            dc->SourceChanged();
        }
    }
    // The current position moves even when there was nothing to draw on, and centred text leaves
    // it alone. Right-aligned text moves it backwards. The device total is divided by the scale to
    // get logical units: 30 at a scale of 1.5 moves it by 20.
    if (updateCp && horizontal != TA_CENTER) {
        int sign = horizontal == TA_RIGHT ? -1 : 1;
        if (straight) {
            dc->A.Cp.x = DeviceContext::ClampToLong(dc->A.Cp.x + sign * std::round(total / dc->ScaleX));
        } else {
            dc->A.Cp.x = DeviceContext::ClampToLong(dc->A.Cp.x + std::round(sign * total * f->Cos / dc->ScaleX));
            dc->A.Cp.y = DeviceContext::ClampToLong(dc->A.Cp.y - std::round(sign * total * f->Sin / dc->ScaleY));
        }
    }
    return cr ? TRUE : FALSE;
}

}  // namespace

BOOL TextOutW(HDC h, int x, int y, LPCWSTR text, int count) {
    DeviceContext* dc = FindDC(h);
    // A null text is accepted with a count of 0, which is why the log entry below substitutes an
    // empty string.
    if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "TextOutW";
        e.Args = {x, y};
        e.Text.assign(text ? text : u"", static_cast<size_t>(count));
        e.Line = "TextOutW(" + std::to_string(x) + "," + std::to_string(y) + "," + LogText(text, count) + ")";
        // The state is recorded before Run, so the entry shows the current position the text
        // started from, not the one it left behind.
        e.State = dc->TextState();
        dc->Record(std::move(e));
    }
    return Run(dc, x, y, 0, nullptr, text, count, nullptr, dc->A.TextAlign);
}

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    DeviceContext* dc = FindDC(h);
    // Counts above the int range are refused before the cast, which would otherwise turn them
    // negative. When dx is given it must hold one entry for each UTF-16 unit, so two for a
    // surrogate pair.
    if (!dc || (count > 0 && !text) || count > 0x7FFFFFFF) return FALSE;
    int n = static_cast<int>(count);
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "ExtTextOutW";
        e.Args = {x, y, options};
        std::string line = "ExtTextOutW(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(options) + ",";
        if (rect) {
            for (LONG v : {rect->left, rect->top, rect->right, rect->bottom}) {
                e.Args.push_back(v);
                line += std::to_string(v) + ",";
            }
        } else {
            line += "null,";
        }
        line += LogText(text, n);
        if (dx) {
            line += ",dx=[";
            for (int i = 0; i < n; ++i) line += (i ? "," : "") + std::to_string(dx[i]);
            line += "]";
        }
        e.Line = line + ")";
        e.Text.assign(text ? text : u"", count);
        e.State = dc->TextState();
        dc->Record(std::move(e));
    }
    return Run(dc, x, y, options, rect, text, n, dx, dc->A.TextAlign);
}

BOOL GetTextExtentPoint32W(HDC h, LPCWSTR text, int count, SIZE* size) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    FontInstance* f = dc->Font();
    // The counter grows by the units asked for here. Run and DrawTextW measure without adding to
    // it.
    dc->MeasuredUnits += count;
    int total = count > 0 ? Measure(dc, f, text, count, nullptr) : 0;
    size->cx = dc->LogicalWidth(total);
    // The height is the font's full line height and does not depend on the text, so an empty
    // string has a width of 0 and still a height.
    size->cy = dc->LogicalHeight(f->Metrics.tmHeight);
    return TRUE;
}

int64_t GdiMeasuredTextUnits(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->MeasuredUnits : 0;
}

int64_t GdiTextDrawCalls(HDC h) {
    DeviceContext* dc = FindDC(h);
    return dc ? dc->TextDrawCalls : 0;
}

BOOL GetTextMetricsW(HDC h, TEXTMETRICW* metrics) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !metrics) return FALSE;
    FontInstance* f = dc->Font();
    // The conversion works on a copy, because the font's own metrics must stay in device units for
    // Run.
    TEXTMETRICW tm = f->Metrics;
    if (!dc->Identity) {
        auto hgt = [&](LONG& v) { v = dc->LogicalHeight(v); };
        auto wid = [&](LONG& v) { v = dc->LogicalWidth(v); };
        hgt(tm.tmAscent);
        hgt(tm.tmDescent);
        // The height is rebuilt from the converted parts, so it stays equal to ascent plus
        // descent. Converting it by itself could round to a different sum.
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        hgt(tm.tmInternalLeading);
        hgt(tm.tmExternalLeading);
        wid(tm.tmAveCharWidth);
        wid(tm.tmMaxCharWidth);
    }
    tm.tmDigitizedAspectX = dc->Device.DpiX;
    tm.tmDigitizedAspectY = dc->Device.DpiY;
    *metrics = tm;
    return TRUE;
}

BOOL GetCharWidth32W(HDC h, UINT first, UINT last, INT* widths) {
    DeviceContext* dc = FindDC(h);
    // The upper bound limits the range to Unicode code points and also keeps the loop counter from
    // wrapping. The caller's array needs last - first + 1 entries: 65 to 90 writes 26.
    if (!dc || !widths || last < first || last > 0x10FFFF) return FALSE;
    FontInstance* f = dc->Font();
    for (UINT c = first; c <= last; ++c) {
        unsigned long glyph;
        int a;
        f->Glyph(c, glyph, a);
        widths[c - first] = dc->LogicalWidth(a);
    }
    return TRUE;
}

int GetTextFaceW(HDC h, int count, WCHAR* faceName) {
    DeviceContext* dc = FindDC(h);
    if (!dc) return 0;
    // When the realised font carries no face name, the name from the selected font's description
    // stands in.
    std::u16string name = dc->Font()->FaceName;
    if (name.empty())
        if (FontObject* fo = FindFont(dc->A.Font)) name = fo->Log.lfFaceName;
    // Without a buffer the answer is the size needed, terminator included. With one, the name is
    // cut to fit and always terminated: a five-letter name and a count of 4 store three letters
    // and a zero, and the answer is 4.
    if (!faceName) return static_cast<int>(name.size()) + 1;
    if (count <= 0) return 0;
    size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
    std::copy_n(name.begin(), n, faceName);
    faceName[n] = 0;
    return static_cast<int>(n) + 1;
}

// --- DrawTextW ------------------------------------------------------------------------

namespace {

// Start and Length index the text after prefix characters have been removed, not the caller's
// string.
struct Line {
    size_t Start;
    size_t Length;
    int Width;  // logical
};

int SegmentWidth(DeviceContext* dc, FontInstance* f, const char16_t* text, size_t count, bool tabs, int tabWidth) {
    if (!tabs) return dc->LogicalWidth(Measure(dc, f, text, static_cast<int>(count), nullptr));
    int x = 0;
    size_t start = 0;
    // The loop runs one past the end so that the last piece is measured like those closed by a
    // tab.
    for (size_t i = 0; i <= count; ++i) {
        if (i == count || text[i] == u'\t') {
            x += dc->LogicalWidth(Measure(dc, f, text + start, static_cast<int>(i - start), nullptr));
            // A tab goes to the next stop, even from a position that is already on one: with stops
            // every 56 units, both 56 and 60 go to 112. Stops count from the start of the measured
            // stretch, so callers pass the start of a line.
            if (i < count && tabWidth > 0) x = (x / tabWidth + 1) * tabWidth;
            start = i + 1;
        }
    }
    return x;
}

}  // namespace

int DrawTextW(HDC h, LPCWSTR text, int count, RECT* rect, UINT format) {
    DeviceContext* dc = FindDC(h);
    if (!dc || !rect || (!text && count != 0)) return 0;
    // A negative count means zero-terminated text. The check above lets a null text through only
    // with a count of 0, so the length is not taken from a null pointer.
    size_t length = count < 0 ? std::char_traits<char16_t>::length(text) : static_cast<size_t>(count);
    if (dc->LogOn) {
        GdiLogEntry e;
        e.Name = "DrawTextW";
        e.Args = {rect->left, rect->top, rect->right, rect->bottom, format};
        e.Text.assign(text ? text : u"", length);
        e.Line = "DrawTextW(" + LogText(text, length) + "," + std::to_string(rect->left) + "," +
                 std::to_string(rect->top) + "," + std::to_string(rect->right) + "," + std::to_string(rect->bottom) +
                 "," + std::to_string(format) + ")";
        e.State = dc->TextState();
        dc->Record(std::move(e));
    }
    // Prefix characters: "&x" underlines x, "&&" is one ampersand.
    std::u16string s;
    s.reserve(length);
    size_t underlined = std::u16string::npos;
    for (size_t i = 0; i < length; ++i) {
        char16_t c = text[i];
        // An ampersand at the very end has nothing to mark and stays as text. The mark is an index
        // into s, and a later one replaces it: "&Save && &Quit" becomes "Save & Quit" with the
        // mark at 7, the Q.
        if (c == u'&' && !(format & DT_NOPREFIX) && i + 1 < length) {
            ++i;
            if (text[i] != u'&') underlined = s.size();
            c = text[i];
        }
        if ((format & DT_SINGLELINE) && (c == u'\r' || c == u'\n')) continue;
        s.push_back(c);
    }
    FontInstance* f = dc->Font();
    TEXTMETRICW tm;
    // These metrics are in logical units, as are the rectangle and the line widths. The whole
    // layout stays logical until Run converts it.
    GetTextMetricsW(h, &tm);
    bool tabs = (format & DT_EXPANDTABS) != 0;
    int tabWidth = 8 * tm.tmAveCharWidth;
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int boxWidth = rect->right - rect->left;

    std::vector<Line> lines;
    auto width = [&](size_t start, size_t n) { return SegmentWidth(dc, f, s.data() + start, n, tabs, tabWidth); };
    size_t pos = 0;
    // Each pass handles one paragraph and adds at least one line, so an empty paragraph keeps its
    // height.
    while (true) {
        size_t end = pos;
        if (!(format & DT_SINGLELINE))
            while (end < s.size() && s[end] != u'\r' && s[end] != u'\n') ++end;
        else
            end = s.size();
        // One paragraph [pos, end), wrapped at blanks when asked.
        if (!(format & DT_WORDBREAK)) {
            lines.push_back(Line{pos, end - pos, width(pos, end - pos)});
        } else {
            size_t lineStart = pos;
            while (true) {
                size_t fit = lineStart;  // end of the last word that fits
                size_t i = lineStart;
                while (i < end) {
                    size_t wordEnd = i;
                    while (wordEnd < end && s[wordEnd] == u' ') ++wordEnd;
                    while (wordEnd < end && s[wordEnd] != u' ') ++wordEnd;
                    // A word is measured together with the blanks before it, from the start of the
                    // line. The first word is accepted however wide it is, since otherwise the
                    // loop would not advance. If five characters fit, "aa bb cc" breaks after "aa
                    // bb".
                    if (fit != lineStart && width(lineStart, wordEnd - lineStart) > boxWidth) break;
                    fit = wordEnd;
                    i = wordEnd;
                }
                // Blanks at the end are dropped from the line so that they do not count when it is
                // centred or right-aligned.
                size_t shown = fit;
                while (shown > lineStart && s[shown - 1] == u' ') --shown;
                lines.push_back(Line{lineStart, shown - lineStart, width(lineStart, shown - lineStart)});
                // The blanks at the break belong to neither line. If nothing else is left in the
                // paragraph, no further line is started.
                size_t next = fit;
                while (next < end && s[next] == u' ') ++next;
                if (next >= end) break;
                lineStart = next;
            }
        }
        if (end >= s.size()) break;
        // A carriage return followed by a line feed is one break, so "a\r\nb" continues at index
        // 3. Either character alone moves on by one.
        pos = end + ((s[end] == u'\r' && end + 1 < s.size() && s[end + 1] == u'\n') ? 2 : 1);
    }

    int textHeight = static_cast<int>(lines.size()) * lineHeight;
    // Only the right and bottom edges are changed, and nothing is drawn. The width becomes that of
    // the widest line, which can exceed the given box when a single word does.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, l.Width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const Line& l : lines) {
        int left = rect->left;
        if (format & DT_CENTER)
            left = rect->left + (boxWidth - l.Width) / 2;
        else if (format & DT_RIGHT)
            left = rect->right - l.Width;
        if (!tabs) {
            // The alignment is fixed to left and top because the position has been worked out
            // here. The context's own alignment is bypassed, and its current position is neither
            // used nor moved.
            Run(dc, left, top, options, rect, s.data() + l.Start, static_cast<int>(l.Length), nullptr, TA_LEFT | TA_TOP);
        } else {
            int x = 0;
            size_t start = l.Start, stop = l.Start + l.Length;
            // This walk repeats the tab arithmetic of SegmentWidth, and the two must stay in step,
            // or the text would be drawn at other stops than those it was measured with.
            for (size_t i = start; i <= stop; ++i) {
                if (i == stop || s[i] == u'\t') {
                    Run(dc, left + x, top, options, rect, s.data() + start, static_cast<int>(i - start), nullptr,
                        TA_LEFT | TA_TOP);
                    x += width(start, i - start);
                    if (i < stop && tabWidth > 0) x = (x / tabWidth + 1) * tabWidth;
                    start = i + 1;
                }
            }
        }
        // The mark is drawn with the one line that holds it. A character dropped at a wrap lies in
        // no line and gets none.
        if (underlined != std::u16string::npos && underlined >= l.Start && underlined < l.Start + l.Length) {
            int before = width(l.Start, underlined - l.Start);
            int charWidth = width(underlined, 1);
            int baseline = top + tm.tmAscent + 1;
            // The bar is at least one logical unit high, so it cannot vanish when a device pixel
            // converts to zero.
            RECT u{left + before, baseline, left + before + charWidth, baseline + std::max(1, dc->LogicalHeight(1))};
            HBRUSH brush = CreateSolidBrush(dc->A.TextColor);
            // Logging is off during the fill so that the bar does not appear as a call of its own
            // beside the DrawTextW entry. The previous setting is put back afterwards, as it may
            // have been off already.
            bool log = dc->LogOn;
            dc->LogOn = false;
            FillRect(h, &u, brush);
            dc->LogOn = log;
            DeleteObject(brush);
        }
        top += lineHeight;
    }
    return textHeight;
}
