// The preview control: page limits, sizing and the fitting zooms, painting
// off screen into the window, and printing page ranges.
#include <gtest/gtest.h>

#include <stdexcept>

#include "output/KivPrev.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/ScreenMetrics.h"
#include "test_kivview_fixture.h"

using namespace kivview;

namespace {

class KivPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScreenMetrics().SetPixelsPerInch(96);
        // Created without an owner, so `TearDown` has to free it.
        Preview = new TKivPreview(nullptr);
        Preview->SetBounds(0, 0, 820, 600);
        // Client and window pixels then coincide.
        Preview->SetBorderStyle(bsNone);
        Preview->HandleNeeded();
    }
    void TearDown() override { Preview->Free(); }

    // A finished file of the given pages, held by the preview.
    void Show(int pages, bool finish = true)
    {
        // The test keeps no claim on the file: it is handed to the preview and not freed here.
        // With `finish` false the last page stays open, which lets a test look at a running file.
        auto* file = new TKivKivFile();
        RecordPages(*file, pages, finish);
        Preview->LoadFromKivFile(file);
    }

    // A fixture member, so it exists before `SetUp` creates the preview and lasts until after
    // `TearDown` has freed it.
    TPrinterScope Printers;
    TKivPreview* Preview = nullptr;
};

}  // namespace

TEST_F(KivPreviewTest, PagesStayWithinTheFile)
{
    EXPECT_EQ(Preview->PageCount(), 0);
    Preview->SetPage(2);
    EXPECT_EQ(Preview->Page(), 1) << "without a file";

    Show(3);
    // Each case starts from a known page, makes one move and names the page that must result. A
    // page outside the file is ignored, not clamped: from page 2, `SetPage(-1)` stays on 2, where
    // clamping would give 1. The lambdas capture nothing, so they convert to plain function
    // pointers.
    struct Case {
        int Start;
        void (*Move)(TKivPreview*);
        int Expect;
    } cases[] = {
        {1, [](TKivPreview* p) { p->SetPage(0); }, 1},
        {3, [](TKivPreview* p) { p->SetPage(4); }, 3},
        {2, [](TKivPreview* p) { p->SetPage(-1); }, 2},
        {1, [](TKivPreview* p) { p->PriorPage(); }, 1},
        {3, [](TKivPreview* p) { p->NextPage(); }, 3},
        {2, [](TKivPreview* p) { p->LastPage(); }, 3},
        {3, [](TKivPreview* p) { p->FirstPage(); }, 1},
        {1, [](TKivPreview* p) { p->NextPage(); }, 2},
    };
    for (const Case& c : cases) {
        Preview->SetPage(c.Start);
        c.Move(Preview);
        EXPECT_EQ(Preview->Page(), c.Expect) << "from page " << c.Start;
    }
}

TEST_F(KivPreviewTest, PageBoxFollowsThePaperAndTheZoom)
{
    Show(1);
    // The page is 816 by 1056 pixels at 100 percent and 96 pixels per inch. Zooms of 0 and -20 are
    // raised to 1, where 8.16 and 10.56 round to 8 and 11.
    struct Case {
        int Zoom;
        int Width, Height, Expect;
    } cases[] = {{50, 408, 528, 50}, {100, 816, 1056, 100}, {0, 8, 11, 1}, {-20, 8, 11, 1}};
    for (const Case& c : cases) {
        Preview->SetZoom(c.Zoom);
        EXPECT_EQ(Preview->Zoom(), c.Expect);
        EXPECT_EQ(Preview->PaintBox()->Width(), c.Width) << "zoom " << c.Zoom;
        EXPECT_EQ(Preview->PaintBox()->Height(), c.Height) << "zoom " << c.Zoom;
    }
    // The last case left the zoom at 1, and the file's own scale has followed it.
    EXPECT_EQ(Preview->Filer()->KivFile()->HorzScale(), 1);
}

