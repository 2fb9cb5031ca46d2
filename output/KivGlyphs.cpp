/*
 * Turns a glyph stored as rows of letters into a bitmap, one letter to a pixel, and hands it to a
 * speed button. Letters are looked up while the pixels are painted, so a bad row or letter may
 * turn up half way; the exception then frees the unfinished bitmap and the button's glyph is not
 * touched.
 */
#include "output/KivGlyphs.h"

#include <cstring>

#include "platform/controls/Buttons.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsErrors.h"

namespace {

TColor InkColor(char letter)
{
    // Rgb holds red in its high byte: 0xFF8000 gives red 255, green 128, blue 0.
    for (const TViewerGlyphInk& ink : ViewerGlyphPalette())
        if (ink.Letter == letter)
            return static_cast<TColor>(RGB(static_cast<BYTE>(ink.Rgb >> 16), static_cast<BYTE>(ink.Rgb >> 8),
                                           static_cast<BYTE>(ink.Rgb)));
    throw EInvalidGraphic(u"Unknown glyph colour");
}

}  // namespace

std::unique_ptr<TBitmap> KivGlyphBitmap(const TViewerGlyph& Glyph, TColor Background)
{
    if (Glyph.Width <= 0 || Glyph.Height <= 0 || Glyph.Rows.size() != static_cast<size_t>(Glyph.Height))
        throw EInvalidGraphic(u"Glyph rows do not match its size");
    // Background may be a system colour, so it is resolved to plain RGB once, before the loop.
    const TColor clear = ColorToRGB(Background);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(Glyph.Width, Glyph.Height);
    TCanvas* canvas = bitmap->Canvas();
    for (int y = 0; y < Glyph.Height; ++y) {
        const char* row = Glyph.Rows[y];
        if (!row || std::strlen(row) != static_cast<size_t>(Glyph.Width))
            throw EInvalidGraphic(u"Glyph rows do not match its size");
        for (int x = 0; x < Glyph.Width; ++x)
            canvas->SetPixels(x, y, row[x] == ViewerGlyphClear ? clear : InkColor(row[x]));
    }
    return bitmap;
}

void KivAssignGlyph(TSpeedButton* Button, TViewerGlyphKind Kind)
{
    const std::unique_ptr<TBitmap> bitmap = KivGlyphBitmap(ViewerGlyph(Kind), Button->Color());
    Button->SetGlyph(bitmap.get());
}
