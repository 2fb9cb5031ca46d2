// Fonts, metrics, extents and text drawing.
#include <cstring>

#include "GdiTestSupport.h"
#include "platform/gdi/GdiFontEngine.h"

namespace {

// The sign of height chooses its meaning, as in GDI: -40 asks for a character height (em) of 40,
// 40 for a whole cell of 40, leading included. The escapement is in tenths of a degree, so 900 is
// a quarter turn. The caller owns the returned font; the tests hand it to a FontOn.
HFONT MakeFont(int height, const char16_t* face, int weight = FW_NORMAL, int escapement = 0, bool italic = false) {
    return CreateFontW(height, 0, escapement, 0, weight, italic, 0, 0, 0, 0, 0, 0, 0, face);
}

// Selects a font for a scope and takes ownership of it. Declare it after the MemoryDC it uses, so
// that it is destroyed first, while the DC still exists.
class FontOn {
public:
    FontOn(HDC dc, HFONT font) : FDC(dc), FFont(font), FOld(SelectObject(dc, font)) {}
    ~FontOn() {
        // The old font goes back before the delete, because GDI objects must not be deleted while
        // a DC holds them.
        SelectObject(FDC, FOld);
        DeleteObject(FFont);
    }

private:
    HDC FDC;
    HFONT FFont;
    HGDIOBJ FOld;
};

// The expected numbers follow from the em height: ascent is the em, descent a quarter of it
// rounded to nearest, advance half of it rounded up. For -13 that is 13, 3 and 7, in a cell of 16.
// A positive height is the cell, so 16 leads back to the em of 13, and height 0 gives an em of 12.
TEST(GdiText, FixedMetricsFollowTheirRules) {
    GdiFixedMetricsScope fixed;
    struct Case {
        int Height;
        int TmHeight, Ascent, Descent, Internal, Advance;
    } cases[] = {
        {-20, 25, 20, 5, 5, 10}, {-13, 16, 13, 3, 3, 7}, {16, 16, 13, 3, 3, 7}, {25, 25, 20, 5, 5, 10},
        {0, 15, 12, 3, 3, 6},
    };
    MemoryDC dc(10, 10);
    for (const Case& c : cases) {
        FontOn font(dc, MakeFont(c.Height, u"Times New Roman", FW_BOLD));
        TEXTMETRICW tm;
        ASSERT_TRUE(GetTextMetricsW(dc, &tm));
        EXPECT_EQ(tm.tmHeight, c.TmHeight) << c.Height;
        EXPECT_EQ(tm.tmAscent, c.Ascent) << c.Height;
        EXPECT_EQ(tm.tmDescent, c.Descent) << c.Height;
        EXPECT_EQ(tm.tmInternalLeading, c.Internal) << c.Height;
        EXPECT_EQ(tm.tmExternalLeading, 0);
        EXPECT_EQ(tm.tmAveCharWidth, c.Advance);
        EXPECT_EQ(tm.tmWeight, FW_BOLD);
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32W(dc, u"abc", 3, &size));
        // With fixed metrics the extent is a plain product: three characters at an em of 20 are 3
        // * 10 = 30 wide and one cell, 25, high.
        EXPECT_EQ(size.cx, 3 * c.Advance);
        EXPECT_EQ(size.cy, c.TmHeight);
    }
}

TEST(GdiText, FixedMetricsScaleWithTheMapping) {
    GdiFixedMetricsScope fixed;
    MemoryDC dc(10, 10);
    // The window and viewport extents count only in a scalable mode, so the mode is set before
    // them. 300 over 96 gives 3.125 device pixels per logical unit, and 20 * 3.125 = 62.5 rounds
    // up to the 63 below.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 96, 96, nullptr);
    SetViewportExtEx(dc, 300, 300, nullptr);
    FontOn font(dc, MakeFont(-20, u"Arial"));
    // 20 logical units are 63 device pixels: advance 32, cell 79.
    SIZE size;
    // Sizes are worked out in device pixels and then turned back into logical units: 128 / 3.125 =
    // 40.96 gives 41, and 79 / 3.125 = 25.28 gives 25. Multiplying an already rounded logical
    // advance of 10 by four would give 40 instead.
    GetTextExtentPoint32W(dc, u"abcd", 4, &size);
    EXPECT_EQ(size.cx, 41);  // 4 * 32 = 128 device pixels
    EXPECT_EQ(size.cy, 25);  // 79 device pixels
    INT widths[2];
    ASSERT_TRUE(GetCharWidth32W(dc, 'a', 'b', widths));
    // A single width goes the same way back: 32 / 3.125 = 10.24, reported as 10.
    EXPECT_EQ(widths[0], 10);
}

