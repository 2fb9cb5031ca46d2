/*
 * Encodes text as strings of wide and narrow elements and fills one rectangle for each bar.
 * PrintDC turns the characters into '1' and '0' patterns through the code tables and hands them to
 * DrawElements, which moves one running position p along x, or along y when Vertical is set.
 * BarCodeLength computes its total from the same rounded element widths without drawing, so a
 * change to the framing or gaps in PrintDC needs the same change there. The size and unit fields
 * have to be set before either call, as KivPrintBarcode does.
 */
#include "output/KivBarCode.h"

#include <memory>

#include "output/KivDraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Numbers.h"

const char16_t Bar3of9Char[45] = u"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
const uint8_t Bar3of9Code[44] = {
    0x90, 0x30, 0xB0, 0x18, 0x98, 0x38, 0x12, 0x92, 0x32, 0x1A,  // 1 to 9, 0
    0x84, 0x24, 0xA4, 0x0C, 0x8C, 0x2C, 0x06, 0x86, 0x26, 0x0E,  // A to J
    0x81, 0x21, 0xA1, 0x09, 0x89, 0x29, 0x03, 0x83, 0x23, 0x0B,  // K to T
    0xC0, 0x60, 0xE0, 0x48, 0xC8, 0x68,                          // U to Z
    0x42, 0xC2, 0x62, 0x4A, 0x54, 0x51, 0x45, 0x15,              // - . blank * $ / + %
};
const char16_t Bar2of5Char[11] = u"0123456789";
const uint8_t Bar2of5Code[10] = {0x30, 0x88, 0x48, 0xC0, 0x28, 0xA0, 0x60, 0x18, 0x90, 0x50};

void TKivBarCode::Print(TCanvas* Canvas, int32_t x, int32_t y, const String& Str)
{
    PrintDC(Canvas->Handle(), Canvas->Brush()->Handle(), x, y, Str);
}

int32_t TKivBarCode::ToPixels(HDC Handle, int32_t w) const
{
    // Without WidthInInches_1000 the width is already in pixels. Otherwise it is in thousandths of
    // an inch: 20 at 600 pixels per inch gives 12. The resolution is that of the running
    // direction, so a vertical symbol uses y.
    if (!WidthInInches_1000)
        return w;
    TPoint resolution = KivGetResolution(Handle);
    return MulDiv(w, Vertical ? resolution.y : resolution.x, 1000);
}

int32_t TKivBarCode::NarrowPixels(HDC Handle) const { return ToPixels(Handle, NarrowWidth); }
int32_t TKivBarCode::WidePixels(HDC Handle) const { return ToPixels(Handle, WideWidth); }

void TKivBarCode::DrawElement(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, int32_t& p, int32_t w,
                              bool Bar) const
{
    if (Bar) {
        // FillRect leaves out the right and bottom edges, so a bar covers exactly w pixels and the
        // next element starts at p + w without overlap.
        RECT r = Vertical ? RECT{x, p, x + Width, p + w} : RECT{p, y, p + w, y + Height};
        FillRect(Handle, &r, BrushHandle);
    }
    // Spaces advance p as well; that is all a space does.
    p += w;
}

void TKivBarCode::DrawElements(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, int32_t& p,
                               StringView Pattern, int32_t Narrow, int32_t Wide) const
{
    // Each call starts with a bar again, so a pattern with an odd number of elements ends on a bar
    // and needs a separate space before the next one.
    bool bar = true;
    for (char16_t element : Pattern) {
        DrawElement(Handle, BrushHandle, x, y, p, element == u'1' ? Wide : Narrow, bar);
        bar = !bar;
    }
}

// --- Code 39 -------------------------------------------------------------------

String TKiv3of9BarCode::CharCode(char16_t c)
{
    for (int row = 0; row < 44; ++row) {
        if (Bar3of9Char[row] != c)
            continue;
        uint8_t code = Bar3of9Code[row];
        String elements;
        int wide = 0;
        // For '1' the byte 0x90 gives 10010000 with two wide elements, so the ninth becomes wide
        // and the result is 100100001.
        for (int bit = 7; bit >= 0; --bit) {
            bool isWide = (code >> bit) & 1;
            wide += isWide;
            elements += isWide ? u'1' : u'0';
        }
        elements += wide < 3 ? u'1' : u'0';
        return elements;
    }
    return String();
}

int32_t TKiv3of9BarCode::BarCodeLength(HDC Handle, const String& Code)
{
    int32_t narrow = NarrowPixels(Handle);
    int32_t wide = WidePixels(Handle);
    // A character has six narrow and three wide elements plus a narrow gap, and two more
    // characters stand for the asterisks. With widths 1 and 3, "AB" takes 4 * 16 = 64 pixels, the
    // gap behind the last asterisk included.
    return (static_cast<int32_t>(Code.size()) + 2) * (7 * narrow + 3 * wide);
}

