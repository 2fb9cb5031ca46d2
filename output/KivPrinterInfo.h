// The bridge to the printer driver: what the current printer can do (papers,
// bins, resolutions, copies, duplex) with its default settings, kept once per
// printer for the life of the program, and the fourteen device-mode settings
// read from and written into the printer object's device mode.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "output/KivSetupPrinter.h"
#include "output/KivSetupTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Geometry.h"
#include "platform/printers/GlobalMemory.h"
#include "platform/rtl/Strings.h"

struct TKivPaper {
    String PaperName;
    int16_t PaperNum = 0;
    TPoint PaperSize;  // width and height, tenths of a millimetre, as the driver reports them
};

struct TKivBinInfo {
    String binName;
    int16_t binNumber = 0;
};

struct TKivResolution {
    int32_t HorzRes = 0;  // dots per inch
    int32_t VertRes = 0;
};

enum TKivWinVersion { kwvWin31, kwvWin95, kwvWinNT };

// The device-mode values with a set flag each. Only set values are written to
// the driver; the others take the printer's cached defaults.
class TKivPrinterSettings : public TKivPrinterSettingsBase {
public:
    TKivPrinterSettings() = default;

    int Orientation() const { return GetPSProperty(kpsOrientation); }
    void SetOrientation(int Value) { SetPSProperty(kpsOrientation, Value); }
    int PaperSize() const { return GetPSProperty(kpsPaperSize); }
    void SetPaperSize(int Value) { SetPSProperty(kpsPaperSize, Value); }
    // Tenths of a millimetre.
    int PaperLength() const { return GetPSProperty(kpsPaperLength); }
    void SetPaperLength(int Value) { SetPSProperty(kpsPaperLength, Value); }
    int PaperWidth() const { return GetPSProperty(kpsPaperWidth); }
    void SetPaperWidth(int Value) { SetPSProperty(kpsPaperWidth, Value); }
    int Scale() const { return GetPSProperty(kpsScale); }
    void SetScale(int Value) { SetPSProperty(kpsScale, Value); }
    int Copies() const { return GetPSProperty(kpsCopies); }
    void SetCopies(int Value) { SetPSProperty(kpsCopies, Value); }
    int DefaultSource() const { return GetPSProperty(kpsDefaultSource); }
    void SetDefaultSource(int Value) { SetPSProperty(kpsDefaultSource, Value); }
    int PrintQuality() const { return GetPSProperty(kpsPrintQuality); }
    void SetPrintQuality(int Value) { SetPSProperty(kpsPrintQuality, Value); }
    int Color() const { return GetPSProperty(kpsColor); }
    void SetColor(int Value) { SetPSProperty(kpsColor, Value); }
    int Duplex() const { return GetPSProperty(kpsDuplex); }
    void SetDuplex(int Value) { SetPSProperty(kpsDuplex, Value); }
    int YResolution() const { return GetPSProperty(kpsYResolution); }
    void SetYResolution(int Value) { SetPSProperty(kpsYResolution, Value); }
    int TTOption() const { return GetPSProperty(kpsTTOption); }
    void SetTTOption(int Value) { SetPSProperty(kpsTTOption, Value); }
    int Collate() const { return GetPSProperty(kpsCollate); }
    void SetCollate(int Value) { SetPSProperty(kpsCollate, Value); }

    // Takes every field the driver reports (its bit set in dmFields) and the
    // paper's length and width; a user-defined paper turns CustomPaperSize on.
    void GetValues() override;
    // Writes the set values (or the printer's defaults) into the printer
    // object's device mode, looking papers and bins up on the printer, and
    // resets the job's device context while a job runs.
    void SetValues(bool Reset) override;
};

class TKivPrinterInfo {
public:
    // A copy of the current printer's cache entry (made on the printer's first
    // use); empty when no printer is installed. Raises when the driver fails
    // to answer while the entry is made.
    TKivPrinterInfo();
    virtual ~TKivPrinterInfo();
    TKivPrinterInfo(const TKivPrinterInfo&) = delete;
    TKivPrinterInfo& operator=(const TKivPrinterInfo&) = delete;

