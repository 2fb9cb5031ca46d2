// Pixels that shapes, pens, brushes, raster operations and bitmaps produce.
#include <cstring>
#include <vector>

#include "GdiTestSupport.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// A COLORREF keeps red in its lowest byte, so this is 0x0000FF.
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(GdiDraw, RectangleKeepsRightAndBottomEdgesOutside) {
    MemoryDC dc(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    Rectangle(dc, 2, 3, 12, 9);
    // The box is half open: columns 2 to 11 and rows 3 to 8, which is 10 by 6 pixels.
    EXPECT_EQ(dc.Ink(), (RECT{2, 3, 12, 9}));
    // Top and bottom rows take 10 pixels each and the two sides 4 more each, 28 in all. The 8 by 4
    // interior makes up the rest of the 60.
    EXPECT_EQ(dc.Count(kBlack), 2 * 10 + 2 * 4) << "a one-pixel frame on the outermost pixels";
    EXPECT_EQ(dc.Count(kRed), 8 * 4);
    // With the null pen the fill stops one pixel short.
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 2, 3, 12, 9);
    EXPECT_EQ(dc.Ink(), (RECT{2, 3, 11, 8}));
    // FillRect fills the whole box without the last row and column.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT box{2, 3, 12, 9};
    FillRect(dc, &box, red);
    EXPECT_EQ(dc.Ink(), box);
    EXPECT_EQ(dc.Count(kRed), 60);
    // A brush has to be selected out of the DC before it is deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(red);
}

TEST(GdiDraw, ShapesStayInsideTheirBox) {
    struct Case {
        const char* Name;
        int Pen;  // width
        // The lambdas capture nothing, so they convert to plain function pointers.
        bool (*Draw)(HDC);
    } cases[] = {
        {"ellipse", 1, [](HDC dc) { return Ellipse(dc, 5, 6, 45, 30) != 0; }},
        {"round rect", 1, [](HDC dc) { return RoundRect(dc, 5, 6, 45, 30, 10, 10) != 0; }},
        {"pie", 1, [](HDC dc) { return Pie(dc, 5, 6, 45, 30, 45, 18, 5, 18) != 0; }},
        {"chord", 1, [](HDC dc) { return Chord(dc, 5, 6, 45, 30, 45, 18, 5, 18) != 0; }},
        {"inside frame", 5, [](HDC dc) { return Rectangle(dc, 5, 6, 45, 30) != 0; }},
    };
    for (const Case& c : cases) {
        MemoryDC dc(60, 40);
        // A solid pen 5 wide would be centred on the edge and spill out of the box. PS_INSIDEFRAME
        // moves the whole stroke inside.
        HPEN pen = CreatePen(c.Pen > 1 ? PS_INSIDEFRAME : PS_SOLID, c.Pen, kBlack);
        HGDIOBJ old = SelectObject(dc, pen);
        ASSERT_TRUE(c.Draw(dc)) << c.Name;
        RECT ink = dc.Ink();
        EXPECT_GE(ink.left, 5) << c.Name;
        EXPECT_GE(ink.top, 6) << c.Name;
        EXPECT_LE(ink.right, 45) << c.Name;
        EXPECT_LE(ink.bottom, 30) << c.Name;
        // The limits above would also pass for a shape that is far too small, so the ink must come
        // within two pixels of the right edge. The bottom has no such check, because the pie and
        // the chord cover only the upper half.
        EXPECT_GE(ink.right, 43) << c.Name;
        EXPECT_GT(dc.Count(kBlack), 20) << c.Name;
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiDraw, PieAndArcRunCounterClockwise) {
    MemoryDC dc(40, 40);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    // From 3 o'clock to 12 o'clock: the upper right quarter.
    Pie(dc, 0, 0, 40, 40, 40, 20, 20, 0);
    // A quarter of a circle of radius 20 has about 314 pixels. The limit of 200 leaves room for
    // the black outline and for rounding.
    EXPECT_GT(dc.Count(kRed, 21, 1, 39, 19), 200);
    // Drawn clockwise, the pie would fill the other three quarters. This check and the next look
    // at the left side and the lower half.
    EXPECT_EQ(dc.Count(kRed, 0, 0, 19, 40), 0);
    EXPECT_EQ(dc.Count(kRed, 0, 21, 40, 40), 0);
    SelectObject(dc, old);
    DeleteObject(red);
}

TEST(GdiDraw, LinesLeaveOutTheirLastPixelAndThinPensAreOneDevicePixel) {
    MemoryDC dc(30, 30);
    // The two extents make one logical unit three device pixels.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 3, 3, nullptr);
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 5, 1);
    SetMapMode(dc, MM_TEXT);
    // The line runs from device x 3 to 15 and leaves out pixel 15. It is one row high; a pen
    // scaled with the mapping would give three.
    EXPECT_EQ(dc.Ink(), (RECT{3, 3, 15, 4}));
    POINT cp;
    GetCurrentPositionEx(dc, &cp);
    // The current position is kept in logical units, so the change of mapping mode leaves it at 5,
    // 1 and not at 15, 3.
    EXPECT_EQ(cp, (POINT{5, 1}));
    POINT pts[] = {{20, 10}, {20, 20}, {25, 20}};
    Polyline(dc, pts, 3);
    EXPECT_EQ(GetPixel(dc, 20, 10), kBlack);
    EXPECT_EQ(GetPixel(dc, 20, 20), kBlack);
    EXPECT_EQ(GetPixel(dc, 25, 20), kWhite);
    // Ten pixels go down from row 10 to 19, then five go right from column 20 to 24. The corner
    // counts once, and the area starts below the first line.
    EXPECT_EQ(dc.Count(kBlack, 19, 9, 30, 30), 15);
}

