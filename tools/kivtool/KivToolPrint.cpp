/*
 * Carries out kivtool's render, pdf and print commands on a page file. KivToolPrintCommand starts
 * the output library, picks the command and turns exceptions into an exit status. Each command
 * parses the arguments against its own list of options and loads the file through a TKivFiler.
 * Render then draws one page into an image, while Pdf and Print settle a page range with
 * CheckRange and send it through PrintPages to the selected printer. Usage mistakes end with
 * status 2, other errors with 1.
 */
#include "tools/kivtool/KivToolPrint.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "output/KivFile.h"
#include "output/KivFilePrinter.h"
#include "output/KivFiler.h"
#include "output/KivStartup.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/printers/PdfPrinter.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/TempFile.h"
#include "tools/kivtool/KivToolFiles.h"

namespace {

// Raster pages larger than this on a side do not fit the 16-bit coordinates
// a played page is drawn with.
constexpr int MaxRasterSide = 32767;
// Needed beside the limit on a side: a square page of 32767 by 32767 would pass that one with over
// a billion pixels.
constexpr int64_t MaxRasterPixels = 200'000'000;

// A 0 in Page, From, To or Copies means the option was not given; ParseOptions accepts no value
// below 1 for them, so the two cannot be confused.
struct TOptions {
    std::vector<std::string> Positional;
    int Page = 0;
    int Dpi = 96;
    int Zoom = 100;
    std::string Out;
    int From = 0;
    int To = 0;
    std::string PrinterName;
    int Copies = 0;
    bool Collate = false;
};

// Starts at argv[2], as argv[1] is the command itself. An option given twice keeps its last value.
TOptions ParseOptions(int argc, char** argv, const std::vector<std::string>& allowed) {
    TOptions o;
    auto isAllowed = [&](const std::string& name) {
        for (const std::string& a : allowed)
            if (a == name) return true;
        return false;
    };
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            o.Positional.push_back(arg);
            continue;
        }
        // Tested before a value is looked for, so an option of another command, such as --dpi with
        // print, is reported as unknown.
        if (!isAllowed(arg)) throw EUsage(u"Unknown option " + Utf8ToString(arg));
        if (arg == "--collate") {
            o.Collate = true;
            continue;
        }
        if (i + 1 >= argc) throw EUsage(u"Option " + Utf8ToString(arg) + u" needs a value");
        const char* value = argv[++i];
        // A new option needs a branch here as well as its name in a command's list; with the name
        // alone its value would be read and dropped.
        if (arg == "--page") o.Page = KivToolInt(value, "--page", 1, INT_MAX);
        else if (arg == "--dpi") o.Dpi = KivToolInt(value, "--dpi", 1, 2400);
        else if (arg == "--zoom") o.Zoom = KivToolInt(value, "--zoom", 1, 1000);
        else if (arg == "--out") o.Out = value;
        else if (arg == "--from") o.From = KivToolInt(value, "--from", 1, INT_MAX);
        else if (arg == "--to") o.To = KivToolInt(value, "--to", 1, INT_MAX);
        else if (arg == "--printer") o.PrinterName = value;
        else if (arg == "--copies") o.Copies = KivToolInt(value, "--copies", 1, 999);
    }
    return o;
}

// The page range asked for, checked against the file.
void CheckRange(const TKivFile& file, TOptions& o) {
    // Fills the open ends of the range in o itself. In a file of 5 pages, --from 4 alone gives 4
    // to 5 and --to 3 alone gives 1 to 3.
    const int count = file.Pages().Count();
    if (count == 0) throw Exception(u"The file has no pages");
    if (o.From == 0) o.From = 1;
    if (o.To == 0) o.To = count;
    // Naming the larger of the two always names a page that is missing: 2 to 9 in a file of 5
    // pages reports page 9.
    if (o.From > count || o.To > count)
        throw Exception(u"There is no page " + Utf8ToString(std::to_string(std::max(o.From, o.To))) + u" in the file");
    if (o.To < o.From) throw Exception(u"The page range is empty");
}

