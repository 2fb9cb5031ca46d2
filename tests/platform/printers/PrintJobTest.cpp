/*
 * Runs whole print jobs and checks what they leave behind. A job begins with BeginDoc, which also
 * opens its first page, moves on through NewPage or through EndPage, ResetDCW and StartPage, and
 * finishes with EndDoc or Abort. Jobs on the test printer are read back from its log, those on the
 * PDF printer from the files in the scratch folder. Other tests cover file naming, failures and
 * calls made in the wrong order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PrinterTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/printers/PdfPrinter.h"
#include "platform/printers/PrinterConsts.h"
#include "platform/printers/Printers.h"

namespace {

class PrintJobTest : public PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        Office = AddTestPrinter(u"Office");
    }

    void Select(TPrinter& printer, const String& name)
    {
        printer.SetPrinterIndex(printer.Printers().IndexOf(name));
    }

    // Locks the printer object's block, changes it and unlocks it; answers
    // a copy of the changed mode.
    template <typename Change>
    DEVMODEW Edit(TPrinter& printer, Change change)
    {
        String device, driver, port;
        HGLOBAL block = nullptr;
        printer.GetPrinter(device, driver, port, block);
        auto* mode = static_cast<DEVMODEW*>(GlobalLock(block));
        change(*mode);
        // The copy is taken while the block is still locked, because the pointer must not be used
        // after the unlock.
        DEVMODEW copy = *mode;
        GlobalUnlock(block);
        return copy;
    }

    // Ends the page, resets the device context with the changed mode and
    // starts the next page, as the output job does between pages.
    void TurnPage(TPrinter& printer, int16_t orientation)
    {
        HDC dc = printer.Handle();
        // The page must be closed first, since a reset inside an open page is refused and the new
        // orientation would be lost.
        ASSERT_GT(EndPage(dc), 0);
        DEVMODEW mode = Edit(printer, [&](DEVMODEW& m) { m.dmOrientation = orientation; });
        // ResetDCW answers with the same handle on success, so the context fetched above stays
        // valid for the next page.
        ASSERT_EQ(ResetDCW(dc, &mode), dc);
        ASSERT_GT(StartPage(dc), 0);
    }

    std::shared_ptr<TTestPrinter> Office;
};

}  // namespace

TEST_F(PrintJobTest, PdfJobWithALandscapeMiddlePage)
{
    // The checks below read the file with outside tools, so the test is skipped where they are
    // missing.
    if (!HavePdfTools())
        GTEST_SKIP() << "pdfinfo and pdftotext are not installed";
    TPrinter printer;
    Select(printer, u"PDF");
    printer.SetTitle(u"Quarterly report");
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    // The PDF printer works at 600 dots per inch, so this text starts one inch from the left and
    // top edges.
    printer.Canvas()->TextOut(600, 600, u"First page text");
    TurnPage(printer, DMORIENT_LANDSCAPE);
    printer.Canvas()->TextOut(600, 600, u"Second page wide");
    TurnPage(printer, DMORIENT_PORTRAIT);
    printer.Canvas()->TextOut(600, 600, u"Third page text");
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());

    std::string path = StringToUtf8(PrinterRegistry().PdfPrinter().LastJobPath());
    EXPECT_EQ(path, Folder.Path() + "/Quarterly report.pdf");
    auto sizes = PdfPageSizes(path, 1, 3);
    ASSERT_EQ(sizes.size(), 3u);
    // A4 in points, at 72 to the inch: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 =
    // 841.89.
    const double a4w = 595.28, a4h = 841.89;
    EXPECT_NEAR(sizes[0].first, a4w, 0.5);
    EXPECT_NEAR(sizes[0].second, a4h, 0.5);
    // The middle page has width and height exchanged, and the third must be upright again, so an
    // orientation applies per page and not to the whole file.
    EXPECT_NEAR(sizes[1].first, a4h, 0.5);
    EXPECT_NEAR(sizes[1].second, a4w, 0.5);
    EXPECT_NEAR(sizes[2].first, a4w, 0.5);
    EXPECT_NEAR(sizes[2].second, a4h, 0.5);
    EXPECT_NE(PdfText(path, 1).find("First page text"), std::string::npos);
    EXPECT_NE(PdfText(path, 2).find("Second page wide"), std::string::npos);
    EXPECT_NE(PdfText(path, 3).find("Third page text"), std::string::npos);
}

TEST_F(PrintJobTest, PdfFilesAreNamedFromTheTitleAndMadeUnique)
{
    TPrinter printer;
    Select(printer, u"PDF");
    std::vector<std::string> paths;
    // The repeated title must not overwrite the first file and gets a number instead. The last
    // title looks like a path and must still end up directly in the scratch folder.
    for (const char16_t* title : {u"Sales", u"Sales", u"../../etc/passwd"}) {
        printer.SetTitle(title);
        printer.BeginDoc();
        printer.EndDoc();
        paths.push_back(StringToUtf8(PrinterRegistry().PdfPrinter().LastJobPath()));
    }
    EXPECT_EQ(paths[0], Folder.Path() + "/Sales.pdf");
    EXPECT_EQ(paths[1], Folder.Path() + "/Sales (2).pdf");
    EXPECT_EQ(std::filesystem::path(paths[2]).parent_path(), std::filesystem::path(Folder.Path()));
    for (const auto& p : paths)
        EXPECT_TRUE(std::filesystem::exists(p)) << p;
}

TEST(PdfFileName, TitlesBecomeSafeFileNames)
{
    struct Case {
        String Title;
        String Expected;
    };
    // Separators and control characters become underscores, and so does each pair of dots:
    // "../../x" turns into ".._.._x" and then "____x". In "...hidden" the first two dots form a
    // pair and the third stays. Titles with nothing usable become "Untitled", and long ones are
    // cut to 120 characters.
    const Case cases[] = {
        {u"Invoice 2024", u"Invoice 2024"},
        {u"a/b\\c", u"a_b_c"},
        {u"..", u"_"},
        {u"../../x", u"____x"},
        {u"...hidden", u"_.hidden"},
        {u"", u"Untitled"},
        {u"  . ", u"Untitled"},
        {u"tab\there", u"tab_here"},
        {String(300, u'x'), String(120, u'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Title));
        String name = PdfFileNameFromTitle(c.Title);
        EXPECT_EQ(name, c.Expected);
        // Checked for every case apart from the exact text, because these two properties are what
        // keeps a name inside its folder.
        EXPECT_EQ(name.find(u'/'), String::npos);
        EXPECT_EQ(name.find(u".."), String::npos);
    }
}

TEST_F(PrintJobTest, ThePdfPrinterPrintsTheWholePageAtItsResolution)
{
    TPrinter printer;
    Select(printer, u"PDF");
    HDC dc = printer.Handle();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 0);
    // Without margins the printable area is the whole sheet, so both pairs must agree exactly.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, PHYSICALWIDTH));
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, PHYSICALHEIGHT));
}

TEST_F(PrintJobTest, TheJobLogHoldsPagesModesAndResets)
{
    TPrinter printer;
    Select(printer, u"Office");
    printer.SetTitle(u"Labels");
    printer.BeginDoc();
    HDC dc = printer.Handle();
    // A reset inside a page is refused: neither this page nor the next changes.
    DEVMODEW landscape = Edit(printer, [](DEVMODEW& m) { m.dmOrientation = DMORIENT_LANDSCAPE; });
    ResetDCW(dc, &landscape);
    // The edit above also changed the printer's own block. It is set back so that page two is
    // portrait whatever NewPage takes from that block.
    Edit(printer, [](DEVMODEW& m) { m.dmOrientation = DMORIENT_PORTRAIT; });
    printer.NewPage();
    TurnPage(printer, DMORIENT_LANDSCAPE);
    // No mode is given here, so the fourth page shows that the landscape set by the last reset
    // stays in force.
    printer.NewPage();
    printer.EndDoc();

    ASSERT_EQ(Office->Jobs().size(), 1u);
    const TPrintJob& job = Office->Jobs()[0];
    EXPECT_EQ(job.Title, u"Labels");
    EXPECT_FALSE(job.Aborted);
    // One page each from BeginDoc, NewPage, TurnPage and the second NewPage.
    ASSERT_EQ(job.Pages.size(), 4u);
    std::vector<int> orientations;
    for (const auto& page : job.Pages)
        orientations.push_back(page.DevMode.dmOrientation);
    EXPECT_EQ(orientations, (std::vector<int>{DMORIENT_PORTRAIT, DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE,
                                              DMORIENT_LANDSCAPE}));
    // The refused reset is logged too, marked as inside page one. The accepted one came after two
    // pages had begun and before the third.
    ASSERT_EQ(job.ResetDCCalls.size(), 2u);
    EXPECT_TRUE(job.ResetDCCalls[0].InsidePage);
    EXPECT_EQ(job.ResetDCCalls[0].PagesBegun, 1);
    EXPECT_FALSE(job.ResetDCCalls[1].InsidePage);
    EXPECT_EQ(job.ResetDCCalls[1].PagesBegun, 2);
    EXPECT_EQ(job.ResetDCCalls[1].Orientation, DMORIENT_LANDSCAPE);
}

TEST_F(PrintJobTest, AResetReachesTheNextPageNotTheCurrentOne)
{
    TPrinter printer;
    Select(printer, u"PDF");
    printer.SetTitle(u"Turning");
    printer.BeginDoc();
    HDC dc = printer.Handle();
    // Measured before any change, so the later checks can compare against these values without
    // knowing the dots of an A4 page.
    int portraitWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
    int portraitHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    // Inside the page: refused, the page keeps its shape.
    DEVMODEW landscape = Edit(printer, [](DEVMODEW& m) { m.dmOrientation = DMORIENT_LANDSCAPE; });
    ResetDCW(dc, &landscape);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), portraitWidth);
    ASSERT_GT(EndPage(dc), 0);
    // The very mode that was refused a moment ago is accepted once the page has ended, so the
    // timing was the only obstacle.
    ASSERT_EQ(ResetDCW(dc, &landscape), dc);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), portraitHeight);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), portraitWidth);
    printer.EndDoc();
    // The checks on the device context have already run; only the look into the finished file
    // depends on the tools.
    if (HavePdfTools()) {
        auto sizes = PdfPageSizes(StringToUtf8(PrinterRegistry().PdfPrinter().LastJobPath()), 1, 2);
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_LT(sizes[0].first, sizes[0].second);
        EXPECT_GT(sizes[1].first, sizes[1].second);
    }
}

TEST_F(PrintJobTest, AbortAndAFailingEndDocLeaveThePrinterIdle)
{
    TPrinter printer;
    Select(printer, u"Office");
    printer.SetTitle(u"Dropped");
    printer.BeginDoc();
    printer.NewPage();
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(printer.Aborted());
    ASSERT_EQ(Office->Jobs().size(), 1u);
    // An aborted job stays in the log with its flag set, but its output file must be gone.
    EXPECT_TRUE(Office->Jobs()[0].Aborted);
    EXPECT_FALSE(std::filesystem::exists(StringToUtf8(Office->Jobs()[0].Path)));

    Office->FailEndDoc = u"Out of paper";
    printer.SetTitle(u"Failing");
    printer.BeginDoc();
    // Starting a new job clears the flag left by the aborted one.
    EXPECT_FALSE(printer.Aborted());
    try {
        printer.EndDoc();
        // Reached only when EndDoc returns normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "EndDoc did not raise";
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), u"Out of paper");
    }
    // The error comes after the job is over: the printer is idle, and the log holds the job with
    // its single page.
    EXPECT_FALSE(printer.Printing());
    ASSERT_EQ(Office->Jobs().size(), 2u);
    EXPECT_EQ(Office->Jobs()[1].Pages.size(), 1u);

    // The printer object is usable again.
    Office->FailEndDoc.clear();
    printer.BeginDoc();
    printer.EndDoc();
    EXPECT_EQ(Office->Jobs().size(), 3u);
}

TEST_F(PrintJobTest, CallsOutOfOrderAreRefused)
{
    TPrinter printer;
    Select(printer, u"Office");
    // With no job running there is nothing to continue, finish or abort.
    EXPECT_THROW(printer.NewPage(), EPrinter);
    EXPECT_THROW(printer.EndDoc(), EPrinter);
    EXPECT_THROW(printer.Abort(), EPrinter);
    printer.BeginDoc();
    EXPECT_THROW(printer.BeginDoc(), EPrinter);
    // While a job runs, neither the selected printer nor its settings may be changed through the
    // printer object.
    EXPECT_THROW(printer.SetPrinterIndex(0), EPrinter);
    EXPECT_THROW(printer.SetOrientation(poLandscape), EPrinter);
    printer.EndDoc();
    // The refused calls left the running job intact and started no second one.
    EXPECT_TRUE(Office->Jobs().size() == 1);
}
