// kivrun's command line: the form, the report and database chosen, and the
// one destination with its own options, every path made absolute.
#pragma once

#include <filesystem>

#include "platform/rtl/Strings.h"

enum class TKivRunTarget { Pdf, Kiv, Rtf, Print, View };

struct TKivRunOptions {
    std::filesystem::path Form;
    String ReportName;           // empty: the form's only report
    std::filesystem::path Db;    // empty: the database the form names
    TKivRunTarget Target = TKivRunTarget::Kiv;
    std::filesystem::path Out;   // --pdf, --kiv and --rtf
    String PrinterName;          // --print; empty: the default printer
    int Copies = 0;              // --print; 0: as the report says
    std::filesystem::path Snapshot;  // --view; empty: the viewer on the display
    int Page = 1;                // --view
};

// The usage text kivrun prints for a command line that does not fit.
const char* KivRunUsage();

// Raises EUsage for a command line that does not fit.
TKivRunOptions KivRunParseOptions(int argc, char** argv);
