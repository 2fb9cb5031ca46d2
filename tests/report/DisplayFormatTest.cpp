// Display formats: the text a label shows for each data type under a display
// format, the number styles, text case and null suppression, the stream form,
// the repaint notice to the owning label, and the formats' form streaming.
#include <gtest/gtest.h>

#include "platform/classes/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "ValueFixtures.h"

using namespace vektest;

namespace {

// The rows name their fields, and designated initializers must follow the declaration order, so a
// new field needs a place that keeps the rows valid. The defaults let a row state just what it is
// about.
struct FormatRow {
    const char* label;
    // A factory and not a value, so that each row formats an object no other row has touched.
    Factory data;
    // Blanks alone count as no format. HH:MM in capitals turns a number of days into a duration,
    // while hh:mm is treated as an ordinary number picture and comes out as literal text.
    const char16_t* display = u"";
    // The flag does not hide the value by itself: a null text "abc" still shows "abc" unless nulls
    // are suppressed. A null date without a format shows nothing.
    bool null = false;
    bool suppressNulls = false;
    // Applied last, so it also changes the texts of a truth value: Yes becomes YES. Letters
    // outside ASCII keep their case.
    TVekTextCase textCase = tcNone;
    TFloatFormat floatFormat = ffGeneral;
    // Significant digits for a float: 1234.5678 in fixed style with width 3 does not fit its four
    // leading digits and falls back to 1.23E3. A currency amount ignores the width.
    int width = 15;
    int digits = 0;
    // Takes the decimals from the locale in place of digits, but only in the currency style; a
    // fixed style with one digit still gives 1234.6.
    bool useCurrencyDecimals = false;
    const char* expected = "";
};

TEST(DisplayFormat, FormatTable)
{
    // Durations count minutes, 1440 to a day: 0.0625 days are 90 minutes, or 01:30. Hours run past
    // a day, so 1.75 gives 42:00. Half minutes tie to even: 1/64 day is 22.5 and gives 22, 3/64 is
    // 67.5 and gives 68, shown as 01:08. The sign stands in front of the whole, so half an hour
    // back is -00:30 although its hours are 0.
    const FormatRow rows[] = {
        // Hours and minutes of a count of days.
        {.label = "90 minutes", .data = Flt(0.0625), .display = u"HH:MM", .expected = "01:30"},
        {.label = "zero", .data = Flt(0), .display = u"HH:MM", .expected = "00:00"},
        {.label = "42 hours", .data = Flt(1.75), .display = u"HH:MM", .expected = "42:00"},
        {.label = "three-digit hours", .data = Flt(5), .display = u"HH:MM", .expected = "120:00"},
        {.label = "22.5 minutes tie to even", .data = Flt(1.0 / 64), .display = u"HH:MM", .expected = "00:22"},
        {.label = "67.5 minutes tie to even", .data = Flt(3.0 / 64), .display = u"HH:MM", .expected = "01:08"},
        {.label = "integer days", .data = Int(2), .display = u"HH:MM", .expected = "48:00"},
        {.label = "currency days", .data = Cur(625), .display = u"HH:MM", .expected = "01:30"},
        {.label = "negative duration", .data = Flt(-0.0625), .display = u"HH:MM", .expected = "-01:30"},
        {.label = "half an hour back", .data = Flt(-1.0 / 48), .display = u"HH:MM", .expected = "-00:30"},
        {.label = "other letter case is a picture", .data = Flt(0.0625), .display = u"hh:mm", .expected = "hh:mm"},

        // Numbers without a display format.
        {.label = "number style", .data = Flt(1234.5678), .floatFormat = ffNumber, .digits = 2, .expected = "1,234.57"},
        {.label = "general", .data = Flt(2.5), .expected = "2.5"},
        {.label = "blanks only is no format", .data = Flt(2.5), .display = u"   ", .expected = "2.5"},
        {.label = "width limits a float", .data = Flt(1234.5678), .floatFormat = ffFixed, .width = 3, .digits = 2,
         .expected = "1.23E3"},
        {.label = "width plays no part for currency", .data = Cur(12345678), .floatFormat = ffFixed, .width = 3,
         .digits = 2, .expected = "1234.57"},
        {.label = "currency style with digits", .data = Flt(1234.5678), .floatFormat = ffCurrency, .digits = 0,
         .expected = "$1,235"},
        {.label = "currency style with locale decimals", .data = Flt(1234.5678), .floatFormat = ffCurrency,
         .digits = 0, .useCurrencyDecimals = true, .expected = "$1,234.57"},
        {.label = "locale decimals only for currency style", .data = Flt(1234.5678), .floatFormat = ffFixed,
         .digits = 1, .useCurrencyDecimals = true, .expected = "1234.6"},
        {.label = "currency amount", .data = Cur(12345678), .floatFormat = ffCurrency, .digits = 0,
         .useCurrencyDecimals = true, .expected = "$1,234.57"},
        {.label = "integer", .data = Int(-1234), .floatFormat = ffNumber, .digits = 0, .expected = "-1,234"},

        // Pictures.
        {.label = "float picture", .data = Flt(1234.5), .display = u"#,##0.00", .expected = "1,234.50"},
        {.label = "currency picture", .data = Cur(12345678), .display = u"#,##0.00", .expected = "1,234.57"},

        // Truth values.
        {.label = "true of a pair", .data = Bool(true), .display = u"Yes;No", .expected = "Yes"},
        {.label = "false of a pair", .data = Bool(false), .display = u"Yes;No", .expected = "No"},
        {.label = "true without a false text", .data = Bool(true), .display = u"Yes", .expected = "Yes"},
        {.label = "false without a false text", .data = Bool(false), .display = u"Yes", .expected = ""},
        {.label = "empty true text", .data = Bool(true), .display = u";No", .expected = ""},
        {.label = "only the first ; splits", .data = Bool(false), .display = u"a;b;c", .expected = "b;c"},
        {.label = "no format", .data = Bool(true), .expected = "True"},
        {.label = "blank format", .data = Bool(false), .display = u"  ", .expected = "False"},
        {.label = "integer through a picture", .data = Int(7), .display = u"000", .expected = "007"},

        // Text, dates and the binary kinds.
        {.label = "edit mask", .data = Str(u"5551234567"), .display = u"(000) 000-0000;0;_",
         .expected = "(555) 123-4567"},
        {.label = "text unformatted", .data = Str(u"plain"), .display = u" ", .expected = "plain"},
        {.label = "date picture", .data = Date(45366.75), .display = u"yyyy-mm-dd hh:nn", .expected = "2024-03-15 18:00"},
        {.label = "date alone", .data = Date(45366.75), .expected = "3/15/2024"},
        {.label = "null date with a format shows the origin", .data = Date(0), .display = u"yyyy-mm-dd",
         .null = true, .expected = "1899-12-30"},
        {.label = "null date without a format", .data = Date(45366), .null = true, .expected = ""},
        {.label = "memo ignores the format", .data = Memo(u"memo"), .display = u"!!", .expected = "memo"},
        {.label = "unknown ignores the format", .data = Unknown(), .display = u"x",
         .expected = "Unknown type, check to see if field exists."},

        // Nulls and text case.
        {.label = "suppressed null before case", .data = Str(u"abc"), .null = true, .suppressNulls = true,
         .textCase = tcUpper, .expected = ""},
        {.label = "null number formats as 0", .data = Flt(0), .null = true, .expected = "0"},
        {.label = "null text not suppressed", .data = Str(u"abc"), .null = true, .textCase = tcUpper,
         .expected = "ABC"},
        {.label = "suppression without null", .data = Str(u"abc"), .suppressNulls = true, .expected = "abc"},
        {.label = "upper case is ASCII only", .data = Str(u"stra\u00dfe \u00e4b"), .textCase = tcUpper,
         .expected = "STRA\u00dfE \u00e4B"},
        {.label = "lower case is ASCII only", .data = Str(u"\u00c4BC"), .textCase = tcLower, .expected = "\u00c4bc"},
        {.label = "case after the boolean texts", .data = Bool(true), .display = u"Yes;No", .textCase = tcUpper,
         .expected = "YES"},
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.label);
        auto data = row.data();
        // Set after the factory has filled the value, so the value is still there under the flag
        // and the rows can tell a suppressed null from one that is shown.
        data->SetIsNull(row.null);
        TVekFormat format;
        format.SetDisplayFormat(row.display);
        format.SetSuppressNulls(row.suppressNulls);
        format.SetTextCase(row.textCase);
        format.SetFloatFormat(row.floatFormat);
        format.SetWidth(row.width);
        format.SetDigits(row.digits);
        format.SetUseCurrencyDecimals(row.useCurrencyDecimals);
        EXPECT_EQ(StringToUtf8(format.FormatAsString(*data)), row.expected);
        // The same text must come out when the value is asked to format itself, so both ways in
        // share every row.
        EXPECT_EQ(StringToUtf8(data->AsFormat(format)), row.expected);
    }
}

