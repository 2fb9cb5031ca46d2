// A grouped customer list end to end against the physical limit. N customers
// (id, company, contact, city, country, amount) in a SQLite table run through
// TVekReport::Run to the PDF printer: page header with "Page N of M" (two
// passes), group header with a filled box and bold text, five fields a line
// (about 48 lines an A4 page), group footer with count and sum, page footer.
// The same pages are drawn straight onto a Cairo PDF surface with the same
// fonts from the same rows. Each run is a child process of its own, so its
// peak memory (VmHWM) is its own: at 100,000 rows it must stay under 64 MB
// and not grow with the rows, since the page stream spills to its file.
// Counters: rows per second of both, their ratio (report over Cairo; at
// least 0.33 wanted), pages, and peak and starting memory in MB.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/controls/Application.h"
#include "platform/db/DBClasses.h"
#include "platform/db/DataSource.h"
#include "platform/db/SQLiteDatabase.h"
#include "platform/db/SQLiteQuery.h"
#include "platform/graphics/Font.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/Printers.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "report/VekVar.h"

namespace {

// MakeTable picks entry (i * 7) % 20. Since 7 and 20 share no factor, any twenty ids in a row meet
// each country once, so 10,000 rows make twenty groups of 500 lines. An entry added here changes
// CountryCount, and a count divisible by 7 would leave most countries without rows.
const char* const Countries[] = {"Argentina", "Australia", "Austria", "Belgium", "Brazil",  "Canada", "Chile",
                                 "Denmark",   "Finland",   "France",  "Germany", "Ireland", "Italy",  "Japan",
                                 "Mexico",    "Norway",    "Peru",    "Spain",   "UK",      "USA"};
constexpr int CountryCount = sizeof Countries / sizeof Countries[0];
// The report and the Cairo pass both run this text, so they see the same rows in the same order.
// Both start a group when the country differs from the row before; without the sort by country
// nearly every row would open a new group. CairoPass reads the columns by position, so their order
// here matters as well.
const char* const SelectSql = "SELECT id, company, contact, city, country, amount FROM customers ORDER BY country, id";

// --- The table -------------------------------------------------------------------------------

void MakeTable(const std::string& path, int rows)
{
    // The divisors 13, 7, 8 and 5 in the loop below are the lengths of these four arrays, written
    // out by hand. Shortening an array without changing its divisor reads past its end.
    static const char* const words[] = {"Atlas", "Beacon", "Cedar", "Delta", "Ember", "Falcon", "Granite",
                                        "Harbour", "Iris", "Juniper", "Kestrel", "Lagoon", "Meridian"};
    static const char* const kinds[] = {"Marine", "Outdoor", "Diving", "Sports", "Travel", "Coastal", "Reef"};
    static const char* const people[] = {"Anna Baker", "Bruno Costa", "Chloe Dubois", "Diego Eriksen",
                                         "Elif Fischer", "Farid Garcia", "Greta Hansen", "Hiro Ito"};
    static const char* const cities[] = {"Harbourtown", "Riverside", "Northport", "Eastfield", "Lakeview"};
    // A table left by an earlier iteration in the same folder would make CREATE TABLE fail; a
    // missing file is no error here.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // BEGIN stays open until the COMMIT after the loop, so all inserts share one transaction
    // instead of each paying for its own. The journal is off because the file is thrown away after
    // the run.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; CREATE TABLE customers (id INTEGER PRIMARY KEY, company VARCHAR(40), "
                 "contact VARCHAR(30), city VARCHAR(25), country VARCHAR(20), amount CURRENCY); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO customers VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &insert, nullptr);
    for (int i = 1; i <= rows; ++i) {
        char company[64];
        // Row 1 becomes "Beacon Outdoor 1". The longest possible name is 8 + 1 + 7 + 1 + 10 = 27
        // characters, well within the 64 of the buffer.
        std::snprintf(company, sizeof company, "%s %s %d", words[i % 13], kinds[i % 7], i);
        sqlite3_bind_int(insert, 1, i);
        // SQLITE_TRANSIENT makes SQLite copy the text, as company is a local buffer of this loop
        // pass. The other texts live as long as the program and are bound as SQLITE_STATIC,
        // without a copy.
        sqlite3_bind_text(insert, 2, company, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, people[(i / 7) % 8], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, cities[(i / 3) % 5], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, Countries[(i * 7) % CountryCount], -1, SQLITE_STATIC);
        // Amounts run from 0.25 (row 1000) to 12,487.75 (row 999). They are multiples of a
        // quarter, which a double holds exactly, so the group sums gather no rounding error.
        sqlite3_bind_double(insert, 6, (i % 1000) * 12.5 + 0.25);
        sqlite3_step(insert);
        // A stepped statement has to be reset before it can be bound and run again; the old
        // bindings stay, but the next pass overwrites all six.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// --- A child process per run ---------------------------------------------------------------------

struct TChildResult {
    double Seconds = 0;
    double StartKb = 0;
    double PeakKb = 0;
    int Pages = 0;
    // The struct crosses the pipe as raw bytes, so it may hold nothing that points into the
    // child's memory, such as a std::string. An empty text means the run succeeded.
    char Error[240] = {};
};

// Finds a line such as "VmHWM:   51200 kB" and answers 51200: stod skips the blanks after the
// colon and stops before the unit. Testing for the colon right after the key keeps a longer name
// with the same beginning from matching. A key that is not there answers 0.
double StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::stod(line.substr(n + 1));
    return 0;
}

// Runs work (answering the pages it made) in a child and brings back its
// time, its memory at the start and at its peak.
template <typename Work>
TChildResult InChild(Work work)
{
    TChildResult result;
    int fds[2];
    if (pipe(fds) != 0) {
        std::snprintf(result.Error, sizeof result.Error, "no pipe");
        return result;
    }
    // The child works on a copy of the parent's memory. The lambda's references to paths and row
    // counts stay valid in it, but nothing it changes reaches the parent except the result sent
    // through the pipe.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        TChildResult r;
        // Taken before the work, so it shows what the child inherited from the parent and can be
        // set against the peak.
        r.StartKb = StatusKb("VmRSS");
        try {
            const auto start = std::chrono::steady_clock::now();
            r.Pages = work();
            r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } catch (const std::exception& e) {
            // A failed run keeps Pages and Seconds at 0 and carries the message, cut to 239
            // characters and the closing zero.
            std::snprintf(r.Error, sizeof r.Error, "%s", e.what());
        }
        r.PeakKb = StatusKb("VmHWM");
        // A few hundred bytes fit in the pipe's buffer, so the write finishes even if the parent
        // is not reading yet.
        const ssize_t written = write(fds[1], &r, sizeof r);
        // _exit leaves out the exit handlers and stream flushing copied from the parent; a normal
        // exit could print the benchmark's buffered output a second time.
        _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    // The parent must give up its writing end before it reads. Otherwise a child that died without
    // writing would leave the pipe open, and the read would wait forever.
    close(fds[1]);
    // The read blocks until the child has sent its result or ended. A child that ends early gives
    // 0 bytes, which differs from the struct's size and becomes an error text.
    if (pid < 0 || read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result))
        std::snprintf(result.Error, sizeof result.Error, "the child process failed");
    close(fds[0]);
    // Collects the ended child so that no zombie stays behind, and makes sure it is gone before
    // the next run starts on the same folder.
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return result;
}

// --- The report ------------------------------------------------------------------------------------

// Pixels at the report's 96 per inch.
constexpr int PageHeadHeight = 40;
constexpr int GroupHeadHeight = 24;
// 20 pixels are 15 points. Below the page header a page has from 66 to 790.89 points free, so
// (790.89 - 66) / 15 gives 48 whole lines when no group band takes space.
constexpr int DetailHeight = 20;
constexpr int GroupFootHeight = 24;
constexpr int PageFootHeight = 20;
constexpr double Margin = 0.5;  // inches, every side

// Builds the report in code instead of loading it. Each band gets an update level of its own,
// variables take the level of the band they follow, and labels merely point at variables. The
// components are created with FOwner, so freeing that one object in the destructor frees them all.
class TBenchReport {
public:
    explicit TBenchReport(const std::string& database) : FOwner(new TComponent(nullptr))
    {
        auto* db = new TSQLiteDatabase(FOwner);
        db->SetFileName(Utf8ToString(database));
        auto* query = new TSQLiteQuery(FOwner);
        query->SetDatabase(db);
        query->SQL()->Add(Utf8ToString(SelectSql));
        FSource = new TDataSource(FOwner);
        FSource->SetDataSet(query);

        Report = new TVekReport(FOwner);
        Report->SetPrompt(false);
        Report->SetSuppressStatus(true);
        FPage = new TVekGrouppage(FOwner);
        FPage->SetParent(Report);
        FPage->SetTwoPass(true);
        FPage->SetDataSource(FSource);
        FPage->SetParentFont(false);
        FPage->Font()->SetName(u"Arial");
        // 12 pixels at 96 per inch are 9 points, the font size the Cairo side sets. Change the two
        // together, or the text work no longer compares.
        FPage->Font()->SetHeight(-12);
        TVekPageSetup* setup = FPage->PageSetup();
        setup->SetSize(psA4);
        setup->SetOrientation(TVekPaperOrientation::poPortrait);
        setup->SetLeftMargin(Margin);
        setup->SetRightMargin(Margin);
        setup->SetTopMargin(Margin);
        setup->SetBottomMargin(Margin);
        setup->SetDestination(destPrinter);

        TVekBand* pageHead = Band(u"PageHead", 0, PageHeadHeight);
        TVekBand* groupHead = Band(u"GroupHead", 60, GroupHeadHeight);
        TVekBand* detail = Band(u"Detail", 100, DetailHeight);
        TVekBand* groupFoot = Band(u"GroupFoot", 140, GroupFootHeight);
        TVekBand* pageFoot = Band(u"PageFoot", 180, PageFootHeight);
        // The group bands are not set on the page; they are handed to the TVekGroup at the end of
        // this constructor.
        FPage->SetPageHead(pageHead);
        FPage->SetDetail(detail);
        FPage->SetPageFoot(pageFoot);
        groupHead->SetColor(0xEEEEEE);

        Bold(Text(pageHead, u"Customer list", 2, 250));
        auto* pageNo = new TVekPageVar(FOwner);
        pageNo->SetParent(FPage);
        // Page number and page count both follow the page header's level, so they are renewed with
        // each page's header.
        pageNo->SetUpdateLevel(pageHead->Updatelevel());
        auto* pageCount = new TVekExprVar(FOwner);
        pageCount->SetParent(FPage);
        pageCount->SetUpdateLevel(pageHead->Updatelevel());
        pageCount->SetDataType(dtypeInteger);
        // The total is known once all pages have been laid out, which is why the page runs in two
        // passes; the handler asks for it each time the variable is renewed.
        pageCount->OnGetData = [this](TVekVar* var) { var->SetAsInteger(FPage->PageCount()); };
        // This label ends at 500 + 80 = 580, where the next one begins. With right and left
        // alignment and no border margin the two read as one text, "Page 3 of 12".
        Value(pageHead, pageNo, 500, 80, u"\"Page \"0", laRight)->SetBorderMargin(0);
        Value(pageHead, pageCount, 580, 80, u"\" of \"0", laLeft)->SetBorderMargin(0);

        // Shown in the group header, but updated with the detail rows: the group compares this
        // variable to find where the country changes, so it must follow each row.
        TVekDBVar* country = Field(u"country", detail);
        Bold(Value(groupHead, country, 4, 300));

        // Kept in a variable of its own because the detail label prints it and the total below
        // adds it up.
        TVekDBVar* amount = Field(u"amount", detail);
        Value(detail, Field(u"id", detail), 2, 60);
        Value(detail, Field(u"company", detail), 70, 220);
        Value(detail, Field(u"contact", detail), 300, 130);
        Value(detail, Field(u"city", detail), 440, 110);
        Value(detail, amount, 560, 110, u"#,##0.00", laRight);

        auto* total = new TVekTotalvar(FOwner);
        total->SetParent(FPage);
        // The total sits on the same level as amount, so it moves on with each row. One total
        // serves both footer labels, one showing its count and the other its sum.
        total->SetUpdateLevel(detail->Updatelevel());
        total->SetVariable(amount);
        Bold(Total(groupFoot, total, ttCount, 70, 220, u"0 \"customers\"", laLeft));
        Bold(Total(groupFoot, total, ttSum, 560, 110, u"#,##0.00", laRight));

        Text(pageFoot, u"Customer list, every customer by country", 2, 400);

        auto* group = new TVekGroup(FOwner);
        group->SetParent(FPage);
        group->SetVariable(country);
        group->SetHeader(groupHead);
        group->SetFooter(groupFoot);
    }
    ~TBenchReport() { FOwner->Free(); }
    TBenchReport(const TBenchReport&) = delete;
    TBenchReport& operator=(const TBenchReport&) = delete;

