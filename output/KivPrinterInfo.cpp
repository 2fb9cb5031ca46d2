/*
 * Reads what the current printer's driver offers (papers, bins, resolutions, copies, duplex) and
 * moves print settings between the program and the driver's device mode. A new printer information
 * copies its data from a cache keyed by printer name; the first request for a printer queries the
 * driver and makes the entry. The device mode is a locked global block: GetDeviceMode locks it,
 * ReleaseDeviceMode unlocks it, and the pointer is valid only in between. GetValues reads the
 * fields the driver marks as valid, and SetValues writes fields back after matching paper and bin
 * against the printer's own lists. CacheFilling keeps the nested objects made along the way from
 * entering the cache again.
 */
#include "output/KivPrinterInfo.h"

#include <algorithm>
#include <map>

#include "output/KivDraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/printers/DeviceCapabilities.h"
#include "platform/printers/PrinterConsts.h"
#include "platform/printers/PrinterDevice.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"

namespace {

// One entry per printer name, filled the first time the printer is current.
std::vector<std::unique_ptr<TKivPrinterInfo>>& Cache() {
    static std::vector<std::unique_ptr<TKivPrinterInfo>> cache;
    return cache;
}

// On while a cache entry is being made: the entry's own settings read the
// driver through a printer information that must not recurse into the cache.
bool CacheFilling = false;

// The destructor switches off rather than restoring an earlier state, so two of these must not
// nest; FillFromCache ensures that by returning while the flag is on.
class TCacheFillingSwitch {
public:
    TCacheFillingSwitch() { CacheFilling = true; }
    ~TCacheFillingSwitch() { CacheFilling = false; }
    TCacheFillingSwitch(const TCacheFillingSwitch&) = delete;
    TCacheFillingSwitch& operator=(const TCacheFillingSwitch&) = delete;
};

String CurrentPrinterName() {
    // Callers check first that a printer exists, since the list is indexed without a test.
    TPrinter* printer = Printer();
    return printer->Printers()[printer->PrinterIndex()];
}

// Up to the first zero, never beyond count units.
String FixedName(const WCHAR* name, int count) { return ReadBounded(name, count); }

const std::map<int, String>& PaperNames() {
    // Beyond display, these names help to find a paper in the driver's list. CompareStrings splits
    // only at blanks, so LETTER SMALL is two words that may stand apart, while ENV_DL has to occur
    // as it is.
    static const std::map<int, String> names = [] {
        std::map<int, String> m = {
            {1, u"Letter"},
            {2, u"LETTER SMALL"},
            {3, u"TABLOID"},
            {4, u"LEDGER"},
            {5, u"Legal"},
            {6, u"STATEMENT"},
            {7, u"Executive"},
            {8, u"A3"},
            {9, u"A4"},
            {10, u"A4 SMALL"},
            {11, u"A5"},
            {12, u"B4"},
            {13, u"B5"},
            {14, u"FOLIO"},
            {15, u"QUARTO"},
            {16, u"10 14"},
            {17, u"11 17"},
            {18, u"NOTE"},
            {19, u"ENV 9"},
            {20, u"ENV 10"},
            {21, u"ENV 11"},
            {22, u"ENV 12"},
            {23, u"ENV 14"},
            {24, u"C SHEET"},
            {25, u"D SHEET"},
            {26, u"E SHEET"},
            {27, u"ENV_DL"},
            {28, u"ENV_C5"},
            {29, u"ENV_C3"},
            {30, u"ENV_C4"},
            {31, u"ENV_C6"},
            {32, u"ENV_C65"},
            {33, u"ENV_B4"},
            {34, u"ENV_B5"},
            {35, u"ENV_B6"},
            {36, u"ENV_ITALY"},
            {37, u"ENV_MONARCH"},
            {38, u"ENV_PERSONAL"},
            {39, u"FANFOLD_US"},
            {40, u"FANFOLD_STD_GERMAN"},
            {41, u"FANFOLD_LGL_GERMAN"},
            {42, u"ISO_B4"},
            {43, u"JAPANESE_POSTCARD"},
            {44, u"9X11"},
            {45, u"10X11"},
            {46, u"15X11"},
            {47, u"ENV_INVITE"},
            {50, u"LETTER_EXTRA"},
            {51, u"LEGAL_EXTRA"},
            {52, u"TABLOID_EXTRA"},
            {53, u"A4_EXTRA"},
            {54, u"LETTER_TRANSVERSE"},
            {55, u"A4_TRANSVERSE"},
            {56, u"LETTER_EXTRA_TRANSVERSE"},
            {57, u"A_PLUS"},
            {58, u"B_PLUS"},
            {59, u"LETTER_PLUS"},
            {60, u"A4_PLUS"},
            {61, u"A5_TRANSVERSE"},
            {62, u"B5_TRANSVERSE"},
            {63, u"A3_EXTRA"},
            {64, u"A5_EXTRA"},
            {65, u"B5_EXTRA"},
            {66, u"A2"},
            {67, u"A3_TRANSVERSE"},
            {68, u"A3_EXTRA_TRANSVERSE"},
            {69, u"DBL_JAPANESE_POSTCARD"},
            {70, u"A6"},
            {75, u"LETTER_ROTATED"},
            {76, u"A3_ROTATED"},
            {77, u"A4_ROTATED"},
            {78, u"A5_ROTATED"},
            {79, u"B4_JIS_ROTATED"},
            {80, u"B5_JIS_ROTATED"},
            {81, u"JAPANESE_POSTCARD_ROTATED"},
            {82, u"DBL_JAPANESE_POSTCARD_ROTATED"},
            {83, u"A6_ROTATED"},
            {88, u"B6_JIS"},
            {89, u"B6_JIS_ROTATED"},
            {90, u"12X11"},
            {93, u"P16K"},
            {94, u"P32K"},
            {95, u"P32KBIG"},
            {256, u"Custom"},
        };
        // Fills two runs of ten: i = 1 gives 96 and 109, i = 10 gives 105 and 118.
        for (int i = 1; i <= 10; ++i) {
            m[95 + i] = u"PENV_" + IntToStr(i);
            m[108 + i] = u"PENV_" + IntToStr(i) + u"_ROTATED";
        }
        return m;
    }();
    return names;
}

const std::map<int, String>& BinNames() {
    // Numbers without an entry, such as 12 and 13, get a made-up name in GetBinName.
    static const std::map<int, String> names = {
        {1, u"Upper"},         {2, u"Lower"},          {3, u"Middle"},         {4, u"Manual"},
        {5, u"Envelope"},      {6, u"Envelope Manual"}, {7, u"Auto"},          {8, u"Tractor"},
        {9, u"Small Format"},  {10, u"Large Format"},  {11, u"Large Capacity"}, {14, u"Cassette"},
        {15, u"Form Source"},
    };
    return names;
}

// The printer side of printer setups: the printer object and its driver.
class TKivDriverPrinter final : public TKivSetupPrinter {
public:
    int PrinterCount() override { return KivGetPrinterCount(); }
    bool HasDefaultPrinter() override { return PrinterRegistry().DefaultIndex() >= 0; }
    TKivPrinterPageMetrics PageMetrics() override {
        // Without a printer all metrics are zero, and the printer's context is not asked for.
        if (KivGetPrinterCount() == 0) return {};
        HDC dc = Printer()->Handle();
        const TRect area = KivGetPrintableArea(dc);
        const TPoint physical = KivGetPhysicalSize(dc);
        const TPoint resolution = KivGetResolution(dc);
        // The values are matched by position: the four edges of the printable area, then physical
        // size, then resolution.
        return {area.left, area.top, area.right, area.bottom, physical.x, physical.y, resolution.x, resolution.y};
    }
    std::unique_ptr<TKivPrinterSettingsBase> NewPrinterSettings() override {
        return std::make_unique<TKivPrinterSettings>();
    }
};

}  // namespace

