// The page's print settings (paper, orientation, bin, duplex, copies, quality,
// margins, units, page range, destination, preview window) as the form stores
// them, and their hand-over to and from the printer setup of the output layer.
#pragma once

#include <memory>

#include "output/KivPrev.h"
#include "output/KivSetup.h"
#include "platform/classes/Component.h"
#include "platform/classes/Persistent.h"
#include "platform/classes/TypeInfo.h"
#include "platform/controls/Forms.h"
#include "report/VekUnits.h"

// Three of these enumerations share value names with the platform's printer
// orientation, form position and text alignment, so they are scoped; the
// others are plain like the rest of the library.
enum class TVekPaperOrientation : int { poPortrait, poLandscape, poUseCurrent };

enum TVekPaperSize : int {
    psLetter, psExecutive, psLegal, psA4, psCustom, psLetterSmall, psTabloid, psLedger, psStatement,
    psA3, psA4Small, psA5, psB4, psB5, psFolio, psQuarto, ps10x14, ps11x17, psNote, psEnv_9, psEnv_10,
    psEnv_11, psEnv_12, psEnv_14, psCSheet, psDSheet, psESheet, psUseCurrent, psENV_DL, psENV_C5,
    psENV_C3, psENV_C4, psENV_C6, psENV_C65, psENV_B4, psENV_B5, psENV_B6, psENV_ITALY, psENV_MONARCH,
    psENV_PERSONAL, psFANFOLD_US, psFANFOLD_STD_GERMAN, psFANFOLD_LGL_GERMAN, psISO_B4,
    psJAPANESE_POSTCARD, ps9X11, ps10X11, ps15X11, psENV_INVITE, psLETTER_EXTRA, psLEGAL_EXTRA,
    psTABLOID_EXTRA, psA4_EXTRA, psLETTER_TRANSVERSE, psA4_TRANSVERSE, psLETTER_EXTRA_TRANSVERSE,
    psA_PLUS, psB_PLUS, psLETTER_PLUS, psA4_PLUS, psA5_TRANSVERSE, psB5_TRANSVERSE, psA3_EXTRA,
    psA5_EXTRA, psB5_EXTRA, psA2, psA3_TRANSVERSE, psA3_EXTRA_TRANSVERSE, psDBL_JAPANESE_POSTCARD,
    psA6, psLETTER_ROTATED, psA3_ROTATED, psA4_ROTATED, psA5_ROTATED, psB4_JIS_ROTATED,
    psB5_JIS_ROTATED, psJAPANESE_POSTCARD_ROTATED, psDBL_JAPANESE_POSTCARD_ROTATED, psA6_ROTATED,
    psB6_JIS, psB6_JIS_ROTATED, ps12X11, psP16K, psP32K, psP32KBIG,
    psPENV_1, psPENV_2, psPENV_3, psPENV_4, psPENV_5, psPENV_6, psPENV_7, psPENV_8, psPENV_9, psPENV_10,
    psPENV_1_ROTATED, psPENV_2_ROTATED, psPENV_3_ROTATED, psPENV_4_ROTATED, psPENV_5_ROTATED,
    psPENV_6_ROTATED, psPENV_7_ROTATED, psPENV_8_ROTATED, psPENV_9_ROTATED, psPENV_10_ROTATED,
};
constexpr int VekPaperSizeCount = psPENV_10_ROTATED + 1;

