/*
 * Turns doubles and Currency amounts into text and back, working on decimal digits rather than
 * binary arithmetic. For output, a value becomes a TDecimal, which RoundDecimal shortens and
 * either DecimalToText (named styles) or FormatPicture (a picture string) lays out. For input,
 * ParseNumber reads the text into a TParsed, which ParsedToDouble or ParsedToCurrency converts.
 * The output helpers depend on a normalised TDecimal, so code that edits Digits must finish with
 * Normalise. Public overloads without settings pass FormatSettings() on to those that take them.
 */
#include "platform/rtl/FloatFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace {

// A number as decimal digits: the value is 0.Digits * 10^Exponent. Digits has
// no trailing zeros; an empty Digits is zero.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    // Places the point relative to the start of Digits: 1234.5 is "12345" with Exponent 4, and
    // 0.05 is "5" with Exponent -1.
    int Exponent = 0;
};

// Restores the TDecimal rules after digits were built or cut. Trailing zeros go without touching
// Exponent, but each leading zero removed lowers it by one: "0050" with Exponent 3 becomes "5"
// with Exponent 1, still 5.
void Normalise(TDecimal& d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    size_t lead = 0;
    while (lead < d.Digits.size() && d.Digits[lead] == '0')
        ++lead;
    d.Digits.erase(0, lead);
    d.Exponent -= static_cast<int>(lead);
    if (d.Digits.empty()) {
        // Nothing shows a minus sign for a value that is (or rounded to) zero.
        d.Exponent = 0;
        d.Negative = false;
    }
}

// The shortest digits that read back as the same double.
TDecimal DecimalFromDouble(double value)
{
    TDecimal d;
    d.Negative = std::signbit(value);
    char buffer[64];
    // The sign is taken separately above, so only the magnitude is printed, in the form d.ddde+XX.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.Digits += text[i];
    // Scientific text has one digit before the point while TDecimal has none, hence the extra one:
    // 1234.5 prints as 1.2345e+03 and gets Exponent 4.
    d.Exponent = std::stoi(text.substr(e + 1)) + 1;
    Normalise(d);
    return d;
}

TDecimal DecimalFromCurrency(Currency value)
{
    TDecimal d;
    const int64_t raw = value.Raw();
    d.Negative = raw < 0;
    // Negates in unsigned arithmetic because the lowest int64_t has no positive counterpart and
    // negating it directly would overflow.
    const uint64_t magnitude = raw < 0 ? uint64_t(0) - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    d.Digits = std::to_string(magnitude);
    // Raw counts ten-thousandths, so the point sits four digits from the right: raw 12345 gives
    // Exponent 1, which is 1.2345.
    d.Exponent = static_cast<int>(d.Digits.size()) - 4;
    Normalise(d);
    return d;
}

// Keeps at most `precision` significant digits and `decimals` digits after the
// point, halves away from zero on the decimal digits.
void RoundDecimal(TDecimal& d, int precision, int decimals)
{
    if (d.Digits.empty())
        return;
    // Exponent is the number of digits before the point, so adding decimals gives how many digits
    // survive: 2.675 to two decimals keeps 1 + 2 = 3 digits. The stricter of the two limits wins.
    const long long keepByDecimals = static_cast<long long>(d.Exponent) + decimals;
    const long long keep = std::min<long long>(precision, keepByDecimals);
    if (keep >= static_cast<long long>(d.Digits.size()))
        return;
    // The first digit lies more than one place beyond the last one kept, so the value is under
    // half a unit and becomes zero: 0.004 to one decimal gives keep = -1.
    if (keep < 0) {
        d.Digits.clear();
        Normalise(d);
        return;
    }
    // The first dropped digit alone decides. As these are the shortest decimal digits, 2.675
    // becomes 2.68 even though the stored double is slightly below the half. With keep = 0 this
    // looks at the leading digit, so 0.06 to one decimal becomes 0.1.
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = static_cast<int>(d.Digits.size()) - 1;
        // Carries through trailing nines until a digit can take the increment.
        while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
            d.Digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.Digits[static_cast<size_t>(i)];
        } else {
            // No digit could take the carry, so the number gains a place in front: 0.96 to one
            // decimal goes from "9" to "10" with Exponent 1, which Normalise trims to "1".
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    Normalise(d);
}

