// The page setup: form streaming with its defaults and old entries, the paper
// table, lengths in every unit, turning the paper, the driver codes and the
// hand-over to and from the printer setup and the printer itself.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Exceptions.h"
#include "report/PSetup.h"
#include "tests/report/SetupFixtures.h"

using namespace vektest;

namespace {

// The platform's printer orientation has values of the same names.
constexpr TVekPaperOrientation Portrait = TVekPaperOrientation::poPortrait;
constexpr TVekPaperOrientation Landscape = TVekPaperOrientation::poLandscape;
constexpr TVekPaperOrientation UseCurrent = TVekPaperOrientation::poUseCurrent;

constexpr double MM = 1 / 25.4;  // an inch per millimetre

String FormOf(TSetupHolder& holder) { return WriteComponentToText(&holder); }

// Every stored setting the form carries, as text, for comparing two setups.
String Settings(TVekPageSetup& s)
{
    String out;
    // Nested objects are skipped, as they have no comparable text of their own. The preview
    // settings are therefore walked separately below, and another nested object would need a loop
    // of its own.
    for (const TPropInfo* info : GetPropList(s.ClassType()))
        if (info->Kind != tkClass)
            out += info->Name + u"=" + GetPropValue(&s, info->Name) + u";";
    for (const TPropInfo* info : GetPropList(s.PreviewSettings()->ClassType()))
        out += info->Name + u"=" + GetPropValue(s.PreviewSettings(), info->Name) + u";";
    return out;
}

class PageSetupStreaming : public NoPrinterFixture {
protected:
    void SetUp() override
    {
        // The base fixture sets up the surroundings without a printer, so it must run before the
        // holder and its page setup are created.
        NoPrinterFixture::SetUp();
        // Form text names its class, and registration lets that name be resolved when a form is
        // read.
        RegisterClass(TSetupHolder::StaticClass());
        Holder = std::make_unique<TSetupHolder>(nullptr);
        Holder->SetName(u"Holder");
    }
    // Refers into the holder, so it is valid only after SetUp has run and until the holder goes.
    TVekPageSetup& PS() { return *Holder->PageSetup(); }
    std::unique_ptr<TSetupHolder> Holder;
};

}  // namespace

TEST_F(PageSetupStreaming, ANewSetupStoresOnlyItsPaperDimensions)
{
    // Height and width are written even at their starting values. The other settings, such as
    // margins of 0.5, are left out while they stand at their defaults.
    EXPECT_EQ(FormOf(*Holder), u"object Holder: TSetupHolder\n"
                               u"  PageSetup.Height = 11.0\n"
                               u"  PageSetup.Width = 8.5\n"
                               u"end\n");
}

TEST_F(PageSetupStreaming, ChangedSettingsComeBackFromTheForm)
{
    // The settings below leave their starting values, since a setting at its default is not
    // written and would come back right without proving anything.
    TVekPageSetup& s = PS();
    s.SetSize(psA4);
    s.SetOrientation(Landscape);
    s.SetSource(psOverride);
    s.SetSourceNum(260);
    s.SetDuplex(pdDuplexShortEdge);
    s.SetCopies(12);
    s.SetPrintQuality(pqDraft);
    s.SetTrueTypeOption(ttSubDev);
    s.SetLeftMargin(0.25);
    // A third has no finite decimal form. The text must carry enough digits to give the identical
    // double back, as the exact comparison further down demands.
    s.SetTopMargin(1.0 / 3);
    s.SetColor(false);
    s.SetRangeStart(2);
    s.SetRangeEnd(9);
    s.SetDestination(destFile);
    s.SetAdjustMargin(false);
    s.SetTextDriverCompatibility(true);
    s.SetDirectPrinter(true);
    s.SetCollatedCopies(false);
    // The quotes inside the name have to be escaped in the form text, or the string would end too
    // early when read.
    s.SetFormName(u"A4 'Office'");
    s.PreviewSettings()->SetModalPreview(mpModal);
    s.PreviewSettings()->SetPreviewOwner(TVekPreviewOwner::poFormOwned);
    s.PreviewSettings()->SetFormStyle(pfsStayOnTop);
    s.PreviewSettings()->SetWindowState(wsNormal);
    s.PreviewSettings()->SetZoom(kzPage);
    const String form = FormOf(*Holder);
    // Margins are stored only when they are not 0.5.
    EXPECT_NE(form.find(u"PageSetup.LeftMargin = 0.25\n"), String::npos);
    EXPECT_EQ(form.find(u"RightMargin"), String::npos);
    EXPECT_EQ(form.find(u"BottomMargin"), String::npos);
    EXPECT_EQ(form.find(u"PixelsPerUnit"), String::npos);

    // A new holder starts from defaults, so whatever differs from them after reading came from the
    // text.
    TSetupHolder back(nullptr);
    ReadComponentFromText(form, &back);
    EXPECT_EQ(Settings(*back.PageSetup()), Settings(s));
    EXPECT_EQ(back.PageSetup()->TopMargin(), 1.0 / 3);
    EXPECT_EQ(back.PageSetup()->RightMargin(), 0.5);
    // Writing the copy again must give the same text, which shows that reading and writing do not
    // drift, not even in the digits of a length.
    EXPECT_EQ(FormOf(back), form);
}

TEST_F(PageSetupStreaming, TheOldResolutionEntryIsReadAndDropped)
{
    ReadComponentFromText(u"object Holder: TSetupHolder\n"
                          u"  PageSetup.PixelsPerUnit = 72\n"
                          u"  PageSetup.BottomMargin = 0.75\n"
                          u"end\n",
                          Holder.get());
    // Forms with this entry must still load, but the number is discarded: the density stays at 300
    // and not 72. The entries after it are read normally, and the next write leaves it out.
    EXPECT_EQ(PS().PixelsPerUnit(), 300.0);
    EXPECT_EQ(PS().BottomMargin(), 0.75);
    EXPECT_EQ(FormOf(*Holder).find(u"PixelsPerUnit"), String::npos);
}