// --- TKivPrinterInfo -----------------------------------------------------------------

TKivPrinterInfo::TKivPrinterInfo() : FPrinterSettings(std::make_unique<TKivPrinterSettings>()) { FillFromCache(); }

// Unlocks a device mode that is still held, which is what lets GetValues and SetValues return
// early without releasing it.
TKivPrinterInfo::~TKivPrinterInfo() { ReleaseDeviceMode(); }

void TKivPrinterInfo::FillFromCache() {
    // While an entry is being made, nested objects stay empty here; otherwise each would create
    // another without end.
    if (CacheFilling || KivGetPrinterCount() == 0) return;
    // Whatever happens while the entry is made, later lookups must find the cache again.
    TCacheFillingSwitch filling;
    const String name = CurrentPrinterName();
    auto& cache = Cache();
    auto found = std::find_if(cache.begin(), cache.end(),
                              [&](const std::unique_ptr<TKivPrinterInfo>& e) { return e->FPrinterName == name; });
    if (found != cache.end()) {
        Assign(**found);
        return;
    }
    // Its constructor comes back to FillFromCache and returns at once because the switch is
    // already on.
    auto entry = std::make_unique<TKivPrinterInfo>();
    entry->Update();
    // These defaults are read through an empty printer information: they hold no paper length or width.
    entry->FPrinterSettings->GetValues();
    // Copied before the entry is moved into the cache, which leaves the pointer null, and copied
    // even when the entry is not kept.
    Assign(*entry);
    // A printer whose device mode could not be held has told nothing worth keeping.
    if (entry->FPrinterName == name) cache.push_back(std::move(entry));
}

