// The page and report in the designer: bands and heads laid out one under
// the other and following the scroll bar, the heads' check boxes by band
// kind and as band settings, minimizing, and refusing a copied report.
#include "DesignFixture.h"

#include "platform/controls/Clipboard.h"
#include "report/VekBandHead.h"

namespace designtime {
namespace {

using PageDesignTest = DesignTest;

// Walks the bands in page order and adds up the heights, so one wrong height or gap shows at the
// next band as well.
TEST_F(PageDesignTest, BandsAndHeadsStandOneUnderTheOther)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    // The top expected for the next band: 0, 20, 55, 90 and 125 for the default heights.
    int y = 0;
    for (TVekBand* band : *page->Bands()) {
        TVekBandHead* head = HeadOf(band);
        EXPECT_EQ(band->Top(), y) << U8(band->Name());
        EXPECT_EQ(band->Left(), 0);
        EXPECT_EQ(head->Top(), y + band->Height()) << U8(band->Name());
        EXPECT_EQ(head->Width(), band->Width());
        // A page 845 pixels wide gives bands of 895, which is more than the 770 that the printable
        // width plus 50 would give.
        EXPECT_EQ(band->Width(), page->Width() + 50) << "wider than the printable 720 pixels plus 50";
        y += band->Height() + head->Height();
    }
}

TEST_F(PageDesignTest, APageWithFourBandsIsNotArranged)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    // Taking the page footer away leaves four bands, one fewer than the layout works with.
    page->PageFoot()->SafeDelete();
    ASSERT_EQ(page->Bands()->size(), 4u);
    // Moving a band would normally be undone by the layout; with four bands the detail stays at
    // 300.
    page->Detail()->SetBounds(0, 300, page->Detail()->Width(), 20);
    EXPECT_EQ(page->Detail()->Top(), 300);

    auto* footer = new TVekBand(Form);
    footer->SetName(u"NewFooter");
    // The new band is made the page's footer before it gets its parent, so the page already knows
    // which kind of band is joining it.
    page->SetPageFoot(footer);
    footer->SetParent(page);
    ASSERT_EQ(page->Bands()->size(), 5u);
    // The new footer joined last but belongs before the report footer, so the bands are put in
    // order before they are given their tops.
    page->OrderBands();
    page->ArrangeBands();
    // Report header 5 and page header 20, each with a head of 15, add up to 55.
    EXPECT_EQ(page->Detail()->Top(), 55) << "five bands are laid out again";
    EXPECT_EQ(HeadOf(footer)->Top(), footer->Top() + footer->Height());
}

TEST_F(PageDesignTest, ScrollingRightMovesBandsAndHeadsLeftAndWidensThem)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    // The message carries the scroll code in the low word and the new position, 30, in the high
    // word, as Windows sends it when the thumb is let go.
    page->Perform(WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 30), 0);
    ASSERT_EQ(page->HorzScrollBar()->Position(), 30);
    for (TVekBand* band : *page->Bands()) {
        EXPECT_EQ(band->Left(), -30) << U8(band->Name());
        EXPECT_EQ(HeadOf(band)->Left(), -30) << U8(band->Name());
        // The extra 80 is the usual 50 plus the 30 scrolled away, so the right edge still reaches
        // 50 pixels beyond the page.
        EXPECT_GE(band->Width(), page->Width() + 80) << U8(band->Name());
    }
    EXPECT_EQ(DesignOf(page->Report())->TopRuler->StartPixels(), -30) << "the rulers follow";
}

TEST_F(PageDesignTest, ScrollingDownKeepsTheBandsWhereTheScrollBarPutsThem)
{
    // A report 200 pixels high leaves its page less room than the 160 that the five bands and
    // their heads need, so there is something to scroll.
    TVekReport* report = DropReport(u"VekReport1", 900, 200);
    TVekPage* page = report->Page();
    TVekBand* foot = page->Foot();
    const int before = foot->Top();
    page->Perform(WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, 40), 0);
    ASSERT_EQ(page->VertScrollBar()->Position(), 40);
    EXPECT_EQ(foot->Top(), before - 40);
    // A layout that counted from 0 would put the footer back at its old top; starting from -40 it
    // stays where the scrolling left it, so 125 becomes 85.
    page->ArrangeBands();
    EXPECT_EQ(foot->Top(), before - 40) << "laying out again counts from the scroll position";
}

// The check boxes expected for one kind of band. The box for Visible has no field because each
// kind shows it.
struct HeadCase {
    const char* Name;
    bool NewPage, Repeat, Stretch;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.Name; }

