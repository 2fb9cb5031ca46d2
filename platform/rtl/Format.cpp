/*
 * Expands a format string by copying the plain text between percent signs and putting one
 * converted argument in place of each specifier. A formatter built for a single call keeps two
 * cursors, one in the format text and one in the argument list, and parsing a specifier moves
 * both, so its parts must be read in the order they are written. Integers, text and pointers are
 * converted here, while floating point and currency values go on to FloatToStrF and CurrToStrF. A
 * mismatch raises EConvertError, so the caller gets no partial text.
 */
#include "platform/rtl/Format.h"

#include <algorithm>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"

namespace {

// Width and precision above this are taken as a broken format rather than a
// request for a megabyte of blanks.
constexpr int kMaxWidth = 1 << 20;

// Keeps only a view of the format and the list and a reference to the settings, so it must not
// outlive the call that made it. FNext is never rewound, so one object serves one Run.
class TFormatter {
public:
    TFormatter(StringView format, std::initializer_list<FormatArg> args, const TFormatSettings& settings)
        : FFormat(format), FArgs(args), FSettings(settings)
    {
    }

    // Hands over to Specifier with FPos just past the percent sign and resumes where Specifier
    // leaves it. A lone percent sign at the end also goes there and raises, since no type letter
    // follows.
    String Run()
    {
        String out;
        out.reserve(FFormat.size() + 16 * FArgs.size());
        size_t i = 0;
        while (i < FFormat.size()) {
            size_t percent = FFormat.find(u'%', i);
            if (percent == StringView::npos) {
                out.append(FFormat.substr(i));
                break;
            }
            out.append(FFormat.substr(i, percent - i));
            FPos = percent + 1;
            if (FPos < FFormat.size() && FFormat[FPos] == u'%') {
                out.push_back(u'%');
                i = FPos + 1;
                continue;
            }
            out.append(Specifier());
            i = FPos;
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const
    {
        throw EConvertError(u"Format '" + String(FFormat) + u"' invalid or incompatible with argument");
    }

    [[noreturn]] void Missing() const
    {
        throw EConvertError(u"No argument for format '" + String(FFormat) + u"'");
    }

    const FormatArg& NextArg()
    {
        if (FNext >= FArgs.size())
            Missing();
        return FArgs.begin()[FNext++];
    }

    // Digits or '*' (the value of the next argument); nothing when neither is there.
    std::optional<int> Number()
    {
        if (FPos < FFormat.size() && FFormat[FPos] == u'*') {
            ++FPos;
            const FormatArg& arg = NextArg();
            int64_t v;
            if (arg.Kind() == FormatArg::TKind::Integer)
                v = arg.AsInteger();
            else if (arg.Kind() == FormatArg::TKind::Unsigned && arg.AsUnsigned() <= kMaxWidth)
                v = static_cast<int64_t>(arg.AsUnsigned());
            else
                Invalid();
            if (v > kMaxWidth)
                Invalid();
            // A negative '*' value counts as 0; it does not switch on left justification.
            return v < 0 ? 0 : static_cast<int>(v);
        }
        if (FPos >= FFormat.size() || FFormat[FPos] < u'0' || FFormat[FPos] > u'9')
            return std::nullopt;
        int v = 0;
        while (FPos < FFormat.size() && FFormat[FPos] >= u'0' && FFormat[FPos] <= u'9') {
            v = v * 10 + (FFormat[FPos] - u'0');
            // Checking after each digit also prevents overflow: v is at most 1048576 before the
            // next multiplication, and ten times that still fits an int.
            if (v > kMaxWidth)
                Invalid();
            ++FPos;
        }
        return v;
    }

    String Specifier()
    {
        // The first number may be an index or a width, and only a following ':' tells which. In
        // "%2:5d" the 2 becomes the index and 5 is read afterwards as the width; in "%5d" the 5 is
        // already the width.
        std::optional<int> number = Number();
        if (FPos < FFormat.size() && FFormat[FPos] == u':') {
            ++FPos;
            // The index moves the shared cursor, so later specifiers continue from there: "%1:s
            // %s" with a, b, c gives "b c". A ':' without a number means index 0.
            FNext = static_cast<size_t>(number.value_or(0));
            number.reset();
        }
        bool leftJustify = false;
        if (!number) {
            if (FPos < FFormat.size() && FFormat[FPos] == u'-') {
                leftJustify = true;
                ++FPos;
            }
            number = Number();
        }
        const int width = number.value_or(0);
        std::optional<int> precision;
        if (FPos < FFormat.size() && FFormat[FPos] == u'.') {
            ++FPos;
            precision = Number().value_or(0);
        }
        if (FPos >= FFormat.size())
            Invalid();
        const char16_t type = UpCase(FFormat[FPos++]);
        // The value is fetched after any '*' has taken its argument, so "%*.*f" with 8, 2 and
        // 3.14159 uses 8 as width, 2 as precision and formats the third.
        const FormatArg& arg = NextArg();

        String text = Convert(type, arg, precision);
        // Width is a minimum: longer text is kept whole.
        if (static_cast<int>(text.size()) < width) {
            String pad(static_cast<size_t>(width) - text.size(), u' ');
            text = leftJustify ? text + pad : pad + text;
        }
        return text;
    }

    // Converts without padding to the width; Specifier does that. The kind must suit the letter,
    // with no conversion between integers and floats, so an int given to %f raises.
    String Convert(char16_t type, const FormatArg& arg, std::optional<int> precision) const
    {
        using K = FormatArg::TKind;
        switch (type) {
        case u'D':
            if (arg.Kind() == K::Integer)
                return Decimal(arg.AsInteger() < 0, Magnitude(arg.AsInteger()), precision);
            if (arg.Kind() == K::Unsigned)
                return Decimal(false, arg.AsUnsigned(), precision);
            Invalid();
        case u'U':
            if (arg.Kind() == K::Integer || arg.Kind() == K::Unsigned)
                return Decimal(false, Bits(arg), precision);
            Invalid();
        case u'X':
            if (arg.Kind() == K::Integer || arg.Kind() == K::Unsigned)
                return IntToHex(Bits(arg), precision.value_or(0));
            Invalid();
        case u'P':
            // Pointers have a fixed width of two hex digits per byte; a precision is parsed but
            // has no effect.
            if (arg.Kind() == K::Pointer)
                return IntToHex(reinterpret_cast<uintptr_t>(arg.AsPointer()), 2 * sizeof(void*));
            Invalid();
        case u'S':
            if (arg.Kind() != K::Text)
                Invalid();
            // For text the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
            if (precision && static_cast<size_t>(*precision) < arg.AsText().size())
                return String(arg.AsText().substr(0, static_cast<size_t>(*precision)));
            return String(arg.AsText());
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M':
            return Float(type, arg, precision);
        default:
            Invalid();
        }
    }

    // Negating in unsigned arithmetic keeps the lowest int64_t valid; its magnitude, 2^63, has no
    // signed counterpart.
    static uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

    // The argument's bits as an unsigned number of its own width.
    static uint64_t Bits(const FormatArg& arg)
    {
        // A negative int was sign-extended when stored, so it is cut back to 32 bits: -1 from an
        // int shows under %u as 4294967295, not as the 64-bit value.
        uint64_t bits = arg.Kind() == FormatArg::TKind::Integer ? static_cast<uint64_t>(arg.AsInteger()) : arg.AsUnsigned();
        return arg.Narrow() ? static_cast<uint32_t>(bits) : bits;
    }

    // Precision is the minimum count of digits, made up with leading zeros.
    static String Decimal(bool negative, uint64_t magnitude, std::optional<int> precision)
    {
        String digits;
        // The loop runs at least once, so zero gives "0" rather than empty text.
        do {
            digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
            magnitude /= 10;
        } while (magnitude != 0);
        // The sign is added after the zeros and is not counted: -42 with precision 5 gives
        // "-00042".
        if (precision && static_cast<int>(digits.size()) < *precision)
            digits.insert(0, static_cast<size_t>(*precision) - digits.size(), u'0');
        return negative ? u"-" + digits : digits;
    }

    String Float(char16_t type, const FormatArg& arg, std::optional<int> precision) const
    {
        using K = FormatArg::TKind;
        if (arg.Kind() != K::Float && arg.Kind() != K::Money)
            Invalid();
        TFloatFormat format;
        int defaultPrecision;
        switch (type) {
        case u'E': format = ffExponent; defaultPrecision = 15; break;
        case u'G': format = ffGeneral; defaultPrecision = 15; break;
        case u'F': format = ffFixed; defaultPrecision = 2; break;
        case u'N': format = ffNumber; defaultPrecision = 2; break;
        default: format = ffCurrency; defaultPrecision = FSettings.CurrencyDecimals; break;
        }
        int prec = precision.value_or(defaultPrecision);
        if (format == ffExponent || format == ffGeneral) {
            // Precision counts significant digits; the exponent takes three at least.
            double v = arg.Kind() == K::Money ? arg.AsCurrency().ToDouble() : arg.AsFloat();
            return FloatToStrF(v, format, std::min(prec, 18), 3, FSettings);
        }
        // Precision counts decimals.
        prec = std::min(prec, 18);
        // Currency stays out of double here, so its exact amount is formatted; only %e and %g
        // convert it.
        if (arg.Kind() == K::Money)
            return CurrToStrF(arg.AsCurrency(), format, prec, FSettings);
        // Asking for 18 significant digits, the most FloatToStrF takes, puts off its fallback to
        // ffGeneral for large values as far as possible.
        return FloatToStrF(arg.AsFloat(), format, 18, prec, FSettings);
    }

    StringView FFormat;
    std::initializer_list<FormatArg> FArgs;
    const TFormatSettings& FSettings;
    size_t FPos = 0;
    // Index of the argument to be taken next, shared by '*' values and converted values.
    size_t FNext = 0;
};

}  // namespace

String Format(StringView format, std::initializer_list<FormatArg> args, const TFormatSettings& settings)
{
    return TFormatter(format, args, settings).Run();
}

String Format(StringView format, std::initializer_list<FormatArg> args)
{
    return Format(format, args, FormatSettings());
}
