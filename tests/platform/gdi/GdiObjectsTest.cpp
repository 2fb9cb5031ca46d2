// Handles, stock objects, selection and deletion rules.
#include <cstring>

#include "GdiTestSupport.h"

namespace {

// Exercises the lifetime rules of GDI handles: what selecting an object returns, when deleting it
// is refused, and what a query answers before and after deletion. Objects are created, selected
// into a DC, swapped back out and then deleted, and that order matters because an object still
// held by a DC refuses to go. GetObjectW and GetObjectType serve as probes: they answer 0 for a
// dead handle. Two tests also compare the live object count before and after, which has to come
// out even.
TEST(GdiObjects, StockObjectsAreStableAndSurviveDeletion) {
    for (int index : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                      BLACK_PEN, NULL_PEN, ANSI_VAR_FONT, SYSTEM_FONT, DEFAULT_GUI_FONT, DEFAULT_PALETTE}) {
        HGDIOBJ stock = GetStockObject(index);
        ASSERT_NE(stock, nullptr) << index;
        EXPECT_EQ(stock, GetStockObject(index));
        // Deleting a stock handle reports success but must do nothing. The type query that follows
        // tells the two apart, since a dead handle would answer 0.
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_NE(GetObjectType(stock), 0u) << "stock object " << index << " was deleted";
    }
    // Both names have the same index in the Windows headers, so one handle is expected.
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
    EXPECT_EQ(GetStockObject(99), nullptr);
    LOGBRUSH lb;
    // GetObjectW answers the number of bytes written. Asserting the full size first keeps the next
    // line from reading an unfilled struct.
    ASSERT_EQ(GetObjectW(GetStockObject(GRAY_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
    ASSERT_EQ(GetObjectW(GetStockObject(NULL_BRUSH), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_NULL);
}

TEST(GdiObjects, SelectAnswersThePreviousObjectAndANewDCHoldsTheDefaults) {
    MemoryDC dc(4, 4);
    // Made directly, without the helper, so that what it holds is exactly what CreateCompatibleDC
    // put there.
    HDC plain = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetCurrentObject(plain, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(plain, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(plain, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(plain, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    BITMAP bm;
    ASSERT_GT(GetObjectW(GetCurrentObject(plain, OBJ_BITMAP), sizeof bm, &bm), 0);
    // A new memory DC starts with a 1 by 1 monochrome bitmap.
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteDC(plain);

    HPEN red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_DOT, 0, RGB(0, 0, 255));
    // Every answer names the pen selected one call earlier: stock black, red, blue, then red
    // again. The last call puts the stock pen back, which frees both pens for the deletes below.
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, blue), red);
    EXPECT_EQ(SelectObject(dc, red), blue);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_EQ(SelectObject(dc, red), nullptr) << "a deleted handle cannot be selected";
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
}

TEST(GdiObjects, ASelectedObjectCannotBeDeletedUntilDeselected) {
    MemoryDC dc(4, 4);
    // Counted after the DC is made, so whatever the DC owns is in both readings and only the brush
    // changes the number.
    int before = GdiLiveObjectCount();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(GdiLiveObjectCount(), before + 1);
    HGDIOBJ old = SelectObject(dc, brush);
    EXPECT_FALSE(DeleteObject(brush));
    LOGBRUSH lb;
    EXPECT_EQ(GetObjectW(brush, sizeof lb, &lb), static_cast<int>(sizeof lb)) << "the refused delete kept the brush";
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    // Putting the old brush back releases this one, and the same delete that was refused above now
    // succeeds.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)) << "a second delete of the same handle fails";
    // No bytes are written for a dead handle, so lb still holds its earlier contents.
    EXPECT_EQ(GetObjectW(brush, sizeof lb, &lb), 0);
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

// The second pen is created right after the first is deleted, when reuse of the freed place is
// most likely. The stale handle must still differ from the new one and answer type 0, or old code
// could act on a stranger's pen.
TEST(GdiObjects, AHandleOfADeletedObjectNeverNamesItsSuccessor) {
    HPEN first = CreatePen(PS_SOLID, 1, 0);
    ASSERT_TRUE(DeleteObject(first));
    HPEN second = CreatePen(PS_SOLID, 3, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(GetObjectType(second), OBJ_PEN);
    // A value no create call returned here must be turned down by lookup. It needs more than 32
    // bits, so the braces only compile where uintptr_t is wider than that.
    EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(uintptr_t{0x123456789})), 0u);
    DeleteObject(second);
}

TEST(GdiObjects, LogicalObjectsComeBackAsTheyWereMade) {
    // Zeroed first because memcmp below compares the whole struct, including the part of the face
    // name after the terminator.
    LOGFONTW lf{};
    lf.lfHeight = -17;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    lf.lfEscapement = 450;
    // The size includes the terminator: 16 units of the 32 in lfFaceName.
    std::memcpy(lf.lfFaceName, u"Times New Roman", sizeof(u"Times New Roman"));
    HFONT font = CreateFontIndirectW(&lf);
    LOGFONTW back;
    ASSERT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof back));
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);
    // With no buffer the call answers the size needed.
    EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));