enum TVekPaperSource : int {
    psUpper, psLower, psAuto, psManual, psEnvelope, psEnvelopeManual, psCassette, psMiddle,
    psSmallFmt, psLargeCapacity, psTractor, psLargeFmt, ppsUseCurrent, psOverride,
};
enum TVekPaperDuplex : int { pdSimplex, pdDuplexLongEdge, pdDuplexShortEdge, pdUseCurrent };
// 0 asks for the printer's own number of copies.
using TVekPaperCopies = uint16_t;
constexpr TVekPaperCopies VekMaxCopies = 9999;
enum TVekPrintQuality : int { pqHigh, pqMedium, pqLow, pqDraft, pqCustom, pqUseCurrent };
enum TVekTrueTypeOption : int { ttBitmap, ttDownLoad, ttSubDev, ttDownLoadOutline, ttUseCurrent };
enum TVekDestination : int { destPrinter, destScreen, destFile };
enum TVekPreviewStream : int { psFile, psMemory };
enum TVekModalPreview : int { mpModal, mpNonModal, mpDefault };
enum class TVekPreviewOwner : int { poFormOwned, poAppOwned, poDefault };
enum TVekFormStyle : int { pfsNormal, pfsMDIChild, pfsStayOnTop, pfsDefault };

// The value names as forms store them.
const TEnumInfo& VekPaperOrientationNames();
const TEnumInfo& VekPaperSizeNames();
const TEnumInfo& VekPaperSourceNames();
const TEnumInfo& VekPaperDuplexNames();
const TEnumInfo& VekPrintQualityNames();
const TEnumInfo& VekTrueTypeOptionNames();
const TEnumInfo& VekUnitsNames();
const TEnumInfo& VekDestinationNames();
const TEnumInfo& VekModalPreviewNames();
const TEnumInfo& VekPreviewOwnerNames();
const TEnumInfo& VekFormStyleNames();
const TEnumInfo& VekZoomNames();

// The driver's paper number of a size (psCustom: the user-defined paper 256;
// psUseCurrent and values outside the enumeration: 0), and the size of a
// paper number (psUseCurrent for a number without one).
int VekPaperCode(TVekPaperSize Size);
TVekPaperSize VekPaperSizeOfCode(int Code);

// The preview window's settings, used by the page when it opens the viewer.
class TVekPreviewSettings : public TPersistent {
public:
    KIV_CLASS_INFO

    TVekPreviewSettings();

    // Copies everything but the zoom.
    void Assign(TPersistent* Source) override;

    TVekModalPreview ModalPreview() const { return FModalPreview; }
    void SetModalPreview(TVekModalPreview Value) { FModalPreview = Value; }
    TVekPreviewOwner PreviewOwner() const { return FPreviewOwner; }
    void SetPreviewOwner(TVekPreviewOwner Value) { FPreviewOwner = Value; }
    TVekFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TVekFormStyle Value) { FFormStyle = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value) { FWindowState = Value; }
    TKivZoom Zoom() const { return FZoom; }
    void SetZoom(TKivZoom Value) { FZoom = Value; }

private:
    TVekModalPreview FModalPreview = mpDefault;
    TVekPreviewOwner FPreviewOwner = TVekPreviewOwner::poDefault;
    TVekFormStyle FFormStyle = pfsDefault;
    TWindowState FWindowState = wsMaximized;
    TKivZoom FZoom = kz100;
};

// What a page setup needs of the page that owns it; the group page
// implements it. The page's state decides whether a change converts lengths
// (not while the form is read) and whether it repaints (only while designing,
// not while loading).
class IVekSetupPage {
public:
    virtual TComponent* SetupPageComponent() = 0;
    // The design-time repaint after a change: the report's design buttons,
    // the page's band layout and paint, the rulers, every band.
    virtual void PageSetupChanged() = 0;

protected:
    ~IVekSetupPage() = default;
};

class TVekPageSetup : public TPersistent {
public:
    KIV_CLASS_INFO

    // Fills the printer setup from the current printer.
    explicit TVekPageSetup(IVekSetupPage* Page = nullptr);
    ~TVekPageSetup() override;
    TVekPageSetup(const TVekPageSetup&) = delete;
    TVekPageSetup& operator=(const TVekPageSetup&) = delete;

    // From another page setup: its printer setup first, then the settings a
    // run must restore (not SourceNum, TrueTypeOption, AdjustMargin,
    // TextDriverCompatibility), the preview settings and the page.
    void Assign(TPersistent* Source) override;

