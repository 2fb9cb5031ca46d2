// A grouped customer list (page header with column headings, region group
// headers on a shade, detail rows, group totals, page footers): recorded into
// a page file through the output canvas, played to the PDF printer, and the
// same pages drawn straight onto a Cairo PDF surface in the same run. The
// counters are the print time and the PDF size against raw Cairo's.
// KIV_BENCH_ROWS sets the number of customers (20000 by default; 100000 make
// some 2,100 pages).
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "output/KivFile.h"
#include "output/KivFilePrinter.h"
#include "output/KivOut.h"
#include "output/KivStartup.h"
#include "platform/printers/PdfPrinter.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"

namespace {

// --- The content, in inches on an A4 page ----------------------------------------------

constexpr double PageWidth = 8.27, PageHeight = 11.69;
// Both margins are 0.6 inches: 8.27 - 0.6 = 7.67.
constexpr double Left = 0.6, Right = 7.67;
// The body is 9.5 inches high, enough for 52 rows of 0.18. The footer is drawn below it, from
// 11.0.
constexpr double BodyTop = 1.35, BodyBottom = 10.85;
constexpr double RowHeight = 0.18;
// Left edges of the columns; the balance is right aligned on Right.
constexpr double Columns[] = {0.6, 1.3, 3.9, 5.5};

// An unset variable, text that is not a number, zero and negative values all end in the default,
// so the result is at least 1. DrawList relies on that.
int Rows() {
    const char* rows = std::getenv("KIV_BENCH_ROWS");
    const int n = rows ? std::atoi(rows) : 0;
    return n > 0 ? n : 20000;
}

// Regions and Cities run in parallel: a customer's city is the one at the region's index.
const char* const Regions[] = {"North West", "North East", "Yorkshire", "East Midlands", "West Midlands",
                               "East of England", "London", "South East", "South West", "Wales",
                               "Scotland", "Northern Ireland"};
const char* const Cities[] = {"Manchester", "Newcastle", "Leeds", "Nottingham", "Birmingham", "Norwich",
                              "London", "Brighton", "Bristol", "Cardiff", "Glasgow", "Belfast"};
const char* const Names[] = {"Abbott", "Barker", "Carter", "Dawson", "Ellis", "Fletcher", "Gibson", "Harper",
                             "Irwin", "Jarvis", "Kendall", "Lawson", "Mason", "Newton", "Osborne", "Palmer"};
const char* const Trades[] = {"Ltd", "& Sons", "Trading", "Supplies", "Holdings", "and Partners"};

// Expects an amount that is not negative; callers pass the absolute value and put the sign in
// front. Commas go in from right to left, so the positions still to come do not shift: 123456789
// becomes "1234567.89", then "1234,567.89", then "1,234,567.89".
std::string Money(long pence) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%02ld", pence / 100, pence % 100);
    std::string digits = text;
    const size_t point = digits.find('.');
    for (size_t at = point; at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// What both painters are asked to draw; the font is one of the three used.
enum TListFont { lfBody, lfBold, lfTitle };

// Coordinates are inches from the top left of the page. The y of a text is its top, and with
// alignRight its x is the right edge. DrawList calls BeginPage before anything is drawn on a page
// and EndPage after its footer.
class TListPainter {
public:
    virtual ~TListPainter() = default;
    virtual void BeginPage() = 0;
    virtual void EndPage() = 0;
    virtual void Text(double x, double y, const std::string& text, TListFont font, bool alignRight) = 0;
    virtual void Rule(double x1, double x2, double y) = 0;
    virtual void Shade(double x1, double y1, double x2, double y2) = 0;
};

// The pages of the list; answers the number of pages.
int DrawList(TListPainter& p, int rows, int pagesInAll) {
    int page = 0;
    // Starting at the bottom makes the first call of room find no space and open page 1, so the
    // first page needs no code of its own.
    double y = BodyBottom;
    auto header = [&] {
        p.Text(Left, 0.6, "Customers by region", lfTitle, false);
        p.Text(Right, 0.65, "Balances at 31 December 2026", lfBody, true);
        const char* headings[] = {"No.", "Customer", "City", "Telephone"};
        for (int c = 0; c < 4; ++c) p.Text(Columns[c], 1.05, headings[c], lfBold, false);
        p.Text(Right, 1.05, "Balance", lfBold, true);
        p.Rule(Left, Right, 1.25);
        y = BodyTop;
    };
    auto footer = [&] {
        p.Rule(Left, Right, 11.0);
        p.Text(Right, 11.05, "Page " + std::to_string(page) + " of " + std::to_string(pagesInAll), lfBody, true);
    };
    // Makes sure that the given height fits above BodyBottom, or closes the page and starts
    // another, which moves y back to BodyTop. At y = 10.75 a row would end at 10.93, past 10.85,
    // so it goes to the next page. Call it before drawing, since it can change y.
    auto room = [&](double needed) {
        if (y + needed <= BodyBottom) return;
        if (page > 0) {
            footer();
            p.EndPage();
        }
        ++page;
        p.BeginPage();
        header();
    };
    // Division drops the remainder, and the last region takes what is left: 20000 rows give 1666
    // to each of the first eleven and 1674 to the last. With fewer than twelve rows each region
    // gets one until they run out.
    const int perRegion = std::max(1, rows / static_cast<int>(std::size(Regions)));
    int row = 0;
    for (size_t region = 0; region < std::size(Regions) && row < rows; ++region) {
        // Asking for three rows keeps a region heading from standing alone at the foot of a page:
        // the heading takes 0.22 inches and the first row 0.18.
        room(3 * RowHeight);
        // The shade is drawn before the heading, which would otherwise be covered by it.
        p.Shade(Left, y - 0.02, Right, y + RowHeight - 0.02);
        p.Text(Left + 0.05, y, std::string("Region: ") + Regions[region], lfBold, false);
        y += RowHeight + 0.04;
        long total = 0;
        const int last = region + 1 == std::size(Regions) ? rows : std::min(rows, row + perRegion);
        for (; row < last; ++row) {
            room(RowHeight);
            // The balance depends only on the row number, so every run and both painters get the
            // same figures. It lies between -300000 and 2199999 pence; row 0 prints as
            // "-3,000.00".
            const long balance = (static_cast<long>(row) * 7919) % 2500000 - 300000;
            total += balance;
            const std::string no = std::to_string(10000 + row);
            p.Text(Columns[0], y, no, lfBody, false);
            // Row 17 gives "Barker Barker and Partners": the first name changes with each row, the
            // second every sixteen rows, and the ending repeats after six.
            p.Text(Columns[1], y,
                   std::string(Names[row % std::size(Names)]) + " " + Names[(row / 16) % std::size(Names)] + " " +
                       Trades[row % std::size(Trades)],
                   lfBody, false);
            p.Text(Columns[2], y, Cities[region], lfBody, false);
            p.Text(Columns[3], y, "+44 " + std::to_string(1000 + row % 9000) + " " + no, lfBody, false);
            p.Text(Right, y, (balance < 0 ? "-" : "") + Money(std::labs(balance)), lfBody, true);
            y += RowHeight;
        }
        // The rule and the total below it are reserved together, so a page break cannot part them.
        room(2 * RowHeight);
        p.Rule(Columns[3], Right, y);
        p.Text(Columns[3], y + 0.03, std::string("Total ") + Regions[region], lfBold, false);
        p.Text(Right, y + 0.03, (total < 0 ? "-" : "") + Money(std::labs(total)), lfBold, true);
        y += 2 * RowHeight;
    }
    // No later call of room will close the last page, so it gets its footer here. With at least
    // one row, a page is open at this point.
    footer();
    p.EndPage();
    return page;
}

// --- Through the output canvas into a page file --------------------------------------------

constexpr int RecordDpi = 96;

// Turns the inches into pixels at RecordDpi and sends them to the job's canvas. The painter holds
// references to the job and its canvas, so it must not outlive the job.
class TCanvasPainter : public TListPainter {
public:
    explicit TCanvasPainter(TKivOutput& job) : FJob(job), C(*job.KivCanvas()) {}
    void BeginPage() override {
        // The first page is already there after BeginDoc, so only later pages ask for a new one.
        // Asking here and not in EndPage avoids an empty page at the end.
        if (FStarted) FJob.NewPage();
        FStarted = true;
        // Forgetting the font makes the first text of each page select it again, so the font is
        // recorded on every page.
        FFont = -1;
        TBrush clear;
        clear.SetStyle(bsClear);
        C.SetBrush(&clear);
        TPen rule;  // one pixel at the recording's resolution
        C.SetPen(&rule);
    }
    void EndPage() override {}
    void Text(double x, double y, const std::string& text, TListFont font, bool alignRight) override {
        UseFont(font);
        const uint16_t align = (alignRight ? TA_RIGHT : TA_LEFT) | TA_TOP;
        // Alignment is recorded only when it changes. FAlign starts at a value that neither
        // alignment has, so the first text sets it.
        if (align != FAlign) C.SetTextAlign(align);
        FAlign = align;
        C.Textout(Px(x), Px(y), Utf8ToString(text));
    }
    void Rule(double x1, double x2, double y) override {
        C.MoveTo(Px(x1), Px(y));
        C.LineTo(Px(x2), Px(y));
    }
    void Shade(double x1, double y1, double x2, double y2) override {
        C.ShadeRect(TRect{Px(x1), Px(y1), Px(x2), Px(y2)}, spLight);
    }

private:
    // Each absolute position is rounded by itself, so errors do not add up down the page: rows at
    // 1.35 and 1.53 inches fall on pixels 130 and 147, though a row is 17.28 pixels high.
    static int Px(double inches) { return static_cast<int>(Round(inches * RecordDpi)); }
    void UseFont(TListFont font) {
        if (font == FFont) return;
        FFont = font;
        TFont f;
        f.SetName(u"Arial");
        f.SetSize(font == lfTitle ? 14 : 9);
        if (font != lfBody) f.SetStyle(TFontStyles{fsBold});
        C.SetFont(&f);
    }

    TKivOutput& FJob;
    TKivCanvas& C;
    bool FStarted = false;
    int FFont = -1;
    uint16_t FAlign = 0xFFFF;
};

// The resolution is set before BeginDoc, and the painter is made after it. ReleaseKivFile hands
// the finished file to the caller, so it stays usable when the job is destroyed on return.
std::unique_ptr<TKivKivFile> Record(int rows, int pages) {
    TKivOutput job;
    job.SetDestination(kdKivFile);
    job.SetPixelsPerInchX(RecordDpi);
    job.SetPixelsPerInchY(RecordDpi);
    job.SetDescription(u"Customers by region");
    job.BeginDoc();
    TCanvasPainter painter(job);
    DrawList(painter, rows, pages);
    job.EndDoc();
    return job.ReleaseKivFile();
}

// --- Straight onto Cairo -------------------------------------------------------------------

class TCairoPainter : public TListPainter {
public:
    explicit TCairoPainter(cairo_t* cr) : Cr(cr) {}
    void BeginPage() override {}
    // Emits the page and leaves a blank one for what follows, so BeginPage has nothing to do.
    void EndPage() override { cairo_show_page(Cr); }
    void Text(double x, double y, const std::string& text, TListFont font, bool alignRight) override {
        UseFont(font);
        cairo_font_extents_t fe;
        cairo_font_extents(Cr, &fe);
        double at = Pt(x);
        if (alignRight) {
            cairo_text_extents_t te;
            // The advance is the distance the pen moves, including the space around the glyphs,
            // and so it is the right measure for ending the text at x.
            cairo_text_extents(Cr, text.c_str(), &te);
            at -= te.x_advance;
        }
        // Adding the font's ascent turns the top that the caller gave into the baseline Cairo
        // wants.
        cairo_move_to(Cr, at, Pt(y) + fe.ascent);
        cairo_show_text(Cr, text.c_str());
    }
    void Rule(double x1, double x2, double y) override {
        // One pixel at the recording's 96 dpi is 0.75 points, the width of the recorded rule.
        cairo_set_line_width(Cr, 72.0 / RecordDpi);
        cairo_move_to(Cr, Pt(x1), Pt(y));
        cairo_line_to(Cr, Pt(x2), Pt(y));
        cairo_stroke(Cr);
    }
    void Shade(double x1, double y1, double x2, double y2) override {
        // Save and restore bring back the black source set by DrawWithCairo; without them the text
        // after a shade would be grey.
        cairo_save(Cr);
        cairo_set_source_rgb(Cr, 0.9, 0.9, 0.9);
        cairo_rectangle(Cr, Pt(x1), Pt(y1), Pt(x2 - x1), Pt(y2 - y1));
        cairo_fill(Cr);
        cairo_restore(Cr);
    }

private:
    static double Pt(double inches) { return inches * 72; }
    // Selects a font only when it differs from the last one. Unlike the recording painter, this
    // one keeps its font across pages, because the Cairo context does. Sizes are plain points, the
    // unit of the PDF surface.
    void UseFont(TListFont font) {
        if (font == FFont) return;
        FFont = font;
        cairo_select_font_face(Cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                               font == lfBody ? CAIRO_FONT_WEIGHT_NORMAL : CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(Cr, font == lfTitle ? 14 : 9);
    }

    cairo_t* Cr;
    int FFont = -1;
};

void DrawWithCairo(const std::string& path, int rows, int pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), PageWidth * 72, PageHeight * 72);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    TCairoPainter painter(cr);
    DrawList(painter, rows, pages);
    cairo_destroy(cr);
    // Completes the PDF on disk, so the caller's time covers the whole file and its size can be
    // read afterwards.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// --- The run --------------------------------------------------------------------------------

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A file that is missing or cannot be read counts as 0 bytes, and no exception is thrown.
int64_t FileBytes(const std::filesystem::path& path) {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(path, ignored);
    return ignored ? 0 : static_cast<int64_t>(size);
}

void BM_GroupedListToPdf(benchmark::State& state) {
    KivOutputStartup();
    const int rows = Rows();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kivbench-list-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    TPrinterConfig config = PrinterConfig();
    config.PdfFolder = S(folder.string());
    config.CupsEnabled = false;
    TPrinterConfigOverride keep(config);
    Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(PrinterRegistry().PdfPrinter().Name()));

    // A dry run counts the pages, so that the footers can say "of N".
    struct TCounter : TListPainter {
        void BeginPage() override {}
        void EndPage() override {}
        void Text(double, double, const std::string&, TListFont, bool) override {}
        void Rule(double, double, double) override {}
        void Shade(double, double, double, double) override {}
    } counter;
    const int pages = DrawList(counter, rows, 0);

    // The start values are far above any real time, so the first iteration replaces them. The
    // counters then report the fastest iteration, which is the one least disturbed by other load.
    double record = 1e300, print = 1e300, cairo = 1e300;
    int64_t printedBytes = 0, cairoBytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TKivKivFile> file = Record(rows, pages);
        record = std::min(record, Seconds(start));

        start = std::chrono::steady_clock::now();
        {
            // The inner block destroys the printer object before the clock is read, so its cleanup
            // is part of the print time.
            TKivPrinter target;
            file->SendPages(&target, 1, file->Pages().Count());
            // A failed print marks the benchmark as failed with the printer's message, but the
            // rest of this iteration still runs.
            if (!target.ExceptionText().empty()) state.SkipWithError(StringToUtf8(target.ExceptionText()).c_str());
        }
        print = std::min(print, Seconds(start));
        const std::filesystem::path printed = StringToUtf8(PrinterRegistry().PdfPrinter().LastJobPath());
        printedBytes = FileBytes(printed);
        // Each iteration removes its PDF once the size is known, so files do not pile up in the
        // folder.
        std::filesystem::remove(printed);

        const std::filesystem::path raw = folder / "cairo.pdf";
        start = std::chrono::steady_clock::now();
        DrawWithCairo(raw.string(), rows, pages);
        cairo = std::min(cairo, Seconds(start));
        cairoBytes = FileBytes(raw);
        std::filesystem::remove(raw);
    }
    std::filesystem::remove_all(folder);
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["record_s"] = record;
    state.counters["print_s"] = print;
    state.counters["cairo_s"] = cairo;
    state.counters["pdf_kb"] = static_cast<double>(printedBytes) / 1024;
    state.counters["cairo_pdf_kb"] = static_cast<double>(cairoBytes) / 1024;
    // What to reach: within 1.15 times raw Cairo's time, 1.1 times its size.
    state.counters["print_vs_cairo"] = print / cairo;
    // Guards against a size of 0, which FileBytes returns when the raw PDF cannot be read.
    state.counters["pdf_size_vs_cairo"] = cairoBytes > 0 ? static_cast<double>(printedBytes) / cairoBytes : 0;
}
BENCHMARK(BM_GroupedListToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
