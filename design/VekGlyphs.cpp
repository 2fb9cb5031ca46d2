/*
 * Looks up pictures held as rows of letters and paints them into bitmaps pixel by pixel.
 * VekLoadGlyph joins the two steps, and the caller owns the bitmap it returns. An unknown name
 * raises EResNotFound, while malformed rows or letters raise EInvalidGraphic.
 */
#include "design/VekGlyphs.h"

#include <cstring>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/rtl/Strings.h"

namespace {

// The 16 standard colours: '#' black, 'm' maroon, 'g' green, 'o' olive,
// 'n' navy, 'p' purple, 't' teal, 's' silver, 'G' grey, 'r' red, 'l' lime,
// 'y' yellow, 'b' blue, 'f' fuchsia, 'a' aqua, 'w' white.
constexpr TVekGlyphInk Palette[] = {
    {'#', 0x000000}, {'m', 0x800000}, {'g', 0x008000}, {'o', 0x808000}, {'n', 0x000080}, {'p', 0x800080},
    {'t', 0x008080}, {'s', 0xC0C0C0}, {'G', 0x808080}, {'r', 0xFF0000}, {'l', 0x00FF00}, {'y', 0xFFFF00},
    {'b', 0x0000FF}, {'f', 0xFF00FF}, {'a', 0x00FFFF}, {'w', 0xFFFFFF},
};

TColor InkColor(char letter)
{
    // Rgb keeps red in the high byte but TColor keeps it in the low one, so the bytes are taken
    // apart: maroon 0x800000 becomes 0x000080.
    for (const TVekGlyphInk& ink : Palette)
        if (ink.Letter == letter)
            return static_cast<TColor>(RGB(static_cast<BYTE>(ink.Rgb >> 16), static_cast<BYTE>(ink.Rgb >> 8),
                                           static_cast<BYTE>(ink.Rgb)));
    throw EInvalidGraphic(u"Unknown glyph colour");
}

}  // namespace

std::span<const TVekGlyphInk> VekGlyphPalette() { return Palette; }

const TVekGlyph* VekFindGlyph(StringView Name)
{
    for (const TVekGlyph& glyph : VekGlyphs())
        if (SameText(glyph.Name, Name))
            return &glyph;
    return nullptr;
}

// A null class gives an empty name.
String VekPaletteIconName(TClass Class) { return Class ? UpperCase(Class->ClassName()) : String(); }

std::unique_ptr<TBitmap> VekGlyphBitmap(const TVekGlyph& Glyph, TColor Background)
{
    // The row count is checked before any row is read, so the loop cannot index past the span.
    if (Glyph.Width <= 0 || Glyph.Height <= 0 || Glyph.Rows.size() != static_cast<size_t>(Glyph.Height))
        throw EInvalidGraphic(u"Glyph rows do not match its size");
    // Resolves a system colour to its actual RGB value once, before the pixels are set.
    const TColor clear = ColorToRGB(Background);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(Glyph.Width, Glyph.Height);
    TCanvas* canvas = bitmap->Canvas();
    for (int y = 0; y < Glyph.Height; ++y) {
        const char* row = Glyph.Rows[y];
        // Checked row by row, so a bad later row throws after earlier ones were painted; the
        // unique_ptr then frees the bitmap.
        if (!row || std::strlen(row) != static_cast<size_t>(Glyph.Width))
            throw EInvalidGraphic(u"Glyph rows do not match its size");
        for (int x = 0; x < Glyph.Width; ++x)
            canvas->SetPixels(x, y, row[x] == VekGlyphClear ? clear : InkColor(row[x]));
    }
    return bitmap;
}

std::unique_ptr<TBitmap> VekLoadGlyph(StringView Name, TColor Background)
{
    const TVekGlyph* glyph = VekFindGlyph(Name);
    if (!glyph)
        throw EResNotFound(u"Resource " + String(Name) + u" not found");
    return VekGlyphBitmap(*glyph, Background);
}
