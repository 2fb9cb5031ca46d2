/*
 * Implements the shared fixture and the helpers that inspect PDF files. The scratch folder exists
 * before SetUp points the configuration at it and outlasts the override, which TearDown releases.
 * The PDF helpers run command line tools and parse the text they print.
 */
#include "PrinterTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

TScratchFolder::TScratchFolder()
{
    std::string templ = (std::filesystem::temp_directory_path() / "kivprn.XXXXXX").string();
    // mkdtemp writes the final name over the six X characters, so it needs a writable buffer and
    // not a constant string.
    char* made = mkdtemp(templ.data());
    if (!made)
        throw std::runtime_error("no scratch folder");
    FPath = made;
}

TScratchFolder::~TScratchFolder()
{
    std::error_code ignored;
    // With an error code the removal reports failure instead of throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(FPath, ignored);
}

TPrinterConfig PrinterTest::BaseConfig() const
{
    TPrinterConfig config;
    config.CupsEnabled = false;
    config.PdfFolder = Folder.PathString();
    return config;
}

void PrinterTest::SetUp()
{
    Config = std::make_unique<TPrinterConfigOverride>(BaseConfig());
}

void PrinterTest::TearDown()
{
    PrinterRegistry().RemoveTestPrinters();
    Config.reset();
}

std::shared_ptr<TTestPrinter> PrinterTest::AddTestPrinter(const String& name)
{
    auto printer = std::make_shared<TTestPrinter>(name);
    // The registry and the test share the same object, so a test can still change its capabilities
    // after it is registered.
    PrinterRegistry().AddTestPrinter(printer);
    return printer;
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t n;
    // The size read is passed along, so output containing zero bytes is kept whole.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

bool HavePdfTools()
{
    return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0;
}

std::vector<std::pair<double, double>> PdfPageSizes(const std::string& path, int first, int last)
{
    std::vector<std::pair<double, double>> sizes;
    std::string out = RunCommand("pdfinfo -f " + std::to_string(first) + " -l " + std::to_string(last) + " '" +
                                 path + "' 2>/dev/null");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // "Page    2 size: 841.89 x 595.276 pts (A4)"
        auto at = line.find(" size: ");
        // The tool prints other lines as well; only those that start with "Page" and carry a size
        // are used.
        if (line.rfind("Page", 0) != 0 || at == std::string::npos)
            continue;
        double w = 0, h = 0;
        // " size: " is seven characters long, so scanning starts at the width. The sample line
        // yields 841.89 and 595.276.
        if (std::sscanf(line.c_str() + at + 7, "%lf x %lf", &w, &h) == 2)
            sizes.emplace_back(w, h);
    }
    return sizes;
}

std::string PdfText(const std::string& path, int page)
{
    // First and last page are the same, which limits the text to one page, and the dash sends it
    // to standard output.
    return RunCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + path +
                      "' - 2>/dev/null");
}