TEST(GdiDraw, PenStyles) {
    struct Case {
        int Style;
        int Width;
        int Expected;  // black pixels of a 48-pixel line
    } cases[] = {
        {PS_SOLID, 0, 48}, {PS_DASH, 0, 36}, {PS_DOT, 0, 24}, {PS_DASHDOT, 0, 24}, {PS_NULL, 0, 0},
        {PS_DASH, 3, 48 * 3},  // wide styled pens draw solid
    };
    for (const Case& c : cases) {
        MemoryDC dc(60, 20);
        SetBkMode(dc, TRANSPARENT);
        HPEN pen = CreatePen(c.Style, c.Width, kBlack);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 0, 10, nullptr);
        LineTo(dc, 48, 10);
        int ink = dc.Count(kBlack);
        if (c.Width > 1)
            EXPECT_NEAR(ink, c.Expected, 12) << c.Style;
        else
            EXPECT_EQ(ink, c.Expected) << c.Style;
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiDraw, OpaqueBackgroundFillsTheGapsOfStyledPensAndHatches) {
    MemoryDC dc(60, 20);
    HPEN pen = CreatePen(PS_DOT, 0, kBlack);
    HGDIOBJ old = SelectObject(dc, pen);
    SetBkColor(dc, kRed);
    MoveToEx(dc, 0, 10, nullptr);
    LineTo(dc, 48, 10);
    // A new DC has an opaque background, so the 24 gap pixels are painted red instead of being
    // left white.
    EXPECT_EQ(dc.Count(kBlack), 24);
    EXPECT_EQ(dc.Count(kRed), 24);
    SelectObject(dc, old);
    DeleteObject(pen);

    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlack);
    RECT all{0, 0, 60, 20};
    // Clears the dotted line, which crosses the box at row 10 and would spoil the counts below.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT box{0, 0, 16, 16};
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &box, hatch);
    // Each 8 by 8 cell of the hatch has one full row and one full column, 8 + 8 - 1 = 15 pixels.
    // The box holds four cells, so 60 are black and 256 - 60 = 196 are gaps.
    EXPECT_EQ(dc.Count(kBlack, 0, 0, 16, 16), 60);
    EXPECT_EQ(dc.Count(kWhite, 0, 0, 16, 16), 196);
    SetBkMode(dc, OPAQUE);
    FillRect(dc, &box, hatch);
    // The background colour is still the red set for the pen above.
    EXPECT_EQ(dc.Count(kRed, 0, 0, 16, 16), 196);
    DeleteObject(hatch);
}

