// The demo's three-page document, drawn through an output canvas at any
// resolution: the demo records and prints it, and the output tests draw it
// both directly and through a page file to see that the two look the same.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "output/KivMemoU.h"
#include "output/KivOut.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Numbers.h"

// Draws three fixed demo pages onto a TKivCanvas. Positions are given in inches and turned into
// device pixels by Px, so one layout serves every resolution. DrawPage picks the page's routine
// and then adds the footer. The canvas keeps its font, pen, brush and text alignment from one call
// to the next, so the order of calls matters: a block sets what it needs after its caption, and a
// changed alignment is put back. The page count also appears in the footer text and has to agree
// with the cases in DrawPage.
constexpr int KivDemoPageCount = 3;
constexpr double KivDemoPageWidth = 8.27;  // inches, A4 as the PDF printer prints by default
constexpr double KivDemoPageHeight = 11.69;

// Holds the canvas by reference, so the canvas must outlive the painter. The painter does not ask
// the canvas for its resolution; Dpi has to match it.
class TKivDemoPainter {
public:
    // Without embedded data the pictures and the rich-text block are left out.
    TKivDemoPainter(TKivCanvas& Canvas, int Dpi, bool EmbeddedData = true)
        : C(Canvas), FDpi(Dpi), FEmbeddedData(EmbeddedData) {}

    // Page 1 to KivDemoPageCount.
    void DrawPage(int Page) {
        // Any other number draws no content, only the footer.
        switch (Page) {
        case 1: DrawTextPage(); break;
        case 2: DrawShapesPage(); break;
        case 3: DrawCodesPage(); break;
        default: break;
        }
        Footer(Page);
    }

private:
    // For example, 0.75 inch is 72 pixels at 96 dpi and 225 at 300 dpi.
    int Px(double Inches) const { return static_cast<int>(Round(Inches * FDpi)); }
    // Each edge is rounded by itself, not the width, so boxes that share an edge in inches also
    // share it in pixels.
    TRect Box(double Left, double Top, double Right, double Bottom) const {
        return TRect{Px(Left), Px(Top), Px(Right), Px(Bottom)};
    }

    // The font object lives only for this call, so its address is good only while SetFont runs.
    // UsePen and UseBrush work the same way.
    void UseFont(const String& Name, int Size, TFontStyles Style = {}, TColor Color = clBlack) {
        TFont f;
        f.SetName(Name);
        f.SetSize(Size);
        f.SetStyle(Style);
        f.SetColor(Color);
        C.SetFont(&f);
    }
    // Width is in device pixels, not inches: a pen of 1 stays one pixel at any resolution. A line
    // that should scale passes its width through Px, as Heading does.
    void UsePen(TColor Color, int Width = 1, TPenStyle Style = psSolid) {
        TPen p;
        p.SetColor(Color);
        p.SetWidth(Width);
        p.SetStyle(Style);
        C.SetPen(&p);
    }
    void UseBrush(TColor Color, TBrushStyle Style = bsSolid) {
        TBrush b;
        b.SetColor(Color);
        b.SetStyle(Style);
        C.SetBrush(&b);
    }
    // A clear brush leaves the inside of shapes unpainted, so an outline can go over what is
    // already drawn.
    void ClearBrush() { UseBrush(clWhite, bsClear); }

    // Also sets the left and top alignment that the rest of the page counts on.
    void Heading(const String& Title, const String& Subtitle) {
        ClearBrush();
        C.SetTextAlign(TA_LEFT | TA_TOP);
        // A TColor holds blue, green and red from the high byte down, so 0x803000 is red 0, green
        // 48, blue 128: a dark blue.
        UseFont(u"Arial", 22, TFontStyles{fsBold}, static_cast<TColor>(0x803000));
        C.Textout(Px(0.75), Px(0.6), Title);
        UseFont(u"Times New Roman", 12, TFontStyles{fsItalic}, clGray);
        C.Textout(Px(0.75), Px(1.05), Subtitle);
        // 0.02 inch gives 2 pixels at 96 dpi and 6 at 300.
        UsePen(static_cast<TColor>(0x803000), Px(0.02));
        C.MoveTo(Px(0.75), Px(1.35));
        C.LineTo(Px(7.75), Px(1.35));
    }

