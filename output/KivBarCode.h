// Bar-code painters: Code 39 and Interleaved 2 of 5 symbols drawn on a device
// context as filled rectangles, one per bar, with the encoding tables they use.
#pragma once

#include <cstdint>

#include "platform/classes/Object.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Strings.h"

class TCanvas;

// Code 39: the 44 characters and, in the same order, their element bytes.
// Bits 7 to 0 are the first eight elements (1 = wide); the ninth is wide when
// fewer than three of those are.
extern const char16_t Bar3of9Char[45];
extern const uint8_t Bar3of9Code[44];
// Interleaved 2 of 5: the ten digits and their five elements in bits 7 to 3.
extern const char16_t Bar2of5Char[11];
extern const uint8_t Bar2of5Code[10];

class TKivBarCode : public TObject {
public:
    TKivBarCode() = default;

    // Length of the symbol for Code along its running direction, in pixels of Handle.
    virtual int32_t BarCodeLength(HDC Handle, const String& Code) = 0;
    // Draws on the canvas's device context with the brush the canvas has selected.
    virtual void Print(TCanvas* Canvas, int32_t x, int32_t y, const String& Str);
    // Top-left corner of the symbol at (x, y); bars are filled with BrushHandle,
    // spaces are left as they are.
    virtual void PrintDC(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, const String& Str) = 0;

    int32_t NarrowWidth = 1;
    int32_t WideWidth = 3;
    bool Vertical = false;
    int32_t Height = 0;  // bar height of a horizontal symbol, device pixels
    int32_t Width = 0;   // bar length across a vertical symbol, device pixels
    bool WidthInInches_1000 = false;

protected:
    // The element widths in pixels of Handle.
    int32_t NarrowPixels(HDC Handle) const;
    int32_t WidePixels(HDC Handle) const;
    // Draws the elements of Pattern ('1' wide, '0' narrow) from position p,
    // alternating bar and space starting with a bar; p ends behind them.
    void DrawElements(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, int32_t& p, StringView Pattern,
                      int32_t Narrow, int32_t Wide) const;
    // One element at p; p advances by w.
    void DrawElement(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, int32_t& p, int32_t w, bool Bar) const;

private:
    int32_t ToPixels(HDC Handle, int32_t w) const;
};

class TKiv3of9BarCode : public TKivBarCode {
public:
    int32_t BarCodeLength(HDC Handle, const String& Code) override;
    void PrintDC(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, const String& Str) override;
    // Nine characters of '1' and '0', or empty for a character without a row.
    static String CharCode(char16_t c);
};

class TKiv2of5BarCode : public TKivBarCode {
public:
    int32_t BarCodeLength(HDC Handle, const String& Code) override;
    void PrintDC(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, const String& Str) override;
    // Position of key among the first count characters of table, or -1.
    static int FindCode(char16_t key, const char16_t* table, int count);
    // Ten elements of a digit pair (bar from the first, space from the second,
    // five times), or empty unless both are digits.
    static String GetBarString(char16_t first, char16_t second);
};

// One symbol in its box, Code 39 or Interleaved 2 of 5, with the element
// widths and units given: what the output canvas draws on a device and the
// page-file player draws from a bar-code record, so both look the same.
void KivPrintBarcode(HDC Handle, HBRUSH BrushHandle, bool ThreeOfNine, int32_t Left, int32_t Top, int32_t Width,
                     int32_t Height, int32_t NarrowWidth, int32_t WideWidth, bool Inches, bool Vertical,
                     const String& BarData);