    HPEN pen = CreatePen(PS_DASHDOT, 3, RGB(9, 8, 7));
    LOGPEN lp;
    ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, PS_DASHDOT);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    // Pen style 9 is out of range, so no handle is made and there is nothing to delete.
    EXPECT_EQ(CreatePen(9, 1, 0), nullptr);

    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 255, 0));
    LOGBRUSH lb;
    ASSERT_EQ(GetObjectW(hatch, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, static_cast<uintptr_t>(HS_CROSS));
    // Hatch styles run from 0 to 5, which makes 6 the first invalid one.
    EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);

    // LOGPALETTE already contains one entry, so room for two more gives three.
    LOGPALETTE* lp2 = static_cast<LOGPALETTE*>(std::malloc(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)));
    lp2->palVersion = 0x300;
    lp2->palNumEntries = 3;
    for (int i = 0; i < 3; ++i) lp2->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i * 2), BYTE(i * 3), 0};
    HPALETTE pal = CreatePalette(lp2);
    // The source block is gone before the palette is queried, so the answers below must come from
    // the palette's own entries.
    std::free(lp2);
    WORD entries = 0;
    // For a palette GetObjectW yields just the entry count, a 2-byte WORD.
    ASSERT_EQ(GetObjectW(pal, sizeof entries, &entries), 2);
    EXPECT_EQ(entries, 3);
    PALETTEENTRY got[3];
    // Five entries are asked for from index 1, but only 1 and 2 exist, so the answer is 2. got[1]
    // is then palette entry 2, built above as (2, 2*2, 2*3).
    EXPECT_EQ(GetPaletteEntries(pal, 1, 5, got), 2u);
    EXPECT_EQ(got[1], (PALETTEENTRY{2, 4, 6, 0}));

    for (HGDIOBJ o : {HGDIOBJ(font), HGDIOBJ(pen), HGDIOBJ(hatch), HGDIOBJ(pal)}) EXPECT_TRUE(DeleteObject(o));
}

TEST(GdiObjects, APatternBrushKeepsItsOwnCopyOfTheBitmap) {
    // Scan lines of a bitmap are padded to 16 bits, hence one WORD per row. The 8 pixels sit in
    // the first byte, so rows 0, 2, 4 and 6 are all ones and the others all zeros.
    WORD rows[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bits);
    ASSERT_NE(brush, nullptr);
    // The bitmap goes before the brush is first used, so the fill below can only work from a copy.
    ASSERT_TRUE(DeleteObject(bits));
    MemoryDC dc(8, 8);
    // A monochrome pattern has no colours of its own; it takes them from the DC being painted, so
    // they are set before the fill.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    RECT all{0, 0, 8, 8};
    FillRect(dc, &all, brush);
    // 1 bits take the background colour, 0 bits the text colour.
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(255, 0, 0));
    // Four rows of ones, 8 pixels each.
    EXPECT_EQ(dc.Count(RGB(0, 0, 255)), 32);
    DeleteObject(brush);
}

TEST(GdiObjects, ABitmapIsSelectedIntoOneMemoryDCAtATime) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 10, 10);
    HGDIOBJ oldA = SelectObject(a, bitmap);
    ASSERT_NE(oldA, nullptr);
    // The bitmap is still in DC a, so b must refuse it, and the delete that follows is refused for
    // the same reason.
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr) << "only memory DCs take bitmaps";
    // Giving a its first bitmap back is what makes the next selection into b possible.
    SelectObject(a, oldA);
    EXPECT_NE(SelectObject(b, bitmap), nullptr);
    DeleteDC(b);  // deleting the DC lets the bitmap go
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(a);
    ReleaseDC(nullptr, screen);
}

