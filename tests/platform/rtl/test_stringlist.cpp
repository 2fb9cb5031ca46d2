/*
 * Covers TStringList as a line container, as delimited text, as name and value pairs, as a sorted
 * list and as a text file in several encodings. Contents reads a list back as plain strings, so
 * most tests set text, compare lines and then write the text again. Sorted lists choose positions
 * themselves and so refuse calls that name one. Change events are held back between BeginUpdate
 * and EndUpdate. Loading from a stream remembers the encoding it found, and a later save without a
 * choice uses it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<String>;
using Bytes = std::vector<uint8_t>;

Lines Contents(const TStrings& strings)
{
    Lines result;
    for (int i = 0; i < strings.Count(); ++i)
        result.push_back(strings[i]);
    return result;
}

void Fill(TStrings& strings, const Lines& lines)
{
    // Starts from an empty list, so the result does not depend on earlier contents. On a sorted
    // list the order would be the list's own.
    strings.Clear();
    for (const String& s : lines)
        strings.Add(s);
}

template <typename F>
String MessageOf(F action)
{
    // Only EStringListError is turned into text. Another exception type passes through and fails
    // the calling test.
    try {
        action();
    } catch (const EStringListError& e) {
        return e.Message();
    }
    return u"(no exception)";
}

// --- Text --------------------------------------------------------------------

TEST(StringListText, SplitsAtEveryKindOfLineEnd)
{
    struct Case {
        String text;
        Lines lines;
    };
    // CR LF counts as one break, but LF CR as two, which leaves an empty line between them. A
    // break ends a line rather than starting one, so text ending in two CR LF pairs has one empty
    // line, not two. The strings with a NUL state their length, because a plain literal would end
    // there.
    const Case cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\nb", {u"a", u"b"}},
        {u"a\rb", {u"a", u"b"}},
        {u"a\r\n", {u"a"}},  // a final break makes no empty line
        {u"a\r\n\r\n", {u"a", u""}},
        {u"\r\n", {u""}},
        {u"a\n\rb", {u"a", u"", u"b"}},  // LF CR is two breaks
        {u"a\rb\nc\r\nd\n", {u"a", u"b", u"c", u"d"}},
        {u" x \t\r\n\ty", {u" x \t", u"\ty"}},  // blanks are kept
        {String(u"a\0b\nc", 5), {String(u"a\0b", 3), u"c"}},  // a NUL is a character, not an end
    };
    for (const Case& c : cases) {
        TStringList list;
        // The old line must disappear even when the new text is empty.
        list.Add(u"old");
        list.SetText(c.text);
        EXPECT_EQ(Contents(list), c.lines) << StringToUtf8(c.text);
    }
}

TEST(StringListText, WritesCrLfAfterEveryLine)
{
    TStringList list;
    EXPECT_EQ(list.Text(), u"");
    Fill(list, {u"a", u"", u"b"});
    // The last line gets a break too. SetText makes no extra line from a final break, so writing
    // and reading again gives the same list, including its empty lines.
    EXPECT_EQ(list.Text(), u"a\r\n\r\nb\r\n");
    TStringList back;
    back.SetText(list.Text());
    EXPECT_EQ(Contents(back), Contents(list));
}

// --- Comma and delimited text ------------------------------------------------

TEST(StringListCommaText, QuotesWhatNeedsItAndRoundTrips)
{
    struct Case {
        Lines lines;
        String comma;
    };
    // A list with one empty string is written as a pair of quotes, because empty text already
    // means an empty list. Two empty strings need just the comma. Blanks, tabs, NULs, commas and
    // quotes force quoting, and an inner quote is doubled, so a lone quote becomes four: opening,
    // two for the character, closing.
    const Case cases[] = {
        {{}, u""},
        {{u"a", u"b", u"c"}, u"a,b,c"},
        {{u""}, u"\"\""},
        {{u"a", u"", u"b"}, u"a,,b"},
        {{u"", u""}, u","},
        {{u"a b"}, u"\"a b\""},
        {{u"a,b", u"c"}, u"\"a,b\",c"},
        {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
        {{u"\""}, u"\"\"\"\""},
        {{u"tab\there", u"x"}, u"\"tab\there\",x"},
        {{u"it's", u"=1"}, u"it's,=1"},
        {{u"\u00E9t\u00E9", u"\u20AC"}, u"\u00E9t\u00E9,\u20AC"},
        {{String(u"nul\0in", 6)}, String(u"\"nul\0in\"", 8)},
    };
    for (const Case& c : cases) {
        TStringList list;
        Fill(list, c.lines);
        EXPECT_EQ(list.CommaText(), c.comma);
        TStringList back;
        back.SetCommaText(c.comma);
        EXPECT_EQ(Contents(back), c.lines) << StringToUtf8(c.comma);
    }
}

TEST(StringListCommaText, ReadsLooseInput)
{
    struct Case {
        String comma;
        Lines lines;
    };
    // A closing quote ends the string even without a comma, so def starts a new one. Blanks around
    // a comma are dropped, a comma at either end adds an empty string, and text of blanks alone
    // gives no strings.
    const Case cases[] = {
        {u"a b", {u"a", u"b"}},  // blanks separate unquoted strings
        {u"  a ,  b  ", {u"a", u"b"}},
        {u"a,", {u"a", u""}},
        {u",a", {u"", u"a"}},
        {u"\"abc\"def", {u"abc", u"def"}},
        {u"\"open", {u"open"}},  // an unclosed quote runs to the end
        {u"\"a\"\"b\" , c", {u"a\"b", u"c"}},
        {u"   ", {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.comma);
        EXPECT_EQ(Contents(list), c.lines) << StringToUtf8(c.comma);
    }
}

TEST(StringListCommaText, DelimitedTextFollowsTheSettings)
{
    TStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    // Blanks still separate unquoted strings even though the delimiter is a semicolon, so a b
    // becomes two items. The doubled quote inside the last item stands for one.
    list.SetDelimitedText(u"a b;'c;d';'it''s'");
    EXPECT_EQ(Contents(list), (Lines{u"a", u"b", u"c;d", u"it's"}));
    EXPECT_EQ(list.DelimitedText(), u"a;b;'c;d';'it''s'");

    // In strict mode just the delimiter separates, so the blanks inside and around a b belong to
    // the string.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(u" a b ;c");
    EXPECT_EQ(Contents(list), (Lines{u" a b ", u"c"}));
    EXPECT_EQ(list.DelimitedText(), u" a b ;c");  // blanks need no quotes now
    // CommaText ignores the settings.
    EXPECT_EQ(list.CommaText(), u"\" a b \",c");
}

// --- Names and values --------------------------------------------------------

TEST(StringListNames, NameValuePairs)
{
    TStringList list;
    // A line splits at its first separator, so the value of Caption is a=b. A line without a
    // separator has neither name nor value and is not found by name.
    Fill(list, {u"Left=10", u"Top=", u"plain", u"Caption=a=b"});
    EXPECT_EQ(list.Names(0), u"Left");
    EXPECT_EQ(list.Names(2), u"");
    EXPECT_EQ(list.ValueFromIndex(2), u"");
    EXPECT_EQ(list.ValueFromIndex(3), u"a=b");
    EXPECT_EQ(list.Values(u"LEFT"), u"10");  // names match case-insensitively
    // An empty value and a missing name both give an empty string. IndexOfName tells them apart.
    EXPECT_EQ(list.Values(u"Top"), u"");
    EXPECT_EQ(list.Values(u"Width"), u"");
    EXPECT_EQ(list.IndexOfName(u"caption"), 3);
    EXPECT_EQ(list.IndexOfName(u"plain"), -1);

    // A known name has its line rewritten in place with the caller's spelling, so Left becomes
    // left. An unknown name is appended, and an empty value deletes the line, which is why Top is
    // gone below.
    list.SetValues(u"left", u"20");
    list.SetValues(u"Width", u"5");
    list.SetValues(u"Top", u"");
    EXPECT_EQ(Contents(list), (Lines{u"left=20", u"plain", u"Caption=a=b", u"Width=5"}));

    list.SetNameValueSeparator(u':');
    list.Add(u"Key:v");
    EXPECT_EQ(list.Values(u"key"), u"v");
}

TEST(StringListNames, SetValuesOnASortedList)
{
    TStringList list;
    list.SetSorted(true);
    // A new pair has to take its sorted place instead of being appended: b goes in first, and a
    // must land before it.
    list.SetValues(u"b", u"2");
    list.SetValues(u"a", u"1");
    EXPECT_EQ(Contents(list), (Lines{u"a=1", u"b=2"}));
}

// --- The list ----------------------------------------------------------------

TEST(StringListEdits, ObjectsTravelWithTheirStrings)
{
    // These serve as three distinct addresses to attach to strings. Their values are not read.
    int x = 0, y = 0, z = 0;
    TStringList list;
    list.AddObject(u"x", &x);
    list.AddObject(u"y", &y);
    list.InsertObject(0, u"z", &z);
    // A string inserted without an object gets null, and the objects after it must shift along
    // with their strings.
    list.Insert(1, u"none");
    EXPECT_EQ(Contents(list), (Lines{u"z", u"none", u"x", u"y"}));
    EXPECT_EQ(list.Objects(0), &z);
    EXPECT_EQ(list.Objects(1), nullptr);
    // The target index applies after removal: without z the list is none, x, y, and index 3 is its
    // end.
    list.Move(0, 3);
    EXPECT_EQ(Contents(list), (Lines{u"none", u"x", u"y", u"z"}));
    EXPECT_EQ(list.Objects(3), &z);
    list.Exchange(1, 2);
    EXPECT_EQ(list.Objects(1), &y);
    EXPECT_EQ(list.Objects(2), &x);
    // Replacing the text keeps the object attached to that position.
    list.SetStrings(1, u"Y");
    EXPECT_EQ(list.Objects(1), &y);
    EXPECT_EQ(list.IndexOfObject(&x), 2);
    list.SetObjects(2, nullptr);
    EXPECT_EQ(list.IndexOfObject(&x), -1);
    list.Delete(0);
    EXPECT_EQ(Contents(list), (Lines{u"Y", u"x", u"z"}));
}

TEST(StringListEdits, BadIndexesRaiseAndLoseNothing)
{
    TStringList list;
    Fill(list, {u"a", u"b"});
    // Insert accepts the count itself, 2, as an append, so 3 is its first bad index. The other
    // calls already refuse 2.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"List index out of bounds (2)", [&] { list.Strings(2); }},
        {"List index out of bounds (-1)", [&] { list.Objects(-1); }},
        {"List index out of bounds (2)", [&] { list.Delete(2); }},
        {"List index out of bounds (3)", [&] { list.Insert(3, u"c"); }},
        {"List index out of bounds (2)", [&] { list.SetStrings(2, u"c"); }},
        {"List index out of bounds (2)", [&] { list.Exchange(2, 0); }},
        {"List index out of bounds (2)", [&] { list.Move(0, 2); }},
        {"List index out of bounds (5)", [&] { list.Names(5); }},
    };
    for (const auto& [message, action] : cases)
        EXPECT_EQ(MessageOf(action), Utf8ToString(message));
    // A refused call must leave the list as it was, so the index has to be checked before anything
    // moves.
    EXPECT_EQ(Contents(list), (Lines{u"a", u"b"}));
}

TEST(StringListEdits, IndexOfFollowsCaseSensitivity)
{
    TStringList list;
    Fill(list, {u"Alpha", u"beta", u"\u00C9T\u00C9"});
    EXPECT_EQ(list.IndexOf(u"ALPHA"), 0);
    EXPECT_EQ(list.IndexOf(u"BETA"), 1);
    // Ignoring case covers accented letters too, not just the ASCII range.
    EXPECT_EQ(list.IndexOf(u"\u00E9t\u00E9"), 2);
    EXPECT_EQ(list.IndexOf(u"gamma"), -1);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(u"ALPHA"), -1);
    EXPECT_EQ(list.IndexOf(u"Alpha"), 0);
}

TEST(StringListEdits, AssignAddStringsAndEquals)
{
    int marker = 0;
    TStringList source;
    source.AddObject(u"one", &marker);
    source.Add(u"two");
    source.SetDelimiter(u'|');
    source.SetQuoteChar(u'\'');

    TStringList copy;
    copy.Add(u"stale");
    // Assign replaces the old lines and also takes over the objects, the delimiter and the quote
    // character.
    copy.Assign(source);
    EXPECT_EQ(Contents(copy), (Lines{u"one", u"two"}));
    EXPECT_EQ(copy.Objects(0), &marker);
    EXPECT_EQ(copy.Delimiter(), u'|');
    EXPECT_EQ(copy.QuoteChar(), u'\'');
    EXPECT_TRUE(copy.Equals(source));
    // If the target were emptied before the source is read, assigning a list to itself would lose
    // the lines.
    copy.Assign(copy);
    EXPECT_EQ(Contents(copy), (Lines{u"one", u"two"}));

    copy.SetStrings(1, u"TWO");
    EXPECT_FALSE(copy.Equals(source));  // equality is case-sensitive
    copy.Delete(1);
    EXPECT_FALSE(copy.Equals(source));

    // The list holds just one at this point. The number of strings to add must be fixed
    // beforehand, or the loop would chase its own growing end.
    copy.AddStrings(copy);
    EXPECT_EQ(Contents(copy), (Lines{u"one", u"one"}));
}

// --- Sorting -----------------------------------------------------------------

TEST(StringListSorted, AddsInOrderAndHandlesDuplicates)
{
    TStringList list;
    list.SetSorted(true);
    // The last item equals Apple when case is ignored, so the default dupIgnore drops it and the
    // first spelling stays.
    for (const char16_t* s : {u"pear", u"Apple", u"fig", u"apple"})
        list.Add(s);
    EXPECT_EQ(Contents(list), (Lines{u"Apple", u"fig", u"pear"}));  // dupIgnore, case-insensitive
    // An ignored duplicate gives back the index of the string already there.
    EXPECT_EQ(list.Add(u"FIG"), 1);
    EXPECT_EQ(list.IndexOf(u"PEAR"), 2);

    int index = -1;
    // When nothing is found, index still receives the place where the string would go: grape
    // belongs between fig at 1 and pear at 2.
    EXPECT_FALSE(list.Find(u"grape", index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(list.Find(u"fig", index));
    EXPECT_EQ(index, 1);

    list.SetDuplicates(dupError);
    EXPECT_EQ(MessageOf([&] { list.Add(u"pear"); }), u"String list does not allow duplicates");
    list.SetDuplicates(dupAccept);
    list.Add(u"pear");
    EXPECT_EQ(list.Count(), 4);

    // Insert, SetStrings and Move let the caller decide what stands where, which could break the
    // order, so a sorted list refuses them even when the result would fit.
    EXPECT_EQ(MessageOf([&] { list.Insert(0, u"z"); }), u"Operation not allowed on sorted list");
    EXPECT_EQ(MessageOf([&] { list.SetStrings(0, u"z"); }), u"Operation not allowed on sorted list");
    EXPECT_EQ(MessageOf([&] { list.Move(0, 1); }), u"Operation not allowed on sorted list");
    EXPECT_EQ(Contents(list), (Lines{u"Apple", u"fig", u"pear", u"pear"}));
}

TEST(StringListSorted, SortingAndCaseSensitivity)
{
    TStringList list;
    Fill(list, {u"b", u"B", u"a", u"A", u"c"});
    // Case sensitivity is set before sorting so that b and B count as different strings and get a
    // fixed order.
    list.SetCaseSensitive(true);
    list.SetSorted(true);
    EXPECT_EQ(Contents(list), (Lines{u"a", u"A", u"b", u"B", u"c"}));  // lower case first
    EXPECT_EQ(list.IndexOf(u"B"), 3);
    list.SetDuplicates(dupAccept);
    list.SetCaseSensitive(false);  // sorts again
    int index;
    // With case ignored, b and B are equal and Find may stop at either. The checks therefore
    // accept both spellings.
    EXPECT_TRUE(list.Find(u"B", index));
    EXPECT_EQ(list.Strings(index).size(), 1u);
    EXPECT_EQ(AnsiCompareText(list.Strings(index), u"b"), 0);

    TStringList plain;
    Fill(plain, {u"ccc", u"a", u"bb", u"dd"});
    // The comparison gets the list and two indexes, not the strings. The lengths are cast to int
    // first because subtracting unsigned sizes would wrap instead of going negative.
    plain.CustomSort([](TStringList& l, int i, int j) {
        return static_cast<int>(l.Strings(i).size()) - static_cast<int>(l.Strings(j).size());
    });
    EXPECT_EQ(Contents(plain), (Lines{u"a", u"bb", u"dd", u"ccc"}));  // stable
    plain.Sort();
    EXPECT_EQ(Contents(plain), (Lines{u"a", u"bb", u"ccc", u"dd"}));
    // Sort orders the lines once without making the list a sorted one, so later additions are not
    // placed in order.
    EXPECT_FALSE(plain.Sorted());
}

// --- Change events -----------------------------------------------------------

TEST(StringListEvents, ChangeEventsAndUpdates)
{
    TStringList list;
    int changing = 0, changed = 0;
    int countSeenBefore = -1;
    list.SetOnChanging([&](TStrings& s) {
        ++changing;
        // OnChanging runs before the list is altered, so the first Add is seen with a count of 0.
        countSeenBefore = s.Count();
    });
    list.SetOnChange([&](TStrings&) { ++changed; });

    list.Add(u"a");
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(countSeenBefore, 0);

    // Updates nest. Just the outermost pair fires events, one OnChanging at its start and one
    // OnChange at its end, so the add and the delete in between raise no events of their own.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(u"b");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changed, 1);
    list.EndUpdate();
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);

    list.SetText(u"x\r\ny\r\nz");  // one change for the whole text
    EXPECT_EQ(changed, 3);
    list.SetCommaText(u"p,q");
    EXPECT_EQ(changed, 4);
    list.EndUpdate();  // unbalanced: ignored
    // A surplus EndUpdate must not push the count below 0, or the next BeginUpdate would merely
    // bring it back to 0.
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringListEvents, AThrowingChangeLeavesTheUpdateCountBalanced)
{
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    list.Add(u"a");
    // The second b raises while the text is still being read in. The update must be closed on that
    // path too, since a count left above 0 would hold back later change events.
    EXPECT_THROW(list.SetCommaText(u"b,b"), EStringListError);
    EXPECT_EQ(list.UpdateCount(), 0);
}

// --- Encodings ---------------------------------------------------------------

Bytes B(std::initializer_list<int> values)
{
    Bytes bytes;
    // Values are expected in 0 to 255. The cast keeps just the low byte of others.
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

TEST(StringListEncoding, LoadDetectsTheByteOrderMark)
{
    struct Case {
        const char* what;
        Bytes bytes;
        Lines lines;
        TTextEncoding encoding;
    };
    // The mark decides the encoding and is not part of the text. The surrogate bytes read as D83D
    // DE00, which combine to U+1F600. An odd byte at the end of UTF-16 becomes U+FFFD, and C3 A9
    // without a mark stays two ANSI characters instead of one UTF-8 letter.
    const Case cases[] = {
        {"UTF-8", B({0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9, '\r', '\n', 0xE2, 0x82, 0xAC}), {u"h\u00E9", u"\u20AC"}, teUTF8},
        {"UTF-16 LE", B({0xFF, 0xFE, 'h', 0, 0xE9, 0, '\n', 0, 0xAC, 0x20}), {u"h\u00E9", u"\u20AC"}, teUnicode},
        {"UTF-16 BE", B({0xFE, 0xFF, 0, 'h', 0, 0xE9, 0, '\r', 0x20, 0xAC}), {u"h\u00E9", u"\u20AC"}, teBigEndianUnicode},
        {"UTF-16 surrogates", B({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), {u"\U0001F600"}, teUnicode},
        // Without a mark the bytes are Windows-1252, whose 0x80-0x9F are not control characters.
        {"ANSI", B({0x80, ' ', 0x85, ' ', 0x9F, ' ', 0x8A, '\r', '\n', 0xE9}), {u"\u20AC \u2026 \u0178 \u0160", u"\u00E9"}, teAnsi},
        {"UTF-8 without a mark is ANSI", B({0xC3, 0xA9}), {u"\u00C3\u00A9"}, teAnsi},
        {"half a UTF-16 character", B({0xFF, 0xFE, 'a', 0, 'b'}), {u"a\uFFFD"}, teUnicode},
        {"only a mark", B({0xEF, 0xBB, 0xBF}), {}, teUTF8},
        {"empty", B({}), {}, teAnsi},
    };
    for (const Case& c : cases) {
        TBytesStream stream(c.bytes);
        TStringList list;
        // Loading must remove this line even when the stream is empty or holds nothing but a mark.
        list.Add(u"stale");
        list.LoadFromStream(stream);
        EXPECT_EQ(Contents(list), c.lines) << c.what;
        EXPECT_EQ(list.Encoding(), c.encoding) << c.what;
    }
}

TEST(StringListEncoding, LoadWithAGivenEncoding)
{
    TStringList list;
    TBytesStream withMark(B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}));
    list.LoadFromStream(withMark, teUTF8);
    EXPECT_EQ(Contents(list), (Lines{u"\u00E9"}));  // the matching mark is skipped

    TBytesStream noMark(B({0xC3, 0xA9}));
    list.LoadFromStream(noMark, teUTF8);
    EXPECT_EQ(Contents(list), (Lines{u"\u00E9"}));

    // With teAnsi given, a UTF-16 mark has no special meaning. Its bytes become the characters FF
    // and FE, and the NUL stays in the line, which is why the expected string states its length.
    TBytesStream otherMark(B({0xFF, 0xFE, 'a', 0}));
    list.LoadFromStream(otherMark, teAnsi);
    EXPECT_EQ(Contents(list), (Lines{String(u"\u00FF\u00FEa\0", 4)}));  // taken as it is
}

TEST(StringListEncoding, LoadStartsAtThePosition)
{
    TBytesStream stream(B({'h', 'd', 'r', 'a', '\n', 'b'}));
    // The three bytes before the position are left out of the text, so a list can follow other
    // data in a stream. TMemoryStream::LoadFromStream differs: it rewinds its source.
    stream.SetPosition(3);
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(Contents(list), (Lines{u"a", u"b"}));
    EXPECT_EQ(stream.Position(), 6);
}

TEST(StringListEncoding, SaveWritesTheEncodingAndReadsBack)
{
    struct Case {
        TTextEncoding encoding;
        Bytes start;
    };
    // Each expected start is the byte order mark followed by the first line, a and its CR LF, in
    // that encoding.
    const Case cases[] = {
        {teUTF8, B({0xEF, 0xBB, 0xBF, 'a', '\r', '\n'})},
        {teUnicode, B({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0})},
        {teBigEndianUnicode, B({0xFE, 0xFF, 0, 'a', 0, '\r', 0, '\n'})},
    };
    // Covers characters of different encoded lengths, an empty line, and one character that needs
    // a surrogate pair in UTF-16.
    const Lines lines{u"a", u"\u00E9\u20AC\u03A9", u"", u"\U0001F600"};
    for (const Case& c : cases) {
        TStringList list;
        Fill(list, lines);
        TMemoryStream stream;
        list.SaveToStream(stream, c.encoding);
        Bytes written = stream.Bytes();
        // This must be an ASSERT: if the output were too short, the iterator range on the next
        // line would run past its end.
        ASSERT_GE(written.size(), c.start.size());
        EXPECT_EQ(Bytes(written.begin(), written.begin() + c.start.size()), c.start);

        // Loading starts at the current position, which the save left at the end.
        stream.SetPosition(0);
        TStringList back;
        back.LoadFromStream(stream);
        EXPECT_EQ(Contents(back), lines);
        EXPECT_EQ(back.Encoding(), c.encoding);

        // Saving again without a choice keeps the encoding the file came in.
        TMemoryStream again;
        back.SaveToStream(again);
        EXPECT_EQ(again.Bytes(), written);
    }
}

TEST(StringListEncoding, SaveDefaultsToAnsi)
{
    TStringList list;
    Fill(list, {u"\u20AC\u00E9", u"\u03A9"});
    TMemoryStream stream;
    list.SaveToStream(stream);
    // The euro sign is 0x80 and the accented letter 0xE9 in Windows-1252. Omega does not exist
    // there and becomes a question mark without an error, so a default save can lose text.
    EXPECT_EQ(stream.Bytes(), B({0x80, 0xE9, '\r', '\n', '?', '\r', '\n'}));
}

TEST(StringListEncoding, FilesRoundTrip)
{
    std::string pattern = (fs::temp_directory_path() / "kivstringsXXXXXX").string();
    // mkdtemp fills in the X characters inside pattern, so the folder name may be taken from it
    // only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path folder = pattern;
    String name = Utf8ToString((folder / "lines.txt").string());

    TStringList list;
    Fill(list, {u"first", u"\u00E9"});
    list.SaveToFile(name, teUTF8);
    // 3 bytes for the mark, 7 for first and its CR LF, and 4 for the two-byte letter and its CR
    // LF, 14 in all.
    EXPECT_EQ(fs::file_size(StringToUtf8(name)), 3u + 7 + 4);
    TStringList back;
    back.LoadFromFile(name);
    EXPECT_EQ(Contents(back), Contents(list));
    // A forced teAnsi does not skip the UTF-8 mark, so its three bytes show up as characters
    // before the first word.
    back.LoadFromFile(name, teAnsi);
    EXPECT_EQ(back.Strings(0), u"\u00EF\u00BB\u00BFfirst");

    EXPECT_THROW(back.LoadFromFile(Utf8ToString((folder / "missing.txt").string())), EFOpenError);
    // The folder named no does not exist, and saving raises the create error instead of making it.
    EXPECT_THROW(list.SaveToFile(Utf8ToString((folder / "no/such.txt").string())), EFCreateError);
    fs::remove_all(folder);
}

}  // namespace
