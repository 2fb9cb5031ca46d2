// Small helpers the report test programs share: a scratch folder for the
// files a run writes, with the printers set to PDFs written into it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/printers/PrinterConfig.h"
#include "platform/rtl/Strings.h"

namespace reporttest {

// A fresh folder under the temporary directory, named from prefix; empty when
// it cannot be made.
inline std::string MakeScratchFolder(const std::string& prefix)
{
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    return mkdtemp(templ.data()) ? templ : std::string();
}

// The printers without CUPS, the PDF printer the default, its files written
// into folder; the old configuration comes back when the override is freed.
inline std::unique_ptr<TPrinterConfigOverride> PdfPrintersInto(const std::string& folder)
{
    TPrinterConfig config;
    config.CupsEnabled = false;
    config.DefaultPrinter = u"PDF";
    config.PdfFolder = Utf8ToString(folder);
    return std::make_unique<TPrinterConfigOverride>(config);
}

// Removes a scratch folder and all in it; a folder already gone is no fault.
inline void RemoveScratchFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace reporttest