    // The text is right-aligned so that it ends at 7.75 inches, where the rule above it ends,
    // whatever its length.
    void Footer(int Page) {
        ClearBrush();
        UseFont(u"Arial", 8, {}, clGray);
        C.SetTextAlign(TA_RIGHT | TA_TOP);
        C.Textout(Px(7.75), Px(10.4), u"Page " + IntToStr(Page) + u" of " + IntToStr(KivDemoPageCount));
        // Put back because the canvas would keep right alignment for whatever is drawn next.
        C.SetTextAlign(TA_LEFT | TA_TOP);
        UsePen(clGray, 1);
        C.MoveTo(Px(0.75), Px(10.35));
        C.LineTo(Px(7.75), Px(10.35));
    }

    // Leaves a clear brush and bold 9-point Arial behind, so callers choose their own brush and
    // font after the caption, not before it.
    void Caption(double X, double Y, const String& Text) {
        ClearBrush();
        UseFont(u"Arial", 9, TFontStyles{fsBold}, clBlack);
        C.Textout(Px(X), Px(Y), Text);
    }

    void DrawTextPage() {
        Heading(u"Output canvas demo", u"Text in several faces, sizes, styles and angles; lines and boxes");

        Caption(0.75, 1.6, u"Faces and sizes");
        const struct {
            const char16_t* Face;
            int Size;
            TFontStyles Style;
            TColor Color;
        } faces[] = {
            {u"Arial", 8, {}, clBlack},
            {u"Arial", 12, TFontStyles{fsBold}, clNavy},
            {u"Times New Roman", 14, {}, clMaroon},
            {u"Times New Roman", 16, TFontStyles{fsItalic}, clGreen},
            {u"Courier New", 11, {}, clBlack},
            {u"Courier New", 13, TFontStyles{fsBold, fsUnderline}, clPurple},
            {u"Arial", 20, TFontStyles{fsStrikeOut}, clTeal},
        };
        double y = 1.85;
        for (const auto& f : faces) {
            UseFont(f.Face, f.Size, f.Style, f.Color);
            C.Textout(Px(0.75), Px(y), String(f.Face) + u" " + IntToStr(f.Size) + u" pt: The quick brown fox");
            // A point is 1/72 inch, so each line moves down by its own size plus 6 points: 14/72
            // inch after the 8-point line, 26/72 after the 20-point one. The seven lines end near
            // 3.74 inches, clear of the next caption at 4.8.
            y += (f.Size + 6) / 72.0;
        }

        Caption(5.3, 1.6, u"Angles");
        UseFont(u"Arial", 11, TFontStyles{fsBold}, clNavy);
        const int cx = Px(6.3), cy = Px(3.1);
        // Eight texts from 0 to 315 degrees turn about one point. The two leading spaces keep
        // their first letters from piling up at the centre.
        for (int angle = 0; angle < 360; angle += 45) {
            C.SetFontAngle(angle);
            C.Textout(cx, cy, u"  rotated " + IntToStr(angle));
        }
        UseFont(u"Arial", 10, {}, clBlack);

        Caption(0.75, 4.8, u"Lines");
        // The dashed and dotted pens stay at width 1, since a wider GDI pen of these styles is
        // drawn solid.
        const struct {
            TPenStyle Style;
            int Width;
            TColor Color;
        } pens[] = {{psSolid, 1, clBlack}, {psDash, 1, clBlue},  {psDot, 1, clRed},
                    {psDashDot, 1, clGreen}, {psSolid, 4, clNavy}, {psSolid, 8, clMaroon}};
        y = 5.1;
        for (const auto& p : pens) {
            UsePen(p.Color, p.Width, p.Style);
            C.MoveTo(Px(0.75), Px(y));
            C.LineTo(Px(3.5), Px(y));
            y += 0.2;
        }
        UsePen(clBlack, 2);
        // Nine lines fan out from one point, from straight down to an end 3.6 inches to the right,
        // which shows lines at many slopes.
        for (int i = 0; i <= 8; ++i) {
            C.MoveTo(Px(4.0), Px(5.1));
            C.LineTo(Px(4.0 + i * 0.45), Px(6.1));
        }

        Caption(0.75, 6.6, u"Rectangles, rounded rectangles and ellipses");
        UsePen(clNavy, 2);
        UseBrush(static_cast<TColor>(0xFFE0C0));
        C.Rectangle(Px(0.75), Px(6.9), Px(2.5), Px(8.0));
        UseBrush(static_cast<TColor>(0xC0FFC0));
        C.RoundRect(Px(2.8), Px(6.9), Px(4.6), Px(8.0), Px(0.4), Px(0.4));
        UseBrush(static_cast<TColor>(0xC0C0FF));
        C.Ellipse(Px(4.9), Px(6.9), Px(7.0), Px(8.0));
        UsePen(clRed, 1);
        UseBrush(clRed, bsDiagCross);
        C.Rectangle(Px(0.75), Px(8.3), Px(2.5), Px(9.4));
        UseBrush(clBlue, bsHorizontal);
        C.Ellipse(Px(2.8), Px(8.3), Px(4.6), Px(9.4));
        UsePen(clGreen, 3);
        UseBrush(clWhite, bsClear);
        C.RoundRect(Px(4.9), Px(8.3), Px(7.0), Px(9.4), Px(0.8), Px(0.5));
        UseFont(u"Times New Roman", 12, {}, clBlack);
        C.Textout(Px(5.2), Px(8.7), u"see-through box");
    }

