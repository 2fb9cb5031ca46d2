/*
 * Gives each print job a PDF file of its own in the configured folder. BeginJob cleans the title
 * through PdfFileNameFromTitle and creates an empty file to claim the name; the job is then drawn
 * to that path. EndJob merely records the path, and AbortJob deletes the file.
 */
#include "platform/printers/PdfPrinter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterConsts.h"
#include "platform/rtl/TempFile.h"

namespace {

bool Reserved(WideChar c)
{
    return c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
           c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

bool TrimmedAtEnds(WideChar c) { return c == u' ' || c == u'.'; }

}  // namespace

String PdfFileNameFromTitle(StringView title)
{
    String name;
    for (WideChar c : title)
        name += Reserved(c) ? u'_' : c;
    // Each pass removes two dots, so the loop ends, and single dots stay: "a...b" becomes "a_.b".
    for (size_t at; (at = name.find(u"..")) != String::npos;)
        name.replace(at, 2, u"_");
    if (name.size() > 120) {
        // Cutting a surrogate pair in half would leave a broken name.
        size_t cut = 120;
        // A high surrogate as the last kept unit has its partner beyond the cut, so the name ends
        // at 119 units.
        if (name[cut - 1] >= 0xD800 && name[cut - 1] < 0xDC00)
            --cut;
        name.resize(cut);
    }
    // Trimming follows the cut because the cut can leave a blank or dot at the end.
    size_t first = 0;
    while (first < name.size() && TrimmedAtEnds(name[first]))
        ++first;
    size_t last = name.size();
    while (last > first && TrimmedAtEnds(name[last - 1]))
        --last;
    name = name.substr(first, last - first);
    return name.empty() ? String(u"Untitled") : name;
}

TPdfPrinter::TPdfPrinter() : TPrinterDevice(u"PDF", u"kivpdf", u"FILE:") {}

// Rebuilds the set when the configured resolution has changed since the last call. The returned
// reference is to FCaps itself, so its contents change with such a rebuild.
const TPrinterCapabilities& TPdfPrinter::Capabilities() const
{
    int dpi = DpiX();
    if (FCaps.Papers.empty() || FCapsDpi != dpi) {
        FCaps = {};
        FCaps.Papers = StandardPapers();
        FCaps.Bins = {{DMBIN_AUTO, u"Automatic"}};
        FCaps.Resolutions = {{dpi, dpi}};
        FCaps.MaxCopies = MaxPrinterCopies;
        FCaps.Duplex = false;
        FCaps.Color = true;
        FCaps.Collate = true;
        FCapsDpi = dpi;
    }
    return FCaps;
}

int TPdfPrinter::DpiX() const
{
    int dpi = PrinterConfig().PdfDpi;
    // A configured value outside 1 to MaxPrinterDpi is replaced by 600.
    return dpi >= 1 && dpi <= MaxPrinterDpi ? dpi : 600;
}

int TPdfPrinter::DpiY() const { return DpiX(); }

String TPdfPrinter::BeginJob(const String& title)
{
    String folder = PrinterConfig().PdfFolder;
    if (folder.empty())
        folder = u".";
    if (folder.back() != u'/')
        folder += u'/';
    String base = PdfFileNameFromTitle(title);
    for (int n = 1; n < 10000; ++n) {
        String path = folder + base + (n == 1 ? String() : u" (" + IntToStr(n) + u")") + u".pdf";
        // Creating the file exclusively reserves the name against a second job.
        int fd = open(StringToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only the name is needed, so the descriptor is closed at once and the empty file stays as
        // the reservation.
        if (fd >= 0) {
            close(fd);
            return path;
        }
        // Only a taken name is worth another number; other errors, such as a missing folder, end
        // the search at once.
        if (errno != EEXIST)
            throw EPrinter(u"The PDF file " + path + u" cannot be created");
    }
    throw EPrinter(u"No free file name for " + base + u".pdf in " + folder);
}

void TPdfPrinter::EndJob(const TPrintJob& job)
{
    FLastJobPath = job.Path;
}

void TPdfPrinter::AbortJob(const TPrintJob& job)
{
    DeleteFile(job.Path);
}
