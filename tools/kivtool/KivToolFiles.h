// What kivtool's commands share: option values checked as numbers, the usage
// error, and writing a result beside its target and moving it into place, so
// that a failed command leaves no file and an existing target whole.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/rtl/Exceptions.h"

class TKivPrinterSetup;

// A command line that does not fit the command; kivtool exits with 2.
class EUsage : public Exception {
public:
    using Exception::Exception;
};

// The whole of Text as a decimal number from Low to High; EUsage naming
// Option otherwise.
int KivToolInt(const char* Text, const char* Option, int Low, int High);

// EWriteError "Cannot write file ..." for Target with the system's reason.
[[noreturn]] void KivToolRaiseWrite(const std::filesystem::path& Target, int Error);

// A new empty temporary file in the folder of Target.
String KivToolTempBeside(const std::filesystem::path& Target);

// Gives a finished temporary file the mode a new file would have and moves
// it onto Target.
void KivToolMoveInto(const std::string& From, const std::filesystem::path& Target);

// Refuses an output that is the input file itself, also when one of them
// reaches it through a link: the command would replace what it reads.
void KivToolRefuseInputAsOutput(const std::filesystem::path& Input, const std::filesystem::path& Output);

// Has Write fill a new temporary file beside Target and moves it onto Target
// once Write has finished; when Write fails the temporary file goes and
// Target stays as it was.
void KivToolWriteBeside(const std::filesystem::path& Target, const std::function<void(const String& Temp)>& Write);

// A private folder beside a target, gone with everything in it at the end:
// where a printer that names its own files writes them before the one
// wanted is moved onto the target.
class TKivToolScratchFolder {
public:
    explicit TKivToolScratchFolder(const std::filesystem::path& Beside);
    ~TKivToolScratchFolder();
    TKivToolScratchFolder(const TKivToolScratchFolder&) = delete;
    TKivToolScratchFolder& operator=(const TKivToolScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

// The paper of a page in inches: its recorded width and length when the page
// records both, else the size of its paper number in its orientation.
void KivToolPaperInches(const TKivPrinterSetup& Setup, double& Width, double& Height);

// Reports the error on standard error after what was printed so far and
// answers Status.
int KivToolReport(const std::exception& Error, int Status);
