// The settings of the printing layer: the default printer, where the PDF
// printer writes and at what resolution, and how CUPS is reached.
#pragma once

#include "platform/rtl/Strings.h"

struct TPrinterConfig {
    String DefaultPrinter;          // empty: the PRINTER variable, then CUPS, then the PDF printer
    String PdfFolder;               // empty: the current folder
    int PdfDpi = 600;
    bool PdfPrinterEnabled = true;  // off only to see a system without printers
    bool CupsEnabled = true;
    String CupsServer;              // host, host:port or socket path; empty: libcups's own setting
    int CupsTimeoutMs = 1500;       // a server slower than this is taken as absent
};

const TPrinterConfig& PrinterConfig();
// Rebuilds the printer list (CUPS is asked again).
void SetPrinterConfig(const TPrinterConfig& config);

// Puts a configuration in place for its lifetime and the previous one back.
class TPrinterConfigOverride {
public:
    explicit TPrinterConfigOverride(const TPrinterConfig& config);
    ~TPrinterConfigOverride();
    TPrinterConfigOverride(const TPrinterConfigOverride&) = delete;
    TPrinterConfigOverride& operator=(const TPrinterConfigOverride&) = delete;

private:
    TPrinterConfig FSaved;
};
