/*
 * Drawing helpers that work on a bare device context: check marks, shades, shapes, pictures and
 * justified text, followed by mapping, device queries and small metafile and string helpers.
 * Pictures go through PaintOnCanvas, which brackets a temporary canvas with a saved DC state;
 * metafiles are played directly and other graphics pass through DrawAsImage. For text,
 * KivTextJustify decides the span of a line and KivSetTextJustify places its characters and
 * spreads the spare width over the blanks. Fonts, colours and text alignment are taken from the
 * DC, so callers set them first.
 */
#include "output/KivDraw.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DecodedGraphic.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/WicImage.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TempFile.h"

namespace {

// Rows top first; the pixels are the low byte, leftmost pixel in the highest bit.
using TShadeRows = std::array<uint16_t, 8>;
// Indexed by Shade - spVeryDark, so the rows must stay in the order of the enumeration. A clear
// bit takes the DC's text colour and a set bit its background colour; fewer clear bits make a
// lighter shade.
const TShadeRows ShadePatterns[] = {
    {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA},  // spVeryDark
    {0x55, 0xBB, 0x66, 0xDD, 0x55, 0xBB, 0x66, 0xDD},  // spDark
    {0xBB, 0xEE, 0x77, 0xDD, 0xBB, 0xEE, 0x77, 0xDD},  // spMedDark
    {0xFB, 0xF7, 0xBE, 0xDF, 0xFB, 0x7D, 0xEF, 0xBF},  // spMedium
    {0xFF, 0xFF, 0xBB, 0xFF, 0xFF, 0xFF, 0xDD, 0xFF},  // spMedLight
    {0xFF, 0xBF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF},  // spLight
};

int TextWidth(HDC dc, const char16_t* text, size_t count) {
    if (count == 0) return 0;
    SIZE size;
    GetTextExtentPoint32W(dc, text, static_cast<int>(count), &size);
    return size.cx;
}

// Blanks between the first and the last non-blank; negative for blanks only.
int InteriorBlanks(const String& text) {
    // " a b " has three blanks, one leading and one trailing, which leaves 1. Three blanks alone
    // are counted as both leading and trailing and give 3 - 3 - 3 = -3; callers treat that as no
    // gaps.
    int blanks = 0;
    for (char16_t c : text)
        if (c == u' ') ++blanks;
    size_t first = text.find_first_not_of(u' ');
    size_t leading = first == String::npos ? text.size() : first;
    size_t last = text.find_last_not_of(u' ');
    size_t trailing = last == String::npos ? text.size() : text.size() - 1 - last;
    return blanks - static_cast<int>(leading) - static_cast<int>(trailing);
}

// Saves the DC and draws on it through a canvas; the canvas lets go of the DC
// (deleting its own objects) before the saved state comes back.
template <typename Paint>
void PaintOnCanvas(HDC dc, Paint paint) {
    const int saved = SaveDC(dc);
    try {
        TCanvas canvas;
        canvas.SetHandle(dc);
        paint(canvas);
        canvas.SetHandle(nullptr);
    } catch (...) {
        // Unwinding has already destroyed the canvas when this handler runs, so the order is the
        // same as on the normal path.
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

// Any picture that is not a metafile is drawn as the any-format image
// draws it. Bitmaps and the decoded picture kinds draw their pixels just as
// that image would, so they draw themselves; only another kind of picture
// goes through its bytes (a full copy of the picture on the way).
void DrawAsImage(TCanvas& canvas, const TRect& rect, TGraphic* graphic) {
    if (graphic->Is<TBitmap>() || graphic->Is<TDecodedGraphic>()) {
        canvas.StretchDraw(rect, graphic);
        return;
    }
    TMemoryStream bytes;
    graphic->SaveToStream(bytes);
    // Saving leaves the position at the end; the image has to read from the start.
    bytes.SetPosition(0);
    TWICImage image;
    image.LoadFromStream(bytes);
    canvas.StretchDraw(rect, &image);
}

}  // namespace

void KivDrawCheckBox(HDC DC, const TRect& Rect, TKivCheckStyle CheckStyle, TColor Color, int Thickness) {
    // The edges of Rect count as inside, hence the added 1.
    const int w = Rect.right - Rect.left + 1;
    const int h = Rect.bottom - Rect.top + 1;
    auto atLeastTwo = [](int v) { return v < 2 ? 2 : v; };
    // Insets are a tenth of the box and g is a fifth, with a minimum of 2 so that a tiny box still
    // keeps a margin. A box 100 wide and high gives dx = dy = 10 and g = 20.
    const int dx = atLeastTwo(w * 10 / 100);
    const int dy = atLeastTwo(h * 10 / 100);
    const int g = atLeastTwo(w * 20 / 100);

    HPEN pen = CreatePen(PS_SOLID, Thickness, static_cast<COLORREF>(ColorToRGB(Color)));
    HGDIOBJ previous = SelectObject(DC, pen);
    SetROP2(DC, R2_COPYPEN);
    if (CheckStyle == kcsCheck) {
        // In a box of 100 by 100 at the origin the long stroke runs from (80, 10) down to (50,
        // 90), and the short one goes on from there up to (30, 50).
        MoveToEx(DC, Rect.left + w - g, Rect.top + dy, nullptr);
        LineTo(DC, Rect.left + dx + 2 * g, Rect.top + h - dy);
        LineTo(DC, Rect.left + dx + g, Rect.top + h / 2);
    } else {
        MoveToEx(DC, Rect.left + dx, Rect.top + dy, nullptr);
        LineTo(DC, Rect.left + w - dx, Rect.top + h - dy);
        MoveToEx(DC, Rect.left + w - dx, Rect.top + dy, nullptr);
        LineTo(DC, Rect.left + dx, Rect.top + h - dy);
    }
    // The pen must be out of the DC before it can be deleted.
    if (previous) SelectObject(DC, previous);
    DeleteObject(pen);
}

void KivShadeRect(HDC DC, const TRect& Rect, TKivShadePercent Shade) {
    if (Shade == spNone) return;
    // A value outside the named shades is drawn as spMedium instead of indexing past the table.
    const TShadeRows& rows = Shade >= spVeryDark && Shade <= spLight ? ShadePatterns[Shade - spVeryDark]
                                                                     : ShadePatterns[spMedium - spVeryDark];
    // Each row takes two bytes, pixels first: the one-bit row padding.
    uint8_t bits[16] = {};
    for (size_t i = 0; i < rows.size(); ++i) {
        // CreateBitmap expects each row padded to 16 bits, so the eight pixels fill the first byte
        // and the second is only padding.
        bits[2 * i] = static_cast<uint8_t>(rows[i] & 0xFF);
        bits[2 * i + 1] = static_cast<uint8_t>(rows[i] >> 8);
    }
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(bitmap);
    SetBkMode(DC, TRANSPARENT);
    if (brush) FillRect(DC, &Rect, brush);
    // The brush does not own the bitmap, so each is deleted by itself.
    DeleteObject(brush);
    DeleteObject(bitmap);
}

void KivDrawShapeType(HDC DC, TKivDrawType dt, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    switch (dt) {
        // The first two points span the bounding box of the ellipse; the last two fix the radial
        // lines where the curve starts and ends.
        case dtArc: Arc(DC, X1, Y1, X2, Y2, X3, Y3, X4, Y4); break;
        case dtChord: Chord(DC, X1, Y1, X2, Y2, X3, Y3, X4, Y4); break;
        case dtPie: Pie(DC, X1, Y1, X2, Y2, X3, Y3, X4, Y4); break;
        default: break;
    }
}

void KivPolyDrawType(HDC DC, TKivPolyType pt, const TPoint* Points, int Count) {
    // Polygon closes the figure and fills it with the current brush, while Polyline leaves it open
    // and unfilled. Other types draw nothing.
    if (pt == ptPolygon)
        Polygon(DC, Points, Count);
    else if (pt == ptPolyLine)
        Polyline(DC, Points, Count);
}

void KivDrawBitMap(HDC DC, int X, int Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    PaintOnCanvas(DC, [&](TCanvas& canvas) {
        if (auto* metafile = dynamic_cast<TMetafile*>(Graphic)) {
            // A metafile's width or height may be negative, so the target box is built from the
            // absolute values.
            canvas.StretchDraw(Bounds(X, Y, std::abs(metafile->Width()), std::abs(metafile->Height())), metafile);
            // Leaves only the lambda; PaintOnCanvas still restores the DC.
            return;
        }
        // StretchDraw at the natural size: Draw would reset the DC's colours,
        // which monochrome pictures take from the caller.
        DrawAsImage(canvas, Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
    });
}

void KivStretchDrawBitMap(HDC DC, const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    PaintOnCanvas(DC, [&](TCanvas& canvas) {
        // A metafile is played into Rect as it is, without the detour through DrawAsImage.
        if (dynamic_cast<TMetafile*>(Graphic)) {
            canvas.StretchDraw(Rect, Graphic);
            return;
        }
        DrawAsImage(canvas, Rect, Graphic);
    });
}

void KivDrawMetaFile(HDC, const TRect&, TMetafile*) {}

void KivTextJustify(HDC DC, const TRect& Rect, int x, int y, const String& Text, bool EndParagraph,
                    const TRect& FullRect) {
    // Trailing blanks are dropped first, so that they neither count in the width nor push the
    // visible text away from the right edge.
    const String s = KivRightTrim(Text);
    const int w = TextWidth(DC, s.data(), s.size());
    int left = 0;
    int right = 0;
    // Only a line with blanks between words that does not end its paragraph is stretched, from x
    // to Rect.right. Other lines keep their natural width at the DC's alignment, limited to
    // FullRect.
    if (InteriorBlanks(s) > 0 && !EndParagraph) {
        left = x;
        right = Rect.right;
    } else {
        const UINT align = GetTextAlign(DC);
        // TA_CENTER contains the bit of TA_RIGHT, so the mask keeps both bits and the cases
        // compare whole values.
        switch (align & TA_CENTER) {
            case TA_RIGHT:
                right = x;
                left = x - w;
                // x stays the right edge; the smaller span makes the gaps negative, so the blanks
                // shrink to fit.
                if (left < FullRect.left) left = FullRect.left;
                break;
            case TA_CENTER:
                left = x - w / 2;
                // The odd pixel goes to the right: w = 51 at x = 100 gives 75 to 126.
                right = x + w / 2 + w % 2;
                if (right > FullRect.right) right = FullRect.right;
                if (left < FullRect.left) left = FullRect.left;
                // The start is now worked out as a left edge, so the text is drawn left-aligned
                // from there.
                x = left;
                SetTextAlign(DC, align & ~TA_CENTER);
                break;
            default:
                right = x + w;
                if (right > FullRect.right) right = FullRect.right;
                left = x;
                break;
        }
    }
    // The added 1 is taken off again in gapAt, so a line at its natural width gets gaps of 0.
    KivSetTextJustify(DC, x, y, s, right - left + 1);
}

void KivSetTextJustify(HDC DC, int x, int y, const String& Text, int Width) {
    const int gaps = InteriorBlanks(Text);
    int used = 0;
    const UINT align = GetTextAlign(DC);
    // Right-aligned text is placed from its last character to its first, with x as the right edge.
    const bool backwards = (align & TA_RIGHT) != 0;
    // With TA_UPDATECP, TextOutW draws at the current position and moves it on; pos follows the
    // same steps so that the gaps can be computed.
    if (!(align & TA_UPDATECP)) SetTextAlign(DC, align | TA_UPDATECP);
    MoveToEx(DC, x, y, nullptr);
    int pos = x;
    const int n = static_cast<int>(Text.size());
    // Each character is measured once; what is still to be drawn is a running
    // sum, so that a line of any length takes time in proportion to it.
    std::vector<int> widths(static_cast<size_t>(n));
    int64_t rest = 0;
    for (int i = 0; i < n; ++i) {
        widths[static_cast<size_t>(i)] = TextWidth(DC, &Text[static_cast<size_t>(i)], 1);
        rest += widths[static_cast<size_t>(i)];
    }
    auto gapAt = [&](int64_t drawn, int64_t after) {
        if (gaps - used == 0) return 0;
        // The spare width is divided again at each blank among the gaps still open, so rounding
        // leftovers go to later ones. For "a b c" with characters 10 wide and Width 62, the first
        // gap is (62 - 20 - 30 - 1) / 2 = 5 and the second (62 - 45 - 10 - 1) / 1 = 6, which fills
        // the span of 61.
        return static_cast<int>((Width - drawn - after - 1) / (gaps - used));
    };
    for (int i = 0; i < n; ++i) {
        const int k = backwards ? n - 1 - i : i;  // from 0
        const char16_t c = Text[static_cast<size_t>(k)];
        const int w = widths[static_cast<size_t>(k)];
        rest -= w;  // the characters not drawn yet
        const int cp = pos;
        pos = backwards ? pos - w : pos + w;
        TextOutW(DC, cp, y, &c, 1);
        if (used < gaps && c == u' ') {
            const int gap = backwards ? gapAt(x - pos, rest) : gapAt(pos - x, rest);
            pos = backwards ? pos - gap : pos + gap;
            // TextOutW has moved only past the blank itself, so the extra gap has to be added to
            // the current position by hand.
            MoveToEx(DC, pos, y, nullptr);
            ++used;
        }
    }
    // Puts back the alignment found on entry, including whether TA_UPDATECP was set.
    SetTextAlign(DC, align);
}

void KivScale(HDC DC, int LogicalX, int LogicalY, int DeviceX, int DeviceY, int PercentX, int PercentY) {
    // Extents take effect only in a mode that allows free scaling, so the mode is set first. If
    // the sizes match at 100 percent, the DC's present extents are kept.
    SetMapMode(DC, MM_ANISOTROPIC);
    if (LogicalX == DeviceX && LogicalY == DeviceY && PercentX == 100 && PercentY == 100) return;
    SetWindowExtEx(DC, LogicalX, LogicalY, nullptr);
    // Widened to 64 bits so that the product cannot overflow. LogicalX = 600, DeviceX = 300 and 50
    // percent map 600 logical units to 150 pixels.
    const int64_t px = static_cast<int64_t>(DeviceX) * PercentX;
    const int64_t py = static_cast<int64_t>(DeviceY) * PercentY;
    SetViewportExtEx(DC, static_cast<int>(Round(static_cast<double>(px) / 100)),
                     static_cast<int>(Round(static_cast<double>(py) / 100)), nullptr);
}

void KivSetOrigin(HDC DC, int FromX, int FromY, int X, int Y) {
    // X and Y are in FromX and FromY units per inch: X = 300 at 600 per inch becomes pixel 100 on
    // a device with 200 per inch. Zoom plays no part here.
    SetViewportOrgEx(DC, MulDiv(X, GetDeviceCaps(DC, LOGPIXELSX), FromX),
                     MulDiv(Y, GetDeviceCaps(DC, LOGPIXELSY), FromY), nullptr);
}

TRect KivScaleRect(HDC DC, int FromX, int FromY, const TRect& Rect, int PercentX, int PercentY) {
    const int px = MulDiv(GetDeviceCaps(DC, LOGPIXELSX), PercentX, 100);
    const int py = MulDiv(GetDeviceCaps(DC, LOGPIXELSY), PercentY, 100);
    // Size and corner are scaled separately, so the size does not vary with the position. Edges
    // 100 to 299 at 600 per inch, on a 300 per inch device at 100 percent, give width 100, left 50
    // and right 149.
    const int w = MulDiv(Rect.right - Rect.left + 1, px, FromX);
    const int h = MulDiv(Rect.bottom - Rect.top + 1, py, FromY);
    const int l = MulDiv(Rect.left, px, FromX);
    const int t = MulDiv(Rect.top, py, FromY);
    return TRect{l, t, l + w - 1, t + h - 1};
}

TRect KivGetPrintableArea(HDC DC) {
    const int left = GetDeviceCaps(DC, PHYSICALOFFSETX);
    const int top = GetDeviceCaps(DC, PHYSICALOFFSETY);
    // Measured from the corner of the paper. Right and bottom lie just past the printable area,
    // unlike the inclusive edges of KivScaleRect.
    return TRect{left, top, left + GetDeviceCaps(DC, HORZRES), top + GetDeviceCaps(DC, VERTRES)};
}

TPoint KivGetPhysicalSize(HDC DC) {
    return TPoint{GetDeviceCaps(DC, PHYSICALWIDTH), GetDeviceCaps(DC, PHYSICALHEIGHT)};
}

TPoint KivGetResolution(HDC DC) { return TPoint{GetDeviceCaps(DC, LOGPIXELSX), GetDeviceCaps(DC, LOGPIXELSY)}; }

TPoint KivGetPhysicalOffset(HDC DC) {
    return TPoint{GetDeviceCaps(DC, PHYSICALOFFSETX), GetDeviceCaps(DC, PHYSICALOFFSETY)};
}

TPoint KivGetPrintableSize(HDC DC) { return TPoint{GetDeviceCaps(DC, HORZRES), GetDeviceCaps(DC, VERTRES)}; }

// DT_RASDISPLAY is 1 and DT_RASPRINTER is 2, so the low bit separates the two; any other odd
// technology code also counts as a screen.
bool KivIsScreen(HDC DC) { return (GetDeviceCaps(DC, TECHNOLOGY) & 1) != 0; }

int KivGetObject(HGDIOBJ Handle, int Size, void* Buffer) { return GetObjectW(Handle, Size, Buffer); }

bool KivIsAncestor(const TComponent* Component) {
    return Component && Component->ComponentState().Contains(csAncestor);
}

bool KivIsPlaceableMetaFile(TStream& Stream) {
    TKivPlaceMetaHeader header;
    // Reads from the start wherever the stream stood and does not return there, so the caller has
    // to set the position again. A stream shorter than the header answers false.
    Stream.SetPosition(0);
    if (Stream.Read(&header, sizeof header) != static_cast<int64_t>(sizeof header)) return false;
    return header.Key == KivPlaceHeadKey;
}

void KivFillPlaceHead(TKivPlaceMetaHeader& Header) {
    // The checksum covers these fields, so they are set before it is computed; the caller must
    // have filled in the remaining ones by then.
    Header.Key = KivPlaceHeadKey;
    Header.Hmf = 0;
    Header.Reserved = 0;
    uint8_t bytes[sizeof Header];
    std::memcpy(bytes, &Header, sizeof Header);
    uint16_t sum = 0;
    // XOR of the first ten 16-bit words, read low byte first.
    for (int i = 0; i < 10; ++i) sum ^= static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    Header.CheckSum = sum;
}

// The pointer leads into S itself and is valid only until S is changed or destroyed.
char16_t* KivStrToPChar(String& S) { return S.data(); }

String KivGetTempFile(StringView Prefix) { return CreateTempFile(Prefix); }

bool KivIsPCharEqual(const void* A, const void* B, int Len) {
    // Len counts bytes, not characters. With nothing to compare the answer is true, and neither
    // pointer is read.
    if (Len <= 0) return true;
    return std::memcmp(A, B, static_cast<size_t>(Len)) == 0;
}

// True for an empty string too; only the space character counts as blank, so a tab makes it false.
bool KivEmpty(StringView S) { return S.find_first_not_of(u' ') == StringView::npos; }

String KivRightTrim(StringView S) {
    size_t end = S.find_last_not_of(u' ');
    // When no character other than a blank is found the result is empty; "ab  " gives "ab".
    return String(S.substr(0, end == StringView::npos ? 0 : end + 1));
}

String KivIntToStr(int32_t Value) { return IntToStr(Value); }