TEST(GdiText, FreeTypeMetricsTellCellFromCharacterHeight) {
    GdiFixedMetricsScope real(false);
    MemoryDC dc(10, 10);
    for (const char16_t* face : {u"Arial", u"Times New Roman", u"Courier New", u"MS Sans Serif", u"Tahoma"}) {
        TEXTMETRICW em, cell;
        {
            FontOn font(dc, MakeFont(-40, face));
            GetTextMetricsW(dc, &em);
        }
        {
            FontOn font(dc, MakeFont(40, face));
            GetTextMetricsW(dc, &cell);
        }
        // The em is the cell without its internal leading, so a height of -40 must come back
        // exactly by this subtraction, whatever leading the face has.
        EXPECT_EQ(em.tmHeight - em.tmInternalLeading, 40);
        // A positive height asks for the cell itself; one pixel is allowed for rounding ascent and
        // descent to whole pixels.
        EXPECT_NEAR(cell.tmHeight, 40, 1);
        EXPECT_GT(em.tmHeight, cell.tmHeight);
        EXPECT_EQ(em.tmAscent + em.tmDescent, em.tmHeight);
        EXPECT_GT(em.tmAveCharWidth, 5);
        EXPECT_GE(em.tmMaxCharWidth, em.tmAveCharWidth);
        EXPECT_TRUE(em.tmPitchAndFamily & TMPF_TRUETYPE);
    }
}

TEST(GdiText, FaceNamesGoToTheirMetricCompatibleFaces) {
    GdiFixedMetricsScope real(false);
    MemoryDC dc(10, 10);
    struct Case {
        const char16_t* Asked;
        const char16_t* Used;
    } cases[] = {{u"Arial", u"Liberation Sans"},
                 {u"Times New Roman", u"Liberation Serif"},
                 {u"Courier New", u"Liberation Mono"},
                 {u"MS Sans Serif", u"Liberation Sans"},
                 {u"Liberation Serif", u"Liberation Serif"}};
    for (const Case& c : cases) {
        FontOn font(dc, MakeFont(-12, c.Asked));
        WCHAR name[LF_FACESIZE];
        // GetTextFaceW names the face really in use, not the one asked for in CreateFontW, which
        // is how the substitution becomes visible.
        ASSERT_GT(GetTextFaceW(dc, LF_FACESIZE, name), 0);
        EXPECT_EQ(std::u16string(name), std::u16string(c.Used));
    }
    // Metric compatibility: the mono face advances alike for every letter, and
    // Arial's stand-in measures like Arial (the widths of "Hello" at 100 px em).
    {
        FontOn font(dc, MakeFont(-100, u"Courier New"));
        SIZE a, b;
        GetTextExtentPoint32W(dc, u"iiii", 4, &a);
        GetTextExtentPoint32W(dc, u"MMMM", 4, &b);
        EXPECT_EQ(a.cx, b.cx);
        // The mono face advances 0.6 em for each letter: 60 pixels at an em of 100.
        EXPECT_EQ(a.cx, 4 * 60);
    }
    {
        // The face has 2048 units to the em, so at this height one pixel is one font unit and the
        // width can be compared with the font's own table without a scaling error.
        FontOn font(dc, MakeFont(-2048, u"Arial"));
        INT w[1];
        GetCharWidth32W(dc, 'H', 'H', w);
        EXPECT_EQ(w[0], 1479);  // Arial's advance of H in font units
    }
    TEXTMETRICW regular, bold;
    {
        FontOn font(dc, MakeFont(-30, u"Arial"));
        GetTextMetricsW(dc, &regular);
    }
    {
        FontOn font(dc, MakeFont(-30, u"Arial", FW_BOLD));
        GetTextMetricsW(dc, &bold);
    }
    EXPECT_EQ(bold.tmWeight, FW_BOLD);
    SIZE r, b;
    {
        FontOn font(dc, MakeFont(-30, u"Arial"));
        GetTextExtentPoint32W(dc, u"Bold text", 9, &r);
    }
    {
        FontOn font(dc, MakeFont(-30, u"Arial", FW_BOLD));
        GetTextExtentPoint32W(dc, u"Bold text", 9, &b);
    }
    // The reported weight could be right while a regular face is still used, so the same text must
    // also measure wider in bold.
    EXPECT_GT(b.cx, r.cx);
}