TEST(GdiDraw, BinaryRasterOperations) {
    MemoryDC dc(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SetROP2(dc, R2_XORPEN);
    // Without a pen the fill stops one pixel short, so this covers 10 by 10 pixels.
    Rectangle(dc, 0, 0, 11, 11);
    // White XOR red clears the red channel and keeps green and blue.
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 255));
    Rectangle(dc, 0, 0, 11, 11);
    EXPECT_EQ(dc.Count(kWhite), 400) << "XOR twice gives back the picture";
    SetROP2(dc, R2_NOP);
    Rectangle(dc, 0, 0, 11, 11);
    EXPECT_EQ(dc.Count(kWhite), 400);
    SetROP2(dc, R2_NOT);
    Rectangle(dc, 0, 0, 11, 11);
    // R2_NOT inverts what is there and ignores the red brush, so 100 white pixels turn black.
    EXPECT_EQ(dc.Count(kBlack), 100);
    SelectObject(dc, old);
    DeleteObject(red);
}

TEST(GdiDraw, TernaryRasterOperationsOfBitBlt) {
    MemoryDC src(4, 1), dst(4, 1);
    // All zeros, all ones and two mixed values, so that a wrong operation shows in at least one
    // pixel. For example, SRCAND on the third gives F0 & 0F = 00, 0F & FF = 0F and 55 & 33 = 11.
    const COLORREF s[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0xF0, 0x0F, 0x55), RGB(0x12, 0x34, 0x56)};
    const COLORREF d = RGB(0x0F, 0xFF, 0x33);
    struct Case {
        DWORD Rop;
        COLORREF (*Expect)(COLORREF s, COLORREF d, COLORREF p);
    } cases[] = {
        {SRCCOPY, [](COLORREF s, COLORREF, COLORREF) { return s; }},
        {SRCAND, [](COLORREF s, COLORREF d, COLORREF) { return s & d; }},
        {SRCPAINT, [](COLORREF s, COLORREF d, COLORREF) { return s | d; }},
        {SRCINVERT, [](COLORREF s, COLORREF d, COLORREF) { return s ^ d; }},
        {NOTSRCCOPY, [](COLORREF s, COLORREF, COLORREF) { return ~s & 0xFFFFFF; }},
        {DSTINVERT, [](COLORREF, COLORREF d, COLORREF) { return ~d & 0xFFFFFF; }},
        {PATCOPY, [](COLORREF, COLORREF, COLORREF p) { return p; }},
        {PATINVERT, [](COLORREF, COLORREF d, COLORREF p) { return p ^ d; }},
        {MERGECOPY, [](COLORREF s, COLORREF, COLORREF p) { return s & p; }},
        {BLACKNESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF{0}; }},
        {WHITENESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF{0xFFFFFF}; }},
    };
    const COLORREF p = RGB(0x80, 0x40, 0x20);
    HBRUSH pattern = CreateSolidBrush(p);
    // The pattern operand of a BitBlt is the brush selected into the destination DC.
    HGDIOBJ old = SelectObject(dst, pattern);
    for (int x = 0; x < 4; ++x) SetPixel(src, x, 0, s[x]);
    for (const Case& c : cases) {
        // The previous operation overwrote the destination, so each case starts again from d.
        for (int x = 0; x < 4; ++x) SetPixel(dst, x, 0, d);
        ASSERT_TRUE(BitBlt(dst, 0, 0, 4, 1, src, 0, 0, c.Rop));
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst, x, 0), c.Expect(s[x], d, p)) << std::hex << c.Rop << " " << x;
    }
    EXPECT_FALSE(BitBlt(dst, 0, 0, 4, 1, nullptr, 0, 0, SRCCOPY)) << "SRCCOPY needs a source";
    // PATCOPY reads no source, so a null source DC is accepted.
    EXPECT_TRUE(BitBlt(dst, 0, 0, 4, 1, nullptr, 0, 0, PATCOPY));
    SelectObject(dst, old);
    DeleteObject(pattern);
}

