// What a printer setup needs from the printer side: device-mode values with
// set flags, and the few questions it asks the current printer. The printer
// capability unit installs the real printer; until then no printer is installed.
#pragma once

#include <array>
#include <memory>

#include "output/KivSetupTypes.h"
#include "platform/rtl/Strings.h"

// The fourteen device-mode values with one set flag each. The driver bridge of
// the printer capability unit derives from it and reads and writes the driver;
// this base, used when no printer is installed, only holds the values.
class TKivPrinterSettingsBase {
public:
    TKivPrinterSettingsBase() = default;
    virtual ~TKivPrinterSettingsBase() = default;

    virtual void Assign(const TKivPrinterSettingsBase& Source);

    int GetPSProperty(TKivPrintSettings Index) const { return FPSProperties[Index]; }
    void SetPSProperty(TKivPrintSettings Index, int Value);
    bool IsSet(TKivPrintSettings Index) const { return FPrintSet[Index]; }

    const String& FormName() const { return FFormName; }
    void SetFormName(const String& Value);
    // No form name: the paper number alone chooses the paper.
    void ClearFormName();

    bool CustomPaperSize() const { return FCustomPaperSize; }
    void SetCustomPaperSize(bool Value) { FCustomPaperSize = Value; }

    // Reads the driver's current values, marking each one it reports as set.
    virtual void GetValues() {}
    // Writes the set values into the driver's device mode (Reset: after
    // resetting the printer to the driver's defaults).
    virtual void SetValues(bool Reset) {}

protected:
    std::array<int, KivPrintSettingsCount> FPSProperties{};  // index 13 unused: the name is in FFormName
    String FFormName;
    std::array<bool, KivPrintSettingsCount> FPrintSet{};
    int FPropCount = KivPrintSettingsCount;
    bool FCustomPaperSize = false;
};

// Printable area, physical size and resolution of the printer's device context, in device pixels.
struct TKivPrinterPageMetrics {
    int AreaLeft = 0;
    int AreaTop = 0;
    int AreaRight = 0;
    int AreaBottom = 0;
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int PixelsPerInchX = 0;
    int PixelsPerInchY = 0;
};

class TKivSetupPrinter {
public:
    virtual ~TKivSetupPrinter() = default;
    // Number of printers in the printer object's list.
    virtual int PrinterCount() = 0;
    // Whether the system names a default printer.
    virtual bool HasDefaultPrinter() = 0;
    virtual TKivPrinterPageMetrics PageMetrics() = 0;
    virtual std::unique_ptr<TKivPrinterSettingsBase> NewPrinterSettings() = 0;
};

// The installed printer side; never null. Without one installed it is the
// printer object itself, so a setup made at any time reaches the driver.
TKivSetupPrinter& KivSetupPrinter();
// Installs Printer (not owned); nullptr goes back to the printer object.
void KivSetSetupPrinter(TKivSetupPrinter* Printer);
// A printer side with no printer at all, for callers that must not touch one.
TKivSetupPrinter& KivNoSetupPrinter();
