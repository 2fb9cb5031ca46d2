/*
 * Converts variants to text and makes date-time ones, with the index of the alternative held in
 * FValue as the type code.
 */
#include "platform/db/Variant.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FloatFormat.h"

TVariant TVariant::FromDateTime(TDateTime value)
{
    TVariant result;
    result.FValue = TDate{value};
    return result;
}

TVarType TVariant::VarType() const
{
    // TVarType lists its values in the order of FValue's alternatives, so both must change
    // together: text is alternative 6, as is varString.
    return static_cast<TVarType>(FValue.index());
}

String VarToStr(const TVariant& value)
{
    switch (value.VarType()) {
    case varNull: return String();
    case varBoolean: return value.AsBoolean() ? u"True" : u"False";
    case varInt64: return IntToStr(value.AsInt64());
    case varDouble: return FloatToStr(value.AsDouble());
    case varCurrency: return CurrToStr(value.AsCurrency());
    case varDate: return DateTimeToStr(value.AsDateTime());
    case varString: return value.AsString();
    case varBytes: {
        const TBytes& bytes = value.AsBytes();
        return AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    }
    return String();
}
