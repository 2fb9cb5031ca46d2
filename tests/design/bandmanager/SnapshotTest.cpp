// The band manager window as the developer sees it, painted into a picture
// (written beside the tests as bandmanager_snapshot.png): the band tree in
// its kind colours with the data-source column, and the group list.
#include "ManagerFixture.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/rtl/Numbers.h"

namespace bandmanager {
namespace {

class SnapshotTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        TVekGroup* byCountry = Group(u"ByCountry", 0);
        // This group gets no variable, so the picture shows a filled group row and an unfilled
        // one.
        Group(u"ByCity", 1);
        auto* var = new TVekExprVar(Form);
        var->SetName(u"CountryVar");
        var->SetParent(Page);
        byCountry->SetVariable(var);
        TVekSubDataBand* orders = SubData(u"Orders", Page->Detail());
        Head(u"OrdersHead", orders);
        TVekSubDataBand* items = SubData(u"Items", orders);
        Sub(u"DetailSub", Page->Detail());
        Overlay(u"Stamp", true)->SetTopOffset(40);
        TDataSource* customers = Source(u"Customers");
        TDataSource* orderSource = Source(u"OrderSource");
        TDataSource* itemSource = Source(u"ItemSource");
        Page->SetDataSource(customers);
        orders->SetDataSource(orderSource);
        items->SetDataSource(itemSource);
        Guide(customers, Page->Detail()->Updatelevel());
        Guide(orderSource, orders->Updatelevel());
        // The guide sits on the detail band's level instead of the one Items has, which produces
        // the red column text and the star in the caption.
        Guide(itemSource, Page->Detail()->Updatelevel());
        Refresh();
        // Selected after the refresh and before painting, so that the picture contains a
        // highlighted row.
        Manager->SelectBand(BandNamed(u"DetailSub"));

        GdiRasterDevice device;
        device.Width = Manager->Width();
        device.Height = Manager->Height();
        // Kept open until TearDown, because the tests read their pixels from it.
        Dc = GdiCreateImageDC(device);
        Manager->PaintTo(Dc, 0, 0);
        const TPoint origin = Manager->BandList->ClientOrigin();
        // The list's origin is in screen coordinates. Taking off the window's position gives its
        // offset in the picture, where the window was painted at 0, 0.
        ListX = origin.x - Manager->Left();
        ListY = origin.y - Manager->Top();
    }

    void TearDown() override
    {
        DeleteDC(Dc);
        ManagerTest::TearDown();
    }

    // The picture's rectangle of a row of the band list.
    TRect RowRect(StringView bandName) const
    {
        // Rows are found by their text. An unknown name ends in an empty rectangle, which holds no
        // pixels, so a check for more than a few of them fails.
        for (int i = 0; i < Manager->BandList->Count(); ++i)
            if (Manager->BandList->Items()->Strings(i) == bandName) {
                TRect r = Manager->BandList->ItemRect(i);
                return Rect(r.left + ListX, r.top + ListY, r.right + ListX, r.bottom + ListY);
            }
        return Rect(0, 0, 0, 0);
    }

    // Text is smoothed against the background, so a colour counts by its
    // strongest channel: the pixels whose channels all lie near it.
    int Pixels(const TRect& r, COLORREF colour) const
    {
        // A channel may differ by up to 47 either way. Maroon and red stay apart, since 0x80 and
        // 0xFF differ by 127.
        auto near = [](int a, int b) { return a - b < 48 && b - a < 48; };
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF p = GetPixel(Dc, x, y);
                // A COLORREF keeps red in the lowest byte, then green, then blue, so 0xFF0000 in
                // the tests is blue and 0x0000FF is red.
                if (near(p & 0xFF, colour & 0xFF) && near((p >> 8) & 0xFF, (colour >> 8) & 0xFF) &&
                    near((p >> 16) & 0xFF, (colour >> 16) & 0xFF))
                    ++n;
            }
        return n;
    }

    // The half of the row where the band's name stands, so that text in the data-source column is
    // not counted with it.
    TRect LeftPart(TRect r) const
    {
        r.right = r.left + (r.right - r.left) / 2;
        return r;
    }

    TRect RightPart(TRect r) const
    {
        // The last two fifths of the row, the same share the heading check uses: a row 300 wide
        // gives 120. Multiplying before dividing matters, as 2 / 5 alone is 0 in integers.
        r.left = r.right - (r.right - r.left) * 2 / 5;
        return r;
    }

    HDC Dc = nullptr;
    int ListX = 0;
    int ListY = 0;
};

TEST_F(SnapshotTest, BandTreeShowsKindsSourcesAndTheSelection)
{
    const String png = Utf8ToString(std::string(KIV_BINARY_DIR) + "/bandmanager_snapshot.png");
    // Written before the colour checks, and a failed expectation does not stop the test, so the
    // picture is there to look at when a colour is wrong.
    EXPECT_TRUE(GdiWritePng(Dc, png));

    EXPECT_GT(Pixels(LeftPart(RowRect(u"Detail")), 0xFF0000), 10) << "a main band's name in blue";
    EXPECT_GT(Pixels(LeftPart(RowRect(u"ByCountry Header")), 0x008000), 10) << "a group band in green";
    EXPECT_GT(Pixels(LeftPart(RowRect(u"Orders")), 0x000080), 10) << "a sub-data band in maroon";
    EXPECT_GT(Pixels(RightPart(RowRect(u"Items")), 0x0000FF), 10) << "mismatched levels in red";
    // The source of Orders is guided on its own level, so its column must show no red at all.
    EXPECT_EQ(Pixels(RightPart(RowRect(u"Orders")), 0x0000FF), 0);
    // A filled background covers far more pixels than letters do, hence the higher threshold.
    EXPECT_GT(Pixels(RowRect(u"DetailSub"), ColorToRGB(clBlack)), 40) << "the selected sub band's black background";
    EXPECT_EQ(U8(Manager->Caption()), "* Band Manager for ReportPage");
    // The data-source column's heading stands over the column.
    const TRect item = Manager->BandList->ItemRect(0);
    // All that matters of row 0 is its width: the column takes the right 0.4 of it, so the heading
    // starts that far in from the right edge.
    EXPECT_EQ(Manager->dslabel->Left(), item.right - static_cast<int>(Round(0.4 * (item.right - item.left))));
}

}  // namespace
}  // namespace bandmanager
