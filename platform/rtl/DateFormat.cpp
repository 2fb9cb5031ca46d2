/*
 * Writes date-times as text by walking a format string, and reads text back through a small
 * cursor. Formatting decodes the value once, then appends token by token, re-entering itself for
 * the formats held in the settings. Parsing hands one cursor from the date scan to the time scan,
 * so the time starts where the date stopped, and the Try functions also demand that the text is
 * used up. The throwing functions are built on the Try ones, and the overloads without settings
 * pass FormatSettings().
 */
#include "platform/rtl/DateFormat.h"

#include <array>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace {

WideChar AsciiUpper(WideChar c)
{
    // Folds only a to z. Any other letter in a localised marker has to match in its exact case.
    return c >= u'a' && c <= u'z' ? static_cast<WideChar>(c - 32) : c;
}

bool StartsWithText(StringView s, size_t at, StringView prefix)
{
    // Keeps the loop inside s when the prefix would run past the end, as with "a/p" tested on a
    // final "a".
    if (at + prefix.size() > s.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (AsciiUpper(s[at + i]) != AsciiUpper(prefix[i]))
            return false;
    return true;
}

// Names by a 1-based number; dates before year 1 decode to month and day 0.
template <size_t N>
const String& NameOf(const std::array<String, N>& names, int number)
{
    // Static because the function returns a reference, which must outlive the call.
    static const String none;
    return number >= 1 && number <= static_cast<int>(N) ? names[static_cast<size_t>(number - 1)] : none;
}

void AppendNumber(String& out, int value, int digits)
{
    // Pads but never cuts: 5 with two digits gives "05", while 45 with one digit stays "45".
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    for (char c : text)
        out += static_cast<WideChar>(c);
}

// Holds one decoded moment and the text built so far. The settings are kept by reference, so they
// must outlive the writer.
class TDateTimeWriter {
public:
    TDateTimeWriter(TDateTime dt, const TFormatSettings& settings) : FSettings(settings)
    {
        // Raises EConvertError for a value that is not finite or is too large, before any text is
        // written.
        DecodeDateTime(dt, FYear, FMonth, FDay, FHour, FMinute, FSecond, FMSec);
        FDayOfWeek = DayOfWeek(dt);
    }

    const String& Result() const { return FOut; }

    // Nested formats (c, t, ddddd ...) may name each other; two levels are
    // enough for any sensible setting and stop a format that names itself.
    void Append(StringView format)
    {
        // The caller's format runs at level 1 and a format from the settings at level 2. Anything
        // nested deeper adds nothing: "c" brings in ShortDateFormat, and a "ddddd" inside that is
        // dropped without an error.
        if (FLevel >= 2)
            return;
        ++FLevel;
        AppendLevel(format);
        --FLevel;
    }

private:
    void AppendLevel(StringView f)
    {
        // Both are local to one level, so a nested format neither sees nor changes the hour
        // context of the format that named it.
        WideChar lastToken = u' ';
        bool use12Hour = false;
        size_t i = 0;
        // Counts a token's repeats, starting at 1 because the starter is already consumed. The
        // comparison is case-sensitive, so "MM" is one token of two but "Mm" is two tokens of one.
        auto runOf = [&](WideChar starter) {
            int count = 1;
            while (i < f.size() && f[i] == starter) {
                ++i;
                ++count;
            }
            return count;
        };
        while (i < f.size()) {
            const WideChar starter = f[i++];
            WideChar token = AsciiUpper(starter);
            if (token >= u'A' && token <= u'Z') {
                // In "hh:nn" or "hh:mm" the second token is minutes. Separators leave lastToken
                // alone, so the colon does not break the link. The rewritten token is stored as N,
                // so a further "mm" is the month again.
                if (token == u'M' && lastToken == u'H')
                    token = u'N';
                // Any unquoted letter that reaches this point counts, even one that is no token:
                // in "h x m" the x comes between, and m writes the month.
                lastToken = token;
            }
            switch (token) {
            case u'Y': {
                const int count = runOf(starter);
                // 2005 gives "05" for y or yy, and "2005" for three or more letters.
                if (count <= 2)
                    AppendNumber(FOut, FYear % 100, 2);
                else
                    AppendNumber(FOut, FYear, 4);
                break;
            }
            case u'M': {
                const int count = runOf(starter);
                // The run length is the minimum width: March is "3" for m and "03" for mm.
                if (count <= 2)
                    AppendNumber(FOut, FMonth, count);
                else if (count == 3)
                    FOut += NameOf(FSettings.ShortMonthNames, FMonth);
                else
                    FOut += NameOf(FSettings.LongMonthNames, FMonth);
                break;
            }
            case u'D': {
                const int count = runOf(starter);
                if (count <= 2)
                    AppendNumber(FOut, FDay, count);
                else if (count == 3)
                    FOut += NameOf(FSettings.ShortDayNames, FDayOfWeek);
                else if (count == 4)
                    FOut += NameOf(FSettings.LongDayNames, FDayOfWeek);
                else if (count == 5)
                    Append(FSettings.ShortDateFormat);
                else
                    Append(FSettings.LongDateFormat);
                break;
            }
            case u'H': {
                const int count = runOf(starter);
                // The hour is on the 12-hour clock when an am/pm marker follows
                // before the next hour token.
                bool quoted = false;
                // Looks ahead without moving i, since the marker is still to be written by its own
                // case.
                for (size_t p = i; p < f.size(); ++p) {
                    const WideChar c = f[p];
                    if (c == u'\'' || c == u'"') {
                        quoted = !quoted;
                    } else if (!quoted && (c == u'A' || c == u'a')) {
                        if (StartsWithText(f, p, u"AM/PM") || StartsWithText(f, p, u"A/P") ||
                            StartsWithText(f, p, u"AMPM"))
                            use12Hour = true;
                        // The first unquoted a settles the search, whether or not it begins a
                        // marker.
                        break;
                    } else if (!quoted && (c == u'H' || c == u'h')) {
                        break;
                    }
                }
                int hour = FHour;
                // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
                if (use12Hour)
                    hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                AppendNumber(FOut, hour, count > 2 ? 2 : count);
                break;
            }
            case u'N': {
                const int count = runOf(starter);
                AppendNumber(FOut, FMinute, count > 2 ? 2 : count);
                break;
            }
            case u'S': {
                const int count = runOf(starter);
                AppendNumber(FOut, FSecond, count > 2 ? 2 : count);
                break;
            }
            case u'Z': {
                const int count = runOf(starter);
                // The value is a count of milliseconds, not a decimal fraction: 7 gives "7" for z
                // and "007" for zzz.
                AppendNumber(FOut, FMSec, count > 3 ? 3 : count);
                break;
            }
            case u'T': {
                const int count = runOf(starter);
                Append(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat);
                break;
            }
            case u'C':
                runOf(starter);
                Append(FSettings.ShortDateFormat);
                // The time is left out only at exact midnight; a single millisecond is enough to
                // bring it in.
                if (FHour != 0 || FMinute != 0 || FSecond != 0 || FMSec != 0) {
                    FOut += u' ';
                    Append(FSettings.LongTimeFormat);
                }
                break;
            case u'A': {
                // i has already moved past the starter, so the marker begins one position back.
                const size_t at = i - 1;
                // From noon on, the PM half is copied, which begins three characters into the
                // marker; before noon it is the first two. So "am/pm" at 15:00 gives "pm".
                if (StartsWithText(f, at, u"AM/PM")) {
                    // The marker keeps the letter case the format wrote it in.
                    FOut.append(f.substr(FHour >= 12 ? at + 3 : at, 2));
                    i = at + 5;
                    use12Hour = true;
                } else if (StartsWithText(f, at, u"A/P")) {
                    FOut += f[FHour >= 12 ? at + 2 : at];
                    i = at + 3;
                    use12Hour = true;
                } else if (StartsWithText(f, at, u"AMPM")) {
                    // Unlike the two markers above, this one takes its text from the settings and
                    // ignores the case written in the format.
                    FOut += FHour < 12 ? FSettings.TimeAMString : FSettings.TimePMString;
                    i = at + 4;
                    use12Hour = true;
                } else if (StartsWithText(f, at, u"AAAA")) {
                    // Tested before AAA, because four letters also match the three-letter test and
                    // would leave one a over.
                    FOut += NameOf(FSettings.LongDayNames, FDayOfWeek);
                    i = at + 4;
                } else if (StartsWithText(f, at, u"AAA")) {
                    FOut += NameOf(FSettings.ShortDayNames, FDayOfWeek);
                    i = at + 3;
                } else {
                    // A lone a is ordinary text. Only this one letter is used up, so the next is
                    // examined afresh.
                    FOut += starter;
                }
                break;
            }
            case u'/':
                // A separator of 0 means none, and nothing is written for it.
                if (FSettings.DateSeparator != 0)
                    FOut += FSettings.DateSeparator;
                break;
            case u':':
                if (FSettings.TimeSeparator != 0)
                    FOut += FSettings.TimeSeparator;
                break;
            case u'\'':
            case u'"': {
                // Only the same kind of quote closes the text, so an apostrophe may stand inside
                // double quotes. Without a closing quote the rest of the format is taken
                // literally.
                const size_t close = f.find(starter, i);
                const size_t end = close == StringView::npos ? f.size() : close;
                FOut.append(f.substr(i, end - i));
                i = close == StringView::npos ? f.size() : close + 1;
                break;
            }
            default:
                FOut += starter;
                break;
            }
        }
    }

    const TFormatSettings& FSettings;
    int FYear, FMonth, FDay, FHour, FMinute, FSecond, FMSec, FDayOfWeek;
    int FLevel = 0;
    String FOut;
};

// --- Parsing ---------------------------------------------------------------

enum class TDateOrder { MDY, DMY, YMD };

// The first y, e, m or d outside quotes decides: "dd/mm/yyyy" gives DMY and "yyyy-mm-dd" gives
// YMD. A format with none of them, or with an unclosed quote before the first, falls back to MDY.
TDateOrder GetDateOrder(StringView format)
{
    for (size_t i = 0; i < format.size(); ++i) {
        const WideChar c = AsciiUpper(format[i]);
        if (format[i] == u'\'' || format[i] == u'"') {
            const size_t close = format.find(format[i], i + 1);
            if (close == StringView::npos)
                break;
            i = close;
        } else if (c == u'Y' || c == u'E') {
            return TDateOrder::YMD;
        } else if (c == u'M') {
            return TDateOrder::MDY;
        } else if (c == u'D') {
            return TDateOrder::DMY;
        }
    }
    return TDateOrder::MDY;
}

// A cursor over the text being parsed. A read that fails may have skipped blanks but consumes
// nothing else, so callers can try one alternative after another.
class TScanner {
public:
    explicit TScanner(StringView s) : FText(s) {}

    size_t Pos = 0;
    bool AtEnd() const { return Pos >= FText.size(); }

    void Blanks()
    {
        while (Pos < FText.size() && FText[Pos] == u' ')
            ++Pos;
    }

    // Up to four digits; reading stops once the number reaches 1000.
    bool Number(int& value, int& digits)
    {
        Blanks();
        size_t i = Pos;
        int n = 0;
        // The limit is on the value, which also keeps n from overflowing: "20240131" reads 2024
        // and leaves "0131". Leading zeros do not count towards it.
        while (i < FText.size() && FText[i] >= u'0' && FText[i] <= u'9' && n < 1000) {
            n = n * 10 + (FText[i] - u'0');
            ++i;
        }
        if (i == Pos)
            return false;
        // Counts the digits as typed, zeros included, so that ScanDate can tell "24" from "0024".
        digits = static_cast<int>(i - Pos);
        value = n;
        Pos = i;
        return true;
    }

    bool Char(WideChar c)
    {
        Blanks();
        if (Pos < FText.size() && FText[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }

    bool Text(StringView symbol)
    {
        // An empty marker would match anywhere, and every time would then count as AM.
        if (symbol.empty())
            return false;
        Blanks();
        if (!StartsWithText(FText, Pos, symbol))
            return false;
        Pos += symbol.size();
        return true;
    }

private:
    StringView FText;
};

// Leaves the cursor after the date and any blanks behind it, ready for ScanTime or an end check.
// The caller must check for leftover text.
bool ScanDate(TScanner& scan, TDateTime& date, const TFormatSettings& fs)
{
    const TDateOrder order = GetDateOrder(fs.ShortDateFormat);
    int n1, n2, n3, l1, l2, l3;
    if (!scan.Number(n1, l1) || !scan.Char(fs.DateSeparator) || !scan.Number(n2, l2))
        return false;
    int year, month, day;
    // A second separator commits to a third number: "3/4" is complete, but "3/4/" fails.
    if (scan.Char(fs.DateSeparator)) {
        if (!scan.Number(n3, l3))
            return false;
        int yearLength = l3;
        switch (order) {
        case TDateOrder::MDY:
            year = n3, month = n1, day = n2;
            break;
        case TDateOrder::DMY:
            year = n3, month = n2, day = n1;
            break;
        case TDateOrder::YMD:
        default:
            // The year comes first here, so its length is that of the first number.
            year = n1, month = n2, day = n3, yearLength = l1;
            break;
        }
        // A year typed with one or two digits is placed in the century window. With 2024 as the
        // current year and a window of 50 the base is 1974: 80 becomes 1980, while 24 first
        // becomes 1924, lies below the base and moves to 2024. With a window of 0 the year stays
        // in the current century.
        if (yearLength <= 2) {
            const int window = fs.TwoDigitYearCenturyWindow;
            const int centuryBase = CurrentYear() - window;
            year += centuryBase / 100 * 100;
            if (window > 0 && year < centuryBase)
                year += 100;
        }
    } else {
        year = CurrentYear();
        // Without a year, YMD has month before day just as MDY does, so only DMY needs its own
        // case.
        if (order == TDateOrder::DMY)
            day = n1, month = n2;
        else
            month = n1, day = n2;
    }
    // Accepts a closing separator, as in "1.2.2024." where the separator is a dot. After only two
    // numbers there is none left to find, as the same test has just failed.
    scan.Char(fs.DateSeparator);
    scan.Blanks();
    // The numbers are first checked here, so 31 April is refused at this point.
    return TryEncodeDate(year, month, day, date);
}

bool ScanTime(TScanner& scan, TDateTime& time, const TFormatSettings& fs)
{
    // -1 means no marker, 0 means AM and 12 means PM; the last two are later added to the hour.
    // The settings' markers are tried before the English ones.
    int baseHour = -1;
    if (scan.Text(fs.TimeAMString) || scan.Text(u"AM"))
        baseHour = 0;
    else if (scan.Text(fs.TimePMString) || scan.Text(u"PM"))
        baseHour = 12;
    if (baseHour >= 0)
        scan.Blanks();
    // Parts not given stay zero, so "9" alone is 9:00.
    int hour, minute = 0, second = 0, msec = 0, digits;
    if (!scan.Number(hour, digits))
        return false;
    if (scan.Char(fs.TimeSeparator)) {
        if (!scan.Number(minute, digits))
            return false;
        if (scan.Char(fs.TimeSeparator)) {
            if (!scan.Number(second, digits))
                return false;
            // The digits are whole milliseconds, as the z token writes them: ".5" means 5 ms, not
            // 500.
            if (scan.Char(fs.DecimalSeparator) && !scan.Number(msec, digits))
                return false;
        }
    }
    // A trailing marker is looked for only when none came first, so "AM 9 PM" leaves text over and
    // is refused.
    if (baseHour < 0) {
        if (scan.Text(fs.TimeAMString) || scan.Text(u"AM"))
            baseHour = 0;
        else if (scan.Text(fs.TimePMString) || scan.Text(u"PM"))
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a marker the hour must be 1 to 12. Then 12 AM becomes 0, 12 PM becomes 12 and 3 PM
        // becomes 15.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    scan.Blanks();
    return TryEncodeTime(hour, minute, second, msec, time);
}

[[noreturn]] void Invalid(StringView s, const char16_t* what)
{
    throw EConvertError(u"'" + String(s) + u"' is not a valid " + what);
}

}  // namespace

String FormatDateTime(StringView format, TDateTime dt)
{
    return FormatDateTime(format, dt, FormatSettings());
}

String FormatDateTime(StringView format, TDateTime dt, const TFormatSettings& settings)
{
    TDateTimeWriter writer(dt, settings);
    // The default is put in here because an empty format would write nothing.
    writer.Append(format.empty() ? StringView(u"C") : format);
    return writer.Result();
}

String DateToStr(TDateTime dt)
{
    return DateToStr(dt, FormatSettings());
}

String DateToStr(TDateTime dt, const TFormatSettings& settings)
{
    return FormatDateTime(u"ddddd", dt, settings);
}

String TimeToStr(TDateTime dt)
{
    return TimeToStr(dt, FormatSettings());
}

String TimeToStr(TDateTime dt, const TFormatSettings& settings)
{
    // Two letters choose the long time format; a single t would choose the short one.
    return FormatDateTime(u"tt", dt, settings);
}

String DateTimeToStr(TDateTime dt)
{
    return DateTimeToStr(dt, FormatSettings());
}

String DateTimeToStr(TDateTime dt, const TFormatSettings& settings)
{
    return FormatDateTime(u"c", dt, settings);
}

bool TryStrToDate(StringView s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner scan(s);
    TDateTime date;
    if (!ScanDate(scan, date, settings) || !scan.AtEnd())
        return false;
    // Assigned only after full success, so a failed call leaves the caller's value as it was.
    value = date;
    return true;
}

bool TryStrToDate(StringView s, TDateTime& value)
{
    return TryStrToDate(s, value, FormatSettings());
}

TDateTime StrToDate(StringView s, const TFormatSettings& settings)
{
    TDateTime value;
    if (!TryStrToDate(s, value, settings))
        Invalid(s, u"date");
    return value;
}

TDateTime StrToDate(StringView s)
{
    return StrToDate(s, FormatSettings());
}

bool TryStrToTime(StringView s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner scan(s);
    TDateTime time;
    if (!ScanTime(scan, time, settings) || !scan.AtEnd())
        return false;
    value = time;
    return true;
}

bool TryStrToTime(StringView s, TDateTime& value)
{
    return TryStrToTime(s, value, FormatSettings());
}

TDateTime StrToTime(StringView s, const TFormatSettings& settings)
{
    TDateTime value;
    if (!TryStrToTime(s, value, settings))
        Invalid(s, u"time");
    return value;
}

TDateTime StrToTime(StringView s)
{
    return StrToTime(s, FormatSettings());
}

bool TryStrToDateTime(StringView s, TDateTime& value, const TFormatSettings& settings)
{
    TScanner scan(s);
    // The zero is what a text holding only a date adds, giving midnight.
    TDateTime date, time = 0;
    // Text left after the time is refused rather than silently dropped.
    if (ScanDate(scan, date, settings) && (scan.AtEnd() || (ScanTime(scan, time, settings) && scan.AtEnd()))) {
        // Before day 0 the fraction counts away from zero, the form ToTimeStamp takes apart: day
        // -2 at 06:00 is -2.25, not -1.75.
        value = date >= 0 ? date + time : date - time;
        return true;
    }
    // Starts again from the beginning of the text, so "10:30" is accepted as a time alone, without
    // a day part.
    return TryStrToTime(s, value, settings);
}

bool TryStrToDateTime(StringView s, TDateTime& value)
{
    return TryStrToDateTime(s, value, FormatSettings());
}

TDateTime StrToDateTime(StringView s, const TFormatSettings& settings)
{
    TDateTime value;
    if (!TryStrToDateTime(s, value, settings))
        Invalid(s, u"date and time");
    return value;
}

TDateTime StrToDateTime(StringView s)
{
    return StrToDateTime(s, FormatSettings());
}
