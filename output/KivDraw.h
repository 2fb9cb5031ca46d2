// Drawing helpers that work straight on a device context: check-box marks,
// shading, shapes, pictures and justified text, mapping and device queries,
// and the small string, stream and temporary-file helpers around them.
// The output canvas and the page-file player both draw through these, so a
// page recorded and played looks exactly like one drawn directly: every
// routine depends only on the device context and its arguments.
#pragma once

#include <cstdint>

#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

class TComponent;
class TGraphic;
class TMetafile;

// Stored as ordinals in page files, so a value read from a file may lie
// outside each list; every routine here has a defined answer for such values.
enum TKivShadePercent : int { spNone, spVeryDark, spDark, spMedDark, spMedium, spMedLight, spLight };
enum TKivCheckStyle : int { kcsCross, kcsCheck };
enum TKivDrawType : int { dtArc, dtChord, dtPie };
enum TKivPolyType : int { ptPolygon, ptPolyLine };

#pragma pack(push, 1)
struct TKivPlaceMetaBox {
    int16_t Left = 0;
    int16_t Top = 0;
    int16_t Right = 0;
    int16_t Bottom = 0;
};

// The header in front of a placeable Windows metafile.
struct TKivPlaceMetaHeader {
    int32_t Key = 0;
    int16_t Hmf = 0;
    TKivPlaceMetaBox BBox;
    uint16_t Inch = 0;
    int32_t Reserved = 0;
    uint16_t CheckSum = 0;
};
#pragma pack(pop)
static_assert(sizeof(TKivPlaceMetaHeader) == 22);

constexpr int32_t KivPlaceHeadKey = static_cast<int32_t>(0x9AC6CDD7u);

// --- Drawing ---------------------------------------------------------------------
// Rect is taken with both edges inside. The pen is made and deleted here; the
// drawing mode is left at copy-pen and the current position at the mark's end.
void KivDrawCheckBox(HDC DC, const TRect& Rect, TKivCheckStyle CheckStyle, TColor Color, int Thickness);
// Fills Rect (right and bottom outside) with the shade's 8 by 8 pattern: set
// pixels in the background colour, clear ones in the text colour. Leaves the
// background mode transparent; spNone touches nothing.
void KivShadeRect(HDC DC, const TRect& Rect, TKivShadePercent Shade);
// Bounding box, start point, end point.
void KivDrawShapeType(HDC DC, TKivDrawType dt, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
void KivPolyDrawType(HDC DC, TKivPolyType pt, const TPoint* Points, int Count);
// A metafile is stretched; any other picture goes through the any-format image.
// The device context's state is the same afterwards.
void KivDrawBitMap(HDC DC, int X, int Y, TGraphic* Graphic);
void KivStretchDrawBitMap(HDC DC, const TRect& Rect, TGraphic* Graphic);
void KivDrawMetaFile(HDC DC, const TRect& Rect, TMetafile* Metafile);

// One line of text at (x, y): spread over Rect's width when it has interior
// blanks and does not end a paragraph, otherwise placed by the context's
// horizontal alignment and kept inside FullRect. Centred text is drawn from
// its left end, and the context is left with left alignment.
void KivTextJustify(HDC DC, const TRect& Rect, int x, int y, const String& Text, bool EndParagraph,
                    const TRect& FullRect);
// Draws Text character by character so that it fills Width, the extra space
// going to the blanks; from the end backwards under right alignment.
void KivSetTextJustify(HDC DC, int x, int y, const String& Text, int Width);

// --- Mapping and scaling ----------------------------------------------------------
// Anisotropic mapping of Logical units onto Device units times the percentages.
void KivScale(HDC DC, int LogicalX, int LogicalY, int DeviceX, int DeviceY, int PercentX, int PercentY);
// The viewport origin at (X, Y) given at FromX by FromY pixels per inch.
void KivSetOrigin(HDC DC, int FromX, int FromY, int X, int Y);
// Rect (both edges inside) at FromX by FromY pixels per inch, at the
// context's resolution times the percentages.
TRect KivScaleRect(HDC DC, int FromX, int FromY, const TRect& Rect, int PercentX, int PercentY);

// --- Device queries ----------------------------------------------------------------
TRect KivGetPrintableArea(HDC DC);
TPoint KivGetPhysicalSize(HDC DC);
TPoint KivGetResolution(HDC DC);
TPoint KivGetPhysicalOffset(HDC DC);
TPoint KivGetPrintableSize(HDC DC);
// A raster display, and every technology value with its lowest bit set.
bool KivIsScreen(HDC DC);
int KivGetObject(HGDIOBJ Handle, int Size, void* Buffer);

// --- Other helpers -------------------------------------------------------------------
bool KivIsAncestor(const TComponent* Component);
// Reads the first 22 bytes from position 0; the stream stays behind them.
bool KivIsPlaceableMetaFile(TStream& Stream);
// Sets the key, clears the handle and reserved field and computes the checksum;
// the box and the units per inch are the caller's.
void KivFillPlaceHead(TKivPlaceMetaHeader& Header);
// S's own zero-terminated characters, unshared.
char16_t* KivStrToPChar(String& S);
// A new empty file "<temporary folder><Prefix>XXXXXX" (mode 0600); the caller deletes it.
String KivGetTempFile(StringView Prefix);
bool KivIsPCharEqual(const void* A, const void* B, int Len);
// Empty or blanks only.
bool KivEmpty(StringView S);
String KivRightTrim(StringView S);
String KivIntToStr(int32_t Value);