// Turns the name of a case into a band on the page, so that all kinds go through one test. The
// four main bands in the list are already on a new page; the others are created and added.
class BandHeadKinds : public PageDesignTest, public ::testing::WithParamInterface<HeadCase> {
protected:
    TVekBand* Band(TVekPage* page, const std::string& kind)
    {
        if (kind == "ReportHeader")
            return page->Head();
        if (kind == "PageHeader")
            return page->PageHead();
        if (kind == "Detail")
            return page->Detail();
        if (kind == "PageFooter")
            return page->PageFoot();
        // Stays null for a kind without a branch below, and the next step uses it at once, so a
        // new HeadCase needs a branch here as well.
        TVekBand* band = nullptr;
        if (kind == "Overlay")
            band = new TVekOverlayBand(Form);
        else if (kind == "SubData")
            band = new TVekSubDataBand(Form);
        else if (kind == "Sub")
            band = new TVekSubBand(Form);
        else if (kind == "DataHead")
            band = new TVekDataHeadBand(Form);
        band->SetName(u"Added");
        // Joining the page is what gives the band its head, which the test fetches afterwards.
        band->SetParent(page);
        // An overlay stands on its own; the other added kinds are attached to a band, here the
        // detail.
        if (kind != "Overlay")
            band->SetBand(page->Detail());
        return band;
    }
};

TEST_P(BandHeadKinds, ShowOnlyTheCheckBoxesTheKindUses)
{
    const HeadCase& c = GetParam();
    TVekPage* page = DropReport(u"VekReport1")->Page();
    TVekBand* band = Band(page, c.Name);
    TVekBandHead* head = HeadOf(band);
    ASSERT_NE(head, nullptr);
    EXPECT_TRUE(head->VisibleCheck()->Visible());
    EXPECT_EQ(head->NewPagecheck()->Visible(), c.NewPage);
    EXPECT_EQ(head->NewPageRepeatcheck()->Visible(), c.Repeat);
    EXPECT_EQ(head->StretchCheck()->Visible(), c.Stretch);
    // Where the parts stand in the strip.
    EXPECT_EQ(head->Arrow()->Left(), 25);
    // These places are the same for each kind. The stretch box is expected at 475 even where it is
    // hidden, so the strip does not close up around hidden boxes.
    EXPECT_EQ(head->NameLabel()->Left(), 50);
    EXPECT_EQ(head->VisibleCheck()->Left(), 175);
    EXPECT_EQ(head->StretchCheck()->Left(), 475);
    EXPECT_EQ(U8(head->NewPageRepeatcheck()->Caption()), "Repeat");
}

