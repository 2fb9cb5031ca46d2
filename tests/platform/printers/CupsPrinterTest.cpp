/*
 * Tests the printer layer's CUPS side, once without a server and once against a private cupsd. The
 * helper class lays out a scratch folder, writes the server's configuration there, starts the
 * daemon as a child process and stops it on destruction. The second test follows a job the whole
 * way: the queue is found and chosen as default, its capabilities are read, a page is printed, and
 * the resulting PDF is read back from the queue's output file. Where the daemon is not installed
 * or does not come up, that test is skipped, not failed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "PrinterTestSupport.h"
#include "platform/printers/DeviceCapabilities.h"
#include "platform/printers/PrinterConsts.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Environment.h"

namespace {

const char* const CupsDaemon = "/usr/sbin/cupsd";

void WriteFile(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon can read it.
    std::ofstream(path) << text;
}

// A PostScript-free PDF queue: the PDF a job sends passes the filters as PDF
// and the file device writes it into out/.
const char* const QueuePpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KIVTEST.PPD"
*Manufacturer: "Test"
*Product: "(Test PDF)"
*ModelName: "Test PDF"
*ShortNickName: "Test PDF"
*NickName: "Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageSize Card/Index Card: "<</PageSize[288 432]/ImagingBBox null>>setpagedevice"
*PageSize Huge/Huge: "<</PageSize[99999 99999]/ImagingBBox null>>setpagedevice"
*PageSize Long/A form whose name runs on far beyond the sixty-four units a paper name may have: "<</PageSize[300 500]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*PageRegion Card/Index Card: "<</PageSize[288 432]/ImagingBBox null>>setpagedevice"
*PageRegion Huge/Huge: "<</PageSize[99999 99999]/ImagingBBox null>>setpagedevice"
*PageRegion Long/A form whose name runs on far beyond the sixty-four units a paper name may have: "<</PageSize[300 500]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/US Letter: "0 0 612 792"
*ImageableArea Card/Index Card: "0 0 288 432"
*ImageableArea Huge/Huge: "0 0 99999 99999"
*ImageableArea Long/Long: "0 0 300 500"
*DefaultPaperDimension: Letter
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension Card/Index Card: "288 432"
*PaperDimension Huge/Huge: "99999 99999"
*PaperDimension Long/Long: "300 500"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 20 AnySetup *Resolution
*DefaultResolution: 600dpi
*Resolution 300dpi/300 dpi: "<</HWResolution[300 300]>>setpagedevice"
*Resolution 600dpi/600 dpi: "<</HWResolution[600 600]>>setpagedevice"
*Resolution 99999dpi/Absurd: "<</HWResolution[99999 99999]>>setpagedevice"
*CloseUI: *Resolution
*OpenUI *Duplex/Two-Sided: PickOne
*OrderDependency: 30 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD";

// A CUPS server of its own in a scratch folder, listening only on a socket
// there, with one PDF queue "kivtest" as its default.
class TLocalCupsServer {
public:
    // Prepares the folder, starts the daemon and waits for its socket. On false, why holds the
    // reason for the skip message. Socket and Output are empty until this has run.
    bool Start(std::string& why)
    {
        if (access(CupsDaemon, X_OK) != 0) {
            why = "cupsd is not installed";
            return false;
        }
        const std::string& d = FFolder.Path();
        // The scheduler may run filters under another account, which must be able to pass through
        // this folder.
        chmod(d.c_str(), 0755);
        for (const char* sub : {"spool", "tmp", "cache", "state", "ppd", "out", "log"}) {
            std::string path = d + "/" + sub;
            mkdir(path.c_str(), 0755);
            // The mode given to mkdir is cut by the umask, so the shared folders get theirs by
            // chmod: writable by all accounts, with the sticky bit protecting each one's files.
            if (std::string(sub) == "tmp" || std::string(sub) == "out" || std::string(sub) == "spool")
                chmod(path.c_str(), 01777);
        }
        FSocket = d + "/cups.sock";
        FOutput = d + "/out/job.pdf";
        // The only Listen line names the socket, so no network port is opened. Requests need no
        // login, which lets the account running the test send jobs.
        WriteFile(d + "/cupsd.conf", "Listen " + FSocket +
                                         "\nLogLevel info\nBrowsing Off\nBrowseLocalProtocols none\n"
                                         "DefaultAuthType None\nWebInterface No\nDefaultShared No\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                         "    Allow all\n  </Limit>\n</Policy>\n");
        // State, spool and logs are moved into the scratch folder, while ServerBin and DataDir
        // still point at the installed filters and data. FileDevice Yes is required, because the
        // queue prints to a file: address.
        WriteFile(d + "/cups-files.conf", "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d +
                                              "/tmp\nCacheDir " + d + "/cache\nStateDir " + d +
                                              "/state\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                                              "/log/access_log\nPageLog " + d + "/log/page_log\nPrintcap " + d +
                                              "/printcap\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                              "FileDevice Yes\nSandboxing Relaxed\n");
        // Some entries exist for the limits checked later: Huge and 99999dpi are out of range,
        // Long has an overlong name, and Card at 288 by 432 points is 4 by 6 inches. The file name
        // must match the queue name.
        WriteFile(d + "/ppd/kivtest.ppd", QueuePpd);
        // DefaultPrinter, unlike Printer, makes this the server's default queue. With abort-job a
        // failing job is dropped instead of being held or retried.
        WriteFile(d + "/printers.conf", "<DefaultPrinter kivtest>\nInfo Test PDF queue\nDeviceURI file://" +
                                            FOutput +
                                            "\nState Idle\nStateTime 0\nAccepting Yes\nShared No\n"
                                            "JobSheets none none\nOpPolicy default\nErrorPolicy abort-job\n"
                                            "</DefaultPrinter>\n");
        // Built before the fork, so the child only has to use them.
        std::string conf = d + "/cupsd.conf";
        std::string files = d + "/cups-files.conf";
        std::string stdoutPath = d + "/log/stdout";
        FPid = fork();
        if (FPid == 0) {
            // Standard output and then standard error go to one file, so that messages from before
            // the error log exists can still be reported.
            FILE* out = freopen(stdoutPath.c_str(), "w", stdout);
            (void)out;
            dup2(fileno(stdout), 2);
            // With -f the daemon stays in the foreground, so FPid is the server itself and can be
            // signalled and waited for. The argument list is variadic and needs a null of pointer
            // type at its end.
            execl(CupsDaemon, CupsDaemon, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit leaves without running the destructors and exit
            // handlers the child inherited from the test program.
            _exit(127);
        }
        if (FPid < 0) {
            why = "cupsd could not be started";
            return false;
        }
        // Waiting for the socket is not a timing assertion: a server that
        // never listens only skips the test.
        for (int i = 0; i < 100; ++i) {
            // Up to 100 rounds with pauses of 100 ms, about ten seconds in all. The path must be a
            // socket, not merely exist.
            struct stat st {};
            if (stat(FSocket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
                return true;
            int status = 0;
            // WNOHANG gives 0 while the daemon runs. Its own id means that it has exited and been
            // reaped, so FPid is reset to keep the destructor from signalling an id that may since
            // belong to another process.
            if (waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        why = "cupsd did not start: " + RunCommand("tail -5 '" + d + "/log/error_log' '" + stdoutPath + "' 2>&1");
        return false;
    }

    // Waits for the daemon to end after asking it to stop. Members are destroyed after this body,
    // so the server is gone before its folder object is.
    ~TLocalCupsServer()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            int status = 0;
            waitpid(FPid, &status, 0);
        }
    }

    const std::string& Socket() const { return FSocket; }
    const std::string& Output() const { return FOutput; }

private:
    TScratchFolder FFolder;
    // Positive only while there is a child to stop; -1 before the start, after a failed fork and
    // after an early exit.
    pid_t FPid = -1;
    std::string FSocket;
    std::string FOutput;
};

}  // namespace

TEST(CupsPrinters, NoServerMeansNoCupsPrinters)
{
    TScratchFolder folder;
    TPrinterConfig config;
    config.PdfFolder = folder.PathString();
    // A path inside a fresh scratch folder, so no server can be listening there.
    config.CupsServer = S(folder.Path() + "/no-such.sock");
    TPrinterConfigOverride noServer(config);
    TPrinter printer;
    EXPECT_EQ(printer.Printers().Count(), 1);
    EXPECT_EQ(printer.Printers()[0], u"PDF");
    EXPECT_TRUE(PrinterRegistry().CupsDefault().empty());
}

TEST(CupsPrinters, AJobSentToALocalServerArrivesAsPdf)
{
    // Declared first and so destroyed last: the server outlives the printer and the configuration
    // that points to it.
    TLocalCupsServer server;
    std::string why;
    if (!server.Start(why))
        GTEST_SKIP() << "no local CUPS server: " << why;

    TScratchFolder folder;
    TPrinterConfig config;
    config.PdfFolder = folder.PathString();
    config.CupsServer = S(server.Socket());
    config.CupsTimeoutMs = 5000;
    TPrinterConfigOverride withCups(config);
    // Answers that no variable is set, whatever the machine has, so a PRINTER value there cannot
    // pick the printer.
    TEnvironmentOverride noVariable([](StringView) { return std::optional<String>(); });

    TPrinter printer;
    ASSERT_NE(printer.Printers().IndexOf(u"kivtest"), -1);
    // No setting and no PRINTER variable: the server's default comes before the PDF printer.
    EXPECT_EQ(printer.Printers()[printer.PrinterIndex()], u"kivtest");

    // The capabilities come from the queue's attributes.
    int count = DeviceCapabilitiesW(u"kivtest", u"", DC_PAPERS, nullptr, nullptr);
    // A null buffer asks for the count alone. The assertion also keeps a negative error result
    // from being cast to a huge vector size.
    ASSERT_GE(count, 3);
    std::vector<WORD> papers(static_cast<size_t>(count));
    DeviceCapabilitiesW(u"kivtest", u"", DC_PAPERS, papers.data(), nullptr);
    EXPECT_NE(std::find(papers.begin(), papers.end(), DMPAPER_A4), papers.end());
    EXPECT_NE(std::find(papers.begin(), papers.end(), DMPAPER_LETTER), papers.end());
    // The index card is none of the standard papers: a form of the printer's own.
    EXPECT_NE(std::find_if(papers.begin(), papers.end(), [](WORD p) { return p > DMPAPER_USER; }), papers.end());
    EXPECT_EQ(DeviceCapabilitiesW(u"kivtest", u"", DC_DUPLEX, nullptr, nullptr), 1);
    int resolutions = DeviceCapabilitiesW(u"kivtest", u"", DC_ENUMRESOLUTIONS, nullptr, nullptr);
    ASSERT_GE(resolutions, 1);
    // A resolution takes two values, horizontal and vertical, so two resolutions need room for
    // four.
    std::vector<LONG> pairs(static_cast<size_t>(2 * resolutions));
    DeviceCapabilitiesW(u"kivtest", u"", DC_ENUMRESOLUTIONS, pairs.data(), nullptr);
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), 600), pairs.end());
    // What is out of range is left out, names are held to their slots.
    for (const auto& paper : printer.Device()->Capabilities().Papers) {
        EXPECT_LE(paper.Size.x, MaxPaperTenthsMm);
        EXPECT_LE(paper.Name.size(), static_cast<size_t>(CCHPAPERNAME));
    }
    for (LONG dpi : pairs)
        EXPECT_LE(dpi, MaxPrinterDpi);
    // The queue's default paper is the fresh device mode's.
    EXPECT_EQ(printer.Device()->DefaultDevMode().dmPaperSize, DMPAPER_LETTER);

    printer.SetTitle(u"Through CUPS");
    printer.BeginDoc();
    printer.Canvas()->TextOut(300, 300, u"Sent through the spooler");
    printer.EndDoc();

    // The server prints in its own time; wait (without asserting on how long)
    // until the file device has written the whole document.
    std::string text;
    // Up to 200 rounds, about twenty seconds of pauses. The file can exist before it is complete,
    // so it is read again until the printed text turns up.
    for (int i = 0; i < 200 && text.find("Sent through the spooler") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::filesystem::exists(server.Output()))
            text = PdfText(server.Output(), 1);
    }
    EXPECT_NE(text.find("Sent through the spooler"), std::string::npos);
    // The first five bytes are the PDF signature, so the job arrived as PDF and was not converted
    // on the way.
    EXPECT_EQ(RunCommand("head -c 5 '" + server.Output() + "'"), "%PDF-");
}
