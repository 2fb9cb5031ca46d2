// Printer capabilities and driver settings against a test printer with papers
// and bins of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "output/KivPrinterInfo.h"
#include "output/KivSetup.h"
#include "output/KivStartup.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/printers/PrinterConfig.h"
#include "platform/printers/PrinterConsts.h"
#include "platform/printers/PrinterRegistry.h"
#include "platform/printers/Printers.h"
#include "platform/printers/TestPrinter.h"

namespace {

constexpr int16_t OwnSmallA4 = 300;  // the printer's own form number
constexpr int16_t RearBin = 270;

// Registers one made-up printer, selects it and empties the capability cache, so that results
// depend on the lists below and not on the machine. Tests reach the driver's side through Office
// and the device mode through EditMode and Mode.
class PrinterInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "kivinfo.XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        FFolder = templ;
        TPrinterConfig config;
        // Keeps the print queues of the host out of the printer list.
        config.CupsEnabled = false;
        config.PdfFolder = S(FFolder);
        // The configuration holds while this object lives; TearDown ends it by resetting the
        // pointer.
        FConfig = std::make_unique<TPrinterConfigOverride>(config);

        Office = std::make_shared<TTestPrinter>(u"Kiv Office");
        // Sizes are in tenths of a millimetre, width first. The order matters as well: a fuzzy
        // search for "A4" has to meet the plain A4 before the small one.
        Office->Caps.Papers = {{DMPAPER_A4, u"A4", {2100, 2970}},
                               {DMPAPER_LETTER, u"Letter", {2159, 2794}},
                               {OwnSmallA4, u"A4 (small)", {2000, 2870}},
                               {DMPAPER_USER, u"User defined", {0, 0}}};
        Office->Caps.Bins = {{DMBIN_UPPER, u"Upper"}, {DMBIN_LOWER, u"Lower"}, {RearBin, u"Rear Override Bin #12"}};
        Office->Caps.Resolutions = {{300, 300}, {600, 600}, {1200, 600}};
        Office->Caps.MaxCopies = 20;
        Office->Caps.Duplex = true;
        PrinterRegistry().AddTestPrinter(Office);
        Select(u"Kiv Office");
        // The cache outlives a single test, so an entry left under this printer's name would hide
        // the capabilities just set.
        KivClearPrinterInfoCache();
    }

    void TearDown() override {
        KivClearPrinterInfoCache();
        PrinterRegistry().RemoveTestPrinters();
        FConfig.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }

    static void Select(const String& name) {
        Printer()->SetPrinterIndex(Printer()->Printers().IndexOf(name));
    }

    // The printer object's own device mode, changed in place as a driver dialog would.
    template <typename Change>
    static void EditMode(Change change) {
        String device, driver, port;
        HGLOBAL block = nullptr;
        Printer()->GetPrinter(device, driver, port, block);
        auto* mode = static_cast<DEVMODEW*>(GlobalLock(block));
        // A failed assertion returns from this helper only, not from the calling test, and needs a
        // function returning void. That is why Mode passes its result out through a captured
        // variable.
        ASSERT_NE(mode, nullptr);
        change(*mode);
        GlobalUnlock(block);
    }

    // Returns a snapshot: later edits do not show in it, so tests call this again after each
    // SetValues.
    static DEVMODEW Mode() {
        DEVMODEW copy;
        EditMode([&](DEVMODEW& m) { copy = m; });
        return copy;
    }

    std::shared_ptr<TTestPrinter> Office;

private:
    std::string FFolder;
    std::unique_ptr<TPrinterConfigOverride> FConfig;
};

}  // namespace