TEST_F(KivPreviewTest, FittingZoomsMeasureTheWholeControl)
{
    Show(1);
    // A fitting zoom is the control's size as a percentage of the page's, less 2, with the
    // fraction dropped. `kzPage` fits whichever side is tighter: 400 by 1000 is limited by its
    // width, 400 x 100 / 816 = 49.0, which gives 47.
    struct Case {
        int Width, Height;
        TKivZoom Zoom;
        int Expect;
    } cases[] = {
        {820, 600, kzWidth, 98},    // 820 x 100 / 816 = 100.49
        {820, 1056, kzHeight, 98},  // 100 - 2
        {400, 1000, kzPage, 47},    // taller than the page: fits the width (49.0 - 2)
        {816, 500, kzPage, 45},     // wider: fits the height (47.3 - 2)
        {850, 1100, kzPage, 102},   // same proportions: fits the height (104.2 - 2)
    };
    for (const Case& c : cases) {
        // The bounds come first, so that the choice made next is worked out for this case's size.
        Preview->SetBounds(0, 0, c.Width, c.Height);
        Preview->SetKivZoom(c.Zoom);
        EXPECT_EQ(Preview->Zoom(), c.Expect) << c.Width << " by " << c.Height;
    }
}

TEST_F(KivPreviewTest, ResizingFitsAgainOnlyForTheFittingChoices)
{
    Show(1);
    Preview->SetKivZoom(kzPage);
    Preview->SetBounds(0, 0, 400, 1000);
    EXPECT_EQ(Preview->Zoom(), 47);
    Preview->SetKivZoom(kz75);
    // Were `kzPage` still in force, a height of 600 would give 600 x 100 / 1056 = 56.8, so 54.
    // Staying at 75 shows that a fixed choice is not fitted again.
    Preview->SetBounds(0, 0, 820, 600);
    EXPECT_EQ(Preview->Zoom(), 75);
}

TEST_F(KivPreviewTest, NothingToFitLeavesTheZoomAlone)
{
    Show(1);
    Preview->SetZoom(60);
    // With no control size there is nothing to divide up, and a fit must not turn the zoom into a
    // negative or minimal value.
    Preview->SetBounds(0, 0, 0, 0);
    for (TKivZoom z : {kzWidth, kzHeight, kzPage}) {
        Preview->SetKivZoom(z);
        EXPECT_EQ(Preview->Zoom(), 60);
    }
    // Now it is the paper that has no size, while the control gets one. The fit would divide by
    // zero here, so the zoom must again stay at 60.
    Preview->KivPrinterSetup()->SetWidth(0);
    Preview->KivPrinterSetup()->SetLength(0);
    Preview->SetBounds(0, 0, 300, 300);
    for (TKivZoom z : {kzWidth, kzHeight, kzPage}) {
        Preview->SetKivZoom(z);
        EXPECT_EQ(Preview->Zoom(), 60);
    }
    // With paper of no size, laying out the page gives a paint box of no width instead of failing.
    Preview->SizePage();
    EXPECT_EQ(Preview->PaintBox()->Width(), 0);

    // A control with no room paints nothing and keeps nothing.
    Preview->SetBounds(0, 0, 0, 0);
    const int objects = GdiLiveObjectCount();
    Preview->Repaint();
    EXPECT_EQ(GdiLiveObjectCount(), objects);
}

namespace {

// The control painted into a logging image, as a window paint does.
struct TPaintedWindow {
    // The image is as large as the control, so a pixel read from it has the same coordinates in
    // the control.
    explicit TPaintedWindow(TKivPreview* preview)
    {
        GdiRasterDevice device;
        device.Width = preview->Width();
        device.Height = preview->Height();
        DC = GdiCreateImageDC(device);
        GdiSetCallLog(DC, true);
    }
    ~TPaintedWindow() { DeleteDC(DC); }
    int Count(const std::string& name) const
    {
        // The comparison yields 0 or 1, so adding it counts the matching entries.
        int n = 0;
        for (const GdiLogEntry& e : GdiGetCallLog(DC))
            n += e.Name == name;
        return n;
    }
    HDC DC;
};

}  // namespace

