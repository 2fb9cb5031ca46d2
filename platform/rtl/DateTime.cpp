/*
 * Converts between calendar or clock fields and a date-time, which counts days and holds the time
 * of day as a fraction. Encoding checks each field's range; decoding first goes through
 * TTimeStamp, which rounds to whole milliseconds so that date and time agree. Now() reads a
 * replaceable clock shared by the whole program, or the system's when none is set, and Date, Time
 * and CurrentYear build on it.
 */
#include "platform/rtl/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/rtl/Exceptions.h"

namespace {

// A local static is constructed on first use, so the clock can be read even while other statics
// are being initialised.
TClockFunction& ClockSlot()
{
    static TClockFunction clock;
    return clock;
}

TDateTime SystemNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int msec = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // A leap second can arrive as 60, which EncodeTime would refuse, so it is held at 59.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59, msec < 0 ? 0 : msec);
}

// Days since 0001-01-01 (day 1) and milliseconds into that day.
struct TTimeStamp {
    int64_t Date;
    int64_t Time;
};

TTimeStamp ToTimeStamp(TDateTime dt)
{
    // Far beyond year 9999, yet small enough for the millisecond count to fit.
    if (!std::isfinite(dt) || std::fabs(dt) > 1e10)
        throw EConvertError(u"Invalid date-time value");
    // Halves to even, as the FPU rounds in its default mode.
    const int64_t msec = static_cast<int64_t>(std::nearbyint(dt * MSecsPerDay));
    // Division truncates towards zero and the time comes from the magnitude, so -1.25 is day -1 at
    // 06:00.
    const int64_t days = msec / MSecsPerDay;
    const int64_t time = (msec < 0 ? -msec : msec) % MSecsPerDay;
    return {DateDelta + days, time};
}

}  // namespace

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // With 0 days, no day of an invalid month can pass a range check.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    int dayOfYear = day;
    for (int m = 1; m < month; ++m)
        dayOfYear += DaysInAMonth(year, m);
    const int y = year - 1;
    // Whole years before this one, plus their leap days. For 2024, y is 2023 and the leap days are
    // 505 - 20 + 5 = 490.
    date = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - DateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time)
{
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 ||
        msec >= 1000)
        return false;
    // The cast comes before the division, so 06:00 gives 0.25 rather than a truncated 0.
    time = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(u"Invalid argument to date encode");
    return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(u"Invalid argument to time encode");
    return result;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    int64_t t = ToTimeStamp(dt).Date;
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    constexpr int64_t D1 = 365;
    constexpr int64_t D4 = D1 * 4 + 1;
    constexpr int64_t D100 = D4 * 25 - 1;
    constexpr int64_t D400 = D100 * 4 + 1;
    // Makes the day count zero-based, so that the divisions below split it into whole cycles.
    --t;
    int64_t y = 1;
    y += (t / D400) * 400;
    t %= D400;
    int64_t i = t / D100;
    int64_t d = t % D100;
    // The last day of a 400-year cycle divides out as a fifth century. Stepping back keeps 31
    // December 400 from becoming a day in 401.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    i = d / D4;
    d %= D4;
    y += i * 4;
    i = d / D1;
    d %= D1;
    // The same correction for day 366 of a leap year, which divides out as a fifth year.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    year = static_cast<int>(y);
    int m = 1;
    while (m < 12 && d >= DaysInAMonth(year, m)) {
        d -= DaysInAMonth(year, m);
        ++m;
    }
    month = m;
    day = static_cast<int>(d) + 1;
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec)
{
    int64_t t = ToTimeStamp(dt).Time;
    msec = static_cast<int>(t % 1000);
    t /= 1000;
    second = static_cast<int>(t % 60);
    t /= 60;
    minute = static_cast<int>(t % 60);
    hour = static_cast<int>(t / 60);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec)
{
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, second, msec);
}

int DayOfWeek(TDateTime dt)
{
    const int64_t date = ToTimeStamp(dt).Date;
    // Sunday is 1 and Saturday 7. The second modulo keeps the result in range for negative day
    // numbers: -1 gives 7.
    return static_cast<int>(((date % 7) + 7) % 7) + 1;
}

TDateTime Now()
{
    const TClockFunction& clock = ClockSlot();
    return clock ? clock() : SystemNow();
}

TDateTime Date()
{
    return std::floor(Now());
}

TDateTime Time()
{
    // The clock is read once, so both terms belong to the same moment even around midnight.
    const TDateTime now = Now();
    return now - std::floor(now);
}

int CurrentYear()
{
    int year, month, day;
    DecodeDate(Now(), year, month, day);
    return year;
}

void SetClock(TClockFunction clock)
{
    ClockSlot() = std::move(clock);
}

TClockOverride::TClockOverride(TDateTime fixedMoment)
    : TClockOverride(TClockFunction([fixedMoment] { return fixedMoment; }))
{
}

// The previous clock is saved before the body replaces it. Nested overrides must end in reverse
// order for each to restore the right one.
TClockOverride::TClockOverride(TClockFunction clock)
    : FSaved(ClockSlot())
{
    ClockSlot() = std::move(clock);
}

TClockOverride::~TClockOverride()
{
    ClockSlot() = std::move(FSaved);
}
