// Dates and times as the framework keeps them: a double counting days since
// 1899-12-30, the fraction being the time of day. The clock behind Now() can
// be replaced, so code that stamps the current moment can be tested.
#pragma once

#include <cstdint>
#include <functional>

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = 24 * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;
// Days from 0001-01-01 (day 1) to 1899-12-30 (day 0 of TDateTime).
constexpr int DateDelta = 693594;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);  // 0 for a month outside 1..12

// Year 1..9999, month 1..12, day within the month; EConvertError otherwise.
TDateTime EncodeDate(int year, int month, int day);
// Hour 0..23, minute and second 0..59, millisecond 0..999; EConvertError otherwise.
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& time);

// Decoding rounds to the nearest millisecond first, so a moment a hair before
// midnight belongs to the next day rather than showing 23:59:59.1000.
// A negative value counts days before 1899-12-30 with the time of day as its
// absolute fraction (-1.25 is 1899-12-29 06:00).
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);
// 1 is Sunday, 7 is Saturday.
int DayOfWeek(TDateTime dt);

// The current moment in local time, read through the clock.
TDateTime Now();
TDateTime Date();  // today at midnight
TDateTime Time();  // the time of day alone
int CurrentYear();

using TClockFunction = std::function<TDateTime()>;
// Replaces the clock behind Now(); an empty function restores the system clock.
void SetClock(TClockFunction clock);

// Holds the clock at a given moment (or behind a given function) for its lifetime.
class TClockOverride {
public:
    explicit TClockOverride(TDateTime fixedMoment);
    explicit TClockOverride(TClockFunction clock);
    ~TClockOverride();
    TClockOverride(const TClockOverride&) = delete;
    TClockOverride& operator=(const TClockOverride&) = delete;

private:
    TClockFunction FSaved;
};