TEST_F(PrinterInfoTest, ReadsTheCapabilitiesOfTheCurrentPrinter) {
    TKivPrinterInfo info;
    EXPECT_EQ(info.PrinterName(), u"Kiv Office");
    ASSERT_EQ(info.PaperList().size(), 4u);
    EXPECT_EQ(info.PaperList()[2].PaperName, u"A4 (small)");
    EXPECT_EQ(info.PaperList()[2].PaperNum, OwnSmallA4);
    // Width first, in the units the driver reported.
    EXPECT_EQ(info.PaperList()[2].PaperSize, (TPoint{2000, 2870}));
    ASSERT_EQ(info.BinList().size(), 3u);
    EXPECT_EQ(info.BinList()[2].binName, u"Rear Override Bin #12");
    EXPECT_EQ(info.BinList()[2].binNumber, RearBin);
    ASSERT_EQ(info.Resolutions().size(), 3u);
    EXPECT_EQ(info.Resolutions()[2].HorzRes, 1200);
    EXPECT_EQ(info.Copies(), 20);
    EXPECT_TRUE(info.Duplex());
    // The defaults are the driver's fresh device mode.
    EXPECT_EQ(info.PrinterSettings().PaperSize(), DMPAPER_A4);
    EXPECT_EQ(info.PrinterSettings().FormName(), u"A4");
    EXPECT_EQ(info.PrinterSettings().DefaultSource(), DMBIN_UPPER);
}

TEST_F(PrinterInfoTest, LookupsByNumberNameAndFuzzyName) {
    TKivPrinterInfo info;
    // Turns a null answer into -1, so a miss can be compared like a number instead of being
    // dereferenced.
    auto paperNum = [](const TKivPaper* p) { return p ? p->PaperNum : int16_t(-1); };
    auto binNum = [](const TKivBinInfo* b) { return b ? b->binNumber : int16_t(-1); };
    EXPECT_EQ(paperNum(info.GetPaperByNum(DMPAPER_LETTER)), DMPAPER_LETTER);
    EXPECT_EQ(paperNum(info.GetPaperByNum(DMPAPER_A3)), -1);
    // Lookup by name ignores letter case but wants the whole name: "A4 small" misses "A4 (small)"
    // for lack of the brackets, while the fuzzy search after it finds that paper.
    EXPECT_EQ(paperNum(info.GetPaperByName(u"lEtTeR")), DMPAPER_LETTER);
    EXPECT_EQ(paperNum(info.GetPaperByName(u"A4 small")), -1);
    EXPECT_EQ(paperNum(info.FindPaperByName(u"A4 SMALL")), OwnSmallA4);
    EXPECT_EQ(paperNum(info.FindPaperByName(u"A4")), DMPAPER_A4);  // the first paper holding the word
    EXPECT_EQ(binNum(info.FindBinByNum(DMBIN_LOWER)), DMBIN_LOWER);
    // Bin 12 is not listed: its standard name "Override Bin #12" finds the rear bin.
    EXPECT_EQ(binNum(info.FindBinByNum(12)), RearBin);
    // No bin name holds "#13", so the fallback to the standard name fails too.
    EXPECT_EQ(binNum(info.FindBinByNum(13)), -1);
    EXPECT_EQ(binNum(info.FindBinByName(u"rear bin")), RearBin);

    struct Case {
        int X, Y, WantX, WantY;
    };
    for (Case c : {Case{300, 300, 1200, 600}, Case{600, 600, 1200, 600}, Case{1200, 1200, 300, 300},
                   Case{0, 0, 1200, 600}, Case{700, 100, 1200, 600}}) {
        const TKivResolution* r = info.GetResolution(c.X, c.Y);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->HorzRes, c.WantX) << c.X << "x" << c.Y;
        EXPECT_EQ(r->VertRes, c.WantY) << c.X << "x" << c.Y;
    }
    info.Resolutions().clear();
    // With no resolutions to choose from the answer is null, so callers have to check it.
    EXPECT_EQ(info.GetResolution(1, 1), nullptr);
}

