/*
 * Reads numbers, booleans and ISO dates from stored UTF-8 text and converts variants to the kind a
 * field holds. The parsers report failure through their result, while the coercion raises
 * EDatabaseError naming the value and the field. CoerceToFieldType takes the target kind from
 * NativeVarType, lets CoerceRaw convert, using the parsers for text, and then cuts date and time
 * fields down to their own part.
 */
#include "platform/db/DBConvert.h"

#include <charconv>
#include <cmath>

namespace {

// Control characters count as blanks. The casts matter where char is signed: UTF-8 bytes from 0x80
// up would be negative there and be trimmed as blanks.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

// Reads exactly count digits at pos.
bool Digits(std::string_view text, size_t& pos, int count, int& value)
{
    // pos moves only on success, but value may hold a partial number after a failure.
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

// Needs two-digit hours and minutes; seconds and a fraction are optional. Only the shape is
// checked here, the ranges are left to TryEncodeTime.
bool ParseTime(std::string_view text, size_t& pos, TDateTime& time)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    // Each test of pos must come before text[pos++], which reads the separator and steps over it
    // at once.
    if (!Digits(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':' || !Digits(text, pos, 2, minute))
        return false;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!Digits(text, pos, 2, second))
            return false;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            // The digits weigh 100, 10, 1 and then 0, so ".5" gives 500 ms and ".1239" gives 123:
            // further digits are read but cut off, not rounded.
            int scale = 100;
            size_t start = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                msec += (text[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos == start)
                return false;
        }
    }
    return TryEncodeTime(hour, minute, second, msec, time);
}

bool ParseDate(std::string_view text, size_t& pos, TDateTime& date)
{
    int year = 0, month = 0, day = 0;
    if (!Digits(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' || !Digits(text, pos, 2, month) ||
        pos >= text.size() || text[pos++] != '-' || !Digits(text, pos, 2, day))
        return false;
    return TryEncodeDate(year, month, day, date);
}

// The Z is stepped over without any shift of zone, so "12:00Z" reads the same as "12:00".
bool AtEnd(std::string_view text, size_t pos)
{
    if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z'))
        ++pos;
    return pos == text.size();
}

// The whole text, blanks around it and a leading '+' allowed, is one number.
template <typename Number>
bool ParsePlainNumber(std::string_view text, Number& value)
{
    text = TrimBlanks(text);
    // from_chars does not accept a leading '+', so it is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping early counts as failure: "12a" returns false, though value has already become 12.
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParsePlainInt64(std::string_view text, int64_t& value) { return ParsePlainNumber(text, value); }

bool ParsePlainDouble(std::string_view text, double& value)
{
    // from_chars also reads "inf" and "nan", which are turned down here.
    return ParsePlainNumber(text, value) && std::isfinite(value);
}

bool ParseBooleanText(std::string_view text, bool& value)
{
    String lower = LowerCase(Utf8ToString(TrimBlanks(text)));
    if (lower == u"true" || lower == u"t" || lower == u"yes" || lower == u"y" || lower == u"1") {
        value = true;
        return true;
    }
    if (lower == u"false" || lower == u"f" || lower == u"no" || lower == u"n" || lower == u"0") {
        value = false;
        return true;
    }
    return false;
}

bool ParseIsoDateTime(std::string_view text, TDateTime& value)
{
    text = TrimBlanks(text);
    size_t pos = 0;
    // A colon at index 2 marks a time alone, since a date has a digit of its year there.
    if (text.size() >= 3 && text[2] == ':') {
        TDateTime time = 0;
        if (!ParseTime(text, pos, time) || !AtEnd(text, pos))
            return false;
        value = time;
        return true;
    }
    TDateTime date = 0;
    if (!ParseDate(text, pos, date))
        return false;
    if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T' || text[pos] == 't')) {
        ++pos;
        TDateTime time = 0;
        if (!ParseTime(text, pos, time))
            return false;
        // Before day 0 the time is counted away from zero: 1899-12-29 06:00 is day -1 with time
        // 0.25, stored as -1.25 and not -0.75.
        date = date >= 0 ? date + time : date - time;
    }
    if (!AtEnd(text, pos))
        return false;
    // value is written only once the whole text has been accepted.
    value = date;
    return true;
}

bool IsIsoDate(std::string_view text)
{
    text = TrimBlanks(text);
    size_t pos = 0;
    TDateTime date = 0;
    // Compares pos directly instead of calling AtEnd, so a date followed by Z does not count here,
    // although ParseIsoDateTime takes it.
    return ParseDate(text, pos, date) && pos == text.size();
}

String PlainFloatText(double value)
{
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return String();
    return Utf8ToString(std::string_view(buffer, end - buffer));
}

// For example 2451545, noon on 2000-01-01, gives 36526.5.
TDateTime JulianDayToDateTime(double julianDay)
{
    // 1899-12-30 00:00 is julian day 2415018.5.
    return julianDay - 2415018.5;
}

#include "platform/db/DBTypes.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FloatFormat.h"

TVarType NativeVarType(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: case ftMemo: case ftWideMemo:
    case ftOraClob: case ftGuid:
        return varString;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: case ftLongWord:
    case ftShortint: case ftByte:
        return varInt64;
    case ftBoolean:
        return varBoolean;
    case ftFloat: case ftCurrency: case ftFMTBcd: case ftSingle: case ftExtended:
        return varDouble;
    // Of the decimal types only ftBCD is held as Currency; ftCurrency and ftFMTBcd are held as
    // doubles.
    case ftBCD:
        return varCurrency;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftOraTimeStamp:
        return varDate;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob:
        return varBytes;
    default:
        return varNull;
    }
}

