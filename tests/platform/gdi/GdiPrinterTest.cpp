// Printer DCs: documents, pages, device-mode changes between pages, failures.
#include <cairo.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "GdiTestSupport.h"
#include "platform/gdi/GdiCallLog.h"

namespace {

// Runs printer DCs that write PDF files and checks them from two sides: return codes, device
// capabilities and the call log while the DC is alive, then the finished file as poppler's
// command-line tools see it. A document goes through StartDocW, StartPage, drawing, EndPage and
// EndDoc, and the tests also make calls out of that order to see them refused. Output paths carry
// the process id so that test processes running side by side do not share files. Checks that
// depend on an external tool are skipped when it is not installed.
std::string TempPath(const char* name) { return "/tmp/kivgdi-" + std::to_string(::getpid()) + "-" + name; }

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Collects what the command prints to standard output. Lines longer than the buffer arrive in
// pieces and are joined again. A pipe that cannot be opened gives an empty string, and the
// command's exit status is dropped.
std::string Output(const std::string& command) {
    std::string out;
    // pclose is the deleter, so the pipe is closed on return; a null pipe is not passed to it.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    std::array<char, 256> buffer;
    while (std::fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
    return out;
}

// dmFields states which members count. Only paper and orientation are flagged, and the rest stay
// zero.
DEVMODEW Mode(int16_t paper, int16_t orientation) {
    DEVMODEW m{};
    m.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    m.dmPaperSize = paper;
    m.dmOrientation = orientation;
    return m;
}

TEST(GdiPrinter, ADocumentWritesOnePdfPagePerPageAndTakesResetsAtTheNextPage) {
    std::string path = TempPath("doc.pdf");
    DEVMODEW portrait = Mode(DMPAPER_A4, DMORIENT_PORTRAIT);
    HDC dc = GdiCreatePdfPrinterDC(S(path), &portrait, 300, 300);
    ASSERT_NE(dc, nullptr);
    // Switched on before the first refused call, so that refusals appear in the log too.
    GdiSetCallLog(dc, true);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 10, 10)) << "no drawing before the document starts";
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    DOCINFOW doc;
    doc.lpszDocName = u"Three pages";
    ASSERT_GT(StartDocW(dc, &doc), 0);
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR) << "one document at a time";
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(Rectangle(dc, 100, 100, 400, 400));
    DEVMODEW landscape = Mode(DMPAPER_A4, DMORIENT_LANDSCAPE);
    EXPECT_EQ(ResetDCW(dc, &landscape), nullptr) << "inside a page the reset is refused";
    // 210 mm at 300 dpi is 2480.3 pixels. Still the portrait width, so the refused reset left
    // nothing behind.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2480);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 10, 10)) << "no drawing between pages";
    // A reset that is accepted answers the same DC, which stays inside its open document.
    EXPECT_EQ(ResetDCW(dc, &landscape), dc);
    ASSERT_GT(StartPage(dc), 0);
    // Landscape swaps the sides: 297 mm at 300 dpi rounds to 3508.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 3508);
    ASSERT_GT(EndPage(dc), 0);
    DEVMODEW letter = Mode(DMPAPER_LETTER, DMORIENT_PORTRAIT);
    ResetDCW(dc, &letter);
    // Letter is 8.5 inches wide, and 8.5 * 300 = 2550.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2550) << "between pages the reset applies at once";
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    GdiDCState state;
    GdiGetDCState(dc, state);
    // The page count can still be read after EndDoc, when InDocument is already false.
    EXPECT_EQ(state.PageCount, 3);
    EXPECT_FALSE(state.InDocument);
    std::vector<std::string> lines = GdiGetCallLogLines(dc);
    // Refused calls are logged like successful ones, hence two StartDocW lines and two
    // ResetDCW(2,9). The reset arguments are orientation, then paper: 2,9 is landscape A4 and 1,1
    // is portrait letter. Capability queries leave no line.
    std::vector<std::string> expected = {"Rectangle(0,0,10,10)", "StartPage()", "StartDocW(\"Three pages\")", "StartDocW(\"Three pages\")",
                                         "StartPage()", "Rectangle(100,100,400,400)", "ResetDCW(2,9)",
                                         "EndPage()", "Rectangle(0,0,10,10)", "ResetDCW(2,9)", "StartPage()", "EndPage()",
                                         "ResetDCW(1,1)", "StartPage()", "EndPage()", "EndDoc()"};
    EXPECT_EQ(lines, expected);
    DeleteDC(dc);

    // Placed after the checks above, so those run even without the tool.
    if (::system("command -v pdfinfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo is not installed";
    std::string info = Output("pdfinfo -f 1 -l 3 " + path);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    // Sizes are in points, 72 to the inch. 210 mm gives 595.276, while the rounded 2480 pixels
    // would give 595.2, so the page must be sized from the paper itself.
    EXPECT_NE(info.find("Page    1 size:  595.276 x 841.89"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  841.89 x 595.276"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    3 size:  612 x 792"), std::string::npos) << info;
    EXPECT_NE(info.find("Three pages"), std::string::npos) << info;
    ::unlink(path.c_str());
}

TEST(GdiPrinter, AbortingRemovesThePartialFileAndDeletingTheDCAborts) {
    std::string path = TempPath("aborted.pdf");
    HDC dc = GdiCreatePdfPrinterDC(S(path), nullptr, 300, 300);
    DOCINFOW doc;
    ASSERT_GT(StartDocW(dc, &doc), 0);
    StartPage(dc);
    Ellipse(dc, 0, 0, 100, 100);
    // Aborted with a page open and something drawn on it; the file that StartDocW created must
    // disappear.
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(Exists(path));
    // The abort already closed the document, so there is none left to end.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    ASSERT_GT(StartDocW(dc, &doc), 0) << "the DC can start another document";
    StartPage(dc);
    // Neither EndPage nor EndDoc was called, so deleting the DC has to drop the document and its
    // file.
    DeleteDC(dc);
    EXPECT_FALSE(Exists(path));
}

TEST(GdiPrinter, AFileThatCannotBeMadeFailsTheDocument) {
    // The DC is made even though the folder is missing. The failure only shows at StartDocW, and
    // the same DC prints to another path below.
    HDC dc = GdiCreatePdfPrinterDC(S("/nonexistent-folder/x/out.pdf"), nullptr, 300, 300);
    DOCINFOW doc;
    EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    // The document may name another output file.
    std::string path = TempPath("other.pdf");
    // lpszOutput is a bare pointer, so the string needs a name that outlives the StartDocW call.
    String other = S(path);
    doc.lpszOutput = other.c_str();
    EXPECT_GT(StartDocW(dc, &doc), 0);
    // A document without pages still ends normally and leaves a file.
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(Exists(path));
    ::unlink(path.c_str());
    DeleteDC(dc);
    HDC screen = GetDC(nullptr);
    DEVMODEW mode = Mode(DMPAPER_A4, DMORIENT_PORTRAIT);
    EXPECT_EQ(ResetDCW(screen, &mode), nullptr) << "only printers take a device mode";
    ReleaseDC(nullptr, screen);
}

}  // namespace