    // Lists, copies, duplex, printer name, TrueType value and default
    // settings; never the names, handles or device mode held.
    virtual void Assign(const TKivPrinterInfo& Source);

    // Asks the driver for the current printer's capabilities.
    void Update();

    const TKivPaper* GetPaperByNum(int Value) const;
    // Equal names, ASCII letters compared upper-cased.
    const TKivPaper* GetPaperByName(StringView FormName) const;
    // Every blank-separated word of FormName occurs in the paper's name.
    const TKivPaper* FindPaperByName(StringView FormName) const;
    // The last later entry at least as fine as wanted in both directions, else the first.
    const TKivResolution* GetResolution(int HorzRes, int VertRes) const;
    // The bin with that number, else one whose name matches the bin's standard name.
    const TKivBinInfo* FindBinByNum(int BinNum) const;
    const TKivBinInfo* FindBinByName(StringView BinName) const;

    static String GetPaperName(int Value);
    static String GetBinName(int BinNum);
    // The fuzzy match of a wanted name against a candidate.
    static bool CompareStrings(StringView Wanted, StringView Candidate);

    TKivPrinterSettings& PrinterSettings() { return *FPrinterSettings; }
    std::vector<TKivBinInfo>& BinList() { return FBinList; }
    const std::vector<TKivBinInfo>& BinList() const { return FBinList; }
    int Copies() const { return FCopies; }
    void SetCopies(int Value) { FCopies = Value; }
    bool Duplex() const { return FDuplex; }
    void SetDuplex(bool Value) { FDuplex = Value; }
    std::vector<TKivResolution>& Resolutions() { return FResolutions; }
    const std::vector<TKivResolution>& Resolutions() const { return FResolutions; }
    std::vector<TKivPaper>& PaperList() { return FPaperList; }
    const std::vector<TKivPaper>& PaperList() const { return FPaperList; }
    int TrueType() const { return FTrueType; }
    void SetTrueType(int Value) { FTrueType = Value; }
    const String& PrinterName() const { return FPrinterName; }

private:
    friend class TKivPrinterSettings;

    void FillFromCache();
    void GetPrinter(bool Reset);
    void GetDeviceMode(bool Reset);
    void ReleaseDeviceMode();
    bool PrinterChanged();
    const TKivBinInfo* GetBinByNum(int BinNum) const;
    void FillCopies();
    void FillBinList();
    void FillDuplex();
    void FillResolutions();
    void FillPapers();

    std::vector<TKivBinInfo> FBinList;
    int FCopies = 0;
    bool FDuplex = false;
    std::vector<TKivResolution> FResolutions;
    TPoint FMaxExtent;
    TPoint FMinExtent;
    std::vector<TKivPaper> FPaperList;
    String FPrinterName;
    int FTrueType = 0;
    std::array<char16_t, 256> Driver{};
    std::array<char16_t, 256> Device{};
    std::array<char16_t, 256> Port{};
    String sDriver;
    String sDevice;
    String sPort;
    HDC Handle = nullptr;
    HGLOBAL DevHandle = nullptr;
    DEVMODEW* DeviceMode = nullptr;
    std::unique_ptr<TKivPrinterSettings> FPrinterSettings;
};

// When a printer is installed and no job runs: the printer object goes back to
// the selected printer with a fresh default device mode from the driver.
void KivResetPrinter();
int KivGetPrinterCount();
// This platform prints with forms by name, as the NT line does.
TKivWinVersion KivWinVersion();

// Forgets every printer's cached capabilities and defaults (shut-down, and
// tests that change a printer's capabilities).
void KivClearPrinterInfoCache();

// The printer side of printer setups, over the printer object.
TKivSetupPrinter& KivDriverSetupPrinter();