// The first text is cut at each blank and every piece must occur somewhere in the second, in any
// order and letter case. An empty piece matches nothing, so a leading or doubled blank fails,
// while a single trailing blank merely ends the last word. The two arguments are not
// interchangeable: "A4 SMALL" does not match "A4", though "A4" would be found in "A4 (small)".
TEST(PrinterInfoNames, FuzzyComparisonNeedsEveryBlankSeparatedWord) {
    struct Case {
        const char16_t* Wanted;
        const char16_t* Candidate;
        bool Match;
    };
    const Case cases[] = {
        {u"A4 SMALL", u"a4 (small) sheet", true},
        {u"a4 small", u"SMALL A4", true},
        {u"A4 SMALL", u"A4", false},
        {u"A4 SMALL", u"SMALL", false},
        {u"", u"anything", false},
        {u" A4", u"A4", false},
        {u"A4  SMALL", u"A4 SMALL", false},
        {u"A4 ", u"A4", true},
        {u"A4  ", u"A4", false},
        {u"Override Bin #12", u"Rear override bin #12", true},
        {u"Override Bin #12", u"Override Bin #1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKivPrinterInfo::CompareStrings(c.Wanted, c.Candidate), c.Match)
            << StringToUtf8(c.Wanted) << " / " << StringToUtf8(c.Candidate);
}

TEST(PrinterInfoNames, StandardPaperAndBinNames) {
    // Numbers without a name of their own answer "Letter", negative ones included, so that answer
    // alone does not prove the paper is Letter.
    const std::pair<int, const char16_t*> papers[] = {
        {1, u"Letter"},   {2, u"LETTER SMALL"}, {9, u"A4"},     {10, u"A4 SMALL"},
        {16, u"10 14"},   {47, u"ENV_INVITE"},  {48, u"Letter"}, {70, u"A6"},
        {71, u"Letter"},  {96, u"PENV_1"},      {105, u"PENV_10"}, {106, u"Letter"},
        {109, u"PENV_1_ROTATED"}, {118, u"PENV_10_ROTATED"}, {119, u"Letter"}, {256, u"Custom"},
        {0, u"Letter"},   {-9, u"Letter"},
    };
    for (auto [number, name] : papers) EXPECT_EQ(TKivPrinterInfo::GetPaperName(number), name) << number;
    int named = 0;
    // Number 1 is counted separately because its real name equals the fallback. The total catches
    // a name added or lost at a number the table above does not list.
    for (int n = 0; n <= 300; ++n)
        if (n == 1 || TKivPrinterInfo::GetPaperName(n) != u"Letter") ++named;
    EXPECT_EQ(named, 104);

    // Numbers without a standard name give "Override Bin #" and the number. FindBinByNum searches
    // the driver's names with this text, so its wording affects which bins are found.
    const std::pair<int, const char16_t*> bins[] = {
        {1, u"Upper"}, {6, u"Envelope Manual"}, {11, u"Large Capacity"}, {14, u"Cassette"}, {15, u"Form Source"},
        {0, u"Override Bin #0"}, {12, u"Override Bin #12"}, {13, u"Override Bin #13"}, {-3, u"Override Bin #-3"},
    };
    for (auto [number, name] : bins) EXPECT_EQ(TKivPrinterInfo::GetBinName(number), name) << number;
}

// A paper number is looked up in the driver's list first and then by its standard name.
// DMPAPER_A4SMALL is 10, which is not listed; its name "A4 SMALL" has both words in "A4 (small)",
// so the printer's own number 300 is written.
TEST_F(PrinterInfoTest, SetValuesWritesPapersFoundByNumberOrByName) {
    struct Case {
        const char* What;
        int PaperSize;         // 0: not set
        const char16_t* Form;  // null: not set
        int16_t WantPaper;
        bool WantFormName;
    };
    const Case cases[] = {
        {"listed number", DMPAPER_A4, nullptr, DMPAPER_A4, false},
        {"unlisted number whose standard name matches", DMPAPER_A4SMALL, nullptr, OwnSmallA4, false},
        {"form name in any letter case", 0, u"letter", DMPAPER_LETTER, true},
        {"unknown form name, listed number", DMPAPER_LETTER, u"Poster", DMPAPER_LETTER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from A4 with the form flag raised, so a flag found cleared afterwards
        // was cleared by SetValues.
        EditMode([](DEVMODEW& m) {
            m.dmPaperSize = DMPAPER_A4;
            m.dmFields |= DM_FORMNAME;
        });
        TKivPrinterSettings settings;
        if (c.PaperSize) settings.SetPaperSize(c.PaperSize);
        if (c.Form) settings.SetFormName(c.Form);
        settings.SetValues(false);
        const DEVMODEW m = Mode();
        EXPECT_TRUE(m.dmFields & DM_PAPERSIZE);
        EXPECT_EQ(m.dmPaperSize, c.WantPaper);
        // A paper chosen by number alone drops the form flag, so the device mode does not keep a
        // form name beside a different number.
        EXPECT_EQ((m.dmFields & DM_FORMNAME) != 0, c.WantFormName);
        if (c.WantFormName) {
            // The name written is the driver's spelling of the paper found: "letter" becomes
            // "Letter", and the unknown "Poster" gives way to the name of paper number 1.
            EXPECT_EQ(ReadBounded(m.dmFormName, CCHFORMNAME), u"Letter");
        }
    }
}

TEST_F(PrinterInfoTest, SetValuesWritesOnlyValuesTheDriverTakes) {
    struct Case {
        const char* What;
        TKivPrintSettings Index;
        int Value;
        // A pointer to member lets one loop check a different device mode field in each case.
        int16_t DEVMODEW::*Field;
        int16_t Want;  // what the field holds afterwards
    };
    // A refused value leaves the field at its default. Orientation 3 leaves 1 and colour 3 leaves
    // 2, and bin 13, which no listed name matches, leaves the upper bin.
    const Case cases[] = {
        {"landscape", kpsOrientation, 2, &DEVMODEW::dmOrientation, 2},
        {"orientation 3", kpsOrientation, 3, &DEVMODEW::dmOrientation, 1},
        {"quality -3", kpsPrintQuality, -3, &DEVMODEW::dmPrintQuality, -3},
        {"quality 300 dpi", kpsPrintQuality, 600, &DEVMODEW::dmPrintQuality, 300},
        {"monochrome", kpsColor, 1, &DEVMODEW::dmColor, 1},
        {"colour 3", kpsColor, 3, &DEVMODEW::dmColor, 2},
        {"copies", kpsCopies, 7, &DEVMODEW::dmCopies, 7},
        {"scale", kpsScale, 80, &DEVMODEW::dmScale, 80},
        {"duplex", kpsDuplex, 2, &DEVMODEW::dmDuplex, 2},
        {"collate", kpsCollate, 0, &DEVMODEW::dmCollate, 0},
        {"listed bin", kpsDefaultSource, DMBIN_LOWER, &DEVMODEW::dmDefaultSource, DMBIN_LOWER},
        {"bin found by its standard name", kpsDefaultSource, 12, &DEVMODEW::dmDefaultSource, RearBin},
        {"unknown bin", kpsDefaultSource, 13, &DEVMODEW::dmDefaultSource, DMBIN_UPPER},
        {"Y resolution is never written", kpsYResolution, 150, &DEVMODEW::dmYResolution, 300},
        {"TrueType option is never written", kpsTTOption, 1, &DEVMODEW::dmTTOption, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Without a fresh device mode a value accepted in one case could pass for the default
        // expected in a later one.
        KivResetPrinter();
        TKivPrinterSettings settings;
        settings.SetPSProperty(c.Index, c.Value);
        settings.SetValues(false);
        EXPECT_EQ(Mode().*c.Field, c.Want);
    }
}

TEST_F(PrinterInfoTest, ValuesNotSetTakeThePrintersCachedDefaults) {
    // Must come before the edit, otherwise the landscape mode with 5 copies would itself be stored
    // as the defaults.
    TKivPrinterInfo cached;  // the defaults are kept now
    EditMode([](DEVMODEW& m) {
        m.dmOrientation = DMORIENT_LANDSCAPE;
        m.dmCopies = 5;
    });
    TKivPrinterSettings settings;
    settings.SetScale(90);
    settings.SetValues(false);
    const DEVMODEW m = Mode();
    EXPECT_EQ(m.dmScale, 90);
    // Setting the scale alone also put orientation and copies back to the cached defaults, undoing
    // the direct edit.
    EXPECT_EQ(m.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(m.dmCopies, 1);
    // Without the paper or form flag the paper is left alone.
    EXPECT_EQ(m.dmPaperSize, DMPAPER_A4);

    EditMode([](DEVMODEW& m) { m.dmScale = 50; });
    TKivPrinterSettings nothing;
    nothing.SetValues(true);  // reset first: the driver's fresh mode
    EXPECT_EQ(Mode().dmScale, 100);
}

// Lengths are in tenths of a millimetre, so 1500 by 1000 is a sheet of 150 by 100 mm. The
// user-defined paper number is enough to have the size written and, on reading, to mark the paper
// as custom.
TEST_F(PrinterInfoTest, CustomPaperSizeTravelsBothWays) {
    TKivPrinterSettings out;
    out.SetPaperSize(DMPAPER_USER);
    out.SetPaperLength(1500);
    out.SetPaperWidth(1000);
    out.SetValues(false);
    DEVMODEW m = Mode();
    EXPECT_EQ(m.dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(m.dmPaperLength, 1500);
    EXPECT_EQ(m.dmPaperWidth, 1000);
    // The driver looks at length and width only when their flags are raised, so both flags are
    // checked along with the values.
    EXPECT_EQ(m.dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH), DM_PAPERLENGTH | DM_PAPERWIDTH);

    TKivPrinterSettings in;
    in.GetValues();
    EXPECT_TRUE(in.CustomPaperSize());
    EXPECT_EQ(in.PaperSize(), DMPAPER_USER);
    EXPECT_EQ(in.PaperLength(), 1500);
    EXPECT_EQ(in.PaperWidth(), 1000);

    // A listed paper marked custom also carries its length and width.
    TKivPrinterSettings listed;
    listed.SetPaperSize(DMPAPER_LETTER);
    listed.SetPaperLength(2800);
    listed.SetPaperWidth(2150);
    listed.SetCustomPaperSize(true);
    listed.SetValues(false);
    m = Mode();
    EXPECT_EQ(m.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(m.dmPaperLength, 2800);

    // Without the custom mark a listed paper's size is the driver's business.
    KivResetPrinter();
    TKivPrinterSettings plain;
    plain.SetPaperSize(DMPAPER_LETTER);
    plain.SetPaperLength(2800);
    plain.SetValues(false);
    m = Mode();
    EXPECT_EQ(m.dmFields & DM_PAPERLENGTH, 0u);
}

TEST_F(PrinterInfoTest, GetValuesTakesLengthAndWidthFromThePaperInItsOrientation) {
    struct Case {
        int16_t Orientation;
        int Length, Width;
    };
    // The device mode names only A4; its sides come from the paper list. Portrait takes the 2970
    // side as length, landscape takes 2100.
    for (Case c : {Case{DMORIENT_PORTRAIT, 2970, 2100}, Case{DMORIENT_LANDSCAPE, 2100, 2970}}) {
        EditMode([&](DEVMODEW& m) { m.dmOrientation = c.Orientation; });
        TKivPrinterSettings s;
        s.GetValues();
        EXPECT_EQ(s.Orientation(), c.Orientation);
        EXPECT_EQ(s.PaperSize(), DMPAPER_A4);
        EXPECT_EQ(s.FormName(), u"A4");
        EXPECT_EQ(s.PaperLength(), c.Length);
        EXPECT_EQ(s.PaperWidth(), c.Width);
        EXPECT_FALSE(s.CustomPaperSize());
        EXPECT_EQ(s.Copies(), 1);
        EXPECT_EQ(s.DefaultSource(), DMBIN_UPPER);
    }
}

TEST_F(PrinterInfoTest, AnUnknownFormNameKeepsThePaperFoundByNumber) {
    EditMode([](DEVMODEW& m) {
        m.dmPaperSize = DMPAPER_LETTER;
        m.dmFields |= DM_FORMNAME | DM_PAPERSIZE;
        CopyBounded(m.dmFormName, CCHFORMNAME, u"Poster");
    });
    TKivPrinterSettings s;
    s.GetValues();
    // The unknown name is kept as read, while the sides come from Letter's number: 2794 by 2159.
    EXPECT_EQ(s.FormName(), u"Poster");
    EXPECT_EQ(s.PaperLength(), 2794);
    EXPECT_EQ(s.PaperWidth(), 2159);

    // A known form name wins over the number.
    EditMode([](DEVMODEW& m) { CopyBounded(m.dmFormName, CCHFORMNAME, u"a4 (SMALL)"); });
    TKivPrinterSettings named;
    named.GetValues();
    // The number in the device mode is still Letter's, so 2870 can only come from the form name,
    // matched without regard to letter case.
    EXPECT_EQ(named.PaperLength(), 2870);
}

TEST_F(PrinterInfoTest, TheCacheKeepsWhatItFirstSaw) {
    TKivPrinterInfo first;
    // Office is shared with the registry, so this changes what the driver would answer from now
    // on. The second object still sees four papers because it is served from the cache.
    Office->Caps.Papers.resize(1);
    TKivPrinterInfo second;
    EXPECT_EQ(second.PaperList().size(), 4u);
    KivClearPrinterInfoCache();
    TKivPrinterInfo third;
    EXPECT_EQ(third.PaperList().size(), 1u);
}

TEST_F(PrinterInfoTest, AFailureWhileTheCacheIsFilledDoesNotBlindLaterLookups) {
    Office->FailingQueries = {DC_BINS};
    // The failing bin query makes the constructor throw.
    EXPECT_THROW(TKivPrinterInfo{}, EPrinter);
    Office->FailingQueries.clear();
    // The cache is deliberately not cleared here: a half-filled entry left by the failure would
    // show up as missing papers, bins or defaults.
    TKivPrinterInfo info;
    EXPECT_EQ(info.PaperList().size(), 4u);
    EXPECT_EQ(info.BinList().size(), 3u);
    EXPECT_EQ(info.PrinterSettings().PaperSize(), DMPAPER_A4);
}

TEST_F(PrinterInfoTest, AFailedOrNegativeCopiesAnswerMeansNoCopies) {
    // Unlike the bin query, a failing copies query does not throw; it counts as 0.
    Office->FailingQueries = {DC_COPIES};
    {
        TKivPrinterInfo info;
        EXPECT_EQ(info.Copies(), 0);
        EXPECT_EQ(info.PaperList().size(), 4u);  // the other queries still answered
    }
    Office->FailingQueries.clear();
    Office->Caps.MaxCopies = -1;
    // The 0 from the failed query is cached, so without this the negative answer would not be
    // asked for.
    KivClearPrinterInfoCache();
    TKivPrinterInfo info;
    EXPECT_EQ(info.Copies(), 0);
}

TEST_F(PrinterInfoTest, ResetPrinterGivesTheDriversFreshDeviceMode) {
    EditMode([](DEVMODEW& m) {
        m.dmCopies = 9;
        m.dmOrientation = DMORIENT_LANDSCAPE;
    });
    KivResetPrinter();
    // The reset replaces the device mode but keeps the selected printer.
    EXPECT_EQ(Printer()->Printers()[Printer()->PrinterIndex()], u"Kiv Office");
    EXPECT_EQ(Mode().dmCopies, 1);
    EXPECT_EQ(Mode().dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(KivGetPrinterCount(), Printer()->Printers().Count());
    EXPECT_EQ(KivWinVersion(), kwvWinNT);
}

TEST_F(PrinterInfoTest, SettingsChangedDuringAJobResetTheJobsDeviceContext) {
    Printer()->BeginDoc();
    HDC dc = Printer()->Handle();
    GdiDCState before;
    // Handles and the live object count are taken while the job is open and before the change, as
    // the baseline for what a device context reset must preserve.
    ASSERT_TRUE(GdiGetDCState(dc, before));
    const int live = GdiLiveObjectCount();
    TKivPrinterSettings s;
    s.SetOrientation(DMORIENT_LANDSCAPE);
    s.SetValues(false);
    GdiDCState after;
    ASSERT_TRUE(GdiGetDCState(dc, after));
    EXPECT_EQ(after.Pen, before.Pen);
    EXPECT_EQ(after.Brush, before.Brush);
    EXPECT_EQ(after.Font, before.Font);
    // An equal count shows that restoring pen, brush and font left no extra objects behind.
    EXPECT_EQ(GdiLiveObjectCount(), live);
    Printer()->EndDoc();
    // Guards the call to back() below, which is undefined on an empty list.
    ASSERT_FALSE(Office->Jobs().empty());
    const auto& resets = Office->Jobs().back().ResetDCCalls;
    // One SetValues causes one reset, and it carries the whole device mode: the paper arrives
    // although only the orientation was set.
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].Orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(resets[0].PaperSize, DMPAPER_A4);
}

TEST_F(PrinterInfoTest, WithoutPrintersNothingIsReadOrWritten) {
    TPrinterConfig none;
    none.CupsEnabled = false;
    none.PdfPrinterEnabled = false;
    PrinterRegistry().RemoveTestPrinters();
    // This override lies on top of the fixture's and ends with the test body, before TearDown ends
    // the outer one.
    TPrinterConfigOverride config(none);
    ASSERT_EQ(KivGetPrinterCount(), 0);
    TKivPrinterInfo info;
    EXPECT_TRUE(info.PaperList().empty());
    EXPECT_EQ(info.PrinterName(), u"");
    KivResetPrinter();
    TKivPrinterSettings s;
    s.SetOrientation(2);
    // Neither call may throw or change anything without a printer: the orientation set above
    // survives the read, and the paper stays unset.
    s.SetValues(true);
    s.GetValues();
    EXPECT_EQ(s.Orientation(), 2);
    EXPECT_EQ(s.PaperSize(), 0);
    EXPECT_FALSE(s.IsSet(kpsPaperSize));
}

TEST_F(PrinterInfoTest, PrinterSetupsReachTheDriverAfterStartUp) {
    KivOutputStartup();
    struct Uninstall {
        // The printer side is global, so it is taken out again in a destructor, which also runs
        // when an assertion leaves the test early.
        ~Uninstall() { KivSetSetupPrinter(nullptr); }
    } uninstall;
    // Tests elsewhere may have put another printer side in place.
    KivSetSetupPrinter(&KivDriverSetupPrinter());
    // Left, top, right and bottom in thousandths of an inch. At 300 pixels per inch 250 becomes 75
    // pixels, 100 becomes 30, 500 becomes 150 and 200 becomes 60.
    Office->PrinterMargins = {250, 100, 500, 200};

    TKivSetupPrinter& printer = KivSetupPrinter();
    EXPECT_EQ(printer.PrinterCount(), KivGetPrinterCount());
    EXPECT_TRUE(printer.HasDefaultPrinter());
    EXPECT_NE(dynamic_cast<TKivPrinterSettings*>(printer.NewPrinterSettings().get()), nullptr);
    const TKivPrinterPageMetrics m = printer.PageMetrics();
    EXPECT_EQ(m.PixelsPerInchX, 300);
    EXPECT_EQ(m.AreaLeft, 75);
    EXPECT_EQ(m.AreaTop, 30);
    // The area's right and bottom are positions on the sheet, so those margins are found by
    // subtracting from the physical size.
    EXPECT_EQ(m.PhysicalWidth - m.AreaRight, 150);
    EXPECT_EQ(m.PhysicalHeight - m.AreaBottom, 60);

    TKivPrinterSetup setup;
    setup.SetOrientation(2);
    setup.SetCopies(3);
    // Besides writing to the driver this reads the result back, which is how the paper, not set
    // here, comes to be A4.
    setup.SetData();
    EXPECT_EQ(Mode().dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(Mode().dmCopies, 3);
    EXPECT_EQ(setup.PaperSize(), DMPAPER_A4);
    // An inch is 254 tenths of a millimetre. In landscape the length is A4's short side: 2100 /
    // 254 is about 8.27 inches.
    EXPECT_DOUBLE_EQ(setup.Length(), 2100 / 254.0);
    EXPECT_DOUBLE_EQ(setup.Width(), 2970 / 254.0);
    EXPECT_DOUBLE_EQ(setup.LeftPrintArea(), 0.25);
}

TEST_F(PrinterInfoTest, APaperChosenByNumberAfterReadingTheDriverReachesIt) {
    KivOutputStartup();
    struct Uninstall {
        ~Uninstall() { KivSetSetupPrinter(nullptr); }
    } uninstall;
    KivSetSetupPrinter(&KivDriverSetupPrinter());
    TKivPrinterSetup setup;
    // Reading also brings in the form name "A4". A form name wins over a number, so the paper set
    // next reaches the driver only if the name read here no longer decides.
    setup.GetData();
    ASSERT_EQ(setup.PaperSize(), DMPAPER_A4);
    setup.SetPaperSize(DMPAPER_LETTER);
    setup.SetData();
    EXPECT_EQ(Mode().dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(setup.PaperSize(), DMPAPER_LETTER);
    // A form name chosen with it still decides.
    setup.SetFormName(u"A4");
    setup.SetData();
    EXPECT_EQ(Mode().dmPaperSize, DMPAPER_A4);
}
