// The conversion matrix of the typed values, their streams and line lists,
// the raw and copying operations, and text under a comma-decimal locale.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "ValueFixtures.h"

using namespace vektest;

namespace {

// The tests hold conversions of the typed values in tables: a row names a factory, an operation
// and the expected result as text. A fresh value is built for the row, Outcome runs the operation
// and turns an error into a marker, and Payload shows the stored state, so a change made by a
// getter or by a refused setter is noticed. The later tests cover what the tables can't show: the
// identity and rewinding of returned streams and lists, the raw SetValue, SetData and Reset
// operations, and number and date text under a comma-decimal format.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Outcome recognises the blob error by this exact text, so a changed message shows up in the
// tables as "!other".
const char* const kBlobError = "I am not allowing blob or graphic value AsString.";
// The unknown kind returns this as its text instead of raising an error.
const char* const kHint = "Unknown type, check to see if field exists.";

// Runs one conversion and answers its result as text, or a marker naming the
// error it raised: "!abstract", "!convert", or "!blob" for the blob message.
String Outcome(const std::function<String()>& run)
{
    // C++ takes the first handler that matches, so the general one has to stay last.
    try {
        return run();
    } catch (const EAbstractError&) {
        return u"!abstract";
    } catch (const EConvertError&) {
        return u"!convert";
    } catch (const Exception& e) {
        if (e.Message() == S(kBlobError))
            return u"!blob";
        // An unexpected error becomes part of the result, so the failing row prints its message
        // instead of ending the test.
        return u"!other: " + e.Message();
    }
}

// The expectations are text even for numbers and booleans, so that an error marker can stand in
// the same column as a result.
struct GetterRow {
    const char* label;
    Factory make;
    const char* asString;
    const char* asInteger;
    const char* asFloat;
    const char* asCurrency;
    const char* asDateTime;
    const char* asBoolean;
};

TEST(TypedValues, GetterMatrix)
{
    // Text that is no number raises an error from AsInteger but gives 0 from AsFloat, and
    // AsCurrency is zero for kinds other than currency. Fractions are cut toward zero, so -2.7
    // gives -2, while 1e10 and NaN don't fit an integer and raise. Dates are day counts: 45366 is
    // 3/15/2024, and .75 adds 18 hours that the text leaves out. A null date has empty text but
    // still returns its number. Cur takes ten-thousandths, so 125000 is 12.5, and -1 is still true
    // as a boolean though its integer is 0.
    const GetterRow rows[] = {
        {"base", Base(), "!abstract", "!abstract", "0", "0.0000", "!abstract", "false"},
        {"string 12abc", Str(u"12abc"), "12abc", "!convert", "0", "0.0000", "!convert", "false"},
        {"string -17", Str(u"-17"), "-17", "-17", "-17", "0.0000", "!convert", "false"},
        {"string 12.5", Str(u"12.5"), "12.5", "!convert", "12.5", "0.0000", "!convert", "false"},
        {"string date", Str(u"3/15/2024"), "3/15/2024", "!convert", "0", "0.0000", "45366", "false"},
        {"string empty", Str(u""), "", "!convert", "0", "0.0000", "!convert", "false"},
        {"integer -5", Int(-5), "-5", "-5", "-5", "0.0000", "!abstract", "true"},
        {"integer 0", Int(0), "0", "0", "0", "0.0000", "!abstract", "false"},
        {"float 2.5", Flt(2.5), "2.5", "2", "2.5", "0.0000", "!abstract", "true"},
        {"float -2.7", Flt(-2.7), "-2.7", "-2", "-2.7", "0.0000", "!abstract", "true"},
        {"float 0", Flt(0), "0", "0", "0", "0.0000", "!abstract", "false"},
        {"float 1e10", Flt(1e10), "10000000000", "!convert", "10000000000", "0.0000", "!abstract", "true"},
        {"float NaN", Flt(kNaN), "NAN", "!convert", "nan", "0.0000", "!abstract", "true"},
        {"currency 12.5", Cur(125000), "12.5", "12", "12.5", "12.5000", "!abstract", "true"},
        {"currency -0.0001", Cur(-1), "-0.0001", "0", "-0.0001", "-0.0001", "!abstract", "true"},
        {"datetime", Date(45366.75), "3/15/2024", "!abstract", "45366.75", "0.0000", "45366.75", "false"},
        {"datetime 0", Date(0), "", "!abstract", "0", "0.0000", "0", "false"},
        {"datetime null", Date(45366, true), "", "!abstract", "45366", "0.0000", "45366", "false"},
        {"boolean true", Bool(true), "True", "1", "1", "0.0000", "!abstract", "true"},
        {"boolean false", Bool(false), "False", "0", "0", "0.0000", "!abstract", "false"},
        {"blob", Blob(), "!blob", "!abstract", "0", "0.0000", "!abstract", "false"},
        {"graphic", Graphic(), "!blob", "!abstract", "0", "0.0000", "!abstract", "false"},
        {"memo", Memo(u"line one"), "line one", "!abstract", "0", "0.0000", "!abstract", "false"},
        {"unknown", Unknown(), kHint, "!abstract", "0", "0.0000", "!abstract", "false"},
    };
    for (const GetterRow& row : rows) {
        SCOPED_TRACE(row.label);
        // A new value for each row, so nothing carries over from the row before.
        auto d = row.make();
        // Taken before the first getter and compared after the last, so a conversion that stores
        // its result in the value is caught.
        String before = Payload(*d);
        EXPECT_EQ(Outcome([&] { return d->AsString(); }), S(row.asString));
        EXPECT_EQ(Outcome([&] { return IntToStr(d->AsInteger()); }), S(row.asInteger));
        EXPECT_EQ(Outcome([&] { return Num(d->AsFloat()); }), S(row.asFloat));
        EXPECT_EQ(Outcome([&] { return Curr(d->AsCurrency()); }), S(row.asCurrency));
        EXPECT_EQ(Outcome([&] { return Num(d->AsDateTime()); }), S(row.asDateTime));
        EXPECT_EQ(Outcome([&] { return String(d->AsBoolean() ? u"true" : u"false"); }), S(row.asBoolean));
        EXPECT_EQ(Payload(*d), before) << "a getter changed the value";
    }
}

TEST(TypedValues, TextAsBooleanLooksAtTheFirstCharacterOnly)
{
    // A leading y or t in either case means true. The blank in " yes" is itself the first
    // character, so that text is false, and so is "1".
    const std::pair<const char16_t*, bool> rows[] = {
        {u"yes", true}, {u"Yes", true}, {u"true", true}, {u"T", true}, {u"y", true},
        {u" yes", false}, {u"no", false}, {u"", false}, {u"False", false}, {u"1", false},
    };
    for (auto [text, expected] : rows) {
        TVekString d;
        d.SetAsString(text);
        EXPECT_EQ(d.AsBoolean(), expected) << StringToUtf8(text);
    }
}

// The label names the setter in the trace, since several rows share the same kind.
struct Call {
    const char* label;
    std::function<void(TVekData&)> run;
};

Call SetStr(const char16_t* s)
{
    // The closure keeps its own String, so it doesn't depend on the pointer it was made from.
    return {"SetAsString", [v = String(s)](TVekData& d) { d.SetAsString(v); }};
}
Call SetInt(int32_t v)
{
    return {"SetAsInteger", [v](TVekData& d) { d.SetAsInteger(v); }};
}
Call SetFlt(double v)
{
    return {"SetAsFloat", [v](TVekData& d) { d.SetAsFloat(v); }};
}
// The argument is in ten-thousandths: 10000 stands for 1.0000.
Call SetCur(int64_t raw)
{
    return {"SetAsCurrency", [raw](TVekData& d) { d.SetAsCurrency(Currency::FromRaw(raw)); }};
}
// The argument is a day count with the time of day as its fraction.
Call SetDate(double v)
{
    return {"SetAsDateTime", [v](TVekData& d) { d.SetAsDateTime(v); }};
}
Call SetBool(bool v)
{
    return {"SetAsBoolean", [v](TVekData& d) { d.SetAsBoolean(v); }};
}
// A source stream left away from its start, so that the copy must rewind it.
Call SetStream(std::vector<uint8_t> bytes)
{
    return {"SetAsStream", [bytes](TVekData& d) {
                TBytesStream source(bytes);
                // A copy that started at the current position would find no bytes here.
                source.SetPosition(source.Size());
                d.SetAsStream(source);
            }};
}
Call SetLines(std::vector<String> lines)
{
    return {"SetAsStrings", [lines](TVekData& d) {
                // The list ends with the call, so the value has to copy the lines rather than keep
                // a reference to it.
                TStringList list;
                for (const String& line : lines)
                    list.Add(line);
                d.SetAsStrings(list);
            }};
}

struct SetterRow {
    const char* label;
    Factory make;
    Call call;
    // Where the operation is refused, this is one of the markers that Outcome returns.
    const char* payload;  // the stored payload afterwards, or the error marker
};

// Operations a kind doesn't support are expected to raise the abstract error rather than do
// nothing, so the table lists refused combinations as well as working ones.
TEST(TypedValues, SetterMatrix)
{
    // Float and currency collect their values: the factory put in one, so a setter makes it two
    // and the payload ends in n2. Integer text must be a whole decimal number from -2147483648 to
    // 2147483647, without blanks or prefixes. A boolean takes just the word "true" in either case,
    // so "yes" gives false here, unlike a string read as a boolean. Blob kinds store text as
    // UTF-16 after the mark FF FE, so "A" is FF FE 41 00, whereas memo lines are stored as ANSI
    // bytes with CR LF after each line.
    const SetterRow rows[] = {
        {"string", Str(u"old"), SetStr(u"x"), "x"},
        {"string", Str(u"old"), SetInt(-42), "-42"},
        {"string", Str(u"old"), SetFlt(-2.7), "-2.7"},
        {"string 15 digits", Str(u"old"), SetFlt(1.0 / 3), "0.333333333333333"},
        {"string", Str(u"old"), SetCur(10000), "!abstract"},
        {"string drops the time", Str(u"old"), SetDate(45366.75), "3/15/2024"},
        {"string", Str(u"old"), SetBool(true), "True"},
        {"string", Str(u"old"), SetBool(false), "False"},
        {"string", Str(u"old"), SetStream({0x41, 0x00}), "!abstract"},
        {"string", Str(u"old"), SetLines({u"a"}), "!abstract"},

        {"integer", Int(9), SetStr(u"123"), "123"},
        {"integer", Int(9), SetStr(u"-8"), "-8"},
        {"integer", Int(9), SetStr(u"12abc"), "!convert"},
        {"integer", Int(9), SetStr(u""), "!convert"},
        {"integer", Int(9), SetStr(u"1.5"), "!convert"},
        {"integer", Int(9), SetStr(u"99999999999"), "!convert"},
        {"integer lowest", Int(9), SetStr(u"-2147483648"), "-2147483648"},
        {"integer one past the highest", Int(9), SetStr(u"2147483648"), "!convert"},
        {"integer text is decimal only", Int(9), SetStr(u"$1A"), "!convert"},
        {"integer text has no blanks", Int(9), SetStr(u" 5"), "!convert"},
        {"integer", Int(9), SetInt(-7), "-7"},
        {"integer truncates", Int(9), SetFlt(-2.7), "-2"},
        {"integer truncates", Int(9), SetFlt(2.7), "2"},
        {"integer NaN", Int(9), SetFlt(kNaN), "!convert"},
        {"integer too large", Int(9), SetFlt(3e9), "!convert"},
        {"integer", Int(9), SetCur(10000), "!abstract"},
        {"integer", Int(9), SetDate(1), "!abstract"},
        {"integer", Int(9), SetBool(true), "1"},
        {"integer", Int(9), SetBool(false), "0"},
        {"integer", Int(9), SetStream({0x41}), "!abstract"},
        {"integer", Int(9), SetLines({u"1"}), "!abstract"},

        {"float adds", Flt(1), SetStr(u"2.5"), "2.5 n2"},
        {"float", Flt(1), SetStr(u"abc"), "!convert"},
        {"float", Flt(1), SetInt(-7), "-7 n2"},
        {"float", Flt(1), SetFlt(-2.7), "-2.7 n2"},
        {"float", Flt(1), SetBool(true), "1 n2"},
        {"float", Flt(1), SetBool(false), "0 n2"},
        {"float", Flt(1), SetCur(10000), "!abstract"},
        {"float", Flt(1), SetDate(1), "!abstract"},
        {"float", Flt(1), SetStream({0x41}), "!abstract"},
        {"float", Flt(1), SetLines({u"1"}), "!abstract"},

        {"currency", Cur(10000), SetStr(u"2.5"), "2.5000 n2"},
        {"currency", Cur(10000), SetStr(u"x"), "!convert"},
        {"currency", Cur(10000), SetInt(-7), "-7.0000 n2"},
        {"currency", Cur(10000), SetFlt(-2.7), "-2.7000 n2"},
        {"currency below a ten-thousandth", Cur(10000), SetFlt(0.00004), "0.0000 n2"},
        {"currency NaN", Cur(10000), SetFlt(kNaN), "!convert"},
        {"currency out of range", Cur(10000), SetFlt(1e300), "!convert"},
        {"currency", Cur(10000), SetCur(125000), "12.5000 n2"},
        {"currency", Cur(10000), SetBool(true), "1.0000 n2"},
        {"currency", Cur(10000), SetDate(1), "!abstract"},
        {"currency", Cur(10000), SetStream({0x41}), "!abstract"},
        {"currency", Cur(10000), SetLines({u"1"}), "!abstract"},

        {"datetime", Date(1.5), SetStr(u"3/15/2024"), "45366"},
        {"datetime", Date(1.5), SetStr(u"garbage"), "!convert"},
        {"datetime", Date(1.5), SetFlt(2.25), "2.25"},
        {"datetime", Date(1.5), SetDate(45366.75), "45366.75"},
        {"datetime", Date(1.5), SetInt(2), "!abstract"},
        {"datetime", Date(1.5), SetCur(10000), "!abstract"},
        {"datetime", Date(1.5), SetBool(true), "!abstract"},
        {"datetime", Date(1.5), SetStream({0x41}), "!abstract"},
        {"datetime", Date(1.5), SetLines({u"1"}), "!abstract"},

        {"boolean", Bool(false), SetStr(u"TRUE"), "true"},
        {"boolean", Bool(false), SetStr(u"true"), "true"},
        {"boolean", Bool(true), SetStr(u"yes"), "false"},
        {"boolean", Bool(true), SetStr(u"1"), "false"},
        {"boolean", Bool(true), SetStr(u" true"), "false"},
        {"boolean", Bool(false), SetInt(2), "true"},
        {"boolean", Bool(true), SetInt(0), "false"},
        {"boolean", Bool(false), SetFlt(0.5), "true"},
        {"boolean", Bool(true), SetFlt(0.0), "false"},
        {"boolean", Bool(false), SetBool(true), "true"},
        {"boolean", Bool(false), SetCur(10000), "!abstract"},
        {"boolean", Bool(false), SetDate(1), "!abstract"},
        {"boolean", Bool(false), SetStream({0x41}), "!abstract"},
        {"boolean", Bool(false), SetLines({u"1"}), "!abstract"},

        {"blob empty text", Blob(), SetStr(u""), ""},
        {"blob text", Blob(), SetStr(u"A"), "FF FE 41 00"},
        {"blob stream from its start", Blob(), SetStream({0x07, 0x08, 0x09}), "07 08 09"},
        {"blob", Blob(), SetInt(1), "!abstract"},
        {"blob", Blob(), SetFlt(1), "!abstract"},
        {"blob", Blob(), SetCur(1), "!abstract"},
        {"blob", Blob(), SetDate(1), "!abstract"},
        {"blob", Blob(), SetBool(true), "!abstract"},
        {"blob", Blob(), SetLines({u"a"}), "!abstract"},
        {"graphic text", Graphic(), SetStr(u"A"), "FF FE 41 00"},
        {"graphic", Graphic(), SetLines({u"a"}), "!abstract"},
        {"unknown text", Unknown(), SetStr(u"A"), "FF FE 41 00"},
        {"unknown", Unknown(), SetLines({u"a"}), "!abstract"},
        {"memo lines in the ANSI code page", Memo(u"old"), SetLines({u"a", u"\u00e9"}), "61 0D 0A E9 0D 0A"},
        {"memo text", Memo(u"old"), SetStr(u"hi"), "FF FE 68 00 69 00"},
        {"memo", Memo(u"old"), SetInt(1), "!abstract"},
    };
    for (const SetterRow& row : rows) {
        SCOPED_TRACE(std::string(row.label) + " " + row.call.label + " -> " + row.payload);
        auto d = row.make();
        // Set first, so that a setter that cleared the flag would be noticed at the end of the
        // row.
        d->SetIsNull(true);
        // Taken after the null flag is set, so that the flag itself can't account for a
        // difference.
        String before = Payload(*d);
        // The payload is read inside the call: a successful setter yields the stored state and a
        // refused one its marker, so a single comparison serves both.
        String outcome = Outcome([&] {
            row.call.run(*d);
            return Payload(*d);
        });
        EXPECT_EQ(outcome, S(row.payload));
        // The empty check protects the index, since storing empty text in a blob leaves an empty
        // payload. A leading exclamation mark identifies a refused call.
        if (!outcome.empty() && outcome[0] == u'!') {
            EXPECT_EQ(Payload(*d), before) << "a refused setter changed the value";
        }
        EXPECT_TRUE(d->IsNull()) << "a setter changed IsNull";
    }
}

TEST(TypedValues, UnknownKeepsItsHintAfterStoringText)
{
    TVekUnknown d;
    // The text is stored, as the setter table shows for this kind, but AsString and AsStrings go
    // on answering with the hint.
    d.SetAsString(u"real text");
    EXPECT_EQ(d.AsString(), S(kHint));
    EXPECT_EQ(d.AsStrings().Count(), 1);
    EXPECT_EQ(d.AsStrings()[0], S(kHint));
}

TEST(TypedValues, BlobAsStringRaisesWithItsMessage)
{
    TVekBlob blob;
    try {
        blob.AsString();
        // Reached only if AsString returns, since an exception jumps straight to the handler.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), S(kBlobError));
    }
    TVekGraphic picture;
    // Building the line list needs the text, so a graphic refuses it as well.
    EXPECT_THROW(picture.AsStrings(), Exception);
}

// --- Streams and line lists -------------------------------------------------------

TEST(TypedValuesStream, TextKindsGiveUtf16WithoutMarkBlobKindsTheirBytes)
{
    // Text is sent as little-endian UTF-16: the euro sign U+20AC becomes AC 20. Other kinds send
    // the text their AsString gives, so true is the four letters of "True" and a zero date gives
    // no bytes.
    const std::pair<Factory, const char*> rows[] = {
        {Str(u"Ab"), "41 00 62 00"},
        {Str(u"\u20ac"), "AC 20"},
        {Int(-5), "2D 00 35 00"},
        {Bool(true), "54 00 72 00 75 00 65 00"},
        {Flt(0.5), "30 00 2E 00 35 00"},
        {Date(0), ""},
        {Unknown({0x05}), "05"},  // a blob kind: its own bytes, not its hint text
    };
    for (const auto& [make, hex] : rows) {
        auto d = make();
        TStream& stream = d->AsStream();
        // Checked before the bytes are read, since callers read from the current position.
        EXPECT_EQ(stream.Position(), 0);
        EXPECT_EQ(Hex(BytesOf(stream)), S(hex));
    }
}

TEST(TypedValuesStream, LongTextAndOverwriting)
{
    TVekString d;
    d.SetAsString(String(1000, u'x'));
    TStream& first = d.AsStream();
    // 1000 characters of two bytes each.
    EXPECT_EQ(first.Size(), 2000);
    EXPECT_EQ(first.Position(), 0);
    EXPECT_EQ(BytesOf(first)[0], 0x78);  // no byte-order mark

    // The position is moved past the end of the next, two-byte text. The following AsStream has to
    // shorten the stream and rewind it, or old bytes would remain.
    first.SetPosition(1500);
    d.SetAsString(u"z");
    TStream& second = d.AsStream();
    // A reference from an earlier call therefore shows the newer content once AsStream is called
    // again.
    EXPECT_EQ(&second, &first) << "the value keeps one return stream";
    EXPECT_EQ(Hex(BytesOf(second)), u"7A 00");
    EXPECT_EQ(second.Position(), 0);
}

TEST(TypedValuesStream, BlobGivesItsOwnStreamRewound)
{
    TVekBlob d;
    // Writing leaves the position at 3, so AsStream must rewind for the caller to see the bytes.
    d.ValueStream().WriteBuffer("\x01\x02\x03", 3);
    TStream& stream = d.AsStream();
    // A blob hands out its stored stream itself, not a copy, so writing to the result would change
    // the value.
    EXPECT_EQ(&stream, &d.ValueStream());
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(Hex(BytesOf(stream)), u"01 02 03");
}

TEST(TypedValuesStream, SetAsStreamOfItsOwnStreamKeepsTheContent)
{
    TVekBlob d;
    d.ValueStream().WriteBuffer("\x01\x02", 2);
    // Source and destination are the same object here. Clearing the destination before the copy
    // would lose both bytes.
    d.SetAsStream(d.AsStream());
    EXPECT_EQ(Hex(d.ValueStream().Bytes()), u"01 02");
}

TEST(TypedValuesStrings, OneEntryForEveryKindButTheMemo)
{
    TVekString d;
    // A line end inside the text doesn't split it: a string gives one entry, whatever it contains.
    d.SetAsString(u"one\r\ntwo");
    TStrings& lines = d.AsStrings();
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines[0], u"one\r\ntwo");