    void DrawShapesPage() {
        Heading(u"Shapes, shades, check boxes and pictures", u"Arcs, pies, chords and polygons drawn by the helpers");

        Caption(0.75, 1.6, u"Arcs, chords and pies");
        UsePen(clNavy, 3);
        UseBrush(static_cast<TColor>(0x80C0FF));
        // The first four numbers bound the ellipse; the last two points only give directions from
        // its centre, and the curve runs counter-clockwise between them. Here it goes from upper
        // right to lower left, so the upper left half is drawn.
        C.Arc(Px(0.75), Px(1.9), Px(2.25), Px(3.4), Px(2.25), Px(1.9), Px(0.75), Px(3.4));
        C.Chord(Px(2.6), Px(1.9), Px(4.1), Px(3.4), Px(4.1), Px(2.2), Px(2.6), Px(3.2));
        // From the right to the top, counter-clockwise: the upper right quarter.
        C.Pie(Px(4.45), Px(1.9), Px(5.95), Px(3.4), Px(5.95), Px(2.65), Px(5.2), Px(1.9));
        UseBrush(static_cast<TColor>(0x40A040));
        // The same two directions in the other order give the remaining three quarters.
        C.Pie(Px(6.2), Px(1.9), Px(7.7), Px(3.4), Px(6.95), Px(1.9), Px(7.7), Px(2.65));

        Caption(0.75, 3.7, u"Polygons and polylines");
        std::vector<TPoint> star;
        const double pi = std::acos(-1.0);
        // Ten corners 36 degrees apart alternate between radius 0.8 for the tips and 0.35 for the
        // notches. Since y grows downwards, starting at -pi/2 puts the first tip at the top, at
        // (1.6, 4.1).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 0.35 : 0.8;
            const double a = -pi / 2 + i * pi / 5;
            star.push_back(TPoint{Px(1.6 + r * std::cos(a)), Px(4.9 + r * std::sin(a))});
        }
        UsePen(clMaroon, 2);
        UseBrush(clYellow);
        C.Polygon(star);
        const std::array<TPoint, 4> triangle = {TPoint{Px(3.0), Px(5.7)}, TPoint{Px(3.9), Px(4.1)},
                                                TPoint{Px(4.8), Px(5.7)}, TPoint{Px(3.0), Px(5.7)}};
        UseBrush(clAqua);
        C.Polygon(triangle);
        std::vector<TPoint> wave;
        // 41 points span 2.4 inches. Twenty steps make one period, so two full waves are drawn;
        // the minus sign makes positive sine values rise on the page.
        for (int i = 0; i <= 40; ++i)
            wave.push_back(TPoint{Px(5.2 + i * 0.06), Px(4.9 - 0.6 * std::sin(i * pi / 10))});
        UsePen(clBlue, 2);
        C.Polyline(wave);

        Caption(0.75, 6.0, u"The six shades");
        UseFont(u"Arial", 8, {}, clBlack);
        // Read by the same index as shadeNames, so both lists need the same order and the length
        // the loop counts to.
        const TKivShadePercent shades[] = {spVeryDark, spDark, spMedDark, spMedium, spMedLight, spLight};
        const char16_t* shadeNames[] = {u"very dark", u"dark", u"medium dark", u"medium", u"medium light", u"light"};
        for (int i = 0; i < 6; ++i) {
            // Boxes one inch wide stand 1.17 apart; the last runs from 6.6 to 7.6.
            const double left = 0.75 + i * 1.17;
            UseBrush(clWhite);
            C.ShadeRect(Box(left, 6.3, left + 1.0, 7.0), shades[i]);
            // Without clearing the brush, the outline rectangle would paint over the shade just
            // drawn.
            ClearBrush();
            UsePen(clBlack, 1);
            C.Rectangle(Px(left), Px(6.3), Px(left + 1.0), Px(7.0));
            C.Textout(Px(left), Px(7.05), shadeNames[i]);
        }