TEST(GdiDraw, OneBitBitmapsTakeTheTextAndBackgroundColours) {
    HDC mono = CreateCompatibleDC(nullptr);
    // Each row is one 16-bit word, stored low byte first, and the top bit of the first byte is the
    // leftmost pixel.
    WORD rows[2] = {0x0080, 0x0040};  // pixel 0 of row 0 and pixel 1 of row 1 are white
    HBITMAP bits = CreateBitmap(2, 2, 1, 1, rows);
    HGDIOBJ oldBits = SelectObject(mono, bits);
    MemoryDC dst(4, 4);
    SetTextColor(dst, RGB(0, 0, 255));
    SetBkColor(dst, RGB(0, 255, 0));
    StretchBlt(dst, 0, 0, 4, 4, mono, 0, 0, 2, 2, SRCCOPY);
    // Set bits take the background colour and clear bits the text colour. Each source pixel covers
    // 2 by 2 here, so the two set bits give 8 green pixels.
    EXPECT_EQ(GetPixel(dst, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dst, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dst, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dst, 3, 3), RGB(0, 255, 0));
    EXPECT_EQ(dst.Count(RGB(0, 255, 0)), 8);

    // Colour to one bit: the source's background colour becomes white.
    MemoryDC colour(2, 1);
    SetPixel(colour, 0, 0, kRed);
    SetBkColor(colour, kRed);
    BitBlt(mono, 0, 0, 2, 1, colour, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono, 0, 0), kWhite);
    // Pixel 1 was never painted and is white, yet it turns black: whatever differs from the
    // background colour does.
    EXPECT_EQ(GetPixel(mono, 1, 0), kBlack);
    SelectObject(mono, oldBits);
    DeleteObject(bits);
    DeleteDC(mono);
}

// A 2x2 picture in each layout: top-left red, top-right green, bottom-left
// blue, bottom-right white.
struct Dib {
    // Header, colour masks and colour table lie one after the other in this block, as GDI expects
    // behind a BITMAPINFO pointer.
    std::vector<uint8_t> Info;
    std::vector<uint8_t> Bits;
    // Points into Info, so it holds only while the Dib lives and Info is not resized.
    const BITMAPINFO* Header() const { return reinterpret_cast<const BITMAPINFO*>(Info.data()); }
};