std::filesystem::path Absolute(const std::string& path) { return std::filesystem::absolute(path); }

int Render(int argc, char** argv) {
    TOptions o = ParseOptions(argc, argv, {"--page", "--dpi", "--zoom", "--out"});
    if (o.Positional.size() != 1 || o.Page == 0 || o.Out.empty())
        throw EUsage(u"usage: kivtool render FILE.kiv --page K [--dpi D] [--zoom Z] --out PAGE.png");
    KivToolRefuseInputAsOutput(o.Positional[0], o.Out);
    TKivFiler filer;
    filer.LoadFromFile(Utf8ToString(o.Positional[0]));
    auto* file = static_cast<TKivKivFile*>(filer.KivFile());
    if (o.Page > file->Pages().Count())
        throw Exception(u"There is no page " + Utf8ToString(std::to_string(o.Page)) + u" in the file");

    TKivPrinterSetup setup;
    file->GetPagePrinterInfo(setup, o.Page);
    double widthInches = 0;
    double heightInches = 0;
    KivToolPaperInches(setup, widthInches, heightInches);
    // Pixels per inch after zooming: 96 dpi at zoom 150 gives 144, so a width of 8.5 inches
    // becomes 1224 pixels.
    const double scale = static_cast<double>(o.Dpi) * o.Zoom / 100.0;
    const double w = widthInches * scale;
    const double h = heightInches * scale;
    // Written as a negated list of what must hold, so that a size that is not a number is refused
    // as well. It comes before the conversion to int, which is undefined for values out of range.
    if (!(w >= 1 && h >= 1 && w <= MaxRasterSide && h <= MaxRasterSide && w * h <= MaxRasterPixels))
        throw Exception(u"The page is too large to render at this resolution");

    GdiRasterDevice device;
    device.Width = static_cast<int>(Round(w));
    device.Height = static_cast<int>(Round(h));
    // The device keeps the plain resolution. Zoom is already in its width and height and reaches
    // the drawing through the two scale calls below; putting it here too would apply it twice.
    device.DpiX = o.Dpi;
    device.DpiY = o.Dpi;
    HDC dc = GdiCreateImageDC(device);
    if (!dc) throw Exception(u"Cannot make a raster page of that size");
    // Made absolute so that a bare name such as "page.png" has a folder for the temporary file.
    const std::filesystem::path target = Absolute(o.Out);
    try {
        file->SetHorzScale(o.Zoom);
        file->SetVertScale(o.Zoom);
        TKivDeviceContext context;
        context.SetDC(dc);
        file->SendPage(&context, o.Page);
        KivToolWriteBeside(target, [&](const String& temp) {
            // GdiWritePng tells only whether it worked, so a general input/output error stands in
            // for the system's reason.
            if (!GdiWritePng(dc, temp)) KivToolRaiseWrite(target, EIO);
        });
    } catch (...) {
        DeleteDC(dc);
        throw;
    }
    DeleteDC(dc);
    return 0;
}

void SelectPrinter(const String& name) {
    TPrinter* printer = Printer();
    const int index = printer->Printers().IndexOf(name);
    if (index < 0) throw EPrinter(u"There is no printer named \"" + name + u"\"");
    printer->SetPrinterIndex(index);
}

// Sends the pages through a printer target; its end-of-document error is
// the command's error.
void PrintPages(TKivKivFile& file, const TOptions& o, bool ignoreSettings) {
    // Pdf passes false for ignoreSettings; Print passes true when the command line sets copies or
    // collation.
    TKivPrinter target;
    target.SetIgnorePrinterSettings(ignoreSettings);
    file.SendPages(&target, o.From, o.To);
    if (!target.ExceptionText().empty()) throw EPrinter(target.ExceptionText());
}