TEST(GdiText, JustificationAndAdvanceArrays) {
    GdiFixedMetricsScope fixed;
    MemoryDC dc(200, 40);
    FontOn font(dc, MakeFont(-20, u"Arial"));
    SIZE plain, spread;
    GetTextExtentPoint32W(dc, u"a b c", 5, &plain);
    EXPECT_EQ(plain.cx, 50);
    // Spreads 7 extra units over 2 break characters, here the two spaces. 7 does not divide evenly
    // by 2, yet the total must grow by exactly 7, from 50 to 57.
    SetTextJustification(dc, 7, 2);
    GetTextExtentPoint32W(dc, u"a b c", 5, &spread);
    EXPECT_EQ(spread.cx, 57);
    // Justification stays in the DC until it is set again, so it is cleared to keep it out of
    // later measurements.
    SetTextJustification(dc, 0, 0);
    GetTextExtentPoint32W(dc, u"a b c", 5, &spread);
    EXPECT_EQ(spread.cx, 50);

    // With an advance array the characters land where the array says.
    SetBkMode(dc, TRANSPARENT);
    // The first entry puts the second letter at 10 + 60 = 70; by the font's own advance of 10 it
    // would land at 20. The transparent background matters here, since Ink would otherwise measure
    // the filled cells and not the letters.
    INT dx[2] = {60, 10};
    ExtTextOutW(dc, 10, 5, 0, nullptr, u"ll", 2, dx);
    RECT ink = dc.Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.left, 20);
    EXPECT_GE(ink.right, 70);
    EXPECT_LT(ink.right, 82);
}

