/*
 * Checks number options, keeps outputs off their inputs and moves finished results into place for
 * the command line tools. Temporary files and scratch folders are made in the target's own folder,
 * because rename cannot cross file systems and replaces an existing target in one step. Until that
 * rename the target is untouched, whatever fails before it.
 */
#include "tools/kivtool/KivToolFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output/KivPaper.h"
#include "output/KivSetup.h"
#include "platform/rtl/TempFile.h"

int KivToolInt(const char* Text, const char* Option, int Low, int High)
{
    // strtol sets errno on overflow but never clears it. An empty text leaves end at Text, and
    // "12x" leaves it at the x.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(Text, &end, 10);
    if (errno != 0 || end == Text || *end != '\0' || value < Low || value > High)
        throw EUsage(u"Invalid value \"" + Utf8ToString(Text) + u"\" for " + Utf8ToString(Option) + u" (" +
                     Utf8ToString(std::to_string(Low)) + u" to " + Utf8ToString(std::to_string(High)) + u")");
    return static_cast<int>(value);
}

void KivToolRaiseWrite(const std::filesystem::path& Target, int Error)
{
    throw EWriteError(u"Cannot write file \"" + Utf8ToString(Target.string()) + u"\". " +
                      Utf8ToString(std::strerror(Error)));
}

String KivToolTempBeside(const std::filesystem::path& Target)
{
    // Target must name its folder: a bare file name has an empty parent, which would turn into "/"
    // here.
    return CreateTempFile(u".kivtool", Utf8ToString(Target.parent_path().string() + "/"));
}

void KivToolMoveInto(const std::string& From, const std::filesystem::path& Target)
{
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // file mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(From.c_str(), 0666 & ~mask);
    if (std::rename(From.c_str(), Target.c_str()) != 0)
        KivToolRaiseWrite(Target, errno);
}

void KivToolRefuseInputAsOutput(const std::filesystem::path& Input, const std::filesystem::path& Output)
{
    // An output that does not exist yet makes equivalent report an error and answer false, which
    // lets it pass.
    std::error_code ignored;
    if (std::filesystem::equivalent(Input, Output, ignored))
        throw Exception(u"The output \"" + Utf8ToString(Output.string()) + u"\" is the input file; choose another");
}

void KivToolWriteBeside(const std::filesystem::path& Target, const std::function<void(const String& Temp)>& Write)
{
    const String temp = KivToolTempBeside(Target);
    try {
        Write(temp);
        KivToolMoveInto(StringToUtf8(temp), Target);
    } catch (...) {
        DeleteFile(temp);
        throw;
    }
}

TKivToolScratchFolder::TKivToolScratchFolder(const std::filesystem::path& Beside)
{
    // mkdtemp writes the chosen name over the X's in place, so FPath is taken from pattern
    // afterwards.
    std::string pattern = (Beside / ".kivtool-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        KivToolRaiseWrite(Beside, errno);
    FPath = pattern;
}

TKivToolScratchFolder::~TKivToolScratchFolder()
{
    // The error code form is used because an exception must not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

void KivToolPaperInches(const TKivPrinterSetup& Setup, double& Width, double& Height)
{
    Width = Setup.Width();
    Height = Setup.Length();
    if (Setup.PrintSet(kpsPaperLength) && Setup.PrintSet(kpsPaperWidth))
        return;
    double w = 0;
    double h = 0;
    KivPaperSizeInch(Setup.Orientation(), Setup.PaperSize(), w, h);
    // A paper number without a size keeps the recorded width and length set at the top.
    if (w > 0 && h > 0) {
        Width = w;
        Height = h;
    }
}

int KivToolReport(const std::exception& Error, int Status)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", Error.what());
    return Status;
}
