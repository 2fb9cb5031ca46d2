// Text on a PDF page: the glyphs keep the font's own advances within a pixel
// of the measured layout, what callers measure is what a raster device
// measures, and runs in one font and colour go to Cairo together, in drawing
// order with everything else.
#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "GdiTestSupport.h"
#include "platform/gdi/GdiFontEngine.h"

namespace {

constexpr int Dpi = 600;

std::string TempPath(const char* name) { return "/tmp/kivgdi-" + std::to_string(::getpid()) + "-" + name; }

bool Have(const char* program) { return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0; }

std::string Output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    std::array<char, 512> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
    return out;
}

// A word of the page as pdftotext places it, in device pixels.
struct TWord {
    std::string Text;
    double Left, Right, Top;
};

std::vector<TWord> Words(const std::string& pdf) {
    std::vector<TWord> words;
    const std::string xml = Output("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    const double px = Dpi / 72.0;
    for (std::sregex_iterator it(xml.begin(), xml.end(), word), end; it != end; ++it)
        words.push_back({(*it)[4], std::stod((*it)[1]) * px, std::stod((*it)[3]) * px, std::stod((*it)[2]) * px});
    return words;
}

// The font's own width of a word at Em device pixels, unrounded.
double NaturalWidth(const std::string& text, double em) {
    cairo_font_face_t* face = cairo_toy_font_face_create("Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, em, em);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &identity, options);
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(font, text.c_str(), &extents);
    cairo_scaled_font_destroy(font);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    return extents.x_advance;
}

HFONT Arial(int height) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

HDC PdfPage(const std::string& path, int dpi) {
    DEVMODEW mode{};
    mode.dmFields = DM_PAPERSIZE;
    mode.dmPaperSize = DMPAPER_A4;
    HDC dc = GdiCreatePdfPrinterDC(S(path), &mode, dpi, dpi);
    DOCINFOW doc;
    doc.lpszDocName = u"text";
    StartDocW(dc, &doc);
    StartPage(dc);
    return dc;
}

int Width(HDC dc, const std::u16string& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

TEST(PdfText, GlyphsKeepTheFontsAdvancesWithinAPixelOfTheMeasuredLayout) {
    if (!Have("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    GdiFixedMetricsScope freetype(false);
    const std::string pdf = TempPath("advances.pdf");
    HDC dc = PdfPage(pdf, Dpi);
    ASSERT_NE(dc, nullptr);
    GdiRasterDevice device;
    device.Width = device.Height = 100;
    device.DpiX = device.DpiY = Dpi;
    device.Technology = DT_RASPRINTER;
    HDC raster = GdiCreateImageDC(device);
    HFONT font = Arial(-75);  // 9 points at 600 dpi
    SelectObject(dc, font);
    SelectObject(raster, font);
    SetBkMode(dc, TRANSPARENT);

    struct Run {
        std::u16string Text;
        UINT Align;
        int X, Y;
        bool NaturalWords;  // no correction falls inside a word
    } runs[] = {
        {u"Harper Abbott Supplies", TA_LEFT, 600, 600, true},
        {u"Fletcher Barker and Partners", TA_LEFT, 600, 800, true},
        {u"10519", TA_LEFT, 600, 1000, true},
        {u"+44 1519 10519", TA_RIGHT, 4000, 1200, true},
        {u"Total North West", TA_CENTER, 2400, 1400, true},
        {u"-13,099.61", TA_RIGHT, 4000, 1600, false},
    };
    for (const Run& r : runs) {
        SetTextAlign(dc, r.Align | TA_TOP);
        TextOutW(dc, r.X, r.Y, r.Text.data(), static_cast<int>(r.Text.size()));
    }
    std::vector<int> measured;
    for (const Run& r : runs) {
        // What callers measure on the page is what a raster device measures.
        measured.push_back(Width(dc, r.Text));
        EXPECT_EQ(measured.back(), Width(raster, r.Text)) << StringToUtf8(r.Text);
    }
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    DeleteDC(raster);
    DeleteObject(font);

    const std::vector<TWord> words = Words(pdf);
    ::unlink(pdf.c_str());
    for (size_t k = 0; k < std::size(runs); ++k) {
        const Run& r = runs[k];
        SCOPED_TRACE(StringToUtf8(r.Text));
        std::vector<TWord> line;
        for (const TWord& w : words)
            if (std::fabs(w.Top - r.Y) < 40) line.push_back(w);
        ASSERT_FALSE(line.empty());
        const double start = r.Align == TA_RIGHT ? r.X - measured[k] : r.Align == TA_CENTER ? r.X - measured[k] / 2 : r.X;
        // Within a pixel; the file's numbers carry a little rounding of their own.
        EXPECT_NEAR(line.front().Left, start, 1.1);
        EXPECT_NEAR(line.back().Right, start + measured[k], 1.1);
        if (!r.NaturalWords) continue;
        // The file keeps a glyph's width in thousandths of its size: some
        // hundredths of a pixel each. Rounded advances would add tenths.
        for (const TWord& w : line)
            EXPECT_NEAR(w.Right - w.Left, NaturalWidth(w.Text, 75), 0.05 * static_cast<double>(w.Text.size()) + 0.05)
                << w.Text;
    }
}

TEST(PdfText, RunsInOneFontAndColourGoToCairoTogetherInDrawingOrder) {
    GdiFixedMetricsScope freetype(false);
    const std::string pdf = TempPath("batched.pdf");
    HDC dc = PdfPage(pdf, 96);
    ASSERT_NE(dc, nullptr);
    HFONT font = Arial(-40);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // A line of labels, then a word drawn a character at a time.
    int x = 40;
    for (const char16_t* label : {u"10519", u"Harper", u"Leeds", u"13.60"}) {
        TextOutW(dc, x, 100, label, static_cast<int>(std::u16string(label).size()));
        x += 150;
    }
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 40, 200, nullptr);
    for (char16_t c : std::u16string(u"justified")) TextOutW(dc, 0, 0, &c, 1);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    EXPECT_EQ(GdiTextDrawCalls(dc), 0) << "nothing else was drawn yet: the text waits";
    // A box over the first labels must cover them; the text after it lies on top.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT box{30, 90, 330, 160};
    FillRect(dc, &box, red);
    EXPECT_EQ(GdiTextDrawCalls(dc), 1);
    TextOutW(dc, 40, 100, u"MMMM", 4);
    SetTextColor(dc, RGB(0, 0, 255));
    TextOutW(dc, 40, 300, u"blue", 4);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 40, 400, u"black", 5);
    EndPage(dc);
    EXPECT_EQ(GdiTextDrawCalls(dc), 4) << "a change of colour hands the text over";
    EndDoc(dc);
    DeleteDC(dc);
    DeleteObject(red);
    DeleteObject(font);

    if (!Have("pdftoppm")) {
        ::unlink(pdf.c_str());
        GTEST_SKIP() << "pdftoppm is not installed; the order is not looked at";
    }
    const std::string png = TempPath("batched");
    ASSERT_EQ(std::system(("pdftoppm -r 96 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    ::unlink(pdf.c_str());
    cairo_surface_t* page = cairo_image_surface_create_from_png((png + ".png").c_str());
    ::unlink((png + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
    const auto* data = cairo_image_surface_get_data(page);
    const int stride = cairo_image_surface_get_stride(page);
    auto count = [&](uint32_t rgb, int l, int t, int r, int b) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x0 = l; x0 < r; ++x0)
                if ((reinterpret_cast<const uint32_t*>(data + y * stride)[x0] & 0xFFFFFF) == rgb) ++n;
        return n;
    };
    // In the box only the text drawn after it is black: "MMMM" from 40 to
    // about 180; the labels under its right part are covered.
    EXPECT_GT(count(0x000000, 40, 100, 190, 150), 100);
    EXPECT_EQ(count(0x000000, 200, 92, 328, 158), 0) << "a label drawn before the box shows through it";
    EXPECT_GT(count(0xFF0000, 200, 92, 328, 158), 1000);
    EXPECT_GT(count(0x000000, 40, 200, 300, 250), 100) << "the word drawn a character at a time";
    EXPECT_GT(count(0x0000FF, 40, 300, 200, 350), 50);
    EXPECT_GT(count(0x000000, 40, 400, 200, 450), 50);
    cairo_surface_destroy(page);
}