    // --- Published; all lengths are in Units -------------------------------
    TVekPaperOrientation Orientation() const { return FOrientation; }
    virtual void SetOrientation(TVekPaperOrientation Value);
    TVekPaperSize Size() const { return FSize; }
    virtual void SetSize(TVekPaperSize Value);
    TVekPaperSource Source() const { return FSource; }
    virtual void SetSource(TVekPaperSource Value);
    // The driver's bin number used by psOverride.
    int SourceNum() const { return FSourceNum; }
    void SetSourceNum(int Value) { FSourceNum = Value; }
    TVekPaperDuplex Duplex() const { return FDuplex; }
    virtual void SetDuplex(TVekPaperDuplex Value);
    TVekPaperCopies Copies() const { return FCopies; }
    // Raises EInvalidArgument outside 0 to VekMaxCopies.
    virtual void SetCopies(int Value);
    double Height() const { return FHeight; }
    virtual void SetHeight(double Value);
    double Width() const { return FWidth; }
    virtual void SetWidth(double Value);
    TVekPrintQuality PrintQuality() const { return FPrintQuality; }
    virtual void SetPrintQuality(TVekPrintQuality Value);
    TVekTrueTypeOption TrueTypeOption() const { return FTrueTypeOption; }
    virtual void SetTrueTypeOption(TVekTrueTypeOption Value);
    double LeftMargin() const { return FLeftMargin; }
    virtual void SetLeftMargin(double Value);
    double TopMargin() const { return FTopMargin; }
    virtual void SetTopMargin(double Value);
    double BottomMargin() const { return FBottomMargin; }
    virtual void SetBottomMargin(double Value);
    double RightMargin() const { return FRightMargin; }
    virtual void SetRightMargin(double Value);
    bool Color() const { return FColor; }
    virtual void SetColor(bool Value);
    TVekUnits Units() const { return FUnits; }
    // Converts every length (and PixelsPerUnit) into the new unit, except
    // while the page is read from its form or when there is no page.
    virtual void SetUnits(TVekUnits Value);
    // First and last page to print; 0: from the first, to the last.
    int RangeStart() const { return FRangeStart; }
    void SetRangeStart(int Value) { FRangeStart = Value; }
    int RangeEnd() const { return FRangeEnd; }
    void SetRangeEnd(int Value) { FRangeEnd = Value; }
    TVekDestination Destination() const { return FDestination; }
    void SetDestination(TVekDestination Value) { FDestination = Value; }
    // Raise the margins to the printer's printable area when its settings are read.
    bool AdjustMargin() const { return FAdjustMargin; }
    void SetAdjustMargin(bool Value) { FAdjustMargin = Value; }
    TVekPreviewSettings* PreviewSettings() const { return FPreviewSettings.get(); }
    // Handed to the memo layout of labels.
    bool TextDriverCompatibility() const { return FTextDriverCompatibility; }
    void SetTextDriverCompatibility(bool Value) { FTextDriverCompatibility = Value; }
    // Kept for the application; the system only lists it.
    bool DirectPrinter() const { return FDirectPrinter; }
    void SetDirectPrinter(bool Value) { FDirectPrinter = Value; }
    bool CollatedCopies() const { return FCollatedCopies; }
    void SetCollatedCopies(bool Value) { FCollatedCopies = Value; }
    const String& FormName() const { return FFormName; }
    void SetFormName(const String& Value) { FFormName = Value; }

