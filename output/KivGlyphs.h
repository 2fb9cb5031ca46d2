// The viewer's tool-bar pictures made into bitmaps and handed to its speed
// buttons.
#pragma once

#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "resources/ViewerGlyphs.h"

class TSpeedButton;

// The picture as a bitmap. Speed buttons draw their glyph opaque, so clear
// pixels are painted in Background. Raises EInvalidGraphic for a letter the
// palette does not hold or a row of the wrong length.
std::unique_ptr<TBitmap> KivGlyphBitmap(const TViewerGlyph& Glyph, TColor Background);

// Gives Button the picture of Kind, its clear pixels in the button's colour.
void KivAssignGlyph(TSpeedButton* Button, TViewerGlyphKind Kind);
