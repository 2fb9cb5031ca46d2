// DC state: save and restore, mapping, clipping, capabilities, the call log.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "GdiTestSupport.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiFontEngine.h"

namespace {

// Checks the state a DC carries from call to call: saved levels, coordinate mapping, clip, current
// position, capabilities and the recorded call log. The tests change state through setters, then
// read it back directly or through its effect, such as the number of pixels a fill reached.
// Mapping sits under much of this, since points, clip rectangles and fills pass through it on
// their way to the device. Screen settings are shared beyond a single DC, so the test that
// replaces them also puts them back.
TEST(GdiState, RestoreDCTakesAbsoluteAndRelativeLevels) {
    MemoryDC dc(10, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    SetTextColor(dc, RGB(1, 0, 0));
    // SaveDC answers the new level, counting from 1.
    EXPECT_EQ(SaveDC(dc), 1);
    SetTextColor(dc, RGB(2, 0, 0));
    // Pen, mapping mode and clip all change after level 1 was saved, so returning to that level
    // must undo all three.
    SelectObject(dc, pen);
    SetMapMode(dc, MM_ANISOTROPIC);
    IntersectClipRect(dc, 0, 0, 5, 5);
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(3, 0, 0));
    EXPECT_EQ(SaveDC(dc), 3);
    SetTextColor(dc, RGB(4, 0, 0));

    EXPECT_TRUE(RestoreDC(dc, -1));
    // The relative step restores the newest save, level 3, taken while the colour was 3,0,0.
    // Levels 1 and 2 remain.
    EXPECT_EQ(GetTextColor(dc), RGB(3, 0, 0));
    EXPECT_TRUE(RestoreDC(dc, 1)) << "an absolute level pops every newer state";
    EXPECT_EQ(GetTextColor(dc), RGB(1, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    GdiDCState s;
    ASSERT_TRUE(GdiGetDCState(dc, s));
    EXPECT_FALSE(s.Clipped);
    // Restoring a level uses it up as well, so after level 1 none is left.
    EXPECT_EQ(s.SaveLevel, 0);
    EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing left to restore";
    // Zero is neither a level nor a step back.
    EXPECT_FALSE(RestoreDC(dc, 0));
    EXPECT_TRUE(DeleteObject(pen)) << "restoring deselected the pen";
}

TEST(GdiState, AnisotropicMappingScalesAndMovesCoordinates) {
    MemoryDC dc(10, 10);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 96, 96, nullptr);
    SetViewportExtEx(dc, 600, 300, nullptr);
    SetViewportOrgEx(dc, 10, 20, nullptr);
    POINT p[2] = {{96, 48}, {0, 0}};
    ASSERT_TRUE(LPtoDP(dc, p, 2));
    // Device = logical * viewport extent / window extent + viewport origin. For x: 96 * 600 / 96 +
    // 10 = 610. For y: 48 * 300 / 96 + 20 = 170.
    EXPECT_EQ(p[0], (POINT{610, 170}));
    EXPECT_EQ(p[1], (POINT{10, 20}));
    // A count of 1 converts just the first point.
    ASSERT_TRUE(DPtoLP(dc, p, 1));
    EXPECT_EQ(p[0], (POINT{96, 48}));
    SIZE ext;
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext, (SIZE{600, 300}));
    // Extents act as divisors in the mapping, so a zero is refused.
    EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));

    // Extents are ignored in MM_TEXT.
    SetMapMode(dc, MM_TEXT);
    EXPECT_TRUE(SetWindowExtEx(dc, 5, 5, nullptr));
    // The setter reported success, yet what reads back is the fixed 1 by 1 of this mode.
    GetWindowExtEx(dc, &ext);
    EXPECT_EQ(ext, (SIZE{1, 1}));
}

