// kivtool: looks into page files (".kiv") and copies them from the command
// line. Errors go to standard error with the library's message and a
// non-zero exit; a failed command writes no file.
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TempFile.h"
#include "tools/kivtool/KivToolFiles.h"
#include "tools/kivtool/KivToolPrint.h"
#include "tools/kivtool/KivToolView.h"

namespace {

// Returns 2, the status EUsage gets as well, so callers can write "return Usage()".
int Usage() {
    std::fputs("usage: kivtool info FILE.kiv\n"
               "       kivtool dump FILE.kiv [--page K]\n"
               "       kivtool copy IN.kiv OUT.kiv\n"
               "       kivtool render FILE.kiv --page K [--dpi D] [--zoom Z] --out PAGE.png\n"
               "       kivtool pdf FILE.kiv OUT.pdf [--from A --to B]\n"
               "       kivtool print FILE.kiv [--printer NAME] [--from A --to B] [--copies N] [--collate]\n"
               "       kivtool view FILE.kiv [--page K] [--zoom Z] [--two-pages] [--snapshot OUT.png]\n",
               stderr);
    return 2;
}

String Arg(const char* text) { return Utf8ToString(text); }

void Info(TKivKivFile& file) {
    std::printf("version: %g\n", static_cast<double>(file.Version()));
    std::printf("pages: %d\n", file.Pages().Count());
    // Objects() may be null, which is printed as 0.
    std::printf("objects: %d\n", file.Objects() ? file.Objects()->Count() : 0);
    std::printf("ppi: %d %d\n", file.PixelsPerInchX(), file.PixelsPerInchY());
    std::printf("description: %s\n", StringToUtf8(file.Description()).c_str());
    std::printf("userdata: %lld\n", static_cast<long long>(file.UserStream().Size()));
    // GetPagePrinterInfo counts pages from 1, as the output does, whereas Page() in DumpPage
    // counts from 0.
    for (int k = 1; k <= file.Pages().Count(); ++k) {
        TKivPrinterSetup setup;
        file.GetPagePrinterInfo(setup, k);
        double width = 0;
        double length = 0;
        KivToolPaperInches(setup, width, length);
        std::printf("page %d: orientation=%d papersize=%d length=%g width=%g copies=%d\n", k, setup.Orientation(),
                    setup.PaperSize(), length, width, setup.Copies());
    }
}

// Moves the file's own stream to the start of page k, then prints records until reading fails, an
// unknown id turns up or the page ends. The stream position is shared state, so nothing else may
// move it during the loop.
void DumpPage(TKivKivFile& file, int k) {
    TKivStream& stream = *file.Stream();
    stream.SetPosition(file.Page(k - 1)->Pos);
    TKivRecord record;
    while (KivReadRecord(file, record)) {
        std::printf("page %d: %s\n", k, KivDescribeRecord(record).c_str());
        if (!record.Known) {
            // Records carry no length: what follows an unknown id cannot be found.
            std::printf("page %d: rest of the page not readable after record %u\n", k, record.Id);
            break;
        }
        // Tested after printing, so the end record is listed too.
        if (record.Id == krEndPage) break;
    }
}

// Expects a loaded file, since --page is checked against its page count. Options start at argv[3],
// and a repeated --page lets the last one win.
int Dump(TKivKivFile& file, int argc, char** argv) {
    // 0 stands for all pages; it cannot clash with a request because --page accepts nothing below
    // 1.
    int only = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            only = KivToolInt(argv[++i], "--page", 1, INT_MAX);
            if (only > file.Pages().Count()) {
                // argv[i] is now the value, as the line above has already stepped past "--page".
                // Nothing has been dumped at this point.
                std::fprintf(stderr, "There is no page %s in the file\n", argv[i]);
                return 1;
            }
        } else {
            return Usage();
        }
    }
    for (int k = 1; k <= file.Pages().Count(); ++k)
        if (only == 0 || only == k) DumpPage(file, k);
    return 0;
}

// Only a file whose every page plays is copied: the copy would otherwise
// carry damage that no reader accepts.
void Copy(TKivKivFile& file, const char* target) {
    // Comes before the write, and only an exception from it can stop the copy, so a refused file
    // never reaches the target.
    KivCheckPageRecords(file);
    // The absolute path gives a bare name such as "out.kiv" a directory part.
    KivToolWriteBeside(std::filesystem::absolute(target), [&](const String& temp) { file.SaveToFile(temp); });
}

}  // namespace

// Picks the command. Print and view commands return before the try block because they take the
// whole command line and answer their own status; the others share one TKivKivFile and the
// handlers below.
int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (KivToolIsPrintCommand(command)) return KivToolPrintCommand(argc, argv);
    if (KivToolIsViewCommand(argv[1])) return KivToolViewCommand(argc, argv);
    try {
        TKivKivFile file;
        // A wrong argument count fails this test and falls through to Usage at the end, so "info
        // a.kiv b.kiv" prints the usage text without loading anything.
        if (command == "info" && argc == 3) {
            file.LoadFromFile(Arg(argv[2]));
            Info(file);
            return 0;
        }
        if (command == "dump") {
            file.LoadFromFile(Arg(argv[2]));
            return Dump(file, argc, argv);
        }
        if (command == "copy" && argc == 4) {
            // Runs before loading, so naming the same file twice is refused before any work is
            // done.
            KivToolRefuseInputAsOutput(argv[2], argv[3]);
            file.LoadFromFile(Arg(argv[2]));
            Copy(file, argv[3]);
            return 0;
        }
        return Usage();
    } catch (const EUsage& e) {
        // Status 2 marks a bad command line, 1 a failure while working on the file.
        return KivToolReport(e, 2);
    } catch (const std::exception& e) {
        return KivToolReport(e, 1);
    }
}
