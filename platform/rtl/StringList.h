// String lists: TStrings, the framework's abstract list of strings with an
// object pointer each (text, comma text, name=value pairs, loading and saving
// in the ANSI code page, UTF-8 or UTF-16), and TStringList, the concrete,
// optionally sorted list with change events.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/Strings.h"

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Text encodings for loading and saving. teAnsi is Windows-1252 without a
// byte-order mark; the others are written with theirs.
enum TTextEncoding { teAnsi, teUTF8, teUnicode /* UTF-16 LE */, teBigEndianUnicode /* UTF-16 BE */ };

// The line break Text writes after every line. Files written on the platform
// the system came from end their lines with CR LF, and stored files must
// compare equal, so that is the break here too. Reading takes CR, LF or CR LF.
inline constexpr StringView sLineBreak = u"\r\n";

class TStrings {
public:
    TStrings() = default;
    virtual ~TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    // --- The list ----------------------------------------------------------
    int Count() const { return GetCount(); }
    String Strings(int index) const { return Get(index); }
    void SetStrings(int index, const String& s) { Put(index, s); }
    String operator[](int index) const { return Get(index); }
    void* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, void* object) { PutObject(index, object); }

    virtual int Add(const String& s);                       // index of the new string
    virtual int AddObject(const String& s, void* object);
    virtual void Insert(int index, const String& s) = 0;
    virtual void InsertObject(int index, const String& s, void* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);
    virtual void AddStrings(const TStrings& strings);       // strings and objects
    // Copies the strings, objects and the text settings (delimiter, quote
    // character, name-value separator, strict delimiter) of source.
    virtual void Assign(const TStrings& source);
    // Same count and the same strings, case-sensitively; objects are not compared.
    virtual bool Equals(const TStrings& strings) const;

    // Matching goes through CompareStrings: case-insensitive here.
    virtual int IndexOf(StringView s) const;              // -1 when absent
    virtual int IndexOfName(StringView name) const;       // -1 when absent
    virtual int IndexOfObject(const void* object) const;  // -1 when absent

    // --- name=value pairs --------------------------------------------------
    // The part before the first separator; empty when the string has none.
    String Names(int index) const;
    // The part after "name=" of the first string with that name; empty when absent.
    String Values(StringView name) const;
    // Replaces the value, adds "name=value" when absent, deletes the pair
    // when value is empty.
    void SetValues(StringView name, StringView value);
    String ValueFromIndex(int index) const;
    WideChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(WideChar c) { FNameValueSeparator = c; }

    // --- Whole text --------------------------------------------------------
    // Every string followed by sLineBreak (the last one too). Setting splits
    // at CR, LF or CR LF; a final break makes no empty last line.
    String Text() const { return GetTextStr(); }
    void SetText(StringView text) { SetTextStr(text); }

    // The strings joined by the delimiter; a string holding a character up to
    // the space (unless StrictDelimiter), the delimiter or the quote character
    // is quoted, its quote characters doubled. One empty string gives two
    // quote characters. Setting takes the same form back; without
    // StrictDelimiter, blanks also separate unquoted strings.
    String DelimitedText() const;
    void SetDelimitedText(StringView text);
    WideChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(WideChar c) { FDelimiter = c; }
    WideChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(WideChar c) { FQuoteChar = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool strict) { FStrictDelimiter = strict; }
    // DelimitedText with ',' and '"' and without StrictDelimiter, whatever
    // the settings are.
    String CommaText() const;
    void SetCommaText(StringView text);

    // --- Loading and saving ------------------------------------------------
    // Reads from the stream's position to its end. Without an encoding, a
    // UTF-8, UTF-16 LE or UTF-16 BE byte-order mark decides, else the bytes
    // are ANSI (Windows-1252). With one, a matching mark is skipped. The
    // encoding used is kept for saving.
    virtual void LoadFromStream(TStream& stream);
    virtual void LoadFromStream(TStream& stream, TTextEncoding encoding);
    virtual void LoadFromFile(const String& fileName);
    virtual void LoadFromFile(const String& fileName, TTextEncoding encoding);
    // Writes Text. Without an encoding: the one of the last load, ANSI when
    // nothing was loaded (characters ANSI cannot hold become '?').
    virtual void SaveToStream(TStream& stream) const;
    virtual void SaveToStream(TStream& stream, TTextEncoding encoding) const;
    virtual void SaveToFile(const String& fileName) const;
    virtual void SaveToFile(const String& fileName, TTextEncoding encoding) const;
    TTextEncoding Encoding() const { return FEncoding; }

    // --- Updates -----------------------------------------------------------
    // Nested; SetUpdateState runs when the outermost pair begins and ends.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    virtual void SetCapacity(int capacity) {}

