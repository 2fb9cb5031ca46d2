// The printer settings of one page in inches and driver codes, each with a
// changed flag; applied to the printer driver and stored in page files as the
// tagged printer-setup record (id 101).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "output/KivSetupPrinter.h"
#include "output/KivSetupTypes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

constexpr uint16_t KivPrinterSetupRecordId = 101;

class TKivPrinterSetup {
public:
    TKivPrinterSetup();
    virtual ~TKivPrinterSetup();
    TKivPrinterSetup(const TKivPrinterSetup&) = delete;
    TKivPrinterSetup& operator=(const TKivPrinterSetup&) = delete;

    // Copies the values, the form name, the changed flags and the driver
    // settings; the print areas stay. Nothing happens for another class.
    virtual void Assign(const TKivPrinterSetup* Source);

    int Orientation() const { return FOrientation; }
    int PaperSize() const { return FPaperSize; }
    double Length() const { return FLength; }
    double Width() const { return FWidth; }
    int Scale() const { return FScale; }
    int Copies() const { return FCopies; }
    int Source() const { return FSource; }
    int PrintQuality() const { return FPrintQuality; }
    int Color() const { return FColor; }
    int Duplex() const { return FDuplex; }
    int YResolution() const { return FYResolution; }
    int TTOption() const { return FTTOption; }
    bool CollatedCopies() const { return FCollatedCopies; }
    const String& FormName() const { return FFormName; }

    // Each setter changes the value, and sets its flag, only for a different value.
    void SetOrientation(int Value);
    void SetPaperSize(int Value);
    void SetLength(double Value);
    void SetWidth(double Value);
    void SetScale(int Value);
    void SetCopies(int Value);
    void SetSource(int Value);
    void SetPrintQuality(int Value);
    void SetColor(int Value);
    void SetDuplex(int Value);
    void SetYResolution(int Value);
    void SetTTOption(int Value);
    void SetCollatedCopies(bool Value);
    void SetFormName(const String& Value);

    bool PrintSet(TKivPrintSettings Index) const { return FPrintSet[Index]; }
    void ClearSettings();

    // Unprintable margins of the current printer, inches (filled by GetData).
    double LeftPrintArea() const { return FLeftPrintArea; }
    double TopPrintArea() const { return FTopPrintArea; }
    double RightPrintArea() const { return FRightPrintArea; }
    double BottomPrintArea() const { return FBottomPrintArea; }

    int PrinterCount() const;
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;

    // The fixed record of older page files: reading it marks every setting changed.
    void SetPrintInfo(const TKivFilePrinterInfo& pinfo);
    void GetPrintInfo(TKivFilePrinterInfo& pinfo) const;

    bool IsEqual(const TKivPrinterSetup* ps) const;
    // Only the settings that need a new printer setup in a running job.
    bool IsRunningEqual(const TKivPrinterSetup* ps) const;

    TKivPrinterSettingsBase& PrinterSettings() { return *FPrinterSettings; }
    void CopyToPrinterSettings();
    void CopyFromPrinterSettings();

    // Apply the changed settings to the current printer and read its values back.
    void SetData();
    void SetDataReset();
    void GetData();

    // Record 101: id, body length and the tagged settings.
    void WriteToStream(TStream& Stream) const;
    // Reads from just behind the record id; false for an empty body. The
    // stream is left at the body's end.
    bool ReadFromStream(TStream& Stream);
    // The same on a page file's record stream.
    void WriteToKivFile(TStream& RecordStream) const { WriteToStream(RecordStream); }
    bool ReadFromKivFile(TStream& RecordStream) { return ReadFromStream(RecordStream); }

private:
    void SetDataWithFlag(bool Reset);

    int FOrientation = 1;
    int FPaperSize = 1;
    double FLength = 11.0;
    double FWidth = 8.5;
    int FScale = 100;
    int FCopies = 1;
    int FSource = 1;
    int FPrintQuality = -4;
    int FColor = 2;
    int FDuplex = 1;
    int FYResolution = 0;
    int FTTOption = 2;
    bool FCollatedCopies = true;
    String FFormName;
    double FLeftPrintArea = 0;
    double FRightPrintArea = 0;
    double FTopPrintArea = 0;
    double FBottomPrintArea = 0;
    std::unique_ptr<TKivPrinterSettingsBase> FPrinterSettings;
    std::array<bool, KivPrintSettingsCount> FPrintSet{};
};