    d.SetAsString(u"again");
    // The list belongs to the value and is used again, so the earlier reference now shows the new
    // text.
    EXPECT_EQ(&d.AsStrings(), &lines);
    ASSERT_EQ(lines.Count(), 1) << "the list is emptied before it is refilled";
    EXPECT_EQ(lines[0], u"again");
}

TEST(TypedValuesStrings, MemoRoundTripsItsLines)
{
    TVekMemo memo;
    TStringList source;
    source.Add(u"first");
    source.Add(u"second");
    // The lines are stored as bytes and split again by AsStrings, so this covers both directions.
    memo.SetAsStrings(source);
    TStrings& lines = memo.AsStrings();
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], u"first");
    EXPECT_EQ(lines[1], u"second");

    // Handing the memo its own line buffer keeps the lines.
    memo.SetAsStrings(memo.AsStrings());
    ASSERT_EQ(memo.AsStrings().Count(), 2);
    EXPECT_EQ(memo.AsStrings()[1], u"second");
}

TEST(TypedValuesStrings, MemoTextReadsEitherEncoding)
{
    TVekMemo memo;
    // The euro sign and the line end check that text stored as UTF-16 comes back unchanged and is
    // still split into lines.
    memo.SetAsString(u"a\u20acb\r\nc");
    EXPECT_EQ(memo.AsString(), u"a\u20acb\r\nc");
    TStrings& lines = memo.AsStrings();
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], u"a\u20acb");

    TStringList ansi;
    ansi.Add(u"caf\u00e9");
    // Lines are stored in the ANSI code page without a mark, so the reader has to tell the two
    // encodings apart. The text ends in CR LF because a line end follows the last line too.
    memo.SetAsStrings(ansi);
    EXPECT_EQ(memo.AsString(), u"caf\u00e9\r\n");

    // An odd trailing byte after a UTF-16 mark is no code unit.
    memo.ValueStream().Clear();
    // The length is passed because the bytes contain a zero. After the two-byte mark come 41 00,
    // which is "A", and a lone 42.
    memo.ValueStream().WriteBuffer("\xFF\xFE\x41\x00\x42", 5);
    EXPECT_EQ(memo.AsString(), u"A");
}