// Reads any position as if Digits were padded with zeros on both sides, so callers can ask for
// places before the first or after the last stored digit.
char DigitAt(const TDecimal& d, long long index)
{
    return index >= 0 && index < static_cast<long long>(d.Digits.size()) ? d.Digits[static_cast<size_t>(index)] : '0';
}

void AppendAscii(String& out, const std::string& s)
{
    for (char c : s)
        out += static_cast<WideChar>(c);
}

// Pads the exponent with zeros to minDigits but never shortens it; a minus sign is written
// whatever alwaysSign says.
void AppendExponent(String& out, int exponent, bool alwaysSign, int minDigits)
{
    if (exponent < 0)
        out += u'-';
    else if (alwaysSign)
        out += u'+';
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    AppendAscii(out, digits);
}

// The integer digits of d, grouped in threes when a separator is given.
String IntegerPart(const TDecimal& d, WideChar thousandSeparator)
{
    String out;
    // A value below one has no integer digits of its own, so a single zero is written for it.
    const int count = std::max(d.Exponent, 1);
    for (int i = 0; i < count; ++i) {
        out += static_cast<WideChar>(d.Exponent > 0 ? DigitAt(d, i) : '0');
        // Separators depend on the places still to come, not on those written, so groups line up
        // with the point: 1234567 breaks after its first and fourth digits.
        const int placesLeft = count - 1 - i;
        if (thousandSeparator != 0 && placesLeft > 0 && placesLeft % 3 == 0)
            out += thousandSeparator;
    }
    return out;
}

// Shortest readable form: plain notation while it stays compact, otherwise scientific. The caller
// rounds first; here digits is only the minimum width of the exponent.
String FormatGeneral(const TDecimal& d, int precision, int digits, const TFormatSettings& fs)
{
    if (d.Digits.empty())
        return u"0";
    String out;
    if (d.Negative)
        out += u'-';
    const int length = static_cast<int>(d.Digits.size());
    // Plain notation needs at most precision integer digits and at most three zeros after the
    // point: 0.0001 (Exponent -3) stays plain, while 0.00001 (Exponent -4) becomes 1E-5.
    if (d.Exponent > precision || d.Exponent < -3) {
        out += static_cast<WideChar>(d.Digits[0]);
        if (length > 1) {
            out += fs.DecimalSeparator;
            AppendAscii(out, d.Digits.substr(1));
        }
        out += u'E';
        AppendExponent(out, d.Exponent - 1, false, digits);
        return out;
    }
    out += IntegerPart(d, 0);
    // Digits beyond the integer part form the fraction; a whole number such as 1200 ("12",
    // Exponent 4) gets no separator.
    if (length > d.Exponent) {
        out += fs.DecimalSeparator;
        // Writes the zeros between the point and the first digit, which Digits does not hold.
        for (int i = std::min(d.Exponent, 0); i < 0; ++i)
            out += u'0';
        AppendAscii(out, d.Digits.substr(static_cast<size_t>(std::max(d.Exponent, 0))));
    }
    return out;
}

String FormatExponent(const TDecimal& d, int precision, int digits, const TFormatSettings& fs)
{
    String out;
    if (d.Negative)
        out += u'-';
    out += static_cast<WideChar>(DigitAt(d, 0));
    out += fs.DecimalSeparator;
    for (int i = 1; i < precision; ++i)
        out += static_cast<WideChar>(DigitAt(d, i));
    out += u'E';
    // Zero has Exponent 0, so subtracting one would print it with an exponent of -1.
    AppendExponent(out, d.Digits.empty() ? 0 : d.Exponent - 1, true, digits);
    return out;
}