namespace {

TEST(GdiPrinter, LogicalOriginIsTheCornerOfThePrintableArea) {
    if (::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
    std::string path = TempPath("margins.pdf");
    DEVMODEW mode = Mode(DMPAPER_LETTER, DMORIENT_PORTRAIT);
    // Margins are in thousandths of an inch: at 96 dpi, 1000 becomes 96 pixels and 500 becomes 48.
    HDC dc = GdiCreatePdfPrinterDC(S(path), &mode, 96, 96, GdiPrinterMargins{1000, 500, 0, 0});
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 48);
    DOCINFOW doc;
    ASSERT_GT(StartDocW(dc, &doc), 0);
    StartPage(dc);
    // Logical 0,0 is the printable corner, so on the sheet this square covers x 96 to 192 and y 48
    // to 144.
    RECT square{0, 0, 96, 96};
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPage(dc);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    // No extension here, because pdftoppm appends .png itself. Rendering at 96 dpi makes one image
    // pixel equal one device pixel.
    std::string png = TempPath("margins");
    ASSERT_EQ(::system(("pdftoppm -r 96 -png -singlefile " + path + " " + png).c_str()), 0);
    cairo_surface_t* s = cairo_image_surface_create_from_png((png + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Rows are stride bytes apart, which may be more than the width needs. The mask drops the top
    // byte so that only colour is compared.
    auto pixel = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF; };
    // Two points just inside opposite corners must be black. The three after them lie left of,
    // above and beyond the square, and must be white. All keep a few pixels from the edge, where
    // rendering could blend.
    EXPECT_EQ(pixel(100, 60), 0u);
    EXPECT_EQ(pixel(188, 140), 0u);
    EXPECT_EQ(pixel(90, 60), 0xFFFFFFu);
    EXPECT_EQ(pixel(100, 40), 0xFFFFFFu);
    EXPECT_EQ(pixel(196, 150), 0xFFFFFFu);
    // The surface owns the pixel data, so it is released after the last read.
    cairo_surface_destroy(s);
    ::unlink(path.c_str());
    ::unlink((png + ".png").c_str());
}

}  // namespace
