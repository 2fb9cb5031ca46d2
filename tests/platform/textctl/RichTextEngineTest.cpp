/*
 * Exercises a rich text layout engine on two in-memory image contexts, one to measure against and
 * one to draw on. A test loads RTF or plain bytes, asks for a range in a rectangle given in twips,
 * and checks the position where layout stopped and the bottom written back into the rectangle.
 * Where placement matters, the canvas's call log is switched on before drawing and the logged text
 * calls are compared. With the fixed metrics and 144 dots per inch set up here, expected values
 * can be worked out by hand. Cached fonts are released before the contexts are deleted.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/textctl/RichTextEngine.h"

namespace {

// At 144 dots per inch a pixel is 10 twips; the default 10-point text of the
// fixed-metric font is 10 pixels a character and 25 pixels (250 twips) a line.
class RichTextEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GdiRasterDevice device;
        device.Width = 400;
        device.Height = 400;
        device.DpiX = 144;
        device.DpiY = 144;
        // Two contexts of the same resolution keep measuring apart from drawing, so a test can
        // change the mapping of one without touching the other.
        FTarget = GdiCreateImageDC(device);
        FCanvas = GdiCreateImageDC(device);
        TRtfCharFormat format;
        format.FaceName = u"Arial";
        format.SizeHalfPoints = 20;
        FEngine.SetDefaultFormat(format);
    }
    void TearDown() override
    {
        // The engine is a member and outlives TearDown, so its cached fonts are released here
        // while both contexts still exist.
        FEngine.ClearFormatCache();
        DeleteDC(FTarget);
        DeleteDC(FCanvas);
    }

    void Load(const std::string& text) { FEngine.Load(text.data(), text.size()); }

    // Measures (or draws) from cpMin into a rectangle of the given twips.
    int Format(int cpMin, RECT rc, bool render = false, int cpMax = -1)
    {
        // The rectangle arrives by value. FormatRange overwrites range.rc.bottom with where the
        // text ended, and FBottom keeps that for the caller. A cpMax of -1 means up to the end of
        // the text.
        FORMATRANGE range;
        range.hdc = FCanvas;
        range.hdcTarget = FTarget;
        range.rc = rc;
        range.rcPage = rc;
        range.chrg = CHARRANGE{cpMin, cpMax};
        int next = FEngine.FormatRange(range, render);
        FBottom = range.rc.bottom;
        return next;
    }

    std::vector<GdiLogEntry> TextCalls()
    {
        // Entries are copied, so they stay usable after the log is cleared. The log must have been
        // switched on with GdiSetCallLog before the drawing.
        std::vector<GdiLogEntry> calls;
        for (const GdiLogEntry& entry : GdiGetCallLog(FCanvas))
            if (entry.Name == "ExtTextOutW")
                calls.push_back(entry);
        return calls;
    }

    // Declared before the engine, so the fixed metrics are in force when the engine is built and
    // last until it is destroyed.
    GdiFixedMetricsScope FFixed;
    HDC FTarget = nullptr;
    HDC FCanvas = nullptr;
    TRichTextEngine FEngine;
    int FBottom = 0;
};

TEST_F(RichTextEngineTest, LinesBreakAtBlanksAndReportTheirBottom)
{
    Load("aaaa bbbb cccc");
    // 1000 twips are 100 pixels, or ten characters. "aaaa bbbb " with its blank fills the first
    // line and "cccc" takes the second, so layout ends at 14 and two lines of 250 make 500.
    EXPECT_EQ(Format(0, RECT{0, 0, 1000, 5000}), 14);
    EXPECT_EQ(FBottom, 500);
    // Only the range asked for is laid out.
    EXPECT_EQ(Format(5, RECT{0, 100, 1000, 5000}, false, 9), 9);
    // The top of 100 plus one line of 250: "bbbb" alone, because cpMax stopped the range at 9.
    EXPECT_EQ(FBottom, 350);
}

TEST_F(RichTextEngineTest, TheReportedBottomGrowsWithTheText)
{
    std::string text = "{\\rtf1 x";
    int previous = 0;
    for (int paragraphs = 1; paragraphs <= 6; ++paragraphs) {
        Load(text + "}");
        Format(0, RECT{0, 0, 1000, 100000});
        EXPECT_EQ(FBottom, 250 * paragraphs);
        EXPECT_GT(FBottom, previous);
        previous = FBottom;
        text += "\\par x";
    }
}

TEST_F(RichTextEngineTest, SuccessiveRectanglesCoverEveryPositionOnce)
{
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The quick brown fox jumps over the lazy dog. "
         "{\\b\\fs30 Bold and bigger} words follow\\tab with a tab.\\par\\par"
         "Averyveryverylongwordthatcannotfitonanyline and more\\line after a line break\\par"
         "\\qc centred text that goes on for a while\\par\\qj\\li300\\fi-100 justified text with several words in it "
         "to spread over the lines\\par\\pard \\u8364? done}");
    const int length = FEngine.TextLength();
    ASSERT_GT(length, 200);
    // Paragraph marks, tabs and line breaks take up positions but produce no drawn characters, so
    // they are left out of the text expected in the log.
    String visible;
    for (WideChar c : FEngine.Document().Text())
        if (c != u'\r' && c != u'\t' && c != kLineBreakChar)
            visible += c;

    String drawn;
    int cp = 0;
    int pieces = 0;
    while (cp < length) {
        // 150 pixels wide and 1000 twips high, which holds at most four lines of the default size,
        // so the text needs several pieces. The offsets of 100 and 200 keep the origin from hiding
        // an error.
        const RECT rc{100, 200, 1600, 1200};
        int measured = Format(cp, rc);
        int measuredBottom = FBottom;
        // An assertion rather than an expectation: if the position stood still, this loop would
        // run forever.
        ASSERT_GT(measured, cp) << "no progress at " << cp;
        GdiSetCallLog(FCanvas, true);
        // Without clearing, TextCalls would return the earlier pieces again and their text would
        // be appended twice.
        GdiClearCallLog(FCanvas);
        // Drawing must stop at the same position and bottom as measuring did, since a caller pages
        // by the measured result and draws later.
        EXPECT_EQ(Format(cp, rc, true), measured);
        EXPECT_EQ(FBottom, measuredBottom);
        EXPECT_LE(FBottom, rc.bottom);
        for (const GdiLogEntry& call : TextCalls())
            drawn += call.Text;
        GdiSetCallLog(FCanvas, false);
        cp = measured;
        ++pieces;
    }
    EXPECT_EQ(cp, length);
    EXPECT_GT(pieces, 2);
    // Equal strings show that the pieces neither drop nor repeat a character where one ends and
    // the next begins.
    EXPECT_EQ(drawn, visible);
}

TEST_F(RichTextEngineTest, ALineTallerThanTheRectangleIsStillLaidOut)
{
    Load("aaaa bbbb cccc");
    // The rectangle is 100 twips high and the line needs 250. The first line is laid out
    // regardless, so a caller that pages through the text moves forward: "aaaa bbbb " ends at 10,
    // and the bottom is 1000 + 250.
    EXPECT_EQ(Format(0, RECT{0, 1000, 1000, 1100}), 10);
    EXPECT_EQ(FBottom, 1250);  // past the given bottom
    EXPECT_EQ(Format(10, RECT{0, 1000, 1000, 1100}), 14);
}

TEST_F(RichTextEngineTest, NothingIsLaidOutAtTheEnd)
{
    Load("abc");
    // Starting at the text's length returns that same position, and the bottom collapses to the
    // rectangle's top of 40.
    EXPECT_EQ(Format(3, RECT{0, 40, 1000, 5000}), 3);
    EXPECT_EQ(FBottom, 40);
    FORMATRANGE broken;
    broken.rc = RECT{0, 0, 1000, 1000};
    broken.chrg = CHARRANGE{0, -1};
    EXPECT_EQ(FEngine.FormatRange(broken, true), 0);  // no device contexts at all
}

TEST_F(RichTextEngineTest, AlignmentIndentsAndJustificationPlaceTheText)
{
    // Four paragraphs give five lines, as the justified one wraps: its twelve characters do not
    // fit into ten.
    Load("{\\rtf1\\qc ab\\par\\qr ab\\par\\pard\\li200 ab\\par\\pard\\qj aaaa bb cccc}");
    GdiSetCallLog(FCanvas, true);
    Format(0, RECT{0, 0, 1000, 5000}, true);
    std::vector<GdiLogEntry> calls = TextCalls();
    ASSERT_EQ(calls.size(), 5u);
    std::vector<std::string> lines;
    for (const GdiLogEntry& call : calls)
        lines.push_back(call.Line);
    // Centred: 20 pixels of text in 100 leave 80, half of it on the left. Right alignment below
    // puts all 80 there, and the indent of 200 twips gives 20. The baselines start at 20 and step
    // by the line height of 25.
    EXPECT_EQ(lines[0], "ExtTextOutW(40,20,0,null,\"ab\",dx=[10,10])");
    EXPECT_EQ(lines[1], "ExtTextOutW(80,45,0,null,\"ab\",dx=[10,10])");
    EXPECT_EQ(lines[2], "ExtTextOutW(20,70,0,null,\"ab\",dx=[10,10])");
    // The blank inside the justified line takes the free 30 pixels; the last line is not spread.
    EXPECT_EQ(lines[3], "ExtTextOutW(0,95,0,null,\"aaaa bb \",dx=[10,10,10,10,40,10,10,10])");
    // "aaaa bb" is 70 pixels of 100, so its inner blank above grew from 10 to 40, while the
    // trailing blank kept its 10 and hangs over the edge.
    EXPECT_EQ(lines[4], "ExtTextOutW(0,120,0,null,\"cccc\",dx=[10,10,10,10])");
}

TEST_F(RichTextEngineTest, SpacingBeforeAfterAndBetweenLines)
{
    Load("{\\rtf1\\sb100\\sa200 a\\par\\pard b}");
    Format(0, RECT{0, 0, 1000, 5000});
    // Space before, the first line, space after, then the second line, whose spacing \pard has
    // reset.
    EXPECT_EQ(FBottom, 100 + 250 + 200 + 250);
    Load("{\\rtf1\\sl-500 a\\par\\sl400 b\\par\\sl100 c}");
    Format(0, RECT{0, 0, 1000, 5000});
    // A negative \sl is an exact height, so 500. A positive one is a minimum: 400 raises the
    // natural 250, while 100 is below it and changes nothing.
    EXPECT_EQ(FBottom, 500 + 400 + 250);
    // Space after the last line never pushes the bottom past the rectangle.
    Load("{\\rtf1\\sa900 a}");
    Format(0, RECT{0, 0, 1000, 600});
    // One line of 250 plus 900 after it would reach 1150, so the result is held at the rectangle's
    // 600.
    EXPECT_EQ(FBottom, 600);
}

TEST_F(RichTextEngineTest, TabsAdvanceToTheParagraphsStops)
{
    Load("{\\rtf1\\tx300 a\\tab b\\tab c}");
    GdiSetCallLog(FCanvas, true);
    Format(0, RECT{0, 0, 2000, 5000}, true);
    std::vector<GdiLogEntry> calls = TextCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].Args[0], 30);  // the explicit stop at 300 twips
    // "b" runs from 300 to 400 twips, past the one explicit stop, so the next tab goes to the
    // first multiple of 720.
    EXPECT_EQ(calls[2].Args[0], 72);  // then the default stops, every 720 twips
}

TEST_F(RichTextEngineTest, APageBreakEndsTheRange)
{
    Load("{\\rtf1 a\\page b}");
    // The rectangle has room for more, but the range stops just behind the break, which counts as
    // one position: "a" and the break make 2, and "b" ends at 3.
    EXPECT_EQ(Format(0, RECT{0, 0, 1000, 5000}), 2);
    EXPECT_EQ(Format(2, RECT{0, 0, 1000, 5000}), 3);
}

TEST_F(RichTextEngineTest, MeasuringIgnoresTheTargetsMappingAndRestoresIt)
{
    Load("aaaa bbbb cccc dddd");
    int plain = Format(0, RECT{0, 0, 1000, 600});
    int plainBottom = FBottom;
    // A window of 3 over a viewport of 1 shrinks output to a third. If measuring went through this
    // mapping, the line breaks or the bottom could differ from the plain result above.
    SetMapMode(FTarget, MM_ANISOTROPIC);
    SetWindowExtEx(FTarget, 3, 3, nullptr);
    SetViewportExtEx(FTarget, 1, 1, nullptr);
    EXPECT_EQ(Format(0, RECT{0, 0, 1000, 600}), plain);
    EXPECT_EQ(FBottom, plainBottom);
    EXPECT_EQ(GetMapMode(FTarget), MM_ANISOTROPIC);
}

// The right-most and bottom-most inked pixel of a raster DC's image.
POINT InkExtent(HDC dc)
{
    // Pixels are read straight from memory, so pending cairo drawing has to be flushed first. The
    // stride counts bytes, hence the byte pointer before the cast to 32-bit pixels. The mask
    // ignores the top byte, which holds no colour. A blank image returns -1 for both coordinates.
    cairo_surface_t* surface = GdiGetSurface(dc);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    POINT extent{-1, -1};
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                extent.x = std::max<LONG>(extent.x, x);
                extent.y = std::max<LONG>(extent.y, y);
            }
        }
    }
    return extent;
}

TEST_F(RichTextEngineTest, DrawingHonoursTheDeviceMapping)
{
    Load("{\\rtf1\\fs60 WWWW\\par WWWW}");
    Format(0, RECT{0, 0, 5000, 5000}, true);
    POINT full = InkExtent(FCanvas);
    // Guards the comparison below: with little or no ink, half of it would fall within the
    // tolerance whatever was drawn.
    ASSERT_GT(full.x, 100);

    // The same context under another name, not a second one, so the ink of the first drawing must
    // be wiped before the second.
    HDC half = FCanvas;
    // Done before the mapping changes. Afterwards 400 units would cover just 200 pixels and old
    // ink could remain outside them.
    PatBlt(half, 0, 0, 400, 400, WHITENESS);
    SetMapMode(half, MM_ANISOTROPIC);
    SetWindowExtEx(half, 2, 2, nullptr);
    SetViewportExtEx(half, 1, 1, nullptr);
    Format(0, RECT{0, 0, 5000, 5000}, true);
    POINT scaled = InkExtent(half);
    // Three pixels of tolerance absorb the rounding of scaled glyph shapes and positions.
    EXPECT_NEAR(scaled.x, full.x / 2, 3);
    EXPECT_NEAR(scaled.y, full.y / 2, 3);
    EXPECT_EQ(GetMapMode(half), MM_ANISOTROPIC);  // the drawing left the DC's state alone
}

TEST_F(RichTextEngineTest, APrinterMeasuresLikeAnImageOfItsResolution)
{
    Load("{\\rtf1 The quick brown fox jumps over the lazy dog\\par and runs on and on}");
    // The printer context serves as both device and target, and the range is measured without
    // drawing. Its 144 dots per inch match the fixture's images, so the same rectangle must give
    // the same end and bottom.
    HDC printer = GdiCreatePrinterIC(nullptr, 144, 144);
    ASSERT_NE(printer, nullptr);
    FORMATRANGE range;
    range.hdc = printer;
    range.hdcTarget = printer;
    range.rc = RECT{0, 0, 1500, 700};
    range.chrg = CHARRANGE{0, -1};
    int onPrinter = FEngine.FormatRange(range, false);
    int printerBottom = range.rc.bottom;
    EXPECT_EQ(Format(0, RECT{0, 0, 1500, 700}), onPrinter);
    EXPECT_EQ(FBottom, printerBottom);
    FEngine.ClearFormatCache();
    DeleteDC(printer);
}

TEST_F(RichTextEngineTest, TheDefaultFormatSetsWhatTheTextLeavesOpen)
{
    Load("{\\rtf1 a\\par\\fs20 b}");
    TRtfCharFormat big;
    big.FaceName = u"Arial";
    big.SizeHalfPoints = 40;
    // Set after loading, so the new default must reach text that is already in the engine. "a" has
    // no size and takes 20 points, a line of 500 twips; "b" keeps its own 10 points and 250.
    FEngine.SetDefaultFormat(big);
    Format(0, RECT{0, 0, 1000, 5000});
    EXPECT_EQ(FBottom, 500 + 250);
}

TEST_F(RichTextEngineTest, TextLengthCountsEachMarkOnceOrAsCrLf)
{
    Load("{\\rtf1 a\\par b\\par}");
    // Two letters and two marks. With GTL_USECRLF each mark counts as two, which makes 6.
    EXPECT_EQ(FEngine.TextLength(GTL_PRECISE), 4);
    EXPECT_EQ(FEngine.TextLength(GTL_PRECISE | GTL_USECRLF), 6);
    FEngine.Clear();
    EXPECT_EQ(FEngine.TextLength(), 0);
}

TEST_F(RichTextEngineTest, ClearingTheFormatCacheFreesItsFonts)
{
    // Taken after SetUp made its contexts, so returning to this count means that the fonts for the
    // plain, bold and italic runs are gone.
    int before = GdiLiveObjectCount();
    Load("{\\rtf1 a{\\b b}{\\i c}}");
    Format(0, RECT{0, 0, 1000, 5000}, true);
    EXPECT_GT(FEngine.CachedFontCount(), 0);
    FEngine.ClearFormatCache();
    EXPECT_EQ(FEngine.CachedFontCount(), 0);
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

}  // namespace
