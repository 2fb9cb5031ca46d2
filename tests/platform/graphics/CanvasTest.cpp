/*
 * Checks that a canvas turns its pen, brush, font and drawing calls into the right device calls,
 * mostly by reading the call log and the state of a small 40 by 30 image DC. The canvas selects
 * objects lazily: a drawing call brings in what it needs, a changed object is deselected at once,
 * and giving up the handle puts stock objects back. The fixture counts live device objects before
 * and after each test, so anything a test or canvas leaves behind fails it. Bitmaps and PNG images
 * are then drawn through the same canvas and judged by their pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/PngCodec.h"
#include "platform/rtl/Streams.h"

namespace {

// The stored ordinals of the drawing enumerations.
static_assert(fsBold == 0 && fsStrikeOut == 3 && fpFixed == 2);
static_assert(psSolid == 0 && psClear == 5 && psInsideFrame == 6);
static_assert(pmBlack == 0 && pmCopy == 4 && pmNotCopy == 5 && pmXor == 14 && pmNotXor == 15);
static_assert(bsSolid == 0 && bsClear == 1 && bsHorizontal == 2 && bsDiagCross == 7);
static_assert(pfDevice == 0 && pf24bit == 6 && pf32bit == 7);

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the DC is created, so that the DC itself is part of what TearDown expects
        // to be gone.
        Before = GdiLiveObjectCount();
        GdiRasterDevice device;
        device.Width = 40;
        device.Height = 30;
        Dc = GdiCreateImageDC(device);
        GdiSetCallLog(Dc, true);
    }
    void TearDown() override {
        DeleteDC(Dc);
        // The canvases and bitmaps in a test body are destroyed before TearDown runs, so whatever
        // they own must be released by now.
        EXPECT_EQ(GdiLiveObjectCount(), Before) << "device objects left behind";
    }
    std::vector<std::string> CallNames() {
        std::vector<std::string> names;
        for (const GdiLogEntry& e : GdiGetCallLog(Dc)) names.push_back(e.Name);
        return names;
    }
    std::vector<std::string> Lines() { return GdiGetCallLogLines(Dc); }
    GdiDCState State() {
        GdiDCState state;
        EXPECT_TRUE(GdiGetDCState(Dc, state));
        return state;
    }

    int Before = 0;
    HDC Dc = nullptr;
};

using NameList = std::vector<std::string>;

TEST_F(CanvasTest, SelectsOnlyWhatACallNeedsAndOnlyOnce) {
    TCanvas canvas;
    canvas.SetHandle(Dc);
    EXPECT_TRUE(Lines().empty());

    // Moving the position needs neither pen nor brush, so the log must hold this one call and no
    // selection.
    canvas.MoveTo(1, 2);
    EXPECT_EQ(CallNames(), (NameList{"MoveToEx"}));
    GdiClearCallLog(Dc);

    canvas.Rectangle(1, 2, 10, 12);
    // The first shape brings in pen and brush along with the drawing mode and background settings
    // that go with them. The Ellipse after it finds all of them still valid and logs just itself.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"SelectObject(pen,0,1,0x000000)", "SetROP2(13)",
                                                 "SelectObject(brush,0,0xFFFFFF,0)", "SetBkColor(0xFFFFFF)",
                                                 "SetBkMode(2)", "Rectangle(1,2,10,12)"}));
    GdiClearCallLog(Dc);
    canvas.Ellipse(0, 0, 5, 5);
    EXPECT_EQ(CallNames(), (NameList{"Ellipse"}));
    GdiClearCallLog(Dc);

    // Changes the font alone, so the next text selects a font and a text colour but repeats
    // nothing for pen or brush.
    canvas.Font()->SetColor(clRed);
    canvas.TextOut(3, 4, u"Hi");
    NameList names = CallNames();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(Lines()[0].rfind("SelectObject(font,", 0), 0u);
    // Device colours hold red in the lowest byte, so clRed is logged as 0x0000FF.
    EXPECT_EQ(Lines()[1], "SetTextColor(0x0000FF)");
    EXPECT_EQ(Lines()[2], "ExtTextOutW(3,4,0,null,\"Hi\")");
    EXPECT_EQ(names[3], "MoveToEx");
    // TextOut leaves the pen position at the end of the text, which explains the MoveToEx logged
    // after it.
    EXPECT_EQ(canvas.PenPos().x, 3 + canvas.TextWidth(u"Hi"));
    canvas.SetHandle(nullptr);
}

TEST_F(CanvasTest, ChangedObjectIsDeselectedAtOnceAndReselectedWhenNeeded) {
    TCanvas canvas;
    canvas.SetHandle(Dc);
    canvas.Rectangle(0, 0, 4, 4);
    HPEN first = State().Pen;
    canvas.Pen()->SetColor(clBlue);
    // The stock pen takes over as soon as the colour changes, before any drawing. The DC thus no
    // longer holds the outdated pen, and LineTo brings in a new one.
    EXPECT_EQ(State().Pen, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(canvas.State().Contains(csPenValid));
    canvas.LineTo(5, 5);
    EXPECT_NE(State().Pen, GetStockObject(BLACK_PEN));
    EXPECT_NE(State().Pen, first);

    canvas.Brush()->SetStyle(bsClear);
    EXPECT_EQ(State().Brush, GetStockObject(NULL_BRUSH));
    GdiClearCallLog(Dc);
    canvas.FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(Lines()[2], "SetBkMode(1)");  // a clear brush draws transparently

    // Many changes while drawing leave no device object behind.
    for (int i = 0; i < 50; ++i) {
        // Each round gives the font a new height, the brush a new colour and the pen a width from
        // 1 to 3. An object not released on change would show up in TearDown's count.
        canvas.Font()->SetHeight(-10 - i);
        canvas.Pen()->SetWidth(1 + i % 3);
        canvas.Brush()->SetColor(i);
        canvas.TextOut(0, 0, u"x");
        canvas.Rectangle(0, 0, 3, 3);
    }
    canvas.SetHandle(nullptr);
}

TEST_F(CanvasTest, LettingGoOfTheHandlePutsTheStockObjectsBack) {
    HDC other = CreateCompatibleDC(nullptr);
    {
        TCanvas canvas;
        canvas.SetHandle(Dc);
        canvas.TextOut(0, 0, u"a");
        canvas.Rectangle(0, 0, 3, 3);
        // Switching to another DC must clean up the first one without a SetHandle(nullptr) in
        // between.
        canvas.SetHandle(other);
        GdiDCState state = State();
        EXPECT_EQ(state.Font, GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(state.Pen, GetStockObject(BLACK_PEN));
        // The canvas leaves the null brush behind, not the white brush a new DC starts with.
        EXPECT_EQ(state.Brush, GetStockObject(NULL_BRUSH));
        canvas.Rectangle(0, 0, 3, 3);
        // Destroying the canvas leaves the other context with the stock objects.
    }
    GdiDCState state;
    // The canvas went out of scope while still holding this DC, so its destructor alone must have
    // put the stock objects back.
    ASSERT_TRUE(GdiGetDCState(other, state));
    EXPECT_EQ(state.Pen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(state.Brush, GetStockObject(NULL_BRUSH));
    DeleteDC(other);
}

TEST_F(CanvasTest, CanvasWithoutDeviceContextRefusesToDraw) {
    TCanvas canvas;
    EXPECT_THROW(canvas.Rectangle(0, 0, 1, 1), EInvalidOperation);
    // Measuring text needs a device context just as drawing does, so it throws too.
    EXPECT_THROW(canvas.TextWidth(u"x"), EInvalidOperation);
}

TEST_F(CanvasTest, TextRectOpaqueUnlessTheBrushIsClear) {
    TCanvas canvas;
    canvas.SetHandle(Dc);
    canvas.TextRect(Rect(1, 2, 30, 20), 3, 4, u"t");
    // The 6 is ETO_OPAQUE (2) plus ETO_CLIPPED (4). With a clear brush the log below shows 4:
    // still clipped, but without filling the rectangle.
    EXPECT_EQ(Lines().back(), "ExtTextOutW(3,4,6,1,2,30,20,\"t\")");
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextRect(Rect(1, 2, 30, 20), 3, 4, u"t");
    EXPECT_EQ(Lines().back(), "ExtTextOutW(3,4,4,1,2,30,20,\"t\")");
    canvas.SetHandle(nullptr);
}

TEST_F(CanvasTest, PixelsShapesAndCopyRectReachTheDevice) {
    TCanvas canvas;
    canvas.SetHandle(Dc);
    canvas.SetPixels(2, 3, clRed);
    EXPECT_EQ(canvas.Pixels(2, 3), clRed);
    canvas.Brush()->SetColor(clBlue);
    canvas.FillRect(Rect(10, 10, 14, 14));
    EXPECT_EQ(canvas.Pixels(10, 10), clBlue);
    EXPECT_EQ(canvas.Pixels(14, 14), clWhite);  // right and bottom edges stay outside
    canvas.FrameRect(Rect(20, 0, 25, 5));
    const TPoint points[] = {{0, 20}, {5, 20}, {5, 25}};
    canvas.Polygon(points);
    canvas.Polyline(points);
    canvas.Arc(0, 0, 9, 9, 0, 0, 9, 9);
    canvas.Chord(0, 0, 9, 9, 0, 0, 9, 9);
    canvas.Pie(0, 0, 9, 9, 0, 0, 9, 9);
    canvas.RoundRect(0, 0, 9, 9, 3, 3);

    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    // The source is the blue square filled above, so pixel (1, 1) of the bitmap comes from (11,
    // 11) on the canvas.
    bitmap.Canvas()->CopyRect(Rect(0, 0, 4, 4), &canvas, Rect(10, 10, 14, 14));
    EXPECT_EQ(bitmap.Canvas()->Pixels(1, 1), clBlue);
    NameList names = CallNames();
    // For these shapes it is enough that the call reached the device; their pixels are not looked
    // at.
    for (const char* call : {"FrameRect", "Polygon", "Polyline", "Arc", "Chord", "Pie", "RoundRect"})
        EXPECT_NE(std::find(names.begin(), names.end(), call), names.end()) << call;
    canvas.SetHandle(nullptr);
}

TEST_F(CanvasTest, DrawSetsColoursAndPlacesTheGraphic) {
    TCanvas canvas;
    canvas.SetHandle(Dc);
    TBitmap bitmap;
    canvas.Draw(0, 0, &bitmap);  // empty: nothing at all
    canvas.Draw(0, 0, nullptr);
    EXPECT_TRUE(Lines().empty());

    bitmap.SetSize(3, 2);
    bitmap.Canvas()->Brush()->SetColor(clLime);
    bitmap.Canvas()->FillRect(Rect(0, 0, 3, 2));
    canvas.Brush()->SetColor(clYellow);
    canvas.Font()->SetColor(clNavy);
    canvas.Draw(5, 6, &bitmap);
    // Draw passes on the brush and font colours but selects no objects. In the last entry 32 is
    // the bit depth and 13369376 is 0xCC0020, SRCCOPY.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"SetBkColor(0x00FFFF)", "SetTextColor(0x800000)",
                                                 "StretchDIBits(5,6,3,2,0,0,3,2,32,13369376)"}));
    // A 3 by 2 bitmap at (5, 6) ends with pixel (7, 7); the column at x = 8 must stay white.
    EXPECT_EQ(canvas.Pixels(7, 7), clLime);
    EXPECT_EQ(canvas.Pixels(8, 7), clWhite);
    canvas.StretchDraw(Rect(10, 10, 16, 14), &bitmap);
    EXPECT_EQ(Lines().back(), "StretchDIBits(10,10,6,4,0,0,3,2,32,13369376)");
    EXPECT_EQ(canvas.Pixels(15, 13), clLime);
    canvas.SetHandle(nullptr);
}

TEST_F(CanvasTest, TransparentPixelsLeaveTheDeviceAlone) {
    TDecodedImage image;
    image.Width = 2, image.Height = 1, image.HasAlpha = true;
    // Here the pixels are alpha, red, green, blue from the top byte down, unlike the device
    // colours with red lowest.
    image.Pixels = {0xFF0000FF, 0x00FF0000};  // opaque blue, clear red
    TBytesStream file(EncodePng(image));
    TPngImage png;
    png.LoadFromStream(file);
    EXPECT_TRUE(png.Transparent());

    TCanvas canvas;
    canvas.SetHandle(Dc);
    canvas.Brush()->SetColor(clGreen);
    canvas.FillRect(Rect(0, 0, 40, 30));
    // Stretching 2 by 1 to 4 by 2 doubles each pixel both ways: columns 0 and 1 become blue, while
    // columns 2 and 3 keep the green underneath, not the red stored in the clear pixel.
    canvas.StretchDraw(Rect(0, 0, 4, 2), &png);
    EXPECT_EQ(canvas.Pixels(0, 0), clBlue);
    EXPECT_EQ(canvas.Pixels(1, 1), clBlue);
    EXPECT_EQ(canvas.Pixels(2, 0), clGreen);
    EXPECT_EQ(canvas.Pixels(3, 1), clGreen);
    canvas.SetHandle(nullptr);
}

TEST_F(CanvasTest, BitmapCanvasDrawsIntoTheBitmapAndSurvivesResizing) {
    TBitmap bitmap;
    bitmap.SetSize(4, 3);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(Rect(0, 0, 4, 3));
    // The mask drops the alpha byte. Image pixels have red on top, so red reads 0xFF0000 here
    // although clRed itself is 0x0000FF.
    EXPECT_EQ(bitmap.ToImage().Pixel(3, 2) & 0xFFFFFF, 0xFF0000u);
    bitmap.SetSize(6, 3);
    EXPECT_EQ(bitmap.ToImage().Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bitmap.ToImage().Pixel(5, 0) & 0xFFFFFF, 0xFFFFFFu);  // the new part is white
    // The brush set before the resize is still red, and the same canvas must now draw into the
    // enlarged bitmap, at a place that did not exist before.
    bitmap.Canvas()->FillRect(Rect(4, 0, 6, 1));
    EXPECT_EQ(bitmap.Canvas()->Pixels(5, 0), clRed);

    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    // Saving leaves the stream at its end, so it is rewound before loading.
    stream.SetPosition(0);
    TBitmap copy;
    copy.LoadFromStream(stream);
    EXPECT_EQ(copy.Width(), 6);
    // The bitmap comes back from the stream as 24-bit, yet its pixels must equal those of the
    // source exactly.
    EXPECT_EQ(copy.PixelFormat(), pf24bit);
    EXPECT_EQ(copy.ToImage().Pixels, bitmap.ToImage().Pixels);
}

}  // namespace