// CreateCompatibleBitmap takes its depth from the bitmap the DC holds. A fresh memory DC holds a
// monochrome one, so a colour bitmap has to be made from the screen DC instead.
TEST(GdiObjects, AMemoryDCWithItsOneBitBitmapMakesOneBitBitmaps) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mem, 5, 5);
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 5, 5);
    BITMAP bm;
    GetObjectW(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    GetObjectW(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST(GdiObjects, NothingLeaksThroughAFullRoundOfDrawing) {
    int objects = GdiLiveObjectCount();
    int dcs = GdiLiveDCCount();
    {
        // The inner block ends the helper's life before the counts are read; otherwise its DC
        // would still be included.
        MemoryDC dc(20, 20);
        HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
        HGDIOBJ old = SelectObject(dc, font);
        TextOutW(dc, 0, 0, u"x", 1);
        SelectObject(dc, old);
        DeleteObject(font);
        HRGN rgn = CreateRectRgn(0, 0, 5, 5);
        SelectClipRgn(dc, rgn);
        // SelectClipRgn works from a copy, so the region can be deleted while the DC is still
        // clipped by it.
        DeleteObject(rgn);
    }
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_EQ(GdiLiveDCCount(), dcs);
}

TEST(GdiObjects, PalettesOnPaletteAndTrueColourDevices) {
    HDC trueColour = GetDC(nullptr);
    // A true-colour device has no system palette: its size is 0 and asking for entries yields
    // none.
    EXPECT_EQ(GetDeviceCaps(trueColour, SIZEPALETTE), 0);
    PALETTEENTRY e[20];
    EXPECT_EQ(GetSystemPaletteEntries(trueColour, 0, 20, e), 0u);
    ReleaseDC(nullptr, trueColour);

    // An 8-bit device with 256 palette entries, the case in which RC_PALETTE and the system
    // palette apply.
    GdiRasterDevice device;
    device.Width = 8;
    device.Height = 8;
    device.BitsPixel = 8;
    device.SizePalette = 256;
    HDC pal = GdiCreateImageDC(device);
    EXPECT_EQ(GetDeviceCaps(pal, SIZEPALETTE), 256);
    EXPECT_TRUE(GetDeviceCaps(pal, RASTERCAPS) & RC_PALETTE);
    PALETTEENTRY all[256];
    ASSERT_EQ(GetSystemPaletteEntries(pal, 0, 256, all), 256u);
    // Spot checks near both ends of the table, where the fixed system colours sit.
    EXPECT_EQ(all[0], (PALETTEENTRY{0, 0, 0, 0}));
    EXPECT_EQ(all[7], (PALETTEENTRY{192, 192, 192, 0}));
    EXPECT_EQ(all[249], (PALETTEENTRY{255, 0, 0, 0}));
    EXPECT_EQ(all[255], (PALETTEENTRY{255, 255, 255, 0}));
    // The start index moves the source, not the target, so entry 248 lands in e[0].
    ASSERT_EQ(GetSystemPaletteEntries(pal, 248, 8, e), 8u);
    EXPECT_EQ(e[0], all[248]);

    // One entry is inside LOGPALETTE and 15 follow, 16 in all. The raw bytes need the alignment
    // because they are used as that struct.
    alignas(LOGPALETTE) unsigned char block[sizeof(LOGPALETTE) + 15 * sizeof(PALETTEENTRY)];
    auto* lp = reinterpret_cast<LOGPALETTE*>(block);
    lp->palVersion = 0x300;
    lp->palNumEntries = 16;
    for (int i = 0; i < 16; ++i) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i * 16), 0, 0, 0};
    HPALETTE palette = CreatePalette(lp);
    HPALETTE old = SelectPalette(pal, palette, TRUE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    // The answer is the number of entries mapped, here all 16.
    EXPECT_EQ(RealizePalette(pal), 16u);
    // A selected palette is protected like a selected brush, so the old one goes back in before
    // the second delete.
    EXPECT_FALSE(DeleteObject(palette));
    EXPECT_EQ(SelectPalette(pal, old, TRUE), palette);
    EXPECT_TRUE(DeleteObject(palette));
    DeleteDC(pal);
}

}  // namespace
