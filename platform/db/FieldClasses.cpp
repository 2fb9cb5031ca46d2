/*
 * Turns the stored value of a column into the type or text a caller asks for, with one class per
 * kind of column. Reads pass through NativeData, which brings the raw value to the kind DataType
 * names, so many subclasses do no more than set another type in their constructor. Typed readers
 * give zero, false or empty for null, while the text methods look at the variant themselves so
 * that null shows as empty text. GetText adds formats, masks and currency layout on top.
 * DefaultFieldClass picks the class for a column type.
 */
#include "platform/db/FieldClasses.h"

#include <cmath>
#include <limits>

#include "platform/classes/ClassDef.h"
#include "platform/db/DBConvert.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/MaskText.h"
#include "platform/rtl/Streams.h"

namespace {

// The stored value in the kind the field's type holds (null stays null).
TVariant NativeData(const TField& field)
{
    return CoerceToFieldType(field.GetData(), field.DataType(), field.FieldName());
}

[[noreturn]] void RangeError(const TField& field, int64_t value)
{
    throw EDatabaseError(IntToStr(value) + u" is out of the Integer range for field '" + field.DisplayName() + u"'");
}

int CheckedInt32(const TField& field, int64_t value)
{
    // Raises instead of wrapping: 2147483647 passes, 2147483648 does not.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        RangeError(field, value);
    return static_cast<int>(value);
}

int64_t CheckedInt64(const TField& field, double value)
{
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. The
    // limit lies a little below 2^63, about 9.22e18, so the rounded result fits in 64 bits.
    if (!(value >= -9.2e18 && value <= 9.2e18))
        throw EDatabaseError(u"Value of field '" + field.DisplayName() + u"' is out of the Largeint range");
    return Round(value);
}

String StoredString(const TField& field)
{
    TVariant value = NativeData(field);
    return value.IsNull() ? String() : value.TakeString();
}

int64_t StoredInteger(const TField& field)
{
    // Null becomes 0 here, so a caller that must tell null from a real zero has to ask IsNull or
    // read the variant itself.
    TVariant value = NativeData(field);
    return value.IsNull() ? 0 : value.AsInt64();
}

double StoredFloat(const TField& field)
{
    TVariant value = NativeData(field);
    return value.IsNull() ? 0 : value.AsDouble();
}

// While editing, the edit format wins where one is set.
const String& ShownFormat(const TNumericField& field, bool displayText)
{
    // Without an edit format the display format serves for editing as well, so the text being
    // edited then carries the same layout as the text shown.
    return displayText || field.EditFormat().empty() ? field.DisplayFormat() : field.EditFormat();
}

String IntegerString(const TField& field)
{
    // Does not use StoredInteger, which would turn null into 0 and show "0" where empty text is
    // wanted.
    TVariant value = NativeData(field);
    return value.IsNull() ? String() : IntToStr(value.AsInt64());
}

String IntegerText(const TNumericField& field, bool displayText)
{
    TVariant value = NativeData(field);
    if (value.IsNull())
        return String();
    // Without a format the digits come straight from the 64-bit integer; the double is made just
    // for FormatFloat.
    const String& format = ShownFormat(field, displayText);
    if (format.empty())
        return IntToStr(value.AsInt64());
    return FormatFloat(format, static_cast<double>(value.AsInt64()));
}

// Significant digits for FloatToStrF, which takes 2..18.
int ShownPrecision(int precision)
{
    // 0 and 1 give 15, 7 stays 7, and 25 is cut to 18.
    return precision < 2 ? 15 : std::min(precision, 18);
}

String FloatText(double value, bool currency, int precision, const String& format, bool displayText)
{
    // An explicit format wins over the currency flag, and the precision is then not used.
    if (!format.empty())
        return FormatFloat(format, value);
    if (currency)
        return FloatToStrF(value, displayText ? ffCurrency : ffFixed, ShownPrecision(precision),
                           FormatSettings().CurrencyDecimals);
    return FloatToStrF(value, ffGeneral, ShownPrecision(precision), 0);
}

}  // namespace

// --- Text ----------------------------------------------------------------------

TClass TStringField::StaticClass() { return DefineClass<TStringField, TField>(u"TStringField"); }

