// The device drawing helpers: marks, shading, justified text, pictures,
// mapping and device queries, and that none of them leaves a GDI object alive.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cairo.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "output/KivDraw.h"
#include "platform/classes/Component.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/TempFile.h"

namespace {

// A white raster DC of its own, freed with everything selected into it.
class ImageDC {
public:
    explicit ImageDC(int width = 120, int height = 40, int technology = DT_RASDISPLAY) {
        GdiRasterDevice device;
        device.Width = width;
        device.Height = height;
        device.Technology = technology;
        FDC = GdiCreateImageDC(device);
    }
    ~ImageDC() {
        // A font may not be deleted while it is selected, so the previous one goes back first.
        // FFont stays null unless UseTenPixelFont was called.
        if (FFont) {
            SelectObject(FDC, FOldFont);
            DeleteObject(FFont);
        }
        DeleteDC(FDC);
    }
    // A copy would delete the same DC and font a second time.
    ImageDC(const ImageDC&) = delete;
    ImageDC& operator=(const ImageDC&) = delete;
    // Lets an ImageDC be passed straight to the GDI functions and the drawing helpers.
    operator HDC() const { return FDC; }

    // A font whose characters are all 10 pixels wide under the fixed-metric engine.
    void UseTenPixelFont() {
        LOGFONTW lf;
        // A negative height gives the size of the characters themselves, where a positive one
        // would mean the whole cell.
        lf.lfHeight = -20;
        // sizeof counts the closing zero too, so the copied name is terminated.
        std::memcpy(lf.lfFaceName, u"Arial", sizeof(u"Arial"));
        FFont = CreateFontIndirectW(&lf);
        FOldFont = SelectObject(FDC, FFont);
    }

    // Picks the logged calls with the given names and keeps their order. Tests can so compare the
    // drawing calls and ignore the rest.
    std::vector<std::string> Lines(std::initializer_list<const char*> names) const {
        std::vector<std::string> out;
        for (const GdiLogEntry& e : GdiGetCallLog(FDC))
            for (const char* n : names)
                if (e.Name == n) out.push_back(e.Line);
        return out;
    }

private:
    HDC FDC = nullptr;
    HFONT FFont = nullptr;
    HGDIOBJ FOldFont = nullptr;
};

// Compares the raw memory of both pictures. Height and stride have to agree first, because memcmp
// reads height times stride bytes from each of them.
bool SameImage(HDC a, HDC b) {
    cairo_surface_t* sa = GdiGetSurface(a);
    cairo_surface_t* sb = GdiGetSurface(b);
    // Cairo may still hold drawing back; flushing brings it into the image memory before that is
    // read directly.
    cairo_surface_flush(sa);
    cairo_surface_flush(sb);
    const int h = cairo_image_surface_get_height(sa);
    const int stride = cairo_image_surface_get_stride(sa);
    return h == cairo_image_surface_get_height(sb) && stride == cairo_image_surface_get_stride(sb) &&
           std::memcmp(cairo_image_surface_get_data(sa), cairo_image_surface_get_data(sb),
                       static_cast<size_t>(h) * stride) == 0;
}

// Counts the pixels that are not white, which is the colour a fresh ImageDC starts with.
int InkPixels(HDC dc, int width, int height) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) ++n;
    return n;
}

// Formats a colour for comparison with log lines. Red is in the low byte, so RGB(255, 0, 0)
// becomes "0x0000FF".
std::string Hex(COLORREF c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%06X", c);
    return buffer;
}

}  // namespace

// --- Check boxes -------------------------------------------------------------------------

