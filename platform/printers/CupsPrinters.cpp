/*
 * Lists the destinations of a CUPS server as printer objects and sends finished PDFs to them.
 * CupsEnumeratePrinters opens one connection, and ReadDestination turns the attributes of a queue
 * into a capability snapshot that a TCupsPrinter keeps. That connection closes before the caller
 * gets the printers, so EndJob connects again and looks the queue up by its own name. BeginJob
 * only makes a temporary file; EndJob sends and removes it, while AbortJob just removes it.
 */
#include "platform/printers/CupsPrinters.h"

#include <cups/cups.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/printers/PrinterConsts.h"
#include "platform/rtl/TempFile.h"

namespace {

// Strings from the server are bounded before they are converted; names are
// bounded again by the fixed arrays of the capability queries.
String FromServer(const char* text, size_t maxBytes = 255)
{
    if (!text)
        return {};
    // strnlen stops at maxBytes, so a text with no terminator in that range is not read any
    // further.
    size_t n = strnlen(text, maxBytes);
    return Utf8ToString(std::string_view(text, n));
}

// libcups takes a server name that starts with a slash as the path of a local socket, not as a
// host.
bool IsSocketPath(const std::string& server) { return !server.empty() && server.front() == '/'; }

// Timeout callback for httpSetTimeout. Returning 0 makes libcups abandon the request; 1 would make
// it wait for another period.
int GiveUp(http_t*, void*) { return 0; }

// A connection with a bounded connect and request time, or null.
http_t* Connect(const std::string& server, int timeoutMs)
{
    std::string host = server.empty() ? std::string(cupsServer()) : server;
    // The test is made on host, not server, because cupsServer() may itself name a socket path
    // when server is empty.
    if (IsSocketPath(host)) {
        struct stat st {};
        if (stat(host.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
            return nullptr;
    }
    int cancel = 0;
    http_t* http = httpConnect2(host.c_str(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                std::max(1, timeoutMs), &cancel);
    // httpConnect2 counts milliseconds but httpSetTimeout counts seconds, so 1500 becomes 1.5
    // here. A zero or negative timeout is raised to 1 ms in both places.
    if (http)
        httpSetTimeout(http, std::max(1, timeoutMs) / 1000.0, GiveUp, nullptr);
    return http;
}

// Owns the libcups objects of one call and releases them on every way out, exceptions included.
// Members start null and are filled step by step, so a call may stop after any of them.
struct Connection {
    http_t* Http = nullptr;
    cups_dest_t* Dests = nullptr;
    // Must stay the full length of Dests, since cupsFreeDests walks the array by this count.
    int DestCount = 0;
    cups_dinfo_t* Info = nullptr;
    ~Connection()
    {
        if (Info)
            cupsFreeDestInfo(Info);
        if (Dests)
            cupsFreeDests(DestCount, Dests);
        if (Http)
            httpClose(Http);
    }
};

// Maps a media-source keyword to a bin number. Several keywords share one number ("main" and
// "tray-1" both give DMBIN_UPPER), so the caller has to drop repeats. An unknown keyword takes
// nextUser and advances it: the first two unknown ones get DMBIN_USER and DMBIN_USER + 1.
int16_t BinNumber(const char* keyword, int& nextUser)
{
    struct Known {
        const char* Keyword;
        int16_t Number;
    };
    static const Known known[] = {
        {"auto", DMBIN_AUTO},         {"main", DMBIN_UPPER},           {"top", DMBIN_UPPER},
        {"tray-1", DMBIN_UPPER},      {"bottom", DMBIN_LOWER},         {"tray-2", DMBIN_LOWER},
        {"middle", DMBIN_MIDDLE},     {"manual", DMBIN_MANUAL},        {"envelope", DMBIN_ENVELOPE},
        {"large-capacity", DMBIN_LARGECAPACITY}, {"by-pass-tray", DMBIN_MANUAL},
    };
    for (const auto& k : known)
        if (std::strcmp(k.Keyword, keyword) == 0)
            return k.Number;
    return static_cast<int16_t>(nextUser++);
}

int ToDpi(int value, ipp_res_t units)
{
    if (units == IPP_RES_PER_CM)
        return static_cast<int>(std::lround(value * 2.54));
    return value;
}

// Converts a CUPS margin, so 635 (6.35 mm) gives 250, a quarter inch. Values outside the range
// become 0, which reads as no margin.
int MarginThousandthsInch(int hundredthsMm)
{
    // Anything beyond two inches is not a margin a printer really has.
    if (hundredthsMm <= 0 || hundredthsMm > 5080)
        return 0;
    return static_cast<int>(std::lround(hundredthsMm * 1000.0 / 2540.0));
}

// Builds one printer from what the server reports; http and dest are borrowed, while info is made
// and freed here. When info is null the whole query block is skipped and the fallbacks below
// supply papers, a bin and a resolution.
std::shared_ptr<TPrinterDevice> ReadDestination(http_t* http, cups_dest_t* dest, const std::string& server,
                                                int timeoutMs, const String& name)
{
    TPrinterCapabilities caps;
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    int defaultPaper = 0;
    int defaultBin = 0;
    GdiPrinterMargins margins;

    if (info) {
        // Papers: only sizes in range; a standard size keeps its number,
        // the printer's own forms are numbered from 257, each number once.
        int count = std::clamp(cupsGetDestMediaCount(http, dest, info, 0), 0, MaxPrinterPapers);
        int nextForm = DMPAPER_USER + 1;
        for (int i = 0; i < count; ++i) {
            cups_size_t size {};
            if (!cupsGetDestMediaByIndex(http, dest, info, i, 0, &size))
                continue;
            // CUPS sizes are in hundredths of a millimetre and papers in tenths: 21000 by 29700
            // becomes 2100 by 2970, which is A4.
            int w = size.width / 10;
            int l = size.length / 10;
            if (w < 1 || l < 1 || w > MaxPaperTenthsMm || l > MaxPaperTenthsMm)
                continue;
            TPrinterPaper paper;
            paper.Size = {w, l};
            const TPrinterPaper* standard = FindStandardPaperBySize(w, l);
            // The first size that matches a standard paper claims its number. The match allows
            // half a millimetre, so 2101 by 2968 is dropped as well once A4 is listed.
            if (standard && !caps.FindPaper(standard->Number)) {
                paper.Number = standard->Number;
                paper.Name = standard->Name;
            } else if (standard) {
                continue;  // a variant of a size already listed (borderless, another tray)
            } else {
                // Paper numbers are 16-bit, so forms past INT16_MAX are left out instead of
                // wrapping to a number already used.
                if (nextForm > INT16_MAX)
                    continue;
                paper.Number = static_cast<int16_t>(nextForm++);
                const char* label = cupsLocalizeDestMedia(http, dest, info, 0, &size);
                paper.Name = FromServer(label ? label : size.media);
            }
            // Catches a label that is present but empty; the raw media keyword then serves as the
            // name.
            if (paper.Name.empty())
                paper.Name = FromServer(size.media);
            paper.Name = paper.Name.substr(0, CCHPAPERNAME);
            caps.Papers.push_back(std::move(paper));
        }
        cups_size_t def {};
        // Only a default of a standard size sets defaultPaper. For a form of the printer's own it
        // stays 0, a number no listed paper has, and the check further down picks a paper.
        if (cupsGetDestMediaDefault(http, dest, info, 0, &def)) {
            if (const TPrinterPaper* p = FindStandardPaperBySize(def.width / 10, def.length / 10))
                defaultPaper = p->Number;
            margins.Left = MarginThousandthsInch(def.left);
            margins.Right = MarginThousandthsInch(def.right);
            margins.Top = MarginThousandthsInch(def.top);
            margins.Bottom = MarginThousandthsInch(def.bottom);
        }

        if (ipp_attribute_t* attr = cupsFindDestSupported(http, dest, info, "printer-resolution");
            attr && ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
            int n = std::min(ippGetCount(attr), MaxPrinterResolutions);
            for (int i = 0; i < n; ++i) {
                int y = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                int x = ToDpi(ippGetResolution(attr, i, &y, &units), units);
                y = ToDpi(y, units);
                // The order of the server is kept, and the first pair accepted becomes the
                // resolution that DpiX and DpiY report.
                if (x >= 1 && y >= 1 && x <= MaxPrinterDpi && y <= MaxPrinterDpi)
                    caps.Resolutions.push_back({x, y});
            }
        }

        // Only the upper end of the range counts, so 1 to 99 gives 99 unless MaxPrinterCopies is
        // lower. A value that is not a range means a single copy.
        if (ipp_attribute_t* attr = cupsFindDestSupported(http, dest, info, CUPS_COPIES);
            attr && ippGetValueTag(attr) == IPP_TAG_RANGE) {
            int upper = 1;
            ippGetRange(attr, 0, &upper);
            caps.MaxCopies = std::clamp(upper, 1, MaxPrinterCopies);
        } else {
            caps.MaxCopies = 1;
        }

        // The long-edge keyword alone decides the flag, and EndJob relies on it for both bindings.
        caps.Duplex = cupsCheckDestSupported(http, dest, info, CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT) != 0;
        caps.Color = cupsCheckDestSupported(http, dest, info, CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR) != 0;

        if (ipp_attribute_t* attr = cupsFindDestSupported(http, dest, info, "media-source");
            attr && (ippGetValueTag(attr) == IPP_TAG_KEYWORD || ippGetValueTag(attr) == IPP_TAG_NAME)) {
            int n = std::min(ippGetCount(attr), MaxPrinterBins);
            int nextUser = DMBIN_USER;
            for (int i = 0; i < n; ++i) {
                const char* keyword = ippGetString(attr, i, nullptr);
                if (!keyword || !*keyword)
                    continue;
                int16_t number = BinNumber(keyword, nextUser);
                // With "main" and "tray-1" both present, the second is skipped, so a bin number
                // identifies one entry.
                if (caps.FindBin(number))
                    continue;
                caps.Bins.push_back({number, FromServer(keyword).substr(0, CCHBINNAME)});
            }
        }
        cupsFreeDestInfo(info);
    }

    // Whatever the server left out or sent out of range, the printer's defaults stand in.
    if (caps.Papers.empty())
        for (int number : {DMPAPER_A4, DMPAPER_LETTER})
            caps.Papers.push_back(*FindStandardPaper(number));
    // These fallbacks keep Bins and Resolutions from being empty. The front() calls below and in
    // DpiX and DpiY have no check of their own and depend on that.
    if (caps.Bins.empty())
        caps.Bins.push_back({DMBIN_AUTO, u"Automatic"});
    if (caps.Resolutions.empty())
        caps.Resolutions.push_back({300, 300});
    // Also covers a default paper that the media list did not contain. Papers has at least one
    // entry by now, so front() is valid.
    if (!caps.FindPaper(defaultPaper))
        defaultPaper = caps.Papers.front().Number;
    defaultBin = caps.Bins.front().Number;

    // The printer outlives http and dest, so it receives copies of the queue name and server and
    // no pointer into either.
    return std::make_shared<TCupsPrinter>(name, std::string(dest->name), server, timeoutMs, std::move(caps), defaultPaper, defaultBin,
                                          margins);
}

}  // namespace

TCupsPrinter::TCupsPrinter(String name, std::string destName, std::string server, int timeoutMs, TPrinterCapabilities caps,
                           int defaultPaper, int defaultBin, GdiPrinterMargins margins)
    : TPrinterDevice(std::move(name), u"CUPS", u"CUPS:"),
      FDestName(std::move(destName)),
      FServer(std::move(server)),
      FTimeoutMs(timeoutMs),
      FCaps(std::move(caps)),
      FDefaultPaper(defaultPaper),
      FDefaultBin(defaultBin),
      FMargins(margins)
{
}

DEVMODEW TCupsPrinter::DefaultDevMode() const
{
    return MakeDevMode(FDefaultPaper, FDefaultBin);
}

int TCupsPrinter::DpiX() const { return FCaps.Resolutions.front().X; }
int TCupsPrinter::DpiY() const { return FCaps.Resolutions.front().Y; }

// Contacts no server. The title is not used for the file name; EndJob sends job.Title instead. A
// failure to create the file is rethrown as EPrinter, the type the other job errors here use.
String TCupsPrinter::BeginJob(const String& title)
{
    try {
        return CreateTempFile(u"KivPrint");
    } catch (const Exception& e) {
        throw EPrinter(u"The print job could not be started: " + e.Message());
    }
}

// BeginJob leaves nothing on the server, so dropping the file is all the cleanup a cancelled job
// needs.
void TCupsPrinter::AbortJob(const TPrintJob& job)
{
    DeleteFile(job.Path);
}

void TCupsPrinter::EndJob(const TPrintJob& job)
{
    // Declared before the first step that can throw, so the file goes on every way out. It holds a
    // reference to job.Path, not a copy.
    struct RemoveFile {
        const String& Path;
        ~RemoveFile() { DeleteFile(Path); }
    } removeFile{job.Path};

    std::string title = StringToUtf8(job.Title.substr(0, 255));
    Connection c;
    // A server may take its time over a large document; only one that stops
    // answering altogether ends the job.
    c.Http = Connect(FServer, std::max(FTimeoutMs, 30000));
    if (!c.Http)
        throw EPrinter(u"The printer " + Name() + u" does not answer");
    // The list is fetched again because the queue may have gone since it was enumerated. The
    // lookup uses FDestName, since the listed name may carry the " (CUPS)" suffix.
    c.DestCount = cupsGetDests2(c.Http, &c.Dests);
    cups_dest_t* dest = cupsGetDest(FDestName.c_str(), nullptr, c.DestCount, c.Dests);
    if (!dest)
        throw EPrinter(u"The printer " + Name() + u" is no longer there");
    c.Info = cupsCopyDestInfo(c.Http, dest);

    cups_option_t* options = nullptr;
    int optionCount = 0;
    const DEVMODEW& mode = job.DevMode;
    // cupsAddOption may move the array and returns the new count, so both must be carried from
    // call to call. A single copy adds no option.
    if (mode.dmCopies > 1)
        optionCount = cupsAddOption(CUPS_COPIES, std::to_string(mode.dmCopies).c_str(), optionCount, &options);
    // DMDUP_VERTICAL binds on the long edge and DMDUP_HORIZONTAL on the short one, which CUPS
    // calls two-sided portrait and landscape. Without FCaps.Duplex the request is ignored.
    if (FCaps.Duplex && mode.dmDuplex == DMDUP_VERTICAL)
        optionCount = cupsAddOption(CUPS_SIDES, CUPS_SIDES_TWO_SIDED_PORTRAIT, optionCount, &options);
    else if (FCaps.Duplex && mode.dmDuplex == DMDUP_HORIZONTAL)
        optionCount = cupsAddOption(CUPS_SIDES, CUPS_SIDES_TWO_SIDED_LANDSCAPE, optionCount, &options);
    if (mode.dmColor == DMCOLOR_MONOCHROME)
        optionCount = cupsAddOption(CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_MONOCHROME, optionCount, &options);

    int jobId = 0;
    ipp_status_t status = cupsCreateDestJob(c.Http, dest, c.Info, &jobId, title.c_str(), optionCount, options);
    // IPP success codes run up to OK_CONFLICTING, so a job is accepted even when the server
    // ignored or replaced some attribute.
    if (status > IPP_STATUS_OK_CONFLICTING) {
        // Connection does not own the options, so they are freed by hand before the throw.
        cupsFreeOptions(optionCount, options);
        throw EPrinter(u"The printer " + Name() + u" refused the job: " + FromServer(cupsLastErrorString()));
    }
    bool sent = false;
    // The final 1 marks this as the job's last document. HTTP_STATUS_CONTINUE means the server is
    // ready to receive the data.
    if (cupsStartDestDocument(c.Http, dest, c.Info, jobId, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) ==
        HTTP_STATUS_CONTINUE) {
        std::ifstream in(StringToUtf8(job.Path), std::ios::binary);
        char buffer[65536];
        sent = static_cast<bool>(in);
        while (sent && in) {
            in.read(buffer, sizeof buffer);
            // The last read usually comes up short and ends the stream, but gcount still tells
            // what arrived: 150000 bytes go out as 65536, 65536 and 18928.
            std::streamsize n = in.gcount();
            if (n > 0 && cupsWriteRequestData(c.Http, buffer, static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE)
                sent = false;
        }
        // The started request is finished even when writing failed, and the server can still turn
        // the document down at this point.
        if (cupsFinishDestDocument(c.Http, dest, c.Info) > IPP_STATUS_OK_CONFLICTING)
            sent = false;
    }
    cupsFreeOptions(optionCount, options);
    if (!sent)
        throw EPrinter(u"The printer " + Name() + u" refused the job: " + FromServer(cupsLastErrorString()));
}

TCupsDestinations CupsEnumeratePrinters(const String& server, int timeoutMs, const String& reservedName)
{
    TCupsDestinations result;
    std::string host = StringToUtf8(server);
    Connection c;
    c.Http = Connect(host, timeoutMs);
    if (!c.Http)
        return result;
    c.DestCount = std::max(0, cupsGetDests2(c.Http, &c.Dests));
    // The limit of 256 counts the entries looked at, skipped instances included. DestCount itself
    // is not reduced, because freeing the list needs it whole.
    for (int i = 0; i < c.DestCount && i < 256; ++i) {
        cups_dest_t* dest = &c.Dests[i];
        if (!dest->name || dest->instance)
            continue;  // instances are option sets of a queue that is listed already
        String name = FromServer(dest->name);
        if (name.empty())
            continue;
        // The rename comes before DefaultName is taken, so the default matches a listed name: with
        // "PDF" reserved, a default queue "PDF" appears as "PDF (CUPS)" in both. An empty
        // reservedName matches nothing, as empty names were skipped above.
        if (name == reservedName)
            name += u" (CUPS)";
        if (dest->is_default)
            result.DefaultName = name;
        result.Printers.push_back(ReadDestination(c.Http, dest, host, timeoutMs, name));
    }
    return result;
}