TStringField::TStringField(TComponent* owner) : TField(owner)
{
    SetDataType(ftString);
    // SetSize demands a closed data set, but a new field belongs to none yet, so the call passes.
    SetSize(20);
}

String TStringField::GetAsString() const { return StoredString(*this); }

// A null column arrives here as empty text, not as zero, so the parser decides what becomes of it;
// the same holds for the other parsing readers.
int TStringField::GetAsInteger() const { return StrToInt(GetAsString()); }
int64_t TStringField::GetAsLargeInt() const { return StrToInt64(GetAsString()); }
double TStringField::GetAsFloat() const { return StrToFloat(GetAsString()); }

bool TStringField::GetAsBoolean() const
{
    String text = GetAsString();
    // Only the first character counts, in either case: "True" and "yes" are true, while "1", "
    // yes" with a leading space, empty text and null are false.
    return !text.empty() && (text[0] == u'T' || text[0] == u't' || text[0] == u'Y' || text[0] == u'y');
}

TDateTime TStringField::GetAsDateTime() const { return StrToDateTime(GetAsString()); }

String TStringField::GetText(bool displayText) const
{
    String text = GetAsString();
    // The mask shapes shown text only; an editor receives the characters as stored.
    if (displayText && !EditMask().empty())
        return FormatMaskText(EditMask(), text);
    return text;
}

TClass TWideStringField::StaticClass() { return DefineClass<TWideStringField, TStringField>(u"TWideStringField"); }
// The base constructor runs first, so the size of 20 stays and only the type is replaced. The
// other derived fields rely on the same order.
TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) { SetDataType(ftWideString); }

// --- Numbers -------------------------------------------------------------------

TClass TNumericField::StaticClass()
{
    return DefineClass<TNumericField, TField>(u"TNumericField", [](TPropertyBuilder<TNumericField>& p) {
        // Declared again to change the default from left to right, in step with the constructor
        // below, which sets the same alignment; change both together.
        p.Enum(u"Alignment", &TField::Alignment, &TField::SetAlignment, AlignmentInfo()).Default(taRightJustify);
        p.Str(u"DisplayFormat", &TNumericField::FDisplayFormat, &TNumericField::SetDisplayFormat);
        p.Str(u"EditFormat", &TNumericField::FEditFormat, &TNumericField::SetEditFormat);
    });
}

TNumericField::TNumericField(TComponent* owner) : TField(owner) { SetAlignment(taRightJustify); }

TClass TIntegerField::StaticClass() { return DefineClass<TIntegerField, TNumericField>(u"TIntegerField"); }
TIntegerField::TIntegerField(TComponent* owner) : TNumericField(owner) { SetDataType(ftInteger); }

// The other numeric readers of this class build on this one, so null is 0 for them too.
int64_t TIntegerField::GetAsLargeInt() const { return StoredInteger(*this); }

// Needed because the stored number may be wider than int: a TLongWordField holding 3000000000
// answers AsLargeInt but raises here.
int TIntegerField::GetAsInteger() const { return CheckedInt32(*this, GetAsLargeInt()); }
double TIntegerField::GetAsFloat() const { return static_cast<double>(GetAsLargeInt()); }
Currency TIntegerField::GetAsCurrency() const { return Currency::FromInt(GetAsLargeInt()); }

String TIntegerField::GetAsString() const { return IntegerString(*this); }
String TIntegerField::GetText(bool displayText) const { return IntegerText(*this, displayText); }

TClass TSmallintField::StaticClass() { return DefineClass<TSmallintField, TIntegerField>(u"TSmallintField"); }
// This class and the small ones after it change only DataType. That is enough, since NativeData
// coerces by it, while reading and formatting are inherited.
TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftSmallint); }
TClass TWordField::StaticClass() { return DefineClass<TWordField, TIntegerField>(u"TWordField"); }
TWordField::TWordField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftWord); }
TClass TAutoIncField::StaticClass() { return DefineClass<TAutoIncField, TIntegerField>(u"TAutoIncField"); }
TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftAutoInc); }
TClass TShortintField::StaticClass() { return DefineClass<TShortintField, TIntegerField>(u"TShortintField"); }
TShortintField::TShortintField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftShortint); }
TClass TByteField::StaticClass() { return DefineClass<TByteField, TIntegerField>(u"TByteField"); }
TByteField::TByteField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftByte); }
TClass TLongWordField::StaticClass() { return DefineClass<TLongWordField, TIntegerField>(u"TLongWordField"); }
TLongWordField::TLongWordField(TComponent* owner) : TIntegerField(owner) { SetDataType(ftLongWord); }