void TKiv3of9BarCode::PrintDC(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, const String& Str)
{
    if (Str.empty())
        return;
    // The asterisks are the start and stop characters of Code 39. Its table has capitals only, so
    // a to z are raised first.
    String text = u"*";
    for (char16_t c : Str)
        text += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    text += u'*';

    int32_t narrow = NarrowPixels(Handle);
    int32_t wide = WidePixels(Handle);
    int32_t p = Vertical ? y : x;
    for (char16_t c : text) {
        String elements = CharCode(c);
        // A character without a row is left out together with its gap; the rest of the symbol is
        // still drawn.
        if (elements.empty())
            continue;
        DrawElements(Handle, BrushHandle, x, y, p, elements, narrow, wide);
        DrawElement(Handle, BrushHandle, x, y, p, narrow, false);  // gap between characters
    }
}

// --- Interleaved 2 of 5 -------------------------------------------------------------

int TKiv2of5BarCode::FindCode(char16_t key, const char16_t* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (table[i] == key)
            return i;
    return -1;
}

String TKiv2of5BarCode::GetBarString(char16_t first, char16_t second)
{
    int a = FindCode(first, Bar2of5Char, 10);
    int b = FindCode(second, Bar2of5Char, 10);
    if (a < 0 || b < 0)
        return String();
    String elements;
    // Both digits advance bit by bit together: '1' is 10001 and '2' is 01001, which interleave to
    // 1001000011.
    for (int bit = 7; bit >= 3; --bit) {
        elements += ((Bar2of5Code[a] >> bit) & 1) ? u'1' : u'0';
        elements += ((Bar2of5Code[b] >> bit) & 1) ? u'1' : u'0';
    }
    return elements;
}

int32_t TKiv2of5BarCode::BarCodeLength(HDC Handle, const String& Code)
{
    int32_t narrow = NarrowPixels(Handle);
    int32_t wide = WidePixels(Handle);
    int32_t n = static_cast<int32_t>(Code.size());
    // Digits are encoded in pairs, so an odd count is rounded up for the zero that PrintDC puts in
    // front.
    if (n % 2 != 0)
        ++n;
    // Start takes four narrow elements, stop one wide and two narrow, and each digit two wide and
    // three narrow. Three digits at widths 1 and 3 give 9 + 4 * 9 = 45 pixels.
    return wide + 6 * narrow + n * (2 * wide + 3 * narrow);
}

void TKiv2of5BarCode::PrintDC(HDC Handle, HBRUSH BrushHandle, int32_t x, int32_t y, const String& Str)
{
    if (Str.empty())
        return;
    // One character that is not a digit suppresses the whole symbol; this check runs before the
    // first bar so that no partial symbol appears.
    for (char16_t c : Str)
        if (FindCode(c, Bar2of5Char, 10) < 0)
            return;

    int32_t narrow = NarrowPixels(Handle);
    int32_t wide = WidePixels(Handle);
    int32_t p = Vertical ? y : x;
    DrawElements(Handle, BrushHandle, x, y, p, u"0000", narrow, wide);
    // "123" is drawn as "0123", which keeps the value and completes the pairs.
    String digits = Str.size() % 2 != 0 ? u"0" + Str : Str;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        DrawElements(Handle, BrushHandle, x, y, p, GetBarString(digits[i], digits[i + 1]), narrow, wide);
    DrawElements(Handle, BrushHandle, x, y, p, u"100", narrow, wide);
}

void KivPrintBarcode(HDC Handle, HBRUSH BrushHandle, bool ThreeOfNine, int32_t Left, int32_t Top, int32_t Width,
                     int32_t Height, int32_t NarrowWidth, int32_t WideWidth, bool Inches, bool Vertical,
                     const String& BarData)
{
    std::unique_ptr<TKivBarCode> painter;
    if (ThreeOfNine)
        painter = std::make_unique<TKiv3of9BarCode>();
    else
        painter = std::make_unique<TKiv2of5BarCode>();
    // Only one of Width and Height shapes the bars: Width when Vertical is set, Height otherwise.
    painter->Width = Width;
    painter->Height = Height;
    painter->NarrowWidth = NarrowWidth;
    painter->WideWidth = WideWidth;
    painter->WidthInInches_1000 = Inches;
    painter->Vertical = Vertical;
    painter->PrintDC(Handle, BrushHandle, Left, Top, BarData);
}
