// Locale-independent reading of stored values: databases and CSV files keep
// numbers with a '.' and dates in ISO 8601, whatever the user's settings are.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

// Surrounding blanks are allowed, nothing else.
bool ParsePlainInt64(std::string_view text, int64_t& value);
bool ParsePlainDouble(std::string_view text, double& value);
// true/false, t/f, yes/no, y/n, 1/0, any letter case.
bool ParseBooleanText(std::string_view text, bool& value);
// "YYYY-MM-DD", optionally followed by ' ' or 'T' and a time; or a time alone
// "HH:MM[:SS[.fff]]" (a day of 0). A trailing "Z" is accepted.
bool ParseIsoDateTime(std::string_view text, TDateTime& value);
// "YYYY-MM-DD" alone, for type inference.
bool IsIsoDate(std::string_view text);

// The shortest text that reads back to the same double, with a '.'.
String PlainFloatText(double value);
// Julian day numbers, as SQLite's date functions count, to TDateTime.
TDateTime JulianDayToDateTime(double julianDay);

#include "platform/db/DBTypes.h"
#include "platform/db/Variant.h"

// The kind of value a field of the type holds: varString, varInt64,
// varBoolean, varDouble, varCurrency, varDate or varBytes; varNull for the
// types no field class here stores.
TVarType NativeVarType(TFieldType type);
// The value turned into the kind the field type holds; text is read in the
// locale-independent forms above. EDatabaseError "'<v>' is not a valid
// <kind> value for field '<name>'" when it cannot be. Null stays null.
TVariant CoerceToFieldType(TVariant value, TFieldType type, StringView fieldName);