TEST(KivDrawCheckBox, MarksRunThroughTheirMarginPoints) {
    struct Case {
        const char* What;
        TRect Box;
        TKivCheckStyle Style;
        std::vector<std::string> Lines;
    };
    // Both corners of a box count as inside, so {0, 0, 99, 39} is 100 by 40. The cross keeps a
    // tenth away from the edges: x runs from 10 to 90 and y from 4 to 36. In the offset check y
    // runs from 10 + 2 = 12 to 30 - 2 = 28.
    const Case cases[] = {
        {"small check, margins raised to 2", {0, 0, 9, 9}, kcsCheck, {"MoveToEx(8,2)", "LineTo(6,8)", "LineTo(4,5)"}},
        {"wide cross",
         {0, 0, 99, 39},
         kcsCross,
         {"MoveToEx(10,4)", "LineTo(90,36)", "MoveToEx(90,4)", "LineTo(10,36)"}},
        {"wide check", {0, 0, 99, 39}, kcsCheck, {"MoveToEx(80,4)", "LineTo(50,36)", "LineTo(30,20)"}},
        {"offset check", {20, 10, 69, 29}, kcsCheck, {"MoveToEx(60,12)", "LineTo(45,28)", "LineTo(35,20)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ImageDC dc;
        // Logging starts only now, so the log holds just the calls the helper makes.
        GdiSetCallLog(dc, true);
        KivDrawCheckBox(dc, c.Box, c.Style, clRed, 1);
        EXPECT_EQ(dc.Lines({"MoveToEx", "LineTo"}), c.Lines);
    }
}

TEST(KivDrawCheckBox, DrawsWithItsOwnPenAndPutsThePreviousOneBack) {
    ImageDC dc;
    // Starts from an unusual drawing mode to show what the helper does with it: unlike the pen it
    // is not put back, and R2_COPYPEN is what remains.
    SetROP2(dc, R2_XORPEN);
    GdiDCState before;
    ASSERT_TRUE(GdiGetDCState(dc, before));
    const int live = GdiLiveObjectCount();
    GdiSetCallLog(dc, true);
    KivDrawCheckBox(dc, {0, 0, 19, 19}, kcsCross, clWindowText, 3);
    const std::vector<std::string> selects = dc.Lines({"SelectObject"});
    // One call selects the helper's own pen and the other brings the previous one back.
    ASSERT_EQ(selects.size(), 2u);
    // clWindowText is a system colour, so the expected text needs ColorToRGB to turn it into the
    // real colour first.
    EXPECT_EQ(selects[0], "SelectObject(pen,0,3," + Hex(static_cast<COLORREF>(ColorToRGB(clWindowText))) + ")");
    GdiDCState after;
    ASSERT_TRUE(GdiGetDCState(dc, after));
    EXPECT_EQ(after.Pen, before.Pen);
    EXPECT_EQ(after.Rop2, R2_COPYPEN);
    // End of the second stroke. The box is 20 by 20 with a margin of 2, so the stroke stops at x =
    // 2 and y = 20 - 2 = 18.
    EXPECT_EQ(after.CurrentPosition, (POINT{2, 18}));
    EXPECT_EQ(GdiLiveObjectCount(), live);
}

// --- Shading -------------------------------------------------------------------------------

TEST(KivShadeRect, FillsWithTheShadesEightByEightPattern) {
    // Set bits show the background colour, clear ones the text colour.
    const std::pair<TKivShadePercent, std::array<uint8_t, 8>> shades[] = {
        {spVeryDark, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
        {spDark, {0x55, 0xBB, 0x66, 0xDD, 0x55, 0xBB, 0x66, 0xDD}},
        {spMedDark, {0xBB, 0xEE, 0x77, 0xDD, 0xBB, 0xEE, 0x77, 0xDD}},
        {spMedium, {0xFB, 0xF7, 0xBE, 0xDF, 0xFB, 0x7D, 0xEF, 0xBF}},
        {spMedLight, {0xFF, 0xFF, 0xBB, 0xFF, 0xFF, 0xFF, 0xDD, 0xFF}},
        {spLight, {0xFF, 0xBF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF}},
        {static_cast<TKivShadePercent>(42), {0xFB, 0xF7, 0xBE, 0xDF, 0xFB, 0x7D, 0xEF, 0xBF}},
    };
    // The two colours differ from each other and from white, so a pixel tells whether a set bit, a
    // clear bit or nothing was drawn there. The last table entry, 42, is no named shade and must
    // give the same rows as spMedium.
    const COLORREF text = RGB(200, 0, 0);
    const COLORREF back = RGB(0, 0, 200);
    for (const auto& [shade, rows] : shades) {
        SCOPED_TRACE(static_cast<int>(shade));
        ImageDC dc(24, 24);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        const int live = GdiLiveObjectCount();
        KivShadeRect(dc, {0, 0, 16, 16}, shade);
        EXPECT_EQ(GdiLiveObjectCount(), live);
        // The helper leaves the DC in transparent mode. A fresh DC is opaque, as the next test
        // shows.
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
        int wrong = 0;
        // 16 by 16 pixels hold the pattern twice in both directions, so the repetition is checked
        // as well.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The highest bit is the leftmost pixel. 0xFB is 11111011 in binary, so only x = 5
                // of that row shows the text colour.
                const bool set = (rows[y % 8] >> (7 - x % 8)) & 1;
                if (GetPixel(dc, x, y) != (set ? back : text)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        // Right and bottom edges stay outside.
        EXPECT_EQ(GetPixel(dc, 16, 3), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, 3, 16), RGB(255, 255, 255));
    }
}

TEST(KivShadeRect, NoShadeTouchesNothing) {
    ImageDC dc;
    GdiSetCallLog(dc, true);
    KivShadeRect(dc, {0, 0, 50, 20}, spNone);
    // No shade must return before it touches the DC, so the log is empty and even the background
    // mode keeps its initial value.
    EXPECT_TRUE(GdiGetCallLog(dc).empty());
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

// --- Justified text -------------------------------------------------------------------------

namespace {

struct JustifyCase {
    const char* What;
    String Text;
    bool EndParagraph;
    UINT Align;
    int X;
    // The limits for a centred word: one that would stick out is moved back inside.
    TRect FullRect;
    std::vector<int> Positions;  // left edge of each character (right edge under right alignment)
    int EndX;                    // current position afterwards
    // The alignment the helper leaves behind. The centred cases end with TA_LEFT, not with the
    // TA_CENTER they started from.
    UINT AlignAfter;
};

}  // namespace

TEST(KivTextJustify, CharactersLandWhereTheSpreadPutsThem) {
    // Makes character widths independent of installed fonts. The positions below rely on exactly
    // 10 pixels each.
    GdiFixedMetricsScope fixed;
    const TRect line{0, 0, 99, 30};
    // "a b c" takes 5 * 10 = 50 of 99 pixels, which leaves 49 for two gaps, 24 and then 25. So b
    // starts at 20 + 24 = 44, c at 64 + 25 = 89, and the line ends at 99. The six-letter word
    // centred on 10 would start at 10 - 30 = -20 and is moved to 0.
    const JustifyCase cases[] = {
        {"two gaps, the first the smaller", u"a b c", false, TA_LEFT, 0, line, {0, 10, 44, 54, 89}, 99, TA_LEFT},
        {"trailing blanks are dropped", u"a b c   ", false, TA_LEFT, 0, line, {0, 10, 44, 54, 89}, 99, TA_LEFT},
        {"three gaps, remainders move on", u"a b c d", false, TA_LEFT, 0, line, {0, 10, 29, 39, 59, 69, 89}, 99,
         TA_LEFT},
        {"a leading blank takes a gap too", u" a b", false, TA_LEFT, 0, line, {0, 69, 79, 89}, 99, TA_LEFT},
        {"end of paragraph stays left", u"a b c", true, TA_LEFT, 0, line, {0, 10, 20, 30, 40}, 50, TA_LEFT},
        {"one word right aligned, drawn backwards", u"abc", false, TA_RIGHT, 90, line, {90, 80, 70}, 60, TA_RIGHT},
        {"one word centred", u"abc", false, TA_CENTER, 50, line, {35, 45, 55}, 65, TA_LEFT},
        {"centred word kept inside the full rectangle", u"abcdef", false, TA_CENTER, 10, line,
         {0, 10, 20, 30, 40, 50}, 60, TA_LEFT},
        {"blanks only", u"   ", false, TA_LEFT, 0, line, {}, 0, TA_LEFT},
    };
    for (const JustifyCase& c : cases) {
        SCOPED_TRACE(c.What);
        ImageDC drawn;
        ImageDC expected;
        drawn.UseTenPixelFont();
        expected.UseTenPixelFont();
        SetTextAlign(drawn, c.Align);
        KivTextJustify(drawn, line, c.X, 5, c.Text, c.EndParagraph, c.FullRect);

        GdiDCState state;
        ASSERT_TRUE(GdiGetDCState(drawn, state));
        EXPECT_EQ(state.CurrentPosition, (POINT{c.EndX, 5}));
        EXPECT_EQ(state.TextAlign, c.AlignAfter);

        // The same characters drawn one by one where they should be.
        const String s = KivRightTrim(c.Text);
        // The loop below indexes Positions by character, so a table entry of the wrong length has
        // to stop the test here.
        ASSERT_EQ(c.Positions.size(), s.size());
        const bool backwards = c.Align == TA_RIGHT;
        SetTextAlign(expected, backwards ? TA_RIGHT : TA_LEFT);
        for (size_t i = 0; i < s.size(); ++i) {
            // Under right alignment the text is placed from its end: for "abc" the c has its right
            // edge at 90, the b at 80 and the a at 70.
            const size_t k = backwards ? s.size() - 1 - i : i;
            TextOutW(expected, c.Positions[i], 5, &s[k], 1);
        }
        EXPECT_TRUE(SameImage(drawn, expected));
        // Two blank pictures would also be equal, so text that is not empty must have left some
        // ink.
        EXPECT_EQ(InkPixels(drawn, 120, 40) > 0, !KivEmpty(c.Text));
    }
}

TEST(KivTextJustify, KeepsAnUpdatingAlignmentItFinds) {
    GdiFixedMetricsScope fixed;
    ImageDC dc;
    dc.UseTenPixelFont();
    // With TA_UPDATECP the text functions start at the current position and move it on. The helper
    // must keep this flag and the baseline setting when it finds them.
    SetTextAlign(dc, TA_UPDATECP | TA_BASELINE);
    KivSetTextJustify(dc, 10, 20, u"ab", 21);
    EXPECT_EQ(GetTextAlign(dc), TA_UPDATECP | TA_BASELINE);
    POINT cp;
    GetCurrentPositionEx(dc, &cp);
    // "ab" has no blank to widen, so the position moves by two characters of 10 pixels, from 10 to
    // 30.
    EXPECT_EQ(cp, (POINT{30, 20}));
}

// --- Shapes and pictures --------------------------------------------------------------------

TEST(KivDrawShapes, KindsPickThePlatformCall) {
    ImageDC dc;
    GdiSetCallLog(dc, true);
    // The value 7 is no known kind and must draw nothing: four calls go in, but only three lines
    // appear in the log.
    for (TKivDrawType dt : {dtArc, dtChord, dtPie, static_cast<TKivDrawType>(7)})
        KivDrawShapeType(dc, dt, 1, 2, 30, 20, 3, 4, 5, 6);
    const TPoint points[] = {{1, 1}, {10, 1}, {5, 8}};
    KivPolyDrawType(dc, ptPolygon, points, 3);
    // The last argument is the number of points, so the third point is left out of the polyline.
    KivPolyDrawType(dc, ptPolyLine, points, 2);
    std::vector<std::string> lines;
    for (const GdiLogEntry& e : GdiGetCallLog(dc)) lines.push_back(e.Line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Arc(1,2,30,20,3,4,5,6)", "Chord(1,2,30,20,3,4,5,6)",
                                               "Pie(1,2,30,20,3,4,5,6)", "Polygon(1,1,10,1,5,8)",
                                               "Polyline(1,1,10,1)"}));
}

TEST(KivDrawBitMap, PicturesAreDrawnAtTheirPlaceAndSizeAndTheDCComesBack) {
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) bitmap.Canvas()->SetPixels(x, y, clRed);

    ImageDC dc(40, 40);
    // Values that differ from the defaults, so a helper that merely reset the colours would be
    // noticed.
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    GdiDCState before;
    ASSERT_TRUE(GdiGetDCState(dc, before));

    // Two by two pixels at (3, 4) cover x 3 to 4 and y 4 to 5, so (5, 4) is the first pixel to the
    // right.
    KivDrawBitMap(dc, 3, 4, &bitmap);
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 4, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 4), RGB(255, 255, 255));

    // The right and bottom edges are exclusive: the stretched picture ends at 17, and 18 stays
    // white.
    KivStretchDrawBitMap(dc, {10, 10, 18, 18}, &bitmap);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 17, 17), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 18, 18), RGB(255, 255, 255));

    GdiDCState after;
    ASSERT_TRUE(GdiGetDCState(dc, after));
    EXPECT_EQ(after.TextColor, before.TextColor);
    EXPECT_EQ(after.BkColor, before.BkColor);
    EXPECT_EQ(after.Pen, before.Pen);
    EXPECT_EQ(after.Brush, before.Brush);
    EXPECT_EQ(after.Font, before.Font);
    // An equal save level shows that no saved state is left on the DC's stack.
    EXPECT_EQ(after.SaveLevel, before.SaveLevel);

    // Absent and empty pictures draw nothing.
    TMetafile empty;
    // Logging was off up to here, so an empty log at the end covers exactly the three calls that
    // follow.
    GdiSetCallLog(dc, true);
    KivDrawBitMap(dc, 0, 0, nullptr);
    KivStretchDrawBitMap(dc, {0, 0, 5, 5}, &empty);
    KivDrawMetaFile(dc, {0, 0, 5, 5}, &empty);
    EXPECT_TRUE(GdiGetCallLog(dc).empty());
}

