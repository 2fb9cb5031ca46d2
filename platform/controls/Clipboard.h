// The clipboard: Unicode text and blocks of bytes under registered formats,
// kept in the process. On a display the text is offered to other programs,
// and once another program takes the clipboard its text is what is read.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Strings.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_UNICODETEXT = 13;

// The same name always gets the same number (from 0xC000).
UINT RegisterClipboardFormat(const String& name);

class TClipboard {
public:
    String AsText() const;
    // Replaces everything on the clipboard.
    void SetAsText(const String& text);
    // Text answers for both CF_TEXT and CF_UNICODETEXT.
    bool HasFormat(UINT format) const;
    void Clear();
    // A block of bytes under a format, added to what is there between Open and Close,
    // replacing everything otherwise.
    void SetBuffer(UINT format, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> GetBuffer(UINT format) const;
    void Open();
    void Close();
    int FormatCount() const;

private:
    // Tells the display what the process now offers.
    void Publish();

    std::map<UINT, std::vector<uint8_t>> FData;
    String FText;
    bool FHasText = false;
    int FOpenCount = 0;
};

TClipboard* Clipboard();
