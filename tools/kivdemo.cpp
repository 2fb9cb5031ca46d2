// The demo: draws a three-page document through an output job into a page
// file, loads the file back, plays its first page into a PNG image and
// prints every page on the PDF printer, and says where each output went.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "output/KivStartup.h"
#include "output/KivFile.h"
#include "output/KivOut.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/printers/PdfPrinter.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/Strings.h"
#include "tools/KivDemoDocument.h"

namespace {

// The resolution the document is recorded at and its first page is played at.
constexpr int DemoDpi = 150;

void Report(const char* what, const String& path, bool ok) {
    std::printf("kivdemo: %s: %s%s\n", what, StringToUtf8(path).c_str(), ok ? "" : " (FAILED)");
}

void Record(const String& path) {
    TKivOutput job;
    job.SetDestination(kdKivFile);
    job.SetPixelsPerInchX(DemoDpi);
    job.SetPixelsPerInchY(DemoDpi);
    job.SetFileName(path);
    job.SetCreateFile(true);
    job.SetDescription(u"Kiv output demo");
    job.BeginDoc();
    TKivDemoPainter painter(*job.KivCanvas(), DemoDpi);
    for (int page = 1; page <= KivDemoPageCount; ++page) {
        if (page > 1) job.NewPage();
        job.SetLoadPercent(100.0f * page / KivDemoPageCount);
        painter.DrawPage(page);
    }
    job.EndDoc();
}

bool PlayToPng(TKivKivFile& file, int page, const String& path) {
    GdiRasterDevice device;
    device.Width = static_cast<int>(Round(KivDemoPageWidth * DemoDpi));
    device.Height = static_cast<int>(Round(KivDemoPageHeight * DemoDpi));
    device.DpiX = DemoDpi;
    device.DpiY = DemoDpi;
    HDC dc = GdiCreateImageDC(device);
    if (!dc) return false;
    file.PlayPage(dc, page);
    const bool written = GdiWritePng(dc, path);
    DeleteDC(dc);
    return written;
}

// Answers the file the PDF printer wrote, empty when the job failed.
String PrintToPdf(TKivKivFile& file, const String& title) {
    TKivOutput job;
    job.SetDestination(kdPrinter);
    job.SetDescription(title);
    job.BeginDoc();
    const int pages = file.Pages().Count();
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) job.NewPage();
        file.PlayPage(job.Handle(), page);
    }
    job.EndDoc();
    if (!job.ExceptionText().empty()) {
        std::fprintf(stderr, "kivdemo: %s\n", StringToUtf8(job.ExceptionText()).c_str());
        return {};
    }
    return PrinterRegistry().PdfPrinter().LastJobPath();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "out";
    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (made) {
        std::fprintf(stderr, "kivdemo: cannot make %s: %s\n", out.string().c_str(), made.message().c_str());
        return 1;
    }
    out = std::filesystem::absolute(out);
    const String kiv = S((out / "demo.kiv").string());
    const String png = S((out / "demo-page1.png").string());
    // The PDF printer never overwrites: it would write "demo (2).pdf" next to an old one.
    std::error_code ignored;
    std::filesystem::remove(out / "demo.pdf", ignored);

    TPrinterConfig config = PrinterConfig();
    config.PdfFolder = S(out.string());
    config.DefaultPrinter = u"PDF";
    config.CupsEnabled = false;
    SetPrinterConfig(config);

    bool ok = true;
    try {
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(u"PDF"));
        Record(kiv);
        Report("document recorded", kiv, true);

        TKivKivFile file;
        file.LoadFromFile(kiv);
        const bool pngWritten = PlayToPng(file, 1, png);
        Report("page 1 played", png, pngWritten);
        ok = pngWritten;

        const String pdf = PrintToPdf(file, u"demo");
        Report("all pages printed", pdf.empty() ? S((out / "demo.pdf").string()) : pdf, !pdf.empty());
        ok = ok && !pdf.empty();
    } catch (const Exception& e) {
        std::fprintf(stderr, "kivdemo: %s\n", StringToUtf8(e.Message()).c_str());
        ok = false;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kivdemo: %s\n", e.what());
        ok = false;
    }
    KivOutputShutdown();
    return ok ? 0 : 1;
}