// Writes the header with its masks and table first, then the rows. Up to 8 bits a pixel is stored
// as its index y * 2 + x into table; deeper formats store the colour. A core header has no way to
// say top-down and ignores both topDown and compression, so pass core with a bottom-up BI_RGB
// picture.
Dib MakeDib(int bitCount, bool topDown, DWORD compression = BI_RGB, bool core = false) {
    const COLORREF picture[2][2] = {{kRed, RGB(0, 255, 0)}, {RGB(0, 0, 255), kWhite}};
    const COLORREF table[4] = {kRed, RGB(0, 255, 0), RGB(0, 0, 255), kWhite};
    Dib d;
    size_t tableSize = bitCount <= 8 ? (size_t{1} << bitCount) : 0;
    if (core) {
        BITMAPCOREHEADER h;
        h.bcWidth = 2;
        h.bcHeight = 2;
        h.bcPlanes = 1;
        h.bcBitCount = static_cast<WORD>(bitCount);
        d.Info.resize(sizeof h + tableSize * 3);
        std::memcpy(d.Info.data(), &h, sizeof h);
        // At most four entries are filled and the rest stay black. With one bit the table has just
        // two, red and green.
        for (size_t i = 0; i < std::min<size_t>(tableSize, 4); ++i) {
            // Core tables use three bytes an entry, blue first; the other header uses four, with a
            // zero at the end.
            d.Info[sizeof h + i * 3] = GetBValue(table[i]);
            d.Info[sizeof h + i * 3 + 1] = GetGValue(table[i]);
            d.Info[sizeof h + i * 3 + 2] = GetRValue(table[i]);
        }
    } else {
        BITMAPINFOHEADER h;
        h.biWidth = 2;
        h.biHeight = topDown ? -2 : 2;
        h.biBitCount = static_cast<WORD>(bitCount);
        h.biCompression = compression;
        size_t masks = compression == BI_BITFIELDS ? 12 : 0;
        d.Info.resize(sizeof h + masks + tableSize * 4);
        std::memcpy(d.Info.data(), &h, sizeof h);
        if (compression == BI_BITFIELDS) {
            // With 16 bits the masks give green six bits and red and blue five. With 32 bits each
            // colour has a whole byte.
            uint32_t m[3] = {bitCount == 16 ? 0xF800u : 0xFF0000u, bitCount == 16 ? 0x07E0u : 0xFF00u,
                             bitCount == 16 ? 0x001Fu : 0xFFu};
            std::memcpy(d.Info.data() + sizeof h, m, 12);
        }
        for (size_t i = 0; i < std::min<size_t>(tableSize, 4); ++i) {
            RGBQUAD q{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
            std::memcpy(d.Info.data() + sizeof h + i * 4, &q, 4);
        }
    }
    // Rows are padded to a multiple of four bytes: two 24-bit pixels are 48 bits, which rounds up
    // to 8 bytes.
    size_t stride = ((2 * bitCount + 31) / 32) * 4;
    d.Bits.assign(stride * 2, 0);
    for (int y = 0; y < 2; ++y) {
        // A bottom-up picture keeps its last row first in memory.
        int stored = topDown ? y : 1 - y;
        uint8_t* row = d.Bits.data() + stride * stored;
        for (int x = 0; x < 2; ++x) {
            COLORREF c = picture[y][x];
            int index = y * 2 + x;
            uint8_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            switch (bitCount) {
            // One bit cannot hold four indexes, so only the bottom-right pixel gets entry 1 and
            // the other three get entry 0.
            case 1: row[0] |= static_cast<uint8_t>(((index == 3) ? 1 : 0) << (7 - x)); break;
            // Two pixels share a byte with the left one in the high half, so the lower row is
            // stored as 0x23.
            case 4: row[0] |= static_cast<uint8_t>(index << (x ? 0 : 4)); break;
            case 8: row[x] = static_cast<uint8_t>(index); break;
            case 16: {
                // Without masks 16-bit pixels have five bits a colour. Pure green is 0x07E0 with
                // the masks and 0x03E0 without.
                uint16_t v = compression == BI_BITFIELDS ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                                         : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                std::memcpy(row + x * 2, &v, 2);
                break;
            }
            case 24:
                row[x * 3] = b;
                row[x * 3 + 1] = g;
                row[x * 3 + 2] = r;
                break;
            case 32: {
                uint32_t v = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
                std::memcpy(row + x * 4, &v, 4);
                break;
            }
            }
        }
    }
    return d;
}

TEST(GdiDraw, StretchDIBitsReadsEveryLayout) {
    struct Case {
        int BitCount;
        bool TopDown;
        DWORD Compression;
        bool Core;
    } cases[] = {
        {4, false, BI_RGB, false},  {8, false, BI_RGB, false},       {8, true, BI_RGB, false},
        {16, false, BI_RGB, false}, {16, true, BI_BITFIELDS, false}, {24, false, BI_RGB, false},
        {24, true, BI_RGB, false},  {32, false, BI_RGB, false},      {32, true, BI_BITFIELDS, false},
        {8, false, BI_RGB, true},   {24, false, BI_RGB, true},
    };
    for (const Case& c : cases) {
        Dib d = MakeDib(c.BitCount, c.TopDown, c.Compression, c.Core);
        MemoryDC dc(6, 6);
        SCOPED_TRACE(testing::Message() << c.BitCount << (c.TopDown ? " top-down" : " bottom-up")
                                        << (c.Core ? " core" : ""));
        // The library's size must match the padded rows that MakeDib worked out by itself.
        ASSERT_EQ(GdiDibImageSize(d.Header()), d.Bits.size());
        // The result counts source rows, 2, and not the 4 rows drawn.
        ASSERT_EQ(StretchDIBits(dc, 1, 1, 4, 4, 0, 0, 2, 2, d.Bits.data(), d.Header(), DIB_RGB_COLORS, SRCCOPY), 2);
        EXPECT_EQ(GetPixel(dc, 1, 1), kRed);
        // Each source pixel covers 2 by 2 starting at 1, 1, so the green one fills columns 3 and 4
        // of rows 1 and 2.
        EXPECT_EQ(GetPixel(dc, 4, 2), RGB(0, 255, 0));
        EXPECT_EQ(GetPixel(dc, 2, 4), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 4, 4), kWhite);
        EXPECT_EQ(dc.Count(kRed), 4);
        // The picture ends at pixel 4, so this one must be untouched.
        EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
    }
    // One bit: black and white from its own table, not the DC's colours.
    Dib mono = MakeDib(1, false);
    MemoryDC dc(2, 2);
    SetTextColor(dc, RGB(0, 0, 255));
    StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, mono.Bits.data(), mono.Header(), DIB_RGB_COLORS, SRCCOPY);
    // Clear bits take the first table entry and set bits the second. The blue text colour must not
    // show up.
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
}