        Caption(0.75, 7.5, u"Check boxes");
        UsePen(clBlack, 1);
        ClearBrush();
        const struct {
            TKivCheckStyle Style;
            TColor Color;
            int Thickness;
        } boxes[] = {{kcsCross, clBlack, 1}, {kcsCheck, clBlack, 2}, {kcsCross, clRed, 3}, {kcsCheck, clGreen, 4}};
        for (int i = 0; i < 4; ++i) {
            const double left = 0.75 + i * 0.7;
            C.Rectangle(Px(left), Px(7.8), Px(left + 0.45), Px(8.25));
            // 1.0 / FDpi is one pixel in inches: a GDI rectangle leaves out its right and bottom
            // edges, so the mark's box ends one pixel earlier. Thickness is meant for 96 dpi: 4
            // becomes 12 at 300 dpi, and at 72 dpi a 1 would fall to 0 without the max.
            C.DrawCheckBox(Box(left, 7.8, left + 0.45 - 1.0 / FDpi, 8.25 - 1.0 / FDpi), boxes[i].Style,
                           boxes[i].Color, std::max(1, boxes[i].Thickness * FDpi / 96));
        }

        // What follows on this page is embedded data, so content that must appear either way
        // belongs above this line. The footer still comes, from DrawPage.
        if (!FEmbeddedData) return;
        Caption(4.0, 7.5, u"A bitmap and a PNG");
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(64, 48);
        // Red grows with the column and green with the row while blue stays at 0x80. The largest
        // values, 63 * 4 = 252 and 47 * 5 = 235, still fit a byte, so neither spills into the next
        // colour.
        for (int row = 0; row < 48; ++row)
            for (int col = 0; col < 64; ++col)
                bitmap.Canvas()->SetPixels(col, row, static_cast<TColor>((col * 4) | ((row * 5) << 8) | 0x800000));
        C.StretchDraw(Box(4.0, 7.8, 5.4, 8.85), &bitmap);
        TPngImage png;
        png.Assign(&bitmap);
        // Draw takes no size, so the picture keeps its 64 by 48 pixels and looks smaller on paper
        // as the resolution rises; the stretched copies keep their size in inches.
        C.Draw(Px(5.8), Px(7.8), &png);
        C.StretchDraw(Box(5.8, 8.4, 7.5, 9.6), &png);
    }

    void DrawCodesPage() {
        Heading(u"Bar codes and text layout", u"Code 39, Interleaved 2 of 5, justified and clipped text");

        Caption(0.75, 1.6, u"Code 39");
        // The bars are filled with the current brush, so it must be solid here and is cleared
        // again before the readable text.
        UseBrush(clBlack);
        UsePen(clBlack, 1);
        // The painter adds the start and stop characters itself.
        C.Print3of9Barcode(Px(0.75), Px(1.9), 0, Px(0.6), 10, 25, true, false, u"KIV-2026");
        ClearBrush();
        UseFont(u"Courier New", 10, {}, clBlack);
        C.Textout(Px(0.75), Px(2.55), u"KIV-2026");

        Caption(4.5, 1.6, u"Interleaved 2 of 5");
        UseBrush(clNavy);
        // This code packs digits in pairs, so the text must be digits only and even in number; ten
        // digits make five pairs.
        C.Print2of5Barcode(Px(4.5), Px(1.9), 0, Px(0.6), 10, 25, true, false, u"0123456789");
        ClearBrush();
        UseFont(u"Courier New", 10, {}, clBlack);
        C.Textout(Px(4.5), Px(2.55), u"0123456789");

        Caption(0.75, 3.0, u"Vertical Code 39");
        UseBrush(clBlack);
        // For the vertical form, the length across the bars moves from the fourth argument to the
        // third and the last flag is true.
        C.Print3of9Barcode(Px(0.75), Px(3.3), Px(0.5), 0, 10, 25, true, true, u"42");

        Caption(2.0, 3.0, u"Justified text");
        UseFont(u"Times New Roman", 11, {}, clBlack);
        C.SetTextAlign(TA_LEFT | TA_TOP);
        // Broken into lines by the memo layout at the box's width, so that
        // no line is wider than the box it is spread over.
        TKivMemo paragraph;
        // Must be the painter's resolution, because the width below is in pixels: 4 inches are 384
        // at 96 dpi.
        paragraph.SetPixelsPerInch(FDpi);
        TFont paragraphFont;
        paragraphFont.SetName(u"Times New Roman");
        paragraphFont.SetSize(11);
        paragraph.SetFont(&paragraphFont);
        paragraph.SetWidth(Px(4.0));
        paragraph.SetMemoAlignment(maJustify);
        const std::string paragraphText =
            "Every page of a report is drawn through one canvas, which either draws at once on a device, "
            "records into a page file, or does nothing at all. A recorded page played back at the resolution "
            "it was recorded at gives the same calls and the same pixels.";
        // Handed over by address, so the stream has to stay alive until Print is done.
        TBytesStream paragraphBytes(std::vector<uint8_t>(paragraphText.begin(), paragraphText.end()));
        paragraph.SetMemoStream(&paragraphBytes);
        paragraph.Print(&C, Px(2.0), Px(3.3));

        Caption(2.0, 4.5, u"Clipped and filled text");
        UseBrush(static_cast<TColor>(0xC0FFFF));
        UseFont(u"Arial", 12, TFontStyles{fsBold}, clMaroon);
        C.TextRect(Box(2.0, 4.8, 4.4, 5.15), Px(2.05), Px(4.83), u"Clipped to its box, this text runs out");
        UseBrush(static_cast<TColor>(0xFFC0C0));
        C.FillRect(Box(4.7, 4.8, 7.75, 5.15));
        ClearBrush();
        UseFont(u"Courier New", 10, {}, clBlack);
        const String counted = u"Only these 20 units. The rest is left out";
        // The count is in UTF-16 units: "Only these 20 units." is exactly 20 long, so the rest
        // must not appear.
        C.PTextOut(Px(4.75), Px(4.85), counted.data(), 20);
        const TRect extRect = Box(2.0, 5.4, 7.75, 5.75);
        UseBrush(static_cast<TColor>(0xE0E0E0));
        const String ext = u"Extended text output, opaque and clipped";
        // ETO_OPAQUE fills the rectangle behind the text and ETO_CLIPPED cuts the text off at its
        // edge.
        C.ExtTextout(Px(2.05), Px(5.45), ETO_OPAQUE | ETO_CLIPPED, extRect, ext.data(), static_cast<int>(ext.size()));

        Caption(0.75, 6.1, u"Alignment");
        ClearBrush();
        UseFont(u"Arial", 12, {}, clNavy);
        UsePen(clSilver, 1);
        // A guide line at 4.25 inches. The three texts below use this same x, so only the
        // alignment decides on which side of it they fall.
        C.MoveTo(Px(4.25), Px(6.4));
        C.LineTo(Px(4.25), Px(7.5));
        C.SetTextAlign(TA_LEFT | TA_TOP);
        C.Textout(Px(4.25), Px(6.45), u"left aligned");
        C.SetTextAlign(TA_CENTER | TA_TOP);
        C.Textout(Px(4.25), Px(6.8), u"centred");
        C.SetTextAlign(TA_RIGHT | TA_TOP);
        C.Textout(Px(4.25), Px(7.15), u"right aligned");
        C.SetTextAlign(TA_LEFT | TA_TOP);
        C.SetBkColor(0xFFFFFF);

        Caption(0.75, 7.8, u"A memo with tabs");
        TKivMemo memo;
        memo.SetPixelsPerInch(FDpi);
        TFont memoFont;
        memoFont.SetName(u"Arial");
        memoFont.SetSize(10);
        memo.SetFont(&memoFont);
        memo.SetWidth(Px(3.2));
        // Tabs separate the columns and line breaks end the rows; the long last sentence is there
        // to wrap at 3.2 inches.
        const std::string memoText =
            "Item\tQty\tPrice\r\nApples\t12\t3.60\r\nPears\t7\t2.45\r\n"
            "Plums\t30\t4.50\r\nTabs put each column on a half-inch stop, and a long line wraps "
            "inside the memo's width.";
        TBytesStream memoBytes(std::vector<uint8_t>(memoText.begin(), memoText.end()));
        memo.SetMemoStream(&memoBytes);
        UseFont(u"Arial", 10, {}, clBlack);
        memo.Print(&C, Px(0.75), Px(8.1));

        if (!FEmbeddedData) return;
        Caption(4.5, 7.8, u"Rich text");
        // Font sizes in RTF are half-points: fs24 is 12 point and fs32 is 16. The empty first
        // entry of the colour table is the default colour, so cf1 is the red and cf2 the blue.
        const std::string rtf =
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
            "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}"
            "\\f0\\fs24 Rich text keeps its own {\\b bold}, {\\i italic} and "
            "{\\cf1 coloured} runs, {\\f1\\cf2 other faces} and {\\fs32 sizes}.\\par}";
        TBytesStream rtfBytes(std::vector<uint8_t>(rtf.begin(), rtf.end()));
        C.RtfDraw(Box(4.5, 8.1, 7.75, 9.8), &rtfBytes, 0, -1, false);
    }

    TKivCanvas& C;
    int FDpi;
    bool FEmbeddedData;
};
