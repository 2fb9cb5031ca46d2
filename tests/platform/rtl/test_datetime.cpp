/*
 * These tests fix the number behind a date and time: whole days counted from 30 December 1899,
 * with the time of day as a fraction. One table drives encoding, decoding and the day of the week,
 * and further tests cover refused input, rounding at midnight, values before the origin and leap
 * years. The last test replaces the clock that Now, Date, Time and CurrentYear read.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <limits>

namespace {

struct TDateCase {
    int Year, Month, Day;
    double Serial;
    int DayOfWeek;  // 1 = Sunday
};

// The rows sit where a calendar is easily wrong. Serial 60 is 28 February 1900 and 61 is 1 March,
// so 1900 has no leap day; 29 February 2000 does exist. The first and last days of the range, in
// years 1 and 9999, are included, as are both sides of zero.
const TDateCase DateCases[] = {
    {1899, 12, 30, 0, 7},   {1899, 12, 29, -1, 6},   {1900, 1, 1, 2, 2},       {1900, 2, 28, 60, 4},
    {1900, 3, 1, 61, 5},    {2000, 1, 1, 36526, 7},  {2000, 2, 29, 36585, 3},  {2024, 2, 29, 45351, 5},
    {2026, 12, 18, 46374, 6}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
};

}  // namespace

TEST(DateTimeEncode, DatesMapToTheirSerialAndBack)
{
    for (const TDateCase& c : DateCases) {
        SCOPED_TRACE(testing::Message() << c.Year << "-" << c.Month << "-" << c.Day);
        EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Serial);
        int y, m, d;
        DecodeDate(c.Serial, y, m, d);
        EXPECT_EQ(y, c.Year);
        EXPECT_EQ(m, c.Month);
        EXPECT_EQ(d, c.Day);
        // The 0.75 is added away from zero, so the day must be found by truncating: -1.75 still
        // belongs to day -1, where rounding down would give -2.
        EXPECT_EQ(DayOfWeek(c.Serial >= 0 ? c.Serial + 0.75 : c.Serial - 0.75), c.DayOfWeek);
    }
}

// Years run from 1 to 9999, and the day is checked against its own month and year. The Try form
// reports the same refusals by returning false and leaves its output alone.
TEST(DateTimeEncode, InvalidDatesAndTimesRaiseConvertErrors)
{
    const int badDates[][3] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},   {10000, 1, 1},
                               {2023, 13, 1}, {2023, 0, 1},  {2023, 4, 31}, {2023, 1, 0}};
    for (const auto& d : badDates) {
        SCOPED_TRACE(testing::Message() << d[0] << "-" << d[1] << "-" << d[2]);
        try {
            EncodeDate(d[0], d[1], d[2]);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
        }
        TDateTime untouched = 42;
        EXPECT_FALSE(TryEncodeDate(d[0], d[1], d[2], untouched));
        EXPECT_EQ(untouched, 42);
    }
    // Each row breaks a single field by the smallest step past its range, so every limit is tested
    // by itself.
    const int badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : badTimes)
        EXPECT_THROW(EncodeTime(t[0], t[1], t[2], t[3]), EConvertError);
}

TEST(DateTimeEncode, TimesAreFractionsOfTheDay)
{
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    int h, n, s, ms;
    // The last millisecond of a day must survive the addition of a large day number without
    // rounding up to midnight.
    DecodeTime(EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 999), h, n, s, ms);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(n, 59);
    EXPECT_EQ(s, 59);
    EXPECT_EQ(ms, 999);
}

TEST(DateTimeDecode, AMomentJustBeforeMidnightRoundsIntoTheNextDay)
{
    int y, m, d, h, n, s, ms;
    // The value falls about 9 microseconds short of midnight (1e-10 of 86400 seconds), less than
    // half a millisecond. Rounding the time gives a full day, which must carry into the date: 28
    // February becomes 29 February at 0:00, not 28 February at 0:00 or 24:00.
    DecodeDateTime(EncodeDate(2024, 2, 28) + 0.9999999999, y, m, d, h, n, s, ms);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(ms, 0);
}

TEST(DateTimeDecode, NegativeValuesKeepTheTimeAsTheirAbsoluteFraction)
{
    int y, m, d, h, n, s, ms;
    // The whole part, -1, selects 29 December, and the fraction without its sign, 0.25, is 6:00.
    DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
    EXPECT_EQ(y, 1899);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(n, 0);
}

TEST(DateTimeDecode, NonFiniteValuesRaiseConvertErrors)
{
    int y, m, d;
    EXPECT_THROW(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d), EConvertError);
    EXPECT_THROW(DecodeDate(std::numeric_limits<double>::infinity(), y, m, d), EConvertError);
}

TEST(DateTimeLeapYears, FollowTheGregorianRules)
{
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2100, 2), 28);
    // A month out of range gives 0 days instead of an error.
    EXPECT_EQ(DaysInAMonth(2024, 13), 0);
}

TEST(DateTimeClock, NowDateAndTimeReadTheReplaceableClock)
{
    const TDateTime moment = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 0, 0);
    // The override lasts as long as this object, so it needs a name and a scope that covers the
    // checks.
    TClockOverride outer(moment);
    EXPECT_EQ(Now(), moment);
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
    int h, n, s, ms;
    DecodeTime(Time(), h, n, s, ms);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(n, 30);
    EXPECT_LT(Time(), 1.0);
    EXPECT_EQ(CurrentYear(), 2024);
    {
        int calls = 0;
        // The counter shows that the clock is called afresh for each Now: the results are 1.5 and
        // then 2.5.
        TClockOverride inner(TClockFunction([&calls] { return ++calls + 0.5; }));
        EXPECT_EQ(Now(), 1.5);
        EXPECT_EQ(Now(), 2.5);
    }
    // Leaving the inner scope brings back the outer clock, not the system one.
    EXPECT_EQ(Now(), moment);
}