int Pdf(int argc, char** argv) {
    TOptions o = ParseOptions(argc, argv, {"--from", "--to"});
    if (o.Positional.size() != 2) throw EUsage(u"usage: kivtool pdf FILE.kiv OUT.pdf [--from A --to B]");
    KivToolRefuseInputAsOutput(o.Positional[0], o.Positional[1]);
    TKivFiler filer;
    filer.LoadFromFile(Utf8ToString(o.Positional[0]));
    auto* file = static_cast<TKivKivFile*>(filer.KivFile());
    CheckRange(*file, o);

    const std::filesystem::path target = Absolute(o.Positional[1]);
    // The folder starts empty and is used by this run alone, so whatever is found in it after
    // printing came from the printer.
    TKivToolScratchFolder scratch(target.parent_path());
    TPrinterConfig config = PrinterConfig();
    config.PdfFolder = Utf8ToString(scratch.Path().string());
    config.PdfPrinterEnabled = true;
    config.CupsEnabled = false;  // only the PDF printer is wanted here
    // Must be in force before the printer is selected and used, since it switches the PDF printer
    // on and names the scratch folder. Declared after scratch, it is destroyed first, so the
    // folder outlives the configuration that points to it.
    TPrinterConfigOverride keep(config);
    SelectPrinter(PrinterRegistry().PdfPrinter().Name());
    PrintPages(*file, o, false);

    std::vector<std::filesystem::path> made;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) made.push_back(entry.path());
    if (made.empty()) throw EPrinter(u"The printer made no PDF file");
    // Copies that must start on fresh sheets, or changes of duplex, become
    // print jobs of their own; one PDF file cannot hold them.
    if (made.size() > 1)
        throw EPrinter(u"The pages printed as " + Utf8ToString(std::to_string(made.size())) +
                       u" print jobs; print fewer pages or copies to make one PDF file");
    // Has to happen before the function returns, when scratch deletes all that is left in the
    // folder.
    KivToolMoveInto(made[0].string(), target);
    return 0;
}

int Print(int argc, char** argv) {
    TOptions o = ParseOptions(argc, argv, {"--printer", "--from", "--to", "--copies", "--collate"});
    if (o.Positional.size() != 1)
        throw EUsage(u"usage: kivtool print FILE.kiv [--printer NAME] [--from A --to B] [--copies N] [--collate]");
    // No check of input against output is needed here, as this command takes no output path.
    TKivFiler filer;
    filer.LoadFromFile(Utf8ToString(o.Positional[0]));
    auto* file = static_cast<TKivKivFile*>(filer.KivFile());
    CheckRange(*file, o);

    if (!o.PrinterName.empty()) SelectPrinter(Utf8ToString(o.PrinterName));
    else Printer()->PrinterIndex();  // raises when there is no printer at all
    // Either option replaces both settings: --collate alone prints one copy, and --copies 3 alone
    // prints uncollated.
    const bool own = o.Copies > 0 || o.Collate;
    if (own) {
        // Copies and collation of the command line go to the printer, and the
        // target prints with the printer's settings instead of the recorded ones.
        TKivPrinterSetup setup;
        // Runs after the printer was selected above; the two setters then change only copies and
        // collation before SetData.
        setup.GetData();
        setup.SetCopies(o.Copies > 0 ? o.Copies : 1);
        setup.SetCollatedCopies(o.Collate);
        setup.SetData();
        file->SetKivPrinterSetup(&setup);
    }
    PrintPages(*file, o, own);
    return 0;
}

}  // namespace

// This list must match the names KivToolPrintCommand handles: one found only here would end there
// as an unknown command.
bool KivToolIsPrintCommand(const std::string& Command) {
    return Command == "render" || Command == "pdf" || Command == "print";
}

int KivToolPrintCommand(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        // Before any page file is made: printer setups made earlier would
        // never reach the printer driver.
        KivOutputStartup();
        if (command == "render") return Render(argc, argv);
        if (command == "pdf") return Pdf(argc, argv);
        if (command == "print") return Print(argc, argv);
        throw EUsage(u"Unknown command");
    } catch (const EUsage& e) {
        // Caught ahead of std::exception, which EUsage also is and whose handler would answer 1.
        return KivToolReport(e, 2);
    } catch (const std::exception& e) {
        return KivToolReport(e, 1);
    }
}
