// TVariant: the small tagged value that fields answer for Value and that
// parameters and in-memory rows hold: null, boolean, integer, double,
// currency, date-time, text or bytes, with the conversion to text.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

enum TVarType { varNull, varBoolean, varInt64, varDouble, varCurrency, varDate, varString, varBytes };

using TBytes = std::vector<uint8_t>;

class TVariant {
public:
    TVariant() = default;  // null
    TVariant(bool value) : FValue(value) {}
    TVariant(int value) : FValue(static_cast<int64_t>(value)) {}
    TVariant(int64_t value) : FValue(value) {}
    TVariant(double value) : FValue(value) {}
    TVariant(Currency value) : FValue(value) {}
    TVariant(String value) : FValue(std::move(value)) {}
    TVariant(const char16_t* value) : FValue(String(value)) {}
    // A narrow literal would quietly become a boolean.
    TVariant(const char* value) = delete;
    TVariant(TBytes value) : FValue(std::move(value)) {}
    // A double that means a moment, kept apart from a plain number.
    static TVariant FromDateTime(TDateTime value);

    TVarType VarType() const;
    bool IsNull() const { return VarType() == varNull; }

    bool AsBoolean() const { return std::get<bool>(FValue); }
    int64_t AsInt64() const { return std::get<int64_t>(FValue); }
    double AsDouble() const { return std::get<double>(FValue); }
    Currency AsCurrency() const { return std::get<Currency>(FValue); }
    TDateTime AsDateTime() const { return std::get<TDate>(FValue).Value; }
    const String& AsString() const { return std::get<String>(FValue); }
    const TBytes& AsBytes() const { return std::get<TBytes>(FValue); }
    // Hands the text or bytes out, leaving this variant's copy empty.
    String TakeString() { return std::move(std::get<String>(FValue)); }
    TBytes TakeBytes() { return std::move(std::get<TBytes>(FValue)); }

    bool operator==(const TVariant& other) const { return FValue == other.FValue; }

private:
    struct TDate {
        TDateTime Value = 0;
        bool operator==(const TDate&) const = default;
    };
    std::variant<std::monostate, bool, int64_t, double, Currency, TDate, String, TBytes> FValue;
};

// The variant as text with the current locale settings: null is empty,
// booleans "True"/"False", bytes are taken as ANSI text.
String VarToStr(const TVariant& value);
