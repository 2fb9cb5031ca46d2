// kivrun: runs a report kept in a form file from the command line, to a PDF
// file, a page file, a rich-text document, a printer or the viewer. The
// form's root is a data module holding the report and its data components.
// Errors go to standard error with the library's message and a non-zero
// exit (2 for a command line that does not fit); a failed run leaves no file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "output/KivFormParts.h"
#include "output/KivStartup.h"
#include "platform/classes/DataModule.h"
#include "platform/controls/Application.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/db/DBClasses.h"
#include "platform/printers/PdfPrinter.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "report/VekReport.h"
#include "report/VekStartup.h"
#include "tools/kivrun/KivRunForm.h"
#include "tools/kivrun/KivRunOptions.h"
#include "tools/kivrun/KivRunOutput.h"
#include "tools/kivtool/KivToolFiles.h"

namespace {

void SelectPrinter(const String& Name)
{
    TPrinter* printer = Printer();
    const int index = printer->Printers().IndexOf(Name);
    if (index < 0)
        throw EPrinter(u"There is no printer named \"" + Name + u"\"");
    printer->SetPrinterIndex(index);
}

// Nothing the run writes may replace what it reads.
void RefuseOutputsOver(const TKivRunOptions& o, const std::filesystem::path& Input)
{
    for (const std::filesystem::path* out : {&o.Out, &o.Snapshot})
        if (!out->empty())
            KivToolRefuseInputAsOutput(Input, *out);
}

void Run(const TKivRunOptions& o)
{
    RefuseOutputsOver(o, o.Form);
    if (!o.Db.empty())
        RefuseOutputsOver(o, o.Db);
    if (o.Target == TKivRunTarget::View && o.Snapshot.empty()) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            throw Exception(u"The viewer needs a display and DISPLAY is not set; "
                            u"--snapshot OUT.png paints the page into a picture instead");
        SelectDisplay(TDisplayChoice::X11);
    }
    // Before the form is read: its page setup takes the current printer's
    // settings as it is made.
    VekReportStartup();
    RegisterDBClasses();
    RegisterClass(TDataModule::StaticClass());

    // Only --print reaches the system's printers; everything else is laid
    // out for the PDF printer, the same on every machine.
    std::optional<TKivToolScratchFolder> scratch;
    std::optional<TPrinterConfigOverride> config;
    if (o.Target == TKivRunTarget::Pdf)
        scratch.emplace(o.Out.parent_path());
    if (o.Target != TKivRunTarget::Print) {
        TPrinterConfig settings = PrinterConfig();
        settings.CupsEnabled = false;
        settings.PdfPrinterEnabled = true;
        settings.DefaultPrinter = PrinterRegistry().PdfPrinter().Name();
        if (scratch)
            settings.PdfFolder = Utf8ToString(scratch->Path().string());
        config.emplace(settings);
        SelectPrinter(PrinterRegistry().PdfPrinter().Name());
    } else if (!o.PrinterName.empty()) {
        SelectPrinter(o.PrinterName);
    } else {
        Printer()->PrinterIndex();  // raises when there is no printer at all
    }

    const TKivFreeOnExit<TKivRunModule> module(KivRunReadForm(o.Form, o.Db));
    for (const std::filesystem::path& database : module->DatabaseFiles())
        RefuseOutputsOver(o, database);
    TVekReport* report = KivRunFindReport(*module.Get(), o.ReportName);
    switch (o.Target) {
    case TKivRunTarget::Kiv: KivRunToKiv(report, o.Out); break;
    case TKivRunTarget::Pdf: KivRunToPdf(report, o.Out, scratch->Path()); break;
    case TKivRunTarget::Rtf: KivRunToRtf(report, o.Out); break;
    case TKivRunTarget::Print: KivRunToPrinter(report, o.Copies); break;
    case TKivRunTarget::View: KivRunToViewer(report, o.Snapshot, o.Page); break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int status = 0;
    try {
        Run(KivRunParseOptions(argc, argv));
    } catch (const EUsage& e) {
        std::fprintf(stderr, "kivrun: %s\n%s", e.what(), KivRunUsage());
        status = 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kivrun: %s\n", e.what());
        status = 1;
    }
    FreeApplicationComponents();
    KivOutputShutdown();
    return status;
}