void TKivPrinterInfo::Assign(const TKivPrinterInfo& Source) {
    if (&Source == this) return;
    // Only the driver's answers and the settings are copied. The device mode pointer and its
    // handles stay with their object, so two objects never unlock the same block on behalf of one
    // lock.
    FBinList = Source.FBinList;
    FResolutions = Source.FResolutions;
    FPaperList = Source.FPaperList;
    FCopies = Source.FCopies;
    FDuplex = Source.FDuplex;
    FPrinterName = Source.FPrinterName;
    FTrueType = Source.FTrueType;
    FPrinterSettings->Assign(*Source.FPrinterSettings);
}

void TKivPrinterInfo::GetPrinter(bool Reset) {
    if (Reset) KivResetPrinter();
    TPrinter* printer = Printer();
    auto read = [&] {
        // The result is unused; the call makes the printer object open its context before its
        // names and mode are read.
        printer->Handle();
        printer->GetPrinter(sDevice, sDriver, sPort, DevHandle);
        CopyBounded(Device.data(), 255, sDevice);
        CopyBounded(Driver.data(), 255, sDriver);
        CopyBounded(Port.data(), 255, sPort);
    };
    read();
    // A missing mode handle gets one more try after the current printer has been selected again.
    if (!DevHandle) {
        printer->SetPrinterIndex(printer->PrinterIndex());
        read();
    }
    // Stays unset without a mode handle, and SetValues tests it before resetting a running job.
    if (DevHandle) Handle = printer->Handle();
}

void TKivPrinterInfo::GetDeviceMode(bool Reset) {
    // A mode already held is not locked twice, so one release is enough. Failure shows only as
    // DeviceMode staying null, which callers have to test.
    if (DeviceMode || KivGetPrinterCount() == 0) return;
    GetPrinter(Reset);
    if (!DevHandle) return;
    void* block = GlobalLock(DevHandle);
    if (!block) return;
    if (GlobalSize(DevHandle) < sizeof(DEVMODEW)) {
        // Too small to be a device mode: nothing is read or written through it.
        GlobalUnlock(DevHandle);
        return;
    }
    // The lock stays on from here; a DeviceMode that is not null means that DevHandle is locked.
    DeviceMode = static_cast<DEVMODEW*>(block);
}

void TKivPrinterInfo::ReleaseDeviceMode() {
    // A second release does nothing, so the explicit call in Update and the one in the destructor
    // can both run.
    if (!DeviceMode) return;
    GlobalUnlock(DevHandle);
    DeviceMode = nullptr;
    Handle = nullptr;
    DevHandle = nullptr;
}

bool TKivPrinterInfo::PrinterChanged() {
    if (KivGetPrinterCount() == 0) return false;
    // FPrinterName stays empty until an update succeeds, so an object that was never filled counts
    // as changed.
    return CurrentPrinterName() != FPrinterName;
}

void TKivPrinterInfo::Update() {
    GetDeviceMode(false);
    // Unlocks the block on every exit, also when one of the driver queries throws.
    struct TRelease {
        TKivPrinterInfo* Info;
        ~TRelease() { Info->ReleaseDeviceMode(); }
    } release{this};
    if (!DeviceMode) return;
    FillCopies();
    FillBinList();
    FillDuplex();
    FillResolutions();
    FillPapers();
    // Set last and only with a device mode, so FillFromCache can tell by the name whether the
    // driver was really queried.
    FPrinterName = CurrentPrinterName();
}

void TKivPrinterInfo::FillCopies() {
    try {
        // A driver that answers with an error (-1) can make no copies at all.
        FCopies = std::max(0, DeviceCapabilitiesW(Device.data(), Port.data(), DC_COPIES, nullptr, DeviceMode));
    } catch (const Exception&) {
        FCopies = 0;
    }
}