String FixedNumber(const TDecimal& d, int digits, WideChar thousandSeparator, const TFormatSettings& fs)
{
    String out = IntegerPart(d, thousandSeparator);
    if (digits > 0) {
        out += fs.DecimalSeparator;
        // The first decimal is at index Exponent. For 0.05 that is -1, where DigitAt answers '0',
        // and the next index holds the 5.
        for (int k = 1; k <= digits; ++k)
            out += static_cast<WideChar>(DigitAt(d, static_cast<long long>(d.Exponent) + k - 1));
    }
    return out;
}

String PlaceCurrency(const String& number, bool negative, const TFormatSettings& fs)
{
    // '$' stands for the currency string and '1' for the number.
    static const char16_t* const positive[4] = {u"$1", u"1$", u"$ 1", u"1 $"};
    static const char16_t* const negatives[16] = {u"($1)", u"-$1",  u"$-1",  u"$1-",  u"(1$)",  u"-1$",
                                                  u"1-$",  u"1$-",  u"-1 $", u"-$ 1", u"1 $-",  u"$ 1-",
                                                  u"$ -1", u"1- $", u"($ 1)", u"(1 $)"};
    // A setting outside its table falls back to the first pattern instead of reading past the
    // array.
    const int positiveFormat = fs.CurrencyFormat >= 0 && fs.CurrencyFormat < 4 ? fs.CurrencyFormat : 0;
    const int negativeFormat = fs.NegCurrFormat >= 0 && fs.NegCurrFormat < 16 ? fs.NegCurrFormat : 0;
    String out;
    for (const char16_t* p = negative ? negatives[negativeFormat] : positive[positiveFormat]; *p; ++p) {
        if (*p == u'$')
            out += fs.CurrencyString;
        else if (*p == u'1')
            out += number;
        else
            out += *p;
    }
    return out;
}

// Chooses the layout for a named style. The 9999 passed as decimals is far beyond what a number
// here can hold, so only precision limits the digits in those calls.
String DecimalToText(TDecimal d, TFloatFormat format, int precision, int digits, const TFormatSettings& fs)
{
    switch (format) {
    case ffExponent:
        RoundDecimal(d, precision, 9999);
        return FormatExponent(d, precision, std::clamp(digits, 0, 4), fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        // Rounds a copy, because the scientific fallback below must start from the original digits
        // rather than round twice.
        TDecimal rounded = d;
        RoundDecimal(rounded, precision, digits);
        // Checked after rounding, since a carry can add a place: 999.6 with precision 3 and no
        // decimals rounds to 1000, has four integer digits and is written as 1E3.
        if (rounded.Exponent > precision) {
            RoundDecimal(d, precision, 9999);
            return FormatGeneral(d, precision, 0, fs);
        }
        // The sign comes from the rounded value, so -0.001 with two decimals reads 0.00 without a
        // minus.
        if (format == ffFixed)
            return (rounded.Negative ? String(u"-") : String()) + FixedNumber(rounded, digits, 0, fs);
        const String number = FixedNumber(rounded, digits, fs.ThousandSeparator, fs);
        if (format == ffNumber)
            return (rounded.Negative ? String(u"-") : String()) + number;
        return PlaceCurrency(number, rounded.Negative, fs);
    }
    case ffGeneral:
    default:
        RoundDecimal(d, precision, 9999);
        return FormatGeneral(d, precision, std::clamp(digits, 0, 4), fs);
    }
}

// --- Picture formats -------------------------------------------------------

struct TSection {
    // A view into the caller's format string, which must outlive the section.
    StringView Text;
    // Counts the '0' and '#' placeholders on both sides of the point, leaving out the zeros of an
    // exponent.
    int DigitCount = 0;
    // Number of placeholders before the first point, or all of them when there is no point.
    // FirstZero and LastZero use the same placeholder numbering, with -1 meaning no '0'.
    int DecimalIndex = -1;
    int FirstZero = -1;
    int LastZero = -1;
    bool Thousands = false;
    bool Scientific = false;
};

