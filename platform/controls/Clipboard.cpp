/*
 * Keeps the clipboard of the process: one text plus byte blocks by format. Writes go to the stored
 * data and then to the display, which is handed only the text. Reads ask the display first, and
 * while another program owns the clipboard its text answers in place of the stored data. Open and
 * Close nest by count; a write outside them first clears what was there.
 */
#include "platform/controls/Clipboard.h"

#include <unordered_map>

#include "platform/controls/DisplayBackEnd.h"

UINT RegisterClipboardFormat(const String& name)
{
    static std::unordered_map<String, UINT> formats;
    auto it = formats.find(name);
    if (it != formats.end())
        return it->second;
    // Entries are never removed, so the size gives the next free number: the first name gets
    // 0xC000, the second 0xC001.
    UINT number = 0xC000 + static_cast<UINT>(formats.size());
    formats.emplace(name, number);
    return number;
}

String TClipboard::AsText() const
{
    if (CurrentDisplay().ClipboardIsForeign()) {
        String text;
        return CurrentDisplay().ForeignClipboardText(text) ? text : String();
    }
    return FHasText ? FText : String();
}

void TClipboard::SetAsText(const String& text)
{
    if (FOpenCount == 0)
        Clear();
    FText = text;
    FHasText = true;
    Publish();
}

bool TClipboard::HasFormat(UINT format) const
{
    if (CurrentDisplay().ClipboardIsForeign()) {
        String text;
        return (format == CF_TEXT || format == CF_UNICODETEXT) && CurrentDisplay().ForeignClipboardText(text);
    }
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return FHasText;
    return FData.count(format) != 0;
}

void TClipboard::Clear()
{
    FData.clear();
    FText.clear();
    FHasText = false;
    Publish();
}

void TClipboard::SetBuffer(UINT format, const std::vector<uint8_t>& bytes)
{
    if (FOpenCount == 0)
        Clear();
    FData[format] = bytes;
    Publish();
}

std::vector<uint8_t> TClipboard::GetBuffer(UINT format) const
{
    // Another program's clipboard holds only text for this process.
    if (CurrentDisplay().ClipboardIsForeign())
        return {};
    auto it = FData.find(format);
    return it == FData.end() ? std::vector<uint8_t>() : it->second;
}

void TClipboard::Open()
{
    // Only the outermost Open clears; a nested one keeps what was added since.
    if (FOpenCount++ == 0)
        Clear();
}

void TClipboard::Close()
{
    // A surplus Close leaves the count at 0.
    if (FOpenCount > 0)
        --FOpenCount;
}

int TClipboard::FormatCount() const
{
    if (CurrentDisplay().ClipboardIsForeign())
        return HasFormat(CF_UNICODETEXT) ? 1 : 0;
    return static_cast<int>(FData.size()) + (FHasText ? 1 : 0);
}

void TClipboard::Publish()
{
    CurrentDisplay().ClipboardChanged(FHasText ? &FText : nullptr);
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}