void TKivPrinterInfo::FillBinList() {
    FBinList.clear();
    // Without a buffer the driver only returns the count; an error is -1 and leaves the list
    // empty.
    const int n = DeviceCapabilitiesW(Device.data(), Port.data(), DC_BINS, nullptr, DeviceMode);
    if (n <= 0) return;
    std::vector<WORD> numbers(static_cast<size_t>(n));
    // Names lie in slots of CCHBINNAME (24) characters, so the name of bin 2 starts at 48. A name
    // that fills its slot has no closing zero, hence the bounded read below.
    std::vector<WCHAR> names(static_cast<size_t>(n) * CCHBINNAME);
    DeviceCapabilitiesW(Device.data(), Port.data(), DC_BINS, numbers.data(), DeviceMode);
    DeviceCapabilitiesW(Device.data(), Port.data(), DC_BINNAMES, names.data(), DeviceMode);
    for (int i = 0; i < n; ++i)
        FBinList.push_back({FixedName(&names[static_cast<size_t>(i) * CCHBINNAME], CCHBINNAME),
                            static_cast<int16_t>(numbers[static_cast<size_t>(i)])});
}

void TKivPrinterInfo::FillDuplex() {
    // Only an answer of 1 counts, so an error (-1) means no duplex.
    FDuplex = DeviceCapabilitiesW(Device.data(), Port.data(), DC_DUPLEX, nullptr, DeviceMode) == 1;
}

void TKivPrinterInfo::FillResolutions() {
    FResolutions.clear();
    const int n = DeviceCapabilitiesW(Device.data(), Port.data(), DC_ENUMRESOLUTIONS, nullptr, DeviceMode);
    if (n <= 0) return;
    // Each resolution takes two values, horizontal then vertical: entry 1 sits at 2 and 3.
    std::vector<LONG> pairs(static_cast<size_t>(n) * 2);
    DeviceCapabilitiesW(Device.data(), Port.data(), DC_ENUMRESOLUTIONS, pairs.data(), DeviceMode);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) FResolutions.push_back({pairs[2 * i], pairs[2 * i + 1]});
}

void TKivPrinterInfo::FillPapers() {
    FPaperList.clear();
    // The number of names sizes all three arrays, and the entries belong together by index.
    const int n = DeviceCapabilitiesW(Device.data(), Port.data(), DC_PAPERNAMES, nullptr, DeviceMode);
    if (n < 1) return;
    const size_t count = static_cast<size_t>(n);
    std::vector<WCHAR> names(count * CCHPAPERNAME);
    std::vector<WORD> numbers(count);
    std::vector<POINT> sizes(count);
    DeviceCapabilitiesW(Device.data(), Port.data(), DC_PAPERNAMES, names.data(), DeviceMode);
    DeviceCapabilitiesW(Device.data(), Port.data(), DC_PAPERS, numbers.data(), DeviceMode);
    // Sizes come in tenths of a millimetre, A4 as 2100 by 2970, the unit the device mode uses for
    // paper length and width as well.
    DeviceCapabilitiesW(Device.data(), Port.data(), DC_PAPERSIZE, sizes.data(), DeviceMode);
    for (size_t i = 0; i < count; ++i)
        FPaperList.push_back(
            {FixedName(&names[i * CCHPAPERNAME], CCHPAPERNAME), static_cast<int16_t>(numbers[i]), sizes[i]});
}

// The pointer leads into FPaperList and is valid only until the list is refilled or assigned.
const TKivPaper* TKivPrinterInfo::GetPaperByNum(int Value) const {
    for (const TKivPaper& paper : FPaperList)
        if (paper.PaperNum == Value) return &paper;
    return nullptr;
}

// The whole name has to match apart from case; FindPaperByName is the looser search.
const TKivPaper* TKivPrinterInfo::GetPaperByName(StringView FormName) const {
    const String wanted = UpperCase(FormName);
    for (const TKivPaper& paper : FPaperList)
        if (UpperCase(paper.PaperName) == wanted) return &paper;
    return nullptr;
}

// Takes the first paper in the driver's order whose name contains every word of FormName.
const TKivPaper* TKivPrinterInfo::FindPaperByName(StringView FormName) const {
    for (const TKivPaper& paper : FPaperList)
        if (CompareStrings(FormName, paper.PaperName)) return &paper;
    return nullptr;
}

