// The same calls give the same picture on a raster DC and in a PDF page.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "GdiTestSupport.h"
#include "platform/gdi/GdiFontEngine.h"

namespace {

// One page of everything: shapes with pens and brushes, text (straight,
// rotated, opaque), clipping, a pattern brush and a stretched DIB.
void DrawPage(HDC dc) {
    HPEN thick = CreatePen(PS_SOLID, 4, RGB(0, 0, 160));
    HPEN dashed = CreatePen(PS_DASH, 0, RGB(160, 0, 0));
    HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    // SelectObject returns what was selected before, so these first two calls yield the caller's
    // pen and brush. Later selections return this function's own objects and are not kept.
    HGDIOBJ oldPen = SelectObject(dc, thick);
    HGDIOBJ oldBrush = SelectObject(dc, yellow);
    Rectangle(dc, 40, 40, 300, 160);
    Ellipse(dc, 340, 40, 600, 160);
    SelectObject(dc, hatch);
    RoundRect(dc, 40, 200, 300, 320, 40, 40);
    // The two end points only give directions from the centre (470, 260): one points right, the
    // other up. Going anticlockwise between them leaves the upper right quarter.
    Pie(dc, 340, 200, 600, 320, 600, 260, 470, 200);
    SelectObject(dc, dashed);
    MoveToEx(dc, 40, 360, nullptr);
    LineTo(dc, 700, 360);
    // The points visit every second tip of the star, so its edges cross and the result depends on
    // the polygon fill mode as well as on the outline.
    POINT star[] = {{100, 400}, {130, 500}, {40, 440}, {160, 440}, {70, 500}};
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, yellow);
    Polygon(dc, star, 5);

    LOGFONTW lf{};
    lf.lfHeight = -28;
    lf.lfWeight = FW_BOLD;
    std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    // The same LOGFONTW serves for both fonts, since CreateFontIndirectW has already made the
    // first one; only the quarter turn and the weight change.
    lf.lfEscapement = 900;
    lf.lfWeight = FW_NORMAL;
    HFONT rotated = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 220, 420, u"Same picture", 12);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(200, 230, 255));
    // The text starts at y = 465, 5 above this rectangle, so clipping has to cut it at the top as
    // well as at the sides.
    RECT clip{220, 470, 420, 500};
    ExtTextOutW(dc, 220, 465, ETO_CLIPPED | ETO_OPAQUE, &clip, u"Clipped and opaque text", 23, nullptr);
    SelectObject(dc, rotated);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 680, 560, u"Upwards", 7);

    // A shade from an 8x8 one-bit pattern.
    WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // Each row of a one-bit bitmap fills a 16-bit word, of which the first byte holds the 8
    // pixels. 0x55 and 0xAA are each other's inverse, so the rows form a checkerboard.
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH shade = CreatePatternBrush(bits);
    // A one-bit pattern has no colours of its own: 0 bits take the text colour and 1 bits the
    // background colour at the time of the fill, so both are set before FillRect.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    RECT shadeRect{40, 560, 200, 640};
    FillRect(dc, &shadeRect, shade);

    // A 4x4 24-bit DIB stretched to 160x160.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 24;
    // Four pixels of 3 bytes make 12 bytes, already a multiple of 4 as a DIB row must be, so no
    // padding is needed.
    uint8_t pixels[4 * 12];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = pixels + y * 12 + x * 3;
            // DIB pixels are stored blue, green, red. Blue grows to the right, up to 3 * 80 = 240,
            // and green with y. With a positive height the first row in memory is the bottom one,
            // so a flipped picture would show.
            p[0] = static_cast<uint8_t>(x * 80);
            p[1] = static_cast<uint8_t>(y * 80);
            p[2] = 200;
        }
    StretchDIBits(dc, 240, 540, 160, 160, 0, 0, 4, 4, pixels, &info, DIB_RGB_COLORS, SRCCOPY);

    // The original objects go back first, so that none of those deleted below is still selected in
    // the DC.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    for (HGDIOBJ o : {HGDIOBJ(thick), HGDIOBJ(dashed), HGDIOBJ(yellow), HGDIOBJ(hatch), HGDIOBJ(font),
                      HGDIOBJ(rotated), HGDIOBJ(shade), HGDIOBJ(bits)})
        EXPECT_TRUE(DeleteObject(o));
}

bool HavePdfToPpm() { return std::system("command -v pdftoppm > /dev/null 2>&1") == 0; }