// An E counts as an exponent only with a sign right after it; otherwise it is literal text.
bool IsExponentAt(StringView text, size_t i)
{
    return (text[i] == u'E' || text[i] == u'e') && i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-');
}

// Expects i at an opening quote and returns the index after the matching one, or the end of the
// text when the quote is never closed.
size_t SkipQuoted(StringView text, size_t i)
{
    const WideChar quote = text[i];
    ++i;
    while (i < text.size() && text[i] != quote)
        ++i;
    return i < text.size() ? i + 1 : i;
}

std::vector<StringView> SplitSections(StringView format)
{
    std::vector<StringView> sections;
    size_t start = 0;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] == u'\'' || format[i] == u'"') {
            // Quoted text is stepped over whole, so a semicolon inside it does not split the
            // format.
            i = SkipQuoted(format, i);
        } else if (format[i] == u';') {
            sections.push_back(format.substr(start, i - start));
            start = ++i;
        } else {
            ++i;
        }
    }
    // The remainder is added even when empty, so there is at least one section and callers may
    // read the first without checking.
    sections.push_back(format.substr(start));
    return sections;
}

// Measures a section before anything is written, because the rounding and padding depend on all
// its placeholders. It must recognise quotes, points and exponents just as ApplySection does, or
// the placeholder counts would drift apart. For "#,##0.00" it finds DigitCount 6, DecimalIndex 4,
// FirstZero 3 and LastZero 5.
TSection ScanSection(StringView text)
{
    TSection s;
    s.Text = text;
    size_t i = 0;
    while (i < text.size()) {
        const WideChar c = text[i];
        if (c == u'0' || c == u'#') {
            if (c == u'0') {
                if (s.FirstZero < 0)
                    s.FirstZero = s.DigitCount;
                s.LastZero = s.DigitCount;
            }
            ++s.DigitCount;
            ++i;
        } else if (c == u'.') {
            if (s.DecimalIndex < 0)
                s.DecimalIndex = s.DigitCount;
            ++i;
        } else if (c == u',') {
            // One comma anywhere outside quotes turns on grouping for the whole section; its
            // position does not matter.
            s.Thousands = true;
            ++i;
        } else if (c == u'\'' || c == u'"') {
            i = SkipQuoted(text, i);
        } else if (!s.Scientific && IsExponentAt(text, i)) {
            s.Scientific = true;
            i += 2;
            // These zeros set the exponent's width and must not be counted as digit placeholders.
            while (i < text.size() && text[i] == u'0')
                ++i;
        } else {
            ++i;
        }
    }
    if (s.DecimalIndex < 0)
        s.DecimalIndex = s.DigitCount;
    return s;
}

