// Reading rich text (or plain text, when the bytes are not rich text) into a
// document. The reader takes groups, the font and colour tables, character
// and paragraph formatting and the character escapes; it skips the other
// destinations (style sheets, document information, pictures, objects, field
// instructions and every ignorable one) without following anything they
// point at. Sizes and nesting are bounded; input beyond them raises
// ERtfError, other malformed input is read as far as it makes sense.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/textctl/RtfDocument.h"

KIV_DECLARE_EXCEPTION(ERtfError, Exception);

struct TRtfLimits {
    size_t MaxBytes = 64u << 20;
    int MaxDepth = 256;
    int MaxFonts = 4096;
    int MaxColors = 4096;
    int MaxTabStops = 64;
};

// Rich text when the bytes start with "{\rtf" (in UTF-16 when they begin with
// a UTF-16 byte-order mark or look like UTF-16 rich text), otherwise plain
// text: a byte-order mark selects UTF-8 or UTF-16, else the ANSI code page;
// CR, LF and CR LF end paragraphs.
void ReadRichText(const void* data, size_t size, TRtfDocument& document, const TRtfLimits& limits = {});
// Plain text: every CR, LF or CR LF is one paragraph mark.
void ReadPlainText(StringView text, TRtfDocument& document);
// Whether the bytes are rich text as ReadRichText decides it.
bool IsRichText(const void* data, size_t size);