protected:
    virtual String Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual void* GetObject(int index) const { return nullptr; }
    // Defaults go through Delete and InsertObject, keeping the object.
    virtual void Put(int index, const String& s);
    virtual void PutObject(int index, void* object) {}
    virtual void SetUpdateState(bool updating) {}
    virtual String GetTextStr() const;
    virtual void SetTextStr(StringView text);
    // < 0, 0 or > 0; case-insensitive in the base class.
    virtual int CompareStrings(StringView s1, StringView s2) const;

private:
    WideChar FDelimiter = u',';
    WideChar FQuoteChar = u'"';
    WideChar FNameValueSeparator = u'=';
    bool FStrictDelimiter = false;
    int FUpdateCount = 0;
    TTextEncoding FEncoding = teAnsi;
};

class TStringList;
// Compares the strings at two indexes of the list: < 0, 0 or > 0.
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;
using TStringsChangeEvent = std::function<void(TStrings& sender)>;

// The list of strings kept in memory. When Sorted, Add places each string in
// order (Duplicates says what happens to an equal one) and Insert, Move and
// SetStrings raise EStringListError "Operation not allowed on sorted list".
// Bad indexes raise EStringListError "List index out of bounds (<index>)".
class TStringList : public TStrings {
public:
    TStringList() = default;

    int Add(const String& s) override;
    int AddObject(const String& s, void* object) override;
    void Insert(int index, const String& s) override;
    void InsertObject(int index, const String& s, void* object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    void Move(int curIndex, int newIndex) override;  // refused before anything moves when Sorted
    int IndexOf(StringView s) const override;  // binary search when Sorted

    // Binary search of a sorted list: true when found, index the string's
    // index, or where it would go. With dupAccept any equal string may be found.
    bool Find(StringView s, int& index) const;
    virtual void Sort();
    // Stable; leaves Sorted as it is.
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);  // sorts when it becomes true
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    // Case-insensitive by default; a sorted list sorts again when this changes.
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool caseSensitive);

    int Capacity() const { return static_cast<int>(FItems.capacity()); }
    void SetCapacity(int capacity) override;

    // Called before and after each change, and when the outermost
    // BeginUpdate/EndUpdate begins and ends; not inside an update.
    const TStringsChangeEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TStringsChangeEvent handler) { FOnChange = std::move(handler); }
    const TStringsChangeEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(TStringsChangeEvent handler) { FOnChanging = std::move(handler); }

protected:
    String Get(int index) const override;
    int GetCount() const override { return static_cast<int>(FItems.size()); }
    void* GetObject(int index) const override;
    void Put(int index, const String& s) override;
    void PutObject(int index, void* object) override;
    void SetUpdateState(bool updating) override;
    int CompareStrings(StringView s1, StringView s2) const override;
    virtual void Changed();
    virtual void Changing();

private:
    struct TStringItem {
        String FString;
        void* FObject = nullptr;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const String& s, void* object);

    std::vector<TStringItem> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    TDuplicates FDuplicates = dupIgnore;
    TStringsChangeEvent FOnChange;
    TStringsChangeEvent FOnChanging;
};