// Works in two passes: it first prepares the integer and fraction digits, rounded and padded, then
// walks the section text, replacing placeholders and copying the rest.
String ApplySection(const TSection& s, TDecimal d, int precision, bool showMinus, const TFormatSettings& fs)
{
    // Forced digits run from the first '0' to the point and from the point to the last '0'. With
    // "#,##0.00" that is 4 - 3 = 1 integer digit and 5 + 1 - 4 = 2 decimals, so 0.5 shows as 0.50.
    const int minInt = s.FirstZero >= 0 && s.FirstZero < s.DecimalIndex ? s.DecimalIndex - s.FirstZero : 0;
    const int minFrac = s.LastZero >= s.DecimalIndex ? s.LastZero + 1 - s.DecimalIndex : 0;
    int exponent = 0;
    std::string intDigits;
    std::string fracDigits;
    if (s.Scientific) {
        RoundDecimal(d, std::clamp(s.DigitCount, 1, 18), 9999);
        if (!d.Digits.empty()) {
            // Read after rounding, so a carry is included. With "0.00E+00", 1234.5 keeps "123" and
            // gets exponent 4 - 1 = 3, giving 1.23E+03; 9.996 rounds up and gives 1.00E+01.
            exponent = d.Exponent - s.DecimalIndex;
            for (int i = 0; i < s.DecimalIndex; ++i)
                intDigits += DigitAt(d, i);
            if (static_cast<int>(d.Digits.size()) > s.DecimalIndex)
                fracDigits = d.Digits.substr(static_cast<size_t>(s.DecimalIndex));
        }
    } else {
        RoundDecimal(d, precision, s.DigitCount - s.DecimalIndex);
        for (int i = 0; i < d.Exponent; ++i)
            intDigits += DigitAt(d, i);
        // Starts below zero for small values, so DigitAt supplies the leading zeros: 0.05 has
        // Exponent -1 and yields "05".
        for (long long i = d.Exponent; i < static_cast<long long>(d.Digits.size()); ++i)
            fracDigits += DigitAt(d, i);
    }
    if (static_cast<int>(intDigits.size()) < minInt)
        intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
    if (static_cast<int>(fracDigits.size()) < minFrac)
        fracDigits.append(static_cast<size_t>(minFrac) - fracDigits.size(), '0');
    const int intWidth = static_cast<int>(intDigits.size());

    String out;
    // A value that rounded to zero has no digits left and so gets no minus.
    if (showMinus && !d.Digits.empty())
        out += u'-';
    // Places count from the units digit, which is 0; the place must be below intWidth.
    auto emitPlace = [&](int place) {
        out += static_cast<WideChar>(intDigits[static_cast<size_t>(intWidth - 1 - place)]);
        if (s.Thousands && fs.ThousandSeparator != 0 && place > 0 && place % 3 == 0)
            out += fs.ThousandSeparator;
    };
    bool integerStarted = false;
    // The first placeholder also writes every digit too far left to have a placeholder of its own.
    // With "0-00", 12345 writes 123 at the first '0', then the dash, then 45.
    auto emitIntegerFrom = [&](int lowestPlace) {
        for (int place = intWidth - 1; place >= lowestPlace; --place)
            emitPlace(place);
        integerStarted = true;
    };

    const StringView text = s.Text;
    int placeholder = 0;
    bool decimalSeen = false;
    bool exponentDone = false;
    size_t i = 0;
    while (i < text.size()) {
        const WideChar c = text[i];
        if (c == u'0' || c == u'#') {
            if (placeholder < s.DecimalIndex) {
                const int place = s.DecimalIndex - 1 - placeholder;
                if (!integerStarted)
                    emitIntegerFrom(place);
                else if (place < intWidth)
                    emitPlace(place);
            } else {
                if (!integerStarted)
                    emitIntegerFrom(0);
                const int k = placeholder - s.DecimalIndex;
                if (k < static_cast<int>(fracDigits.size()))
                    out += static_cast<WideChar>(fracDigits[static_cast<size_t>(k)]);
            }
            ++placeholder;
            ++i;
        } else if (c == u'.') {
            if (!decimalSeen) {
                decimalSeen = true;
                // A section may start with the point, so the integer digits are written here if no
                // placeholder has done so: 12.5 with ".00" gives 12.50.
                if (!integerStarted)
                    emitIntegerFrom(0);
                // With "0.##" a whole number has no fraction digits, and the separator is dropped
                // along with them.
                if (!fracDigits.empty())
                    out += fs.DecimalSeparator;
            }
            ++i;
        } else if (c == u',') {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            const size_t end = SkipQuoted(text, i);
            // An unclosed quote has no end mark to leave out, so the text is copied up to the end
            // of the section.
            const size_t closing = end > i + 1 && text[end - 1] == c ? end - 1 : end;
            out.append(text.substr(i + 1, closing - i - 1));
            i = end;
        } else if (s.Scientific && !exponentDone && IsExponentAt(text, i)) {
            exponentDone = true;
            out += c;
            const bool alwaysSign = text[i + 1] == u'+';
            i += 2;
            int zeros = 0;
            while (i < text.size() && text[i] == u'0') {
                ++zeros;
                ++i;
            }
            // The zeros in the picture set the minimum width of the exponent, up to four.
            AppendExponent(out, exponent, alwaysSign, std::min(zeros, 4));
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

String FormatPicture(StringView format, const TDecimal& value, bool isZero, bool isNegative, bool isCurrency,
                     const TFormatSettings& fs)
{
    const std::vector<StringView> sections = SplitSections(format);
    // Sections are ordered positive, negative, zero. The choice follows the value before rounding,
    // so 0.001 with "0.00;;'none'" uses the first section and shows 0.00.
    size_t index = isZero ? 2 : (isNegative ? 1 : 0);
    // A missing or empty section hands its values to the first one.
    if (index >= sections.size() || sections[index].empty())
        index = 0;
    if (sections[0].empty() && index == 0)
        return DecimalToText(value, ffGeneral, isCurrency ? 19 : 15, 0, fs);
    const TSection section = ScanSection(sections[index]);
    // Currency amounts have 19 digits, all of them exact.
    const int precision = isCurrency ? 19 : 18;
    if (!section.Scientific) {
        TDecimal rounded = value;
        RoundDecimal(rounded, precision, section.DigitCount - section.DecimalIndex);
        // A number with more than 18 integer digits ignores the picture and is written in the
        // general style: 1e18 has 19 and gives 1E18.
        if (rounded.Exponent > 18)
            return DecimalToText(value, ffGeneral, isCurrency ? 19 : 15, 0, fs);
    }
    // The minus is added only when the first section serves a negative value; a negative section
    // of its own must spell out its sign or brackets.
    return ApplySection(section, value, precision, isNegative && index == 0, fs);
}

String NonFinite(double value)
{
    // Tested first because a NaN compares false with everything and would otherwise read as INF.
    if (std::isnan(value))
        return u"NAN";
    return value < 0 ? u"-INF" : u"INF";
}

// --- Parsing ---------------------------------------------------------------

// The number as mantissa digits and a power of ten, read from the framework's
// float syntax.
struct TParsed {
    bool Negative = false;
    std::string Mantissa;  // digits, the point removed
    long long Exponent = 0;  // value = Mantissa * 10^Exponent
};

// Expects a fresh TParsed, since it appends to Mantissa and adjusts Exponent. Outer spaces are
// skipped, thousand separators are rejected, and digits may be missing on one side of the point
// but not on both. "-0.0125e3" becomes negative "125" with Exponent -4 + 3 = -1, which is -12.5.
bool ParseNumber(StringView s, const TFormatSettings& fs, TParsed& out)
{
    size_t i = 0;
    size_t end = s.size();
    while (i < end && s[i] == u' ')
        ++i;
    while (end > i && s[end - 1] == u' ')
        --end;
    if (i < end && (s[i] == u'+' || s[i] == u'-')) {
        out.Negative = s[i] == u'-';
        ++i;
    }
    int digitCount = 0;
    while (i < end && s[i] >= u'0' && s[i] <= u'9') {
        out.Mantissa += static_cast<char>(s[i]);
        ++digitCount;
        ++i;
    }
    if (i < end && s[i] == fs.DecimalSeparator) {
        ++i;
        while (i < end && s[i] >= u'0' && s[i] <= u'9') {
            out.Mantissa += static_cast<char>(s[i]);
            --out.Exponent;
            ++digitCount;
            ++i;
        }
    }
    if (digitCount == 0)
        return false;
    if (i < end && (s[i] == u'E' || s[i] == u'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (s[i] == u'+' || s[i] == u'-')) {
            negativeExponent = s[i] == u'-';
            ++i;
        }
        long long e = 0;
        int expDigits = 0;
        while (i < end && s[i] >= u'0' && s[i] <= u'9') {
            // Stops growing the exponent once it reaches a million, so a long run of digits cannot
            // overflow it; the remaining digits are still consumed and checked.
            if (e < 1000000)
                e = e * 10 + (s[i] - u'0');
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return false;
        out.Exponent += negativeExponent ? -e : e;
    }
    // Text left over after the number makes the whole input invalid.
    if (i != end)
        return false;
    size_t lead = 0;
    while (lead < out.Mantissa.size() && out.Mantissa[lead] == '0')
        ++lead;
    // Dropping leading zeros leaves the value unchanged. An empty Mantissa then means zero, and
    // the converters can judge size by the digit count.
    out.Mantissa.erase(0, lead);
    return true;
}

// Lets from_chars do the rounding on a rebuilt text that has no separator from the settings. The
// value is assigned only on success.
bool ParsedToDouble(const TParsed& p, double& value)
{
    if (p.Mantissa.empty()) {
        value = p.Negative ? -0.0 : 0.0;
        return true;
    }
    const std::string text = p.Mantissa + "e" + std::to_string(p.Exponent);
    double magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The same error reports both extremes, so the digit count plus Exponent tells them apart:
    // 1e400 gives 401 and fails, 1e-400 gives -399 and becomes zero.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold reads as zero; too large is not a value.
        if (static_cast<long long>(p.Mantissa.size()) + p.Exponent > 0)
            return false;
        magnitude = 0;
    } else if (result.ec != std::errc() || !std::isfinite(magnitude)) {
        return false;
    }
    value = p.Negative ? -magnitude : magnitude;
    return true;
}

// Converts with integers only, so no binary rounding creeps in. Exact halves go to the even
// ten-thousandth, unlike RoundDecimal: 0.00005 becomes 0, while 0.00015 becomes 0.0002.
bool ParsedToCurrency(const TParsed& p, Currency& value)
{
    // Ten-thousandths: shift the point four places, then round the rest away.
    const long long shift = p.Exponent + 4;
    std::string whole = p.Mantissa;
    std::string rest;
    if (shift >= 0) {
        if (!whole.empty()) {
            // A nonzero digit followed by this many zeros cannot fit, and refusing here avoids
            // building a huge string for a large exponent.
            if (shift > 19)
                return false;
            whole.append(static_cast<size_t>(shift), '0');
        }
    } else {
        // Number of digits that remain whole. For 1.23456 the shift is -1 and cut is 5, leaving
        // "12345" and the rest "6", which rounds to 1.2346.
        const long long cut = static_cast<long long>(whole.size()) + shift;
        if (cut < 0) {
            // Below half a ten-thousandth: rounds to zero.
            whole.clear();
        } else if (cut == 0) {
            rest = whole;
            whole.clear();
        } else {
            rest = whole.substr(static_cast<size_t>(cut));
            whole.resize(static_cast<size_t>(cut));
        }
    }
    // The largest int64_t has 19 digits and Mantissa has no leading zeros, so a longer number is
    // out of range.
    if (whole.size() > 19)
        return false;
    unsigned __int128 magnitude = 0;
    for (char c : whole)
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    if (!rest.empty()) {
        const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
        const bool exactlyHalf = rest[0] == '5' && !aboveHalf;
        if (aboveHalf || (exactlyHalf && (magnitude & 1) != 0))
            ++magnitude;
    }
    // The negative side reaches one further than the positive. The limit is tested after rounding,
    // which may have added one.
    const unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + (p.Negative ? 1 : 0);
    if (magnitude > limit)
        return false;
    // Negated in 128 bits because the magnitude of the lowest int64_t does not fit in 64.
    const int64_t raw = p.Negative ? static_cast<int64_t>(-static_cast<__int128>(magnitude))
                                   : static_cast<int64_t>(magnitude);
    value = Currency::FromRaw(raw);
    return true;
}

[[noreturn]] void InvalidFloat(StringView s)
{
    throw EConvertError(u"'" + String(s) + u"' is not a valid floating point value");
}

}  // namespace

String FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings());
}