TEST(KivDrawHelpers, NoneLeavesAGdiObjectAlive) {
    GdiFixedMetricsScope fixed;
    TBitmap bitmap;
    bitmap.SetSize(3, 3);
    bitmap.Canvas()->SetPixels(1, 1, clBlue);
    const TPoint points[] = {{1, 1}, {10, 1}, {5, 8}};
    // Helpers that would make a pen, brush, region or font of their own show up here by name if
    // one is left over.
    const std::pair<const char*, std::function<void(HDC)>> helpers[] = {
        {"check", [](HDC dc) { KivDrawCheckBox(dc, {0, 0, 9, 9}, kcsCheck, clBlack, 2); }},
        {"cross", [](HDC dc) { KivDrawCheckBox(dc, {0, 0, 9, 9}, kcsCross, clBtnFace, 1); }},
        {"shade", [](HDC dc) { KivShadeRect(dc, {0, 0, 30, 30}, spDark); }},
        {"pie", [](HDC dc) { KivDrawShapeType(dc, dtPie, 0, 0, 20, 20, 0, 10, 10, 0); }},
        {"polygon", [&](HDC dc) { KivPolyDrawType(dc, ptPolygon, points, 3); }},
        {"bitmap", [&](HDC dc) { KivDrawBitMap(dc, 1, 1, &bitmap); }},
        {"stretched bitmap", [&](HDC dc) { KivStretchDrawBitMap(dc, {0, 0, 30, 30}, &bitmap); }},
        {"justified text", [](HDC dc) { KivTextJustify(dc, {0, 0, 99, 20}, 0, 0, u"a b c", false, {0, 0, 99, 20}); }},
        {"scaling", [](HDC dc) { KivScale(dc, 96, 96, 300, 300, 50, 50); }},
    };
    for (const auto& [what, helper] : helpers) {
        SCOPED_TRACE(what);
        // A new DC per helper, because some of them change its state; the scaling entry, for one,
        // changes the mapping.
        ImageDC dc(40, 40);
        dc.UseTenPixelFont();
        helper(dc);  // pictures make their own handles on first use
        // Counted after the first run, so handles that a picture makes once and keeps are part of
        // the baseline. The second run may add nothing.
        const int live = GdiLiveObjectCount();
        const int dcs = GdiLiveDCCount();
        helper(dc);
        EXPECT_EQ(GdiLiveObjectCount(), live);
        EXPECT_EQ(GdiLiveDCCount(), dcs);
    }
}

