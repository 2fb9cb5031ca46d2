// The printers the system knows: the PDF printer (unless switched off), the
// CUPS printers of the configured server and the test printers tests add.
// Names are unique; a CUPS queue whose name is taken is listed with " (CUPS)"
// after it. The default printer is the configured one, else the one the
// PRINTER variable names, else CUPS's default, else the PDF printer, else the
// first printer; none at all is a state the registry can be in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/printers/PrinterDevice.h"

class TPdfPrinter;

class TPrinterRegistry {
public:
    int Count();
    std::shared_ptr<TPrinterDevice> Device(int index);  // null for a bad index
    // Exact name first, then ignoring ASCII case; -1 when none.
    int IndexOf(StringView name);
    std::shared_ptr<TPrinterDevice> Find(StringView name);
    int DefaultIndex();  // -1 when there are no printers
    // Asks CUPS again and rebuilds the list.
    void Refresh();
    // Changes with every rebuild of the list.
    uint64_t Generation();

    // Raises EPrinter when the name is taken.
    void AddTestPrinter(std::shared_ptr<TPrinterDevice> printer);
    void RemoveTestPrinter(const TPrinterDevice* printer);
    void RemoveTestPrinters();

    TPdfPrinter& PdfPrinter();
    const String& CupsDefault();

    // Rebuilds from the configuration; with askCups the CUPS server is asked again.
    void Rebuild(bool askCups);

private:
    void Ensure();
    bool FBuilt = false;
    uint64_t FGeneration = 0;
    std::shared_ptr<TPdfPrinter> FPdf;
    std::vector<std::shared_ptr<TPrinterDevice>> FCups;
    String FCupsDefault;
    std::vector<std::shared_ptr<TPrinterDevice>> FTests;
    std::vector<std::shared_ptr<TPrinterDevice>> FDevices;
};

TPrinterRegistry& PrinterRegistry();
