/*
 * Turns doubles into integers and does fixed-point arithmetic in which a result that does not fit
 * raises an error or, in MulDiv, answers -1. The double conversions round first and test the range
 * afterwards, because casting an out-of-range double to an integer is undefined. Currency works on
 * its raw int64 count of ten-thousandths: each operator computes the new count with an overflow
 * test and wraps it through FromRaw, and division applies in integers the half-to-even rule that
 * Round applies to doubles. Nothing is kept between calls.
 */
#include "platform/rtl/Numbers.h"

#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"

namespace {

// 2^63 is exactly representable; every double below it in magnitude fits int64.
constexpr double kTwo63 = 9223372036854775808.0;

// The upper bound is exclusive because INT64_MAX itself is not a double: it would round up to
// 2^63, which no longer fits.
bool FitsInt64(double v) { return v >= -kTwo63 && v < kTwo63; }

// Nearest integer, halves to even, whatever rounding mode the FPU was left in.
double RoundHalfEven(double v)
{
    double f = std::floor(v);
    double diff = v - f;  // exact for every finite double
    if (diff > 0.5)
        return f + 1;
    if (diff < 0.5)
        return f;
    // On a tie the even neighbour wins: 2.5 has floor 2 and stays 2, while -2.5 has floor -3,
    // whose fmod is -1, and goes to -2.
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

[[noreturn]] void RaiseInvalidFloat(const char* what)
{
    throw EConvertError(String(u"Invalid floating point operation in ") + Utf8ToString(what));
}

int ToIntChecked(double v, const char* what)
{
    // NaN needs its own test, since both range comparisons are false for it.
    if (std::isnan(v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        RaiseInvalidFloat(what);
    return static_cast<int>(v);
}

[[noreturn]] void RaiseCurrencyOverflow() { throw EOverflow("Currency overflow"); }

// Quotient of a / b rounded to the nearest, halves to even. b is not 0 and
// the pair is not (INT64_MIN, -1).
int64_t DivRoundEven(int64_t a, int64_t b)
{
    int64_t q = a / b;
    int64_t r = a % b;
    if (r == 0)
        return q;
    // Compare 2|r| with |b| without overflowing: |r| < |b| <= 2^63.
    uint64_t ar = r < 0 ? 0 - static_cast<uint64_t>(r) : static_cast<uint64_t>(r);
    uint64_t ab = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    uint64_t rest = ab - ar;
    // The quotient was cut toward zero, so a correction moves away from zero. For 7 / 2, q is 3
    // with ar and rest both 1: a tie, and the odd q becomes 4; 5 / 2 stays at 2.
    int64_t away = ((a < 0) != (b < 0)) ? -1 : 1;
    if (ar > rest || (ar == rest && (q & 1) != 0))
        q += away;
    return q;
}

}  // namespace

int64_t Round(double value)
{
    if (std::isnan(value))
        RaiseInvalidFloat("Round");
    double r = RoundHalfEven(value);
    if (!FitsInt64(r))
        RaiseInvalidFloat("Round");
    return static_cast<int64_t>(r);
}

int64_t Trunc(double value)
{
    if (std::isnan(value))
        RaiseInvalidFloat("Trunc");
    double t = std::trunc(value);
    if (!FitsInt64(t))
        RaiseInvalidFloat("Trunc");
    return static_cast<int64_t>(t);
}

int Ceil(double value) { return ToIntChecked(std::ceil(value), "Ceil"); }

int Floor(double value) { return ToIntChecked(std::floor(value), "Floor"); }

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t q = p / c;
    int64_t r = p % c;
    // Halves away from zero: bump when the remainder is at least half the divisor.
    int64_t ar = r < 0 ? -r : r;
    int64_t ac = c < 0 ? -static_cast<int64_t>(c) : c;
    // 7 * 1 / 2 gives q 3 and remainder 1, and 2 >= 2 bumps it to 4.
    if (2 * ar >= ac)
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q < std::numeric_limits<int>::min() || q > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(q);
}

// --- Currency ----------------------------------------------------------------

Currency Currency::FromDouble(double value)
{
    if (std::isnan(value))
        throw EConvertError("Invalid floating point value for Currency");
    // 0.03125 scales to 312.5 and becomes 312 ten-thousandths. Infinities pass through the
    // rounding and fail the range test.
    double scaled = RoundHalfEven(value * 10000.0);
    if (!FitsInt64(scaled))
        throw EConvertError("Floating point value out of Currency range");
    return FromRaw(static_cast<int64_t>(scaled));
}

Currency Currency::FromInt(int64_t value)
{
    int64_t raw;
    if (__builtin_mul_overflow(value, int64_t{10000}, &raw))
        RaiseCurrencyOverflow();
    return FromRaw(raw);
}

Currency Currency::operator+(Currency other) const
{
    int64_t raw;
    if (__builtin_add_overflow(FRaw, other.FRaw, &raw))
        RaiseCurrencyOverflow();
    return FromRaw(raw);
}

Currency Currency::operator-(Currency other) const
{
    int64_t raw;
    if (__builtin_sub_overflow(FRaw, other.FRaw, &raw))
        RaiseCurrencyOverflow();
    return FromRaw(raw);
}

Currency Currency::operator-() const
{
    if (FRaw == std::numeric_limits<int64_t>::min())
        RaiseCurrencyOverflow();
    return FromRaw(-FRaw);
}

Currency Currency::operator*(int64_t factor) const
{
    int64_t raw;
    if (__builtin_mul_overflow(FRaw, factor, &raw))
        RaiseCurrencyOverflow();
    return FromRaw(raw);
}

Currency Currency::operator/(int64_t divisor) const
{
    if (divisor == 0)
        throw EConvertError("Currency division by zero");
    // This quotient would be 2^63, one more than int64 holds, and DivRoundEven requires that it be
    // excluded.
    if (divisor == -1 && FRaw == std::numeric_limits<int64_t>::min())
        RaiseCurrencyOverflow();
    return FromRaw(DivRoundEven(FRaw, divisor));
}
