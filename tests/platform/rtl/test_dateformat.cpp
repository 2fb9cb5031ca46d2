/*
 * These tests pin down how moments become text and how text becomes moments. FormatDateTime is
 * driven through tables of format, value and expected string, then through settings that change
 * separators, names and formats. The DateToStr and StrToDate families are checked next, and the
 * last test feeds the output of one into the other. Most expectations rely on the default
 * settings, which give month/day/year and a twelve-hour clock; GermanLike supplies a second
 * locale. Values are compared exactly, so a parser has to rebuild the same double that EncodeDate
 * plus EncodeTime yields.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Tuesday 5 March 2024, 14:07:09.045.
const TDateTime Afternoon = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);

// Adding the time is right just for dates from the origin onward. Before it the fraction counts
// away from zero: 29 December 1899 at 6:00 is -1.25, while this sum would give -1 + 0.25 = -0.75.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, ms);
}

// Sets what these tests need for day-first dates and a 24-hour clock. Month and day names stay at
// their defaults, which is why a long date in this locale still reads "Tuesday, 5. March 2024".
TFormatSettings GermanLike()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'.';
    fs.ShortDateFormat = u"dd.mm.yyyy";
    fs.LongDateFormat = u"dddd, d. mmmm yyyy";
    fs.ShortTimeFormat = u"hh:nn";
    fs.LongTimeFormat = u"hh:nn:ss";
    fs.TimeAMString = u"";
    fs.TimePMString = u"";
    return fs;
}

}  // namespace

// Doubling a letter pads the number, so d gives 5 and dd gives 05, while three or four letters
// switch to short and long names. The longer runs ddddd, dddddd, t and tt expand the date and time
// formats held in the settings. An empty format acts like c, and c drops the time at exact
// midnight. Letters that are no token, such as x and q, are copied, and a quote that is never
// closed runs to the end.
TEST(FormatDateTime, EveryToken)
{
    const struct {
        const char16_t* Format;
        TDateTime Value;
        const char16_t* Expected;
    } cases[] = {
        {u"yyyy-mm-dd", Afternoon, u"2024-03-05"},
        {u"d/m/yy", Afternoon, u"5/3/24"},
        {u"y", Afternoon, u"24"},
        {u"yyyy", At(5, 1, 1), u"0005"},
        {u"ddd dddd", Afternoon, u"Tue Tuesday"},
        {u"aaa aaaa", Afternoon, u"Tue Tuesday"},
        {u"mmm mmmm", Afternoon, u"Mar March"},
        {u"MMM", At(2024, 12, 1), u"Dec"},
        {u"ddddd", Afternoon, u"3/5/2024"},
        {u"dddddd", Afternoon, u"Tuesday, March 5, 2024"},
        {u"h:n:s", Afternoon, u"14:7:9"},
        {u"hh:nn:ss.zzz", Afternoon, u"14:07:09.045"},
        {u"z", Afternoon, u"45"},
        {u"zz", At(2024, 3, 5, 0, 0, 0, 5), u"05"},
        {u"hh", At(2024, 3, 5, 0, 30), u"00"},
        {u"t", Afternoon, u"2:07 PM"},
        {u"tt", Afternoon, u"2:07:09 PM"},
        {u"c", Afternoon, u"3/5/2024 2:07:09 PM"},
        {u"c", At(2024, 3, 5), u"3/5/2024"},
        {u"", Afternoon, u"3/5/2024 2:07:09 PM"},
        {u"\"d\" d 'of' mmmm", Afternoon, u"d 5 of March"},
        {u"'unclosed", Afternoon, u"unclosed"},
        {u"x-q", Afternoon, u"x-q"},
    };
    for (const auto& c : cases) {
        // Names the failing row; the text is converted because the stream takes narrow characters.
        SCOPED_TRACE(StringToUtf8(c.Format));
        EXPECT_EQ(FormatDateTime(c.Format, c.Value), c.Expected);
    }
}

// An m means month unless the last token before it was an hour. Quoted text in between does not
// break the link, so "hh 'h' mm" still gives minutes. The minutes use the link up: in "hh:mm mm"
// the first pair gives 07 and the second gives the month, 03.
TEST(FormatDateTime, MAfterAnHourMeansMinutes)
{
    const struct {
        const char16_t* Format;
        const char16_t* Expected;
    } cases[] = {
        {u"hh:mm", u"14:07"},
        {u"h:m:ss", u"14:7:09"},
        {u"hh 'h' mm", u"14 h 07"},
        {u"mm/dd hh", u"03/05 14"},
        {u"hh:mm mm", u"14:07 03"},
        {u"HH:MM", u"14:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Format));
        EXPECT_EQ(FormatDateTime(c.Format, Afternoon), c.Expected);
    }
}

// A marker anywhere in the format turns the hours to the twelve-hour clock, even when it follows
// them or stands in front, as in "ampm h". The formatter therefore has to know about the marker
// before it writes the hour. Hour 0 shows as 12 AM and hour 12 as 12 PM. Inside quotes the marker
// is plain text, and the hour stays 14.
TEST(FormatDateTime, TwelveHourMarkersKeepTheirCase)
{
    const struct {
        const char16_t* Format;
        TDateTime Value;
        const char16_t* Expected;
    } cases[] = {
        {u"h:mm am/pm", Afternoon, u"2:07 pm"},
        {u"h:mm AM/PM", Afternoon, u"2:07 PM"},
        {u"h:mm Am/Pm", Afternoon, u"2:07 Pm"},
        {u"h:mm a/p", Afternoon, u"2:07 p"},
        {u"h:mm A/P", Afternoon, u"2:07 P"},
        {u"h:mm ampm", Afternoon, u"2:07 PM"},
        {u"h:mm am/pm", At(2024, 3, 5, 9, 5), u"9:05 am"},
        {u"h:nn ampm", At(2024, 3, 5, 0, 30), u"12:30 AM"},
        {u"h:nn ampm", At(2024, 3, 5, 12, 30), u"12:30 PM"},
        {u"ampm h", At(2024, 3, 5, 13, 0), u"PM 1"},
        {u"h 'am/pm'", Afternoon, u"14 am/pm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Format));
        EXPECT_EQ(FormatDateTime(c.Format, c.Value), c.Expected);
    }
}

TEST(FormatDateTime, SeparatorsAndNamesComeFromTheSettings)
{
    const TFormatSettings fs = GermanLike();
    // The c token goes through both formats of the settings, so the order, the dots and the
    // 24-hour clock all change together.
    EXPECT_EQ(FormatDateTime(u"c", Afternoon, fs), u"05.03.2024 14:07:09");
    // The slash in a format stands for the date separator of the settings, and the colon likewise
    // for the time separator.
    EXPECT_EQ(FormatDateTime(u"d/m", Afternoon, fs), u"5.3");
    EXPECT_EQ(FormatDateTime(u"dddddd", Afternoon, fs), u"Tuesday, 5. March 2024");
    TFormatSettings dots;
    dots.TimeSeparator = u'.';
    // The month table is zero-based, so index 2 is March.
    dots.LongMonthNames[2] = u"März";
    EXPECT_EQ(FormatDateTime(u"hh:nn mmmm", Afternoon, dots), u"14.07 März");
}

// Here ddddd expands to a short date format that contains ddddd again. The inner one yields
// nothing instead of recursing without end, and the rest of the format, " x", is still written.
TEST(FormatDateTime, AFormatThatNamesItselfStops)
{
    TFormatSettings fs;
    fs.ShortDateFormat = u"ddddd x";
    EXPECT_EQ(FormatDateTime(u"ddddd", Afternoon, fs), u" x");
}

// DateTimeToStr joins both parts but leaves out a midnight time, as the c token does.
TEST(DateToStr, UsesTheShortDateAndLongTimeFormats)
{
    EXPECT_EQ(DateToStr(Afternoon), u"3/5/2024");
    EXPECT_EQ(TimeToStr(Afternoon), u"2:07:09 PM");
    EXPECT_EQ(DateTimeToStr(Afternoon), u"3/5/2024 2:07:09 PM");
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 5)), u"3/5/2024");
    EXPECT_EQ(DateToStr(Afternoon, GermanLike()), u"05.03.2024");
}

TEST(StrToDate, ReadsInTheShortDateOrder)
{
    // Pins the current year, which the parser needs twice: a date without a year takes 2026, and a
    // two-digit year is placed in a hundred-year window around it. The rows touch both ends of
    // that window, with 76 read as 1976 and 75 as 2075.
    TClockOverride clock(At(2026, 6, 1));
    const struct {
        const char16_t* Text;
        TDateTime Expected;
    } cases[] = {
        {u"3/5/2024", At(2024, 3, 5)},
        {u"03/05/2024", At(2024, 3, 5)},
        {u" 3 / 5 / 2024 ", At(2024, 3, 5)},
        {u"3/5/2024/", At(2024, 3, 5)},
        {u"3/5", At(2026, 3, 5)},
        {u"3/5/24", At(2024, 3, 5)},
        {u"3/5/76", At(1976, 3, 5)},
        {u"3/5/75", At(2075, 3, 5)},
        {u"2/29/2024", At(2024, 2, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(StrToDate(c.Text), c.Expected);
    }
    // The order of the fields comes from the short date format and the separator from its own
    // setting, so day-first text needs both.
    EXPECT_EQ(StrToDate(u"05.03.2024", GermanLike()), At(2024, 3, 5));
    EXPECT_EQ(StrToDate(u"5.3", GermanLike()), At(2026, 3, 5));
    TFormatSettings iso;
    iso.ShortDateFormat = u"yyyy-mm-dd";
    iso.DateSeparator = u'-';
    EXPECT_EQ(StrToDate(u"2024-03-05", iso), At(2024, 3, 5));
    // A two-digit year is accepted even though the format spells yyyy.
    EXPECT_EQ(StrToDate(u"24-03-05", iso), At(2024, 3, 5));
}

// Text left over after the date is refused, a time of day included, and so is a separator other
// than the one in the settings. A trailing separator passes after a complete date, as in
// "3/5/2024/", but not in "3/", where the day is missing.
TEST(StrToDate, RefusesWhatIsNotADate)
{
    const char16_t* const bad[] = {u"",       u"abc",       u"13/1/2024", u"2/30/2024", u"2/29/2023",
                                   u"3/5/2024x", u"3-5-2024", u"3/",       u"/5/2024",   u"3/5/2024 10:00"};
    for (const char16_t* text : bad) {
        SCOPED_TRACE(StringToUtf8(text));
        // A marker value: a failed Try call must leave its output argument as it was.
        TDateTime value = 42;
        EXPECT_FALSE(TryStrToDate(text, value));
        EXPECT_EQ(value, 42);
        EXPECT_THROW(StrToDate(text), EConvertError);
    }
    try {
        StrToDate(u"abc");
        // Reports the case where the call returns normally; without it the message check would be
        // skipped unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'abc' is not a valid date");
    }
}

// A marker may come before or after the time, with or without a space, and a lone number is an
// hour. With a marker the hour must suit a twelve-hour clock, so 13:00 PM and 0:30 AM are refused,
// while 12:00 AM gives 0 and 12:00 PM gives 0.5.
TEST(StrToTime, ReadsHoursMinutesSecondsAndMarkers)
{
    const struct {
        const char16_t* Text;
        TDateTime Expected;
    } cases[] = {
        {u"14:07", EncodeTime(14, 7, 0, 0)},
        {u"14:07:09.045", EncodeTime(14, 7, 9, 45)},
        {u"2:07 PM", EncodeTime(14, 7, 0, 0)},
        {u"2:07pm", EncodeTime(14, 7, 0, 0)},
        {u"12:00 AM", 0},
        {u"12:00 PM", 0.5},
        {u"AM 9:15", EncodeTime(9, 15, 0, 0)},
        {u"5", EncodeTime(5, 0, 0, 0)},
        {u" 5 : 30 ", EncodeTime(5, 30, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(StrToTime(c.Text), c.Expected);
    }
    const char16_t* const bad[] = {u"25:00", u"13:00 PM", u"0:30 AM", u"14:60", u"", u"x", u"14:07 junk", u"14:"};
    for (const char16_t* text : bad) {
        SCOPED_TRACE(StringToUtf8(text));
        EXPECT_THROW(StrToTime(text), EConvertError);
    }
    try {
        StrToTime(u"25:00");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'25:00' is not a valid time");
    }
}

TEST(StrToDateTime, ReadsADateATimeOrBoth)
{
    EXPECT_EQ(StrToDateTime(u"3/5/2024 14:07:09"), At(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(StrToDateTime(u"3/5/2024"), At(2024, 3, 5));
    // A time alone leaves the day part at zero, so the result is just the fraction.
    EXPECT_EQ(StrToDateTime(u"14:07"), EncodeTime(14, 7, 0, 0));
    // Before the origin the time of day counts away from zero too.
    EXPECT_EQ(StrToDateTime(u"12/29/1899 6:00"), -1.25);
    EXPECT_EQ(StrToDateTime(u"05.03.2024 14:07", GermanLike()), At(2024, 3, 5, 14, 7));
    // A valid date does not rescue bad text after it: the whole string has to be used up.
    const char16_t* const bad[] = {u"3/5/2024 junk", u"3/5/2024 14:07 junk", u"junk", u""};
    for (const char16_t* text : bad) {
        SCOPED_TRACE(StringToUtf8(text));
        TDateTime value = 42;
        EXPECT_FALSE(TryStrToDateTime(text, value));
        EXPECT_EQ(value, 42);
    }
    try {
        StrToDateTime(u"3/5/2024 junk");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        // The error quotes the whole input, not just the part that failed to parse.
        EXPECT_EQ(e.Message(), u"'3/5/2024 junk' is not a valid date and time");
    }
}

TEST(DateTimeTextRoundTrip, ShortDateAndLongTimeReadBack)
{
    // Whole seconds on purpose: the long time format writes no milliseconds, so any would be lost
    // on the way.
    const TDateTime moments[] = {At(2024, 3, 5, 14, 7, 9), At(1999, 12, 31, 23, 59, 59), At(2000, 1, 1, 0, 0, 1)};
    for (TDateTime m : moments) {
        EXPECT_EQ(StrToDateTime(DateTimeToStr(m)), m);
        // Writer and reader must get the same settings, since the reader takes field order and
        // separators from them.
        EXPECT_EQ(StrToDateTime(DateTimeToStr(m, GermanLike()), GermanLike()), m);
    }
}
