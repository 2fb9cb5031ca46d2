/*
 * Format is checked specifier by specifier: integers, bit patterns, strings, floats and currency,
 * then argument selection, locale settings and errors. A call parses the format from left to right
 * and takes typed arguments as it goes, each of which must suit its specifier, since nothing is
 * converted between integer, float and string. Width and justification pad the finished text,
 * while precision means something different for each kind.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace {

// For integers the precision is a minimum number of digits, filled with zeros after the sign, and
// the width then pads with blanks: "%8.5d" makes 00042 and puts three blanks before it.
TEST(Format, IntegersWithWidthPrecisionAndJustification)
{
    EXPECT_EQ(Format(u"%d", {42}), u"42");
    EXPECT_EQ(Format(u"[%5d]", {-42}), u"[  -42]");
    EXPECT_EQ(Format(u"[%-5d]", {-42}), u"[-42  ]");
    EXPECT_EQ(Format(u"[%.5d]", {-42}), u"[-00042]");
    EXPECT_EQ(Format(u"[%8.5d]", {42}), u"[   00042]");
    EXPECT_EQ(Format(u"[%2d]", {12345}), u"[12345]");
    // The magnitude of this value does not fit a signed 64-bit integer, so negating it before
    // printing would overflow.
    EXPECT_EQ(Format(u"%d", {INT64_MIN}), u"-9223372036854775808");
    EXPECT_EQ(Format(u"%d", {UINT64_MAX}), u"18446744073709551615");
    EXPECT_EQ(Format(u"%D", {7}), u"7");
}

// The argument's own type sets the width: an int of -1 shows 32 bits, giving FFFFFFFF, and an
// int64_t of -1 shows 64.
TEST(Format, UnsignedAndHexShowTheBitsOfTheArgumentsWidth)
{
    EXPECT_EQ(Format(u"%u", {-1}), u"4294967295");
    EXPECT_EQ(Format(u"%u", {int64_t{-1}}), u"18446744073709551615");
    EXPECT_EQ(Format(u"%x", {255}), u"FF");
    EXPECT_EQ(Format(u"%.4x", {255}), u"00FF");
    EXPECT_EQ(Format(u"%x", {-1}), u"FFFFFFFF");
    EXPECT_EQ(Format(u"%x", {int64_t{-1}}), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(Format(u"%u", {3u}), u"3");
    int x = 0;
    String p = Format(u"%p", {static_cast<const void*>(&x)});
    // Two hex digits for each byte of a pointer, leading zeros included, so the length does not
    // depend on the address.
    EXPECT_EQ(p.size(), 2 * sizeof(void*));
    EXPECT_EQ(p, IntToHex(reinterpret_cast<uintptr_t>(&x), 2 * sizeof(void*)));
}

TEST(Format, StringsAreCutByPrecisionAndNeverReadAsFormats)
{
    const String owned = u"owned";
    EXPECT_EQ(Format(u"%s", {u"abc"}), u"abc");
    EXPECT_EQ(Format(u"%s", {owned}), u"owned");
    EXPECT_EQ(Format(u"%s", {StringView(u"view")}), u"view");
    EXPECT_EQ(Format(u"%.2s", {u"abc"}), u"ab");
    EXPECT_EQ(Format(u"[%5s]", {u"abc"}), u"[  abc]");
    EXPECT_EQ(Format(u"[%-5s]", {u"abc"}), u"[abc  ]");
    // A null character pointer counts as an empty string.
    EXPECT_EQ(Format(u"%s", {static_cast<const char16_t*>(nullptr)}), u"");
    // Argument text is inserted as it stands; its percent signs must neither be parsed nor use up
    // the 5.
    EXPECT_EQ(Format(u"%s|%d", {u"%d%s%", 5}), u"%d%s%|5");
    EXPECT_EQ(Format(u"100%% of %s", {u"x"}), u"100% of x");
    EXPECT_EQ(Format(u"no specifiers", {}), u"no specifiers");
}

TEST(Format, IndexAndStarTakeTheirValuesFromTheArguments)
{
    EXPECT_EQ(Format(u"%1:s %0:s", {u"a", u"b"}), u"b a");
    // After an index the following specifiers continue from it.
    EXPECT_EQ(Format(u"%1:s %s %0:s", {u"a", u"b", u"c"}), u"b c a");
    EXPECT_EQ(Format(u"[%*d]", {5, 42}), u"[   42]");
    EXPECT_EQ(Format(u"[%-*d]", {4, 7}), u"[7   ]");
    // Each star takes an integer in order, before the value itself: width 8, precision 3, then
    // 3.14159.
    EXPECT_EQ(Format(u"[%*.*f]", {8, 3, 3.14159}), u"[   3.142]");
    EXPECT_EQ(Format(u"[%.*s]", {1, u"xyz"}), u"[x]");
}

// Precision counts decimals for %f, %n and %m but significant digits for %e and %g, so "%.3e"
// gives 1.23E+003. Exponents have at least three digits, unlike those of FloatToStr. Left
// unstated, the precision is two decimals for %f and fifteen significant digits for %e.
TEST(Format, FloatKindsFollowTheFramework)
{
    struct Row {
        const char16_t* format;
        double value;
        const char16_t* expected;
    };
    const Row rows[] = {
        {u"%f", 1234.5, u"1234.50"},
        {u"%.0f", 2.5, u"3"},
        {u"%.3f", -0.0005, u"-0.001"},
        {u"%n", 1234567.891, u"1,234,567.89"},
        {u"%.0n", 999.5, u"1,000"},
        {u"%m", 1234.5, u"$1,234.50"},
        {u"%m", -5, u"($5.00)"},
        {u"%e", 1234.5, u"1.23450000000000E+003"},
        {u"%.3e", 1234.5, u"1.23E+003"},
        {u"%.3e", -0.000123, u"-1.23E-004"},
        {u"%g", 1234.5, u"1234.5"},
        {u"%g", 2.0, u"2"},
        {u"%.2g", 123456789.123456789, u"1.2E008"},
        {u"%.6g", 123456789.123456789, u"1.23457E008"},
        {u"%.15g", 123456789.123456789, u"123456789.123457"},
        {u"%g", 0.000001, u"1E-006"},
        {u"%g", 1e20, u"1E020"},
        {u"%g", 0.001, u"0.001"},
        {u"[%10.2f]", 3.14159, u"[      3.14]"},
        {u"[%-10.1f]", 3.14159, u"[3.1       ]"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Format(r.format, {r.value}), r.expected) << StringToUtf8(r.format) << " " << r.value;
}

TEST(Format, CurrencyArgumentsAreExact)
{
    // 19 significant digits: a double would lose the last ones.
    const Currency big = Currency::FromRaw(INT64_MAX);
    EXPECT_EQ(Format(u"%.4f", {big}), u"922337203685477.5807");
    EXPECT_EQ(Format(u"%m", {Currency::FromRaw(12345678)}), u"$1,234.57");
    EXPECT_EQ(Format(u"%.1n", {Currency::FromRaw(-12345000)}), u"-1,234.5");
}

TEST(Format, UsesTheLocaleSettings)
{
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    comma.CurrencyString = u"EUR";
    comma.CurrencyFormat = 3;
    comma.NegCurrFormat = 8;
    // This affects %m alone; %f and %n below keep their two decimals.
    comma.CurrencyDecimals = 1;
    EXPECT_EQ(Format(u"%f", {1234.5}, comma), u"1234,50");
    EXPECT_EQ(Format(u"%n", {1234.5}, comma), u"1.234,50");
    EXPECT_EQ(Format(u"%m", {1234.5}, comma), u"1.234,5 EUR");
    EXPECT_EQ(Format(u"%m", {-2.0}, comma), u"-2,0 EUR");
    EXPECT_EQ(Format(u"%g", {0.5}, comma), u"0,5");
    {
        // Replaces the settings used by calls that pass none, until the scope ends.
        TFormatSettingsOverride global(comma);
        EXPECT_EQ(Format(u"%.1f", {0.25}), u"0,3");
    }
    EXPECT_EQ(Format(u"%.1f", {0.25}), u"0.3");
}

TEST(Format, BadFormatsAndMismatchedArgumentsRaise)
{
    struct Row {
        const char16_t* format;
        // The list merely refers to its elements. Initializing the rows with braces keeps those
        // elements alive as long as the row array; a list assigned later would be left dangling.
        std::initializer_list<FormatArg> args;
    };
    // Besides wrong types, the rows cover a format that ends inside a specifier, an unknown
    // letter, a star fed with a float, and widths too large to accept, whether written out or
    // passed as an argument.
    const Row invalid[] = {
        {u"%d", {1.5}},        {u"%d", {u"1"}},   {u"%s", {1}},       {u"%f", {1}},
        {u"%x", {1.0}},        {u"%p", {1}},      {u"%m", {u"x"}},    {u"abc%", {1}},
        {u"%q", {1}},          {u"%5", {1}},      {u"%*d", {1.0, 2}}, {u"%99999999d", {1}},
        {u"%*d", {1 << 30, 1}},
    };
    for (const auto& r : invalid) {
        try {
            Format(r.format, r.args);
            ADD_FAILURE() << "accepted " << StringToUtf8(r.format);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"Format '" + String(r.format) + u"' invalid or incompatible with argument");
        }
    }
    // Running out of arguments has its own message. In "%*d" with a single 5 the star takes it as
    // the width, which leaves nothing for the number.
    const Row missing[] = {{u"%d %d", {1}}, {u"%2:d", {1, 2}}, {u"%*d", {5}}, {u"%s", {}}};
    for (const auto& r : missing) {
        try {
            Format(r.format, r.args);
            ADD_FAILURE() << "accepted " << StringToUtf8(r.format);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"No argument for format '" + String(r.format) + u"'");
        }
    }
}

}  // namespace