// --- Mapping and device queries ---------------------------------------------------------------

TEST(KivScale, MapsLogicalOntoDeviceTimesThePercentages) {
    struct Case {
        int LogicalX, LogicalY, DeviceX, DeviceY, PercentX, PercentY;
        SIZE Window, Viewport;
    };
    // The window extent takes the logical resolution and the viewport extent the device resolution
    // times the percentage: 96 * 150 / 100 = 144. In the second case 5 * 50 / 100 = 2.5 becomes 2
    // and 7 * 50 / 100 = 3.5 becomes 4.
    const Case cases[] = {
        {300, 300, 96, 96, 150, 100, {300, 300}, {144, 96}},
        {96, 96, 5, 7, 50, 50, {96, 96}, {2, 4}},  // 2.5 and 3.5: halves to even
        {100, 100, 100, 100, 100, 50, {100, 100}, {100, 50}},
    };
    for (const Case& c : cases) {
        ImageDC dc;
        KivScale(dc, c.LogicalX, c.LogicalY, c.DeviceX, c.DeviceY, c.PercentX, c.PercentY);
        GdiDCState s;
        ASSERT_TRUE(GdiGetDCState(dc, s));
        EXPECT_EQ(s.MapMode, MM_ANISOTROPIC);
        EXPECT_EQ(s.WindowExt, c.Window);
        EXPECT_EQ(s.ViewportExt, c.Viewport);
    }

    // With equal resolutions and 100 percent there is nothing to scale. The mapping mode still
    // changes, but the extents stay those of a fresh DC.
    ImageDC same;
    GdiDCState fresh;
    ASSERT_TRUE(GdiGetDCState(same, fresh));
    KivScale(same, 300, 200, 300, 200, 100, 100);
    GdiDCState s;
    ASSERT_TRUE(GdiGetDCState(same, s));
    EXPECT_EQ(s.MapMode, MM_ANISOTROPIC);
    EXPECT_EQ(s.WindowExt, fresh.WindowExt);
    EXPECT_EQ(s.ViewportExt, fresh.ViewportExt);
}

