#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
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

// One piece of text as the engine drew it, with the font and colour it was
// drawn in.
struct TDrawnRun {
    std::string Font;   // the SelectObject line of the font
    std::string Color;  // "0xBBGGRR"
    int X = 0;
    int Y = 0;
    int Width = 0;  // the sum of its advances
};

std::map<std::string, TDrawnRun> DrawnRuns(HDC dc)
{
    std::map<std::string, TDrawnRun> runs;
    std::string font;
    for (const GdiLogEntry& e : GdiGetCallLog(dc)) {
        if (e.Name == "SelectObject" && e.Line.rfind("SelectObject(font,", 0) == 0)
            font = e.Line;
        if (e.Name != "ExtTextOutW")
            continue;
        TDrawnRun run;
        run.Font = font;
        const size_t color = e.State.find("color=");
        run.Color = e.State.substr(color + 6, 8);
        run.X = static_cast<int>(e.Args[0]);
        run.Y = static_cast<int>(e.Args[1]);
        const size_t dx = e.Line.rfind(",dx=[");
        for (size_t at = dx == std::string::npos ? e.Line.size() : dx + 5; at < e.Line.size() && e.Line[at] != ']';) {
            size_t used = 0;
            run.Width += std::stoi(e.Line.substr(at), &used);
            at += used;
            if (e.Line[at] == ',')
                ++at;
        }
        runs[StringToUtf8(e.Text)] = run;
    }
    return runs;
}

TEST(RichTextPictureTest, ADrawnParagraphLooksRight)
{
    GdiRasterDevice device;
    device.Width = 640;
    device.Height = 300;
    HDC dc = GdiCreateImageDC(device);
    GdiSetCallLog(dc, true);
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

    // What was drawn: each run in its font, colour and place. The text area
    // runs from 24 to 600 pixels; the indents of 200 twips are 13 pixels.
    std::map<std::string, TDrawnRun> runs = DrawnRuns(dc);
    const auto run = [&](const char* text) -> const TDrawnRun& {
        EXPECT_EQ(runs.count(text), 1u) << text;
        return runs[text];
    };
    const TDrawnRun& title = run("Quarterly Report");
    EXPECT_EQ(title.Font, "SelectObject(font,\"Arial\",-24,700,0,0,0,0)");
    EXPECT_NEAR(title.X + title.Width / 2.0, 312, 1) << "centred";

    const TDrawnRun& opening = run("This paragraph is justified between its indents. It has ");
    EXPECT_EQ(opening.Font, "SelectObject(font,\"Arial\",-15,400,0,0,0,0)");
    EXPECT_EQ(opening.X, 24 + 13) << "the left indent";
    EXPECT_EQ(opening.Color, "0x000000");
    EXPECT_EQ(run("bold").Font, "SelectObject(font,\"Arial\",-15,700,0,0,0,0)");
    EXPECT_EQ(run("italic").Font, "SelectObject(font,\"Arial\",-15,400,1,0,0,0)");
    EXPECT_EQ(run("underlined").Font, "SelectObject(font,\"Arial\",-15,400,0,1,0,0)");
    EXPECT_EQ(run("struck").Font, "SelectObject(font,\"Arial\",-15,400,0,0,1,0)");
    // Justified: the first line's last word ends on the right indent.
    EXPECT_EQ(run("struck").X + run("struck").Width, 600 - 13);
    EXPECT_EQ(run("struck").Y, opening.Y);
    // Each run follows the one before it on the line.
    EXPECT_EQ(run("bold").X, opening.X + opening.Width);
    EXPECT_EQ(run("red").Color, "0x0000C8");
    EXPECT_EQ(run("red").Font, "SelectObject(font,\"Arial\",-15,400,0,0,0,0)");
    const TDrawnRun& serif = run("a run in a serif face");
    EXPECT_EQ(serif.Font, "SelectObject(font,\"Times New Roman\",-15,400,0,0,0,0)");
    EXPECT_EQ(serif.Color, "0xA00000");
    EXPECT_GT(serif.Y, opening.Y) << "on the second line";
    // The paragraph's last line is not spread: its pieces follow each other.
    EXPECT_EQ(run(". Caf\u00e9 costs \u20ac 3.").X, serif.X + serif.Width);

    const TDrawnRun& highlighted = run("highlighted phrase");
    const auto& log = GdiGetCallLog(dc);
    auto fill = std::find_if(log.begin(), log.end(), [](const GdiLogEntry& e) { return e.Name == "FillRect"; });
    ASSERT_NE(fill, log.end());
    EXPECT_EQ(fill->State, "brush=0,0x00FFFF") << "yellow";
    EXPECT_EQ(fill->Args[0], highlighted.X);
    EXPECT_EQ(fill->Args[2], highlighted.X + highlighted.Width);
    EXPECT_LT(fill->Args[1], highlighted.Y);
    EXPECT_GT(fill->Args[3], highlighted.Y);

    const TDrawnRun& right = run("Right aligned line");
    EXPECT_EQ(right.X + right.Width, 600);
    EXPECT_EQ(run("Name:").X, 24);
    EXPECT_EQ(run("Value").X, 24 + 192) << "the tab stop at two inches";
    EXPECT_EQ(run("Value").Y, run("Name:").Y);
    engine.ClearFormatCache();
    DeleteDC(dc);
}

}  // namespace
