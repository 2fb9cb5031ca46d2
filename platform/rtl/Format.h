// The framework's Format: a format string with %-specifiers filled from a list
// of typed arguments. Arguments are only ever data, never read as a format.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

// One argument of Format. Strings are held by view: the argument list lives
// only as long as the call, and so do the temporaries it refers to.
class FormatArg {
public:
    enum class TKind { Integer, Unsigned, Float, Text, Money, Pointer };

    FormatArg(int v) : FKind(TKind::Integer), FNarrow(true), FInt(v) {}
    FormatArg(long v) : FKind(TKind::Integer), FNarrow(sizeof(long) == 4), FInt(v) {}
    FormatArg(long long v) : FKind(TKind::Integer), FInt(v) {}
    FormatArg(unsigned v) : FKind(TKind::Unsigned), FNarrow(true), FUInt(v) {}
    FormatArg(unsigned long v) : FKind(TKind::Unsigned), FNarrow(sizeof(long) == 4), FUInt(v) {}
    FormatArg(unsigned long long v) : FKind(TKind::Unsigned), FUInt(v) {}
    FormatArg(double v) : FKind(TKind::Float), FFloat(v) {}
    FormatArg(Currency v) : FKind(TKind::Money), FMoney(v) {}
    FormatArg(StringView v) : FKind(TKind::Text), FText(v) {}
    FormatArg(const String& v) : FKind(TKind::Text), FText(v) {}
    FormatArg(const char16_t* v) : FKind(TKind::Text), FText(v ? StringView(v) : StringView()) {}
    FormatArg(const void* v) : FKind(TKind::Pointer), FPointer(v) {}
    // Narrow strings have no place here: the library's text is UTF-16.
    FormatArg(const char*) = delete;

    TKind Kind() const { return FKind; }
    // Whether an integer came from a 32-bit type (%u and %x show its bits).
    bool Narrow() const { return FNarrow; }
    int64_t AsInteger() const { return FInt; }
    uint64_t AsUnsigned() const { return FUInt; }
    double AsFloat() const { return FFloat; }
    Currency AsCurrency() const { return FMoney; }
    StringView AsText() const { return FText; }
    const void* AsPointer() const { return FPointer; }

private:
    TKind FKind;
    bool FNarrow = false;
    union {
        int64_t FInt;
        uint64_t FUInt;
        double FFloat;
        const void* FPointer;
    };
    Currency FMoney;
    StringView FText;
};

// Specifiers: %[index:][-][width][.precision]type with type one of
// d u x e f g n m p s (either case); index, width and precision may be '*',
// taken from the next argument. "%%" is a percent sign. A malformed format or
// an argument of the wrong type raises EConvertError.
String Format(StringView format, std::initializer_list<FormatArg> args);
String Format(StringView format, std::initializer_list<FormatArg> args, const TFormatSettings& settings);