String FloatToStr(double value, const TFormatSettings& settings)
{
    // Fifteen digits hide binary noise: 0.1 + 0.2 reads 0.3. The text may therefore not read back
    // as exactly the same double.
    return FloatToStrF(value, ffGeneral, 15, 0, settings);
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings());
}

String FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings)
{
    // Infinities and NaN have no decimal digits, so they must be handled before DecimalFromDouble;
    // format and settings do not affect them.
    if (!std::isfinite(value))
        return NonFinite(value);
    return DecimalToText(DecimalFromDouble(value), format, std::clamp(precision, 2, 18), digits, settings);
}

String CurrToStr(Currency value)
{
    return CurrToStr(value, FormatSettings());
}

String CurrToStr(Currency value, const TFormatSettings& settings)
{
    return CurrToStrF(value, ffGeneral, 0, settings);
}

String CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToStrF(value, format, digits, FormatSettings());
}

String CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings)
{
    // A raw amount has at most 19 digits, so this precision keeps them all and only digits can
    // round the amount.
    return DecimalToText(DecimalFromCurrency(value), format, 19, digits, settings);
}

String FormatFloat(StringView format, double value)
{
    return FormatFloat(format, value, FormatSettings());
}

String FormatFloat(StringView format, double value, const TFormatSettings& settings)
{
    if (!std::isfinite(value))
        return NonFinite(value);
    // Negative zero compares equal to zero and so takes the zero section.
    return FormatPicture(format, DecimalFromDouble(value), value == 0, value < 0, false, settings);
}