TEST_F(KivPreviewTest, PaintsOffScreenAndCopiesTheClientAreaInOneBlock)
{
    Show(2);
    Preview->SetZoom(50);
    // Made before the counts below are taken, so that its own context and image are not mistaken
    // for something the paint left behind.
    TPaintedWindow window(Preview);
    const int objects = GdiLiveObjectCount();
    const int dcs = GdiLiveDCCount();
    Preview->PaintTo(window.DC, 0, 0);
    EXPECT_EQ(GdiLiveObjectCount(), objects) << "bitmap deleted";
    EXPECT_EQ(GdiLiveDCCount(), dcs) << "memory context deleted";
    std::vector<std::string> blits;
    for (const GdiLogEntry& e : GdiGetCallLog(window.DC))
        if (e.Name == "BitBlt")
            blits.push_back(e.Line);
    ASSERT_FALSE(blits.empty());
    // The log writes a call's arguments in decimal, so `SRCCOPY` appears as a number too. The
    // target and the source both start at 0,0 because nothing is scrolled.
    const TRect client = Preview->ClientRect();
    const std::string whole = "BitBlt(0,0," + std::to_string(client.right) + "," + std::to_string(client.bottom) +
                              ",0,0," + std::to_string(SRCCOPY) + ")";
    // Only the last copy is compared: earlier ones may exist, but the one that settles what the
    // window shows must cover the whole client area.
    EXPECT_EQ(blits.back(), whole);
    EXPECT_EQ(window.Count("Rectangle"), 0) << "the page is drawn off screen, not on the window";
    // The paper is white and the rest button face, with the frame drawn at half size.
    EXPECT_EQ(GetPixel(window.DC, 100, 100) & 0xFFFFFF, 0xFFFFFFu);
    // The frame stands at x 48 at 100 percent, where the test of the unfinished page looks for it,
    // so at 50 percent it is at 24.
    EXPECT_EQ(GetPixel(window.DC, 24, 100) & 0xFFFFFF, 0u) << "the page's frame";
    // At 50 percent the page is 408 pixels wide, so x 600 is beyond it.
    EXPECT_EQ(GetPixel(window.DC, 600, 100), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
}

TEST_F(KivPreviewTest, ScrolledPaintStartsTheCopyAtTheScrollPosition)
{
    Show(1);
    // At 200 percent the page is 2112 pixels high against a control of 600, which leaves room to
    // scroll to 120. The copy must then take its source from y 120 and still write to the window's
    // top left corner.
    Preview->SetZoom(200);
    Preview->VertScrollBar()->SetPosition(120);
    TPaintedWindow window(Preview);
    Preview->PaintTo(window.DC, 0, 0);
    std::string last;
    for (const GdiLogEntry& e : GdiGetCallLog(window.DC))
        if (e.Name == "BitBlt")
            last = e.Line;
    const TRect client = Preview->ClientRect();
    EXPECT_EQ(last, "BitBlt(0,0," + std::to_string(client.right) + "," + std::to_string(client.bottom) + ",0,120," +
                        std::to_string(SRCCOPY) + ")");
}

TEST_F(KivPreviewTest, FailingRecordHandlerLeavesNoContextOrBitmapBehind)
{
    constexpr int16_t Exploding = 30917;
    // The handler throws while the page is being played, at a time when the paint holds its memory
    // context and bitmap.
    KivAddRecordType(Exploding, [](HDC, TKivKivFile*) { throw std::runtime_error("bad record"); });
    auto* file = new TKivKivFile();
    // The page is left open so that the failing record can still be written into it before
    // `EndDoc`.
    RecordPages(*file, 1, false);
    file->WriteType(Exploding);
    file->EndDoc();
    Preview->LoadFromKivFile(file);
    TPaintedWindow window(Preview);
    const int objects = GdiLiveObjectCount();
    const int dcs = GdiLiveDCCount();
    EXPECT_THROW(Preview->PaintTo(window.DC, 0, 0), std::exception);
    EXPECT_EQ(GdiLiveObjectCount(), objects);
    EXPECT_EQ(GdiLiveDCCount(), dcs);
    // The preview must also let go of the handle to the deleted context, or later drawing could
    // use a dead one.
    EXPECT_EQ(Preview->KivDC()->DC(), nullptr);
    // The next paint is not locked out by the one that failed.
    EXPECT_THROW(Preview->PaintTo(window.DC, 0, 0), std::exception);
}

TEST_F(KivPreviewTest, UnfinishedLastPageIsNotPlayed)
{
    Show(2, false);
    Preview->SetPage(2);
    EXPECT_EQ(Preview->Page(), 2);
    TPaintedWindow window(Preview);
    Preview->PaintTo(window.DC, 0, 0);
    // Page 1 is shown in its place: its frame is there at 100 percent.
    EXPECT_EQ(GetPixel(window.DC, 48, 200) & 0xFFFFFF, 0u);
}

TEST_F(KivPreviewTest, PrintsTheRangeItIsGiven)
{
    Show(4);
    // A start below 1 means page 1, and an end of 0 means the last page. So 0 to 0 prints all four
    // pages, -1 to 2 prints pages 1 and 2, and 4 to 0 prints page 4 alone.
    struct Case {
        int Start, End;
        size_t Pages;
    } cases[] = {{0, 0, 4}, {2, 3, 2}, {-1, 2, 2}, {4, 0, 1}};
    for (const Case& c : cases) {
        // Old jobs are dropped so that the single job found afterwards is the one this case made.
        Printers.Device->ClearJobs();
        Preview->SendPagesToPrinter(c.Start, c.End);
        ASSERT_EQ(Printers.Device->Jobs().size(), 1u);
        EXPECT_EQ(Printers.Device->Jobs()[0].Pages.size(), c.Pages) << c.Start << " to " << c.End;
    }
    Printers.Device->ClearJobs();
    Preview->SetPage(3);
    Preview->SendPageToPrinter();
    ASSERT_EQ(Printers.Device->Jobs().size(), 1u);
    EXPECT_EQ(Printers.Device->Jobs()[0].Pages.size(), 1u);
    EXPECT_FALSE(Preview->Printing());
    // The printer object exists only during a print. The test of nested printing sees it set from
    // inside a status call.
    EXPECT_EQ(Preview->KivPrinter(), nullptr);
}

TEST_F(KivPreviewTest, PrintFromWithinARunningPrintIsRefused)
{
    Show(3);
    int statuses = 0;
    std::string refusal;
    // The handler runs in the middle of the outer print and tries to start another. It catches the
    // refusal itself, because an exception leaving the handler would pass into the running print
    // and disturb what is being tested.
    Preview->PrintStatus = [&](TObject*) {
        ++statuses;
        EXPECT_TRUE(Preview->Printing());
        EXPECT_NE(Preview->KivPrinter(), nullptr);
        try {
            Preview->SendPagesToPrinter(1, 1);
        } catch (const Exception& e) {
            refusal = StringToUtf8(e.Message());
        }
    };
    Preview->SendPagesToPrinter(0, 0);
    EXPECT_EQ(refusal, "Printing in progress.");
    // Three pages have to give more than three calls, since status is reported around the job as
    // well as for its pages.
    EXPECT_GT(statuses, 3);
    ASSERT_EQ(Printers.Device->Jobs().size(), 1u);
    EXPECT_EQ(Printers.Device->Jobs()[0].Pages.size(), 3u) << "the running print went on";
    EXPECT_FALSE(Preview->PrintStatus) << "a caller sets the status handler again for each print";
    EXPECT_FALSE(Preview->Printing());
}

TEST_F(KivPreviewTest, APageFileThatFailsToLoadKeepsTheShownFile)
{
    Show(3);
    // Away from page 1, so that a failed load that reset the page would be noticed.
    Preview->SetPage(2);
    TKivFile* shown = Preview->Filer()->KivFile();
    TKivKivFile other;
    // Two pages against the three on show, so a page count of 3 afterwards can only belong to the
    // shown file.
    RecordPages(other, 2);
    TMemoryStream whole;
    other.SaveToStream(whole);
    // Its heading is sound; the rest is cut off.
    TMemoryStream damaged;
    whole.SetPosition(0);
    damaged.CopyFrom(whole, 300);
    damaged.SetPosition(0);
    // A `TKivFiler` whose load breaks off partway ends up holding no file, as its own tests check.
    // The preview therefore cannot load straight into the filer that holds the shown file.
    EXPECT_THROW(Preview->LoadFromStream(damaged), EKivFileError);
    EXPECT_EQ(Preview->Filer()->KivFile(), shown);
    EXPECT_EQ(Preview->PageCount(), 3);
    EXPECT_EQ(Preview->Page(), 2);
}

TEST_F(KivPreviewTest, LoadingSomethingElseKeepsTheShownFile)
{
    Show(2);
    TKivFile* shown = Preview->Filer()->KivFile();
    TMemoryStream junk;
    // The length is 22 characters, without the terminating zero.
    junk.Write("not a page file at all", 22);
    junk.SetPosition(0);
    EXPECT_THROW(Preview->LoadFromStream(junk), Exception);
    EXPECT_EQ(Preview->Filer()->KivFile(), shown);
    EXPECT_EQ(Preview->Page(), 1);
}