const TKivResolution* TKivPrinterInfo::GetResolution(int HorzRes, int VertRes) const {
    if (FResolutions.empty()) return nullptr;
    const TKivResolution* best = &FResolutions.front();
    // The last entry that is at least as fine in both directions wins, not the nearest. With 300,
    // 600 and 1200 listed in that order, asking for 600 gives 1200. If none qualifies, the first
    // entry remains.
    for (size_t i = 1; i < FResolutions.size(); ++i)
        if (FResolutions[i].HorzRes >= HorzRes && FResolutions[i].VertRes >= VertRes) best = &FResolutions[i];
    return best;
}

const TKivBinInfo* TKivPrinterInfo::GetBinByNum(int BinNum) const {
    for (const TKivBinInfo& bin : FBinList)
        if (bin.binNumber == BinNum) return &bin;
    return nullptr;
}

const TKivBinInfo* TKivPrinterInfo::FindBinByNum(int BinNum) const {
    // The exact number comes first. Failing that, the standard name decides: 4 becomes Manual,
    // which matches a bin the driver calls Manual Feed.
    if (const TKivBinInfo* bin = GetBinByNum(BinNum)) return bin;
    return FindBinByName(GetBinName(BinNum));
}

const TKivBinInfo* TKivPrinterInfo::FindBinByName(StringView BinName) const {
    for (const TKivBinInfo& bin : FBinList)
        if (CompareStrings(BinName, bin.binName)) return &bin;
    return nullptr;
}

String TKivPrinterInfo::GetPaperName(int Value) {
    const auto& names = PaperNames();
    auto it = names.find(Value);
    // An unknown number turns into Letter, so the name search in SetValues then looks for a Letter
    // paper.
    return it == names.end() ? String(u"Letter") : it->second;
}

String TKivPrinterInfo::GetBinName(int BinNum) {
    const auto& names = BinNames();
    auto it = names.find(BinNum);
    return it == names.end() ? u"Override Bin #" + IntToStr(BinNum) : it->second;
}

bool TKivPrinterInfo::CompareStrings(StringView Wanted, StringView Candidate) {
    const String wanted = UpperCase(Wanted);
    const String candidate = UpperCase(Candidate);
    size_t pos = 0;
    // Each word of Wanted has to occur somewhere in Candidate, in any order and also inside longer
    // words. A4 SMALL matches A4 (Small), but A4 (Small) does not match A4 SMALL, as its bracketed
    // word is missing there.
    for (;;) {
        const size_t blank = wanted.find(u' ', pos);
        const StringView word =
            StringView(wanted).substr(pos, blank == String::npos ? String::npos : blank - pos);
        // An empty word comes from an empty Wanted, a leading blank or two blanks in a row, and
        // means no match.
        if (word.empty() || candidate.find(word) == String::npos) return false;
        if (blank == String::npos) return true;
        pos = blank + 1;
        // One trailing blank is accepted: for a wanted text of A4 and a blank, pos is 3, the
        // length of the text.
        if (pos == wanted.size()) return true;
    }
}

// --- TKivPrinterSettings ---------------------------------------------------------------