TEST(KivScale, OriginsAndRectanglesMoveToTheDevicesResolution) {
    ImageDC dc;  // 96 pixels per inch
    KivSetOrigin(dc, 300, 300, 150, 75);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    // 150 units at 300 per inch are half an inch, so 48 pixels at 96 per inch; 75 units give 24.
    EXPECT_EQ(origin, (POINT{48, 24}));

    // Corners count as inside, so sizes are scaled and not the far corners: 300 units become 96
    // pixels, and the right edge is 0 + 96 - 1 = 95.
    EXPECT_EQ(KivScaleRect(dc, 300, 300, {0, 0, 299, 149}, 100, 100), (TRect{0, 0, 95, 47}));
    // The factor is 96 / 300 * 0.5 = 0.16. The left edge 4.8 rounds to 5 and the top 9.6 to 10;
    // the size becomes 48 by 24, which gives 5 + 48 - 1 = 52 and 10 + 24 - 1 = 33.
    EXPECT_EQ(KivScaleRect(dc, 300, 300, {30, 60, 329, 209}, 50, 50), (TRect{5, 10, 52, 33}));
    EXPECT_EQ(KivScaleRect(dc, 96, 96, {10, 20, 29, 39}, 200, 100), (TRect{20, 20, 59, 39}));
}

