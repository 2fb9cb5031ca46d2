/*
 * Checks the answers of DeviceCapabilitiesW against a printer whose capabilities the fixture sets
 * by hand. Table queries are asked twice, first without a buffer for the number of entries and
 * then with one sized from that number, while scalar queries answer with the value itself. The
 * remaining tests cover full name slots, unknown names and queries, a printer that fails, and the
 * PDF printer's configured resolution.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PrinterTestSupport.h"
#include "platform/printers/DeviceCapabilities.h"
#include "platform/printers/PrinterConsts.h"

namespace {

class DeviceCapabilitiesTest : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        Printer = AddTestPrinter(u"Office");
        TPrinterCapabilities& caps = Printer->Caps;
        // Paper sizes are in tenths of a millimetre, width first, so A4 at 210 by 297 mm is 2100
        // by 2970.
        caps.Papers = {{DMPAPER_A4, u"A4", {2100, 2970}},
                       {DMPAPER_LETTER, u"Letter", {2159, 2794}},
                       {257, String(70, u'W'), {1000, 1500}}};  // longer than a name slot
        caps.Bins = {{DMBIN_UPPER, u"Upper tray"}, {DMBIN_MANUAL, u"Manual feed for envelopes only"}};
        caps.Resolutions = {{300, 300}, {600, 1200}};
        caps.MaxCopies = 42;
        caps.Duplex = true;
        caps.Color = false;
    }

    // Without an output buffer a table query only counts its entries; with one, the caller must
    // have made room for all of them, since no size is passed along.
    int Ask(WORD capability, void* output = nullptr)
    {
        return DeviceCapabilitiesW(u"Office", u"TEST:", capability, output, nullptr);
    }

    std::shared_ptr<TTestPrinter> Printer;
};

}  // namespace

TEST_F(DeviceCapabilitiesTest, CountThenFillGivesEveryTable)
{
    ASSERT_EQ(Ask(DC_PAPERS), 3);
    std::vector<WORD> papers(3);
    EXPECT_EQ(Ask(DC_PAPERS, papers.data()), 3);
    EXPECT_EQ(papers, (std::vector<WORD>{DMPAPER_A4, DMPAPER_LETTER, 257}));

    ASSERT_EQ(Ask(DC_PAPERSIZE), 3);
    std::vector<POINT> sizes(3);
    Ask(DC_PAPERSIZE, sizes.data());
    EXPECT_EQ(sizes[1], (POINT{2159, 2794}));
    EXPECT_EQ(sizes[2], (POINT{1000, 1500}));

    ASSERT_EQ(Ask(DC_BINS), 2);
    std::vector<WORD> bins(2);
    Ask(DC_BINS, bins.data());
    EXPECT_EQ(bins, (std::vector<WORD>{DMBIN_UPPER, DMBIN_MANUAL}));

    ASSERT_EQ(Ask(DC_ENUMRESOLUTIONS), 2);
    // Each resolution takes two LONGs, horizontal then vertical, so two entries need four. The
    // second pair, 600 by 1200, lands at indexes 2 and 3.
    LONG resolutions[4] = {};
    Ask(DC_ENUMRESOLUTIONS, resolutions);
    EXPECT_EQ(resolutions[2], 600);
    EXPECT_EQ(resolutions[3], 1200);

    // These four carry their answer in the return value and need no buffer.
    EXPECT_EQ(Ask(DC_COPIES), 42);
    EXPECT_EQ(Ask(DC_DUPLEX), 1);
    EXPECT_EQ(Ask(DC_COLORDEVICE), 0);
    EXPECT_EQ(Ask(DC_SIZE), static_cast<int>(sizeof(DEVMODEW)));
}

TEST_F(DeviceCapabilitiesTest, NamesFillTheirFixedSlotsAndNeverMore)
{
    struct Case {
        WORD Capability;
        int Width;
        int Index;
        String Expected;
    };
    // Paper names have 64 characters and bin names 24. The 70 letters are cut to 64, and "Manual
    // feed for envelopes only" stops after "envelope", its 24th character.
    for (const Case& c : {Case{DC_PAPERNAMES, CCHPAPERNAME, 0, u"A4"}, Case{DC_PAPERNAMES, CCHPAPERNAME, 2, String(64, u'W')},
                          Case{DC_BINNAMES, CCHBINNAME, 0, u"Upper tray"},
                          Case{DC_BINNAMES, CCHBINNAME, 1, u"Manual feed for envelope"}}) {
        SCOPED_TRACE(StringToUtf8(c.Expected));
        int count = Ask(c.Capability);
        ASSERT_GT(count, c.Index);
        // One guard slot after the names must stay as it was.
        std::vector<WCHAR> names(static_cast<size_t>((count + 1) * c.Width), u'#');
        EXPECT_EQ(Ask(c.Capability, names.data()), count);
        const WCHAR* slot = names.data() + c.Index * c.Width;
        // A name that fills its slot has no terminating zero, so the read must be limited to the
        // slot's width or it would run on into the next name.
        EXPECT_EQ(ReadBounded(slot, c.Width), c.Expected);
        if (static_cast<int>(c.Expected.size()) < c.Width) {
            EXPECT_EQ(slot[c.Width - 1], 0);  // short names are zero-padded
        }
        // For the three paper names the guard covers characters 192 to 255, directly behind the
        // last slot.
        for (size_t i = static_cast<size_t>(count * c.Width); i < names.size(); ++i)
            ASSERT_EQ(names[i], u'#');
    }
}

TEST_F(DeviceCapabilitiesTest, UnknownPrintersAndQueriesAnswerMinusOne)
{
    EXPECT_EQ(DeviceCapabilitiesW(u"Nowhere", u"", DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_EQ(DeviceCapabilitiesW(nullptr, u"", DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_EQ(Ask(999), -1);
    // Printer names are matched ignoring case, as the spooler does.
    EXPECT_EQ(DeviceCapabilitiesW(u"OFFICE", u"", DC_BINS, nullptr, nullptr), 2);
}

TEST_F(DeviceCapabilitiesTest, APrinterThatCannotAnswerRaises)
{
    // A known printer that fails a query raises, unlike an unknown printer or query, which answers
    // -1. The failure stays with that one query.
    Printer->FailingQueries = {DC_COPIES};
    EXPECT_THROW(Ask(DC_COPIES), EPrinter);
    EXPECT_EQ(Ask(DC_PAPERS), 3);
}

TEST_F(DeviceCapabilitiesTest, ThePdfPrinterPrintsAtItsConfiguredResolution)
{
    TPrinterConfig config = BaseConfig();
    config.PdfDpi = 300;
    TPrinterConfigOverride at300(config);
    LONG resolution[2] = {};
    // The count of 1 stands for one pair, which is why the buffer holds two values.
    ASSERT_EQ(DeviceCapabilitiesW(u"PDF", u"", DC_ENUMRESOLUTIONS, resolution, nullptr), 1);
    EXPECT_EQ(resolution[0], 300);
    EXPECT_EQ(resolution[1], 300);
    EXPECT_GT(DeviceCapabilitiesW(u"PDF", u"", DC_PAPERS, nullptr, nullptr), 5);
}