// Font sizes, advance arrays and spacing can come from page files: extreme
// values are held to the device range instead of overflowing.
TEST(GdiText, ExtremeSizesAndAdvancesStayInRange) {
    GdiFixedMetricsScope fixed;
    MemoryDC dc(20, 20);
    {
        // INT32_MIN has no positive counterpart in 32 bits, so turning this height into an em by
        // plain negation would overflow. INT32_MAX as the width tries the other end of the range.
        FontOn font(dc, CreateFontW(INT32_MIN, INT32_MAX, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial"));
        SIZE size;
        ASSERT_TRUE(GetTextExtentPoint32W(dc, u"abc", 3, &size));
        EXPECT_GE(size.cx, 0);
        // One break character receives the whole extra width, so adding it to the text's own width
        // exceeds an int unless the sum is held.
        SetTextJustification(dc, INT32_MAX, 1);
        ASSERT_TRUE(GetTextExtentPoint32W(dc, u"a b", 3, &size));
        EXPECT_GE(size.cx, 0);
        SetTextJustification(dc, 0, 0);
    }
    FontOn font(dc, MakeFont(-10, u"Arial"));
    // With TA_UPDATECP the text starts at the current position, not at the coordinates passed to
    // ExtTextOutW, and moves that position on by its advances. That makes the summed advance
    // readable afterwards.
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, INT32_MAX - 10, 0, nullptr);
    // The first two entries alone add up to 2^31, one more than INT32_MAX, and the start is
    // already only 10 below that limit. The position must therefore stop at INT32_MAX and not wrap
    // to a negative value.
    INT dx[3] = {1 << 30, 1 << 30, INT32_MAX};
    ASSERT_TRUE(ExtTextOutW(dc, 0, 0, 0, nullptr, u"abc", 3, dx));
    POINT cp;
    GetCurrentPositionEx(dc, &cp);
    EXPECT_EQ(cp.x, INT32_MAX);
}

// The cell of "abc" is 30 by 25 with an ascent of 20. Right alignment ends it at 50, so it starts
// at 20. Centred on the baseline it starts at 50 - 15 = 35 and its top is 40 - 20 = 20. Bottom
// alignment puts the top at 40 - 25 = 15.
TEST(GdiText, TextIsPlacedByItsAlignmentAndBackground) {
    GdiFixedMetricsScope fixed;
    struct Case {
        UINT Align;
        RECT Cell;  // where the opaque cell of "abc" goes for reference point (50, 40)
    } cases[] = {
        {TA_LEFT | TA_TOP, {50, 40, 80, 65}},
        {TA_RIGHT | TA_TOP, {20, 40, 50, 65}},
        {TA_CENTER | TA_BASELINE, {35, 20, 65, 45}},
        {TA_LEFT | TA_BOTTOM, {50, 15, 80, 40}},
    };
    for (const Case& c : cases) {
        // A fresh white DC for each case, because Ink spans everything drawn so far.
        MemoryDC dc(120, 100);
        FontOn font(dc, MakeFont(-20, u"Arial"));
        // Background and text colours both differ from white, so the ink box is the whole opaque
        // cell and not just the glyphs.
        SetBkColor(dc, RGB(0, 0, 255));
        SetTextColor(dc, RGB(255, 0, 0));
        SetTextAlign(dc, c.Align);
        TextOutW(dc, 50, 40, u"abc", 3);
        EXPECT_EQ(dc.Ink(), c.Cell) << c.Align;
        EXPECT_GT(dc.Count(RGB(0, 0, 255)), 300);
    }
}

TEST(GdiText, ExtTextOutClipsAndFillsItsRectangle) {
    GdiFixedMetricsScope fixed;
    MemoryDC dc(120, 60);
    FontOn font(dc, MakeFont(-20, u"Arial"));
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, RGB(0, 255, 0));
    RECT r{10, 10, 40, 30};
    // Eight characters of 10 would reach from x = 10 to 90; clipping holds them to the rectangle's
    // right edge at 40. ETO_OPAQUE fills the rectangle with the background colour even though the
    // background mode is transparent.
    ExtTextOutW(dc, 10, 10, ETO_CLIPPED | ETO_OPAQUE, &r, u"WWWWWWWW", 8, nullptr);
    EXPECT_EQ(dc.Ink(), r);
    EXPECT_GT(dc.Count(RGB(0, 0, 0)) + dc.Count(RGB(0, 255, 0)), 0);
    // A null text is accepted together with a count of 0. The fill covers the earlier letters, so
    // all 30 * 20 = 600 pixels must now be green.
    EXPECT_TRUE(ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(dc.Count(RGB(0, 255, 0), 10, 10, 40, 30), 600) << "an empty text still fills";
}

TEST(GdiText, EscapementTurnsTheBaseline) {
    GdiFixedMetricsScope real(false);
    MemoryDC dc(200, 200);
    SetBkMode(dc, TRANSPARENT);
    {
        // 900 tenths of a degree turn the text anticlockwise, so it runs upwards from (100, 150)
        // and the tops of its letters face left.
        FontOn font(dc, MakeFont(-20, u"Arial", FW_NORMAL, 900));
        TextOutW(dc, 100, 150, u"Upwards text", 12);
    }
    RECT ink = dc.Ink();
    EXPECT_LT(ink.right - ink.left, 30) << "turned text is narrow";
    EXPECT_GT(ink.bottom - ink.top, 80) << "and tall";
    // The reference point is the start of the text and its top edge: nothing may lie below y = 150
    // or left of x = 100, give or take a pixel of smoothing.
    EXPECT_LE(ink.bottom, 151);
    EXPECT_GE(ink.left, 99);
    dc.Save("kivgdi-escapement.png");
}

TEST(GdiText, EmptyAndBadArguments) {
    MemoryDC dc(10, 10);
    EXPECT_TRUE(TextOutW(dc, 0, 0, u"", 0));
    EXPECT_EQ(dc.Ink(), (RECT{}));
    // A negative count, a null text with a count above 0 and a null DC each fail, while the empty
    // text above counts as success and leaves no ink.
    EXPECT_FALSE(TextOutW(dc, 0, 0, u"abc", -1));
    EXPECT_FALSE(TextOutW(dc, 0, 0, nullptr, 2));
    EXPECT_FALSE(TextOutW(nullptr, 0, 0, u"abc", 3));
    SIZE size;
    EXPECT_FALSE(GetTextExtentPoint32W(dc, u"abc", 3, nullptr));
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"", 0, &size));
    EXPECT_EQ(size.cx, 0);
    // An information DC measures but does not draw.
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_TRUE(GetTextExtentPoint32W(ic, u"abc", 3, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_FALSE(TextOutW(ic, 0, 0, u"abc", 3));
    DeleteDC(ic);
}

TEST(GdiText, DrawTextLaysOutLines) {
    GdiFixedMetricsScope fixed;
    MemoryDC dc(200, 200);
    FontOn font(dc, MakeFont(-20, u"Arial"));  // 10 per character, lines of 25
    // Worked cases: "one two three" needs 130, so in a box of 80 it breaks after "one two", which
    // is 70 wide. "\r\n" is one line break, not two. In "&File" the ampersand is a prefix mark and
    // takes no width unless DT_NOPREFIX is set. The tab stops lie 8 average characters apart, so
    // "b" starts at 80 and ends at 90, past the box.
    struct Case {
        const char16_t* Text;
        UINT Format;
        RECT Expected;
        int Height;
    } cases[] = {
        {u"abc", DT_CALCRECT | DT_SINGLELINE, {0, 0, 30, 25}, 25},
        {u"one two three", DT_CALCRECT | DT_WORDBREAK, {0, 0, 70, 50}, 50},  // box 80 wide
        {u"ab\r\ncdef\nx", DT_CALCRECT, {0, 0, 40, 75}, 75},
        {u"&File", DT_CALCRECT | DT_SINGLELINE, {0, 0, 40, 25}, 25},
        {u"&File", DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX, {0, 0, 50, 25}, 25},
        {u"a\tb", DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 90, 25}, 25},
    };
    for (const Case& c : cases) {
        // DT_CALCRECT writes the measured size into the rectangle, so each case needs its own copy
        // of the box.
        RECT r{0, 0, 80, 100};
        EXPECT_EQ(DrawTextW(dc, c.Text, -1, &r, c.Format), c.Height);
        // The label takes the first three characters, so each text in the table must have at least
        // three.
        EXPECT_EQ(r, c.Expected) << std::string(c.Text, c.Text + 3);
    }
    EXPECT_EQ(dc.Ink(), (RECT{})) << "measuring draws nothing";

    SetBkColor(dc, RGB(0, 0, 255));
    RECT box{0, 0, 100, 100};
    DrawTextW(dc, u"abcd", 4, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // 40 by 25 in a box of 100: left is (100 - 40) / 2 = 30, top is 75 / 2 = 37, rounded down. The
    // extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(dc.Ink(), (RECT{30, 37, 70, 62}));
    RECT all{0, 0, 200, 200};
    // Wipes the previous text, which Ink would otherwise include in the next box.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    box = RECT{0, 0, 100, 100};
    DrawTextW(dc, u"abcd", 4, &box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    EXPECT_EQ(dc.Ink(), (RECT{60, 75, 100, 100}));
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    box = RECT{0, 0, 25, 100};
    // The text is 60 wide and the box 25. Without DT_NOCLIP the drawing, background included,
    // stops at the box.
    DrawTextW(dc, u"abcdef", 6, &box, DT_SINGLELINE);
    EXPECT_EQ(dc.Ink(), (RECT{0, 0, 25, 25})) << "clipped to its box";
}

TEST(GdiText, ARealFontDrawsAntiAliasedGlyphs) {
    GdiFixedMetricsScope real(false);
    MemoryDC dc(120, 40);
    FontOn font(dc, MakeFont(-24, u"Arial"));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 5, 5, u"Hello", 5);
    int grey = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            // The text is black on white, so any other colour comes from a partly covered pixel at
            // a glyph's edge.
            if (c != RGB(255, 255, 255) && c != RGB(0, 0, 0)) ++grey;
        }
    EXPECT_GT(grey, 20);
    // Solid black must appear as well, or a faint smear of grey would pass the check above.
    EXPECT_GT(dc.Count(RGB(0, 0, 0)), 30);
    dc.Save("kivgdi-hello.png");
}

}  // namespace