    // Meaningful after Report->Run(), which lays the pages out.
    int Pages() const { return FPage->PageCount(); }

    TVekReport* Report = nullptr;

private:
    TVekBand* Band(const String& name, int top, int height)
    {
        auto* level = new TVekLevel(FOwner);
        level->SetParent(FPage);
        auto* band = new TVekBand(FOwner);
        band->SetName(name);
        band->SetParent(FPage);
        // A4 is 8.268 inches wide; less two margins of 0.5 that leaves 7.268 inches, or about 698
        // pixels.
        band->SetBounds(0, top, 698, height);
        band->SetUpdatelevel(level);
        return band;
    }
    // Each call makes a new variable, so a field needed in two places has to be kept by the caller
    // rather than asked for twice.
    TVekDBVar* Field(const String& name, TVekBand* band)
    {
        auto* var = new TVekDBVar(FOwner);
        var->SetParent(FPage);
        var->SetDataSource(FSource);
        var->SetDataField(name);
        var->SetUpdateLevel(band->Updatelevel());
        return var;
    }
    // Answers the label in its own type, so that calls can be chained as in Bold(Value(...)). From
    // 2 to 19 pixels down, a label fits the 20-pixel detail band, the lowest band used.
    template <typename L>
    L* Place(L* label, TVekBand* band, int left, int width)
    {
        label->SetParent(band);
        label->SetBounds(left, 2, width, 17);
        return label;
    }
    TVekTextLabel* Text(TVekBand* band, const String& caption, int left, int width)
    {
        auto* label = Place(new TVekTextLabel(FOwner), band, left, width);
        label->SetCaption(caption);
        return label;
    }
    TVekvarlabel* Value(TVekBand* band, TVekVar* var, int left, int width, const String& format = String(),
                        TVekHorizontalAlign align = laLeft)
    {
        auto* label = Place(new TVekvarlabel(FOwner), band, left, width);
        label->SetVariable(var);
        label->DataFormat()->SetDisplayFormat(format);
        label->SetAlignHorizontal(align);
        return label;
    }
    TVekTotalvarLabel* Total(TVekBand* band, TVekTotalvar* total, TVekTotalType type, int left, int width,
                             const String& format, TVekHorizontalAlign align)
    {
        auto* label = Place(new TVekTotalvarLabel(FOwner), band, left, width);
        label->SetTotalVariable(total);
        label->SetTotalType(type);
        label->DataFormat()->SetDisplayFormat(format);
        label->SetAlignHorizontal(align);
        return label;
    }
    template <typename L>
    void Bold(L* label)
    {
        // Detached from the parent's font first; name and height are then set again so that just
        // the weight differs from the page's font.
        label->SetParentFont(false);
        label->Font()->SetName(u"Arial");
        label->Font()->SetHeight(-12);
        label->Font()->SetStyle({fsBold});
    }

