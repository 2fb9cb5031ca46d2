// Bar-code labels of a report at 300 pixels per inch, with widths in
// thousandths of an inch, printed into a page file, rendered at 300 dpi and
// read back by a real scanner (zbarimg); left, centred and right-aligned
// codes stand where their alignment puts them, measured on the page's
// pixels and not the screen's.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "GraphicFixture.h"
#include "output/KivDraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/rtl/TempFile.h"
#include "report/VekCtrlPicture.h"

using namespace graphic;

namespace {

bool HaveScanner() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// The symbols zbarimg reads in the picture (Code 39 and Interleaved 2 of 5), sorted.
std::vector<std::string> Scan(const std::string& png)
{
    const std::string command = "zbarimg --quiet --raw -Sdisable -Scode39.enable -Si25.enable -Si25.min-length=2 '" +
                                png + "' 2>/dev/null";
    std::vector<std::string> symbols;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return symbols;
    char line[256];
    while (fgets(line, sizeof line, pipe)) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        if (!s.empty())
            symbols.push_back(s);
    }
    pclose(pipe);
    std::sort(symbols.begin(), symbols.end());
    return symbols;
}

constexpr int kDpi = 300;
constexpr int kLabelLeft = 100;
constexpr int kLabelWidth = 1800;  // six inches
constexpr int kLabelHeight = 150;
constexpr int kMargin = 2;
// 10 and 30 thousandths of an inch: 3 and 9 pixels at 300 dpi.
constexpr int kNarrow = 3;

class BarCodeScanTest : public GraphicTest {
protected:
    BarCodeScanTest() : GraphicTest(kDpi) { Band->SetBounds(0, 0, 2400, 800); }

    TVekBarCodeLabel* Code(int top, TVekHorizontalAlign align, TVekBarCodeType type, const String& text)
    {
        auto* label = Make<TVekBarCodeLabel>(kLabelLeft, top, kLabelWidth, kLabelHeight);
        label->SetBarCodeType(type);
        label->SetAlignHorizontal(align);
        label->SetWidthInInches_1000(true);
        label->SetNarrowWidth(10);
        label->SetWideWidth(30);
        TVekExprVar* var = Var(u"Code" + IntToStr(top), dtypeString);
        var->SetAsString(text);
        label->SetVariable(var);
        return label;
    }

    // Renders page 1 of the recording as a printer of 300 dpi would.
    HDC Render()
    {
        Job.NewPage();
        GdiRasterDevice device;
        device.Width = 2700;
        device.Height = 1000;
        device.DpiX = device.DpiY = kDpi;
        device.Technology = DT_RASPRINTER;
        HDC dc = GdiCreateImageDC(device);
        File().PlayPage(dc, 1);
        return dc;
    }

    // The first and last dark columns on the row y of the rendering.
    static std::pair<int, int> DarkColumns(HDC dc, int y)
    {
        cairo_surface_t* surface = GdiGetSurface(dc);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const int width = cairo_image_surface_get_width(surface);
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            if ((row[x] & 0xFFFFFF) < 0x404040) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }
};

TEST_F(BarCodeScanTest, ALengthInThousandthsIsMeasuredAtTheLabelsResolution)
{
    auto* label = Code(0, laLeft, bct3of9, u"AB");
    // Start, A, B, stop: four characters of 7 narrow and 3 wide elements.
    EXPECT_EQ(label->BarCodeLength(u"AB"), 4 * (7 * 3 + 3 * 9));
    label->SetWidthInInches_1000(false);
    EXPECT_EQ(label->BarCodeLength(u"AB"), 4 * (7 * 10 + 3 * 30)) << "plain widths are the page's pixels already";
}

TEST_F(BarCodeScanTest, CodesReadBackAndStandWhereTheirAlignmentPutsThem)
{
    if (!HaveScanner())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    struct Row {
        int Top;
        TVekHorizontalAlign Align;
        TVekBarCodeType Type;
        const char16_t* Text;
    };
    const std::vector<Row> rows{{0, laLeft, bct3of9, u"LEFT-1"},
                                {200, laCenter, bct3of9, u"CENTRE-2"},
                                {400, laRight, bct3of9, u"RIGHT-3"},
                                {600, laCenter, bct2of5, u"12345678"}};
    for (const Row& row : rows)
        Code(row.Top, row.Align, row.Type, row.Text);
    Band->Print(Page);
    HDC dc = Render();

    const String path = KivGetTempFile(u"KivGraphicScan");
    ASSERT_TRUE(GdiWritePng(dc, path));
    const std::vector<std::string> symbols = Scan(U8(path));
    DeleteFile(path);
    EXPECT_EQ(symbols, (std::vector<std::string>{"12345678", "CENTRE-2", "LEFT-1", "RIGHT-3"}));

    const int left = kPageX + kLabelLeft;
    const int right = left + kLabelWidth;
    for (const Row& row : rows) {
        SCOPED_TRACE(U8(row.Text));
        const auto [first, last] = DarkColumns(dc, kPageY + row.Top + kLabelHeight / 2);
        ASSERT_GE(first, left);
        ASSERT_LE(last, right);
        // A Code 39 symbol ends with the gap after its stop character.
        const int trail = row.Type == bct3of9 ? kNarrow : 0;
        switch (row.Align) {
        case laLeft:
            EXPECT_EQ(first, left + kMargin);
            break;
        case laCenter:
            EXPECT_NEAR((first - left) - (right - 1 - last - trail), 0, 1) << "the slack is shared";
            break;
        case laRight:
            EXPECT_EQ(last + 1 + trail, right - kMargin);
            break;
        }
    }
    DeleteDC(dc);
}

}  // namespace