TEST(DisplayFormat, FloatFormatDefaultsShowTotals)
{
    // The format for totals starts with two grouped decimals, so 1234.5678 shows as 1,234.57. The
    // plain format starts in the general style, where digits 0 does not cut the fraction off.
    TVekFloatFormat totals;
    EXPECT_EQ(totals.FloatFormat(), ffNumber);
    EXPECT_EQ(totals.Digits(), 2);
    EXPECT_EQ(totals.Width(), 15);
    TVekFloat value;
    value.SetAsFloat(1234.5678);
    EXPECT_EQ(totals.FormatAsString(value), u"1,234.57");

    TVekFormat plain;
    EXPECT_EQ(plain.FloatFormat(), ffGeneral);
    EXPECT_EQ(plain.Digits(), 0);
    EXPECT_EQ(plain.TextCase(), tcNone);
    EXPECT_FALSE(plain.SuppressNulls());
    EXPECT_EQ(plain.FormatAsString(value), u"1234.5678");
}

TEST(DisplayFormat, BinaryKindsRaiseTheirError)
{
    TVekFormat format;
    TVekBlob blob;
    TVekGraphic picture;
    EXPECT_THROW(format.FormatAsString(blob), Exception);
    EXPECT_THROW(format.FormatAsString(picture), Exception);
    // Suppression is decided before the value is asked for its text. Otherwise the null picture
    // would raise the same error as the filled one above.
    format.SetSuppressNulls(true);
    picture.SetIsNull(true);
    EXPECT_EQ(format.FormatAsString(picture), u"") << "a suppressed null asks nothing of the value";
}