// Repeat and new page do not go together: the report header offers just the first and a sub data
// band just the second. The page footer and the overlay keep nothing but Visible.
INSTANTIATE_TEST_SUITE_P(Kinds, BandHeadKinds,
                         ::testing::Values(HeadCase{"ReportHeader", false, true, true},
                                           HeadCase{"PageHeader", false, false, true},
                                           HeadCase{"Detail", true, true, true},
                                           HeadCase{"PageFooter", false, false, false},
                                           HeadCase{"Overlay", false, false, false},
                                           HeadCase{"SubData", true, false, true},
                                           HeadCase{"Sub", true, true, true},
                                           HeadCase{"DataHead", true, true, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PageDesignTest, AHeadReadFromAFormHidesByTheKindItLearnsAfterReading)
{
    Designer.Close();
    Form->SetDesigning(false);
    Form->Free();
    // The band's own lines do not say that it is a page header; that comes from the page's
    // PageHead property. The head therefore has to choose its boxes again once the whole page has
    // been read.
    const char16_t* text =
        u"object Form2: TForm\n"
        u"  object VekReport1: TVekReport\n"
        u"    object Page: TVekGrouppage\n"
        u"      PageHead = Top\n"
        u"      object Top: TVekBand\n"
        u"        Height = 30\n"
        u"        Stretch = True\n"
        u"        BandName = 'Top'\n"
        u"      end\n"
        u"    end\n"
        u"  end\n"
        u"end\n";
    auto* root = dynamic_cast<TForm*>(Designer.OpenFromText(text));
    ASSERT_NE(root, nullptr);
    auto* band = dynamic_cast<TVekBand*>(root->FindComponent(u"Top"));
    TVekBandHead* head = HeadOf(band);
    ASSERT_NE(head, nullptr);
    // The same choice as in the PageHeader case above: no new page, no repeat, but stretch.
    EXPECT_FALSE(head->NewPagecheck()->Visible());
    EXPECT_FALSE(head->NewPageRepeatcheck()->Visible());
    // The box shows the value read from the text, not the default.
    EXPECT_TRUE(head->StretchCheck()->Checked());
    EXPECT_EQ(U8(head->NameLabel()->Caption()), "Top");
    Designer.Close();
    Form = new TForm(nullptr);
    Designer.Open(Form);
}

TEST_F(PageDesignTest, UncheckingVisibleHidesTheBandAndTellsTheDesigner)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    TVekBand* detail = page->Detail();
    // Dropping the report may have counted changes already, so the test looks at the difference.
    const int before = Designer.ModifiedCount();
    // Setting the box from code takes the same path as a click: the page finds the band that
    // belongs to the box, changes it and reports one modification.
    HeadOf(detail)->VisibleCheck()->SetChecked(false);
    EXPECT_FALSE(detail->Visible());
    EXPECT_EQ(Designer.ModifiedCount(), before + 1);
    HeadOf(detail)->VisibleCheck()->SetChecked(true);
    EXPECT_TRUE(detail->Visible());
    EXPECT_EQ(Designer.ModifiedCount(), before + 2);
}

TEST_F(PageDesignTest, EachCheckBoxSetsItsOwnSetting)
{
    TVekBand* detail = DropReport(u"VekReport1")->Page()->Detail();
    TVekBandHead* head = HeadOf(detail);
    // All three boxes are set before anything is checked, so a box wired to a neighbour's setting
    // would leave its own unset.
    head->NewPagecheck()->SetChecked(true);
    head->NewPageRepeatcheck()->SetChecked(true);
    head->StretchCheck()->SetChecked(true);
    EXPECT_TRUE(detail->NewPage());
    EXPECT_TRUE(detail->NewPageRepeat());
    EXPECT_TRUE(detail->Stretch());
    // None of the three may touch the band's visibility.
    EXPECT_TRUE(detail->Visible());
}

TEST_F(PageDesignTest, ASettingChangedElsewhereShowsInTheHead)
{
    TVekBand* detail = DropReport(u"VekReport1")->Page()->Detail();
    // Taken after the drop, so the two changes below are measured alone.
    const int before = Designer.ModifiedCount();
    detail->SetStretch(true);
    detail->SetBandName(u"Lines");
    // This is the opposite direction to a click. Updating the box must not be taken for one, or
    // each change to a band would come back through the page and count as a modification.
    EXPECT_TRUE(HeadOf(detail)->StretchCheck()->Checked());
    EXPECT_EQ(U8(HeadOf(detail)->NameLabel()->Caption()), "Lines");
    EXPECT_EQ(Designer.ModifiedCount(), before) << "the head only mirrors; nothing is told";
}

TEST_F(PageDesignTest, ARepeatTheSubDataBandRefusesStaysUnchecked)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    auto* orders = new TVekSubDataBand(Form);
    orders->SetName(u"Orders");
    orders->SetParent(page);
    orders->SetBand(page->Detail());
    // The refusal shows a message box. This answers it with OK and the fixture keeps its text, so
    // no real window waits for a user.
    Answers.OnMessageBox = [](const String&, const String&, UINT) { return IDOK; };
    // The box is hidden for this kind of band but still exists, so it can be checked from code.
    HeadOf(orders)->NewPageRepeatcheck()->SetChecked(true);
    EXPECT_FALSE(orders->NewPageRepeat());
    // The band keeps its old value, and the box has to return to it as well. Exactly one message
    // shows that taking the check back does not raise the refusal again.
    EXPECT_FALSE(HeadOf(orders)->NewPageRepeatcheck()->Checked());
    ASSERT_EQ(Answers.MessageTexts.size(), 1u);
    EXPECT_EQ(U8(Answers.MessageTexts[0]), "Look in the help on how to set repeat on a subdata band.");
}

TEST_F(PageDesignTest, AClickFromACheckBoxOutsideTheHeadsDoesNothing)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    // Has a parent but no owner, so the test frees it by hand at the end.
    auto* stray = new TCheckBox(nullptr);
    stray->SetParent(Form);
    stray->SetChecked(true);
    const int before = Designer.ModifiedCount();
    // The page looks for the head that holds the sender; here it finds none and has no band to
    // change.
    page->FlipVisible(stray);
    page->FlipStretch(stray);
    EXPECT_EQ(Designer.ModifiedCount(), before);
    stray->Free();
}