// Mean of each 4x4 block, so that anti-aliased and aliased edges compare alike.
std::vector<int> Blocks(cairo_surface_t* s, int w, int h) {
    // Finishes pending drawing before the pixels are read straight from memory.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    std::vector<int> out;
    // Takes whole blocks only: a width of 794 gives 198 blocks and leaves out the last 2 columns.
    // Each block adds three entries in a row, one for each colour channel.
    for (int by = 0; by + 4 <= h; by += 4)
        for (int bx = 0; bx + 4 <= w; bx += 4)
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int y = by; y < by + 4; ++y)
                    for (int x = bx; x < bx + 4; ++x)
                        sum += (reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> (channel * 8)) & 0xFF;
                out.push_back(sum / 16);
            }
    return out;
}

TEST(RasterAndPdf, APageOfPrimitivesLooksTheSame) {
    if (!HavePdfToPpm()) GTEST_SKIP() << "pdftoppm is not installed; the PDF picture is not compared";
    GdiFixedMetricsScope fixed(false);
    DEVMODEW mode{};
    mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    mode.dmPaperSize = DMPAPER_A4;
    mode.dmOrientation = DMORIENT_PORTRAIT;
    // Both pictures stay in /tmp for a look.
    std::string dir = "/tmp/kivgdi-rasterpdf";
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    std::string pdf = dir + "/page.pdf";
    HDC printer = GdiCreatePdfPrinterDC(S(pdf), &mode, 96, 96);
    ASSERT_NE(printer, nullptr);
    int width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
    // A4 is 210 by 297 mm, which at 96 dpi is 793.7 by 1122.5 pixels, rounded to 794 by 1123.
    EXPECT_EQ(width, 794);
    EXPECT_EQ(height, 1123);
    DOCINFOW doc;
    doc.lpszDocName = u"primitives";
    ASSERT_GT(StartDocW(printer, &doc), 0);
    ASSERT_GT(StartPage(printer), 0);
    DrawPage(printer);
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);

    GdiRasterDevice device;
    // The raster DC takes the size the printer DC reported, so both pages share the same
    // coordinates.
    device.Width = width;
    device.Height = height;
    device.Technology = DT_RASPRINTER;
    HDC raster = GdiCreateImageDC(device);
    DrawPage(raster);
    ASSERT_TRUE(GdiWritePng(raster, S(dir + "/raster.png")));

    // Rendering at the printer DC's 96 dpi makes one PDF pixel one device pixel. With -singlefile
    // the output is pdf.png, without a page number.
    std::string command = "pdftoppm -r 96 -png -singlefile " + pdf + " " + dir + "/pdf";
    ASSERT_EQ(std::system(command.c_str()), 0);
    cairo_surface_t* fromPdf = cairo_image_surface_create_from_png((dir + "/pdf.png").c_str());
    ASSERT_EQ(cairo_surface_status(fromPdf), CAIRO_STATUS_SUCCESS);
    int pw = cairo_image_surface_get_width(fromPdf), ph = cairo_image_surface_get_height(fromPdf);
    EXPECT_NEAR(pw, width, 1);
    EXPECT_NEAR(ph, height, 1);
    // The renderer may round the page size differently by a pixel, so the common part is compared;
    // both lists then have equal length and matching order.
    int w = std::min(pw, width), h = std::min(ph, height);
    std::vector<int> a = Blocks(GdiGetSurface(raster), w, h);
    std::vector<int> b = Blocks(fromPdf, w, h);
    ASSERT_EQ(a.size(), b.size());
    size_t differing = 0, inked = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // An entry counts as inked if either picture is darker than near white there. Blank paper
        // would otherwise dilute the share of differences.
        if (a[i] < 250 || b[i] < 250) ++inked;
        // Entries more than 48 apart have one below 250, so each differing entry is also an inked
        // one and the ratio below is a true share.
        if (std::abs(a[i] - b[i]) > 48) ++differing;
    }
    cairo_surface_destroy(fromPdf);
    DeleteDC(raster);
    EXPECT_GT(inked, a.size() / 20) << "the page should carry a fair amount of ink";
    // Allows under 4 percent: with 10000 inked entries, fewer than 400 may differ.
    EXPECT_LT(differing, inked / 25) << "raster and PDF pictures differ in " << differing << " of " << inked
                                     << " inked blocks; see " << dir;
}

}  // namespace