void TKivPrinterSettings::GetValues() {
    // Normally filled from the cache, so its paper list can be searched below; while a cache entry
    // is being made it is empty.
    TKivPrinterInfo info;
    info.GetDeviceMode(false);
    const DEVMODEW* dm = info.DeviceMode;
    if (!dm) return;
    const DWORD fields = dm->dmFields;
    const TKivPaper* paper = nullptr;
    struct TField {
        DWORD Bit;
        TKivPrintSettings Index;
        int16_t DEVMODEW::*Member;
    };
    // Pairs each validity bit of dmFields with a setting and its member; a member whose bit is off
    // holds nothing meaningful and is skipped.
    static const TField Fields[] = {
        {DM_ORIENTATION, kpsOrientation, &DEVMODEW::dmOrientation},
        {DM_PAPERSIZE, kpsPaperSize, &DEVMODEW::dmPaperSize},
        {DM_SCALE, kpsScale, &DEVMODEW::dmScale},
        {DM_COPIES, kpsCopies, &DEVMODEW::dmCopies},
        {DM_DEFAULTSOURCE, kpsDefaultSource, &DEVMODEW::dmDefaultSource},
        {DM_PRINTQUALITY, kpsPrintQuality, &DEVMODEW::dmPrintQuality},
        {DM_COLOR, kpsColor, &DEVMODEW::dmColor},
        {DM_DUPLEX, kpsDuplex, &DEVMODEW::dmDuplex},
        {DM_YRESOLUTION, kpsYResolution, &DEVMODEW::dmYResolution},
        {DM_TTOPTION, kpsTTOption, &DEVMODEW::dmTTOption},
        {DM_COLLATE, kpsCollate, &DEVMODEW::dmCollate},
    };
    for (const TField& f : Fields)
        if (fields & f.Bit) SetPSProperty(f.Index, dm->*f.Member);
    // The paper found by number is a fallback, since a listed form name replaces it below.
    if (fields & DM_PAPERSIZE) paper = info.GetPaperByNum(dm->dmPaperSize);
    if (fields & DM_FORMNAME) {
        SetFormName(ReadBounded(dm->dmFormName, CCHFORMNAME));
        // A form name the printer does not list leaves the paper found by number.
        if (const TKivPaper* named = info.GetPaperByName(FFormName)) paper = named;
    }
    // Without a listed paper the length and width stay unset, even when the device mode has them.
    if (!paper) return;
    if (paper->PaperNum == DMPAPER_USER) {
        FCustomPaperSize = true;
        if (fields & DM_PAPERLENGTH) SetPSProperty(kpsPaperLength, dm->dmPaperLength);
        if (fields & DM_PAPERWIDTH) SetPSProperty(kpsPaperWidth, dm->dmPaperWidth);
    } else if (GetPSProperty(kpsOrientation) == DMORIENT_PORTRAIT) {
        // The driver lists sizes upright, so portrait takes them as they are: A4 gets length 2970
        // and width 2100. Every other orientation value swaps the two.
        SetPSProperty(kpsPaperLength, paper->PaperSize.y);
        SetPSProperty(kpsPaperWidth, paper->PaperSize.x);
    } else {
        SetPSProperty(kpsPaperLength, paper->PaperSize.x);
        SetPSProperty(kpsPaperWidth, paper->PaperSize.y);
    }
}