TEST(DisplayFormat, CommaDecimalLocale)
{
    TFormatSettings german;
    german.DecimalSeparator = u',';
    german.ThousandSeparator = u'.';
    german.CurrencyString = String(1, u'\u20ac');
    german.CurrencyFormat = 3;
    german.CurrencyDecimals = 2;
    // No locale is handed to the formats, so they take their separators from the settings in force
    // when they format. The override has to be in place before the first call.
    TFormatSettingsOverride scope(german);

    TVekFloatFormat totals;
    TVekFloat value;
    value.SetAsFloat(1234.5678);
    EXPECT_EQ(totals.FormatAsString(value), u"1.234,57");
    totals.SetFloatFormat(ffCurrency);
    // Digits 0 would drop the cents; the expected two decimals can come only from
    // CurrencyDecimals. CurrencyFormat 3 puts the symbol behind the amount with a space between.
    totals.SetDigits(0);
    totals.SetUseCurrencyDecimals(true);
    EXPECT_EQ(totals.FormatAsString(value), u"1.234,57 \u20ac");
}

TEST(DisplayFormat, StreamHoldsMarkAndText)
{
    TVekFormat format;
    TVekString text;
    // An empty text still yields the two bytes of the little-endian UTF-16 byte order mark, so a
    // reader can tell the encoding in either case.
    TStream& empty = format.FormatAsStream(text);
    EXPECT_EQ(Hex(BytesOf(empty)), u"FF FE");
    EXPECT_EQ(empty.Position(), 0);

    text.SetAsString(u"Ab");
    // Moves the position away from the start, to show that the next call rewinds the stream for
    // its reader.
    empty.SetPosition(2);
    TStream& filled = format.FormatAsStream(text);
    // The stream belongs to the format and is refilled by each call, so a reference from an
    // earlier call now shows the new text. Copy the bytes if both are needed.
    EXPECT_EQ(&filled, &empty) << "the format keeps one stream";
    EXPECT_EQ(Hex(BytesOf(filled)), u"FF FE 41 00 62 00");
    EXPECT_EQ(filled.Position(), 0);
}

