// The design-time library's own pictures, kept as plain data in place of
// bitmap resources: the designer buttons' glyphs ("VEKGLASSES", 24 by 24;
// "VEKLEFTALIGN", "VEKCENTERALIGN", "VEKRIGHTALIGN", "VEKPAGECENTER", 14 by
// 14) and a 24 by 24 palette icon for each component class, named by the
// class name in capitals. Each picture is rows of letters, one letter to a
// pixel, from a palette of the 16 standard colours; '.' is clear.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/classes/Object.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Exceptions.h"

// A picture asked for by a name the library does not hold.
KIV_DECLARE_EXCEPTION(EResNotFound, Exception);

struct TVekGlyph {
    const char16_t* Name;
    int Width;
    int Height;
    // Height rows, each Width letters long.
    std::span<const char* const> Rows;
};

struct TVekGlyphInk {
    char Letter;
    uint32_t Rgb;  // 0xRRGGBB
};

inline constexpr char VekGlyphClear = '.';

// Every picture the library holds.
std::span<const TVekGlyph> VekGlyphs();
// The 16 colours a picture may use besides the clear letter.
std::span<const TVekGlyphInk> VekGlyphPalette();
// The picture of that name (without regard to case), or null.
const TVekGlyph* VekFindGlyph(StringView Name);
// The name a class's palette icon goes by: its class name in capitals.
String VekPaletteIconName(TClass Class);

// The picture as a bitmap, clear pixels painted in Background (buttons draw
// their glyphs opaque). Raises EInvalidGraphic for a letter outside the
// palette or a row of the wrong length.
std::unique_ptr<TBitmap> VekGlyphBitmap(const TVekGlyph& Glyph, TColor Background);
// The named picture as a bitmap, as a bitmap resource is loaded by name;
// EResNotFound when the library holds no picture of that name.
std::unique_ptr<TBitmap> VekLoadGlyph(StringView Name, TColor Background);