void TKivPrinterSettings::SetValues(bool Reset) {
    TKivPrinterInfo info;
    info.GetDeviceMode(Reset);
    // Points into the locked block itself, so each write below changes the device mode in place.
    DEVMODEW* dm = info.DeviceMode;
    if (!dm) return;
    // Loaded from the cache by the constructor of info; these defaults fill in what was not set
    // here.
    const TKivPrinterSettings& defaults = *info.FPrinterSettings;
    // This object's value when set here, else the printer's default when that is set.
    auto value = [&](TKivPrintSettings i, int& v) {
        if (IsSet(i)) {
            v = GetPSProperty(i);
            return true;
        }
        if (defaults.IsSet(i)) {
            v = defaults.GetPSProperty(i);
            return true;
        }
        return false;
    };
    // The bit has to be set along with the member, because a driver ignores members not marked in
    // dmFields.
    auto put = [&](DWORD bit, int16_t DEVMODEW::*member, int v) {
        dm->*member = static_cast<int16_t>(v);
        dm->dmFields |= bit;
    };
    int v = 0;
    if (value(kpsOrientation, v) && (v == DMORIENT_PORTRAIT || v == DMORIENT_LANDSCAPE))
        put(DM_ORIENTATION, &DEVMODEW::dmOrientation, v);

    // Defaults alone do not get here: unless a form name or paper size was set on this object, the
    // paper in the device mode is left alone.
    if (IsSet(kpsFormName) || IsSet(kpsPaperSize)) {
        const TKivPaper* paper = nullptr;
        String name;
        if (IsSet(kpsFormName)) {
            name = FFormName;
            // A form name set here outranks any number, while the default form name below is only
            // the last resort.
            if (!name.empty()) paper = info.GetPaperByName(name);
        } else {
            name = defaults.FormName();
        }
        int number = 0;
        const bool hasNumber = value(kpsPaperSize, number);
        if (!paper && hasNumber) paper = info.GetPaperByNum(number);
        // Drivers may number papers their own way. If 9 is not listed, its standard name A4 is
        // searched for and finds, say, A4 210 x 297 mm.
        if (!paper && hasNumber) paper = info.FindPaperByName(TKivPrinterInfo::GetPaperName(number));
        if (!paper && !name.empty()) paper = info.GetPaperByName(name);
        // Both marks are cleared first, so an old size or form name cannot contradict the new one;
        // with no paper found, neither is marked.
        dm->dmFields &= ~(DM_PAPERSIZE | DM_FORMNAME);
        if (paper) {
            if (IsSet(kpsFormName) && KivWinVersion() == kwvWinNT) {
                dm->dmFields |= DM_FORMNAME;
                CopyBounded(dm->dmFormName, CCHFORMNAME, paper->PaperName);
            }
            // Takes the number from the printer's own list, which can differ from the requested
            // one when the paper was found by name.
            put(DM_PAPERSIZE, &DEVMODEW::dmPaperSize, paper->PaperNum);
            // Length and width are written for user-defined sizes only; for a listed paper the
            // number already settles them.
            if (paper->PaperNum == DMPAPER_USER || FCustomPaperSize) {
                if (value(kpsPaperLength, v)) put(DM_PAPERLENGTH, &DEVMODEW::dmPaperLength, v);
                if (value(kpsPaperWidth, v)) put(DM_PAPERWIDTH, &DEVMODEW::dmPaperWidth, v);
            }
        }
    }

    if (value(kpsScale, v)) put(DM_SCALE, &DEVMODEW::dmScale, v);
    if (value(kpsCopies, v)) put(DM_COPIES, &DEVMODEW::dmCopies, v);
    // Writes the number of the bin that was found, not the requested one; without a matching bin
    // the source is left as it was.
    if (value(kpsDefaultSource, v))
        if (const TKivBinInfo* bin = info.FindBinByNum(v)) put(DM_DEFAULTSOURCE, &DEVMODEW::dmDefaultSource, bin->binNumber);
    // Accepts only the four named qualities, -4 (high) to -1 (draft); a value in dots per inch
    // such as 600 is skipped.
    if (value(kpsPrintQuality, v) && v >= DMRES_HIGH && v <= DMRES_DRAFT)
        put(DM_PRINTQUALITY, &DEVMODEW::dmPrintQuality, v);
    if (value(kpsColor, v) && (v == DMCOLOR_MONOCHROME || v == DMCOLOR_COLOR)) put(DM_COLOR, &DEVMODEW::dmColor, v);
    if (value(kpsDuplex, v)) put(DM_DUPLEX, &DEVMODEW::dmDuplex, v);
    if (value(kpsCollate, v)) put(DM_COLLATE, &DEVMODEW::dmCollate, v);

    if (Printer()->Printing() && info.Handle) {
        // The job's device context takes the new mode for its next page; our
        // own objects must not be selected while it is reset.
        HDC dc = info.Handle;
        // SelectObject returns what was selected before, kept so that it can be put back after the
        // reset.
        HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        ResetDCW(dc, dm);
        // A null here means that the earlier selection failed and there is nothing to restore.
        if (pen) SelectObject(dc, pen);
        if (brush) SelectObject(dc, brush);
        if (font) SelectObject(dc, font);
    }
}

// --- Free routines ---------------------------------------------------------------------

void KivResetPrinter() {
    TPrinter* printer = Printer();
    // A running job needs its current device, so the reset is skipped while printing.
    if (KivGetPrinterCount() == 0 || printer->Printing()) return;
    const int index = printer->PrinterIndex();
    try {
        // Deselecting and then selecting the same index makes the printer object set up its device
        // afresh; if deselecting throws, the old index is still restored.
        printer->SetPrinterIndex(-1);
    } catch (const Exception&) {
        printer->SetPrinterIndex(index);
    }
    printer->SetPrinterIndex(index);
    String device, driver, port;
    HGLOBAL mode = nullptr;
    printer->GetPrinter(device, driver, port, mode);
    // Passing null instead of the mode just read drops it, so changes that SetValues wrote into it
    // do not carry over.
    printer->SetPrinter(device, driver, port, nullptr);
}

int KivGetPrinterCount() { return Printer()->Printers().Count(); }

// A fixed answer, so SetValues writes the form name whenever one is set and a paper was found.
TKivWinVersion KivWinVersion() { return kwvWinNT; }

// Existing objects keep working because they hold copies; the next one constructed asks the driver
// again.
void KivClearPrinterInfoCache() { Cache().clear(); }

TKivSetupPrinter& KivDriverSetupPrinter() {
    // One shared instance serves all callers; it has no fields and asks the printer object anew on
    // each call.
    static TKivDriverPrinter printer;
    return printer;
}
