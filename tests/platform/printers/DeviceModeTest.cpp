/*
 * Checks how a device mode travels between a caller, the global memory block that holds it and the
 * printer that uses it. SanitizeDevMode is tested directly with one altered field group per case.
 * The other tests go through TPrinter: they change its block in place or hand it one of their own,
 * then read the effect back from its properties or its information context. Block counts and sizes
 * show who owns a block and when it is freed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PrinterTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/printers/PrinterConsts.h"
#include "platform/printers/Printers.h"

namespace {

class DeviceModeTest : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        Office = AddTestPrinter(u"Office");
        Office->Caps.Papers = {{DMPAPER_A4, u"A4", {2100, 2970}}, {DMPAPER_LETTER, u"Letter", {2159, 2794}}};
        Office->Caps.Bins = {{DMBIN_UPPER, u"Upper"}, {DMBIN_LOWER, u"Lower"}};
        Office->Caps.MaxCopies = 10;
        Office->Caps.Duplex = false;
    }

    // Changes the printer object's own block in place, as callers do.
    template <typename Change>
    void Edit(TPrinter& printer, Change change)
    {
        String device, driver, port;
        HGLOBAL block = nullptr;
        // GetPrinter hands out the block the printer object itself uses, so the change is visible
        // to it without a call to SetPrinter. The handle stays the printer's and must not be freed
        // here.
        printer.GetPrinter(device, driver, port, block);
        auto* mode = static_cast<DEVMODEW*>(GlobalLock(block));
        // A failed assertion returns from this helper only, which is enough to keep the change
        // from running on a null pointer; the calling test continues.
        ASSERT_NE(mode, nullptr);
        change(*mode);
        GlobalUnlock(block);
    }

    std::shared_ptr<TTestPrinter> Office;
};

}  // namespace

// Each case spoils or sets one thing in an otherwise valid mode, so a wrong result points at the
// rule for that field.
TEST_F(DeviceModeTest, OnlyKnownValuesPassTheRestFallBackToTheDefaults)
{
    DEVMODEW defaults = Office->DefaultDevMode();
    struct Case {
        // Change alters a copy of the defaults, and Check receives the sanitized result followed
        // by the untouched defaults. Both are plain function pointers, so the lambdas in the table
        // cannot capture anything.
        const char* What;
        void (*Change)(DEVMODEW&);
        void (*Check)(const DEVMODEW&, const DEVMODEW&);
    };
    const Case cases[] = {
        {"orientation 7", [](DEVMODEW& m) { m.dmOrientation = 7; },
         [](const DEVMODEW& s, const DEVMODEW& d) { EXPECT_EQ(s.dmOrientation, d.dmOrientation); }},
        {"landscape", [](DEVMODEW& m) { m.dmOrientation = DMORIENT_LANDSCAPE; },
         [](const DEVMODEW& s, const DEVMODEW&) { EXPECT_EQ(s.dmOrientation, DMORIENT_LANDSCAPE); }},
        {"unlisted paper", [](DEVMODEW& m) { m.dmPaperSize = DMPAPER_A3; },
         [](const DEVMODEW& s, const DEVMODEW& d) { EXPECT_EQ(s.dmPaperSize, d.dmPaperSize); }},
        {"paper by form name", [](DEVMODEW& m) {
             // With the paper size bit cleared the form name decides. It is matched ignoring case,
             // so "letter" finds the listed "Letter".
             m.dmFields &= ~DM_PAPERSIZE;
             CopyBounded(m.dmFormName, CCHFORMNAME, u"letter");
         },
         [](const DEVMODEW& s, const DEVMODEW&) { EXPECT_EQ(s.dmPaperSize, DMPAPER_LETTER); }},
        {"custom size", [](DEVMODEW& m) {
             m.dmPaperSize = DMPAPER_USER;
             // A custom size counts only with both measures given and positive. They are in tenths
             // of a millimetre, here 200 mm long and 100 mm wide.
             m.dmPaperLength = 2000;
             m.dmPaperWidth = 1000;
             m.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
         },
         [](const DEVMODEW& s, const DEVMODEW&) {
             EXPECT_EQ(s.dmPaperSize, DMPAPER_USER);
             EXPECT_EQ(s.dmPaperLength, 2000);
             EXPECT_EQ(s.dmPaperWidth, 1000);
         }},
        {"negative custom size", [](DEVMODEW& m) {
             m.dmPaperSize = DMPAPER_USER;
             // One unusable measure rejects the custom size as a whole, and the paper returns to
             // the default although the width is fine.
             m.dmPaperLength = -5;
             m.dmPaperWidth = 1000;
             m.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
         },
         [](const DEVMODEW& s, const DEVMODEW& d) { EXPECT_EQ(s.dmPaperSize, d.dmPaperSize); }},
        {"too many copies", [](DEVMODEW& m) { m.dmCopies = 11; },
         [](const DEVMODEW& s, const DEVMODEW&) { EXPECT_EQ(s.dmCopies, 1); }},
        {"unlisted bin", [](DEVMODEW& m) { m.dmDefaultSource = DMBIN_MANUAL; },
         [](const DEVMODEW& s, const DEVMODEW& d) { EXPECT_EQ(s.dmDefaultSource, d.dmDefaultSource); }},
        {"listed bin", [](DEVMODEW& m) { m.dmDefaultSource = DMBIN_LOWER; },
         [](const DEVMODEW& s, const DEVMODEW&) { EXPECT_EQ(s.dmDefaultSource, DMBIN_LOWER); }},
        {"duplex without duplex unit", [](DEVMODEW& m) { m.dmDuplex = DMDUP_VERTICAL; },
         [](const DEVMODEW& s, const DEVMODEW&) { EXPECT_EQ(s.dmDuplex, DMDUP_SIMPLEX); }},
        {"unknown print quality", [](DEVMODEW& m) { m.dmPrintQuality = -9; },
         [](const DEVMODEW& s, const DEVMODEW& d) { EXPECT_EQ(s.dmPrintQuality, d.dmPrintQuality); }},
        {"field without its bit", [](DEVMODEW& m) {
             // dmFields says which members are meaningful. Without its bit the landscape value is
             // ignored and the result stays portrait.
             m.dmFields &= ~DM_ORIENTATION;
             m.dmOrientation = DMORIENT_LANDSCAPE;
         },
         [](const DEVMODEW& s, const DEVMODEW&) { EXPECT_EQ(s.dmOrientation, DMORIENT_PORTRAIT); }},
        {"unterminated names", [](DEVMODEW& m) {
             // Neither array keeps a terminating zero, so code that treated them as ordinary
             // strings would read past them. The sanitized copy must end both within their bounds.
             std::fill(std::begin(m.dmDeviceName), std::end(m.dmDeviceName), u'x');
             std::fill(std::begin(m.dmFormName), std::end(m.dmFormName), u'y');
         },
         [](const DEVMODEW& s, const DEVMODEW&) {
             EXPECT_EQ(s.dmDeviceName[CCHDEVICENAME - 1], 0);
             EXPECT_EQ(s.dmFormName[CCHFORMNAME - 1], 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh copy for every case keeps one change from carrying over into the next.
        DEVMODEW mode = defaults;
        c.Change(mode);
        c.Check(SanitizeDevMode(*Office, &mode, sizeof mode), defaults);
    }
    // A block too small to be a device mode is not read at all.
    DEVMODEW landscape = defaults;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    // The mode itself is valid and asks for landscape. Only the stated size is one byte short, so
    // a portrait answer proves that the contents were ignored.
    EXPECT_EQ(SanitizeDevMode(*Office, &landscape, sizeof landscape - 1).dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(DeviceModeTest, SetPrinterWithoutABlockGivesAFreshDefaultMode)
{
    TPrinter printer;
    printer.SetPrinterIndex(printer.Printers().IndexOf(u"Office"));
    Edit(printer, [](DEVMODEW& m) { m.dmOrientation = DMORIENT_LANDSCAPE; });
    EXPECT_EQ(printer.Orientation(), poLandscape);

    String device, driver, port;
    HGLOBAL block = nullptr;
    printer.GetPrinter(device, driver, port, block);
    EXPECT_EQ(device, u"Office");
    EXPECT_EQ(driver, u"kivtest");
    EXPECT_EQ(port, u"TEST:");
    // The names are the ones just read, so the selected printer stays the same and only the
    // missing block can explain the return to portrait.
    printer.SetPrinter(device, driver, port, nullptr);
    EXPECT_EQ(printer.Orientation(), poPortrait);

    EXPECT_THROW(printer.SetPrinter(u"Nowhere", u"", u"", nullptr), EPrinter);
}

TEST_F(DeviceModeTest, SetPrinterTakesTheBlockItIsGiven)
{
    TPrinter printer;
    // Counted before the test allocates its block, so the comparison at the end shows whether that
    // block was released.
    int live = GlobalLiveBlockCount();
    HGLOBAL mine = GlobalAlloc(GHND, sizeof(DEVMODEW));
    DEVMODEW mode = Office->DefaultDevMode();
    mode.dmCopies = 3;
    std::memcpy(GlobalLock(mine), &mode, sizeof mode);
    GlobalUnlock(mine);
    // From here on the printer owns the block; the test must not free it and only looks at it
    // through its handle.
    printer.SetPrinter(u"Office", u"kivtest", u"TEST:", mine);
    EXPECT_EQ(printer.Copies(), 3);

    String device, driver, port;
    HGLOBAL block = nullptr;
    printer.GetPrinter(device, driver, port, block);
    EXPECT_EQ(block, mine);
    // Handing the printer its own block again keeps it alive.
    printer.SetPrinter(u"PDF", u"", u"", block);
    EXPECT_EQ(GlobalSize(mine), sizeof(DEVMODEW));
    printer.SetPrinterIndex(printer.Printers().IndexOf(u"Office"));
    EXPECT_EQ(GlobalSize(mine), 0u);  // freed with the old selection
    EXPECT_EQ(GlobalLiveBlockCount(), live);
}

// A block from outside may be too short for a device mode, or freed by its
// maker; a change then goes into a fresh block of the printer's defaults
// instead of past the end of the short one.
TEST_F(DeviceModeTest, ChangesNeverWriteIntoAShortOrFreedBlock)
{
    struct Case {
        const char* What;
        bool FreeIt;
    };
    for (const Case c : {Case{"short block", false}, Case{"freed block", true}}) {
        SCOPED_TRACE(c.What);
        // Taken outside the inner scope, so the printer's destructor has run by the time the
        // counts are compared and its replacement block must be gone too.
        int live = GlobalLiveBlockCount();
        {
            TPrinter printer;
            // Eight bytes cannot hold a DEVMODEW, so a write to the copies or orientation member
            // would have to go somewhere else.
            HGLOBAL given = GlobalAlloc(GHND, 8);
            printer.SetPrinter(u"Office", u"kivtest", u"TEST:", given);
            if (c.FreeIt)
                GlobalFree(given);
            // The first change has to replace the unusable block. The second must then build on
            // the replacement, since both values are expected together afterwards.
            printer.SetCopies(4);
            printer.SetOrientation(poLandscape);
            EXPECT_EQ(printer.Copies(), 4);
            EXPECT_EQ(printer.Orientation(), poLandscape);

            String device, driver, port;
            HGLOBAL block = nullptr;
            printer.GetPrinter(device, driver, port, block);
            EXPECT_NE(block, given);
            EXPECT_EQ(GlobalSize(block), sizeof(DEVMODEW));
            // A freed handle has size 0, so this holds in both cases, whether the printer or the
            // test released the block.
            EXPECT_EQ(GlobalSize(given), 0u) << "the printer let go of the block it had taken";
        }
        EXPECT_EQ(GlobalLiveBlockCount(), live);
    }
}

TEST_F(DeviceModeTest, TheInformationContextAnswersFromTheDeviceMode)
{
    Office->ResolutionX = Office->ResolutionY = 200;
    Office->Caps.Resolutions = {{200, 200}};
    // At 200 dots per inch a margin of 250 thousandths is 50 dots and one of 500 is 100, the two
    // offsets expected below.
    Office->PrinterMargins = {250, 500, 250, 500};  // thousandths of an inch
    TPrinter printer;
    printer.SetPrinterIndex(printer.Printers().IndexOf(u"Office"));
    HDC dc = printer.Handle();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 200);
    // A4 at 200 dpi: 210 mm = 1654 dots, 297 mm = 2339 dots.
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), 1654, 1);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), 2339, 1);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 50);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 100);
    // The page width leaves out the margins on both sides, 50 dots each: 1654 - 100 = 1554.
    EXPECT_NEAR(printer.PageWidth(), 1654 - 100, 1);

    // Only the block changes here. The handle is asked for again before the sizes are read, and
    // width and height must have changed places.
    Edit(printer, [](DEVMODEW& m) { m.dmOrientation = DMORIENT_LANDSCAPE; });
    dc = printer.Handle();
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), 2339, 1);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), 1654, 1);
}