TClass TLargeintField::StaticClass() { return DefineClass<TLargeintField, TNumericField>(u"TLargeintField"); }
// Derives from TNumericField and not from TIntegerField, so the readers are repeated here, and
// code that tests for TIntegerField does not match a large integer column.
TLargeintField::TLargeintField(TComponent* owner) : TNumericField(owner) { SetDataType(ftLargeint); }

int64_t TLargeintField::GetAsLargeInt() const { return StoredInteger(*this); }

int TLargeintField::GetAsInteger() const { return CheckedInt32(*this, GetAsLargeInt()); }
double TLargeintField::GetAsFloat() const { return static_cast<double>(GetAsLargeInt()); }
Currency TLargeintField::GetAsCurrency() const { return Currency::FromInt(GetAsLargeInt()); }

String TLargeintField::GetAsString() const { return IntegerString(*this); }
String TLargeintField::GetText(bool displayText) const { return IntegerText(*this, displayText); }

TClass TFloatField::StaticClass()
{
    return DefineClass<TFloatField, TNumericField>(u"TFloatField", [](TPropertyBuilder<TFloatField>& p) {
        p.Boolean(u"Currency", &TFloatField::FCurrency, &TFloatField::SetCurrency).Default(false);
        p.Integer(u"Precision", &TFloatField::FPrecision, &TFloatField::SetPrecision).Default(15);
    });
}

TFloatField::TFloatField(TComponent* owner) : TNumericField(owner) { SetDataType(ftFloat); }

void TFloatField::SetPrecision(int value)
{
    // Values are held within 2 to 15: 0 becomes 2 and 20 becomes 15.
    FPrecision = value < 2 ? 2 : std::min(value, 15);
}

double TFloatField::GetAsFloat() const { return StoredFloat(*this); }

// Two checks in a row: the first refuses NaN and huge values and rounds to 64 bits, the second
// tests the int range. 3e9 passes the first and raises in the second.
int TFloatField::GetAsInteger() const { return CheckedInt32(*this, CheckedInt64(*this, GetAsFloat())); }
int64_t TFloatField::GetAsLargeInt() const { return CheckedInt64(*this, GetAsFloat()); }
::Currency TFloatField::GetAsCurrency() const { return ::Currency::FromDouble(GetAsFloat()); }

String TFloatField::GetAsString() const
{
    TVariant value = NativeData(*this);
    // Plain conversion that ignores formats, precision and the currency flag; those take effect in
    // GetText alone.
    return value.IsNull() ? String() : FloatToStr(value.AsDouble());
}

String TFloatField::GetText(bool displayText) const
{
    TVariant value = NativeData(*this);
    if (value.IsNull())
        return String();
    const String& format = ShownFormat(*this, displayText);
    return FloatText(value.AsDouble(), FCurrency, FPrecision, format, displayText);
}

TClass TCurrencyField::StaticClass()
{
    return DefineClass<TCurrencyField, TFloatField>(u"TCurrencyField", [](TPropertyBuilder<TCurrencyField>& p) {
        // Declared again because the default differs from TFloatField's: true here, matching the
        // constructor. Reading is inherited, so values are still handled as doubles.
        p.Boolean(u"Currency", &TFloatField::Currency, &TFloatField::SetCurrency).Default(true);
    });
}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner)
{
    SetDataType(ftCurrency);
    SetCurrency(true);
}

TClass TSingleField::StaticClass()
{
    return DefineClass<TSingleField, TNumericField>(u"TSingleField", [](TPropertyBuilder<TSingleField>& p) {
        p.Integer(u"Precision", &TSingleField::FPrecision, &TSingleField::SetPrecision).Default(7);
    });
}

TSingleField::TSingleField(TComponent* owner) : TNumericField(owner) { SetDataType(ftSingle); }

double TSingleField::GetAsFloat() const { return StoredFloat(*this); }

Currency TSingleField::GetAsCurrency() const { return Currency::FromDouble(GetAsFloat()); }

