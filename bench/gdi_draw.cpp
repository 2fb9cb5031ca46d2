// Drawing through the device-context layer against the same drawing made on
// Cairo directly: 10,000 text lines and 10,000 filled rectangles on a raster
// page at 96 and 300 dpi and into a PDF file. Compare each Gdi case with its
// Cairo twin; the layer's overhead is their ratio.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

namespace {

// Each case draws the same text lines or rectangles at the same pixel positions, once through a
// device context and once through a Cairo context. The drawing functions take the target and its
// dpi, so they serve the raster page and the PDF alike. Raster cases make their page before the
// loop and draw over it in every iteration, while the PDF cases produce a whole document per
// iteration. Page size, font size and line step are all derived from the dpi with MulDiv, which
// keeps the twins in step.
constexpr int kCount = 10000;

// The same hundred lines in both encodings, converted ahead so that neither side converts text
// while drawing.
struct Lines {
    std::vector<String> Wide;
    std::vector<std::string> Utf8;
    Lines() {
        for (int i = 0; i < 100; ++i) {
            std::string s = "Line " + std::to_string(i) + " of the report body, some words to measure";
            Utf8.push_back(s);
            Wide.push_back(Utf8ToString(s));
        }
    }
};
const Lines& TheLines() {
    static Lines lines;
    return lines;
}

// The A4 size is in tenths of a millimetre, with 254 of them to the inch. At 96 dpi, 2100 * 96 /
// 254 rounds to 794 pixels; at 300 dpi it is 2480.
int PageWidth(int dpi) { return MulDiv(2100, dpi, 254); }
int PageHeight(int dpi) { return MulDiv(2970, dpi, 254); }

// --- through the layer ---------------------------------------------------------------

void GdiText(HDC dc, int dpi) {
    const Lines& lines = TheLines();
    // A negative height asks for the em size rather than the cell height. Ten points are 13 pixels
    // at 96 dpi and 42 at 300.
    HFONT font = CreateFontW(-MulDiv(10, dpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    int step = MulDiv(12, dpi, 72), height = PageHeight(dpi) - step;
    for (int i = 0; i < kCount; ++i) {
        const String& s = lines.Wide[i % 100];
        TextOutW(dc, dpi / 2, dpi / 2 + (i * step) % height, s.data(), static_cast<int>(s.size()));
    }
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // DC.
    SelectObject(dc, old);
    DeleteObject(font);
}

void GdiRects(HDC dc, int dpi) {
    HBRUSH brush = CreateSolidBrush(RGB(200, 220, 240));
    // Taking a whole inch off each side leaves room for a rectangle half an inch wide and a
    // quarter high, so each one lies fully on the page. At 96 dpi x stays below 698 and the right
    // edge below 746.
    int w = PageWidth(dpi) - dpi, h = PageHeight(dpi) - dpi;
    for (int i = 0; i < kCount; ++i) {
        int x = (i * 37) % w, y = (i * 53) % h;
        RECT r{x, y, x + dpi / 2, y + dpi / 4};
        FillRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

// The caller owns the DC and must release it with DeleteDC.
HDC RasterPage(int dpi) {
    GdiRasterDevice device;
    device.Width = PageWidth(dpi);
    device.Height = PageHeight(dpi);
    device.DpiX = device.DpiY = dpi;
    device.Technology = DT_RASPRINTER;
    return GdiCreateImageDC(device);
}

// --- on Cairo directly -------------------------------------------------------------------

cairo_t* CairoRaster(int dpi, cairo_surface_t** surface) {
    *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, PageWidth(dpi), PageHeight(dpi));
    cairo_t* cr = cairo_create(*surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    return cr;
}

void CairoText(cairo_t* cr, int dpi) {
    const Lines& lines = TheLines();
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, MulDiv(10, dpi, 72));
    cairo_set_source_rgb(cr, 0, 0, 0);
    int step = MulDiv(12, dpi, 72), height = PageHeight(dpi) - step;
    int ascent = MulDiv(10, dpi, 72);
    for (int i = 0; i < kCount; ++i) {
        // Cairo places text by its baseline, while TextOutW by default takes the top left corner.
        // The em size stands in for the ascent to bring the two close together.
        cairo_move_to(cr, dpi / 2, dpi / 2 + (i * step) % height + ascent);
        cairo_show_text(cr, lines.Utf8[i % 100].c_str());
    }
}

void CairoRects(cairo_t* cr, int dpi) {
    cairo_set_source_rgb(cr, 240 / 255.0, 220 / 255.0, 200 / 255.0);
    int w = PageWidth(dpi) - dpi, h = PageHeight(dpi) - dpi;
    for (int i = 0; i < kCount; ++i) {
        int x = (i * 37) % w, y = (i * 53) % h;
        cairo_rectangle(cr, x, y, dpi / 2, dpi / 4);
        // Filling also clears the path, so each rectangle is an operation of its own, like each
        // FillRect.
        cairo_fill(cr);
    }
}

// --- cases -------------------------------------------------------------------------------------

void BM_GdiRasterText(benchmark::State& state) {
    int dpi = static_cast<int>(state.range(0));
    HDC dc = RasterPage(dpi);
    for (auto _ : state) GdiText(dc, dpi);
    DeleteDC(dc);
}

void BM_CairoRasterText(benchmark::State& state) {
    int dpi = static_cast<int>(state.range(0));
    cairo_surface_t* surface;
    cairo_t* cr = CairoRaster(dpi, &surface);
    for (auto _ : state) CairoText(cr, dpi);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_GdiRasterRects(benchmark::State& state) {
    int dpi = static_cast<int>(state.range(0));
    HDC dc = RasterPage(dpi);
    for (auto _ : state) GdiRects(dc, dpi);
    DeleteDC(dc);
}

void BM_CairoRasterRects(benchmark::State& state) {
    int dpi = static_cast<int>(state.range(0));
    cairo_surface_t* surface;
    cairo_t* cr = CairoRaster(dpi, &surface);
    for (auto _ : state) CairoRects(cr, dpi);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The process id keeps runs at the same time apart. Both PDF cases use this one path, and each
// removes the file when it ends.
std::string PdfPath() { return "/tmp/kivgdi-bench-" + std::to_string(::getpid()) + ".pdf"; }

void BM_GdiPdf(benchmark::State& state) {
    const int dpi = 300;
    std::string path = PdfPath();
    DEVMODEW mode{};
    // dmFields names the members that are set; the paper size counts only with its flag here.
    mode.dmFields = DM_PAPERSIZE;
    mode.dmPaperSize = DMPAPER_A4;
    HDC dc = GdiCreatePdfPrinterDC(Utf8ToString(path), &mode, dpi, dpi);
    for (auto _ : state) {
        DOCINFOW doc;
        StartDocW(dc, &doc);
        StartPage(dc);
        GdiText(dc, dpi);
        GdiRects(dc, dpi);
        EndPage(dc);
        EndDoc(dc);
    }
    DeleteDC(dc);
    ::unlink(path.c_str());
}

void BM_CairoPdf(benchmark::State& state) {
    const int dpi = 300;
    std::string path = PdfPath();
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 2100 * 72.0 / 254, 2970 * 72.0 / 254);
        cairo_t* cr = cairo_create(surface);
        // PDF units are points, so this scale makes one unit a 300 dpi pixel and the drawing
        // functions can use the same coordinates as on the raster page.
        cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
        CairoText(cr, dpi);
        CairoRects(cr, dpi);
        cairo_show_page(cr);
        cairo_destroy(cr);
        // Finishing writes out the rest of the PDF, so the cost of completing the file falls
        // inside the timed loop, as EndDoc does for the layer.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    ::unlink(path.c_str());
}

BENCHMARK(BM_GdiRasterText)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoRasterText)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiRasterRects)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoRasterRects)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPdf)->Unit(benchmark::kMillisecond);

}  // namespace
