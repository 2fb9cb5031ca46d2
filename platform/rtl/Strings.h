// UTF-16 strings as the framework keeps them, with the conversions and the
// string routines the library uses everywhere. Positions are 1-based where the
// framework's routines are (Pos, Copy), counts are UTF-16 units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using String = std::u16string;
using StringView = std::u16string_view;
using WideChar = char16_t;
using AnsiString = std::string;  // bytes in the ANSI code page (Windows-1252)

// --- Conversions -----------------------------------------------------------
String Utf8ToString(std::string_view utf8);   // invalid sequences become U+FFFD
std::string StringToUtf8(StringView s);       // lone surrogates become U+FFFD
String AnsiToString(std::string_view ansi);   // Windows-1252, fixed table
AnsiString StringToAnsi(StringView s);        // characters it cannot hold become '?'
// Short literal helper: u"" literals are preferred; this takes ASCII/UTF-8.
inline String S(std::string_view utf8) { return Utf8ToString(utf8); }

// --- Case ------------------------------------------------------------------
String UpperCase(StringView s);      // ASCII letters only
String LowerCase(StringView s);      // ASCII letters only
String AnsiUpperCase(StringView s);  // full case mapping of the BMP, as the framework's locale routines
String AnsiLowerCase(StringView s);
WideChar UpCase(WideChar c);         // ASCII only

// --- Comparison ------------------------------------------------------------
int CompareStr(StringView a, StringView b);     // ordinal, <0, 0, >0
int CompareText(StringView a, StringView b);    // ASCII case-insensitive ordinal
bool SameText(StringView a, StringView b);
int AnsiCompareText(StringView a, StringView b);  // locale-style case-insensitive
bool AnsiSameText(StringView a, StringView b);

// --- Pieces ----------------------------------------------------------------
String Trim(StringView s);       // removes characters <= ' ' at both ends
String TrimLeft(StringView s);
String TrimRight(StringView s);
int Pos(StringView sub, StringView s, int offset = 1);  // 1-based, 0 when absent
String Copy(StringView s, int index, int count);        // 1-based, clamped like the framework
void Delete(String& s, int index, int count);
void Insert(StringView sub, String& s, int index);
String StringOfChar(WideChar c, int count);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
String StringReplace(StringView s, StringView oldPattern, StringView newPattern, unsigned flags);

bool IsValidIdent(StringView ident, bool allowDots = false);
String QuotedStr(StringView s, WideChar quote = u'\'');
String AnsiDequotedStr(StringView s, WideChar quote);

// --- Integers --------------------------------------------------------------
String IntToStr(int64_t value);
String IntToHex(uint64_t value, int digits);
int StrToInt(StringView s);                  // EConvertError "'x' is not a valid integer value"
int64_t StrToInt64(StringView s);
int StrToIntDef(StringView s, int def);
// Leading spaces, an optional sign, then decimal digits or hex after '$', 'x' or '0x';
// nothing may follow. Hex covers the full unsigned range of the width ($FFFFFFFF is -1).
bool TryStrToInt(StringView s, int& value);
bool TryStrToInt64(StringView s, int64_t& value);
