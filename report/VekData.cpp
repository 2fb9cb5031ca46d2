/*
 * Holds report values of different types behind one set of conversions and turns them into display
 * text. The kinds derived from TVekData override the conversions they support and inherit an error
 * or a neutral answer for the rest. Float and currency values feed an aggregate: storing adds a
 * value, and reading gives the sum, count, extreme, average or last value chosen by the total
 * type. FormatAsString picks a path by data type, asks the value for its text or number and
 * applies the letter case last. Format setters tell the owning label when a setting really
 * changed.
 */
#include "report/VekData.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/classes/ClassDef.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/MaskText.h"
#include "report/VekNaming.h"

namespace {

const char16_t* const kBlobAsStringError = u"I am not allowing blob or graphic value AsString.";
const char16_t* const kUnknownHint = u"Unknown type, check to see if field exists.";

// Writes the code units of a text, two bytes each, low byte first.
void WriteUtf16(TStream& stream, StringView text)
{
    // The letter A, 0x0041, becomes the bytes 41 00. A character outside the basic plane is
    // written as its two surrogate units.
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // An empty text writes nothing at all.
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void WriteUtf16Bom(TStream& stream)
{
    // DecodeTextBytes recognises this mark and then reads the text as UTF-16, low byte first.
    const uint8_t bom[2] = {0xFF, 0xFE};
    stream.WriteBuffer(bom, 2);
}

// Integer text has no locale: an optional sign and decimal digits, nothing
// else (no blanks, no hexadecimal), within the 32-bit range.
int32_t ParseDecimalInt32(const String& text)
{
    // Builds the exception without throwing it, so that each refusal below raises the same message
    // with the full text.
    auto refuse = [&text]() -> EConvertError { return EConvertError(u"'" + text + u"' is not a valid integer value"); };
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Refuses an empty text and a sign with no digits after it.
    if (i == text.size())
        throw refuse();
    // Held in 64 bits and checked after each digit, so the multiplication by ten cannot overflow
    // however long the text is.
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9')
            throw refuse();
        value = value * 10 + (c - u'0');
        // The limit is one above the largest integer, because the sign is applied later:
        // "-2147483648" has to pass here. "2147483648" passes too and is refused by the check
        // after the loop.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            throw refuse();
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        throw refuse();
    return static_cast<int32_t>(value);
}

// Truncates toward zero into the 32-bit range; NaN and numbers beyond that
// range cannot be represented and raise instead of wrapping.
int32_t TruncToInt32(double value)
{
    // Truncated before the range check, so 2147483647.9 is accepted as 2147483647, and -2.7 gives
    // -2. NaN needs its own test because its comparisons are all false; infinities fail the range
    // test.
    double t = std::trunc(value);
    if (std::isnan(t) || t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max())
        throw EConvertError(u"'" + FloatToStrF(value, ffGeneral, 15, 0) + u"' is not a valid integer value");
    return static_cast<int32_t>(t);
}

// Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 reads as 0.3.
String GeneralFloatText(double value) { return FloatToStrF(value, ffGeneral, 15, 0); }

// Text bytes as the line list writes or reads them: a UTF-8 or UTF-16
// byte-order mark decides, else the bytes are in the ANSI code page. An odd
// byte left at the end of UTF-16 text is not a code unit and is dropped.
String DecodeTextBytes(const uint8_t* data, size_t size)
{
    // The mark itself is left out of the text.
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return Utf8ToString(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));
    // The first byte gives the order: FF FE 41 00 and FE FF 00 41 both decode to the letter A.
    if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
        bool littleEndian = data[0] == 0xFF;
        String text;
        text.reserve((size - 2) / 2);
        for (size_t i = 2; i + 1 < size; i += 2) {
            unsigned lo = littleEndian ? data[i] : data[i + 1];
            unsigned hi = littleEndian ? data[i + 1] : data[i];
            text.push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        return text;
    }
    return AnsiToString(std::string_view(reinterpret_cast<const char*>(data), size));
}

// Declared as not returning, so PayloadAs can go on to dereference the pointer it has just
// checked.
[[noreturn]] void RaiseWrongPayload()
{
    throw EConvertError(u"Invalid value type for this kind of data");
}

template <typename T>
const T& PayloadAs(const TVekPayload& value)
{
    // The payload must hold exactly this type. Nothing is converted, so an integer payload given
    // to a float value raises. The returned reference lives only as long as the payload.
    const T* p = std::get_if<T>(&value);
    if (!p)
        RaiseWrongPayload();
    return *p;
}

// Sets field to value; answers whether that was a change.
template <typename T>
bool Replace(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

}  // namespace

// --- TVekData ------------------------------------------------------------------

TVekData::TVekData() : FStrings(std::make_unique<TStringList>()) {}

TVekData::~TVekData() = default;

// A kind that overrides none of these raises when asked for text, an integer or a date, but
// answers zero or false for float, currency and Boolean. AbstractError must not return, since
// these bodies give no value after it.
String TVekData::GetAsString() { AbstractError(); }
int32_t TVekData::GetAsInteger() { AbstractError(); }
double TVekData::GetAsFloat() { return 0; }
Currency TVekData::GetAsCurrency() { return Currency(); }
double TVekData::GetAsDateTime() { AbstractError(); }
bool TVekData::GetAsBoolean() { return false; }

TStream& TVekData::GetAsStream()
{
    // The text is fetched before the stream is emptied, so a conversion that raises leaves the
    // earlier content.
    String text = AsString();
    // The value owns one stream and uses it again, so the next call overwrites what an earlier
    // caller was given. The text goes in without a byte-order mark, unlike in FormatAsStream.
    if (!FReturnStream)
        FReturnStream = std::make_unique<TMemoryStream>();
    FReturnStream->Clear();
    WriteUtf16(*FReturnStream, text);
    FReturnStream->SetPosition(0);
    return *FReturnStream;
}

// The whole text becomes a single entry of a list that is emptied and refilled at each call.
TStrings& TVekData::GetAsStrings()
{
    FStrings->Clear();
    FStrings->Add(AsString());
    return *FStrings;
}

// Storing has no neutral fallback: a kind has to override each of these setters it wants to
// accept.
void TVekData::SetAsString(const String&) { AbstractError(); }
void TVekData::SetAsInteger(int32_t) { AbstractError(); }
void TVekData::SetAsFloat(double) { AbstractError(); }
void TVekData::SetAsCurrency(Currency) { AbstractError(); }
void TVekData::SetAsDateTime(double) { AbstractError(); }
void TVekData::SetAsBoolean(bool) { AbstractError(); }
void TVekData::SetAsStream(TStream&) { AbstractError(); }
void TVekData::SetAsStrings(TStrings&) { AbstractError(); }

// Unlike the typed setters, these two ignore what they are given unless a kind overrides them.
void TVekData::SetValue(const TVekPayload&) {}
void TVekData::SetData(TVekData&) {}
void TVekData::Reset() { FIsNull = false; }

String TVekData::AsFormat(TVekRootFormat& format) { return format.FormatAsString(*this); }

// --- TVekString ----------------------------------------------------------------

TVekString::TVekString() { FDataType = dtypeString; }

String TVekString::GetAsString() { return FValueString; }
// Strict, in contrast to GetAsFloat: "12.5", "abc" or an empty text raises.
int32_t TVekString::GetAsInteger() { return ParseDecimalInt32(FValueString); }

// Text that is no number counts as zero, whether the conversion answers false or throws.
double TVekString::GetAsFloat()
{
    double value = 0;
    try {
        if (!TryStrToFloat(FValueString, value))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    return value;
}

double TVekString::GetAsDateTime() { return StrToDateTime(FValueString); }

bool TVekString::GetAsBoolean()
{
    if (FValueString.empty())
        return false;
    // Only the first character counts: "true" and "Yes" are true, while "1" or a text with a
    // leading blank is false.
    char16_t c = FValueString[0];
    return c == u'T' || c == u'Y' || c == u't' || c == u'y';
}

void TVekString::SetAsString(const String& value) { FValueString = value; }
void TVekString::SetAsInteger(int32_t value) { FValueString = IntToStr(value); }
void TVekString::SetAsFloat(double value) { FValueString = GeneralFloatText(value); }
// DateToStr writes the date alone, so the time of day is not kept.
void TVekString::SetAsDateTime(double value) { FValueString = DateToStr(value); }
void TVekString::SetAsBoolean(bool value) { FValueString = value ? u"True" : u"False"; }
void TVekString::SetValue(const TVekPayload& value) { FValueString = PayloadAs<String>(value); }

void TVekString::SetData(TVekData& data)
{
    // Read into a local first: if the source cannot give a text, the old value and null flag
    // remain.
    String text = data.AsString();
    FValueString = std::move(text);
    SetIsNull(data.IsNull());
}

void TVekString::Reset()
{
    FValueString.clear();
    TVekData::Reset();
}

// --- TVekInteger ---------------------------------------------------------------

TVekInteger::TVekInteger() { FDataType = dtypeInteger; }

String TVekInteger::GetAsString() { return IntToStr(FValueInteger); }
int32_t TVekInteger::GetAsInteger() { return FValueInteger; }
double TVekInteger::GetAsFloat() { return FValueInteger; }
bool TVekInteger::GetAsBoolean() { return FValueInteger != 0; }

// A refused text raises before the assignment, so the old number remains.
void TVekInteger::SetAsString(const String& value) { FValueInteger = ParseDecimalInt32(value); }
void TVekInteger::SetAsInteger(int32_t value) { FValueInteger = value; }
// Drops the fraction, so 2.9 is stored as 2, and raises outside the 32-bit range.
void TVekInteger::SetAsFloat(double value) { FValueInteger = TruncToInt32(value); }
void TVekInteger::SetAsBoolean(bool value) { FValueInteger = value ? 1 : 0; }
void TVekInteger::SetValue(const TVekPayload& value) { FValueInteger = PayloadAs<int32_t>(value); }

void TVekInteger::SetData(TVekData& data)
{
    // The source does the conversion. A string value that is not a plain integer raises here and
    // leaves this value as it was.
    FValueInteger = data.AsInteger();
    SetIsNull(data.IsNull());
}

void TVekInteger::Reset()
{
    FValueInteger = 0;
    TVekData::Reset();
}

// --- TVekDateTime --------------------------------------------------------------

TVekDateTime::TVekDateTime() { FDataType = dtypeDateTime; }

// Zero stands for no date, as does the null flag, and both print as nothing. The text of any other
// value shows the date without its time of day.
String TVekDateTime::GetAsString()
{
    if (FValueDateTime == 0 || IsNull())
        return String();
    return DateToStr(FValueDateTime);
}

double TVekDateTime::GetAsFloat() { return FValueDateTime; }
double TVekDateTime::GetAsDateTime() { return FValueDateTime; }

void TVekDateTime::SetAsString(const String& value) { FValueDateTime = StrToDateTime(value); }
void TVekDateTime::SetAsFloat(double value) { FValueDateTime = value; }
void TVekDateTime::SetAsDateTime(double value) { FValueDateTime = value; }
void TVekDateTime::SetValue(const TVekPayload& value) { FValueDateTime = PayloadAs<double>(value); }

void TVekDateTime::SetData(TVekData& data)
{
    FValueDateTime = data.AsDateTime();
    SetIsNull(data.IsNull());
}

void TVekDateTime::Reset()
{
    FValueDateTime = 0;
    TVekData::Reset();
}

// --- TVekBoolean ---------------------------------------------------------------

TVekBoolean::TVekBoolean() { FDataType = dtypeBoolean; }

String TVekBoolean::GetAsString() { return FValueBoolean ? u"True" : u"False"; }
int32_t TVekBoolean::GetAsInteger() { return FValueBoolean ? 1 : 0; }
double TVekBoolean::GetAsFloat() { return FValueBoolean ? 1.0 : 0.0; }
bool TVekBoolean::GetAsBoolean() { return FValueBoolean; }

// Only "True", in any letter case, is true. "Yes" and "T" give false here, although a string value
// reads them as true.
void TVekBoolean::SetAsString(const String& value) { FValueBoolean = SameText(value, u"True"); }
void TVekBoolean::SetAsInteger(int32_t value) { FValueBoolean = value != 0; }
void TVekBoolean::SetAsFloat(double value) { FValueBoolean = value != 0.0; }
void TVekBoolean::SetAsBoolean(bool value) { FValueBoolean = value; }
void TVekBoolean::SetValue(const TVekPayload& value) { FValueBoolean = PayloadAs<bool>(value); }

void TVekBoolean::SetData(TVekData& data)
{
    FValueBoolean = data.AsBoolean();
    SetIsNull(data.IsNull());
}

void TVekBoolean::Reset()
{
    FValueBoolean = false;
    TVekData::Reset();
}

// --- TVekBlob and its kinds ----------------------------------------------------

TVekBlob::TVekBlob() { FDataType = dtypeBlob; }

String TVekBlob::GetAsString() { throw Exception(String(kBlobAsStringError)); }

// Hands out the stored stream itself, not a copy, so whatever a caller writes to it changes the
// value. It is rewound so that reading starts at the first byte.
TStream& TVekBlob::GetAsStream()
{
    FValueStream.SetPosition(0);
    return FValueStream;
}

void TVekBlob::SetAsString(const String& value)
{
    FValueStream.Clear();
    // An empty text leaves a stream of zero length, without even the mark.
    if (!value.empty()) {
        WriteUtf16Bom(FValueStream);
        WriteUtf16(FValueStream, value);
    }
}

void TVekBlob::SetAsStream(TStream& value)
{
    // The value's own stream already holds the wanted content.
    if (&value == &FValueStream)
        return;
    // Copy first, so a source that fails to read leaves the old content.
    TMemoryStream copy;
    copy.LoadFromStream(value);
    FValueStream.Clear();
    // A count of zero copies the whole source from its start, wherever its position stands.
    FValueStream.CopyFrom(copy, 0);
}

void TVekBlob::SetValue(const TVekPayload& value)
{
    // The bytes are copied, so the caller's stream is needed only during this call.
    TStream* stream = PayloadAs<TStream*>(value);
    if (!stream)
        throw EConvertError(u"No stream given for a blob value");
    SetAsStream(*stream);
}

void TVekBlob::SetData(TVekData& data)
{
    if (&data == this)
        return;
    // The null flag follows only once the bytes have arrived, so a failing source changes neither.
    SetAsStream(data.AsStream());
    SetIsNull(data.IsNull());
}

void TVekBlob::Reset()
{
    FValueStream.Clear();
    TVekData::Reset();
}

TVekMemo::TVekMemo() { FDataType = dtypeMemo; }

// The stream holds either lines saved by the line list (the default code page,
// or whatever byte-order mark that encoding writes) or, after SetAsString, the
// UTF-16 mark and text; the text is given back as it was stored.
String TVekMemo::GetAsString()
{
    // Looks at the bytes directly, so the stream's position is not moved.
    const std::vector<uint8_t>& bytes = ValueStream().Bytes();
    return DecodeTextBytes(bytes.data(), bytes.size());
}

TStrings& TVekMemo::GetAsStrings()
{
    // The returned list is this value's own buffer, and the next call replaces its lines.
    TStringList& lines = LineBuffer();
    lines.Clear();
    lines.LoadFromStream(AsStream());
    return lines;
}

void TVekMemo::SetAsStrings(TStrings& value)
{
    // The lines may be this value's own line buffer, which is emptied below.
    TMemoryStream saved;
    value.SaveToStream(saved);
    LineBuffer().Clear();
    ValueStream().Clear();
    ValueStream().CopyFrom(saved, 0);
}

TVekGraphic::TVekGraphic() { FDataType = dtypeGraphic; }

TVekUnknown::TVekUnknown() { FDataType = dtypeUnknown; }

// Gives a hint as text instead of raising, so the message shows up where the value would have been
// printed.
String TVekUnknown::GetAsString() { return kUnknownHint; }

// --- Aggregates ----------------------------------------------------------------

TVekCalc::TVekCalc() { Reset(); }

// Adds the current FValue once. The values 5, 2 and 8 give a sum of 15, a minimum of 2, a maximum
// of 8, a count of 3 and an average of 5.
void TVekCalc::Update()
{
    // Checked before the sum is touched, so a refused value is not half counted.
    if (FCount == std::numeric_limits<int32_t>::max())
        throw EConvertError(u"Too many values for one aggregate");
    FSum = FSum + FValue;
    // The first value sets both extremes. Otherwise the zeros left by Reset would be taken for the
    // minimum of 5 and 8, or for the maximum of negative values.
    if (FCount == 0) {
        FMax = FValue;
        FMin = FValue;
    }
    if (FValue > FMax)
        FMax = FValue;
    if (FValue < FMin)
        FMin = FValue;
    ++FCount;
}

void TVekCalc::Reset()
{
    FValue = 0;
    FSum = 0;
    FMin = 0;
    FMax = 0;
    FCount = 0;
}

void TVekCalc::NewVal(double value)
{
    // Has to be set first, because Update reads the value from this field.
    FValue = value;
    Update();
}

// With no values the average is 0, where the division would give NaN.
double TVekCalc::Average() const { return FCount == 0 ? 0 : FSum / FCount; }

TVekCurrCalc::TVekCurrCalc() { Reset(); }

void TVekCurrCalc::Update()
{
    if (FCount == std::numeric_limits<int32_t>::max())
        throw EConvertError(u"Too many values for one aggregate");
    // The sum is formed in whole raw units, so it is exact. An overflow is found before any total
    // has changed.
    int64_t sum;
    if (__builtin_add_overflow(FSum.Raw(), FValue.Raw(), &sum))
        throw EConvertError(u"Currency sum out of range");
    FSum = Currency::FromRaw(sum);
    if (FCount == 0) {
        FMax = FValue;
        FMin = FValue;
    }
    if (FValue > FMax)
        FMax = FValue;
    if (FValue < FMin)
        FMin = FValue;
    ++FCount;
}

void TVekCurrCalc::Reset()
{
    FValue = Currency();
    FSum = Currency();
    FMin = Currency();
    FMax = Currency();
    FCount = 0;
}

void TVekCurrCalc::NewVal(Currency value)
{
    // Kept so that a refused value leaves the aggregate exactly as it was, including its last
    // value.
    Currency previous = FValue;
    FValue = value;
    try {
        Update();
    } catch (...) {
        FValue = previous;
        throw;
    }
}

// Exact integer division rounded half to even: the same answer as dividing
// the sum as a double for every sum a double holds exactly, and no loss of
// range near the ends of the currency range.
Currency TVekCurrCalc::Average() const
{
    // No values average to zero instead of dividing by zero.
    if (FCount == 0)
        return Currency();
    return FSum / FCount;
}

// --- TVekFloat -----------------------------------------------------------------

TVekFloat::TVekFloat() { FDataType = dtypeFloat; }

// The float getters all read through here, so the total type decides what they return. After 5, 2
// and 8, ttSum gives 15, ttAverage 5 and ttValue 8, the last one stored.
double TVekFloat::GetValueFloat()
{
    switch (FTotalType) {
    case ttSum: return FCalc.Sum();
    case ttCount: return FCalc.Count();
    case ttMax: return FCalc.Max();
    case ttMin: return FCalc.Min();
    case ttAverage: return FCalc.Average();
    case ttValue: return FCalc.Value();
    }
    return 0;
}

// Storing accumulates and does not replace: 3 followed by 4 reads as 7 under ttSum. Call Reset to
// start a new total.
void TVekFloat::SetValueFloat(double value) { FCalc.NewVal(value); }

String TVekFloat::GetAsString() { return GeneralFloatText(GetValueFloat()); }
// The chosen total is truncated as a whole, not value by value: 1.5 stored twice reads as 3.
int32_t TVekFloat::GetAsInteger() { return TruncToInt32(GetValueFloat()); }
double TVekFloat::GetAsFloat() { return GetValueFloat(); }
bool TVekFloat::GetAsBoolean() { return GetValueFloat() != 0; }

// A text that is no number raises before the aggregate is touched, so it is not counted.
void TVekFloat::SetAsString(const String& value) { SetValueFloat(StrToFloat(value)); }
void TVekFloat::SetAsInteger(int32_t value) { SetValueFloat(value); }
void TVekFloat::SetAsFloat(double value) { SetValueFloat(value); }
// True adds one, so the sum of true, false and true is 2, while their count is 3.
void TVekFloat::SetAsBoolean(bool value) { SetValueFloat(value ? 1.0 : 0.0); }
void TVekFloat::SetValue(const TVekPayload& value) { SetValueFloat(PayloadAs<double>(value)); }

void TVekFloat::SetData(TVekData& data)
{
    // Another kind offers only a converted number, from which count and extremes could not be
    // rebuilt, so it is refused before anything changes.
    auto* other = dynamic_cast<TVekFloat*>(&data);
    if (!other)
        throw EConvertError(u"A float value can take over only another float value");
    // Takes over the whole aggregate and not just its current reading, so totals can continue from
    // it. This value's own total type stays as it is.
    FCalc = other->Calc();
    SetIsNull(data.IsNull());
}

void TVekFloat::Reset()
{
    // Empties the aggregate but keeps the total type.
    FCalc.Reset();
    TVekData::Reset();
}

// --- TVekCurrency --------------------------------------------------------------

TVekCurrency::TVekCurrency() { FDataType = dtypeCurrency; }

Currency TVekCurrency::GetValueCurrency()
{
    switch (FTotalType) {
    case ttSum: return FCalc.Sum();
    // The count is turned into a currency amount, so three values read as 3.0000 and not as three
    // raw units.
    case ttCount: return Currency::FromInt(FCalc.Count());
    case ttMax: return FCalc.Max();
    case ttMin: return FCalc.Min();
    case ttAverage: return FCalc.Average();
    case ttValue: return FCalc.Value();
    }
    return Currency();
}

double TVekCurrency::GetValueFloat()
{
    // A count is already a plain number, so it needs no detour through a currency amount.
    if (FTotalType == ttCount)
        return FCalc.Count();
    return GetValueCurrency().ToDouble();
}

// Rounded to the currency's precision before it is added, so the total is the sum of the rounded
// amounts.
void TVekCurrency::SetValueFloat(double value) { FCalc.NewVal(Currency::FromDouble(value)); }
void TVekCurrency::SetValueCurrency(Currency value) { FCalc.NewVal(value); }

String TVekCurrency::GetAsString() { return GeneralFloatText(GetValueFloat()); }
int32_t TVekCurrency::GetAsInteger() { return TruncToInt32(GetValueFloat()); }
double TVekCurrency::GetAsFloat() { return GetValueFloat(); }
Currency TVekCurrency::GetAsCurrency() { return Currency::FromDouble(GetValueFloat()); }
bool TVekCurrency::GetAsBoolean() { return GetValueFloat() != 0; }

void TVekCurrency::SetAsString(const String& value) { SetValueFloat(StrToFloat(value)); }
void TVekCurrency::SetAsInteger(int32_t value) { SetValueFloat(value); }
void TVekCurrency::SetAsFloat(double value) { SetValueFloat(value); }
void TVekCurrency::SetAsCurrency(Currency value) { SetValueFloat(value.ToDouble()); }
void TVekCurrency::SetAsBoolean(bool value) { SetValueFloat(value ? 1.0 : 0.0); }
// Reaches the aggregate as currency, without passing through a double.
void TVekCurrency::SetValue(const TVekPayload& value) { SetValueCurrency(PayloadAs<Currency>(value)); }

void TVekCurrency::SetData(TVekData& data)
{
    // The same rule as for float values: only the same kind carries an aggregate that can be taken
    // over.
    auto* other = dynamic_cast<TVekCurrency*>(&data);
    if (!other)
        throw EConvertError(u"A currency value can take over only another currency value");
    FCalc = other->Calc();
    SetIsNull(data.IsNull());
}

void TVekCurrency::Reset()
{
    FCalc.Reset();
    TVekData::Reset();
}

// --- Display formats -----------------------------------------------------------

namespace {

// A count of days as hours and minutes. The sign of a negative duration is
// written once, before the hours.
String HoursAndMinutes(double days)
{
    // There are 1440 minutes in a day. 1.5 days make 2160 minutes and print as 36:00: hours run on
    // past 24. -0.0625 days make -90 minutes and print as -01:30.
    int64_t minutes = Round(days * 1440.0);
    // Decided after rounding, so a tiny negative duration that rounds to zero prints as 00:00
    // without a sign.
    bool negative = minutes < 0;
    // Unsigned, so that even the most negative count has a magnitude.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(minutes) : static_cast<uint64_t>(minutes);
    uint64_t hours = magnitude / 60;
    uint64_t rest = magnitude - hours * 60;
    String text = FormatFloat(u"###00", static_cast<double>(hours)) + u":" +
                  FormatFloat(u"00", static_cast<double>(rest));
    return negative ? u"-" + text : text;
}

// True and false texts of a boolean display format: the part before the
// first ";" and up to 255 characters after it.
String BooleanText(const String& format, bool value)
{
    // Positions count from 1. "Yes;No" has its separator at 4, so true copies 3 characters from 1
    // and false copies from 5 on.
    int p = Pos(u";", format);
    // Without a separator the position is placed past the longest part, so true gives up to 255
    // characters of the format and false gives nothing when the format is no longer than that.
    if (p == 0)
        p = 256;
    return value ? Copy(format, 1, p - 1) : Copy(format, p + 1, 255);
}

const TEnumInfo& TextCaseNames()
{
    // Built at the first call and then shared, so the returned reference stays valid.
    static const TEnumInfo names{u"TVekTextCase", {u"tcNone", u"tcUpper", u"tcLower"}};
    return names;
}

const TEnumInfo& FloatFormatNames()
{
    static const TEnumInfo names{u"TFloatFormat", {u"ffGeneral", u"ffExponent", u"ffFixed", u"ffNumber", u"ffCurrency"}};
    return names;
}

// FloatFormat and Digits are published by the two formats, each with its own default.
template <typename T>
void PublishNumberStyle(TPropertyBuilder<T>& p, TFloatFormat floatFormat, int digits)
{
    p.Enum(u"FloatFormat", &T::FloatFormat, &T::SetFloatFormat, FloatFormatNames()).Default(floatFormat);
    p.Integer(u"Digits", &T::Digits, &T::SetDigits).Default(digits);
}

}  // namespace

TClass TVekRootFormat::StaticClass()
{
    // FloatFormat and Digits are left out here because their defaults differ between the two
    // derived formats, which publish them themselves.
    return DefineClass<TVekRootFormat, TPersistent>(u"TVekRootFormat", [](TPropertyBuilder<TVekRootFormat>& p) {
        p.Str(u"DisplayFormat", &TVekRootFormat::DisplayFormat, &TVekRootFormat::SetDisplayFormat);
        p.Enum(u"TextCase", &TVekRootFormat::TextCase, &TVekRootFormat::SetTextCase, TextCaseNames()).Default(tcNone);
        p.Integer(u"Width", &TVekRootFormat::Width, &TVekRootFormat::SetWidth).Default(15);
        p.Boolean(u"SuppressNulls", &TVekRootFormat::SuppressNulls, &TVekRootFormat::SetSuppressNulls).Default(false);
        p.Boolean(u"UseCurrencyDecimals", &TVekRootFormat::UseCurrencyDecimals,
                  &TVekRootFormat::SetUseCurrencyDecimals)
            .Default(false);
    });
}

TClass TVekFormat::StaticClass()
{
    return DefineClass<TVekFormat, TVekRootFormat>(
        u"TVekFormat", [](TPropertyBuilder<TVekFormat>& p) { PublishNumberStyle(p, ffGeneral, 0); });
}

TClass TVekFloatFormat::StaticClass()
{
    // These defaults repeat what the constructor of TVekFloatFormat sets, so the two have to be
    // changed together.
    return DefineClass<TVekFloatFormat, TVekRootFormat>(
        u"TVekFloatFormat", [](TPropertyBuilder<TVekFloatFormat>& p) { PublishNumberStyle(p, ffNumber, 2); });
}

TVekRootFormat::TVekRootFormat() = default;

TVekRootFormat::~TVekRootFormat() = default;

// A format without an owner changes silently. A total label, for one, answers by repainting
// itself.
void TVekRootFormat::Changed()
{
    if (FVekLabel)
        FVekLabel->FormatChanged();
}

void TVekRootFormat::SetDisplayFormat(const String& value)
{
    // Storing an equal value does not notify the owner, which spares needless repaints. The other
    // setters follow the same pattern.
    if (Replace(FDisplayFormat, value))
        Changed();
}

void TVekRootFormat::SetTextCase(TVekTextCase value)
{
    if (Replace(FTextCase, value))
        Changed();
}

void TVekRootFormat::SetFloatFormat(TFloatFormat value)
{
    if (Replace(FFloatFormat, value))
        Changed();
}

void TVekRootFormat::SetWidth(int value)
{
    if (Replace(FWidth, value))
        Changed();
}

void TVekRootFormat::SetDigits(int value)
{
    if (Replace(FDigits, value))
        Changed();
}

void TVekRootFormat::SetSuppressNulls(bool value)
{
    if (Replace(FSuppressNulls, value))
        Changed();
}

void TVekRootFormat::SetUseCurrencyDecimals(bool value)
{
    if (Replace(FUseCurrencyDecimals, value))
        Changed();
}

int TVekRootFormat::DecimalDigits() const
{
    // The system's currency decimals apply only when both the currency style and the switch are
    // set. They are read at each call, so a later change of the settings takes effect.
    if (FFloatFormat == ffCurrency && FUseCurrencyDecimals)
        return FormatSettings().CurrencyDecimals;
    return FDigits;
}

String TVekRootFormat::FormatAsString(TVekData& Data)
{
    // Tested before the value is read, so a suppressed null prints nothing whatever its type.
    // Without SuppressNulls a null goes on and prints whatever its kind returns.
    if (FSuppressNulls && Data.IsNull())
        return String();

    const bool formatted = !VekEmpty(FDisplayFormat);
    String text;
    switch (Data.DataType()) {
    case dtypeString:
        text = formatted ? FormatMaskText(FDisplayFormat, Data.AsString()) : Data.AsString();
        break;
    case dtypeFloat:
    case dtypeInteger:
        // Without a display format, Width serves as the precision. 1234.5 in ffNumber with 2
        // digits prints as 1,234.50 where the comma groups thousands. The format "HH:MM", matched
        // exactly, instead takes the number as a count of days.
        if (!formatted)
            text = FloatToStrF(Data.AsFloat(), FFloatFormat, FWidth, DecimalDigits());
        else if (FDisplayFormat == u"HH:MM")
            text = HoursAndMinutes(Data.AsFloat());
        else
            text = FormatFloat(FDisplayFormat, Data.AsFloat());
        break;
    case dtypeCurrency:
        // Formatted from the currency amount itself; Width plays no part here. Only "HH:MM" goes
        // through a double.
        if (!formatted)
            text = CurrToStrF(Data.AsCurrency(), FFloatFormat, DecimalDigits());
        else if (FDisplayFormat == u"HH:MM")
            text = HoursAndMinutes(Data.AsCurrency().ToDouble());
        else
            text = FormatCurr(FDisplayFormat, Data.AsCurrency());
        break;
    case dtypeBoolean:
        text = formatted ? BooleanText(FDisplayFormat, Data.AsBoolean()) : Data.AsString();
        break;
    case dtypeDateTime:
        text = formatted ? FormatDateTime(FDisplayFormat, Data.AsDateTime()) : Data.AsString();
        break;
    // Memos and unknown values print their own text and pass over the display format. A plain blob
    // raises here, since it has no text.
    default:
        text = Data.AsString();
        break;
    }

    // Applied last, so it also changes literal text that came from the display format: a Boolean
    // shown as "Yes" becomes "YES" under tcUpper.
    switch (FTextCase) {
    case tcUpper: return UpperCase(text);
    case tcLower: return LowerCase(text);
    default: return text;
    }
}

TStream& TVekRootFormat::FormatAsStream(TVekData& Data)
{
    // Formatted before the stream is emptied, so a value that raises leaves the earlier result
    // intact.
    String text = FormatAsString(Data);
    // One stream serves all calls of this format, so a caller has to use the result before asking
    // for the next one.
    if (!FReturnStream)
        FReturnStream = std::make_unique<TMemoryStream>();
    FReturnStream->Clear();
    // The mark tells a reader that UTF-16 follows. It is written even when the text is empty.
    WriteUtf16Bom(*FReturnStream);
    WriteUtf16(*FReturnStream, text);
    FReturnStream->SetPosition(0);
    return *FReturnStream;
}

TVekFormat::TVekFormat() = default;

TVekFloatFormat::TVekFloatFormat()
{
    // Number style with two decimals, where TVekFormat publishes the general style and no digits
    // as its defaults.
    SetFloatFormat(ffNumber);
    SetDigits(2);
}