    // --- Public ------------------------------------------------------------
    IVekSetupPage* Page() const { return FPage; }
    void SetPage(IVekSetupPage* Value) { FPage = Value; }
    TVekUnitMaster& UM() const { return *FUM; }
    // Pixels per one Units (the printer's dots per inch with inches).
    double PixelsPerUnit() const { return FPixelsPerUnit; }
    virtual void SetPixelsPerUnit(double Value);
    int PixelsPerInch() const { return GetPixelsPerInch(); }
    int GetPixelsPerInch() const;
    // The page less its margins.
    double PrintHeight() const { return GetPrintHeight(); }
    double PrintWidth() const { return GetPrintWidth(); }
    double GetPrintHeight() const;
    double GetPrintWidth() const;
    bool AnyPrinters() const { return GetAnyPrinters(); }
    bool GetAnyPrinters() const;
    // The printer's unprintable margins, in Units.
    double LeftPrint() const { return FLeftPrint; }
    void SetLeftPrint(double Value) { FLeftPrint = Value; }
    double TopPrint() const { return FTopPrint; }
    void SetTopPrint(double Value) { FTopPrint = Value; }
    double BottomPrint() const { return FBottomPrint; }
    void SetBottomPrint(double Value) { FBottomPrint = Value; }
    double RightPrint() const { return FRightPrint; }
    void SetRightPrint(double Value) { FRightPrint = Value; }
    TKivPrinterSetup* KivPrinterSetup() const { return FKivPrinterSetup.get(); }
    // Not stored; nothing in the system reads it.
    TVekPreviewStream PreviewStream() const { return FPreviewStream; }
    void SetPreviewStream(TVekPreviewStream Value) { FPreviewStream = Value; }

    // --- The printer -------------------------------------------------------
    // Sends the settings to the driver (only those not on their UseCurrent value).
    virtual void LoadSettings();
    // Reads the driver's settings and printable area back.
    virtual void CopySettings();
    // The own printer setup takes over ps, and the settings are read from it.
    void SetKivPrinterSetup(const TKivPrinterSetup* ps);
    // ps takes over the own printer setup.
    void GetKivPrinterSetup(TKivPrinterSetup* ps) const;
    // The settings into the printer setup in driver codes and inches, and back.
    void WriteToKPS();
    void ReadFromKPS();
    // Bin codes: psOverride stands for any bin without a name here (SourceNum).
    int SourceDtoW(TVekPaperSource Value) const;
    TVekPaperSource SourceWtoD(int Code);

    // Repaints the page and what depends on its size, while it is designed.
    void PageRefresh();

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    bool PageBeingRead() const;
    void TurnDimensions();

    IVekSetupPage* FPage = nullptr;
    TVekPaperOrientation FOrientation = TVekPaperOrientation::poUseCurrent;
    TVekPaperSize FSize = psUseCurrent;
    TVekPaperSource FSource = ppsUseCurrent;
    int FSourceNum = 0;
    TVekPaperDuplex FDuplex = pdUseCurrent;
    TVekPaperCopies FCopies = 1;
    double FHeight = 11.0;
    double FWidth = 8.5;
    double FPixelsPerUnit = 300.0;
    double FLeftMargin = 0.5;
    double FTopMargin = 0.5;
    double FBottomMargin = 0.5;
    double FRightMargin = 0.5;
    bool FColor = true;
    TVekUnits FUnits = unitInches;
    std::unique_ptr<TVekUnitMaster> FUM;
    int FRangeStart = 0;
    int FRangeEnd = 0;
    TVekDestination FDestination = destScreen;
    TVekPreviewStream FPreviewStream = psFile;
    TVekPrintQuality FPrintQuality = pqUseCurrent;
    TVekTrueTypeOption FTrueTypeOption = ttUseCurrent;
    double FLeftPrint = 0.0;
    double FTopPrint = 0.0;
    double FBottomPrint = 0.0;
    double FRightPrint = 0.0;
    bool FAdjustMargin = true;
    std::unique_ptr<TVekPreviewSettings> FPreviewSettings;
    std::unique_ptr<TKivPrinterSetup> FKivPrinterSetup;
    bool FTextDriverCompatibility = false;
    bool FDirectPrinter = false;
    bool FCollatedCopies = true;
    String FFormName;
};