    TComponent* FOwner;
    TDataSource* FSource = nullptr;
    TVekGrouppage* FPage = nullptr;
};

// Through TVekReport::Run to the PDF printer writing into folder.
int RunReport(const std::string& database, const std::string& folder)
{
    // These registrations happen in the child. The parent never makes them, so each report run
    // starts from the same state and pays for them in its own time.
    VekReportStartup();
    RegisterDBClasses();
    std::filesystem::create_directories(folder);
    TPrinterConfig config;
    // With CUPS off and "PDF" as the default, the pages go to a file in the given folder and not
    // to a print queue. The configuration is set before the printer list is searched for that
    // name.
    config.CupsEnabled = false;
    config.DefaultPrinter = u"PDF";
    config.PdfFolder = Utf8ToString(folder);
    SetPrinterConfig(config);
    Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PDF"));
    TBenchReport report(database);
    report.Report->Run();
    // Exceptions the application has already caught and shown do not come out of Run. Throwing the
    // first one again lets InChild record a failure instead of a short, wrong timing.
    if (!Application()->ShownExceptions().empty())
        throw std::runtime_error(StringToUtf8(Application()->ShownExceptions().front()));
    return report.Pages();
}

// --- The same pages on Cairo directly --------------------------------------------------------------

// "12,345.25"
std::string Money(double value)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.2f", value);
    std::string whole(digits, std::strchr(digits, '.'));
    std::string out;
    // A comma goes in wherever the digits still to come are a multiple of three. For "12345" that
    // is at i = 2, with 5 - 2 = 3 left, giving "12,345"; i > 0 keeps "123" from starting with one.
    // Expects a value without a minus sign.
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += ',';
        out += whole[i];
    }
    return out + std::strchr(digits, '.');
}