TEST(KivDeviceQueries, PrinterAreaSizeAndResolution) {
    // The margins are in thousandths of an inch: 100 of them at 300 dots per inch are 30 dots. The
    // four differ, so mixed-up sides are noticed.
    HDC dc = GdiCreatePrinterIC(nullptr, 300, 300, {100, 200, 300, 400});
    ASSERT_NE(dc, nullptr);
    const TRect area = KivGetPrintableArea(dc);
    const TPoint physical = KivGetPhysicalSize(dc);
    EXPECT_EQ(KivGetResolution(dc), (TPoint{300, 300}));
    EXPECT_EQ(KivGetPhysicalOffset(dc), (TPoint{30, 60}));
    EXPECT_EQ(area.left, 30);
    EXPECT_EQ(area.top, 60);
    // The right and bottom margins are measured from the far edge of the sheet: 300 and 400
    // thousandths are 90 and 120 dots.
    EXPECT_EQ(physical.x - area.right, 90);
    EXPECT_EQ(physical.y - area.bottom, 120);
    EXPECT_EQ(KivGetPrintableSize(dc), (TPoint{area.right - area.left, area.bottom - area.top}));
    EXPECT_FALSE(KivIsScreen(dc));
    DeleteDC(dc);

    // Indexed by the platform's technology number. Raster display (1), raster camera (3) and
    // metafile (5) count as a screen; plotter (0), raster printer (2) and character stream (4) do
    // not.
    const bool screen[] = {false, true, false, true, false, true};
    for (int technology = 0; technology < 6; ++technology) {
        ImageDC raster(10, 10, technology);
        EXPECT_EQ(KivIsScreen(raster), screen[technology]) << technology;
    }
}