// Origins can come from page files and device points from any caller, so the
// sums at the ends of the int range are held there instead of wrapping.
TEST(GdiState, ExtremeOriginsAndPointsStayInRange) {
    MemoryDC dc(10, 10);
    SetViewportOrgEx(dc, INT32_MAX - 5, 0, nullptr);
    // The x sum would end 95 above INT32_MAX and is held at the limit, while y moves normally to
    // -100.
    ASSERT_TRUE(OffsetViewportOrgEx(dc, 100, -100, nullptr));
    POINT org;
    GetViewportOrgEx(dc, &org);
    EXPECT_EQ(org, (POINT{INT32_MAX, -100}));

    SetViewportOrgEx(dc, INT32_MIN, 0, nullptr);
    SetWindowOrgEx(dc, INT32_MAX, 0, nullptr);
    POINT p[1] = {{INT32_MAX, 7}};
    // Logical x is device - viewport origin + window origin, here INT32_MAX - INT32_MIN +
    // INT32_MAX, about three times the int range's upper end. It is held at INT32_MAX, and y keeps
    // its 7.
    ASSERT_TRUE(DPtoLP(dc, p, 1)) << "identity mapping";
    EXPECT_EQ(p[0], (POINT{INT32_MAX, 7}));

    SetMapMode(dc, MM_ANISOTROPIC);
    // Unequal extents make a real scale, 1 in x and 2 in y, so the conversion is no longer the
    // identity.
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 1, 2, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, INT32_MIN, 0, nullptr);
    p[0] = POINT{-10, INT32_MIN};
    ASSERT_TRUE(DPtoLP(dc, p, 1)) << "scaled mapping";
    // For x, -10 plus an origin of INT32_MIN falls below the range and is held at its end. For y,
    // halving INT32_MIN fits exactly.
    EXPECT_EQ(p[0], (POINT{INT32_MIN, INT32_MIN / 2}));
}

// The requested scales are 4 across and 2 down. Square units need one scale, so the larger is cut
// to the smaller: the viewport width drops from 400 to 200. The window extent is set first because
// the adjustment depends on it.
TEST(GdiState, IsotropicMappingKeepsUnitsSquare) {
    MemoryDC dc(10, 10);
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 400, 200, nullptr);
    SIZE ext;
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext, (SIZE{200, 200}));
}

TEST(GdiState, ClipRectanglesIntersectAndExclude) {
    MemoryDC dc(100, 100);
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 100, 100}));
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 60, 60), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(dc, 30, 0, 100, 50), SIMPLEREGION);
    GetClipBox(dc, &box);
    // The overlap takes the larger left and top and the smaller right and bottom: 30, 10, 60, 50.
    EXPECT_EQ(box, (RECT{30, 10, 60, 50}));
    // A hole inside the rectangle leaves a shape that one rectangle cannot describe.
    EXPECT_EQ(ExcludeClipRect(dc, 40, 20, 50, 30), COMPLEXREGION);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, black);
    // The clip is 30 wide and 40 high, less the 10 by 10 hole: 1100 pixels.
    EXPECT_EQ(dc.Count(RGB(0, 0, 0)), 30 * 40 - 100);
    EXPECT_EQ(GetPixel(dc, 45, 25), RGB(255, 255, 255));
    // A null region removes the clip, so the next fill reaches the whole bitmap, hole included.
    SelectClipRgn(dc, nullptr);
    FillRect(dc, &all, black);
    EXPECT_EQ(dc.Count(RGB(0, 0, 0)), 100 * 100);
    // Left equals right, so the rectangle has no width and nothing remains visible.
    EXPECT_EQ(IntersectClipRect(dc, 5, 5, 5, 9), NULLREGION);
}

TEST(GdiState, ClipRectanglesAreGivenInLogicalUnits) {
    MemoryDC dc(100, 100);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, 2, 2, nullptr);
    IntersectClipRect(dc, 0, 0, 10, 10);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT box;
    GetClipBox(dc, &box);
    // The box comes back in logical units too, so the doubling does not show here.
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
    // Back to one unit per pixel before counting. The 10 by 10 clip covered 20 by 20 device
    // pixels, which makes 400.
    SetMapMode(dc, MM_TEXT);
    EXPECT_EQ(dc.Count(RGB(0, 0, 0)), 400);
}

