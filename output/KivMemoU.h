// Plain multi-line text laid out for printing: wrapped to a width through the
// hidden word-wrapping memo, blank lines suppressed on request, lines split at
// tabs onto half-inch stops, and a range of the lines printed through the
// output canvas left, centred, right or justified. The unit also owns the
// hidden form and memo that the library measures text with.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

class TForm;
class TWordWrapMemo;
class TKivCanvas;

enum TKivMemoAlignment : int { maLeft, maCenter, maRight, maJustify };

// One tab-separated part of a line.
class TKivTabStringPos : public TObject {
public:
    int32_t Pos = 0;    // from the line's left edge, in pixels
    String Text;        // without the tab
    int32_t Width = 0;  // of Text, in pixels
};

class TKivMemo : public TObject {
public:
    TKivMemo();
    ~TKivMemo() override;

    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
    TFont* Font() const { return FFont.get(); }
    // Copies Value's attributes.
    virtual void SetFont(TFont* Value);
    int32_t Width() const { return FWidth; }
    void SetWidth(int32_t Value) { FWidth = Value; }
    int32_t WrapHeightPercent() const { return FWrapHeightPercent; }
    void SetWrapHeightPercent(int32_t Value) { FWrapHeightPercent = Value; }
    // False: only the first wrapped line counts.
    bool WrapText() const { return FWrapText; }
    void SetWrapText(bool Value) { FWrapText = Value; }
    bool JustifyLastLine() const { return FJustifyLastLine; }
    void SetJustifyLastLine(bool Value) { FJustifyLastLine = Value; }
    // The wrapped lines after suppression.
    TStrings* MemoStrings() const { return FMemoStrings.get(); }
    int32_t MemoLines() const { return FMemoLines; }
    void SetMemoLines(int32_t Value) { FMemoLines = Value; }
    TMemoryStream* MemoStream() const { return FMemoStream.get(); }
    // Empties MemoStream and copies all of Value into it, from its first byte.
    void SetMemoStream(TStream* Value);
    TKivMemoAlignment MemoAlignment() const { return FMemoAlignment; }
    void SetMemoAlignment(TKivMemoAlignment Value) { FMemoAlignment = Value; }
    int32_t LineHeight() const { return FLineHeight; }
    void SetLineHeight(int32_t Value) { FLineHeight = Value; }
    // The parts of the line ParseString split last.
    const std::vector<std::unique_ptr<TKivTabStringPos>>& Parts() const { return FParts; }
    // First line to print; below 0 means line 0.
    int32_t RangeBegin() const { return FRangeBegin; }
    void SetRangeBegin(int32_t Value) { FRangeBegin = Value; }
    // Last line to print; below 0 or past the end means the last line.
    int32_t RangeEnd() const { return FRangeEnd; }
    void SetRangeEnd(int32_t Value) { FRangeEnd = Value; }
    // Each part goes out as plain text at its position.
    bool TextDriverCompatibility() const { return FTextDriverCompatibility; }
    void SetTextDriverCompatibility(bool Value) { FTextDriverCompatibility = Value; }
    // Drops every empty line.
    bool SuppressBlankLines() const { return FSuppressBlankLines; }
    void SetSuppressBlankLines(bool Value) { FSuppressBlankLines = Value; }
    // Drops the empty lines at the start and at the end.
    bool SuppressWhiteSpace() const { return FSuppressWhiteSpace; }
    void SetSuppressWhiteSpace(bool Value) { FSuppressWhiteSpace = Value; }
    // Height of the line range in pixels.
    int32_t PrintHeight() const { return GetPrintHeight(); }
    // For justified text: the indices of the lines that end a paragraph.
    const std::vector<int32_t>& CarriageReturnList() const { return FCarriageReturnList; }
    // Pixel length of the line ParseString split last.
    int32_t TextLen() const { return FTextLen; }

    // Lays the text out: MemoStrings, MemoLines, LineHeight and the paragraph ends.
    void UpdateMemo();
    void FindCarriageReturns();
    // Lays out, then prints the line range with its first line at (x, y).
    void Print(TKivCanvas* KivCanvas, int x, int y);
    // Prints one line, the one with index Spot, into Rect.
    void PrintLine(TKivCanvas* KivCanvas, const String& Text, const TRect& Rect, int Spot);
    // Splits one line into Parts on the half-inch tab stops.
    void ParseString(const String& S);
    void ClearParts();
    int32_t GetPrintHeight() const;

private:
    // The stream's text as the string-list loader reads it.
    String DecodedText() const;
    // Index a lost a line: the paragraph ends from there on move up one.
    void AdjustCarriageReturns(int32_t a);
    // Pixel width of Text in the hidden form's canvas font.
    int TextWidth(const String& Text) const;

    int32_t FPixelsPerInch;
    std::unique_ptr<TFont> FFont;
    int32_t FWidth;
    int32_t FWrapHeightPercent = 100;
    bool FWrapText = true;
    bool FJustifyLastLine = false;
    std::vector<int32_t> FCarriageReturnList;
    std::unique_ptr<TStringList> FMemoStrings;
    int32_t FMemoLines = 0;
    std::unique_ptr<TMemoryStream> FMemoStream;
    TKivMemoAlignment FMemoAlignment = maLeft;
    int32_t FLineHeight = 10;
    std::vector<std::unique_ptr<TKivTabStringPos>> FParts;
    int32_t FRangeBegin = -1;
    int32_t FRangeEnd = -1;
    int32_t FTextLen = 0;
    bool FTextDriverCompatibility = false;
    bool FSuppressBlankLines = false;
    bool FSuppressWhiteSpace = false;
};

// The hidden form "KIV_Invisible_Form" (1000 by 1000 pixels) whose canvas
// measures text, and the borderless hidden word-wrapping memo on it. Both
// exist between KivMemoStartup and KivMemoShutdown.
extern TForm* GForm;
extern TWordWrapMemo* GMemo;

// Makes GForm and GMemo; again does nothing while they exist.
void KivMemoStartup();
// Frees GMemo, then GForm.
void KivMemoShutdown();
