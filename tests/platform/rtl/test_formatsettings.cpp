/*
 * Checks the stock TFormatSettings values and the scoped TFormatSettingsOverride. FloatToStr
 * called without settings reads the current ones, so its output shows which override is in force.
 */
#include <gtest/gtest.h>

#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FormatSettings.h"

TEST(FormatSettingsDefaults, AreTheUsEnglishSet)
{
    const TFormatSettings fs = TFormatSettings::Default();
    EXPECT_EQ(fs.CurrencyString, u"$");
    EXPECT_EQ(fs.CurrencyFormat, 0);
    EXPECT_EQ(fs.NegCurrFormat, 0);
    EXPECT_EQ(fs.ThousandSeparator, u',');
    EXPECT_EQ(fs.DecimalSeparator, u'.');
    EXPECT_EQ(fs.CurrencyDecimals, 2);
    EXPECT_EQ(fs.DateSeparator, u'/');
    EXPECT_EQ(fs.TimeSeparator, u':');
    EXPECT_EQ(fs.ShortDateFormat, u"M/d/yyyy");
    EXPECT_EQ(fs.TimeAMString, u"AM");
    EXPECT_EQ(fs.TimePMString, u"PM");
    // The name arrays count from 0: index 0 is January in the month names and Sunday in the day
    // names.
    EXPECT_EQ(fs.ShortMonthNames[0], u"Jan");
    EXPECT_EQ(fs.LongMonthNames[11], u"December");
    EXPECT_EQ(fs.ShortDayNames[0], u"Sun");
    EXPECT_EQ(fs.LongDayNames[6], u"Saturday");
    EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 50);
}

TEST(FormatSettingsOverride, ReplacesTheCurrentSettingsAndRestoresThemInOrder)
{
    const String before = FloatToStr(1.5);
    {
        TFormatSettings comma;
        comma.DecimalSeparator = u',';
        TFormatSettingsOverride outer(comma);
        EXPECT_EQ(FloatToStr(1.5), u"1,5");
        {
            TFormatSettings hash;
            hash.DecimalSeparator = u'#';
            // Overrides nest. When this one ends, the outer comma must come back, not the point
            // that was current before both.
            TFormatSettingsOverride inner(hash);
            EXPECT_EQ(FloatToStr(1.5), u"1#5");
        }
        EXPECT_EQ(FloatToStr(1.5), u"1,5");
    }
    EXPECT_EQ(FloatToStr(1.5), before);
    EXPECT_EQ(FormatSettings().DecimalSeparator, u'.');
}