TEST(KivDeviceQueries, GetObjectPassesThePlatformsAnswerOn) {
    HPEN pen = CreatePen(PS_SOLID, 4, RGB(1, 2, 3));
    LOGPEN lp;
    EXPECT_EQ(KivGetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 4);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    DeleteObject(pen);
    // A deleted handle makes the platform return 0, and the helper hands that on unchanged.
    EXPECT_EQ(KivGetObject(pen, sizeof lp, &lp), 0);
}

// --- Other helpers ----------------------------------------------------------------------------

TEST(KivStringHelpers, TrimEmptyAndDecimalText) {
    // 300 characters in all, so trimming must also work on texts longer than 255.
    const String longText = String(298, u'x') + u"  ";
    EXPECT_EQ(KivRightTrim(longText), String(298, u'x'));
    // Only blanks at the end are removed; leading blanks and a tab stay.
    const std::pair<const char16_t*, const char16_t*> trims[] = {
        {u"", u""}, {u"   ", u""}, {u" a b ", u" a b"}, {u"a\t", u"a\t"}, {u"ab", u"ab"}};
    for (auto [in, out] : trims) EXPECT_EQ(KivRightTrim(in), out);

    EXPECT_TRUE(KivEmpty(u""));
    EXPECT_TRUE(KivEmpty(u"    "));
    EXPECT_FALSE(KivEmpty(u"  .  "));
    EXPECT_FALSE(KivEmpty(u"\t"));

    // INT32_MIN is the hard case: its positive counterpart does not fit into 32 bits, so simply
    // negating it would overflow.
    const std::pair<int32_t, const char16_t*> numbers[] = {
        {0, u"0"}, {-45, u"-45"}, {7, u"7"}, {1000, u"1000"}, {INT32_MAX, u"2147483647"}, {INT32_MIN, u"-2147483648"}};
    for (auto [value, text] : numbers) EXPECT_EQ(KivIntToStr(value), text) << value;

    const char a[] = "abcdef";
    const char b[] = "abcxyz";
    // The texts agree in three characters and differ in the fourth. A count of 0 compares nothing
    // and so gives equal.
    EXPECT_TRUE(KivIsPCharEqual(a, b, 3));
    EXPECT_FALSE(KivIsPCharEqual(a, b, 4));
    EXPECT_TRUE(KivIsPCharEqual(a, b, 0));

    String s = u"shared";
    String copy = s;
    char16_t* p = KivStrToPChar(s);
    // Writing through the pointer must reach s but not the copy made before, so the helper has to
    // hand out memory that s does not share.
    p[0] = u'S';
    EXPECT_EQ(s, u"Shared");
    EXPECT_EQ(copy, u"shared");
    EXPECT_EQ(p[6], u'\0');
}

