// String lists: TStrings' shared behaviour and the in-memory TStringList.
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace {

// Keeps BeginUpdate and EndUpdate paired when a change throws half-way.
class TUpdateGuard {
public:
    explicit TUpdateGuard(TStrings& strings) : FStrings(strings) { FStrings.BeginUpdate(); }
    ~TUpdateGuard() { FStrings.EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    TStrings& FStrings;
};

[[noreturn]] void StringListIndexError(int index)
{
    throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

[[noreturn]] void SortedListError()
{
    throw EStringListError(u"Operation not allowed on sorted list");
}

// Doubles each quote inside, so a"b becomes "a""b", which ExtractQuoted undoes.
String QuoteString(StringView s, WideChar quote)
{
    String result(1, quote);
    for (WideChar c : s) {
        if (c == quote)
            result += quote;
        result += c;
    }
    result += quote;
    return result;
}

bool IsBlank(WideChar c) { return c <= u' '; }

String JoinDelimited(const TStrings& strings, WideChar delimiter, WideChar quote, bool strict)
{
    int count = strings.Count();
    // A list holding one empty string would otherwise come out like an empty list; the pair of
    // quotes keeps the two apart, and SplitDelimited reads it back as one empty string.
    if (count == 1 && strings.Strings(0).empty())
        return String(2, quote);
    String result;
    for (int i = 0; i < count; ++i) {
        String s = strings.Strings(i);
        // Blanks call for quotes only when not strict, because SplitDelimited then treats them as
        // separators: a b stays bare in strict mode and is quoted otherwise.
        bool needsQuotes = std::any_of(s.begin(), s.end(), [&](WideChar c) {
            return c == u'\0' || c == quote || c == delimiter || (!strict && IsBlank(c));
        });
        if (i > 0)
            result += delimiter;
        result += needsQuotes ? QuoteString(s, quote) : s;
    }
    return result;
}

// At text[i] == quote: the quoted string with its doubled quotes made single;
// i ends just past the closing quote, or at the end when there is none.
String ExtractQuoted(StringView text, size_t& i, WideChar quote)
{
    String result;
    ++i;
    // For "a""b",c the pair in the middle gives one quote and the next single quote ends the
    // string: the result is a"b and i is 6, at the comma.
    while (i < text.size()) {
        WideChar c = text[i++];
        if (c != quote) {
            result += c;
        } else if (i < text.size() && text[i] == quote) {
            result += quote;
            ++i;
        } else {
            break;
        }
    }
    return result;
}

// When not strict, blanks separate strings just as the delimiter does, so a b,c gives three
// strings; in strict mode it gives a b and c. Clearing and adding happen under one guard, so they
// count as a single update.
void SplitDelimited(TStrings& strings, StringView text, WideChar delimiter, WideChar quote, bool strict)
{
    TUpdateGuard update(strings);
    strings.Clear();
    size_t i = 0;
    size_t n = text.size();
    auto skipBlanks = [&] {
        if (!strict)
            while (i < n && IsBlank(text[i]))
                ++i;
    };
    skipBlanks();
    while (i < n) {
        String s;
        if (text[i] == quote) {
            s = ExtractQuoted(text, i, quote);
        } else {
            size_t start = i;
            while (i < n && (strict || !IsBlank(text[i])) && text[i] != delimiter)
                ++i;
            s = String(text.substr(start, i - start));
        }
        strings.Add(s);
        skipBlanks();
        if (i < n && text[i] == delimiter) {
            // A delimiter at the very end still ends an (empty) last string.
            if (i + 1 == n)
                strings.Add(String());
            ++i;
            skipBlanks();
        }
    }
}

// --- Encodings ---------------------------------------------------------------

const uint8_t Utf8Bom[] = {0xEF, 0xBB, 0xBF};
const uint8_t Utf16LeBom[] = {0xFF, 0xFE};
const uint8_t Utf16BeBom[] = {0xFE, 0xFF};

// Points at one of the static arrays above and owns nothing; size 0 means that the encoding has no
// preamble.
struct TPreamble {
    const uint8_t* bytes;
    size_t size;
};

TPreamble PreambleOf(TTextEncoding encoding)
{
    switch (encoding) {
    case teUTF8: return {Utf8Bom, sizeof Utf8Bom};
    case teUnicode: return {Utf16LeBom, sizeof Utf16LeBom};
    case teBigEndianUnicode: return {Utf16BeBom, sizeof Utf16BeBom};
    case teAnsi: break;
    }
    return {nullptr, 0};
}

bool StartsWith(const std::vector<uint8_t>& bytes, TPreamble preamble)
{
    return preamble.size > 0 && bytes.size() >= preamble.size &&
           std::equal(preamble.bytes, preamble.bytes + preamble.size, bytes.begin());
}

// Joins byte pairs into UTF-16 units: U+0041 is 41 00 in little-endian order and 00 41 in
// big-endian order. Surrogates are not checked; each unit is passed on as it is.
String DecodeUtf16(const uint8_t* bytes, size_t size, bool bigEndian)
{
    String result;
    result.reserve(size / 2 + 1);
    size_t i = 0;
    for (; i + 1 < size; i += 2) {
        unsigned first = bytes[i];
        unsigned second = bytes[i + 1];
        result += static_cast<WideChar>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    // Half a character at the end cannot be anything.
    if (i < size)
        result += u'\uFFFD';
    return result;
}

// start must not be beyond the end of bytes, or the unsigned size would wrap; callers pass 0 or
// the length of a preamble they have matched.
String Decode(const std::vector<uint8_t>& bytes, size_t start, TTextEncoding encoding)
{
    const uint8_t* data = bytes.data() + start;
    size_t size = bytes.size() - start;
    std::string_view view(reinterpret_cast<const char*>(data), size);
    switch (encoding) {
    case teUTF8: return Utf8ToString(view);
    case teUnicode: return DecodeUtf16(data, size, false);
    case teBigEndianUnicode: return DecodeUtf16(data, size, true);
    case teAnsi: break;
    }
    return AnsiToString(view);
}

// The preamble goes out first even when the text is empty, so that LoadFromStream can recognise
// the encoding later. For ANSI it has no bytes.
std::vector<uint8_t> Encode(StringView text, TTextEncoding encoding)
{
    TPreamble preamble = PreambleOf(encoding);
    std::vector<uint8_t> bytes(preamble.bytes, preamble.bytes + preamble.size);
    switch (encoding) {
    case teUTF8: {
        std::string utf8 = StringToUtf8(text);
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        break;
    }
    case teUnicode:
    case teBigEndianUnicode:
        bytes.reserve(bytes.size() + text.size() * 2);
        for (WideChar c : text) {
            uint8_t low = static_cast<uint8_t>(c & 0xFF);
            uint8_t high = static_cast<uint8_t>(c >> 8);
            if (encoding == teUnicode) {
                bytes.push_back(low);
                bytes.push_back(high);
            } else {
                bytes.push_back(high);
                bytes.push_back(low);
            }
        }
        break;
    case teAnsi: {
        AnsiString ansi = StringToAnsi(text);
        bytes.insert(bytes.end(), ansi.begin(), ansi.end());
        break;
    }
    }
    return bytes;
}

}  // namespace

// --- TStrings ----------------------------------------------------------------

int TStrings::Add(const String& s)
{
    // Appending goes through Insert, which a sorted TStringList refuses; that class therefore has
    // its own Add.
    int index = GetCount();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const String& s, void* object)
{
    // The index Add answers is used, and not the count, since a descendant that sorts may place
    // the string elsewhere.
    int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const String& s, void* object)
{
    Insert(index, s);
    PutObject(index, object);
}

void TStrings::Put(int index, const String& s)
{
    void* object = GetObject(index);
    TUpdateGuard update(*this);
    Delete(index);
    InsertObject(index, s, object);
}

void TStrings::Exchange(int index1, int index2)
{
    TUpdateGuard update(*this);
    // Both halves of the first item are saved, because Put overwrites its string and PutObject its
    // object before the second item is written.
    void* object = GetObject(index1);
    String s = Get(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, object);
}

void TStrings::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    // Both checked before the string leaves its place, so a bad target loses nothing.
    if (curIndex < 0 || curIndex >= GetCount())
        StringListIndexError(curIndex);
    if (newIndex < 0 || newIndex >= GetCount())
        StringListIndexError(newIndex);
    TUpdateGuard update(*this);
    void* object = GetObject(curIndex);
    String s = Get(curIndex);
    // newIndex counts places after the removal: moving 0 to 2 in a b c d leaves b c d and then
    // gives b c a d.
    Delete(curIndex);
    InsertObject(newIndex, s, object);
}

void TStrings::AddStrings(const TStrings& strings)
{
    // Taken first: adding a sorted list to itself moves the strings it reads.
    std::vector<std::pair<String, void*>> items;
    items.reserve(static_cast<size_t>(strings.Count()));
    for (int i = 0; i < strings.Count(); ++i)
        items.emplace_back(strings.Get(i), strings.GetObject(i));
    TUpdateGuard update(*this);
    for (auto& [s, object] : items)
        AddObject(s, object);
}

void TStrings::Assign(const TStrings& source)
{
    // Without this test Clear would empty the source as well.
    if (&source == this)
        return;
    TUpdateGuard update(*this);
    Clear();
    FDelimiter = source.FDelimiter;
    FQuoteChar = source.FQuoteChar;
    FNameValueSeparator = source.FNameValueSeparator;
    FStrictDelimiter = source.FStrictDelimiter;
    AddStrings(source);
}

// Compares with plain !=, so case matters here even where IndexOf ignores it; attached objects are
// not compared.
bool TStrings::Equals(const TStrings& strings) const
{
    int count = GetCount();
    if (count != strings.GetCount())
        return false;
    for (int i = 0; i < count; ++i)
        if (Get(i) != strings.Get(i))
            return false;
    return true;
}

int TStrings::IndexOf(StringView s) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(StringView name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        String s = Get(i);
        // Splits at the first separator; with '=' the string a=b=c has the name a and the value
        // b=c. Strings without a separator have no name and are passed over.
        size_t separator = s.find(FNameValueSeparator);
        if (separator != String::npos && CompareStrings(StringView(s).substr(0, separator), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const void* object) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

String TStrings::Names(int index) const
{
    String s = Get(index);
    size_t separator = s.find(FNameValueSeparator);
    return separator == String::npos ? String() : s.substr(0, separator);
}

String TStrings::ValueFromIndex(int index) const
{
    String s = Get(index);
    size_t separator = s.find(FNameValueSeparator);
    return separator == String::npos ? String() : s.substr(separator + 1);
}

String TStrings::Values(StringView name) const
{
    int index = IndexOfName(name);
    return index < 0 ? String() : ValueFromIndex(index);
}

void TStrings::SetValues(StringView name, StringView value)
{
    int index = IndexOfName(name);
    // An empty value removes the pair, in line with Values, which answers an empty string for a
    // missing name.
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    String pair = String(name) + FNameValueSeparator + String(value);
    // Added whole rather than as an empty string filled in afterwards, which a
    // sorted list would refuse half-way.
    if (index < 0)
        Add(pair);
    else
        Put(index, pair);
}

String TStrings::GetTextStr() const
{
    String result;
    for (int i = 0; i < GetCount(); ++i) {
        result += Get(i);
        // The last string gets a line break too, so a list ending in an empty string reads back
        // through SetTextStr with its count unchanged.
        result += sLineBreak;
    }
    return result;
}

void TStrings::SetTextStr(StringView text)
{
    TUpdateGuard update(*this);
    Clear();
    size_t i = 0;
    size_t n = text.size();
    while (i < n) {
        size_t start = i;
        while (i < n && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        Add(String(text.substr(start, i - start)));
        // CR, LF and CR LF each end one line: a CR LF CR LF b gives a, an empty string and b. A
        // break at the very end adds no further string.
        if (i < n && text[i] == u'\r')
            ++i;
        if (i < n && text[i] == u'\n')
            ++i;
    }
}

String TStrings::DelimitedText() const
{
    return JoinDelimited(*this, FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(StringView text)
{
    SplitDelimited(*this, text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

String TStrings::CommaText() const
{
    return JoinDelimited(*this, u',', u'"', false);
}

void TStrings::SetCommaText(StringView text)
{
    SplitDelimited(*this, text, u',', u'"', false);
}

int TStrings::CompareStrings(StringView s1, StringView s2) const
{
    return AnsiCompareText(s1, s2);
}

void TStrings::LoadFromStream(TStream& stream)
{
    // Starts at the current position, not at the beginning. Reading and decoding finish before
    // SetTextStr clears the list, so a failure in them loses nothing.
    std::vector<uint8_t> bytes = stream.ReadBytes(stream.Remaining());
    TTextEncoding encoding = teAnsi;
    // The three preambles begin with different bytes, so at most one can match; with none, the
    // text is taken as ANSI.
    for (TTextEncoding candidate : {teUTF8, teUnicode, teBigEndianUnicode})
        if (StartsWith(bytes, PreambleOf(candidate)))
            encoding = candidate;
    String text = Decode(bytes, PreambleOf(encoding).size, encoding);
    SetTextStr(text);
    FEncoding = encoding;
}

void TStrings::LoadFromStream(TStream& stream, TTextEncoding encoding)
{
    std::vector<uint8_t> bytes = stream.ReadBytes(stream.Remaining());
    TPreamble preamble = PreambleOf(encoding);
    // A preamble is skipped only if it belongs to the given encoding; otherwise decoding starts at
    // the first byte.
    String text = Decode(bytes, StartsWith(bytes, preamble) ? preamble.size : 0, encoding);
    SetTextStr(text);
    // Remembered so that a later save without an encoding writes the same one back.
    FEncoding = encoding;
}

void TStrings::LoadFromFile(const String& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TStrings::LoadFromFile(const String& fileName, TTextEncoding encoding)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file, encoding);
}

void TStrings::SaveToStream(TStream& stream) const
{
    SaveToStream(stream, FEncoding);
}

void TStrings::SaveToStream(TStream& stream, TTextEncoding encoding) const
{
    std::vector<uint8_t> bytes = Encode(GetTextStr(), encoding);
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TStrings::SaveToFile(const String& fileName) const
{
    SaveToFile(fileName, FEncoding);
}

void TStrings::SaveToFile(const String& fileName, TTextEncoding encoding) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file, encoding);
}

void TStrings::BeginUpdate()
{
    // Called while the count is still 0, because TStringList::Changing keeps silent at any other
    // count. Nested calls only raise the count.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    // Lowered before SetUpdateState, so that Changed finds the count at 0 and fires once for the
    // whole batch.
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

// --- TStringList ---------------------------------------------------------------

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        StringListIndexError(index);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && FOnChange)
        FOnChange(*this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && FOnChanging)
        FOnChanging(*this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::Add(const String& s)
{
    return AddObject(s, nullptr);
}

int TStringList::AddObject(const String& s, void* object)
{
    int index = GetCount();
    // In an unsorted list index stays at the count and duplicates are not looked for. When sorted,
    // Find sets it to the place where s belongs, or to the equal string found.
    if (FSorted && Find(s, index)) {
        switch (FDuplicates) {
        // The string already there keeps its own object; the one passed in is not stored.
        case dupIgnore: return index;
        case dupError: throw EStringListError(u"String list does not allow duplicates");
        case dupAccept: break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const String& s)
{
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const String& s, void* object)
{
    if (FSorted)
        SortedListError();
    if (index < 0 || index > GetCount())
        StringListIndexError(index);
    InsertItem(index, s, object);
}

// Does not check index: callers must pass 0 to the count and, in a sorted list, the place Find
// gave.
void TStringList::InsertItem(int index, const String& s, void* object)
{
    Changing();
    FItems.insert(FItems.begin() + index, TStringItem{s, object});
    Changed();
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    if (FItems.empty())
        return;
    Changing();
    std::vector<TStringItem>().swap(FItems);
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FItems[index1], FItems[index2]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex)
{
    // Tested before the base class can return early, so even a move to the same place raises on a
    // sorted list.
    if (FSorted)
        SortedListError();
    TStrings::Move(curIndex, newIndex);
}

String TStringList::Get(int index) const
{
    CheckIndex(index);
    return FItems[index].FString;
}

void* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return FItems[index].FObject;
}

void TStringList::Put(int index, const String& s)
{
    if (FSorted)
        SortedListError();
    CheckIndex(index);
    Changing();
    FItems[index].FString = s;
    Changed();
}

void TStringList::PutObject(int index, void* object)
{
    CheckIndex(index);
    Changing();
    FItems[index].FObject = object;
    Changed();
}

int TStringList::CompareStrings(StringView s1, StringView s2) const
{
    int result = AnsiCompareText(s1, s2);
    // The second comparison only breaks ties, so a case-sensitive list still keeps a and A next to
    // each other. Find and Sort both rely on this order, so a change to it calls for sorting
    // again.
    if (result != 0 || !FCaseSensitive)
        return result;
    // Strings that differ only in case: lower case first, as the locale orders them.
    return -CompareStr(s1, s2);
}

// Binary search; the list must already be in CompareStrings order, which is not checked here. In a
// c e, looking for d moves low to 2 and then high to 1, so the answer is false with index 2, where
// d belongs.
bool TStringList::Find(StringView s, int& index) const
{
    bool found = false;
    int low = 0;
    int high = GetCount() - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        int c = CompareStrings(FItems[middle].FString, s);
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (c == 0) {
                found = true;
                // With dupAccept the search goes on to the left and ends on the first of equal
                // strings: for b in a b b c, index 1. Otherwise one match suffices, and low =
                // middle with high just below it ends the loop.
                if (FDuplicates != dupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

int TStringList::IndexOf(StringView s) const
{
    if (!FSorted) {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (CompareStrings(FItems[i].FString, s) == 0)
                return static_cast<int>(i);
        return -1;
    }
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Sort()
{
    CustomSort([](TStringList& list, int index1, int index2) {
        return list.CompareStrings(list.FItems[index1].FString, list.FItems[index2].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    // A sorted list is left alone, so that no other order can undo the one Find relies on.
    if (FSorted || GetCount() < 2)
        return;
    // The order is worked out on indexes while the list stays as it is, so
    // the compare function may look at the list by index.
    std::vector<int> order(FItems.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so strings that compare equal keep their order. An exception from compare leaves the
    // items in place, since only indexes have moved so far.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    Changing();
    std::vector<TStringItem> sorted;
    sorted.reserve(FItems.size());
    for (int index : order)
        sorted.push_back(std::move(FItems[index]));
    FItems.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted)
{
    if (sorted == FSorted)
        return;
    // Sorting comes before the flag is set, because CustomSort returns at once on a list marked
    // sorted. Clearing the flag keeps the order as it stands.
    if (sorted)
        Sort();
    FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (caseSensitive == FCaseSensitive)
        return;
    FCaseSensitive = caseSensitive;
    // The comparison has changed, so the old order may no longer hold for Find. FSorted is lowered
    // for the moment to let Sort run.
    if (FSorted) {
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

void TStringList::SetCapacity(int capacity)
{
    if (capacity < GetCount())
        throw EStringListError(u"List capacity out of bounds (" + IntToStr(capacity) + u")");
    // reserve only grows, so a capacity below the present one but not below the count changes
    // nothing.
    FItems.reserve(static_cast<size_t>(capacity));
}