String TSingleField::GetAsString() const
{
    TVariant value = NativeData(*this);
    // Limiting the digits hides what widening to double adds: a stored single 0.1 is about
    // 0.100000001490116 as a double, and at precision 7 it reads as 0.1.
    return value.IsNull() ? String() : FloatToStrF(value.AsDouble(), ffGeneral, ShownPrecision(FPrecision), 0);
}

String TSingleField::GetText(bool displayText) const
{
    TVariant value = NativeData(*this);
    if (value.IsNull())
        return String();
    const String& format = ShownFormat(*this, displayText);
    // This class has no currency flag of its own, so false is passed and an unformatted value is
    // written in general notation.
    return FloatText(value.AsDouble(), false, FPrecision, format, displayText);
}

TClass TExtendedField::StaticClass() { return DefineClass<TExtendedField, TSingleField>(u"TExtendedField"); }

TExtendedField::TExtendedField(TComponent* owner) : TSingleField(owner)
{
    SetDataType(ftExtended);
    // Replaces the precision of the base class with 18, the most that ShownPrecision lets through.
    SetPrecision(18);
}

TClass TBCDField::StaticClass()
{
    return DefineClass<TBCDField, TNumericField>(u"TBCDField", [](TPropertyBuilder<TBCDField>& p) {
        p.Boolean(u"Currency", &TBCDField::FCurrency, &TBCDField::SetCurrency).Default(false);
        p.Integer(u"Precision", &TBCDField::FPrecision, &TBCDField::SetPrecision).Default(0);
    });
}

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner)
{
    SetDataType(ftBCD);
    SetSize(4);
}

double TBCDField::GetAsFloat() const
{
    TVariant value = NativeData(*this);
    if (value.IsNull())
        return 0;
    // The coerced value can be of the currency kind or another one, so the readers of this class
    // test VarType before choosing how to take it out.
    return value.VarType() == varCurrency ? value.AsCurrency().ToDouble() : value.AsDouble();
}

::Currency TBCDField::GetAsCurrency() const
{
    TVariant value = NativeData(*this);
    if (value.IsNull())
        return ::Currency();
    // A currency value is returned as it is, without a detour through double that could round it;
    // only other kinds are converted.
    return value.VarType() == varCurrency ? value.AsCurrency() : ::Currency::FromDouble(value.AsDouble());
}

// Whole-number reads do go through double, then pass the same two range checks as TFloatField.
int TBCDField::GetAsInteger() const { return CheckedInt32(*this, CheckedInt64(*this, GetAsFloat())); }
int64_t TBCDField::GetAsLargeInt() const { return CheckedInt64(*this, GetAsFloat()); }

String TBCDField::GetAsString() const
{
    TVariant value = NativeData(*this);
    if (value.IsNull())
        return String();
    return value.VarType() == varCurrency ? CurrToStr(value.AsCurrency()) : FloatToStr(value.AsDouble());
}

String TBCDField::GetText(bool displayText) const
{
    TVariant value = NativeData(*this);
    if (value.IsNull())
        return String();
    const String& format = ShownFormat(*this, displayText);
    // Every path in this block returns, so currency values stay in the currency routines. The
    // order matters: an explicit format first, then the currency flag, then the plain number.
    if (value.VarType() == varCurrency) {
        if (!format.empty())
            return FormatCurr(format, value.AsCurrency());
        if (FCurrency)
            return CurrToStrF(value.AsCurrency(), ffCurrency, FormatSettings().CurrencyDecimals);
        return CurrToStr(value.AsCurrency());
    }
    // A precision of 0 means none was chosen, and 15 digits are used.
    return FloatText(value.AsDouble(), FCurrency, FPrecision > 0 ? FPrecision : 15, format, displayText);
}

TClass TFMTBCDField::StaticClass() { return DefineClass<TFMTBCDField, TBCDField>(u"TFMTBCDField"); }

TFMTBCDField::TFMTBCDField(TComponent* owner) : TBCDField(owner)
{
    SetDataType(ftFMTBcd);
    // Runs after the TBCDField constructor and so replaces its size of 4.
    SetSize(8);
}

// --- Boolean -------------------------------------------------------------------

TClass TBooleanField::StaticClass()
{
    return DefineClass<TBooleanField, TField>(u"TBooleanField", [](TPropertyBuilder<TBooleanField>& p) {
        p.Str(u"DisplayValues", &TBooleanField::FDisplayValues, &TBooleanField::SetDisplayValues);
    });
}

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) { SetDataType(ftBoolean); }

