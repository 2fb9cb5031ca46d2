/*
 * Pins down the numeric rules of the runtime library at their edges. Round and Currency take exact
 * halves to the even neighbour, while MulDiv takes them away from zero. Conversions that cannot
 * hold a value raise EConvertError, and Currency arithmetic that leaves its 64-bit raw range
 * raises EOverflow, but MulDiv answers -1 instead of raising.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"

namespace {

TEST(Numbers, RoundHalvesToEven)
{
    struct Row {
        double in;
        int64_t out;
    };
    // The last rows catch rounding done by adding 0.5 and truncating. 0.49999999999999994 plus 0.5
    // becomes 1.0 in a double, and 4503599627370497 plus 0.5 is itself rounded to the even integer
    // above.
    const Row rows[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},     {-0.5, 0},   {-1.5, -2}, {-2.5, -2},
        {-3.5, -4}, {2.4, 2},   {2.6, 3},   {-2.6, -3},   {0.0, 0},    {1e15 + 0.5, 1000000000000000},
        {4503599627370497.0, 4503599627370497}, {0.49999999999999994, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Round(r.in), r.out) << r.in;
}

TEST(Numbers, RoundIgnoresTheFloatingPointRoundingMode)
{
    const int saved = std::fegetround();
    // Under this mode a routine that follows the floating-point environment would turn 2.4 into 3.
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(2.4), 2);
    // The mode belongs to the thread, so leaving it changed would affect the tests that run
    // afterwards.
    std::fesetround(saved);
}

TEST(Numbers, TruncCeilFloor)
{
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Ceil(2.1), 3);
    EXPECT_EQ(Ceil(-2.1), -2);
    EXPECT_EQ(Floor(2.9), 2);
    EXPECT_EQ(Floor(-2.1), -3);
    EXPECT_EQ(Floor(-0.0), 0);
}

TEST(Numbers, ConversionsRefuseWhatTheyCannotHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The signed 64-bit range ends near 9.22e18, so 9.3e18 is just too large. Ceil and Floor below
    // already refuse 3e9, which a 32-bit integer cannot hold.
    for (double v : {nan, inf, -inf, 9.3e18, -9.3e18}) {
        EXPECT_THROW(Round(v), EConvertError) << v;
        EXPECT_THROW(Trunc(v), EConvertError) << v;
    }
    for (double v : {nan, 3e9, -3e9}) {
        EXPECT_THROW(Ceil(v), EConvertError) << v;
        EXPECT_THROW(Floor(v), EConvertError) << v;
    }
    // The lower bound is a power of two, exact in a double, and still counts as in range.
    EXPECT_EQ(Trunc(-9223372036854775808.0), INT64_MIN);
}

TEST(Numbers, MulDivRoundsHalvesAwayFromZero)
{
    struct Row {
        int a, b, c, out;
    };
    // 5*1/2 is 2.5 and gives 3, while 100*96/72 is 133.33 and gives 133. In the last row the
    // result is 2147483648, one more than INT32_MAX.
    const Row rows[] = {
        {5, 1, 2, 3},     {-5, 1, 2, -3},     {5, -1, 2, -3},   {5, 1, -2, -3},   {-5, -1, -2, -3},
        {-5, -1, 2, 3},   {7, 1, 3, 2},       {8, 1, 3, 3},     {-8, 1, 3, -3},   {100, 96, 72, 133},
        {0, 5, 7, 0},     {1, 1, 3, 0},
        // The product does not fit 32 bits, the result does.
        {2000000000, 3, 4, 1500000000},    {INT32_MIN, 1, 1, INT32_MIN},  {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        // Zero divisor and results that do not fit answer -1.
        {5, 1, 0, -1},    {INT32_MAX, 2, 1, -1}, {INT32_MIN, -1, 1, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.out) << r.a << "*" << r.b << "/" << r.c;
}

TEST(Currency, ArithmeticIsExactInTenThousandths)
{
    Currency a = Currency::FromDouble(1.2345);
    Currency b = Currency::FromInt(2);
    EXPECT_EQ(a.Raw(), 12345);
    EXPECT_EQ(b.Raw(), 20000);
    EXPECT_EQ((a + b).Raw(), 32345);
    EXPECT_EQ((a - b).Raw(), -7655);
    EXPECT_EQ((-a).Raw(), -12345);
    EXPECT_EQ((a * 3).Raw(), 37035);
    EXPECT_DOUBLE_EQ(Currency::FromRaw(-15000).ToDouble(), -1.5);
    // Ten additions of 0.1 as doubles give slightly less than 1. Here each step adds exactly 1000
    // raw units, so the sum is exactly 10000.
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::FromDouble(0.1);
    EXPECT_EQ(sum, Currency::FromInt(1));
    EXPECT_LT(a, b);
}

TEST(Currency, DivisionAndConversionRoundHalvesToEven)
{
    struct Row {
        int64_t raw, divisor, out;
    };
    // Raw 5/2 is 2.5 and goes to 2, 7/2 is 3.5 and goes to 4. INT64_MIN has no positive
    // counterpart, so rounding that takes absolute values in 64 bits would overflow on those rows.
    const Row rows[] = {
        {5, 2, 2}, {7, 2, 4}, {-5, 2, -2}, {-7, 2, -4}, {5, -2, -2}, {10, 4, 2}, {14, 4, 4}, {10, 3, 3},
        {11, 3, 4}, {INT64_MIN, 2, INT64_MIN / 2}, {INT64_MAX, INT64_MAX, 1}, {INT64_MIN, INT64_MIN, 1},
        {INT64_MIN, INT64_MAX, -1},
    };
    for (const auto& r : rows)
        EXPECT_EQ((Currency::FromRaw(r.raw) / r.divisor).Raw(), r.out) << r.raw << "/" << r.divisor;

    // These are halves of a raw unit: 0.5 goes to 0, 3.5 to 4, 12.5 to 12 and -2.5 to -2.
    EXPECT_EQ(Currency::FromDouble(0.00005).Raw(), 0);
    EXPECT_EQ(Currency::FromDouble(0.00035).Raw(), 4);
    EXPECT_EQ(Currency::FromDouble(0.00125).Raw(), 12);
    EXPECT_EQ(Currency::FromDouble(-0.00025).Raw(), -2);
    EXPECT_THROW(Currency::FromRaw(1) / 0, EConvertError);
}

TEST(Currency, OverflowRaisesInsteadOfWrapping)
{
    const Currency max = Currency::FromRaw(INT64_MAX);
    const Currency min = Currency::FromRaw(INT64_MIN);
    const Currency one = Currency::FromRaw(1);
    EXPECT_THROW(max + one, EOverflow);
    EXPECT_THROW(min - one, EOverflow);
    // The negated minimum is one more than INT64_MAX, so negation, multiplication by -1 and
    // division by -1 must all be refused.
    EXPECT_THROW(-min, EOverflow);
    EXPECT_THROW(max * 2, EOverflow);
    EXPECT_THROW(min * -1, EOverflow);
    EXPECT_THROW(min / -1, EOverflow);
    // Scaled by 10000 this is 9223372036854780000, just above INT64_MAX. One unit less, on the
    // next line, still fits.
    EXPECT_THROW(Currency::FromInt(922337203685478), EOverflow);
    EXPECT_EQ(Currency::FromInt(922337203685477).Raw(), 9223372036854770000);
    Currency acc = max;
    EXPECT_THROW(acc += one, EOverflow);
    EXPECT_EQ(acc, max);  // a refused operation leaves the value alone
    // A double out of range raises EConvertError, not EOverflow: 1e15 would need a raw value of
    // 1e19.
    EXPECT_THROW(Currency::FromDouble(1e15), EConvertError);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    EXPECT_EQ((max + Currency::FromRaw(-1)).Raw(), INT64_MAX - 1);
}

}  // namespace
