/*
 * Checks how colours resolve, print and parse, mostly through tables of value pairs, so covering
 * another colour usually takes one more row.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"

namespace {

TEST(Colors, ColorToRGBResolvesSystemColoursOnly) {
    // Indexes 25 and 200 under clSystemColor have to give 0 instead of failing, while clNone and
    // clDefault come back unchanged.
    const struct {
        TColor In;
        TColor Out;
    } cases[] = {
        {clRed, 0x0000FF},        {clBtnFace, 0xF0F0F0}, {clWindow, 0xFFFFFF}, {clWindowText, 0x000000},
        {clHighlight, 0xD77800},  {clInfoBk, 0xE1FFFF},  {clNone, clNone},     {clDefault, clDefault},
        {clSystemColor | 25, 0},  {clSystemColor | 200, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.In), c.Out) << std::hex << c.In;
}

TEST(Colors, TextFormsGoBothWays) {
    const struct {
        TColor Color;
        const char16_t* Text;
    } cases[] = {
        {clRed, u"clRed"},
        {clBtnFace, u"clBtnFace"},
        {clLtGray, u"clSilver"},  // the first name of a value wins
        {clNone, u"clNone"},
        {0x123456, u"$00123456"},
        {static_cast<TColor>(0xFF0000FFu), u"$FF0000FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToString(c.Color), c.Text);
        EXPECT_EQ(StringToColor(c.Text), c.Color);
    }
    // The round trip compares values, not names, because two names can share a value: clLtGray
    // prints as clSilver.
    for (const TColorIdent& ident : ColorIdents()) EXPECT_EQ(StringToColor(ColorToString(ident.Value)), ident.Value);
}

TEST(Colors, StringToColorTakesNamesInAnyCaseAndNumbers) {
    EXPECT_EQ(StringToColor(u"CLWINDOW"), clWindow);
    EXPECT_EQ(StringToColor(u"255"), clRed);
    EXPECT_EQ(StringToColor(u"$FF00000F"), clBtnFace);
    // This is 0xFF00000F read as a signed 32-bit number: 4278190095 - 4294967296 = -16777201.
    EXPECT_EQ(StringToColor(u"-16777201"), clBtnFace);
    TColor color = 7;
    // A failed lookup must leave the caller's variable as it was.
    EXPECT_FALSE(IdentToColor(u"clPink", color));
    EXPECT_EQ(color, 7);
    // $1FFFFFFFF needs 33 bits, so it has to be refused, not cut down to 32.
    for (const char16_t* bad : {u"clPink", u"", u"$1FFFFFFFF", u"12x"}) EXPECT_THROW(StringToColor(bad), EConvertError) << StringToUtf8(bad);
}

}  // namespace
