/*
 * Converts colours between a TColor number, an identifier such as clRed, and a plain
 * red-green-blue value. One identifier table serves both directions of the name lookup, and the
 * text conversions try it before they fall back to a number. Negative colours stand for system
 * colours: their low byte indexes a fixed table, so the result does not follow the settings of the
 * desktop the program runs on.
 */
#include "platform/graphics/Colors.h"

#include <array>
#include <cstdint>

namespace {

// Red takes the lowest byte and blue the third, so Rgb(0, 120, 215) is 0x00D77800.
constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// The default desktop scheme; index 25 has no system colour.
constexpr std::array<TColor, 31> SystemColors = {
    Rgb(200, 200, 200), Rgb(0, 0, 0),       Rgb(153, 180, 209), Rgb(191, 205, 219),
    Rgb(240, 240, 240), Rgb(255, 255, 255), Rgb(100, 100, 100), Rgb(0, 0, 0),
    Rgb(0, 0, 0),       Rgb(0, 0, 0),       Rgb(180, 180, 180), Rgb(244, 247, 252),
    Rgb(171, 171, 171), Rgb(0, 120, 215),   Rgb(255, 255, 255), Rgb(240, 240, 240),
    Rgb(160, 160, 160), Rgb(109, 109, 109), Rgb(0, 0, 0),       Rgb(0, 0, 0),
    Rgb(255, 255, 255), Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),
    Rgb(255, 255, 225), Rgb(0, 0, 0),       Rgb(0, 102, 204),   Rgb(185, 209, 234),
    Rgb(215, 228, 242), Rgb(51, 153, 255),  Rgb(240, 240, 240),
};

// Both lookups search from the top, so if two identifiers shared a value, the first one listed
// would be the name written.
constexpr TColorIdent Idents[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};

}  // namespace

TColor GetSystemColor(int index) {
    // An index outside 0 to 30 answers black instead of reading past the table.
    if (index < 0 || index >= static_cast<int>(SystemColors.size())) return 0;
    return SystemColors[static_cast<size_t>(index)];
}

TColor ColorToRGB(TColor color) {
    // 0xFF000005 is negative as a TColor and selects entry 5, white. Other values pass through
    // unchanged, whatever their upper bits hold.
    if (color < 0) return GetSystemColor(color & 0xFF);
    return color;
}

std::span<const TColorIdent> ColorIdents() { return Idents; }

bool ColorToIdent(TColor color, String& ident) {
    for (const TColorIdent& entry : Idents) {
        if (entry.Value == color) {
            ident = entry.Name;
            return true;
        }
    }
    // ident is left as it was when the colour has no name.
    return false;
}

bool IdentToColor(StringView ident, TColor& color) {
    for (const TColorIdent& entry : Idents) {
        if (SameText(ident, entry.Name)) {
            color = entry.Value;
            return true;
        }
    }
    return false;
}

String ColorToString(TColor color) {
    String ident;
    if (ColorToIdent(color, ident)) return ident;
    // The unsigned cast lets a negative colour print as its 32-bit pattern, which StringToColor
    // accepts again because it allows values up to UINT32_MAX.
    return u"$" + IntToHex(static_cast<uint32_t>(color), 8);
}

TColor StringToColor(StringView text) {
    TColor color = 0;
    if (IdentToColor(text, color)) return color;
    // Hex forms cover the full 32 bits, so "$FF000005" names a system colour.
    int64_t value = 0;
    if (!TryStrToInt64(text, value) || value < INT32_MIN || value > UINT32_MAX)
        return StrToInt(text);  // raises the usual conversion error
    // Signed and unsigned spellings of the same 32 bits meet here: -1 and 4294967295 give the same
    // colour.
    return static_cast<TColor>(static_cast<uint32_t>(value));
}