// --- Raw payloads, copying and reset ------------------------------------------------

TEST(TypedValuesRaw, SetValueTakesTheKindsOwnPayload)
{
    TVekString s;
    // The arguments in this test are given the exact payload type, since SetValue tells payloads
    // apart by type and doesn't convert between them.
    s.SetValue(String(u"text"));
    EXPECT_EQ(s.ValueString(), u"text");
    TVekInteger i;
    i.SetValue(int32_t{-3});
    EXPECT_EQ(i.ValueInteger(), -3);
    TVekDateTime t;
    t.SetValue(45366.5);
    EXPECT_EQ(t.ValueDateTime(), 45366.5);
    TVekBoolean b;
    b.SetValue(true);
    EXPECT_TRUE(b.ValueBoolean());
    TVekFloat f;
    f.SetValue(1.5);
    // The second call adds to the first instead of replacing it: 1.5 + 2.5 gives a sum of 4.
    f.SetValue(2.5);
    EXPECT_EQ(f.Calc().Sum(), 4.0);
    TVekCurrency c;
    c.SetValue(Currency::FromRaw(3));
    EXPECT_EQ(c.Calc().Value().Raw(), 3);
    TVekMemo m;
    TBytesStream source(std::vector<uint8_t>{0x61, 0x62});
    // Moved off the start to check that the copy covers the whole source, not just the byte after
    // the position.
    source.SetPosition(1);
    m.SetValue(static_cast<TStream*>(&source));
    EXPECT_EQ(Hex(m.ValueStream().Bytes()), u"61 62");
    TVekData base;
    base.SetValue(int32_t{1});  // the base ignores payloads
}

