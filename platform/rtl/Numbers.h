// Rounding, scaling and the fixed-point Currency type, with the framework's
// rules: Round halves to even, MulDiv halves away from zero.
#pragma once

#include <compare>
#include <cstdint>

int64_t Round(double value);   // halves to even; EConvertError for NaN or out of int64 range
int64_t Trunc(double value);   // toward zero; EConvertError for NaN or out of int64 range
int Ceil(double value);
int Floor(double value);
// a * b / c with a 64-bit product, rounded halves away from zero.
// A zero divisor answers -1, as the platform routine does.
int MulDiv(int a, int b, int c);

// Fixed point with four decimals, stored as a count of ten-thousandths.
// Every operation checks for overflow and raises EOverflow instead of wrapping.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency FromRaw(int64_t tenThousandths) { Currency c; c.FRaw = tenThousandths; return c; }
    static Currency FromDouble(double value);  // rounds halves to even; EConvertError when out of range or NaN
    static Currency FromInt(int64_t value);

    constexpr int64_t Raw() const { return FRaw; }
    double ToDouble() const { return static_cast<double>(FRaw) / 10000.0; }

    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
    Currency operator-() const;
    Currency operator*(int64_t factor) const;
    Currency operator/(int64_t divisor) const;  // rounds halves to even; EConvertError when divisor is 0
    Currency& operator+=(Currency other) { return *this = *this + other; }
    Currency& operator-=(Currency other) { return *this = *this - other; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t FRaw = 0;
};
