// Numbers and currency amounts to text and back, over the locale settings:
// the float format kinds, the picture language of FormatFloat and FormatCurr,
// and the parsing routines. Rounding works on the shortest decimal digits
// that identify a double, halves away from zero, so 2.675 shows as 2.68.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

// The order is the framework's; it is stored in forms as an ordinal.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Precision (significant digits) is taken in 2..18 for doubles; Digits means
// the minimum exponent digits (0..4) for ffGeneral and ffExponent and the
// decimals (0..18) for the other kinds. ffFixed, ffNumber and ffCurrency fall
// back to ffGeneral when the integer part needs more digits than Precision.
// NaN and the infinities show as "NAN", "INF" and "-INF".
String FloatToStr(double value);
String FloatToStr(double value, const TFormatSettings& settings);
String FloatToStrF(double value, TFloatFormat format, int precision, int digits);
String FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                   const TFormatSettings& settings);
// Currency amounts are exact; they take 19 significant digits.
String CurrToStr(Currency value);
String CurrToStr(Currency value, const TFormatSettings& settings);
String CurrToStrF(Currency value, TFloatFormat format, int digits);
String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);

// Picture formats: up to three sections "positive;negative;zero" with
// 0 # . , E+ E- e+ e- and literals in quotes. An empty negative or zero section
// falls back to the first; an empty first section means FloatToStr's form.
String FormatFloat(StringView format, double value);
String FormatFloat(StringView format, double value, const TFormatSettings& settings);
String FormatCurr(StringView format, Currency value);
String FormatCurr(StringView format, Currency value, const TFormatSettings& settings);

// Optional blanks around, an optional sign, digits with the settings' decimal
// separator, an optional exponent. No thousands separators.
// EConvertError "'x' is not a valid floating point value".
double StrToFloat(StringView s);
double StrToFloat(StringView s, const TFormatSettings& settings);
bool TryStrToFloat(StringView s, double& value);
bool TryStrToFloat(StringView s, double& value, const TFormatSettings& settings);
double StrToFloatDef(StringView s, double def);
double StrToFloatDef(StringView s, double def, const TFormatSettings& settings);
// The same text, rounded to four decimals with halves to even.
Currency StrToCurr(StringView s);
Currency StrToCurr(StringView s, const TFormatSettings& settings);
bool TryStrToCurr(StringView s, Currency& value);
bool TryStrToCurr(StringView s, Currency& value, const TFormatSettings& settings);
Currency StrToCurrDef(StringView s, Currency def);
Currency StrToCurrDef(StringView s, Currency def, const TFormatSettings& settings);