TEST(GdiState, TextAlignmentWithUpdateCPMovesTheCurrentPosition) {
    // Fixed metrics keep the positions below independent of the installed fonts; at this size a
    // character advances 10 units.
    GdiFixedMetricsScope fixed;
    MemoryDC dc(200, 50);
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
    EXPECT_EQ(GetTextAlign(dc), TA_UPDATECP | TA_BASELINE);
    MoveToEx(dc, 10, 30, nullptr);
    TextOutW(dc, 500, 500, u"abc", 3);  // the position given is not used
    POINT cp;
    GetCurrentPositionEx(dc, &cp);
    // Three characters move the position from 10 to 40, and y stays on the baseline.
    EXPECT_EQ(cp, (POINT{40, 30}));
    SetTextAlign(dc, TA_UPDATECP | TA_RIGHT);
    TextOutW(dc, 0, 0, u"ab", 2);
    GetCurrentPositionEx(dc, &cp);
    // Right-aligned text ends at the position and moves it back by its width: 40 - 20 = 20.
    // Centred text, next, leaves it where it was.
    EXPECT_EQ(cp, (POINT{20, 30}));
    SetTextAlign(dc, TA_UPDATECP | TA_CENTER);
    TextOutW(dc, 0, 0, u"ab", 2);
    GetCurrentPositionEx(dc, &cp);
    EXPECT_EQ(cp, (POINT{20, 30}));
    SetTextAlign(dc, TA_LEFT);
    TextOutW(dc, 100, 10, u"abc", 3);
    GetCurrentPositionEx(dc, &cp);
    EXPECT_EQ(cp, (POINT{20, 30})) << "without TA_UPDATECP the position stays";
    SelectObject(dc, old);
    DeleteObject(font);
}

TEST(GdiState, PrinterCapabilitiesFollowTheDeviceMode) {
    struct Case {
        int16_t Paper;
        int16_t Orientation;
        int Dpi;
        int Width, Height;  // PHYSICALWIDTH/HEIGHT
    } cases[] = {
        {DMPAPER_A4, DMORIENT_PORTRAIT, 300, 2480, 3508},
        {DMPAPER_A4, DMORIENT_LANDSCAPE, 300, 3508, 2480},
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, 600, 5100, 6600},
        {DMPAPER_LEGAL, DMORIENT_PORTRAIT, 96, 816, 1344},
    };
    for (const Case& c : cases) {
        DEVMODEW mode{};
        mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
        mode.dmPaperSize = c.Paper;
        mode.dmOrientation = c.Orientation;
        // Read with the checks below, the first two values become the x and y offsets. The
        // printable width loses a quarter inch on both sides, and the height half an inch at both
        // ends.
        GdiPrinterMargins margins{250, 500, 250, 500};  // a quarter and a half inch
        HDC ic = GdiCreatePrinterIC(&mode, c.Dpi, c.Dpi, margins);
        EXPECT_EQ(GetDeviceCaps(ic, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), c.Dpi);
        EXPECT_EQ(GetDeviceCaps(ic, PHYSICALWIDTH), c.Width) << c.Paper;
        EXPECT_EQ(GetDeviceCaps(ic, PHYSICALHEIGHT), c.Height) << c.Paper;
        EXPECT_EQ(GetDeviceCaps(ic, PHYSICALOFFSETX), c.Dpi / 4);
        EXPECT_EQ(GetDeviceCaps(ic, PHYSICALOFFSETY), c.Dpi / 2);
        EXPECT_EQ(GetDeviceCaps(ic, HORZRES), c.Width - c.Dpi / 2);
        EXPECT_EQ(GetDeviceCaps(ic, VERTRES), c.Height - c.Dpi);
        // HORZSIZE is the printable width in millimetres, not the sheet's. For portrait A4 at 300
        // dpi: (2480 - 150) * 25.4 / 300 = 197.3, so 197.
        EXPECT_EQ(GetDeviceCaps(ic, HORZSIZE),
                  static_cast<int>(std::lround((c.Width - c.Dpi / 2) * 25.4 / c.Dpi)));
        DeleteDC(ic);
    }
    DEVMODEW custom{};
    // No paper size is flagged, so length and width define the sheet in tenths of a millimetre.
    // The two resolution fields win over the 300 passed in.
    custom.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PRINTQUALITY | DM_YRESOLUTION;
    custom.dmPaperWidth = 1000;  // 100 mm
    custom.dmPaperLength = 500;
    custom.dmPrintQuality = 254;
    custom.dmYResolution = 127;
    HDC ic = GdiCreatePrinterIC(&custom, 300, 300);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 254);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 127);
    // 100 mm at 254 dpi is 1000 pixels, and 50 mm at 127 dpi is 250.
    EXPECT_EQ(GetDeviceCaps(ic, PHYSICALWIDTH), 1000);
    EXPECT_EQ(GetDeviceCaps(ic, PHYSICALHEIGHT), 250);
    DeleteDC(ic);
}

