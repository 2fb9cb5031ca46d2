// The locale settings every number, currency and date routine formats and
// parses with: one process-wide current record, replaceable in tests.
#pragma once

#include <array>

#include "platform/rtl/Strings.h"

struct TFormatSettings {
    String CurrencyString = u"$";
    // Placement of the currency string for positive amounts:
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    int CurrencyFormat = 0;
    // Negative amounts, 0..15 as the framework numbers them:
    // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-",
    // 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
    int NegCurrFormat = 0;
    WideChar ThousandSeparator = u',';
    WideChar DecimalSeparator = u'.';
    int CurrencyDecimals = 2;
    WideChar DateSeparator = u'/';
    WideChar TimeSeparator = u':';
    String ShortDateFormat = u"M/d/yyyy";
    String LongDateFormat = u"dddd, mmmm d, yyyy";
    String TimeAMString = u"AM";
    String TimePMString = u"PM";
    String ShortTimeFormat = u"h:mm AMPM";
    String LongTimeFormat = u"h:mm:ss AMPM";
    // Index 0 is January.
    std::array<String, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    std::array<String, 12> LongMonthNames{u"January", u"February", u"March",     u"April",
                                          u"May",     u"June",     u"July",      u"August",
                                          u"September", u"October", u"November", u"December"};
    // Index 0 is Sunday, matching DayOfWeek() - 1.
    std::array<String, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    std::array<String, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                       u"Thursday", u"Friday", u"Saturday"};
    // A two-digit year is read as the year within this many years before now
    // (0: always the current century).
    int TwoDigitYearCenturyWindow = 50;

    // The customary US English set (the same as a default-constructed record).
    static TFormatSettings Default() { return TFormatSettings{}; }
};

// The settings the routines without an explicit TFormatSettings use.
TFormatSettings& FormatSettings();

// Replaces the current settings for its lifetime and puts the previous ones back.
class TFormatSettingsOverride {
public:
    explicit TFormatSettingsOverride(const TFormatSettings& settings);
    ~TFormatSettingsOverride();
    TFormatSettingsOverride(const TFormatSettingsOverride&) = delete;
    TFormatSettingsOverride& operator=(const TFormatSettingsOverride&) = delete;

private:
    TFormatSettings FSaved;
};
