// Printers that tests set up: capability tables, resolution and margins of
// their own, an end of document that fails, capability queries that raise,
// and a record of every job (title, pages with the device mode each began
// with, ResetDCW calls and whether they came inside a page, aborts).
#pragma once

#include <set>

#include "platform/printers/PrinterDevice.h"

class TTestPrinter : public TPrinterDevice {
public:
    // Starts with the PDF printer's papers, one automatic bin, 300 dpi.
    explicit TTestPrinter(String name, String driver = u"kivtest", String port = u"TEST:");

    // Set these before the printer is used.
    TPrinterCapabilities Caps;
    int DefaultPaper = DMPAPER_A4;
    int ResolutionX = 300;
    int ResolutionY = 300;
    GdiPrinterMargins PrinterMargins;
    String FailEndDoc;                 // not empty: EndJob raises EPrinter with this text
    std::set<WORD> FailingQueries;     // these capability queries raise EPrinter
    bool KeepFiles = false;            // keep each job's PDF (its path is in the record)

    const TPrinterCapabilities& Capabilities() const override { return Caps; }
    void CheckQuery(WORD capability) const override;
    DEVMODEW DefaultDevMode() const override;
    int DpiX() const override { return ResolutionX; }
    int DpiY() const override { return ResolutionY; }
    GdiPrinterMargins Margins() const override { return PrinterMargins; }
    bool KeepsCallLog() const override { return true; }

    String BeginJob(const String& title) override;
    void EndJob(const TPrintJob& job) override;
    void AbortJob(const TPrintJob& job) override;

    // Every job that ended or was abandoned, in order.
    const std::vector<TPrintJob>& Jobs() const { return FJobs; }
    void ClearJobs() { FJobs.clear(); }

private:
    std::vector<TPrintJob> FJobs;
};