TEST_F(PageDesignTest, TheArrowPointsUpAtItsBand)
{
    TVekPage* page = DropReport(u"VekReport1")->Page();
    TPaintBox* arrow = HeadOf(page->Detail())->Arrow();
    ASSERT_EQ(arrow->Width(), 14);
    ASSERT_EQ(arrow->Height(), 14);
    TPicture picture(page->Width(), page->Height());
    page->PaintTo(picture.DC, 0, 0);
    // Goes through screen coordinates because the arrow lies in the head and the picture is of the
    // page.
    const TPoint at = page->ScreenToClient(arrow->ClientToScreen(TPoint{0, 0}));
    // PaintTo draws the page with its frame, while client coordinates start inside it, so both are
    // moved by 2.
    const TPoint o{at.x + 2, at.y + 2};  // the page's frame
    // In a box of 14 by 14 the tip is in the middle near the top, and the base runs from 2 to 11
    // near the bottom. The white point at the upper left tells the triangle from a filled square.
    EXPECT_TRUE(picture.Black(o.x + 7, o.y + 2)) << "tip";
    EXPECT_TRUE(picture.Black(o.x + 2, o.y + 12)) << "base, left";
    EXPECT_TRUE(picture.Black(o.x + 11, o.y + 12)) << "base, right";
    EXPECT_FALSE(picture.Black(o.x + 2, o.y + 3)) << "beside the tip";
}

TEST_F(PageDesignTest, MinimizingKeepsTheSizeToComeBackTo)
{
    TVekReport* report = DropReport(u"VekReport1", 400, 200);
    TTestDesign* design = DesignOf(report);
    const int calls = design->MinMaxCalls;
    const int modified = Designer.ModifiedCount();
    // The full size moves to SWidth and SHeight before the report shrinks, and the report goes to
    // the place kept for its minimized state.
    report->SetMinimized(true);
    EXPECT_EQ(report->Width(), 82);
    EXPECT_EQ(report->Height(), 44);
    EXPECT_EQ(report->Left(), report->MLeft());
    EXPECT_EQ(report->Top(), report->MTop());
    EXPECT_EQ(report->SWidth(), 400);
    EXPECT_EQ(report->SHeight(), 200);
    // Storing the size again would put 82 by 44 over the real one and leave nothing to come back
    // to.
    report->SetMinimized(true);
    EXPECT_EQ(report->SWidth(), 400) << "a second minimize keeps the size";
    report->SetMinimized(false);
    EXPECT_EQ(report->Width(), 400);
    EXPECT_EQ(report->Height(), 200);
    EXPECT_EQ(report->Left(), 10);
    // Three calls but two changes: the repeated minimize is neither passed to the design window
    // nor counted as a modification.
    EXPECT_EQ(design->MinMaxCalls, calls + 2);
    EXPECT_EQ(Designer.ModifiedCount(), modified + 2);
}

TEST_F(PageDesignTest, RestoringGivesBackTheAlignment)
{
    TVekReport* report = DropReport(u"VekReport1", 400, 200);
    // An aligned report takes its place and width from its parent, so minimizing has to drop the
    // alignment and remember it for the way back.
    report->SetAlign(alBottom);
    report->SetMinimized(true);
    EXPECT_EQ(report->Align(), alNone);
    EXPECT_EQ(report->Height(), 44);
    report->SetMinimized(false);
    EXPECT_EQ(report->Align(), alBottom);
    EXPECT_EQ(report->Height(), 200);
}

TEST_F(PageDesignTest, ACopiedReportIsRefusedAndTheClipboardCleared)
{
    TVekReport* report = DropReport(u"VekReport1");
    Clipboard()->SetAsText(u"object VekReport1: TVekReport\n  Left = 10\nend\n");
    try {
        // The refusal arrives as an exception, so FAIL is reached just when the message returns
        // normally.
        report->Perform(UM_NOCOPYREPORT, 0, 0);
        FAIL() << "no refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()), "You cannot copy a report.");
    }
    // Emptying the clipboard as well keeps the copied report from being pasted afterwards.
    EXPECT_FALSE(Clipboard()->HasFormat(CF_UNICODETEXT));

    // The button's class name begins with TVekReport too, so the check must compare the whole
    // class name. Here the same message neither throws nor touches the clipboard.
    const String button = u"object VekReportButton1: TVekReportButton\nend\n";
    Clipboard()->SetAsText(button);
    report->Perform(UM_NOCOPYREPORT, 0, 0);
    EXPECT_EQ(Clipboard()->AsText(), button);
}

}  // namespace
}  // namespace designtime