TEST_F(PageSetupStreaming, LengthsReadFromAFormAreAlreadyInItsUnits)
{
    // Units comes after the lengths in the text. Were it handled like a change by the user, 279.4
    // would be multiplied by 25.4; during reading the unit is just recorded.
    ReadComponentFromText(u"object Holder: TSetupHolder\n"
                          u"  PageSetup.Height = 279.4\n"
                          u"  PageSetup.Width = 215.9\n"
                          u"  PageSetup.LeftMargin = 12.7\n"
                          u"  PageSetup.Units = unitMiliMeters\n"
                          u"end\n",
                          Holder.get());
    EXPECT_EQ(PS().Units(), unitMiliMeters);
    EXPECT_EQ(PS().Height(), 279.4);
    EXPECT_EQ(PS().Width(), 215.9);
    EXPECT_EQ(PS().LeftMargin(), 12.7);
    // A margin missing from the form stays at the number 0.5 in whatever unit the form names. This
    // matches the writer, which leaves out a margin when its number is 0.5, whatever the unit.
    EXPECT_EQ(PS().RightMargin(), 0.5);
}

TEST_F(PageSetupStreaming, CopiesOutsideTheirRangeAreRefused)
{
    // The setter refuses the number in both cases, but while a form is read the failure arrives as
    // EReadError. The old number of copies stays, and 9999 is the largest accepted.
    EXPECT_THROW(ReadComponentFromText(u"object Holder: TSetupHolder\n  PageSetup.Copies = 10000\nend\n", Holder.get()),
                 EReadError);
    EXPECT_EQ(PS().Copies(), 1);
    EXPECT_THROW(PS().SetCopies(10000), EInvalidArgument);
    EXPECT_THROW(PS().SetCopies(-1), EInvalidArgument);
    EXPECT_EQ(PS().Copies(), 1);
    PS().SetCopies(9999);
    EXPECT_EQ(PS().Copies(), 9999);
}

// --- The paper table ---------------------------------------------------------------

TEST(PaperCodes, EverySizeHasTheDriversNumberOfItsNameAndReadsBackExactly)
{
    // Names are looked up with the size itself as index, so names and enumeration must keep the
    // same order and length: 104 papers and psUseCurrent.
    ASSERT_EQ(VekPaperSizeNames().Names.size(), 105u);
    EXPECT_EQ(VekPaperSizeNames().Names[psCustom], u"psCustom");
    // A size's place in the enumeration is not its driver number: psCustom is the fourth place but
    // number 256 for the driver, and psUseCurrent sits at 27, which for the driver is psENV_DL.
    EXPECT_EQ(static_cast<int>(psCustom), 4);
    EXPECT_EQ(static_cast<int>(psUseCurrent), 27);
    EXPECT_EQ(VekPaperSizeNames().Names[psUseCurrent], u"psUseCurrent");

    // Numbers written out by hand, taken from both sides of the gaps, so that a shift in the table
    // shows even if both directions of the lookup agree with each other.
    const std::pair<TVekPaperSize, int> named[] = {
        {psLetter, 1},        {psLetterSmall, 2},    {psTabloid, 3},         {psLedger, 4},
        {psLegal, 5},         {psStatement, 6},      {psExecutive, 7},       {psA3, 8},
        {psA4, 9},            {psESheet, 26},        {psENV_DL, 27},         {psENV_INVITE, 47},
        {psLETTER_EXTRA, 50}, {psA6, 70},            {psLETTER_ROTATED, 75}, {psA6_ROTATED, 83},
        {psB6_JIS, 88},       {psB6_JIS_ROTATED, 89}, {ps12X11, 90},         {psP16K, 93},
        {psP32KBIG, 95},      {psPENV_1, 96},        {psPENV_10, 105},       {psPENV_1_ROTATED, 109},
        {psPENV_10_ROTATED, 118}, {psCustom, 256}};
    for (auto [size, code] : named)
        EXPECT_EQ(VekPaperCode(size), code) << StringToUtf8(VekPaperSizeNames().Names[size]);

    std::set<int> codes;
    for (int i = 0; i < VekPaperSizeCount; ++i) {
        const auto size = static_cast<TVekPaperSize>(i);
        // This value has no driver number of its own. It is the answer for a number without a
        // size, so it cannot make the round trip.
        if (size == psUseCurrent)
            continue;
        codes.insert(VekPaperCode(size));
        EXPECT_EQ(VekPaperSizeOfCode(VekPaperCode(size)), size) << StringToUtf8(VekPaperSizeNames().Names[size]);
    }
    // 104 different numbers for 104 papers means that no two share one, without which the way back
    // would be ambiguous.
    EXPECT_EQ(codes.size(), 104u);
    // The gaps of the table, and numbers past it, have no size.
    for (int code = -1; code <= 300; ++code) {
        // The loop runs from -1 to past the custom number 256, so it covers negative numbers, the
        // gaps and the numbers on both sides of 256.
        if (!codes.count(code)) {
            EXPECT_EQ(VekPaperSizeOfCode(code), psUseCurrent) << code;
        }
    }
    // The loop above takes its gaps from the codes found. These are fixed, so a number wrongly
    // given to a size is noticed here.
    for (int gap : {48, 49, 71, 74, 84, 87, 91, 92, 106, 108, 119, 255, 257})
        EXPECT_EQ(codes.count(gap), 0u) << gap;
}

// --- Choosing a size ----------------------------------------------------------------

namespace {

struct SizeCase {
    const char* Name;
    TVekPaperSize Size;
    TVekUnits Units;
    TVekPaperOrientation Orientation;
    // Set before the size is chosen. A size found in the table overwrites them; one without a row
    // must leave them exactly as they are.
    double WidthBefore, HeightBefore;  // in Units
    double Width, Height;              // in Units
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.Name; }

class PageSetupSize : public NoPrinterFixture, public ::testing::WithParamInterface<SizeCase> {};

}  // namespace