namespace {

// The value as plain text, the way a database would store it.
String PlainText(const TVariant& value)
{
    switch (value.VarType()) {
    case varBoolean: return value.AsBoolean() ? u"True" : u"False";
    case varInt64: return IntToStr(value.AsInt64());
    case varDouble: return PlainFloatText(value.AsDouble());
    case varCurrency: return PlainFloatText(value.AsCurrency().ToDouble());
    case varDate: return FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", value.AsDateTime());
    case varString: return value.AsString();
    case varBytes: {
        // Bytes are read as UTF-8, the reverse of the text to binary case in CoerceRaw.
        const TBytes& bytes = value.AsBytes();
        return Utf8ToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    default: return String();
    }
}

[[noreturn]] void InvalidValue(const TVariant& value, StringView kind, StringView fieldName)
{
    throw EDatabaseError(u"'" + PlainText(value) + u"' is not a valid " + String(kind) + u" value for field '" +
                         String(fieldName) + u"'");
}

}  // namespace

// Null and values already of the right kind pass through unchanged. Otherwise each case lists the
// sources it accepts, and the rest end in InvalidValue, which does not return.
static TVariant CoerceRaw(const TVariant& value, TFieldType type, StringView fieldName)
{
    const TVarType from = value.VarType();
    if (from == varNull)
        return value;
    const TVarType to = NativeVarType(type);
    if (from == to)
        return value;
    std::string text = from == varString ? StringToUtf8(value.AsString()) : std::string();
    switch (to) {
    case varString:
        return PlainText(value);
    case varInt64: {
        int64_t i = 0;
        double d = 0;
        // Text is tried as an integer first, because a double would lose digits beyond 2^53; only
        // then is it read as a floating point number, so "3.7" is still accepted.
        if (from == varBoolean)
            return int64_t(value.AsBoolean() ? 1 : 0);
        if (from == varDouble)
            d = value.AsDouble();
        else if (from == varCurrency)
            d = value.AsCurrency().ToDouble();
        else if (from == varString && ParsePlainInt64(text, i))
            return i;
        else if (!(from == varString && ParsePlainDouble(text, d)))
            InvalidValue(value, u"integer", fieldName);
        // Written as a negated range so that NaN fails as well. The bounds lie just inside the
        // int64 limits of about 9.223e18, beyond which the cast would be undefined.
        if (!(d > -9.2e18 && d < 9.2e18))
            InvalidValue(value, u"integer", fieldName);
        // The fraction is dropped towards zero: -3.7 gives -3.
        return static_cast<int64_t>(std::trunc(d));
    }
    case varDouble: {
        double d = 0;
        if (from == varInt64)
            return static_cast<double>(value.AsInt64());
        if (from == varCurrency)
            return value.AsCurrency().ToDouble();
        if (from == varBoolean)
            return value.AsBoolean() ? 1.0 : 0.0;
        if (from == varDate)
            return value.AsDateTime();
        if (from == varString && ParsePlainDouble(text, d))
            return d;
        InvalidValue(value, u"floating point", fieldName);
    }
    case varCurrency: {
        double d = 0;
        if (from == varInt64)
            d = static_cast<double>(value.AsInt64());
        else if (from == varDouble)
            d = value.AsDouble();
        else if (!(from == varString && ParsePlainDouble(text, d)))
            InvalidValue(value, u"BCD", fieldName);
        // A conversion failure is turned into the same message as other bad values, so that it
        // names the field.
        try {
            return Currency::FromDouble(d);
        } catch (const EConvertError&) {
            InvalidValue(value, u"BCD", fieldName);
        }
    }
    case varBoolean: {
        bool b = false;
        if (from == varInt64)
            return value.AsInt64() != 0;
        if (from == varDouble)
            return value.AsDouble() != 0;
        if (from == varString && ParseBooleanText(text, b))
            return b;
        InvalidValue(value, u"boolean", fieldName);
    }
    case varDate: {
        TDateTime dt = 0;
        // A double is taken as a day count as it stands; an integer is not accepted and ends in
        // InvalidValue.
        if (from == varDouble)
            return TVariant::FromDateTime(value.AsDouble());
        if (from == varString && ParseIsoDateTime(text, dt))
            return TVariant::FromDateTime(dt);
        InvalidValue(value, u"date and time", fieldName);
    }
    case varBytes: {
        if (from == varString)
            return TBytes(text.begin(), text.end());
        InvalidValue(value, u"binary", fieldName);
    }
    default:
        // Reached for types that NativeVarType maps to varNull, and only with a value that is not
        // null.
        throw EDatabaseError(u"Field '" + String(fieldName) + u"' is of an unknown type");
    }
}

TVariant CoerceToFieldType(TVariant value, TFieldType type, StringView fieldName)
{
    const TVarType from = value.VarType();
    // Dates go on even when the kind already matches, because a date or time field may still have
    // to drop a part.
    if (from == varNull || (from == NativeVarType(type) && from != varDate))
        return value;
    TVariant result = CoerceRaw(value, type, fieldName);
    // A date field holds the day alone and a time field the time of day alone.
    if (result.VarType() == varDate && (type == ftDate || type == ftTime)) {
        // trunc and fabs match the way ParseIsoDateTime builds negative values: -1.25 splits into
        // day -1 and time 0.25, which is 06:00. Rounding down would give day -2.
        double whole = std::trunc(result.AsDateTime());
        return TVariant::FromDateTime(type == ftDate ? whole : std::fabs(result.AsDateTime() - whole));
    }
    return result;
}