// Lays bands down the page with FY, the top of the next band in points. A band first calls Need,
// then draws, then moves FY on. Drawing is skipped without a context but the moves are not, so the
// counting pass and the drawing pass break pages at the same rows.
class TCairoPages {
public:
    // Without a file the pages are only laid out, to count them.
    TCairoPages(const char* file, int pageCount) : FPageCount(pageCount)
    {
        if (file) {
            FSurface = cairo_pdf_surface_create(file, PageW, PageH);
            FCr = cairo_create(FSurface);
            FRegular = cairo_toy_font_face_create("Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            FBold = cairo_toy_font_face_create("Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(FCr, 9);
        }
    }
    ~TCairoPages()
    {
        // Nobody calls cairo_show_page for the last page; finishing the surface writes it out and
        // completes the file.
        if (FCr) {
            cairo_destroy(FCr);
            cairo_font_face_destroy(FRegular);
            cairo_font_face_destroy(FBold);
            cairo_surface_finish(FSurface);
            cairo_surface_destroy(FSurface);
        }
    }

    void Row(int id, const char* company, const char* contact, const char* city, const char* country, double amount)
    {
        if (FFirst || std::strcmp(country, FCountry.c_str()) != 0) {
            // The footer prints the old group's count and sum, so it has to come before they are
            // cleared.
            if (!FFirst)
                GroupFoot();
            FCountry = country;
            FCount = 0;
            FSum = 0;
            // Asks for the header and one line together, 44 pixels or 33 points, so a group header
            // never stands alone at the foot of a page.
            Need(GroupHeadHeight + DetailHeight);
            if (FCr) {
                cairo_set_source_rgb(FCr, 0xEE / 255.0, 0xEE / 255.0, 0xEE / 255.0);
                cairo_rectangle(FCr, Left, FY, BodyW, Pt(GroupHeadHeight));
                cairo_fill(FCr);
                // Text is drawn in the current source colour, so black has to be restored after
                // the grey box.
                cairo_set_source_rgb(FCr, 0, 0, 0);
                Show(4, country, true);
            }
            FY += Pt(GroupHeadHeight);
            FFirst = false;
        }
        Need(DetailHeight);
        if (FCr) {
            Show(2, std::to_string(id).c_str(), false);
            Show(70, company, false);
            Show(300, contact, false);
            Show(440, city, false);
            ShowRight(670, Money(amount).c_str(), false);
        }
        FY += Pt(DetailHeight);
        ++FCount;
        FSum += amount;
    }

    // The last group footer and page footer; answers the pages.
    int Finish()
    {
        // The group footer may itself open a page, so FPage is read after it. With no rows Need
        // was never called and the answer is 0.
        if (!FFirst)
            GroupFoot();
        PageFoot();
        return FPage;
    }

private:
    static constexpr double PageW = 595.276, PageH = 841.89;
    static constexpr double Left = Margin * 72, Top = Margin * 72, BodyW = PageW - 2 * Margin * 72;
    static double Pt(int pixels) { return pixels * 72.0 / 96.0; }
    double Bottom() const { return PageH - Margin * 72 - Pt(PageFootHeight); }

    void Show(int x, const char* text, bool bold)
    {
        cairo_set_font_face(FCr, bold ? FBold : FRegular);
        cairo_move_to(FCr, Left + Pt(x), FY + Pt(15));
        cairo_show_text(FCr, text);
    }
    void ShowRight(int right, const char* text, bool bold)
    {
        // The face is set before measuring, since regular and bold text differ in width.
        // Subtracting the advance puts the end of the text on the right edge.
        cairo_set_font_face(FCr, bold ? FBold : FRegular);
        cairo_text_extents_t extents;
        cairo_text_extents(FCr, text, &extents);
        cairo_move_to(FCr, Left + Pt(right) - extents.x_advance, FY + Pt(15));
        cairo_show_text(FCr, text);
    }
    // A new page when the band does not fit above the page footer.
    void Need(int pixels)
    {
        // The first call finds FPage at 0 and opens page 1 whatever the height. A band that ends
        // exactly at Bottom still fits.
        if (FPage > 0 && FY + Pt(pixels) <= Bottom())
            return;
        if (FPage > 0) {
            // The footer must be drawn before cairo_show_page, after which drawing lands on the
            // next page.
            PageFoot();
            if (FCr)
                cairo_show_page(FCr);
        }
        ++FPage;
        FY = Top;
        if (FCr) {
            cairo_set_source_rgb(FCr, 0, 0, 0);
            Show(2, "Customer list", true);
            const std::string number = "Page " + std::to_string(FPage);
            ShowRight(500 + 80, number.c_str(), false);
            Show(580, (" of " + std::to_string(FPageCount)).c_str(), false);
        }
        FY += Pt(PageHeadHeight);
    }
    void GroupFoot()
    {
        Need(GroupFootHeight);
        if (FCr) {
            Show(70, (std::to_string(FCount) + " customers").c_str(), true);
            ShowRight(670, Money(FSum).c_str(), true);
        }
        FY += Pt(GroupFootHeight);
    }
    void PageFoot()
    {
        if (!FCr)
            return;
        // Show draws at FY, so FY is moved to the footer's place for one call and then put back.
        const double y = FY;
        FY = Bottom();
        Show(2, "Customer list, every customer by country", false);
        FY = y;
    }

    cairo_surface_t* FSurface = nullptr;
    cairo_t* FCr = nullptr;
    cairo_font_face_t* FRegular = nullptr;
    cairo_font_face_t* FBold = nullptr;
    int FPageCount;
    int FPage = 0;
    double FY = 0;
    bool FFirst = true;
    // A copy, because the text SQLite hands out is gone after the next step, when it is needed for
    // comparison.
    std::string FCountry;
    int FCount = 0;
    double FSum = 0;
};

// One pass over the rows into pages (to a file or only counted).
int CairoPass(sqlite3* db, const char* file, int pageCount)
{
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, SelectSql, -1, &select, nullptr);
    TCairoPages pages(file, pageCount);
    while (sqlite3_step(select) == SQLITE_ROW)
        pages.Row(sqlite3_column_int(select, 0), reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                  reinterpret_cast<const char*>(sqlite3_column_text(select, 2)),
                  reinterpret_cast<const char*>(sqlite3_column_text(select, 3)),
                  reinterpret_cast<const char*>(sqlite3_column_text(select, 4)), sqlite3_column_double(select, 5));
    sqlite3_finalize(select);
    // The answer is taken before pages is destroyed; the destructor then completes the PDF, still
    // inside the timed work.
    return pages.Finish();
}