TEST(TypedValuesRaw, SetValueOfAnotherPayloadIsRefused)
{
    TVekInteger i;
    i.SetValueInteger(4);
    // 4.0 would fit an integer exactly, but a floating-point payload is still refused and the
    // stored 4 stays.
    EXPECT_THROW(i.SetValue(4.0), EConvertError);
    EXPECT_EQ(i.ValueInteger(), 4);
    TVekFloat f;
    EXPECT_THROW(f.SetValue(int32_t{1}), EConvertError);
    // A refused payload must not be counted, or it would distort the totals.
    EXPECT_EQ(f.Calc().Count(), 0);
    TVekCurrency c;
    EXPECT_THROW(c.SetValue(1.0), EConvertError);
    TVekBlob blob;
    // The cast gives the null pointer the stream payload type. A null stream is an error, not an
    // empty blob.
    EXPECT_THROW(blob.SetValue(static_cast<TStream*>(nullptr)), EConvertError);
}

TEST(TypedValuesRaw, SetDataTakesOverValueAndNull)
{
    // Source and destination are of the same kind, and the destination starts empty or zero so
    // that the copied value is visible.
    const std::pair<Factory, Factory> pairs[] = {
        {Str(u"abc"), Str(u"")}, {Int(7), Int(0)}, {Date(45366.25), Date(0)},
        {Bool(true), Bool(false)}, {Blob({0x09}), Blob({})}, {Memo(u"m"), Memo(u"")},
    };
    for (const auto& [makeFrom, makeTo] : pairs) {
        auto from = makeFrom();
        auto to = makeTo();
        // The flag is set on the source alone, so finding it on the destination shows that it was
        // copied.
        from->SetIsNull(true);
        to->SetData(*from);
        EXPECT_EQ(Payload(*to), Payload(*from));
        EXPECT_TRUE(to->IsNull());
        to->SetData(*to);  // copying onto itself keeps the value
        EXPECT_EQ(Payload(*to), Payload(*from));
    }
}