bool TBooleanField::GetAsBoolean() const
{
    TVariant value = NativeData(*this);
    // Null reads as false, and therefore as 0 in GetAsInteger; GetAsString keeps it apart by
    // returning empty text.
    return !value.IsNull() && value.AsBoolean();
}

int TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }

String TBooleanField::GetAsString() const
{
    TVariant value = NativeData(*this);
    if (value.IsNull())
        return String();
    // "Yes;No" gives "Yes" for true and "No" for false. Without a semicolon the whole string is
    // the true text and false shows as empty. Only the first semicolon splits, so "A;B;C" gives
    // "B;C" for false.
    size_t split = FDisplayValues.find(u';');
    String trueText = FDisplayValues.substr(0, split);
    String falseText = split == String::npos ? String() : FDisplayValues.substr(split + 1);
    return value.AsBoolean() ? trueText : falseText;
}

// --- Dates and times -----------------------------------------------------------

TClass TDateTimeField::StaticClass()
{
    return DefineClass<TDateTimeField, TField>(u"TDateTimeField", [](TPropertyBuilder<TDateTimeField>& p) {
        p.Str(u"DisplayFormat", &TDateTimeField::FDisplayFormat, &TDateTimeField::SetDisplayFormat);
    });
}

TDateTimeField::TDateTimeField(TComponent* owner) : TField(owner) { SetDataType(ftDateTime); }

TDateTime TDateTimeField::GetAsDateTime() const
{
    TVariant value = NativeData(*this);
    // Null reads as 0, which is also a valid point in time; ask IsNull to tell them apart.
    return value.IsNull() ? 0 : value.AsDateTime();
}

double TDateTimeField::GetAsFloat() const { return GetAsDateTime(); }

// Reverses the base class, where GetText calls GetAsString. A subclass that overrides GetText must
// not call GetAsString from it, or the two would call each other without end. Passing false keeps
// DisplayFormat out of AsString.
String TDateTimeField::GetAsString() const { return GetText(false); }

String TDateTimeField::GetText(bool displayText) const
{
    TVariant value = NativeData(*this);
    if (value.IsNull())
        return String();
    String format;
    // The display format applies to shown text only. After it DataType decides, which is how
    // TDateField and TTimeField get their own layout without overriding this method.
    if (displayText && !FDisplayFormat.empty())
        format = FDisplayFormat;
    else if (DataType() == ftDate)
        format = FormatSettings().ShortDateFormat;
    else if (DataType() == ftTime)
        format = FormatSettings().LongTimeFormat;
    else
        format = u"c";
    return FormatDateTime(format, value.AsDateTime());
}

TClass TDateField::StaticClass() { return DefineClass<TDateField, TDateTimeField>(u"TDateField"); }
TDateField::TDateField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftDate); }
TClass TTimeField::StaticClass() { return DefineClass<TTimeField, TDateTimeField>(u"TTimeField"); }
TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner) { SetDataType(ftTime); }

// --- Blobs ---------------------------------------------------------------------

TClass TBlobField::StaticClass() { return DefineClass<TBlobField, TField>(u"TBlobField"); }
TBlobField::TBlobField(TComponent* owner) : TField(owner) { SetDataType(ftBlob); }

TBytes TBlobField::BlobBytes() const
{
    TVariant value = NativeData(*this);
    // Null and an empty blob both give no bytes; IsNull tells them apart.
    return value.IsNull() ? TBytes() : value.TakeBytes();
}