TEST(GdiDraw, StretchDIBitsRefusesBadHeaders) {
    Dib good = MakeDib(24, false);
    MemoryDC dc(4, 4);
    // Each call changes one field in a fresh copy of a good picture, so a refusal has a single
    // cause. The result 0 means refused.
    auto with = [&](auto change) {
        Dib d = good;
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(d.Info.data());
        change(*h);
        return StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, d.Bits.data(), d.Header(), DIB_RGB_COLORS, SRCCOPY);
    };
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biBitCount = 7; }), 0);
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }), 0);
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }), 0) << "no masks for 24 bits";
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biWidth = 0; }), 0);
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biWidth = -2; }), 0);
    // This height has no positive counterpart in 32 bits, so it cannot be negated as a top-down
    // height is.
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }), 0);
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biPlanes = 2; }), 0);
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biSize = 20; }), 0);
    // StretchDIBits is not told how long the buffer is, so such a width has to be refused from the
    // header alone.
    EXPECT_EQ(with([](BITMAPINFOHEADER& h) { h.biWidth = 1 << 20; }), 0);
    EXPECT_EQ(GdiDibImageSize(good.Header()), 16u);
    // The info size covers the 40-byte header and a full table of 256 entries.
    EXPECT_EQ(GdiDibInfoSize(MakeDib(8, false).Header()), 40u + 256 * 4);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, good.Header(), DIB_RGB_COLORS, SRCCOPY), 0);
    // A source rectangle off the picture draws only the part on it.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 1, 0, 2, 2, good.Bits.data(), good.Header(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 3, 3), kWhite);
}

TEST(GdiDraw, DibSectionPixelsAndDrawingStayInStep) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 3;
    // The negative height makes the first row in memory the top one.
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biBitCount = 24;
    void* raw = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(section, nullptr);
    auto* bits = static_cast<uint8_t*>(raw);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    bits[2] = 255;  // top-left pixel red, written by the caller
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    SetPixel(dc, 2, 1, RGB(1, 2, 3));
    // Three pixels take 9 bytes, padded to 12. Pixel 2 of the second row starts at 12 + 6 with its
    // blue value 3, and its red value 1 follows two bytes later.
    EXPECT_EQ(bits[12 + 6], 3);  // row stride 12, blue first
    EXPECT_EQ(bits[12 + 8], 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    // The pixel memory belongs to the section, so bits must not be used after this.
    DeleteObject(section);
}

}  // namespace