TEST(TypedValuesRaw, ResetClearsPayloadAndNull)
{
    const Factory makers[] = {Str(u"x"), Int(3), Date(2), Bool(true), Blob({1}), Flt(2), Cur(5)};
    // Runs parallel to makers, so an entry added to one needs its partner at the same index. For
    // float and currency, n0 shows that the collected values are gone as well, not just the
    // current one.
    const char* const cleared[] = {"", "0", "0", "false", "", "0 n0", "0.0000 n0"};
    for (size_t i = 0; i < std::size(makers); ++i) {
        auto d = makers[i]();
        // Set beforehand, since a fresh value would pass the null check without Reset doing
        // anything.
        d->SetIsNull(true);
        d->Reset();
        EXPECT_EQ(Payload(*d), S(cleared[i]));
        EXPECT_FALSE(d->IsNull());
    }
}

TEST(TypedValuesRaw, NewValuesAreInTheirResetState)
{
    TVekFloat f;
    TVekCurrency c;
    EXPECT_EQ(f.TotalType(), ttValue);
    EXPECT_EQ(c.TotalType(), ttValue);
    EXPECT_FALSE(f.IsNull());
    // These factories use the bare constructors, so the type is checked before any setter has run.
    const std::pair<TVekDataTypes, Factory> kinds[] = {
        {dtypeString, [] { return std::unique_ptr<TVekData>(new TVekString); }},
        {dtypeInteger, [] { return std::unique_ptr<TVekData>(new TVekInteger); }},
        {dtypeFloat, [] { return std::unique_ptr<TVekData>(new TVekFloat); }},
        {dtypeCurrency, [] { return std::unique_ptr<TVekData>(new TVekCurrency); }},
        {dtypeDateTime, [] { return std::unique_ptr<TVekData>(new TVekDateTime); }},
        {dtypeBoolean, [] { return std::unique_ptr<TVekData>(new TVekBoolean); }},
        {dtypeBlob, [] { return std::unique_ptr<TVekData>(new TVekBlob); }},
        {dtypeMemo, [] { return std::unique_ptr<TVekData>(new TVekMemo); }},
        {dtypeGraphic, [] { return std::unique_ptr<TVekData>(new TVekGraphic); }},
        {dtypeUnknown, [] { return std::unique_ptr<TVekData>(new TVekUnknown); }},
    };
    for (const auto& [type, make] : kinds)
        EXPECT_EQ(make()->DataType(), type);
    // Pins the number itself, so reordering the enumeration fails here even though the names still
    // match.
    EXPECT_EQ(static_cast<int>(dtypeCurrency), 9);
}

