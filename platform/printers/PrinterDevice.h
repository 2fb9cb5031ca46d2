// One printer of the registry: its names, capabilities and default device
// mode, and the job protocol its back end answers (where a job's PDF is drawn,
// what happens to it when the job ends or is abandoned). The PDF printer, the
// CUPS printers and the test printers derive from it.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/printers/PrinterCapabilities.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

KIV_DECLARE_EXCEPTION(EPrinter, Exception);

// A page as it was printed: the device mode in force when it began.
struct TPrintedPage {
    DEVMODEW DevMode;
};

// A ResetDCW made on the job's device context.
struct TResetDCCall {
    int PagesBegun = 0;       // pages started before the call
    bool InsidePage = false;  // made between StartPage and EndPage: refused
    int Orientation = 0;
    int PaperSize = 0;
};

// What one job did, handed to the back end when the job ends or is abandoned.
struct TPrintJob {
    String Title;
    String Path;        // the PDF the job was drawn into
    DEVMODEW DevMode;   // the device mode the job began with
    std::vector<TPrintedPage> Pages;
    std::vector<TResetDCCall> ResetDCCalls;
    bool Aborted = false;
};

class TPrinterDevice {
public:
    TPrinterDevice(String name, String driver, String port);
    virtual ~TPrinterDevice() = default;
    TPrinterDevice(const TPrinterDevice&) = delete;
    TPrinterDevice& operator=(const TPrinterDevice&) = delete;

    const String& Name() const { return FName; }
    const String& Driver() const { return FDriver; }
    const String& Port() const { return FPort; }

    virtual const TPrinterCapabilities& Capabilities() const = 0;
    // Called before every capability query is answered; a back end that cannot
    // answer raises here.
    virtual void CheckQuery(WORD capability) const {}
    // The device mode a fresh selection of this printer starts from.
    virtual DEVMODEW DefaultDevMode() const;
    // The resolution a device mode without its own dots per inch prints at.
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    virtual GdiPrinterMargins Margins() const { return {}; }
    // Whether the job's device context keeps its call log, from which the job
    // record's pages and resets are read.
    virtual bool KeepsCallLog() const { return false; }

    // The file the job's PDF is drawn into; raises when none can be made.
    virtual String BeginJob(const String& title) = 0;
    // The job has ended and its PDF is complete; may raise (as a spooler can).
    virtual void EndJob(const TPrintJob& job) = 0;
    // The job was abandoned or failed; its file may be gone already.
    virtual void AbortJob(const TPrintJob& job) {}

protected:
    // A default device mode for the given paper and bin from the capabilities.
    DEVMODEW MakeDevMode(int paper, int bin) const;

private:
    String FName;
    String FDriver;
    String FPort;
};

// A device mode with only values the printer knows: every field of the block
// that is unset, unknown or out of range takes the printer's default, names
// are zero-terminated within their arrays. A block smaller than DEVMODEW gives
// the default mode.
DEVMODEW SanitizeDevMode(const TPrinterDevice& device, const void* block, size_t size);
// The device mode handed to the device-context layer: the paper's size is
// written out as a length and width too, so that a printer's own forms print
// in their sizes.
DEVMODEW DeviceDevMode(const TPrinterDevice& device, const DEVMODEW& sane);
// Copies text into a fixed array, at most count - 1 units and a zero.
void CopyBounded(WCHAR* dest, int count, StringView text);
// The text of a fixed array up to its first zero, never beyond count.
String ReadBounded(const WCHAR* source, int count);