String FormatCurr(StringView format, Currency value)
{
    return FormatCurr(format, value, FormatSettings());
}

String FormatCurr(StringView format, Currency value, const TFormatSettings& settings)
{
    return FormatPicture(format, DecimalFromCurrency(value), value.Raw() == 0, value.Raw() < 0, true, settings);
}

bool TryStrToFloat(StringView s, double& value, const TFormatSettings& settings)
{
    TParsed parsed;
    // Conversion runs only on text that parsed in full, and value keeps its old content when
    // either step fails.
    return ParseNumber(s, settings, parsed) && ParsedToDouble(parsed, value);
}

bool TryStrToFloat(StringView s, double& value)
{
    return TryStrToFloat(s, value, FormatSettings());
}

double StrToFloat(StringView s, const TFormatSettings& settings)
{
    double value = 0;
    if (!TryStrToFloat(s, value, settings))
        InvalidFloat(s);
    return value;
}

double StrToFloat(StringView s)
{
    return StrToFloat(s, FormatSettings());
}

double StrToFloatDef(StringView s, double def, const TFormatSettings& settings)
{
    double value = 0;
    // The default covers malformed text and numbers too large for a double alike.
    return TryStrToFloat(s, value, settings) ? value : def;
}

double StrToFloatDef(StringView s, double def)
{
    return StrToFloatDef(s, def, FormatSettings());
}

bool TryStrToCurr(StringView s, Currency& value, const TFormatSettings& settings)
{
    TParsed parsed;
    return ParseNumber(s, settings, parsed) && ParsedToCurrency(parsed, value);
}

bool TryStrToCurr(StringView s, Currency& value)
{
    return TryStrToCurr(s, value, FormatSettings());
}

Currency StrToCurr(StringView s, const TFormatSettings& settings)
{
    Currency value;
    // Raises the same EConvertError as StrToFloat, also for an amount outside the Currency range.
    if (!TryStrToCurr(s, value, settings))
        InvalidFloat(s);
    return value;
}

Currency StrToCurr(StringView s)
{
    return StrToCurr(s, FormatSettings());
}

Currency StrToCurrDef(StringView s, Currency def, const TFormatSettings& settings)
{
    Currency value;
    // Nothing is raised here; unreadable or out-of-range text gives def.
    return TryStrToCurr(s, value, settings) ? value : def;
}

Currency StrToCurrDef(StringView s, Currency def)
{
    return StrToCurrDef(s, def, FormatSettings());
}