// Counts the pages as the report's first pass does, then draws them.
int DrawCairo(const std::string& database, const std::string& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // The count pass draws nothing, so its page total of 0 is never shown. Both passes read the
    // rows through the query again and both count towards Cairo's time.
    const int count = CairoPass(db, nullptr, 0);
    const int pages = CairoPass(db, file.c_str(), count);
    sqlite3_close(db);
    return pages;
}

// --- The benchmark ---------------------------------------------------------------------------------

void BM_GroupedReportToPdf(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    std::string templ = (std::filesystem::temp_directory_path() / "kivbench.XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so templ holds the real folder name
    // afterwards.
    if (!mkdtemp(templ.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path folder = templ;
    const std::string database = (folder / "customers.db").string();
    TChildResult report, cairo;
    for (auto _ : state) {
        // The table is built in a child too, so its memory never becomes part of the parent that
        // the measured runs are forked from.
        InChild([&] {
            MakeTable(database, rows);
            return 0;
        });
        report = InChild([&] { return RunReport(database, (folder / "report").string()); });
        cairo = InChild([&] { return DrawCairo(database, (folder / "cairo.pdf").string()); });
        // Just the report's own seconds count as the iteration's time; building the table,
        // starting processes and the Cairo run stay out of it.
        state.SetIterationTime(report.Seconds);
    }
    std::error_code ignored;
    // Removed before the errors are looked at, so a failed run leaves no folder behind. The
    // error_code form keeps a failed removal from throwing.
    std::filesystem::remove_all(folder, ignored);
    if (report.Error[0] || cairo.Error[0]) {
        state.SkipWithError(report.Error[0] ? report.Error : cairo.Error);
        return;
    }
    state.counters["rows"] = rows;
    state.counters["pages"] = report.Pages;
    state.counters["cairo_pages"] = cairo.Pages;
    state.counters["report_rows_s"] = rows / report.Seconds;
    state.counters["cairo_rows_s"] = rows / cairo.Seconds;
    // Rows per second of the report over those of Cairo; the rows cancel out, so 1 second for
    // Cairo and 2.5 for the report give 0.4.
    state.counters["ratio"] = cairo.Seconds / report.Seconds;
    state.counters["report_peak_mb"] = report.PeakKb / 1024;
    state.counters["report_start_mb"] = report.StartKb / 1024;
    state.counters["cairo_peak_mb"] = cairo.PeakKb / 1024;
}
// Two sizes a factor of ten apart show whether peak memory grows with the rows. UseManualTime is
// what makes the time set in the loop count.
BENCHMARK(BM_GroupedReportToPdf)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
