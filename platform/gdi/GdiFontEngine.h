// Which engine measures text: FreeType with the matched face (the default),
// or the fixed-metric engine that gives the same numbers on every machine.
//
// Face matching (both engines draw with the matched face): Arial, Helvetica,
// MS Sans Serif, Microsoft Sans Serif, MS Shell Dlg, Tahoma, Verdana, System and
// an empty name use Liberation Sans; Times New Roman, Times and MS Serif use
// Liberation Serif; Courier New and Courier use Liberation Mono; any other name
// goes to fontconfig as it stands (an unknown one gets fontconfig's default).
// Weight 600 and above asks for bold, lfItalic for italic; a face that lacks
// them is emboldened or slanted.
//
// Font size: the logical lfHeight is taken to device pixels with the DC's
// vertical mapping scale; negative = character height (em), positive = cell
// height, 0 = a character height of 12 device pixels. Advances are rounded to
// whole device pixels per character. Extents come back in logical units
// through the horizontal mapping scale, rounded to the nearest. Raster DCs
// draw glyphs at those rounded advances; printer DCs draw them at the font's
// own advances, each run ending within a pixel of the rounded layout.
//
// Fixed-metric rules, E = character height and C = cell height, both in device
// pixels, MulDiv rounding halves away from zero:
//   lfHeight < 0: E = -lfHeight,            C = E + MulDiv(E, 1, 4)
//   lfHeight > 0: C = lfHeight,             E = MulDiv(C, 4, 5)
//   lfHeight = 0: E = 12,                    C = 15
//   tmHeight = C, tmDescent = MulDiv(C, 1, 5), tmAscent = C - tmDescent,
//   tmInternalLeading = C - E, tmExternalLeading = 0, tmOverhang = 0,
//   every UTF-16 unit advances A = max(1, MulDiv(E, 1, 2)) (|lfWidth| when that
//   is not 0), whatever the face, weight or style; on a DC whose horizontal
//   and vertical scales differ, A is multiplied by their ratio and rounded;
//   tmAveCharWidth = tmMaxCharWidth = A, tmWeight = lfWeight (400 when 0),
//   tmItalic/tmUnderlined/tmStruckOut/tmCharSet from the logical font,
//   tmPitchAndFamily = (lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE,
//   plus TMPF_FIXED_PITCH unless FIXED_PITCH was asked for,
//   tmFirstChar 32, tmLastChar 0xFFFC, tmDefaultChar 31, tmBreakChar 32,
//   tmDigitizedAspectX/Y = the DC's LOGPIXELSX/Y.
// Example: lfHeight -20 on a 1:1 DC gives tmHeight 25, tmAscent 20,
// tmDescent 5, internal leading 5, and "abc" is 30 pixels wide.
#pragma once

void GdiUseFixedMetrics(bool on);
bool GdiFixedMetricsInUse();

// Switches the fixed-metric engine on (or off) for a scope and puts the
// previous choice back at its end.
class GdiFixedMetricsScope {
public:
    explicit GdiFixedMetricsScope(bool on = true);
    ~GdiFixedMetricsScope();
    GdiFixedMetricsScope(const GdiFixedMetricsScope&) = delete;
    GdiFixedMetricsScope& operator=(const GdiFixedMetricsScope&) = delete;

private:
    bool FPrevious;
};
