#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/textctl/RichTextEngine.h"

namespace {

// Leftmost and rightmost inked columns between two rows.
std::pair<int, int> InkColumns(HDC dc, int top, int bottom)
{
    cairo_surface_t* surface = GdiGetSurface(dc);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    int left = INT32_MAX;
    int right = -1;
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    return {left, right};
}

TEST(RichTextPictureTest, ADrawnParagraphLooksRight)
{
    GdiRasterDevice device;
    device.Width = 640;
    device.Height = 300;
    HDC dc = GdiCreateImageDC(device);
    TRichTextEngine engine;
    TRtfCharFormat format;
    format.FaceName = u"Arial";
    format.SizeHalfPoints = 22;
    engine.SetDefaultFormat(format);
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
        "{\\colortbl;\\red200\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green0\\blue160;}"
        "\\qc\\sa120\\b\\fs36 Quarterly Report\\b0\\fs22\\par"
        "\\pard\\qj\\li200\\ri200 This paragraph is justified between its indents. It has {\\b bold}, "
        "{\\i italic}, {\\ul underlined}, {\\strike struck} and {\\cf1 red} words, a "
        "{\\highlight2 highlighted phrase} and {\\f1\\cf3 a run in a serif face}. Caf\\'e9 costs \\u8364? 3.\\par"
        "\\pard\\qr\\sb120 Right aligned line\\par"
        "\\pard\\tx2880 Name:\\tab Value}";
    engine.Load(rtf.data(), rtf.size());

    // Six inches wide from a quarter inch in, at the screen's 96 dots per inch.
    FORMATRANGE range;
    range.hdc = dc;
    range.hdcTarget = dc;
    range.rc = RECT{360, 360, 360 + 8640, 4000};
    range.rcPage = range.rc;
    range.chrg = CHARRANGE{0, -1};
    EXPECT_EQ(engine.FormatRange(range, true), engine.TextLength());
    String path = Utf8ToString(std::string(KIV_BINARY_DIR) + "/textctl-paragraph.png");
    ASSERT_TRUE(GdiWritePng(dc, path));

    // The centred title's ink sits around the middle of the text area (24 to 600 pixels).
    auto [titleLeft, titleRight] = InkColumns(dc, 24, 48);
    ASSERT_GE(titleRight, 0);
    EXPECT_NEAR((titleLeft + titleRight) / 2, 312, 6);
    engine.ClearFormatCache();
    DeleteDC(dc);
}

}  // namespace
