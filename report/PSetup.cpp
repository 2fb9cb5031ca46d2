/*
 * Keeps the page settings of a report and carries them between the published properties, the page
 * they are attached to and the printer's device-mode values. Most setters store a value and let
 * PageRefresh tell a page that is open in the designer; those for size, orientation and units also
 * recompute lengths, which are held in FUnits. WriteToKPS and ReadFromKPS translate between these
 * fields and the printer setup object, which LoadSettings then sends on and CopySettings refreshes
 * beforehand. The tables at the top link enumeration ordinals to driver codes, so their order must
 * follow the enumerations.
 */
#include "report/PSetup.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"

namespace {

constexpr TVekPaperOrientation poPortrait = TVekPaperOrientation::poPortrait;
constexpr TVekPaperOrientation poLandscape = TVekPaperOrientation::poLandscape;
constexpr TVekPaperOrientation poUseCurrent = TVekPaperOrientation::poUseCurrent;

// Device-mode codes of the printing interface.
constexpr int OrientPortrait = 1;
constexpr int OrientLandscape = 2;
constexpr int ColorMonochrome = 1;
constexpr int ColorColor = 2;
// Also what SourceDtoW falls back on when a source names no bin.
constexpr int BinAuto = 7;
// Sent for psCustom, the one size for which WriteToKPS passes length and width even when there are
// printers.
constexpr int PaperUser = 256;

// An entry's position is the ordinal of its size: VekPaperCode indexes by it and
// VekPaperSizeOfCode casts a position back to a size. Moving an entry would therefore give sizes
// the wrong name and code.
struct TPaperEntry {
    const char16_t* Name;
    int Code;
};

// By ordinal; every size is the driver's paper of the same name.
constexpr std::array<TPaperEntry, VekPaperSizeCount> PaperTable{{
    {u"psLetter", 1}, {u"psExecutive", 7}, {u"psLegal", 5}, {u"psA4", 9}, {u"psCustom", PaperUser},
    {u"psLetterSmall", 2}, {u"psTabloid", 3}, {u"psLedger", 4}, {u"psStatement", 6}, {u"psA3", 8},
    {u"psA4Small", 10}, {u"psA5", 11}, {u"psB4", 12}, {u"psB5", 13}, {u"psFolio", 14}, {u"psQuarto", 15},
    {u"ps10x14", 16}, {u"ps11x17", 17}, {u"psNote", 18}, {u"psEnv_9", 19}, {u"psEnv_10", 20},
    {u"psEnv_11", 21}, {u"psEnv_12", 22}, {u"psEnv_14", 23}, {u"psCSheet", 24}, {u"psDSheet", 25},
    {u"psESheet", 26}, {u"psUseCurrent", 0}, {u"psENV_DL", 27}, {u"psENV_C5", 28}, {u"psENV_C3", 29},
    {u"psENV_C4", 30}, {u"psENV_C6", 31}, {u"psENV_C65", 32}, {u"psENV_B4", 33}, {u"psENV_B5", 34},
    {u"psENV_B6", 35}, {u"psENV_ITALY", 36}, {u"psENV_MONARCH", 37}, {u"psENV_PERSONAL", 38},
    {u"psFANFOLD_US", 39}, {u"psFANFOLD_STD_GERMAN", 40}, {u"psFANFOLD_LGL_GERMAN", 41},
    {u"psISO_B4", 42}, {u"psJAPANESE_POSTCARD", 43}, {u"ps9X11", 44}, {u"ps10X11", 45},
    {u"ps15X11", 46}, {u"psENV_INVITE", 47}, {u"psLETTER_EXTRA", 50}, {u"psLEGAL_EXTRA", 51},
    {u"psTABLOID_EXTRA", 52}, {u"psA4_EXTRA", 53}, {u"psLETTER_TRANSVERSE", 54},
    {u"psA4_TRANSVERSE", 55}, {u"psLETTER_EXTRA_TRANSVERSE", 56}, {u"psA_PLUS", 57}, {u"psB_PLUS", 58},
    {u"psLETTER_PLUS", 59}, {u"psA4_PLUS", 60}, {u"psA5_TRANSVERSE", 61}, {u"psB5_TRANSVERSE", 62},
    {u"psA3_EXTRA", 63}, {u"psA5_EXTRA", 64}, {u"psB5_EXTRA", 65}, {u"psA2", 66},
    {u"psA3_TRANSVERSE", 67}, {u"psA3_EXTRA_TRANSVERSE", 68}, {u"psDBL_JAPANESE_POSTCARD", 69},
    {u"psA6", 70}, {u"psLETTER_ROTATED", 75}, {u"psA3_ROTATED", 76}, {u"psA4_ROTATED", 77},
    {u"psA5_ROTATED", 78}, {u"psB4_JIS_ROTATED", 79}, {u"psB5_JIS_ROTATED", 80},
    {u"psJAPANESE_POSTCARD_ROTATED", 81}, {u"psDBL_JAPANESE_POSTCARD_ROTATED", 82},
    {u"psA6_ROTATED", 83}, {u"psB6_JIS", 88}, {u"psB6_JIS_ROTATED", 89}, {u"ps12X11", 90},
    {u"psP16K", 93}, {u"psP32K", 94}, {u"psP32KBIG", 95},
    {u"psPENV_1", 96}, {u"psPENV_2", 97}, {u"psPENV_3", 98}, {u"psPENV_4", 99}, {u"psPENV_5", 100},
    {u"psPENV_6", 101}, {u"psPENV_7", 102}, {u"psPENV_8", 103}, {u"psPENV_9", 104}, {u"psPENV_10", 105},
    {u"psPENV_1_ROTATED", 109}, {u"psPENV_2_ROTATED", 110}, {u"psPENV_3_ROTATED", 111},
    {u"psPENV_4_ROTATED", 112}, {u"psPENV_5_ROTATED", 113}, {u"psPENV_6_ROTATED", 114},
    {u"psPENV_7_ROTATED", 115}, {u"psPENV_8_ROTATED", 116}, {u"psPENV_9_ROTATED", 117},
    {u"psPENV_10_ROTATED", 118},
}};

// Bin codes by source ordinal; the last two are decided by the code.
constexpr std::array<int, ppsUseCurrent> BinTable{1, 2, 7, 4, 5, 6, 14, 3, 9, 11, 8, 10};

// Width and Height are in inches unless Millimetres is set; SetSize converts them to the units of
// the page.
struct TPaperDimensions {
    TVekPaperSize Size;
    double Width;
    double Height;
    bool Millimetres;
};

// Portrait width by height of the sizes whose dimensions the setup knows itself.
constexpr TPaperDimensions DimensionTable[] = {
    {psLetter, 8.5, 11, false},   {psLetterSmall, 8.5, 11, false}, {psNote, 8.5, 11, false},
    {psExecutive, 7.25, 10.5, false}, {psLegal, 8.5, 14, false},   {psA4, 210, 297, true},
    {psA4Small, 210, 297, true},  {psTabloid, 11, 17, false},      {ps11x17, 11, 17, false},
    {psLedger, 17, 11, false},    {psStatement, 5.5, 8.5, false},  {psA3, 297, 420, true},
    {psA5, 148, 210, true},       {psB4, 250, 354, true},          {psB5, 182, 257, true},
    {psFolio, 8.5, 13, false},    {psQuarto, 215, 275, true},      {ps10x14, 10, 14, false},
    {psEnv_9, 3.875, 8.875, false}, {psEnv_10, 4.125, 9.5, false}, {psEnv_11, 4.5, 10.375, false},
    {psEnv_12, 4.5, 11, false},   {psEnv_14, 5, 11.5, false},      {psCSheet, 17, 22, false},
    {psDSheet, 22, 34, false},    {psESheet, 34, 44, false},
};

// Returns null for a size without an entry, such as psCustom or psUseCurrent, and SetSize then
// leaves the current dimensions alone.
const TPaperDimensions* FindDimensions(TVekPaperSize Size) {
    for (const TPaperDimensions& d : DimensionTable)
        if (d.Size == Size) return &d;
    return nullptr;
}

// The names are taken from PaperTable itself, so a size's name and its driver code cannot drift
// apart.
TEnumInfo MakePaperSizeNames() {
    TEnumInfo info{u"TVekPaperSize", {}};
    for (const TPaperEntry& e : PaperTable) info.Names.emplace_back(e.Name);
    return info;
}

bool IsLandscape(TVekPaperOrientation o) { return o == poLandscape; }

// Valid up to pqCustom. pqUseCurrent comes after it and would turn into 1, which is why WriteToKPS
// leaves that value out before calling.
int PrintQualityCode(TVekPrintQuality q) { return static_cast<int>(q) - 4; }  // pqHigh -4 ... pqCustom 0

TVekPrintQuality PrintQualityOfCode(int code) {
    // The reverse of PrintQualityCode: -3 gives ordinal 1, pqMedium. Zero, and positive codes, by
    // which a driver states dots per inch, become pqCustom.
    return code >= -4 && code <= -1 ? static_cast<TVekPrintQuality>(code + 4) : pqCustom;
}

// Undoes the "ordinal plus one" of WriteToKPS: 1 is ttBitmap, 2 ttDownLoad, 3 ttSubDev and 4
// ttDownLoadOutline. An unknown code is read as ttDownLoad.
TVekTrueTypeOption TrueTypeOfCode(int code) {
    switch (code) {
    case 1: return ttBitmap;
    case 3: return ttSubDev;
    case 4: return ttDownLoadOutline;
    default: return ttDownLoad;
    }
}

// Here too the code is the ordinal plus one; 1 and any unknown code are read as single-sided.
TVekPaperDuplex DuplexOfCode(int code) {
    switch (code) {
    case 2: return pdDuplexLongEdge;
    case 3: return pdDuplexShortEdge;
    default: return pdSimplex;
    }
}

const TEnumInfo& PreviewWindowStateNames() {
    static const TEnumInfo info{u"TWindowState", {u"wsNormal", u"wsMinimized", u"wsMaximized"}};
    return info;
}

// Stores the value and reports whether it differed, so that a setter refreshes the page only after
// a real change. Doubles are compared exactly, so even a tiny difference counts as one.
template <typename T>
bool Change(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

// --- Names and codes -----------------------------------------------------------

const TEnumInfo& VekPaperOrientationNames() {
    // Built at the first call and kept for the rest of the run, so a caller may hold on to the
    // reference. The names stand in ordinal order, as in the other name tables below.
    static const TEnumInfo info{u"TVekPaperOrientation", {u"poPortrait", u"poLandscape", u"poUseCurrent"}};
    return info;
}

const TEnumInfo& VekPaperSizeNames() {
    static const TEnumInfo info = MakePaperSizeNames();
    return info;
}

const TEnumInfo& VekPaperSourceNames() {
    // The first twelve names run parallel to BinTable, which ends just before ppsUseCurrent; a new
    // source has to be added to both at the same place.
    static const TEnumInfo info{u"TVekPaperSource",
                                {u"psUpper", u"psLower", u"psAuto", u"psManual", u"psEnvelope", u"psEnvelopeManual",
                                 u"psCassette", u"psMiddle", u"psSmallFmt", u"psLargeCapacity", u"psTractor",
                                 u"psLargeFmt", u"ppsUseCurrent", u"psOverride"}};
    return info;
}

const TEnumInfo& VekPaperDuplexNames() {
    static const TEnumInfo info{u"TVekPaperDuplex",
                                {u"pdSimplex", u"pdDuplexLongEdge", u"pdDuplexShortEdge", u"pdUseCurrent"}};
    return info;
}

const TEnumInfo& VekPrintQualityNames() {
    static const TEnumInfo info{u"TVekPrintQuality",
                                {u"pqHigh", u"pqMedium", u"pqLow", u"pqDraft", u"pqCustom", u"pqUseCurrent"}};
    return info;
}

const TEnumInfo& VekTrueTypeOptionNames() {
    static const TEnumInfo info{u"TVekTrueTypeOption",
                                {u"ttBitmap", u"ttDownLoad", u"ttSubDev", u"ttDownLoadOutline", u"ttUseCurrent"}};
    return info;
}

const TEnumInfo& VekUnitsNames() {
    static const TEnumInfo info{u"TVekUnits", {u"unitInches", u"unitMiliMeters", u"unitCentiMeters"}};
    return info;
}

const TEnumInfo& VekDestinationNames() {
    static const TEnumInfo info{u"TVekDestination", {u"destPrinter", u"destScreen", u"destFile"}};
    return info;
}

const TEnumInfo& VekModalPreviewNames() {
    static const TEnumInfo info{u"TVekModalPreview", {u"mpModal", u"mpNonModal", u"mpDefault"}};
    return info;
}

const TEnumInfo& VekPreviewOwnerNames() {
    static const TEnumInfo info{u"TVekPreviewOwner", {u"poFormOwned", u"poAppOwned", u"poDefault"}};
    return info;
}

const TEnumInfo& VekFormStyleNames() {
    static const TEnumInfo info{u"TVekFormStyle", {u"pfsNormal", u"pfsMDIChild", u"pfsStayOnTop", u"pfsDefault"}};
    return info;
}

const TEnumInfo& VekZoomNames() {
    static const TEnumInfo info{u"TKivZoom", {u"kz200", u"kz150", u"kz100", u"kz75", u"kz50", u"kz25", u"kz10",
                                              u"kzWidth", u"kzHeight", u"kzPage"}};
    return info;
}

int VekPaperCode(TVekPaperSize Size) {
    const int i = static_cast<int>(Size);
    // An ordinal outside the table gives 0, the same code as psUseCurrent.
    return i >= 0 && i < VekPaperSizeCount ? PaperTable[static_cast<size_t>(i)].Code : 0;
}

TVekPaperSize VekPaperSizeOfCode(int Code) {
    // Codes without an entry, such as 48, end up as psUseCurrent too. ReadFromKPS takes that
    // answer as "not known" and keeps the size it has.
    if (Code <= 0) return psUseCurrent;
    for (size_t i = 0; i < PaperTable.size(); ++i)
        if (PaperTable[i].Code == Code) return static_cast<TVekPaperSize>(i);
    return psUseCurrent;
}

// --- TVekPreviewSettings -------------------------------------------------------

TClass TVekPreviewSettings::StaticClass() {
    return DefineClass<TVekPreviewSettings, TPersistent>(
        u"TVekPreviewSettings", [](TPropertyBuilder<TVekPreviewSettings>& p) {
            p.Enum(u"ModalPreview", &TVekPreviewSettings::FModalPreview, VekModalPreviewNames()).Default(mpDefault);
            p.Enum(u"PreviewOwner", &TVekPreviewSettings::FPreviewOwner, VekPreviewOwnerNames())
                .Default(TVekPreviewOwner::poDefault);
            p.Enum(u"FormStyle", &TVekPreviewSettings::FFormStyle, VekFormStyleNames()).Default(pfsDefault);
            p.Enum(u"WindowState", &TVekPreviewSettings::FWindowState, PreviewWindowStateNames()).Default(wsMaximized);
            p.Enum(u"Zoom", &TVekPreviewSettings::FZoom, VekZoomNames()).Default(kz100);
        });
}

TVekPreviewSettings::TVekPreviewSettings() = default;

void TVekPreviewSettings::Assign(TPersistent* Source) {
    // Another TVekPreviewSettings is copied field by field; a source of a different class, or
    // null, goes to the base class.
    if (auto* s = dynamic_cast<TVekPreviewSettings*>(Source)) {
        FModalPreview = s->FModalPreview;
        FPreviewOwner = s->FPreviewOwner;
        FFormStyle = s->FFormStyle;
        FWindowState = s->FWindowState;
        return;
    }
    TPersistent::Assign(Source);
}

// --- TVekPageSetup: construction and streaming --------------------------------

TClass TVekPageSetup::StaticClass() {
    return DefineClass<TVekPageSetup, TPersistent>(u"TVekPageSetup", [](TPropertyBuilder<TVekPageSetup>& p) {
        using T = TVekPageSetup;
        p.Enum(u"Orientation", &T::Orientation, &T::SetOrientation, VekPaperOrientationNames()).Default(poUseCurrent);
        p.Enum(u"Size", &T::Size, &T::SetSize, VekPaperSizeNames()).Default(psUseCurrent);
        p.Enum(u"Source", &T::Source, &T::SetSource, VekPaperSourceNames()).Default(ppsUseCurrent);
        p.Integer(u"SourceNum", &T::SourceNum, &T::SetSourceNum).Default(0);
        p.Enum(u"Duplex", &T::Duplex, &T::SetDuplex, VekPaperDuplexNames()).Default(pdUseCurrent);
        // The same upper bound that SetCopies enforces by raising an exception.
        p.Integer(u"Copies", &T::Copies, &T::SetCopies).Default(1).Info().MaxValue = VekMaxCopies;
        // Height and Width come after Orientation and Size, whose setters work out both
        // dimensions. When the properties are set in this order, the explicit dimensions win.
        p.Float(u"Height", &T::Height, &T::SetHeight);
        p.Float(u"Width", &T::Width, &T::SetWidth);
        p.Enum(u"PrintQuality", &T::PrintQuality, &T::SetPrintQuality, VekPrintQualityNames()).Default(pqUseCurrent);
        p.Enum(u"TrueTypeOption", &T::TrueTypeOption, &T::SetTrueTypeOption, VekTrueTypeOptionNames())
            .Default(ttUseCurrent);
        // The margins go through DefineProperties, which stores them only when not 0.5.
        p.Float(u"LeftMargin", &T::LeftMargin, &T::SetLeftMargin).Stored(false);
        p.Float(u"RightMargin", &T::RightMargin, &T::SetRightMargin).Stored(false);
        p.Float(u"TopMargin", &T::TopMargin, &T::SetTopMargin).Stored(false);
        p.Float(u"BottomMargin", &T::BottomMargin, &T::SetBottomMargin).Stored(false);
        p.Boolean(u"Color", &T::Color, &T::SetColor).Default(true);
        p.Enum(u"Units", &T::Units, &T::SetUnits, VekUnitsNames()).Default(unitInches);
        p.Integer(u"RangeStart", &T::RangeStart, &T::SetRangeStart).Default(0);
        p.Integer(u"RangeEnd", &T::RangeEnd, &T::SetRangeEnd).Default(0);
        p.Enum(u"Destination", &T::Destination, &T::SetDestination, VekDestinationNames()).Default(destScreen);
        p.Boolean(u"AdjustMargin", &T::AdjustMargin, &T::SetAdjustMargin).Default(true);
        p.Object(u"PreviewSettings", &T::PreviewSettings);
        p.Boolean(u"TextDriverCompatibility", &T::TextDriverCompatibility, &T::SetTextDriverCompatibility)
            .Default(false);
        p.Boolean(u"DirectPrinter", &T::DirectPrinter, &T::SetDirectPrinter).Default(false);
        p.Boolean(u"CollatedCopies", &T::CollatedCopies, &T::SetCollatedCopies).Default(true);
        p.Str(u"FormName", &T::FormName, &T::SetFormName);
    });
}

TVekPageSetup::TVekPageSetup(IVekSetupPage* Page)
    : FPage(Page),
      FUM(std::make_unique<TVekUnitMaster>()),
      FPreviewSettings(std::make_unique<TVekPreviewSettings>()),
      FKivPrinterSetup(std::make_unique<TKivPrinterSetup>()) {
    // Fetches the printer's setup at once, because SetOrientation may ask for its paper before any
    // CopySettings. The fields of the page setup are not changed by this.
    FKivPrinterSetup->GetData();
}

TVekPageSetup::~TVekPageSetup() = default;

void TVekPageSetup::DefineProperties(TFiler* Filer) {
    // The callbacks hold a reference to a field of this object, so they may be used only while it
    // lives. Reading writes straight into the field, past the setter, and so does not refresh the
    // page.
    auto margin = [Filer](StringView name, double& field) {
        Filer->DefineProperty(
            name, [&field](TReader& r) { field = r.ReadFloat(); },
            [&field](TWriter& w) { w.WriteFloat(field); }, field != 0.5);
    };
    margin(u"LeftMargin", FLeftMargin);
    margin(u"RightMargin", FRightMargin);
    margin(u"TopMargin", FTopMargin);
    margin(u"BottomMargin", FBottomMargin);
    // Older forms stored the resolution; it is taken from the printer now.
    Filer->DefineProperty(u"PixelsPerUnit", [](TReader& r) { r.ReadFloat(); }, nullptr, false);
    TPersistent::DefineProperties(Filer);
}

void TVekPageSetup::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TVekPageSetup*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    if (s == this) return;
    // This has to come first. It ends in ReadFromKPS, which fills size, dimensions, margins and
    // more from the printer setup; the assignments below then put the source's own values over
    // them. In the reverse order the printer's values would win.
    SetKivPrinterSetup(s->FKivPrinterSetup.get());
    FOrientation = s->FOrientation;
    FSize = s->FSize;
    FSource = s->FSource;
    FCopies = s->FCopies;
    FDuplex = s->FDuplex;
    FHeight = s->FHeight;
    FWidth = s->FWidth;
    FPrintQuality = s->FPrintQuality;
    FColor = s->FColor;
    FPixelsPerUnit = s->FPixelsPerUnit;
    FLeftMargin = s->FLeftMargin;
    FTopMargin = s->FTopMargin;
    FBottomMargin = s->FBottomMargin;
    FRightMargin = s->FRightMargin;
    FUnits = s->FUnits;
    FRangeStart = s->FRangeStart;
    FRangeEnd = s->FRangeEnd;
    FDestination = s->FDestination;
    FCollatedCopies = s->FCollatedCopies;
    FDirectPrinter = s->FDirectPrinter;
    FFormName = s->FFormName;
    FPreviewSettings->Assign(s->FPreviewSettings.get());
    // The page is taken over as well, so later changes are reported to the page of the source.
    // Adjusting margins in the call at the top still refreshed the former page.
    FPage = s->FPage;
}

// --- Page state ---------------------------------------------------------------

bool TVekPageSetup::PageBeingRead() const {
    // A setup without a page, or whose page gives no component, counts as not being read.
    TComponent* page = FPage ? FPage->SetupPageComponent() : nullptr;
    return page && page->ComponentState().Contains(csReading);
}

void TVekPageSetup::PageRefresh() {
    TComponent* page = FPage ? FPage->SetupPageComponent() : nullptr;
    if (!page) return;
    const TComponentState state = page->ComponentState();
    // The page hears of changes only in the designer and only once loading is over, so setting
    // many properties from a stream does not cause a notification for each.
    if (state.Contains(csLoading) || !state.Contains(csDesigning)) return;
    FPage->PageSetupChanged();
}

// --- Setters -------------------------------------------------------------------

void TVekPageSetup::TurnDimensions() { std::swap(FWidth, FHeight); }

void TVekPageSetup::SetOrientation(TVekPaperOrientation Value) {
    // Leaving early matters: for a paper other than the printer's, the turn below is relative to
    // the present orientation.
    if (Value == FOrientation) return;
    if (FSize == psUseCurrent) {
        // The printer's own paper: its dimensions, turned when the printer is
        // set the other way.
        FHeight = FUM->InTo(FKivPrinterSetup->Length(), FUnits);
        FWidth = FUM->InTo(FKivPrinterSetup->Width(), FUnits);
        const bool printerLandscape = FKivPrinterSetup->Orientation() == OrientLandscape;
        // With the printer in portrait at 8.5 by 11, poLandscape differs from it and the page
        // becomes 11 by 8.5; poUseCurrent takes the dimensions as they come.
        if (Value != poUseCurrent && IsLandscape(Value) != printerLandscape) TurnDimensions();
    } else if (IsLandscape(Value) != IsLandscape(FOrientation)) {
        // A paper the user chose (named or custom) keeps its size and is only
        // turned; the printer's paper must not replace it.
        TurnDimensions();
    }
    // Stored only after the comparison above, which needs the old orientation. There poUseCurrent
    // counts as portrait, so going from poPortrait to poUseCurrent turns nothing, while going from
    // poLandscape does.
    FOrientation = Value;
    PageRefresh();
}

void TVekPageSetup::SetSize(TVekPaperSize Value) {
    // Choosing the same size again does nothing, so it does not bring back the paper's dimensions
    // after Width or Height was edited.
    if (Value == FSize) return;
    FSize = Value;
    // Only dimensions taken from the table are portrait; the others are the
    // current ones, already in the page's orientation.
    if (const TPaperDimensions* d = FindDimensions(Value)) {
        // psA4 on a page in inches becomes 210 / 25.4 = 8.27 wide and 11.69 high, and the turn
        // below makes that 11.69 by 8.27 in landscape.
        FWidth = d->Millimetres ? FUM->MMTo(d->Width, FUnits) : FUM->InTo(d->Width, FUnits);
        FHeight = d->Millimetres ? FUM->MMTo(d->Height, FUnits) : FUM->InTo(d->Height, FUnits);
        if (IsLandscape(FOrientation)) TurnDimensions();
    }
    if (FPage && !PageBeingRead()) PageRefresh();
}

void TVekPageSetup::SetSource(TVekPaperSource Value) {
    if (Change(FSource, Value)) PageRefresh();
}

void TVekPageSetup::SetDuplex(TVekPaperDuplex Value) {
    if (Change(FDuplex, Value)) PageRefresh();
}

void TVekPageSetup::SetCopies(int Value) {
    // Checked before anything is stored, so a refused value leaves the old count in place. Zero is
    // allowed and means that the printer's own count is left alone in both directions.
    if (Value < 0 || Value > VekMaxCopies)
        throw EInvalidArgument(u"Copies must be between 0 and " + IntToStr(VekMaxCopies) + u", not " +
                               IntToStr(Value));
    if (Change(FCopies, static_cast<TVekPaperCopies>(Value))) PageRefresh();
}

// Leaves FSize as it is: a named paper keeps its name with an edited height. WriteToKPS sends the
// height for psCustom, or for a chosen paper when there is no printer.
void TVekPageSetup::SetHeight(double Value) {
    if (Change(FHeight, Value)) PageRefresh();
}

void TVekPageSetup::SetWidth(double Value) {
    if (Change(FWidth, Value)) PageRefresh();
}

void TVekPageSetup::SetPixelsPerUnit(double Value) {
    if (Change(FPixelsPerUnit, Value)) PageRefresh();
}

void TVekPageSetup::SetPrintQuality(TVekPrintQuality Value) {
    if (Change(FPrintQuality, Value)) PageRefresh();
}

void TVekPageSetup::SetLeftMargin(double Value) {
    if (Change(FLeftMargin, Value)) PageRefresh();
}

void TVekPageSetup::SetTopMargin(double Value) {
    if (Change(FTopMargin, Value)) PageRefresh();
}

void TVekPageSetup::SetBottomMargin(double Value) {
    if (Change(FBottomMargin, Value)) PageRefresh();
}

void TVekPageSetup::SetRightMargin(double Value) {
    if (Change(FRightMargin, Value)) PageRefresh();
}

// Unlike the setters before it, this one does not refresh the page; the value reaches the printer
// through WriteToKPS.
void TVekPageSetup::SetColor(bool Value) { FColor = Value; }

void TVekPageSetup::SetTrueTypeOption(TVekTrueTypeOption Value) { FTrueTypeOption = Value; }

void TVekPageSetup::SetUnits(TVekUnits Value) {
    if (Value == FUnits) return;
    // With no page, or while the page is being read, only the unit changes and the lengths keep
    // their numbers. Values from a stream were stored in the unit being set, so converting them
    // would scale them twice.
    if (FPage && !PageBeingRead()) {
        const TVekUnits from = FUnits;
        // Every length must change together or the page would mix units: from inches to
        // millimetres a margin of 0.5 becomes 12.7. The resolution goes the other way, from 600
        // pixels per inch to about 23.6 per millimetre.
        for (double* length : {&FWidth, &FHeight, &FLeftMargin, &FRightMargin, &FTopMargin, &FBottomMargin,
                               &FLeftPrint, &FRightPrint, &FTopPrint, &FBottomPrint})
            *length = FUM->UnitToUnit(*length, from, Value);
        // Pixels per unit: one new unit holds that many old ones.
        FPixelsPerUnit *= FUM->UnitToUnit(1, Value, from);
    }
    FUnits = Value;
    PageRefresh();
}

// --- Derived values ------------------------------------------------------------

int TVekPageSetup::GetPixelsPerInch() const {
    // One inch holds InTo(1, Units) units.
    return static_cast<int>(Round(FPixelsPerUnit * FUM->InTo(1, FUnits)));
}

// What the margins leave of the page, in FUnits. It is not clamped, so margins larger than the
// page give a negative result.
double TVekPageSetup::GetPrintHeight() const { return FHeight - FTopMargin - FBottomMargin; }

double TVekPageSetup::GetPrintWidth() const { return FWidth - FLeftMargin - FRightMargin; }

bool TVekPageSetup::GetAnyPrinters() const { return FKivPrinterSetup->PrinterCount() > 0; }

// --- The printer -----------------------------------------------------------------

int TVekPageSetup::SourceDtoW(TVekPaperSource Value) const {
    const int i = static_cast<int>(Value);
    // psMiddle, ordinal 7, gives bin 3.
    if (i >= 0 && i < ppsUseCurrent) return BinTable[static_cast<size_t>(i)];
    // An override without a positive number falls through to the automatic bin.
    if (Value == psOverride && FSourceNum > 0) return FSourceNum;
    return BinAuto;
}

// More than a lookup: a code missing from BinTable is kept in FSourceNum and reported as
// psOverride, so that SourceDtoW can return it later. Code 260, for instance, is stored and comes
// back as 260.
TVekPaperSource TVekPageSetup::SourceWtoD(int Code) {
    if (Code <= 0) return ppsUseCurrent;
    for (size_t i = 0; i < BinTable.size(); ++i)
        if (BinTable[i] == Code) return static_cast<TVekPaperSource>(i);
    FSourceNum = Code;
    return psOverride;
}

void TVekPageSetup::WriteToKPS() {
    TKivPrinterSetup& ps = *FKivPrinterSetup;
    const bool anyPrinters = GetAnyPrinters();
    // Without printers there is no current paper to rely on, so Letter is used. This changes the
    // setting itself, and since it goes past SetSize, the width and height stay as they are.
    if (!anyPrinters && FSize == psUseCurrent) FSize = psLetter;
    if (FOrientation != poUseCurrent) ps.SetOrientation(IsLandscape(FOrientation) ? OrientLandscape : OrientPortrait);
    if (FSize != psUseCurrent) {
        ps.SetPaperSize(VekPaperCode(FSize));
        // The printer setup works in inches, whatever unit the page uses.
        const double length = FUM->ToIn(FHeight, FUnits);
        const double width = FUM->ToIn(FWidth, FUnits);
        // A custom paper is defined by its dimensions, so they are always sent. For a named paper
        // the code is enough when there are printers; otherwise the dimensions are passed as well.
        if (FSize == psCustom) {
            ps.SetLength(length);
            ps.SetWidth(width);
        } else if (!anyPrinters) {
            // Through 1 first, so that both count as changed even when equal.
            ps.SetLength(1);
            ps.SetWidth(1);
            ps.SetLength(length);
            ps.SetWidth(width);
        }
    }
    if (FCopies != 0) ps.SetCopies(FCopies);
    // A source at ppsUseCurrent must not get as far as SourceDtoW, which would turn it into the
    // automatic bin and override the printer's choice.
    if (FSource != ppsUseCurrent) ps.SetSource(SourceDtoW(FSource));
    // The codes start at 1, so the ordinal is raised by one: ttBitmap 0 becomes 1 and
    // ttDownLoadOutline 3 becomes 4.
    if (FTrueTypeOption != ttUseCurrent) ps.SetTTOption(static_cast<int>(FTrueTypeOption) + 1);
    ps.SetCollatedCopies(FCollatedCopies);
    // An empty name leaves the form name in the printer setup untouched.
    if (!FFormName.empty()) ps.SetFormName(FFormName);
    if (FPrintQuality != pqUseCurrent) ps.SetPrintQuality(PrintQualityCode(FPrintQuality));
    // Colour and collation are plain booleans with no "use current" value, so both are sent each
    // time.
    ps.SetColor(FColor ? ColorColor : ColorMonochrome);
    // pdSimplex is sent as 1, pdDuplexLongEdge as 2 and pdDuplexShortEdge as 3, the codes that
    // DuplexOfCode reads back.
    if (FDuplex != pdUseCurrent) ps.SetDuplex(static_cast<int>(FDuplex) + 1);
}

void TVekPageSetup::ReadFromKPS() {
    const TKivPrinterSetup& ps = *FKivPrinterSetup;
    const bool anyPrinters = GetAnyPrinters();
    if (!anyPrinters && FSize == psUseCurrent) FSize = psLetter;
    // A setting at "use current" stays so here and in the similar tests below. Storing the
    // printer's present value would pin the page to it.
    if (FOrientation != poUseCurrent)
        FOrientation = ps.Orientation() == OrientLandscape ? poLandscape : poPortrait;
    if (FSize != psUseCurrent) {
        const TVekPaperSize size = VekPaperSizeOfCode(ps.PaperSize());
        // A paper code that the table does not know keeps the size chosen before.
        if (size != psUseCurrent) FSize = size;
    }
    // A custom paper keeps its own dimensions. The others take the printer's, psUseCurrent
    // included, so Width and Height then describe the paper really loaded in the setup.
    if (FSize != psCustom) {
        FHeight = FUM->InTo(ps.Length(), FUnits);
        FWidth = FUM->InTo(ps.Width(), FUnits);
    }
    // A bin outside the table also changes FSourceNum here, through SourceWtoD.
    if (FSource != ppsUseCurrent) FSource = SourceWtoD(ps.Source());
    if (FDuplex != pdUseCurrent) FDuplex = DuplexOfCode(ps.Duplex());
    if (FPrintQuality != pqUseCurrent) FPrintQuality = PrintQualityOfCode(ps.PrintQuality());
    // Dots per inch make this many pixels per unit.
    if (anyPrinters) FPixelsPerUnit = ps.PixelsPerInchX() * FUM->ToIn(1, FUnits);
    FColor = ps.Color() == ColorColor;
    // A count from the printer is brought into range rather than refused, whereas SetCopies would
    // raise an exception.
    if (FCopies != 0) FCopies = static_cast<TVekPaperCopies>(std::clamp(ps.Copies(), 0, int{VekMaxCopies}));
    if (FTrueTypeOption != ttUseCurrent) FTrueTypeOption = TrueTypeOfCode(ps.TTOption());
    FCollatedCopies = ps.CollatedCopies();
    FFormName = ps.FormName();
    // Converted from inches first, because the margins they are compared with below are in FUnits.
    FLeftPrint = FUM->InTo(ps.LeftPrintArea(), FUnits);
    FTopPrint = FUM->InTo(ps.TopPrintArea(), FUnits);
    FRightPrint = FUM->InTo(ps.RightPrintArea(), FUnits);
    FBottomPrint = FUM->InTo(ps.BottomPrintArea(), FUnits);
    // Margins that reach into the edge the printer cannot print on are widened, and none is
    // narrowed: with a left limit of 0.25 a margin of 0.1 becomes 0.25 and one of 0.5 stays. The
    // setters are used so that the page hears of the change. Custom papers keep their margins.
    if (FAdjustMargin && FSize != psCustom) {
        if (FLeftMargin < FLeftPrint) SetLeftMargin(FLeftPrint);
        if (FRightMargin < FRightPrint) SetRightMargin(FRightPrint);
        if (FTopMargin < FTopPrint) SetTopMargin(FTopPrint);
        if (FBottomMargin < FBottomPrint) SetBottomMargin(FBottomPrint);
    }
}

// The fields go into the setup object first, since SetData passes on what that object holds.
void TVekPageSetup::LoadSettings() {
    WriteToKPS();
    FKivPrinterSetup->SetData();
}

// The mirror image of LoadSettings: the object is refreshed before the fields are read from it, or
// they would get values from an earlier read.
void TVekPageSetup::CopySettings() {
    FKivPrinterSetup->GetData();
    ReadFromKPS();
}

// The contents of ps are assigned to the object held here, so the caller keeps its own. The fields
// follow at once, and margins may be widened on the way.
void TVekPageSetup::SetKivPrinterSetup(const TKivPrinterSetup* ps) {
    FKivPrinterSetup->Assign(ps);
    ReadFromKPS();
}

void TVekPageSetup::GetKivPrinterSetup(TKivPrinterSetup* ps) const {
    // A null target is ignored. The target gets the setup object as it stands; changes made
    // through the setters are in it only after WriteToKPS has run.
    if (ps) ps->Assign(FKivPrinterSetup.get());
}
