// The designer window with a new report on it, painted into a picture and
// written as a PNG beside the build to be looked at.
#include "DesignFixture.h"

#include "report/VekCtrlShapes.h"

namespace designtime {
namespace {

using SnapshotTest = DesignTest;

TEST_F(SnapshotTest, TheDesignerWindowShowsBandsHeadsAndRulers)
{
    TVekReport* report = DropReport(u"VekReport1", 940, 420);
    TVekPage* page = report->Page();
    page->Head()->SetVisible(true);
    // The height of 40 leaves room for the hit at y = 20 further down.
    page->Detail()->SetHeight(40);
    page->Detail()->SetShade(spLight);
    page->PageHead()->SetBorderType(btSingle);
    auto* title = new TVekTextLabel(Form);
    title->SetName(u"Title");
    title->SetParent(page->PageHead());
    title->SetCaption(u"Customers");
    title->SetBounds(10, 2, 120, 16);
    auto* company = new TVekvarlabel(Form);
    company->SetName(u"CompanyLabel");
    company->SetParent(page->Detail());
    company->SetBounds(10, 10, 200, 16);
    TTestDesign* design = DesignOf(report);
    report->PositionButtons();
    // This must come before painting: it puts the cross-hair at 300 on the top ruler and on the
    // detail band's ruler, and both are checked below.
    page->Detail()->Perform(CM_DESIGNHITTEST, 0, MakeLParam(300, 20));

    // The picture covers the whole window, frame and caption included, not just the client area.
    TPicture picture(Form->Width(), Form->Height());
    Form->PaintTo(picture.DC, 0, 0);
    const String png = Utf8ToString(std::string(KIV_BINARY_DIR) + "/designtime_snapshot.png");
    EXPECT_TRUE(GdiWritePng(picture.DC, png));

    // Where the controls are on the picture.
    auto at = [&](TControl* c, int x, int y) {
        // The point goes through the screen to the form's client area, then moves by the distance
        // from the window's outer corner to the client origin. With a client origin 4 right of and
        // 24 below that corner, client point (10, 10) lies at (14, 34) in the picture.
        const TPoint p = Form->ScreenToClient(c->ClientToScreen(TPoint{x, y}));
        const TPoint f = Form->ClientOrigin();
        return TPoint{p.x + f.x - Form->Left(), p.y + f.y - Form->Top()};
    };
    const TPoint inHead = at(HeadOf(page->Detail()), 160, 7);
    // clBtnFace is a system colour, which ColorToRGB has to turn into real RGB before it can be
    // compared with a pixel.
    EXPECT_EQ(picture.At(inHead.x, inHead.y), static_cast<COLORREF>(ColorToRGB(clBtnFace))) << "the head strip";
    const TPoint onPage = at(page->Foot(), 780, 10);
    EXPECT_EQ(picture.At(onPage.x, onPage.y), 0xFFFFFFu) << "beyond the printable width the band is the page's white";
    const TPoint tick = at(design->TopRuler, 96, design->TopRuler->Height() - 3);
    EXPECT_TRUE(picture.Black(tick.x, tick.y)) << "the inch tick on the top ruler";
    // This guards the index below; ruler 2 stands beside the detail band.
    ASSERT_EQ(design->LeftRuler->Rulers().size(), 5u);
    EXPECT_TRUE(design->LeftRuler->Rulers()[2]->ShowCrossHair());
    const TPoint hair = at(design->TopRuler, 300, 10);
    EXPECT_EQ(picture.At(hair.x, hair.y), 0xFFFFFFu) << "the cross-hair on the top ruler";
}

}  // namespace
}  // namespace designtime
