/*
 * Numbers are turned into text by fixed format kinds and by picture strings, and text is read back
 * into doubles and Currency. Most cases are rows of input and exact expected string, grouped by
 * function, with the comma-decimal locale repeated for several of them. Output rounds halves away
 * from zero on decimal digits, while reading a Currency rounds halves to even; both rules are
 * pinned, so a shared rounding helper cannot serve both unchanged. Currency cases are given as raw
 * integers, one unit being a ten-thousandth.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"

namespace {

// Comma decimals, dot thousands, the currency after the number.
TFormatSettings GermanLike()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.CurrencyString = String(1, u'€');
    // Form 3 writes the amount, a space and the currency; form 8 below does the same with a
    // leading minus.
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    return fs;
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

}  // namespace

// Rounding to fifteen digits hides binary noise: 0.1 + 0.2 is 0.30000000000000004 as a double and
// prints as 0.3. An exponent appears once the integer part needs more than fifteen digits, as at
// 1e15, and for small values such as 0.00001, while 0.0001 stays plain. Negative zero loses its
// sign.
TEST(FloatToStrGeneral, ShowsUpToFifteenSignificantDigits)
{
    const struct {
        double Value;
        const char16_t* Expected;
    } cases[] = {
        {0, u"0"},
        {-0.0, u"0"},
        {1.5, u"1.5"},
        {-1.5, u"-1.5"},
        {0.1 + 0.2, u"0.3"},
        {1.0 / 3, u"0.333333333333333"},
        {2.0 / 3, u"0.666666666666667"},
        {1.23456789012345678, u"1.23456789012346"},
        {123456789012345.0, u"123456789012345"},
        {1e15, u"1E15"},
        {1e100, u"1E100"},
        {0.0001, u"0.0001"},
        {0.00001, u"1E-5"},
        {-1.5e-10, u"-1.5E-10"},
        {NaN, u"NAN"},
        {Inf, u"INF"},
        {-Inf, u"-INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value);
        EXPECT_EQ(FloatToStr(c.Value), c.Expected);
    }
}

// Precision counts significant digits, but the meaning of Digits depends on the kind: decimals for
// fixed, number and currency, and the least number of exponent digits for general and exponent. So
// 1234.5678 with 4/2 gives 1.235E+03. Rounding comes before grouping and before the sign is
// chosen: -999.999 becomes -1,000.00, and -0.001 becomes 0.00 without a minus. A fixed value too
// large for its precision, such as 1e20 at 15, falls back to the general form.
TEST(FloatToStrF, EachFormatKind)
{
    const struct {
        double Value;
        TFloatFormat Format;
        int Precision, Digits;
        const char16_t* Expected;
    } cases[] = {
        {1234.5678, ffGeneral, 6, 0, u"1234.57"},
        {1e20, ffGeneral, 15, 3, u"1E020"},
        {1234.5678, ffExponent, 4, 0, u"1.235E+3"},
        {1234.5678, ffExponent, 4, 2, u"1.235E+03"},
        {-0.00012345, ffExponent, 3, 0, u"-1.23E-4"},
        {0, ffExponent, 3, 0, u"0.00E+0"},
        {1.5, ffExponent, 1, 0, u"1.5E+0"},  // precision is at least 2
        {1234.5678, ffFixed, 15, 2, u"1234.57"},
        {-1234.5678, ffFixed, 15, 0, u"-1235"},
        {0.5, ffFixed, 15, 0, u"1"},
        {2.5, ffFixed, 15, 0, u"3"},
        {-2.5, ffFixed, 15, 0, u"-3"},
        {1.005, ffFixed, 15, 2, u"1.01"},
        {0.04, ffFixed, 15, 3, u"0.040"},
        {-0.001, ffFixed, 15, 2, u"0.00"},
        {1e20, ffFixed, 15, 2, u"1E20"},
        {1234567.891, ffNumber, 15, 2, u"1,234,567.89"},
        {1234.5678, ffNumber, 15, 2, u"1,234.57"},
        {-999.999, ffNumber, 15, 2, u"-1,000.00"},
        {123, ffNumber, 15, 0, u"123"},
        {1234.5, ffCurrency, 15, 2, u"$1,234.50"},
        {-1234.5, ffCurrency, 15, 2, u"($1,234.50)"},
        {-0.001, ffCurrency, 15, 2, u"$0.00"},
        {NaN, ffFixed, 15, 2, u"NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value << " kind " << c.Format << " " << c.Precision << "/" << c.Digits);
        EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits), c.Expected);
    }
}

// The position in each array is the format number it tests, so the order of the strings must not
// change.
TEST(FloatToStrF, CurrencyPlacementFollowsBothLocaleFormats)
{
    const char16_t* const positive[] = {u"$1.50", u"1.50$", u"$ 1.50", u"1.50 $"};
    const char16_t* const negative[] = {u"($1.50)", u"-$1.50",  u"$-1.50",   u"$1.50-",  u"(1.50$)",  u"-1.50$",
                                        u"1.50-$",  u"1.50$-",  u"-1.50 $",  u"-$ 1.50", u"1.50 $-",  u"$ 1.50-",
                                        u"$ -1.50", u"1.50- $", u"($ 1.50)", u"(1.50 $)"};
    TFormatSettings fs;
    for (int i = 0; i < 4; ++i) {
        fs.CurrencyFormat = i;
        EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2, fs), positive[i]) << "CurrencyFormat " << i;
    }
    for (int i = 0; i < 16; ++i) {
        fs.NegCurrFormat = i;
        EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2, fs), negative[i]) << "NegCurrFormat " << i;
    }
}

TEST(FloatToStrF, CommaDecimalLocale)
{
    const TFormatSettings fs = GermanLike();
    EXPECT_EQ(FloatToStr(1.5, fs), u"1,5");
    EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2, fs), u"1.234.567,89");
    EXPECT_EQ(FloatToStrF(1234567.891, ffCurrency, 15, 2, fs), u"1.234.567,89 €");
    EXPECT_EQ(FloatToStrF(-1234567.891, ffCurrency, 15, 2, fs), u"-1.234.567,89 €");
    // Three significant digits and at least two exponent digits; the decimal comma applies to the
    // mantissa here too.
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 3, 2, fs), u"1,23E+03");
}

// The extreme amounts have 19 significant digits, more than a double can hold, so they come out
// right just when the integer is formatted directly. Raw 25 is 0.0025, an exact half at three
// decimals, and rounds up to 0.003.
TEST(CurrToStrF, AmountsAreExactToTheLastTenThousandth)
{
    const struct {
        int64_t Raw;
        TFloatFormat Format;
        int Digits;
        const char16_t* Expected;
    } cases[] = {
        {15000, ffGeneral, 0, u"1.5"},
        {-1, ffGeneral, 0, u"-0.0001"},
        {std::numeric_limits<int64_t>::max(), ffGeneral, 0, u"922337203685477.5807"},
        {std::numeric_limits<int64_t>::min(), ffGeneral, 0, u"-922337203685477.5808"},
        {25, ffFixed, 3, u"0.003"},
        {12345000, ffCurrency, 2, u"$1,234.50"},
        {-12345678, ffNumber, 2, u"-1,234.57"},
        {0, ffCurrency, 2, u"$0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Raw);
        EXPECT_EQ(CurrToStrF(Currency::FromRaw(c.Raw), c.Format, c.Digits), c.Expected);
    }
    EXPECT_EQ(CurrToStr(Currency::FromRaw(12345)), u"1.2345");
}

// A carry can lengthen the number: 9.995 becomes 10.00, and 999999.5 gains both a digit and a
// second separator. A result that rounds to zero drops its minus.
TEST(FormatFloat, PicturesRoundOnTheShortestDecimalDigits)
{
    // 2.675 and 1.005 sit just below the half in binary; their shortest
    // decimal forms are exact halves and round away from zero.
    const struct {
        const char16_t* Format;
        double Value;
        const char16_t* Expected;
    } cases[] = {
        {u"0.00", 2.675, u"2.68"},
        {u"0.00", 1.005, u"1.01"},
        {u"0.00", 0.125, u"0.13"},
        {u"0.00", -0.125, u"-0.13"},
        {u"0.00", 9.995, u"10.00"},
        {u"0", 0.5, u"1"},
        {u"0", 1.5, u"2"},
        {u"0", 2.5, u"3"},
        {u"0", -2.5, u"-3"},
        {u"#,##0", 999999.5, u"1,000,000"},
        {u"0.00", -0.001, u"0.00"},
        {u"0.000", -1e-10, u"0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value);
        EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected);
    }
}

// A 0 forces a digit, while # shows one just where it matters, so "#.##" turns zero into an empty
// string. Integer digits beyond the placeholders are kept: "00" with 12345 still prints 12345. The
// sign goes before leading literals, as in -$5.00, and a second decimal point is ignored. A
// picture without placeholders gives its literal text alone, and an empty one means the general
// format, which also takes over for 1e20.
TEST(FormatFloat, PlaceholdersSeparatorsAndLiterals)
{
    const struct {
        const char16_t* Format;
        double Value;
        const char16_t* Expected;
    } cases[] = {
        {u"#,##0.00", 1234567.891, u"1,234,567.89"},
        {u"#,##0.00", 0, u"0.00"},
        {u"0,000", 1234, u"1,234"},
        {u"#.##", 0, u""},
        {u"#.##", 0.5, u".5"},
        {u"0.##", 0.5, u"0.5"},
        {u"0.##", 1, u"1"},
        {u"#.##", 1.255, u"1.26"},
        {u"000", 7, u"007"},
        {u"0", 1234, u"1234"},
        {u"#", 1234.5, u"1235"},
        {u".00", 12.5, u"12.50"},
        {u"###00", 5, u"05"},
        {u"###00", 120, u"120"},
        {u"00", 12345, u"12345"},
        {u"\"$\"#,##0.00", 1234.5, u"$1,234.50"},
        {u"'Total: '0", 42, u"Total: 42"},
        {u"0 'kg'", -3, u"-3 kg"},
        {u"$0.00", -5, u"-$5.00"},
        {u"0.0.0", 1.25, u"1.25"},
        {u"hh:mm", 1.5, u"hh:mm"},
        {u"0", 1e20, u"1E20"},
        {u"", 1.5, u"1.5"},
        {u"0.00", NaN, u"NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value);
        EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected);
    }
}

// Semicolons split a picture into sections for positive, negative and zero. A negative section
// gets the value without its sign, so -1.5 in "(0.00)" shows as (1.50). When that section is empty
// the first one is used with a minus. An empty first section falls back to the general format, and
// a semicolon inside quotes does not split.
TEST(FormatFloat, SectionsForNegativeAndZero)
{
    const struct {
        const char16_t* Format;
        double Value;
        const char16_t* Expected;
    } cases[] = {
        {u"0.00;(0.00);zero", 1.5, u"1.50"},
        {u"0.00;(0.00);zero", -1.5, u"(1.50)"},
        {u"0.00;(0.00);zero", 0, u"zero"},
        {u"0.00;(0.00)", 0, u"0.00"},
        {u"0.00;;\"nil\"", -1.5, u"-1.50"},
        {u"0.00;;\"nil\"", 0, u"nil"},
        {u"0.00;\"a;b\"0", -2, u"a;b2"},
        {u";(0)", -2, u"(2)"},
        {u";(0)", 2, u"2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value);
        EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected);
    }
}

// The integer placeholders set how many digits stand before the point: "00.0E+0" turns 1234.5 into
// 12.3E+2. E+ writes the sign in both directions and E- just for negative exponents, with the case
// of the letter kept. The zeros after it are a minimum width, limited to four. Rounding can raise
// the exponent, as when -9.999 becomes -1.00E+01.
TEST(FormatFloat, Exponents)
{
    const struct {
        const char16_t* Format;
        double Value;
        const char16_t* Expected;
    } cases[] = {
        {u"0.00E+00", 1234.5, u"1.23E+03"},
        {u"0.00E+00", 0.00012345, u"1.23E-04"},
        {u"0.00E-00", 1234.5, u"1.23E03"},
        {u"0.0e-0", 0.00012345, u"1.2e-4"},
        {u"0.0e+0", 1234.5, u"1.2e+3"},
        {u"00.0E+0", 1234.5, u"12.3E+2"},
        {u"0.00E+00", 0, u"0.00E+00"},
        {u"0.00E+00", -9.999, u"-1.00E+01"},
        {u"0E+0000000", 5, u"5E+0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value);
        EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Expected);
    }
}

TEST(FormatFloat, CommaDecimalLocale)
{
    const TFormatSettings fs = GermanLike();
    // Pictures are written with a comma for grouping and a point for decimals in any locale; the
    // settings decide the characters that come out.
    EXPECT_EQ(FormatFloat(u"#,##0.00", 1234567.891, fs), u"1.234.567,89");
    EXPECT_EQ(FormatFloat(u"0.0E+00", 1234.5, fs), u"1,2E+03");
}

// Follows the same picture rules, sections included, but works on the integer amount, so the
// largest one keeps its last digit.
TEST(FormatCurr, UsesTheExactAmount)
{
    const struct {
        const char16_t* Format;
        int64_t Raw;
        const char16_t* Expected;
    } cases[] = {
        {u"#,##0.00", 12345678, u"1,234.57"},
        {u"0.00", 25, u"0.00"},
        {u"0.000", 25, u"0.003"},
        {u"0.000", -25, u"-0.003"},
        {u"0.00;(0.00)", -15000, u"(1.50)"},
        {u"0;;zero", 0, u"zero"},
        {u"", 15000, u"1.5"},
        {u"#,##0.0000", std::numeric_limits<int64_t>::max(), u"922,337,203,685,477.5807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Raw);
        EXPECT_EQ(FormatCurr(c.Format, Currency::FromRaw(c.Raw)), c.Expected);
    }
}

// Blanks around the number are allowed, and digits may be absent on one side of the point. A value
// too small for a double becomes 0, in contrast to one that is too large, which is refused.
TEST(StrToFloat, AcceptsTheFrameworkSyntax)
{
    const struct {
        const char16_t* Text;
        double Expected;
    } cases[] = {
        {u"1.5", 1.5},     {u"  -2.25  ", -2.25}, {u"1e3", 1000},   {u"1.5E-2", 0.015},
        {u".5", 0.5},      {u"5.", 5},           {u"+7", 7},       {u"0.1", 0.1},
        {u"1e-400", 0},    {u"00012", 12},       {u"1.7976931348623157e308", 1.7976931348623157e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Expected);
        EXPECT_EQ(StrToFloat(c.Text), c.Expected);
    }
}

// Grouping separators are refused, so "1,000" written by the formatter does not read back, and
// neither does "INF". An exponent needs digits, and a sign or a point alone is no number.
TEST(StrToFloat, RefusesEverythingElse)
{
    const char16_t* const bad[] = {u"",   u" ",    u"abc",  u"1,5", u"1.2.3", u"1e",   u"1e+", u"--1",
                                   u"1 2", u"1e999", u"0x10", u".",   u"-",     u"INF",  u"1.5x", u"1,000"};
    for (const char16_t* text : bad) {
        SCOPED_TRACE(StringToUtf8(text));
        // As a marker, 42 differs from the default of 7 used below, so an output overwritten on
        // failure would show.
        double value = 42;
        EXPECT_FALSE(TryStrToFloat(text, value));
        EXPECT_EQ(value, 42);
        EXPECT_EQ(StrToFloatDef(text, 7), 7);
        EXPECT_THROW(StrToFloat(text), EConvertError);
    }
    try {
        StrToFloat(u"abc");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'abc' is not a valid floating point value");
    }
}

TEST(StrToFloat, CommaDecimalLocale)
{
    const TFormatSettings fs = GermanLike();
    EXPECT_EQ(StrToFloat(u"1,5", fs), 1.5);
    EXPECT_EQ(StrToFloat(u"-1,25E2", fs), -125);
    double value;
    EXPECT_FALSE(TryStrToFloat(u"1.5", value, fs));
    // Even the thousands separator of the same locale is refused.
    EXPECT_FALSE(TryStrToFloat(u"1.234,5", value, fs));
}

// Scaled to ten-thousandths, 0.00005 is 0.5 and goes to the even 0, while 0.00015 is 1.5 and goes
// to 2. Just past the half, 0.000051 rounds up to 1. The decision has to use the decimal text,
// since neither half is exact in binary.
TEST(StrToCurr, RoundsToTenThousandthsWithHalvesToEven)
{
    const struct {
        const char16_t* Text;
        int64_t Raw;
    } cases[] = {
        {u"1.23456", 12346},
        {u"0.00005", 0},
        {u"0.00015", 2},
        {u"0.000051", 1},
        {u"-1.5", -15000},
        {u"1e3", 10000000},
        {u"1e-30", 0},
        {u"922337203685477.5807", std::numeric_limits<int64_t>::max()},
        {u"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(StrToCurr(c.Text).Raw(), c.Raw);
    }
    // The first text is one unit above the largest amount. With a minus the same digits are valid,
    // because the 64-bit range reaches one further below zero.
    const char16_t* const bad[] = {u"922337203685477.5808", u"1e20", u"abc", u""};
    for (const char16_t* text : bad) {
        SCOPED_TRACE(StringToUtf8(text));
        EXPECT_THROW(StrToCurr(text), EConvertError);
        EXPECT_EQ(StrToCurrDef(text, Currency::FromRaw(3)).Raw(), 3);
    }
    EXPECT_EQ(StrToCurr(u"1,5", GermanLike()).Raw(), 15000);
}