// Stands in for the owning label and counts the repaint notices it receives.
class CountingLabel : public IVekFormatOwner {
public:
    void FormatChanged() override { ++repaints; }
    int repaints = 0;
};

TEST(DisplayFormat, ChangedSettingRepaintsTheLabelOnce)
{
    // Each setter gets two values: false sets the one a new TVekFormat already has, true sets a
    // different one. A changed default must be changed here too, or the first call would count as
    // a repaint.
    const std::pair<const char*, std::function<void(TVekRootFormat&, bool change)>> setters[] = {
        {"DisplayFormat", [](TVekRootFormat& f, bool c) { f.SetDisplayFormat(c ? u"0.00" : u""); }},
        {"TextCase", [](TVekRootFormat& f, bool c) { f.SetTextCase(c ? tcLower : tcNone); }},
        {"FloatFormat", [](TVekRootFormat& f, bool c) { f.SetFloatFormat(c ? ffFixed : ffGeneral); }},
        {"Width", [](TVekRootFormat& f, bool c) { f.SetWidth(c ? 10 : 15); }},
        {"Digits", [](TVekRootFormat& f, bool c) { f.SetDigits(c ? 3 : 0); }},
        {"SuppressNulls", [](TVekRootFormat& f, bool c) { f.SetSuppressNulls(c); }},
        {"UseCurrencyDecimals", [](TVekRootFormat& f, bool c) { f.SetUseCurrencyDecimals(c); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        TVekFormat format;
        CountingLabel label;
        // The label is attached before any setter runs, so a notice from the first call with the
        // equal value would be counted.
        format.SetVekLabel(&label);
        set(format, false);
        EXPECT_EQ(label.repaints, 0) << "an equal value changes nothing";
        set(format, true);
        EXPECT_EQ(label.repaints, 1);
        set(format, true);
        // Setting the same new value again adds no second notice; setters compare before they tell
        // the label.
        EXPECT_EQ(label.repaints, 1);
    }
    TVekFormat unowned;
    unowned.SetWidth(3);  // no label to tell
    EXPECT_EQ(unowned.Width(), 3);
}

}  // namespace

// --- Form streaming ------------------------------------------------------------

namespace {

// A label-like component holding both kinds of format as nested objects.
class TFormatHolder : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TFormatHolder(TComponent* owner) : TComponent(owner) {}

    // The formats are members of the holder and live exactly as long as it does; callers must not
    // free what they get here.
    TVekFormat* DataFormat() { return &FDataFormat; }
    TVekFloatFormat* TotalFormat() { return &FTotalFormat; }

private:
    TVekFormat FDataFormat;
    TVekFloatFormat FTotalFormat;
};

}  // namespace