void TBlobField::SaveToStream(TStream& stream) const
{
    TBytes bytes = BlobBytes();
    // An empty vector may have a null data pointer, so the write is left out and the stream stays
    // untouched.
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

String TBlobField::GetAsString() const
{
    TBytes bytes = BlobBytes();
    // The length is passed along with the pointer, so zero bytes inside the blob do not cut the
    // text short.
    return AnsiToString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

String TBlobField::GetText(bool displayText) const
{
    if (!displayText)
        return GetAsString();
    String kind = BlobKindName();
    // A placeholder stands in for the content, with case as the signal: for a kind named Memo,
    // "(Memo)" means a value is present and "(memo)" means null. An empty blob that is not null
    // counts as present.
    return IsNull() ? LowerCase(u"(" + kind + u")") : u"(" + kind + u")";
}

TClass TMemoField::StaticClass() { return DefineClass<TMemoField, TBlobField>(u"TMemoField"); }
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner) { SetDataType(ftMemo); }

// Memos turn the base class around: there the text is made from the bytes, here the bytes from the
// text. GetAsString and BlobBytes therefore belong together and should be changed together.
String TMemoField::GetAsString() const { return StoredString(*this); }

TBytes TMemoField::BlobBytes() const
{
    AnsiString text = StringToAnsi(GetAsString());
    return TBytes(text.begin(), text.end());
}

TClass TWideMemoField::StaticClass() { return DefineClass<TWideMemoField, TBlobField>(u"TWideMemoField"); }
TWideMemoField::TWideMemoField(TComponent* owner) : TBlobField(owner) { SetDataType(ftWideMemo); }

String TWideMemoField::GetAsString() const { return StoredString(*this); }

TBytes TWideMemoField::BlobBytes() const
{
    String text = GetAsString();
    TBytes bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        // Low byte first, whatever the machine's own order, with no byte order mark: U+20AC
        // becomes AC 20. Characters outside the 16-bit range go out as their two surrogate units,
        // four bytes in all.
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

TClass TGraphicField::StaticClass() { return DefineClass<TGraphicField, TBlobField>(u"TGraphicField"); }
TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner) { SetDataType(ftGraphic); }

TBytes TGraphicField::BlobBytes() const
{
    TBytes picture = TBlobField::BlobBytes();
    if (picture.empty())
        return picture;
    // Reads a 16-bit number, low byte first. It does not check bounds, so the size test has to
    // come before its use in the condition below.
    auto word = [&](size_t at) { return static_cast<uint16_t>(picture[at] | (picture[at + 1] << 8)); };
    if (picture.size() >= 8 && word(0) == 1 && word(2) == 0x0100) {
        // The top byte is widened to unsigned before the shift, since a value of 128 or more would
        // otherwise run into the sign bit of an int.
        uint32_t length = picture[4] | (picture[5] << 8) | (picture[6] << 16) | (uint32_t(picture[7]) << 24);
        // The marker words alone could be picture data, so the length must match exactly as well:
        // 108 bytes announcing 100 are returned unchanged. Anything else is treated as a bare
        // picture and gets a header.
        if (length == picture.size() - 8)
            return picture;  // stored with its header already
    }
    if (picture.size() > std::numeric_limits<int32_t>::max())
        throw EDatabaseError(u"Picture of field '" + DisplayName() + u"' is too large");
    uint32_t length = static_cast<uint32_t>(picture.size());
    // Eight bytes: two marker words, then the picture's length without the header, low byte first.
    // For 300 bytes (0x12C) that gives 01 00 00 01 2C 01 00 00, the same layout the test above
    // recognises.
    TBytes bytes{1, 0, 0x00, 0x01, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                 static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    bytes.insert(bytes.end(), picture.begin(), picture.end());
    return bytes;
}

// --- Classes by type -----------------------------------------------------------

TClass DefaultFieldClass(TFieldType type)
{
    // Several types share a class whose constructor sets just one of them: ftGuid yields a
    // TStringField that starts out as ftString. A type without a field class gives null, so
    // callers must test the result before creating a field.
    switch (type) {
    case ftString: case ftFixedChar: case ftGuid: return TStringField::StaticClass();
    case ftWideString: case ftFixedWideChar: return TWideStringField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftShortint: return TShortintField::StaticClass();
    case ftByte: return TByteField::StaticClass();
    case ftLongWord: return TLongWordField::StaticClass();
    case ftLargeint: return TLargeintField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftSingle: return TSingleField::StaticClass();
    case ftExtended: return TExtendedField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftFMTBcd: return TFMTBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: return TDateTimeField::StaticClass();
    // ftFmtMemo is grouped with the binary types, so its text is decoded from bytes by TBlobField,
    // not read as a stored string the way TMemoField does it.
    case ftBytes: case ftVarBytes: case ftBlob: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob:
        return TBlobField::StaticClass();
    case ftMemo: case ftOraClob: return TMemoField::StaticClass();
    case ftWideMemo: return TWideMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    default: return nullptr;
    }
}