TEST(GdiState, ScreenCapabilitiesCanBeReplaced) {
    GdiRasterDevice saved = GdiGetScreen();
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    // Sheet measures belong to printers; a display answers 0.
    EXPECT_EQ(GetDeviceCaps(screen, PHYSICALWIDTH), 0);
    ReleaseDC(nullptr, screen);
    GdiRasterDevice big = saved;
    big.DpiX = big.DpiY = 120;
    GdiSetScreen(big);
    // A new DC is fetched after the change. The memory DC made from it and the separate DISPLAY
    // context must report the new resolution too.
    screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 120);
    HDC mem = CreateCompatibleDC(screen);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 120);
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 120);
    DeleteDC(ic);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    // Restored last, so that later tests find the screen at its earlier settings.
    GdiSetScreen(saved);
}

TEST(GdiState, TheCallLogRecordsCallsAsComparableLines) {
    GdiFixedMetricsScope fixed;
    MemoryDC dc(50, 50);
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HPEN pen = CreatePen(PS_DASH, 2, RGB(255, 0, 0));
    // Drawn before the log is on, and another text after it is off; neither may appear in the
    // expected lines.
    TextOutW(dc, 1, 1, u"not logged", 10);
    GdiSetCallLog(dc, true);
    SelectObject(dc, font);
    SelectObject(dc, pen);
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 20, u"a\"b", 3);
    RECT r{1, 2, 30, 40};
    ExtTextOutW(dc, 5, 6, ETO_CLIPPED, &r, u"xy", 2, nullptr);
    INT dx[2] = {7, 8};
    ExtTextOutW(dc, 5, 6, 0, nullptr, u"xy", 2, dx);
    MoveToEx(dc, 3, 4, nullptr);
    LineTo(dc, 9, 9);
    Rectangle(dc, 1, 2, 3, 4);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SaveDC(dc);
    RestoreDC(dc, -1);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    GdiSetCallLog(dc, false);
    TextOutW(dc, 1, 1, u"off again", 9);
    // Colours print as COLORREF values with red in the low byte, so RGB(255,0,0) reads 0x0000FF.
    // ExtTextOutW lists its options, then the rectangle or null, then the text, and spacing only
    // if given. The quote is escaped in the line. FillRect names no brush.
    std::vector<std::string> expected = {
        "SelectObject(font,\"Arial\",-13,700,0,0,0,0)",
        "SelectObject(pen,1,2,0x0000FF)",
        "SetTextColor(0xFF0000)",
        "SetBkMode(1)",
        "TextOutW(10,20,\"a\\\"b\")",
        "ExtTextOutW(5,6,4,1,2,30,40,\"xy\")",
        "ExtTextOutW(5,6,0,null,\"xy\",dx=[7,8])",
        "MoveToEx(3,4)",
        "LineTo(9,9)",
        "Rectangle(1,2,3,4)",
        "FillRect(1,2,30,40)",
        "SaveDC()",
        "RestoreDC(-1)",
        "SelectObject(font,\"System\",16,700,0,0,0,0)",
        "SelectObject(pen,0,0,0x000000)",
    };
    EXPECT_EQ(GdiGetCallLogLines(dc), expected);
    const auto& log = GdiGetCallLog(dc);
    // The sizes must agree before entries are picked by index below.
    ASSERT_EQ(log.size(), expected.size());
    EXPECT_EQ(log[4].Name, "TextOutW");
    EXPECT_EQ(log[4].Args, (std::vector<int64_t>{10, 20}));
    // The entry keeps the raw text; escaping happens only in the printed line.
    EXPECT_EQ(log[4].Text, u"a\"b");
    // The state recorded depends on the call: text carries font, colours, background mode and
    // alignment, while the Rectangle in entry 9 carries pen, brush and raster operation.
    EXPECT_EQ(log[4].State, "font=\"Arial\",-13 color=0xFF0000 bk=0xFFFFFF bkmode=1 align=0");
    EXPECT_EQ(log[9].State, "pen=1,2,0x0000FF brush=0,0xFFFFFF rop2=13");
    EXPECT_EQ(log[1].Args, (std::vector<int64_t>{1, 2, 0xFF}));
    GdiClearCallLog(dc);
    // Switching the log off kept its entries; only the clear empties it.
    EXPECT_TRUE(GdiGetCallLog(dc).empty());
    // The stock font and pen were selected back while logging, so neither object is still in use
    // here.
    DeleteObject(font);
    DeleteObject(pen);
}

}  // namespace
