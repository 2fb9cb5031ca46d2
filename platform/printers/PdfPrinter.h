// The "PDF" printer, always present: each job becomes one PDF file in the
// configured folder, named from the job title and made unique. Its device
// context prints the whole page (no unprintable margins) at the configured
// resolution.
#pragma once

#include "platform/printers/PrinterDevice.h"

class TPdfPrinter : public TPrinterDevice {
public:
    TPdfPrinter();

    const TPrinterCapabilities& Capabilities() const override;
    int DpiX() const override;
    int DpiY() const override;

    // Reserves "<folder>/<title>.pdf", or "<title> (2).pdf" and so on when
    // that file exists. Raises EPrinter when the folder cannot take it.
    String BeginJob(const String& title) override;
    void EndJob(const TPrintJob& job) override;
    void AbortJob(const TPrintJob& job) override;

    // The file of the last job that ended; empty before the first.
    const String& LastJobPath() const { return FLastJobPath; }

private:
    mutable TPrinterCapabilities FCaps;
    mutable int FCapsDpi = 0;
    String FLastJobPath;
};

// A job title made into a file name: no path separators, no control or
// reserved characters, no "..", no leading or trailing dots and blanks, at
// most 120 units; "Untitled" when nothing is left.
String PdfFileNameFromTitle(StringView title);
