// The rich-edit control's engine without a window: it holds a document,
// lays it out in twips against a target device's fonts, and measures or
// draws character ranges the way EM_FORMATRANGE does. Fonts and character
// widths made for layout are kept in a format cache until it is cleared.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/textctl/RichEditTypes.h"
#include "platform/textctl/RtfDocument.h"
#include "platform/textctl/RtfReader.h"

class TRichTextEngine {
public:
    TRichTextEngine();
    ~TRichTextEngine();
    TRichTextEngine(const TRichTextEngine&) = delete;
    TRichTextEngine& operator=(const TRichTextEngine&) = delete;

    const TRtfDocument& Document() const { return FDocument; }
    // For editing the paragraphs in place (the edit's string list).
    TRtfDocument& MutableDocument() { return FDocument; }
    // Rich text or plain text, as ReadRichText decides; the old text goes first.
    // On ERtfError the text is left empty.
    void Load(const void* data, size_t size);
    void LoadPlainText(StringView text);
    void Clear();

    // What text that sets no format of its own is shown in; every attribute is taken.
    const TRtfCharFormat& DefaultFormat() const { return FDefault; }
    void SetDefaultFormat(const TRtfCharFormat& format);

    // EM_GETTEXTLENGTHEX: characters and paragraph marks; with GTL_USECRLF a
    // mark counts two.
    int TextLength(DWORD flags = GTL_PRECISE) const;

    // EM_FORMATRANGE: lays out the characters of range.chrg into range.rc,
    // measuring on hdcTarget (hdc when that is 0), and draws them on hdc when
    // render is set. Lines go into rc from its top while they fit; the first
    // line always goes, even when it is taller. Answers the first position
    // that was not laid out and writes the bottom of what was into rc.bottom.
    int FormatRange(FORMATRANGE& range, bool render);
    void ClearFormatCache();
    // Fonts the cache holds now (tests watch it empty).
    int CachedFontCount() const { return static_cast<int>(FFonts.size()); }

private:
    struct TFontKey {
        String Face;
        int SizeHalfPoints = 0;
        bool Bold = false;
        bool Italic = false;
        bool Underline = false;
        bool StrikeOut = false;
        int Dpi = 0;
        auto Tie() const { return std::tie(Face, SizeHalfPoints, Bold, Italic, Underline, StrikeOut, Dpi); }
        bool operator<(const TFontKey& other) const { return Tie() < other.Tie(); }
    };
    struct TCachedFont {
        HFONT Font = nullptr;
        bool Measured = false;
        int Ascent = 0;
        int Descent = 0;
        std::unordered_map<WideChar, int> Widths;
    };
    struct TLine;
    struct TPlacement;

    TCachedFont& FontFor(const TRtfCharFormat& format, int dpi);
    // Metrics and the widths of text's characters, into the font's cache.
    void Measure(TCachedFont& font, HDC target, StringView text);
    int Advance(TCachedFont& font, HDC target, WideChar c);
    void Draw(HDC dc, const FORMATRANGE& range, const std::vector<TPlacement>& placements, int dpiX);

    TRtfDocument FDocument;
    TRtfCharFormat FDefault;
    std::map<TFontKey, TCachedFont> FFonts;
};
