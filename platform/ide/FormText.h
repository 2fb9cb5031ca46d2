// Finding the object headers ("object Name: TClass", "inherited ...",
// "inline ...") and the identifier-valued properties in form text without
// reading the form, so the designer can rename pasted components, drop
// references the target form cannot resolve, and learn a form's class
// before making it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/Strings.h"

struct TFormObjectHeader {
    size_t KeywordStart = 0;
    size_t KeywordLength = 0;
    String Keyword;
    size_t NameStart = 0;  // NameLength 0: a header without a name
    size_t NameLength = 0;
    String Name;
    String ClassName;
};

// A property whose value is an identifier or a dotted name ("Next = Band2",
// "Font.Style = fsBold"): a component reference, an enumeration value or a
// handler name.
struct TFormIdentValue {
    size_t Header = 0;  // index of the object it belongs to
    String Path;        // "Font.Name"
    size_t Start = 0;   // the property name's first character
    size_t End = 0;     // one past the value's last character
    String Value;
};

struct TFormOutline {
    std::vector<TFormObjectHeader> Headers;
    std::vector<TFormIdentValue> IdentValues;
};

// Headers and identifier values in text order. EReadError for a text
// longer than a form may be.
TFormOutline ScanFormText(StringView text);

// Every header, in text order, at any depth; values (strings, binary data,
// identifiers after "=", list items) are skipped. EReadError for a text
// longer than a form may be.
std::vector<TFormObjectHeader> FindObjectHeaders(StringView text);

// The class of the form the text holds: its first header's class.
// EReadError when the text does not start with a header.
String FormClassName(StringView text);

// A form file's bytes as text: UTF-8 (its byte-order mark skipped) or
// UTF-16 with a byte-order mark.
String FormBytesToText(const std::vector<uint8_t>& bytes);
