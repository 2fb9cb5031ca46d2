// The printer object: the list of printers and the one selected, its device
// names and device-mode block, its device context, and the print job drawn on
// it page by page through its canvas. Printer() is the application's one.
#pragma once

#include <memory>

#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/printers/GlobalMemory.h"
#include "platform/printers/PrinterDevice.h"
#include "platform/rtl/StringList.h"

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter;

// The printer object's canvas: it draws on the printer's device context,
// asking the printer for it when it has none.
class TPrinterCanvas : public TCanvas {
public:
    explicit TPrinterCanvas(TPrinter& printer) : FPrinter(printer) {}

protected:
    void CreateHandle() override;

private:
    TPrinter& FPrinter;
};

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The names of the printers; empty when there are none.
    TStrings& Printers();
    // The selected printer's position; the default printer until one is
    // chosen. EPrinter when there are no printers.
    int PrinterIndex();
    // -1 selects the default printer. A new printer starts from its default
    // device mode. EPrinter while printing or for an index out of range.
    void SetPrinterIndex(int value);
    // Re-reads the printer list (CUPS included).
    void Refresh();

    // The selected printer's names and its device-mode block, which stays the
    // printer object's own: callers lock it, change it in place and unlock it.
    void GetPrinter(String& device, String& driver, String& port, HGLOBAL& deviceMode);
    // Selects the printer named device; the printer object takes deviceMode
    // over (and frees its previous block), or makes a fresh default mode when
    // it is null. EPrinter for an unknown printer and while printing.
    void SetPrinter(const String& device, const String& driver, const String& port, HGLOBAL deviceMode);

    // The device context: while printing the job's, otherwise an information
    // context made on demand from the device mode, answering GetDeviceCaps
    // with the device mode's paper, orientation and resolution.
    HDC Handle();
    TCanvas* Canvas() { return FCanvas.get(); }

    // Opens the job and its first page.
    void BeginDoc();
    void NewPage();
    // Ends the last page and the job. Raises EPrinter when the job cannot be
    // completed or delivered; the printer object is idle again either way.
    void EndDoc();
    // Abandons the job; nothing of it is delivered.
    void Abort();
    bool Printing() const { return FJob != nullptr; }
    bool Aborted() const { return FAborted; }
    int PageNumber() const { return FPageNumber; }

    const String& Title() const { return FTitle; }
    void SetTitle(const String& value) { FTitle = value; }

    // Read from and written into the device-mode block; EPrinter while printing.
    int Copies();
    void SetCopies(int value);
    TPrinterOrientation Orientation();
    void SetOrientation(TPrinterOrientation value);
    // The printable area in device pixels.
    int PageWidth();
    int PageHeight();

    // The selected printer's registry entry; EPrinter when there is none.
    std::shared_ptr<TPrinterDevice> Device();

private:
    struct Job;
    void Sync();
    void Select(int index);
    void CheckPrinting(bool printing) const;
    HGLOBAL DeviceModeBlock();
    DEVMODEW CurrentMode();
    void FreeDeviceMode();
    void FreeInformationDC();
    TPrintJob FinishRecord(bool aborted);

    std::unique_ptr<TStringList> FPrinters;
    uint64_t FGeneration = 0;
    int FIndex = -1;  // -1: the default, not yet looked up
    std::shared_ptr<TPrinterDevice> FDevice;
    HGLOBAL FDeviceMode = nullptr;
    HDC FInfoDC = nullptr;
    DEVMODEW FInfoMode;
    std::unique_ptr<Job> FJob;
    bool FAborted = false;
    int FPageNumber = 0;
    String FTitle;
    std::unique_ptr<TPrinterCanvas> FCanvas;
};

// The application's printer object, made on first use.
TPrinter* Printer();
// Replaces it (the printer object passed is taken over); answers the previous
// one, which the caller then owns.
TPrinter* SetPrinter(TPrinter* printer);
