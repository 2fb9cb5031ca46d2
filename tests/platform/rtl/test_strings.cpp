/*
 * Runs the string routines over literal inputs: conversion between UTF-16 and UTF-8 or Windows
 * code page 1252 bytes, case mapping, comparison, 1-based slicing, quoting and integer parsing.
 * Many tests walk a table of rows and stream the input into the failure text, so a failing row can
 * be told from its neighbours. StringToUtf8 is both a subject and the means of printing UTF-16
 * inputs, so a fault in it also garbles the messages of other tests. No state is shared between
 * tests.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

namespace {

struct Utf8Case {
    const char* name;
    // Both texts carry their own length instead of being plain pointers, so the embedded nul row
    // keeps all three units rather than ending after the a.
    std::string utf8;
    String utf16;
};

TEST(StringsConversion, Utf8DecodesValidAndReplacesEachBrokenSequenceOnce)
{
    // One U+FFFD stands for the longest run that could still begin a valid sequence. E2 82 is a
    // sound start of a three-byte form, so the two bytes give one mark; E0 cannot be followed by
    // 80, so E0 80 AF gives three. In new rows, the letter after a hex escape must not be a hex
    // digit, or the escape swallows it.
    const Utf8Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"two byte", "\xC3\xA9", u"\u00E9"},
        {"three byte", "\xE2\x82\xAC", u"\u20AC"},
        {"four byte to pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at end", "ok\xE2\x82", u"ok\uFFFD"},
        {"truncated before ascii", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"invalid lead byte", "\xFF\xFE", u"\uFFFD\uFFFD"},
        {"embedded nul kept", std::string("a\0b", 3), String(u"a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToString(c.utf8), c.utf16) << c.name;
}

TEST(StringsConversion, Utf8EncodesPairsAndReplacesLoneSurrogates)
{
    // U+1F600 is held as the pair D83D DE00 and must be joined before encoding, giving four bytes
    // rather than two three-byte halves.
    EXPECT_EQ(StringToUtf8(u"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(StringToUtf8(String(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(StringToUtf8(String(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    // A low surrogate before a high one is two lone halves.
    EXPECT_EQ(StringToUtf8(String{char16_t(0xDC00), char16_t(0xD800)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(StringsConversion, Cp1252HighBlockMapsBothWays)
{
    // Each row is checked in both directions, so only one-to-one pairs belong here; characters
    // that turn into '?' go in the next test.
    struct Row {
        unsigned char byte;
        char16_t ch;
    };
    const Row rows[] = {
        {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
        {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160},
        {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8E, 0x017D}, {0x91, 0x2018}, {0x92, 0x2019},
        {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
        {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153},
        {0x9E, 0x017E}, {0x9F, 0x0178},
        // Undefined in the code page: carried as the C1 control of the same value.
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
        // Latin-1 range is the identity.
        {0x41, u'A'}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& r : rows) {
        // The cast carries bytes from 0x80 up unchanged even where char is signed. The messages
        // use int() so that the byte prints as a number, not as a raw character.
        std::string byte(1, static_cast<char>(r.byte));
        EXPECT_EQ(AnsiToString(byte), String(1, r.ch)) << int(r.byte);
        EXPECT_EQ(StringToAnsi(String(1, r.ch)), byte) << int(r.byte);
    }
}

TEST(StringsConversion, AnsiReplacesWhatTheCodePageCannotHold)
{
    // U+0080 is not in the code page (0x80 is the euro sign); a pair is one
    // character and becomes one '?'.
    EXPECT_EQ(StringToAnsi(u"a\u0080b"), "a?b");
    // U+0100 becomes '?' and not A: there is no fallback to a similar letter.
    EXPECT_EQ(StringToAnsi(u"\u0100\u4E2D"), "??");
    EXPECT_EQ(StringToAnsi(u"x\U0001F600y"), "x?y");
    EXPECT_EQ(StringToAnsi(String(1, char16_t(0xD800))), "?");
}

TEST(StringsCase, AsciiRoutinesLeaveOtherLettersAlone)
{
    // Only a to z move here; the accented letter stays although it has a capital. The Ansi
    // routines in the next test do map it.
    EXPECT_EQ(UpperCase(u"abc xyz \u00E9\u00DF"), u"ABC XYZ \u00E9\u00DF");
    EXPECT_EQ(LowerCase(u"ABC XYZ \u00C9"), u"abc xyz \u00C9");
    EXPECT_EQ(UpCase(u'q'), u'Q');
    EXPECT_EQ(UpCase(u'\u00E9'), u'\u00E9');
}

TEST(StringsCase, AnsiRoutinesMapTheWholeBmp)
{
    struct Row {
        String lower;
        String upper;
    };
    const Row rows[] = {
        {u"abc", u"ABC"},
        {u"\u00E9\u00E0\u00FE", u"\u00C9\u00C0\u00DE"},
        {u"\u0101\u0107", u"\u0100\u0106"},          // Latin Extended-A pairs
        {u"\u03B1\u03C9", u"\u0391\u03A9"},          // Greek
        {u"\u0436\u044F", u"\u0416\u042F"},          // Cyrillic
        {u"\uFF41", u"\uFF21"},                      // full-width
    };
    // Rows run both ways, so a letter whose capital does not map back to it cannot be listed.
    for (const auto& r : rows) {
        EXPECT_EQ(AnsiUpperCase(r.lower), r.upper);
        EXPECT_EQ(AnsiLowerCase(r.upper), r.lower);
    }
    // Characters without a one-to-one partner are kept.
    EXPECT_EQ(AnsiUpperCase(u"\u00DF1-"), u"\u00DF1-");
    // The capital of U+00FF lies outside Latin-1. Subtracting the usual 0x20 would give U+00DF,
    // the sharp s, which is a different letter.
    EXPECT_EQ(AnsiUpperCase(u"\u00FF"), u"\u0178");
    // Surrogates are never touched.
    String pair = u"\U0001F600";
    EXPECT_EQ(AnsiUpperCase(pair), pair);
}

TEST(StringsCompare, TextComparisonsIgnoreCase)
{
    EXPECT_EQ(CompareText(u"abc", u"ABC"), 0);
    // Only the sign of an unequal result is checked, so callers should not count on its size.
    EXPECT_LT(CompareText(u"abc", u"abd"), 0);
    // The first three letters match without regard to case, so the longer text ranks higher.
    EXPECT_GT(CompareText(u"abcd", u"ABC"), 0);
    EXPECT_TRUE(SameText(u"Band1", u"BAND1"));
    // SameText folds ASCII only, so the accented pair differs here and matches under AnsiSameText
    // on the next line.
    EXPECT_FALSE(SameText(u"\u00E9", u"\u00C9"));
    EXPECT_TRUE(AnsiSameText(u"\u00E9t\u00E9", u"\u00C9T\u00C9"));
    EXPECT_FALSE(AnsiSameText(u"ab", u"abc"));
    EXPECT_LT(CompareStr(u"A", u"a"), 0);
    EXPECT_EQ(CompareStr(u"x", u"x"), 0);
}

TEST(StringsPieces, TrimRemovesControlsAndBlanks)
{
    // Space, tab, line ends and U+0001 go from both ends while the inner blank stays. The no-break
    // space U+00A0 is kept, as the last check shows.
    EXPECT_EQ(Trim(u" \t\r\n ab c \x01"), u"ab c");
    EXPECT_EQ(TrimLeft(u"  ab "), u"ab ");
    EXPECT_EQ(TrimRight(u"  ab \n"), u"  ab");
    EXPECT_EQ(Trim(u"   "), u"");
    EXPECT_EQ(Trim(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");
}

// The result counts from the start of the whole string, not from the offset: searching "abcb" for
// b from 3 gives 4. Zero means no match, and is also the answer for an empty search text and for
// an offset below 1 or past the end.
TEST(StringsPieces, PosIsOneBasedWithOffset)
{
    struct Row {
        StringView sub, s;
        int offset, expected;
    };
    const Row rows[] = {
        {u"b", u"abcb", 1, 2}, {u"b", u"abcb", 3, 4}, {u"b", u"abcb", 5, 0}, {u"x", u"abc", 1, 0},
        {u"", u"abc", 1, 0},   {u"abc", u"ab", 1, 0}, {u"a", u"a", 0, 0},    {u"cb", u"abcb", 2, 3},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Pos(r.sub, r.s, r.offset), r.expected) << String(r.sub).size() << " at " << r.offset;
}

TEST(StringsPieces, CopyDeleteInsertClampLikeTheFramework)
{
    struct CopyRow {
        int index, count;
        String expected;
    };
    // An index below 1 is read as 1 without shortening the count, so -5 with count 2 still gives
    // "ab". With the largest int as count, index plus count would overflow, so the count has to be
    // limited by what is left of the string.
    const CopyRow copies[] = {
        {1, 3, u"abc"}, {2, 2, u"bc"}, {0, 2, u"ab"}, {-5, 2, u"ab"}, {4, 10, u"def"},
        {6, 1, u"f"},   {7, 1, u""},   {2, 0, u""},   {2, -1, u""},   {1, 2147483647, u"abcdef"},
    };
    for (const auto& c : copies)
        EXPECT_EQ(Copy(u"abcdef", c.index, c.count), c.expected) << c.index << "," << c.count;

    struct DeleteRow {
        int index, count;
        String expected;
    };
    // Unlike Copy, Delete does not pull index 0 up to 1: it leaves the string alone. A count that
    // is too large removes just the tail.
    const DeleteRow deletes[] = {
        {2, 2, u"adef"}, {5, 100, u"abcd"}, {0, 2, u"abcdef"}, {7, 1, u"abcdef"}, {3, 0, u"abcdef"},
        {1, 2147483647, u""},
    };
    for (const auto& d : deletes) {
        // Delete edits its argument in place, so each row needs a fresh string.
        String s = u"abcdef";
        Delete(s, d.index, d.count);
        EXPECT_EQ(s, d.expected) << d.index << "," << d.count;
    }

    // These three inserts build on one another. Position 2 puts the b before the second character,
    // -3 acts as the front and 100 as the end.
    String s = u"ace";
    Insert(u"b", s, 2);
    EXPECT_EQ(s, u"abce");
    Insert(u"<", s, -3);
    EXPECT_EQ(s, u"<abce");
    Insert(u">", s, 100);
    EXPECT_EQ(s, u"<abce>");
    EXPECT_EQ(StringOfChar(u'-', 3), u"---");
    EXPECT_EQ(StringOfChar(u'-', -1), u"");
}

TEST(StringsPieces, StringReplaceHonoursFlags)
{
    EXPECT_EQ(StringReplace(u"a.b.c", u".", u"--", 0), u"a--b.c");
    EXPECT_EQ(StringReplace(u"a.b.c", u".", u"--", rfReplaceAll), u"a--b--c");
    EXPECT_EQ(StringReplace(u"Abc abc ABC", u"abc", u"x", rfReplaceAll | rfIgnoreCase), u"x x x");
    EXPECT_EQ(StringReplace(u"Abc abc", u"abc", u"x", rfReplaceAll), u"Abc x");
    // Ignoring case also covers accented letters here, so both ends are replaced.
    EXPECT_EQ(StringReplace(u"\u00C9t\u00E9", u"\u00E9", u"e", rfReplaceAll | rfIgnoreCase), u"ete");
    // The replacement is never searched again.
    EXPECT_EQ(StringReplace(u"aa", u"a", u"aa", rfReplaceAll), u"aaaa");
    // An empty search text matches nothing, and the input comes back unchanged.
    EXPECT_EQ(StringReplace(u"abc", u"", u"x", rfReplaceAll), u"abc");
}

TEST(StringsPieces, IsValidIdent)
{
    struct Row {
        StringView ident;
        bool plain, dotted;
    };
    // With dots allowed, each part must be an identifier by itself: "a.1b" fails because 1b starts
    // with a digit, and "a..b" because its middle part is empty. Accented letters are refused in
    // both modes.
    const Row rows[] = {
        {u"Band1", true, true},       {u"_x", true, true},        {u"1abc", false, false},
        {u"", false, false},          {u"a b", false, false},     {u"Form1.Band1", false, true},
        {u".a", false, false},        {u"a.", false, false},      {u"a..b", false, false},
        {u"a.1b", false, false},      {u"\u00E9t\u00E9", false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(IsValidIdent(r.ident), r.plain) << StringToUtf8(r.ident);
        EXPECT_EQ(IsValidIdent(r.ident, true), r.dotted) << StringToUtf8(r.ident);
    }
}

TEST(StringsPieces, QuotingRoundTrips)
{
    EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
    EXPECT_EQ(QuotedStr(u""), u"''");
    EXPECT_EQ(QuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");
    struct Row {
        StringView in, out;
    };
    // Text without an opening or a closing quote is returned as it came. After the closing quote
    // the rest is dropped, so 'a'b gives a.
    const Row rows[] = {
        {u"'it''s'", u"it's"}, {u"''", u""},       {u"plain", u"plain"}, {u"'open", u"'open"},
        {u"'a'b", u"a"},       {u"", u""},         {u"x'", u"x'"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(AnsiDequotedStr(r.in, u'\''), r.out) << StringToUtf8(r.in);
}

TEST(StringsIntegers, IntToStrAndHex)
{
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-42), u"-42");
    // The magnitude of INT64_MIN does not fit in int64_t, so negating it before printing the
    // digits would overflow.
    EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
    EXPECT_EQ(IntToStr(INT64_MAX), u"9223372036854775807");
    // The second argument is a minimum width: it pads 255 to 00FF but does not cut 1234 to two
    // digits, and zero still prints one digit.
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(IntToHex(0x1234, 2), u"1234");
    EXPECT_EQ(IntToHex(0, 0), u"0");
    EXPECT_EQ(IntToHex(UINT64_MAX, 1), u"FFFFFFFFFFFFFFFF");
}

TEST(StringsIntegers, StrToIntAcceptsTheFrameworkForms)
{
    struct Row {
        StringView text;
        int value;
    };
    // Hex is taken as a 32-bit pattern, so $FFFFFFFF is -1, while decimal must fit the signed
    // range.
    const Row rows[] = {
        {u"0", 0},          {u"123", 123},           {u"-123", -123},       {u"+7", 7},
        {u"  12", 12},      {u"$FF", 255},           {u"0x1f", 31},         {u"x10", 16},
        {u"-$10", -16},     {u"2147483647", 2147483647}, {u"-2147483648", INT32_MIN},
        {u"$FFFFFFFF", -1}, {u"007", 7},
    };
    for (const auto& r : rows) {
        // No row expects 12345, so a success that forgets to store its result is noticed.
        int v = 12345;
        EXPECT_TRUE(TryStrToInt(r.text, v)) << StringToUtf8(r.text);
        EXPECT_EQ(v, r.value) << StringToUtf8(r.text);
        EXPECT_EQ(StrToInt(r.text), r.value);
    }
}

TEST(StringsIntegers, StrToIntRejectsMalformedAndOutOfRange)
{
    // Leading spaces are accepted elsewhere, but a trailing space or a leading tab is not.
    // $100000000 needs 33 bits, one too many.
    const StringView bad[] = {u"",   u" ",          u"12 ",         u"1.5",  u"abc",       u"-",
                              u"$",  u"0x",         u"2147483648",  u"-2147483649", u"$100000000",
                              u"1e3", u"\t5",       u"+-1",         u"\uFF11"};
    for (StringView s : bad) {
        int v = 99;
        EXPECT_FALSE(TryStrToInt(s, v)) << StringToUtf8(s);
        // A failed parse must leave the caller's variable as it was.
        EXPECT_EQ(v, 99);
        EXPECT_EQ(StrToIntDef(s, -7), -7);
        // Caught by hand instead of with EXPECT_THROW, because the message must quote the input
        // exactly, blanks included.
        try {
            StrToInt(s);
            ADD_FAILURE() << "no exception for " << StringToUtf8(s);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + String(s) + u"' is not a valid integer value");
        }
    }
}

TEST(StringsIntegers, StrToInt64CoversTheWideRange)
{
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64(u"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64(u"4294967296"), 4294967296LL);
    // Left without a value because only the return results are checked. Both inputs lie just past
    // the 64-bit limits, one decimal and one hex.
    int64_t v;
    EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", v));
    EXPECT_FALSE(TryStrToInt64(u"$10000000000000000", v));
    EXPECT_THROW(StrToInt64(u"12a"), EConvertError);
}

}  // namespace
