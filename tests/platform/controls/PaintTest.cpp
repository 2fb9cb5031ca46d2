// Painting a form into an image: every control draws itself through a
// canvas, graphic controls on their parent's surface, and a window's own
// device context is the image while it is painted.
#include <string>

#include "ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

namespace {

bool IsDark(COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; }

int DarkPixels(HDC dc, const TRect& r)
{
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (IsDark(GetPixel(dc, x, y)))
                ++count;
    return count;
}

// An image as big as the control, the control painted into it.
class TPaintedImage {
public:
    explicit TPaintedImage(TWinControl* control)
    {
        GdiRasterDevice device;
        device.Width = control->Width();
        device.Height = control->Height();
        FDC = GdiCreateImageDC(device);
        control->PaintTo(FDC, 0, 0);
    }
    ~TPaintedImage() { DeleteDC(FDC); }
    HDC DC() const { return FDC; }

private:
    HDC FDC;
};

// Draws straight onto its window's device context, as double-buffered controls do.
class TWindowDrawer : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override
    {
        HDC dc = GetDC(Handle());
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        TRect r = Rect(0, 0, Width(), Height());
        FillRect(dc, &r, red);
        DeleteObject(red);
        ReleaseDC(Handle(), dc);
    }
};

}  // namespace

using PaintTest = ControlsTest;

TEST_F(PaintTest, AButtonsCaptionIsDrawnInsideTheButton)
{
    TForm* form = NewForm(300, 200);
    form->SetCaption(u"Print Status");
    TButton* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(100, 60, 90, 30);
    button->SetCaption(u"Abort");
    TLabel* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(10, 10, 60, 17);
    label->SetCaption(u"Page:");

    TPaintedImage image(form);
    std::string path = std::string(KIV_BINARY_DIR) + "/controls_paint_button.png";
    EXPECT_TRUE(GdiWritePng(image.DC(), Utf8ToString(path)));

    TPoint client = form->ClientOrigin();
    TPoint origin{client.x - form->Left(), client.y - form->Top()};
    TRect buttonRect = Bounds(origin.x + 100, origin.y + 60, 90, 30);
    // The caption sits in the middle of the face, clear of the bevel.
    TRect middle = Rect(buttonRect.left + 20, buttonRect.top + 6, buttonRect.right - 20, buttonRect.bottom - 6);
    EXPECT_GT(DarkPixels(image.DC(), middle), 15);
    // The face left and right of the caption is plain.
    EXPECT_EQ(DarkPixels(image.DC(), Rect(buttonRect.left + 3, buttonRect.top + 3, buttonRect.left + 12, buttonRect.bottom - 3)), 0);
    // Nothing dark on the empty part of the form.
    EXPECT_EQ(DarkPixels(image.DC(), Bounds(origin.x + 200, origin.y + 100, 60, 40)), 0);
    // The label's text is where the label is.
    EXPECT_GT(DarkPixels(image.DC(), Bounds(origin.x + 10, origin.y + 10, 60, 17)), 10);
    EXPECT_EQ(GetPixel(image.DC(), origin.x + 250, origin.y + 150), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    EXPECT_GE(button->PaintCount(), 1);
}

TEST_F(PaintTest, AWindowsOwnDeviceContextDrawsIntoTheImageWhilePainted)
{
    TForm* form = NewForm(200, 150);
    form->SetBorderStyle(bsNone);
    TPanel* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(20, 20, 100, 80);
    TWindowDrawer* drawer = new TWindowDrawer(form);
    drawer->SetParent(panel);
    drawer->SetBounds(10, 10, 30, 20);
    TPaintedImage image(form);
    EXPECT_EQ(GetPixel(image.DC(), 35, 35), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(image.DC(), 59, 49), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(image.DC(), 60, 35), RGB(255, 0, 0));
    EXPECT_NE(GetPixel(image.DC(), 29, 35), RGB(255, 0, 0));
}

TEST_F(PaintTest, PaintBoxesPaintThroughTheirCanvasAtTheirPlace)
{
    TForm* form = NewForm(200, 150);
    form->SetBorderStyle(bsNone);
    TPaintBox* box = new TPaintBox(form);
    box->SetParent(form);
    box->SetBounds(50, 40, 20, 10);
    int paints = 0;
    box->OnPaint = [&](TObject*) {
        ++paints;
        box->Canvas()->Brush()->SetColor(clBlue);
        box->Canvas()->FillRect(Rect(0, 0, 100, 100));  // clipped to the box
    };
    TPaintedImage image(form);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(GetPixel(image.DC(), 50, 40), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(image.DC(), 69, 49), RGB(0, 0, 255));
    EXPECT_NE(GetPixel(image.DC(), 70, 49), RGB(0, 0, 255));
    // Outside painting the canvas draws on a scratch copy of the window.
    box->Canvas()->FillRect(Rect(0, 0, 5, 5));
    Application()->ProcessMessages();
    box->Repaint();
    EXPECT_EQ(paints, 2);
}

TEST_F(PaintTest, AMenuBarTakesRoomAboveTheClientArea)
{
    TForm* form = NewForm(300, 200);
    int before = form->ClientHeight();
    TMainMenu* menu = new TMainMenu(form);
    TMenuItem* file = new TMenuItem(form);
    file->SetCaption(u"&File");
    menu->Items()->Add(file);
    form->SetMenu(menu);
    EXPECT_EQ(form->ClientHeight(), before - form->MenuHeight());
    EXPECT_GT(form->MenuHeight(), 0);
    TPaintedImage image(form);
    TRect bar = Bounds(form->FrameBorder(), form->FrameBorder() + form->CaptionHeight(), 60, form->MenuHeight());
    EXPECT_GT(DarkPixels(image.DC(), bar), 5);
    menu->Free();
    EXPECT_EQ(form->Menu(), nullptr);
    EXPECT_EQ(form->ClientHeight(), before);
}

TEST_F(PaintTest, AFrameWiderThanItsPanelStopsWhereThePanelEnds)
{
    TForm* form = NewForm(120, 80);
    form->SetBorderStyle(bsNone);
    TPanel* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 40, 30);
    panel->SetBevelWidth(1 << 30);  // as a damaged form file might say
    TPaintedImage image(form);
    EXPECT_EQ(GetPixel(image.DC(), 100, 70), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
}