TEST_P(PageSetupSize, TakesItsDimensionsFromTheTableInTheSetupsUnits)
{
    const SizeCase& c = GetParam();
    TSetupHolder holder(nullptr);
    TVekPageSetup& s = *holder.PageSetup();
    // Unit and orientation come first, because changing them later would convert or turn the
    // lengths. The size is set last, so that the result is its doing alone.
    s.SetUnits(c.Units);
    s.SetOrientation(c.Orientation);
    s.SetWidth(c.WidthBefore);
    s.SetHeight(c.HeightBefore);
    s.SetSize(c.Size);
    EXPECT_EQ(s.Size(), c.Size);
    // Table sizes pass through a conversion, so a tiny rounding difference from the expected
    // product is allowed.
    EXPECT_NEAR(s.Width(), c.Width, 1e-9);
    EXPECT_NEAR(s.Height(), c.Height, 1e-9);
}

// Letter is 8.5 inches wide, times 25.4 gives 215.9 mm. Landscape swaps the table's sides, while
// the printer's own orientation leaves them upright. Ledger is 17 by 11 already in portrait, so
// wide does not mean turned. Sizes without table dimensions keep the numbers set before.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PageSetupSize,
    ::testing::Values(
        SizeCase{"A4InInches", psA4, unitInches, Portrait, 1, 1, 210 * MM, 297 * MM},
        SizeCase{"A4Landscape", psA4, unitInches, Landscape, 1, 1, 297 * MM, 210 * MM},
        SizeCase{"A4WhilePrinterOrientation", psA4, unitInches, UseCurrent, 1, 1, 210 * MM, 297 * MM},
        SizeCase{"LetterInMillimetres", psLetter, unitMiliMeters, Portrait, 1, 1, 215.9, 279.4},
        SizeCase{"A3InCentimetres", psA3, unitCentiMeters, Portrait, 1, 1, 29.7, 42},
        SizeCase{"LedgerIsWide", psLedger, unitInches, Portrait, 1, 1, 17, 11},
        SizeCase{"Envelope12", psEnv_12, unitInches, Portrait, 1, 1, 4.5, 11},
        SizeCase{"Executive", psExecutive, unitInches, Portrait, 1, 1, 7.25, 10.5},
        SizeCase{"CustomKeepsItsSize", psCustom, unitInches, Portrait, 5, 7, 5, 7},
        // Dimensions that do not come from the table are the page's own,
        // already turned: choosing such a size in landscape keeps them.
        SizeCase{"CustomKeepsItsSizeInLandscape", psCustom, unitInches, Landscape, 7, 5, 7, 5},
        SizeCase{"SizeWithoutRowKeepsInLandscape", psENV_DL, unitInches, Landscape, 11, 8.5, 11, 8.5},
        SizeCase{"SizeAfterUseCurrentKeeps", psA2, unitMiliMeters, Portrait, 420, 594, 420, 594}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- Units ----------------------------------------------------------------------------

namespace {

struct UnitCase {
    const char* Name;
    TVekUnits From, To;
    double Factor;  // one From is this many To
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.Name; }

class PageSetupUnits : public NoPrinterFixture, public ::testing::WithParamInterface<UnitCase> {};

}  // namespace

TEST_P(PageSetupUnits, ConvertEveryLengthAndThePixelDensity)
{
    const UnitCase& c = GetParam();
    TSetupHolder holder(nullptr);
    TVekPageSetup& s = *holder.PageSetup();
    s.SetUnits(c.From);
    s.SetWidth(8);
    // With these margins the printable part is 8 - 0.25 - 0.75 = 7 wide and 10 - 1 - 2 = 7 high,
    // which is where the 7 in the checks below comes from.
    s.SetHeight(10);
    s.SetLeftMargin(0.25);
    s.SetRightMargin(0.75);
    s.SetTopMargin(1);
    s.SetBottomMargin(2);
    s.SetLeftPrint(0.125);
    s.SetBottomPrint(0.5);
    s.SetPixelsPerUnit(100);
    // Taken before the unit changes, because the density per inch must not depend on the unit the
    // lengths are in.
    const int ppi = s.PixelsPerInch();

    s.SetUnits(c.To);
    EXPECT_EQ(s.Units(), c.To);
    EXPECT_DOUBLE_EQ(s.Width(), 8 * c.Factor);
    EXPECT_DOUBLE_EQ(s.Height(), 10 * c.Factor);
    EXPECT_DOUBLE_EQ(s.LeftMargin(), 0.25 * c.Factor);
    EXPECT_DOUBLE_EQ(s.RightMargin(), 0.75 * c.Factor);
    EXPECT_DOUBLE_EQ(s.TopMargin(), 1 * c.Factor);
    EXPECT_DOUBLE_EQ(s.BottomMargin(), 2 * c.Factor);
    EXPECT_DOUBLE_EQ(s.LeftPrint(), 0.125 * c.Factor);
    EXPECT_DOUBLE_EQ(s.BottomPrint(), 0.5 * c.Factor);
    EXPECT_DOUBLE_EQ(s.PrintWidth(), 7 * c.Factor);
    EXPECT_DOUBLE_EQ(s.PrintHeight(), 7 * c.Factor);
    // A density goes the other way from a length: 100 pixels per inch are 100 / 25.4 per
    // millimetre, so it is divided where the lengths are multiplied.
    EXPECT_DOUBLE_EQ(s.PixelsPerUnit(), 100 / c.Factor);
    EXPECT_EQ(s.PixelsPerInch(), ppi);

    // Going back must restore the numbers, so repeated changes of the unit do not wear the layout
    // away.
    s.SetUnits(c.From);
    EXPECT_DOUBLE_EQ(s.Width(), 8);
    EXPECT_DOUBLE_EQ(s.LeftMargin(), 0.25);
    EXPECT_DOUBLE_EQ(s.PixelsPerUnit(), 100);
}

// Both directions of each pair are listed. Millimetres to centimetres has to give 0.1 directly,
// whether or not the code goes through inches.
INSTANTIATE_TEST_SUITE_P(Units, PageSetupUnits,
                         ::testing::Values(UnitCase{"InchesToMillimetres", unitInches, unitMiliMeters, 25.4},
                                           UnitCase{"InchesToCentimetres", unitInches, unitCentiMeters, 2.54},
                                           UnitCase{"MillimetresToCentimetres", unitMiliMeters, unitCentiMeters, 0.1},
                                           UnitCase{"CentimetresToMillimetres", unitCentiMeters, unitMiliMeters, 10},
                                           UnitCase{"MillimetresToInches", unitMiliMeters, unitInches, 1 / 25.4},
                                           UnitCase{"CentimetresToInches", unitCentiMeters, unitInches, 1 / 2.54}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(NoPrinterFixture, ASetupWithoutPageOnlyChangesItsUnit)
{
    // No page belongs to this setup, and then the unit is a mere label: 8.5 stays 8.5 and is read
    // as millimetres from here on. Set the unit first and the lengths after it on such a setup.
    TVekPageSetup s;
    s.SetUnits(unitMiliMeters);
    EXPECT_EQ(s.Units(), unitMiliMeters);
    EXPECT_EQ(s.Width(), 8.5);
    EXPECT_EQ(s.LeftMargin(), 0.5);
    EXPECT_EQ(s.PixelsPerUnit(), 300);
}

// --- Turning the paper --------------------------------------------------------------

namespace {

class PageSetupPrinter : public PrinterFixture {
protected:
    void ConfigurePrinter(TTestPrinter& p) override { p.Caps.MaxCopies = 99; }
};

constexpr double A4Width = 2100 / 254.0;
constexpr double A4Height = 2970 / 254.0;

}  // namespace

TEST_F(PageSetupPrinter, ThePrintersPaperIsTakenAndTurnedWithTheOrientation)
{
    TSetupHolder holder(nullptr);
    TVekPageSetup& s = *holder.PageSetup();
    // The rest of the test relies on this: with psUseCurrent the dimensions come from the
    // printer's A4 and not from the setup's own numbers.
    ASSERT_EQ(s.Size(), psUseCurrent);
    s.SetOrientation(Landscape);
    EXPECT_DOUBLE_EQ(s.Width(), A4Height);
    EXPECT_DOUBLE_EQ(s.Height(), A4Width);
    // Returning to the printer's orientation gives its upright paper again, not the sides as
    // landscape left them.
    s.SetOrientation(UseCurrent);
    EXPECT_DOUBLE_EQ(s.Width(), A4Width);
    EXPECT_DOUBLE_EQ(s.Height(), A4Height);
    // The printer's paper is also delivered in the unit of the setup: A4 reads 210 by 297 once the
    // unit is millimetres.
    s.SetUnits(unitMiliMeters);
    s.SetOrientation(Portrait);
    EXPECT_DOUBLE_EQ(s.Width(), 210);
    EXPECT_DOUBLE_EQ(s.Height(), 297);
}

TEST_F(PageSetupPrinter, APaperTheUserChoseKeepsItsSizeWhenTurned)
{
    TSetupHolder holder(nullptr);
    TVekPageSetup& s = *holder.PageSetup();
    // With a custom size the printer's A4 must not replace the numbers when the paper is turned;
    // the two sides just change places.
    s.SetSize(psCustom);
    s.SetWidth(5);
    s.SetHeight(8);
    s.SetOrientation(Landscape);
    EXPECT_EQ(s.Width(), 8);
    EXPECT_EQ(s.Height(), 5);
    s.SetOrientation(Portrait);
    EXPECT_EQ(s.Width(), 5);
    EXPECT_EQ(s.Height(), 8);
    s.SetOrientation(Landscape);
    // From landscape, the printer's orientation counts as upright and turns the sides back. From
    // portrait it would have nothing to swap.
    s.SetOrientation(UseCurrent);
    EXPECT_EQ(s.Width(), 5);
    EXPECT_EQ(s.Height(), 8);

    // A named size stays itself, though the printer holds A4.
    s.SetSize(psLetter);
    // Letter turns to 11 by 8.5. Taking the printer's A4 instead would give about 11.69 by 8.27.
    s.SetOrientation(Landscape);
    EXPECT_EQ(s.Width(), 11);
    EXPECT_EQ(s.Height(), 8.5);
}

TEST_F(PageSetupPrinter, SettingsOnTheirUseCurrentValueAreNeitherWrittenNorRead)
{
    TVekPageSetup s;
    TKivPrinterSetup& kps = *s.KivPrinterSetup();
    kps.SetCopies(5);
    kps.SetColor(1);
    kps.SetCollatedCopies(false);
    // Clears the marks that the three calls above left, so the settings found marked afterwards
    // are those that WriteToKPS wrote.
    kps.ClearSettings();
    s.WriteToKPS();
    std::vector<TKivPrintSettings> set;
    // Walks the settings by number from the first to the last named here; a setting added outside
    // these two would not be looked at.
    for (int i = kpsOrientation; i <= kpsFormName; ++i)
        if (kps.PrintSet(static_cast<TKivPrintSettings>(i)))
            set.push_back(static_cast<TKivPrintSettings>(i));
    // Copies, colour and collation are written even by a new setup. The rest stands at its
    // use-current value and leaves the printer's choice alone.
    EXPECT_EQ(set, (std::vector<TKivPrintSettings>{kpsCopies, kpsColor, kpsCollate}));
    EXPECT_EQ(s.Size(), psUseCurrent);
    EXPECT_EQ(kps.Copies(), 1);
    EXPECT_EQ(kps.Color(), 2);
    EXPECT_TRUE(kps.CollatedCopies());

    kps.SetOrientation(2);
    kps.SetDuplex(3);
    kps.SetPrintQuality(-1);
    kps.SetTTOption(3);
    kps.SetSource(2);
    // The record now holds real codes, yet the setup keeps its use-current values: reading them in
    // would freeze a choice meant to follow the printer.
    s.ReadFromKPS();
    EXPECT_EQ(s.Orientation(), UseCurrent);
    EXPECT_EQ(s.Duplex(), pdUseCurrent);
    EXPECT_EQ(s.PrintQuality(), pqUseCurrent);
    EXPECT_EQ(s.TrueTypeOption(), ttUseCurrent);
    EXPECT_EQ(s.Source(), ppsUseCurrent);
}

// --- Driver codes ---------------------------------------------------------------------

TEST_F(NoPrinterFixture, EverySettingIsWrittenInItsDriverCode)
{
    TVekPageSetup s;
    TKivPrinterSetup& kps = *s.KivPrinterSetup();
    // Each change is written at once, so a check sees the code of that change and not of a later
    // one.
    auto write = [&](const std::function<void()>& change) {
        change();
        s.WriteToKPS();
    };
    write([&] { s.SetOrientation(Landscape); });
    EXPECT_EQ(kps.Orientation(), 2);
    write([&] { s.SetOrientation(Portrait); });
    EXPECT_EQ(kps.Orientation(), 1);
    const std::pair<TVekPaperDuplex, int> duplex[] = {{pdSimplex, 1}, {pdDuplexLongEdge, 2}, {pdDuplexShortEdge, 3}};
    for (auto [value, code] : duplex) {
        write([&] { s.SetDuplex(value); });
        EXPECT_EQ(kps.Duplex(), code);
    }
    // The named qualities are the negative codes of the Windows driver interface, where positive
    // numbers mean dots per inch. A custom quality is written as 0.
    const std::pair<TVekPrintQuality, int> quality[] = {
        {pqHigh, -4}, {pqMedium, -3}, {pqLow, -2}, {pqDraft, -1}, {pqCustom, 0}};
    for (auto [value, code] : quality) {
        write([&] { s.SetPrintQuality(value); });
        EXPECT_EQ(kps.PrintQuality(), code);
    }
    const std::pair<TVekTrueTypeOption, int> truetype[] = {
        {ttBitmap, 1}, {ttDownLoad, 2}, {ttSubDev, 3}, {ttDownLoadOutline, 4}};
    for (auto [value, code] : truetype) {
        write([&] { s.SetTrueTypeOption(value); });
        EXPECT_EQ(kps.TTOption(), code);
    }
    write([&] { s.SetColor(false); });
    EXPECT_EQ(kps.Color(), 1);
    write([&] { s.SetColor(true); });
    EXPECT_EQ(kps.Color(), 2);
    // The custom size has number 256, and its sides travel along as lengths.
    write([&] { s.SetSize(psCustom); s.SetWidth(4); s.SetHeight(6); });
    EXPECT_EQ(kps.PaperSize(), 256);
    EXPECT_EQ(kps.Width(), 4);
    EXPECT_EQ(kps.Length(), 6);
    write([&] { s.SetUnits(unitCentiMeters); s.SetFormName(u"Label"); s.SetCopies(7); });
    // The record holds inches whatever the unit of the setup, so 4, now read as centimetres,
    // arrives as about 1.57.
    EXPECT_DOUBLE_EQ(kps.Width(), 4 / 2.54);  // a setup without page keeps its numbers
    EXPECT_EQ(kps.FormName(), u"Label");
    EXPECT_EQ(kps.Copies(), 7);
}

TEST_F(NoPrinterFixture, DriverCodesReadBackAndUnknownCodesTakeTheirFallback)
{
    TVekPageSetup s;
    TKivPrinterSetup& kps = *s.KivPrinterSetup();
    // These four start on a real value, because a setting at use-current would ignore what is
    // read. The first code in each table differs from this start, so the first read must really
    // change something.
    s.SetOrientation(Portrait);
    s.SetDuplex(pdSimplex);
    s.SetPrintQuality(pqHigh);
    s.SetTrueTypeOption(ttBitmap);
    auto read = [&](const std::function<void()>& change) {
        change();
        s.ReadFromKPS();
    };
    // A code without a meaning falls back to portrait.
    const std::pair<int, TVekPaperOrientation> orientation[] = {{2, Landscape}, {1, Portrait}, {0, Portrait}};
    for (auto [code, value] : orientation) {
        read([&] { kps.SetOrientation(code); });
        EXPECT_EQ(s.Orientation(), value) << code;
    }
    // Unknown codes such as 9 fall back to printing on one side.
    const std::pair<int, TVekPaperDuplex> duplex[] = {{2, pdDuplexLongEdge}, {3, pdDuplexShortEdge}, {1, pdSimplex},
                                                      {9, pdSimplex}};
    for (auto [code, value] : duplex) {
        read([&] { kps.SetDuplex(code); });
        EXPECT_EQ(s.Duplex(), value) << code;
    }
    // Positive numbers such as 600 are resolutions and become the custom quality, as does -5, just
    // beyond the named range.
    const std::pair<int, TVekPrintQuality> quality[] = {
        {-4, pqHigh}, {-3, pqMedium}, {-2, pqLow}, {-1, pqDraft}, {0, pqCustom}, {600, pqCustom}, {-5, pqCustom}};
    for (auto [code, value] : quality) {
        read([&] { kps.SetPrintQuality(code); });
        EXPECT_EQ(s.PrintQuality(), value) << code;
    }
    // Unknown codes fall back to downloading the fonts, the same answer as for code 2.
    const std::pair<int, TVekTrueTypeOption> truetype[] = {
        {1, ttBitmap}, {3, ttSubDev}, {4, ttDownLoadOutline}, {2, ttDownLoad}, {0, ttDownLoad}, {7, ttDownLoad}};
    for (auto [code, value] : truetype) {
        read([&] { kps.SetTTOption(code); });
        EXPECT_EQ(s.TrueTypeOption(), value) << code;
    }
    const std::pair<int, bool> color[] = {{2, true}, {1, false}, {0, false}};
    for (auto [code, value] : color) {
        read([&] { kps.SetColor(code); });
        EXPECT_EQ(s.Color(), value) << code;
    }
    // A paper number without a size leaves the size as it is.
    s.SetSize(psA4);
    read([&] { kps.SetPaperSize(48); });
    EXPECT_EQ(s.Size(), psA4);
    read([&] { kps.SetPaperSize(5); });
    EXPECT_EQ(s.Size(), psLegal);
}

TEST_F(NoPrinterFixture, WithoutPrinterLetterStandsInForThePrintersPaper)
{
    TVekPageSetup written;
    EXPECT_FALSE(written.GetAnyPrinters());
    TKivPrinterSetup& kps = *written.KivPrinterSetup();
    // The record already holds Letter's lengths but none of its marks after clearing, so writing
    // puts equal numbers over it and shows whether they are marked.
    kps.SetLength(11);
    kps.SetWidth(8.5);
    kps.ClearSettings();
    written.WriteToKPS();
    EXPECT_EQ(written.Size(), psLetter);
    EXPECT_EQ(kps.PaperSize(), 1);
    // Equal lengths still count as changed, so that a page file records them.
    EXPECT_TRUE(kps.PrintSet(kpsPaperLength));
    EXPECT_TRUE(kps.PrintSet(kpsPaperWidth));
    EXPECT_EQ(kps.Length(), 11);

    TVekPageSetup read;
    // Reading replaces psUseCurrent by Letter as well when there is no printer to ask, and the
    // density stays at the starting 300.
    read.ReadFromKPS();
    EXPECT_EQ(read.Size(), psLetter);
    EXPECT_EQ(read.PixelsPerUnit(), 300);
}

namespace {

struct BinCase {
    TVekPaperSource Source;
    int Code;
};

}  // namespace

TEST_F(NoPrinterFixture, BinsTravelAsTheirDriverNumbers)
{
    const BinCase bins[] = {{psUpper, 1},    {psLower, 2},       {psAuto, 7},     {psManual, 4},
                            {psEnvelope, 5}, {psEnvelopeManual, 6}, {psCassette, 14}, {psMiddle, 3},
                            {psSmallFmt, 9}, {psLargeCapacity, 11}, {psTractor, 8},  {psLargeFmt, 10}};
    TVekPageSetup s;
    for (const BinCase& b : bins) {
        // Checked in both directions, since the enumeration does not follow the order of the
        // driver numbers and each direction has to map every bin.
        EXPECT_EQ(s.SourceDtoW(b.Source), b.Code) << b.Code;
        EXPECT_EQ(s.SourceWtoD(b.Code), b.Source) << b.Code;
    }
    // Zero and negative numbers name no bin and mean the printer's own choice. In the other
    // direction that choice is written as 7, the automatic bin.
    EXPECT_EQ(s.SourceWtoD(0), ppsUseCurrent);
    EXPECT_EQ(s.SourceWtoD(-3), ppsUseCurrent);
    EXPECT_EQ(s.SourceDtoW(ppsUseCurrent), 7);
    EXPECT_EQ(s.SourceDtoW(psOverride), 7);  // SourceNum 0
    for (int other : {12, 13, 15, 260}) {
        // A positive number without a named bin becomes psOverride, and the call also stores the
        // number in SourceNum. The next two checks depend on that, so the order of these lines
        // matters.
        EXPECT_EQ(s.SourceWtoD(other), psOverride);
        EXPECT_EQ(s.SourceNum(), other);
        EXPECT_EQ(s.SourceDtoW(psOverride), other);
    }
}

// --- The printer ------------------------------------------------------------------------

TEST_F(PageSetupPrinter, LoadSettingsReachesThePrinter)
{
    TVekPageSetup sent;
    sent.SetOrientation(Landscape);
    sent.SetDuplex(pdDuplexLongEdge);
    sent.SetCopies(3);
    sent.SetSource(psLower);
    sent.SetColor(false);
    sent.LoadSettings();
    // Read from the printer after loading, so these checks see what the driver was given and not
    // what the setup remembers.
    const DEVMODEW mode = Mode();
    EXPECT_EQ(mode.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(mode.dmDuplex, 2);
    EXPECT_EQ(mode.dmCopies, 3);
    EXPECT_EQ(mode.dmDefaultSource, DMBIN_LOWER);
    EXPECT_EQ(mode.dmColor, 1);
    // What the driver made of it comes back at once.
    EXPECT_EQ(sent.KivPrinterSetup()->Orientation(), 2);
    // The record holds the width of the turned paper, so the long side of A4, about 11.69 inches,
    // is now the width.
    EXPECT_DOUBLE_EQ(sent.KivPrinterSetup()->Width(), A4Height);
}

TEST_F(PageSetupPrinter, CopySettingsReadsTheDriverBackAndRaisesMarginsIntoThePrintableArea)
{
    EditMode([](DEVMODEW& m) {
        // Without the form name bit, the paper number below is what names the paper.
        m.dmFields &= ~DM_FORMNAME;
        m.dmPaperSize = DMPAPER_LETTER;
        m.dmOrientation = DMORIENT_LANDSCAPE;
        m.dmDuplex = 2;
        m.dmCopies = 3;
        m.dmDefaultSource = DMBIN_LOWER;
    });
    // The setup starts on values that differ from the driver's and are not use-current, so that
    // reading back is allowed to replace them.
    TVekPageSetup read;
    read.SetSize(psA4);
    read.SetOrientation(Portrait);
    read.SetDuplex(pdSimplex);
    read.SetSource(psUpper);
    read.SetLeftMargin(0.2);
    read.SetRightMargin(0.3);
    read.SetTopMargin(0.05);
    read.CopySettings();
    EXPECT_EQ(read.Size(), psLetter);
    EXPECT_EQ(read.Orientation(), Landscape);
    EXPECT_EQ(read.Duplex(), pdDuplexLongEdge);
    EXPECT_EQ(read.Source(), psLower);
    EXPECT_EQ(read.Copies(), 3);
    // Letter is 2159 by 2794 tenths of a millimetre; in landscape the longer side is the width.
    EXPECT_DOUBLE_EQ(read.Width(), 2794 / 254.0);
    EXPECT_DOUBLE_EQ(read.Height(), 2159 / 254.0);
    EXPECT_EQ(read.PixelsPerUnit(), 600);
    EXPECT_EQ(read.PixelsPerInch(), 600);
    EXPECT_DOUBLE_EQ(read.LeftPrint(), 0.25);
    EXPECT_DOUBLE_EQ(read.TopPrint(), 0.1);
    EXPECT_DOUBLE_EQ(read.RightPrint(), 0.5);
    EXPECT_DOUBLE_EQ(read.BottomPrint(), 0.2);
    // A margin is raised to the edge the printer can reach but not lowered to it: 0.2 becomes
    // 0.25, 0.3 becomes 0.5 and 0.05 becomes 0.1. The bottom keeps its 0.5, which is above the
    // limit of 0.2.
    EXPECT_DOUBLE_EQ(read.LeftMargin(), 0.25);
    EXPECT_DOUBLE_EQ(read.RightMargin(), 0.5);
    EXPECT_DOUBLE_EQ(read.TopMargin(), 0.1);
    EXPECT_DOUBLE_EQ(read.BottomMargin(), 0.5);
}

TEST_F(PageSetupPrinter, ACustomPaperKeepsItsSizeAndMarginsWhenReadBack)
{
    EditMode([](DEVMODEW& m) {
        m.dmFields &= ~DM_FORMNAME;
        m.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        m.dmPaperSize = DMPAPER_USER;
        // 90 by 140 mm in the driver's tenths, deliberately different from the 100 by 150 mm of
        // the setup, so that it shows whose numbers win.
        m.dmPaperWidth = 900;
        m.dmPaperLength = 1400;
    });
    TVekPageSetup s;
    s.SetUnits(unitMiliMeters);
    s.SetSize(psCustom);
    s.SetWidth(100);
    s.SetHeight(150);
    s.SetLeftMargin(1);
    s.CopySettings();
    EXPECT_EQ(s.Size(), psCustom);
    EXPECT_EQ(s.Width(), 100);
    EXPECT_EQ(s.Height(), 150);
    // With a custom paper the margin stays at 1 although the printer begins at 0.25 inches, which
    // is 6.35 mm. The limit is reported but not applied, unlike for a named paper.
    EXPECT_EQ(s.LeftMargin(), 1);
    EXPECT_DOUBLE_EQ(s.LeftPrint(), 6.35);
    EXPECT_DOUBLE_EQ(s.PixelsPerUnit(), 600 / 25.4);
    EXPECT_EQ(s.PixelsPerInch(), 600);
}

TEST_F(NoPrinterFixture, TheSetupComesBackThroughThePrinterSetupRecord)
{
    TVekPageSetup sent;
    sent.SetSize(psA4);
    sent.SetOrientation(Landscape);
    sent.SetSource(psOverride);
    sent.SetSourceNum(270);
    sent.SetDuplex(pdDuplexShortEdge);
    sent.SetCopies(4);
    sent.SetPrintQuality(pqLow);
    sent.SetCollatedCopies(false);
    sent.SetFormName(u"A4");
    sent.WriteToKPS();
    TMemoryStream record;
    sent.KivPrinterSetup()->WriteToStream(record);
    record.SetPosition(2);  // behind the record id
    TKivPrinterSetup stored;
    ASSERT_TRUE(stored.ReadFromStream(record));

    TVekPageSetup back;
    // Real values first, as settings on use-current would not take over what the record holds.
    // They all differ from the ones sent.
    back.SetOrientation(Portrait);
    back.SetSize(psLetter);
    back.SetSource(psUpper);
    back.SetDuplex(pdSimplex);
    back.SetPrintQuality(pqHigh);
    // Taking the record over also reads it into the setup, so no separate read is needed before
    // the checks.
    back.SetKivPrinterSetup(&stored);
    EXPECT_EQ(back.Orientation(), Landscape);
    EXPECT_EQ(back.Size(), psA4);
    EXPECT_EQ(back.Source(), psOverride);
    // No bin has the number 270, so it must survive as an override together with its number.
    EXPECT_EQ(back.SourceNum(), 270);
    EXPECT_EQ(back.Duplex(), pdDuplexShortEdge);
    EXPECT_EQ(back.Copies(), 4);
    EXPECT_EQ(back.PrintQuality(), pqLow);
    EXPECT_FALSE(back.CollatedCopies());
    EXPECT_EQ(back.FormName(), u"A4");

    TKivPrinterSetup out;
    // Handing the record out again must give an equal one, so a setup can be stored and restored
    // without loss.
    back.GetKivPrinterSetup(&out);
    EXPECT_TRUE(out.IsEqual(back.KivPrinterSetup()));
}

// --- Assign -------------------------------------------------------------------------------

TEST_F(NoPrinterFixture, AssignCopiesWhatARunRestoresAndNoMore)
{
    TSetupHolder holder(nullptr);
    TVekPageSetup& src = *holder.PageSetup();
    // The unit is set before the size and the margins, so that their numbers are centimetres from
    // the start and are not converted.
    src.SetUnits(unitCentiMeters);
    src.SetSize(psA5);
    src.SetOrientation(Landscape);
    src.SetSource(psManual);
    src.SetSourceNum(42);
    src.SetCopies(2);
    src.SetDuplex(pdDuplexLongEdge);
    src.SetPrintQuality(pqMedium);
    src.SetTrueTypeOption(ttBitmap);
    src.SetColor(false);
    src.SetPixelsPerUnit(123);
    src.SetLeftMargin(1);
    src.SetRightMargin(2);
    src.SetTopMargin(3);
    src.SetBottomMargin(4);
    src.SetRangeStart(3);
    src.SetRangeEnd(4);
    src.SetDestination(destPrinter);
    src.SetCollatedCopies(false);
    src.SetDirectPrinter(true);
    src.SetFormName(u"A5");
    src.SetAdjustMargin(false);
    src.SetTextDriverCompatibility(true);
    src.PreviewSettings()->SetModalPreview(mpNonModal);
    src.PreviewSettings()->SetPreviewOwner(TVekPreviewOwner::poAppOwned);
    src.PreviewSettings()->SetFormStyle(pfsMDIChild);
    src.PreviewSettings()->SetWindowState(wsMinimized);
    src.PreviewSettings()->SetZoom(kz50);
    // The copy will refer to the same page, so its setters could reach this holder. The count
    // taken here shows that assigning caused no repaint.
    const int refreshes = holder.Refreshes;

    TVekPageSetup copy;
    copy.Assign(&src);
    // The page is shared and not copied, so the holder must outlive the copy. Here it is declared
    // first and therefore destroyed last.
    EXPECT_EQ(copy.Page(), &holder);
    EXPECT_EQ(copy.Units(), unitCentiMeters);
    EXPECT_EQ(copy.Size(), psA5);
    EXPECT_EQ(copy.Orientation(), Landscape);
    EXPECT_EQ(copy.Source(), psManual);
    EXPECT_EQ(copy.Copies(), 2);
    EXPECT_EQ(copy.Duplex(), pdDuplexLongEdge);
    EXPECT_EQ(copy.PrintQuality(), pqMedium);
    EXPECT_FALSE(copy.Color());
    EXPECT_EQ(copy.PixelsPerUnit(), 123);
    // A5 is 14.8 by 21 cm, and landscape makes the longer side the width.
    EXPECT_DOUBLE_EQ(copy.Width(), 21);
    EXPECT_DOUBLE_EQ(copy.Height(), 14.8);
    EXPECT_EQ(copy.LeftMargin(), 1);
    EXPECT_EQ(copy.RightMargin(), 2);
    EXPECT_EQ(copy.TopMargin(), 3);
    EXPECT_EQ(copy.BottomMargin(), 4);
    EXPECT_EQ(copy.RangeStart(), 3);
    EXPECT_EQ(copy.RangeEnd(), 4);
    EXPECT_EQ(copy.Destination(), destPrinter);
    EXPECT_FALSE(copy.CollatedCopies());
    EXPECT_TRUE(copy.DirectPrinter());
    EXPECT_EQ(copy.FormName(), u"A5");
    EXPECT_EQ(copy.PreviewSettings()->ModalPreview(), mpNonModal);
    EXPECT_EQ(copy.PreviewSettings()->PreviewOwner(), TVekPreviewOwner::poAppOwned);
    EXPECT_EQ(copy.PreviewSettings()->FormStyle(), pfsMDIChild);
    EXPECT_EQ(copy.PreviewSettings()->WindowState(), wsMinimized);
    // Left as they were.
    EXPECT_EQ(copy.SourceNum(), 0);
    EXPECT_EQ(copy.TrueTypeOption(), ttUseCurrent);
    EXPECT_TRUE(copy.AdjustMargin());
    EXPECT_FALSE(copy.TextDriverCompatibility());
    EXPECT_EQ(copy.PreviewSettings()->Zoom(), kz100);
    EXPECT_EQ(holder.Refreshes, refreshes);

    // Preview settings are a different class, and assigning them to a page setup is refused with
    // an error.
    TVekPreviewSettings other;
    EXPECT_THROW(copy.Assign(&other), EConvertError);
}

// --- Design-time refresh --------------------------------------------------------------

namespace {

struct RefreshCase {
    const char* Name;
    std::function<void(TVekPageSetup&)> Change;
    // The number expected while the page is being designed; for a running page the test expects 0
    // whatever stands here.
    int Refreshes;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.Name; }

class PageSetupRefresh : public NoPrinterFixture, public ::testing::WithParamInterface<RefreshCase> {};

}  // namespace

TEST_P(PageSetupRefresh, ChangesRepaintThePageOnlyWhileItIsDesigned)
{
    const RefreshCase& c = GetParam();
    TSetupHolder designed(nullptr);
    designed.SetDesigning(true);
    c.Change(*designed.PageSetup());
    EXPECT_EQ(designed.Refreshes, c.Refreshes);

    // The same change on a page that is not being designed must not repaint, so each case runs on
    // two holders with separate counters.
    TSetupHolder running(nullptr);
    c.Change(*running.PageSetup());
    EXPECT_EQ(running.Refreshes, 0);
}

// Choosing a size changes width and height but repaints once, not once per length. An equal margin
// of 0.5 repaints nothing, nor do colour, font handling and print range.
INSTANTIATE_TEST_SUITE_P(
    Setters, PageSetupRefresh,
    ::testing::Values(RefreshCase{"Margin", [](TVekPageSetup& s) { s.SetLeftMargin(0.3); }, 1},
                      RefreshCase{"SameMargin", [](TVekPageSetup& s) { s.SetLeftMargin(0.5); }, 0},
                      RefreshCase{"Size", [](TVekPageSetup& s) { s.SetSize(psA4); }, 1},
                      RefreshCase{"Orientation", [](TVekPageSetup& s) { s.SetOrientation(Landscape); }, 1},
                      RefreshCase{"Units", [](TVekPageSetup& s) { s.SetUnits(unitMiliMeters); }, 1},
                      RefreshCase{"Copies", [](TVekPageSetup& s) { s.SetCopies(2); }, 1},
                      RefreshCase{"Source", [](TVekPageSetup& s) { s.SetSource(psLower); }, 1},
                      RefreshCase{"Colour", [](TVekPageSetup& s) { s.SetColor(false); }, 0},
                      RefreshCase{"TrueType", [](TVekPageSetup& s) { s.SetTrueTypeOption(ttBitmap); }, 0},
                      RefreshCase{"Range", [](TVekPageSetup& s) { s.SetRangeEnd(3); }, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PageSetupStreaming, ReadingADesignedPageRepaintsNothing)
{
    // Design mode is switched on before reading, so a repaint from any entry would be counted.
    Holder->SetDesigning(true);
    ReadComponentFromText(u"object Holder: TSetupHolder\n"
                          u"  PageSetup.Orientation = poLandscape\n"
                          u"  PageSetup.Size = psA4\n"
                          u"  PageSetup.Height = 100\n"
                          u"  PageSetup.Units = unitMiliMeters\n"
                          u"  PageSetup.TopMargin = 10\n"
                          u"end\n",
                          Holder.get());
    EXPECT_EQ(Holder->Refreshes, 0);
    // Height is read after the size and replaces A4's own. The unit that follows must not convert
    // it, or 100 would become 2540.
    EXPECT_EQ(PS().Height(), 100);
    EXPECT_EQ(PS().TopMargin(), 10);
    // Once reading is over, changes count again: the first one after it repaints the page once.
    PS().SetTopMargin(11);
    EXPECT_EQ(Holder->Refreshes, 1);
}
