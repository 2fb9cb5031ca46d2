// The edit-mask language: a mask of up to three fields "mask;save;blank"
// and FormatMaskText, which lays a value out in the mask's positions.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

// How the mask classifies one of its characters.
enum class TMaskCharType {
    None,            // past the end of the mask
    Literal,         // shown as it stands (also any character after '\')
    IntlLiteral,     // ':' and '/', shown as the time and date separators
    Directive,       // ! > < \ (take no position)
    Mask,            // L A C 0: a required character
    MaskOpt,         // l a c 9 #: an optional character
    Field,           // the save or blank setting of the trailing fields
    FieldSeparator,  // ';' among the trailing fields
};

// offset is 1-based.
TMaskCharType MaskGetCharType(StringView editMask, int offset);
// Whether values keep the mask's literals (the second field is not '0').
bool MaskGetMaskSave(StringView editMask);
// The character that stands for an unentered position ('_' unless the third field says otherwise).
WideChar MaskGetMaskBlank(StringView editMask);

// The value in the mask's layout: with literals not saved, the mask's
// literals are put between the value's characters; with literals saved, the
// value already holds them and each stretch between them is padded to its
// width. Unfilled positions become blanks, at the front under '!'.
// Characters are not checked or case-mapped.
String FormatMaskText(StringView editMask, StringView value);
String FormatMaskText(StringView editMask, StringView value, const TFormatSettings& settings);