TEST(KivPlaceableMetafile, HeaderChecksumAndRecognition) {
    TKivPlaceMetaHeader header;
    // Leftover values that KivFillPlaceHead must set to 0, since these fields are part of the
    // checksum.
    header.Hmf = 77;
    header.Reserved = 5;
    header.BBox = {0, 0, 100, 200};
    header.Inch = 1440;
    KivFillPlaceHead(header);
    EXPECT_EQ(header.Key, static_cast<int32_t>(0x9AC6CDD7u));
    EXPECT_EQ(header.Hmf, 0);
    EXPECT_EQ(header.Reserved, 0);
    EXPECT_EQ(header.Inch, 1440);
    // The checksum joins the 16-bit words before it by exclusive or, with the key as its low and
    // high half. Words that are 0 change nothing and are left out here.
    EXPECT_EQ(header.CheckSum, 0xCDD7 ^ 0x9AC6 ^ 100 ^ 200 ^ 1440);

    TMemoryStream good;
    good.Write(&header, sizeof header);
    good.WriteUInt8(1);
    // The check has to go back to the start by itself. Afterwards the stream stands at 22, right
    // behind the header.
    good.SetPosition(9);
    EXPECT_TRUE(KivIsPlaceableMetaFile(good));
    EXPECT_EQ(good.Position(), 22);

    TMemoryStream shortStream;
    // One byte short of the 22-byte header.
    shortStream.Write(&header, 21);
    EXPECT_FALSE(KivIsPlaceableMetaFile(shortStream));

    header.Key = 0x12345678;
    TMemoryStream wrongKey;
    wrongKey.Write(&header, sizeof header);
    EXPECT_FALSE(KivIsPlaceableMetaFile(wrongKey));
}

TEST(KivOtherHelpers, TempFileAndAncestorFlag) {
    const String name = KivGetTempFile(u"Kiv");
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the name begins with the temp directory and the prefix.
    EXPECT_EQ(name.rfind(GetTempDirectory() + u"Kiv", 0), 0u);
    struct stat info;
    ASSERT_EQ(stat(StringToUtf8(name).c_str(), &info), 0);
    // The mask leaves only the permission bits; 0600 means that the owner alone may read and write
    // the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    const String another = KivGetTempFile(u"Kiv");
    // The first file still exists at this point, so the second call has to find another name.
    EXPECT_NE(another, name);
    // The helper creates the files and leaves them in place, so the caller has to delete them.
    EXPECT_TRUE(DeleteFile(name));
    EXPECT_TRUE(DeleteFile(another));

    // A null component is allowed and counts as not inherited.
    EXPECT_FALSE(KivIsAncestor(nullptr));
    TComponent* component = new TComponent(nullptr);
    EXPECT_FALSE(KivIsAncestor(component));
    component->SetAncestor(true);
    EXPECT_TRUE(KivIsAncestor(component));
    component->Free();
}
