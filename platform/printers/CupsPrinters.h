// Printers of a CUPS server, reached through libcups: the destinations the
// server lists, their capabilities read from the destination's attributes, and
// jobs sent as the PDF the job drew. A server that does not answer quickly
// gives no printers; nothing here waits longer than the configured timeout.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/printers/PrinterDevice.h"

class TCupsPrinter : public TPrinterDevice {
public:
    // name is the name listed; destName the queue's own name on the server.
    TCupsPrinter(String name, std::string destName, std::string server, int timeoutMs, TPrinterCapabilities caps, int defaultPaper,
                 int defaultBin, GdiPrinterMargins margins);

    const TPrinterCapabilities& Capabilities() const override { return FCaps; }
    DEVMODEW DefaultDevMode() const override;
    int DpiX() const override;
    int DpiY() const override;
    GdiPrinterMargins Margins() const override { return FMargins; }

    String BeginJob(const String& title) override;
    // Sends the job's PDF to the destination; raises EPrinter when the server
    // refuses it. The PDF is removed either way.
    void EndJob(const TPrintJob& job) override;
    void AbortJob(const TPrintJob& job) override;

private:
    std::string FDestName;
    std::string FServer;
    int FTimeoutMs;
    TPrinterCapabilities FCaps;
    int FDefaultPaper;
    int FDefaultBin;
    GdiPrinterMargins FMargins;
};

struct TCupsDestinations {
    std::vector<std::shared_ptr<TPrinterDevice>> Printers;
    String DefaultName;  // the listed name of the server's default destination, empty when none
};

// Asks the server (empty: the one libcups is configured for) for its
// destinations. No answer within timeoutMs means no printers. A queue named
// reservedName is listed as "<name> (CUPS)".
TCupsDestinations CupsEnumeratePrinters(const String& server, int timeoutMs, const String& reservedName = {});