TClass TFormatHolder::StaticClass()
{
    // Publishes both formats as nested objects, whose properties appear in the form text behind
    // the name of the object and a dot, as in DataFormat.Digits.
    return DefineClass<TFormatHolder, TComponent>(u"TFormatHolder", [](TPropertyBuilder<TFormatHolder>& p) {
        p.Object(u"DataFormat", &TFormatHolder::DataFormat);
        p.Object(u"TotalFormat", &TFormatHolder::TotalFormat);
    });
}

namespace {

TEST(DisplayFormatStreaming, DefaultsAreNotWrittenAndChangesRoundTrip)
{
    TFormatHolder* holder = new TFormatHolder(nullptr);
    holder->SetName(u"Holder");
    String plain = WriteComponentToText(holder);
    // "Format." matches the entries of both nested objects, so one search shows that neither wrote
    // a setting.
    EXPECT_EQ(plain.find(u"Format."), String::npos) << StringToUtf8(plain);

    holder->DataFormat()->SetDisplayFormat(u"#,##0.00");
    holder->DataFormat()->SetDigits(2);
    holder->DataFormat()->SetTextCase(tcUpper);
    holder->TotalFormat()->SetFloatFormat(ffGeneral);  // the total format's default is ffNumber
    // 0 is the default of the data format but not of the total format, where it is 2. It has to be
    // written here, or the copy would come back with 2 digits.
    holder->TotalFormat()->SetDigits(0);
    holder->TotalFormat()->SetSuppressNulls(true);
    holder->TotalFormat()->SetWidth(10);
    String text = WriteComponentToText(holder);
    // The original is gone before the copy is read, so the text is the sole carrier of the
    // settings.
    holder->Free();

    TFormatHolder* copy = new TFormatHolder(nullptr);
    ReadComponentFromText(text, copy);
    EXPECT_EQ(copy->DataFormat()->DisplayFormat(), u"#,##0.00") << StringToUtf8(text);
    EXPECT_EQ(copy->DataFormat()->Digits(), 2);
    EXPECT_EQ(copy->DataFormat()->TextCase(), tcUpper);
    // This setting was not changed and so not written; the copy has it from its own constructor.
    EXPECT_EQ(copy->DataFormat()->FloatFormat(), ffGeneral);
    EXPECT_EQ(copy->TotalFormat()->FloatFormat(), ffGeneral);
    EXPECT_EQ(copy->TotalFormat()->Digits(), 0);
    EXPECT_TRUE(copy->TotalFormat()->SuppressNulls());
    EXPECT_EQ(copy->TotalFormat()->Width(), 10);
    EXPECT_FALSE(copy->TotalFormat()->UseCurrencyDecimals());
    copy->Free();
}

TEST(DisplayFormatStreaming, PublishedPropertiesInOrder)
{
    std::vector<String> names;
    // The order in which properties are published is part of the expectation, so a property added
    // or moved has to be entered here as well.
    for (const TPropInfo* info : TVekFloatFormat::StaticClass()->Properties())
        names.push_back(info->Name);
    const std::vector<String> expected = {u"DisplayFormat", u"TextCase",    u"Width", u"SuppressNulls",
                                          u"UseCurrencyDecimals", u"FloatFormat", u"Digits"};
    EXPECT_EQ(names, expected);
    // The default recorded for a property must equal the value its constructor sets. If the total
    // format recorded 0 while starting at 2, a total with 0 digits would be left out of the form
    // and read back as 2.
    EXPECT_EQ(TVekFloatFormat::StaticClass()->FindProperty(u"Digits")->Default, 2);
    EXPECT_EQ(TVekFormat::StaticClass()->FindProperty(u"Digits")->Default, 0);
    EXPECT_EQ(TVekFloatFormat::StaticClass()->FindProperty(u"FloatFormat")->Default, ffNumber);
    EXPECT_EQ(TVekFormat::StaticClass()->FindProperty(u"FloatFormat")->Default, ffGeneral);
}

}  // namespace