// --- A comma-decimal locale ------------------------------------------------------------

TEST(TypedValuesLocale, CommaDecimalLocaleWritesAndParsesNumbersAndDates)
{
    TFormatSettings german;
    // The decimal and thousand separators trade places compared with the point-decimal text used
    // in the other tests.
    german.DecimalSeparator = u',';
    german.ThousandSeparator = u'.';
    german.DateSeparator = u'.';
    german.ShortDateFormat = u"dd.mm.yyyy";
    // Stays in force for the rest of the test, so both writing and parsing below use these
    // settings.
    TFormatSettingsOverride scope(german);

    TVekString s;
    s.SetAsString(u"12,5");
    EXPECT_EQ(s.AsFloat(), 12.5);
    s.SetAsFloat(0.25);
    EXPECT_EQ(s.ValueString(), u"0,25");
    // The .75 is lost when the date becomes text, which is why reading it back gives the whole day
    // 45366.
    s.SetAsDateTime(45366.75);
    EXPECT_EQ(s.ValueString(), u"15.03.2024");
    EXPECT_EQ(s.AsDateTime(), 45366);
    s.SetAsString(u"-17");
    EXPECT_EQ(s.AsInteger(), -17) << "integer text has no locale";

    TVekFloat f;
    f.SetAsString(u"3,25");
    // The comma is read as the decimal mark, so the stored number is 3.25 and its text has the
    // comma again.
    EXPECT_EQ(f.ValueFloat(), 3.25);
    EXPECT_EQ(f.AsString(), u"3,25");

    TVekCurrency c;
    c.SetAsString(u"12,5");
    EXPECT_EQ(c.AsString(), u"12,5");
    // 12.5 in ten-thousandths is 125000, so the comma did not scale the amount.
    EXPECT_EQ(c.AsCurrency().Raw(), 125000);

    TVekDateTime t;
    // The day comes first in this format, so the text is the same date that the other tests write
    // as 3/15/2024.
    t.SetAsString(u"15.03.2024");
    EXPECT_EQ(t.ValueDateTime(), 45366);
    EXPECT_EQ(t.AsString(), u"15.03.2024");
}

}  // namespace
