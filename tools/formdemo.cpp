// Builds a small viewer-like window, drives it without a display (a zoom
// choice, scrolling, a modal question answered by a script) and saves a
// picture of it as PNG: the path given, or formdemo.png in the build folder.
#include <cstdio>
#include <string>

#include "platform/controls/Application.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiDevices.h"

namespace {

// Builds a window with a menu, a toolbar and a scrollable page, which main drives and renders to a
// PNG without a display. A zoom choice runs through OnChange to ZoomChanged, which resizes the
// paint box; painting it runs PaintPage. Controls are owned by the form, which frees them, while
// SetParent decides where each one is shown. In main, input comes first, then the picture, then
// the printed state, and the components are freed last.
class TDemoViewer : public TForm {
public:
    explicit TDemoViewer(TComponent* owner) : TForm(owner)
    {
        SetCaption(u"Form demo");
        SetBounds(40, 40, 640, 480);
        Font()->SetName(u"Arial");
        Font()->SetHeight(-13);

        TMainMenu* menu = new TMainMenu(this);
        for (const char16_t* caption : {u"&File", u"&Options", u"&Navigate", u"Help"}) {
            TMenuItem* item = new TMenuItem(this);
            item->SetCaption(caption);
            menu->Items()->Add(item);
        }
        SetMenu(menu);

        ToolBar = new TPanel(this);
        ToolBar->SetParent(this);
        ToolBar->SetHeight(37);
        ToolBar->SetAlign(alTop);

        const char16_t* names[] = {u"<<", u"<", u">", u">>"};
        for (int i = 0; i < 4; ++i) {
            TSpeedButton* b = new TSpeedButton(this);
            b->SetParent(ToolBar);
            b->SetBounds(2 + i * 26, 6, 25, 25);
            b->SetCaption(names[i]);
        }
        Close = new TSpeedButton(this);
        Close->SetParent(ToolBar);
        Close->SetBounds(110, 6, 70, 25);
        Close->SetCaption(u"&Close");
        Close->Font()->SetStyle(TFontStyles{fsBold});

        Zoom = new TComboBox(this);
        Zoom->SetParent(ToolBar);
        Zoom->SetStyle(csDropDownList);
        Zoom->SetBounds(190, 6, 110, 25);
        for (const char16_t* z : {u"200%", u"150%", u"100%", u"75%", u"50%", u"Whole Page"})
            Zoom->Items()->Add(z);
        // Set before OnChange is assigned, because ZoomChanged uses Page, which does not exist
        // yet. The constructor calls ZoomChanged itself once it does.
        Zoom->SetItemIndex(2);
        Zoom->OnChange = [this](TObject*) { ZoomChanged(); };

        PageNum = new TLabel(this);
        PageNum->SetParent(ToolBar);
        PageNum->SetAutoSize(false);
        PageNum->SetAlignment(taCenter);
        PageNum->SetBounds(310, 10, 94, 21);
        PageNum->SetCaption(u"Page: 1/3");

        Box = new TScrollBox(this);
        Box->SetParent(this);
        Box->SetAlign(alClient);
        Box->SetColor(clBtnFace);
        Box->VertScrollBar()->SetIncrement(24);

        Page = new TPaintBox(this);
        Page->SetParent(Box);
        Page->OnPaint = [this](TObject*) { PaintPage(); };
        ZoomChanged();
        DoCreate();
    }

    void ZoomChanged()
    {
        // In the order of the combo's items; "Whole Page" is a fixed 40%, not fitted to the
        // window.
        static const int percents[] = {200, 150, 100, 75, 50, 40};
        // With nothing selected the index is -1, and entry 2, 100%, is used.
        int percent = percents[Zoom->ItemIndex() >= 0 ? Zoom->ItemIndex() : 2];
        // A child's position counts from the visible corner, so the scroll offset is taken off:
        // scrolled down by 24, the page's top is at -14. The full size is 8.5 by 11 inches at 96
        // dpi; 50% gives 408 by 528.
        Page->SetBounds(10 - Box->HorzScrollBar()->Position(), 10 - Box->VertScrollBar()->Position(),
                        816 * percent / 100, 1056 * percent / 100);
    }

    // Only the frame and the rules follow the page's size. Text keeps its pixel size and place at
    // every zoom.
    void PaintPage()
    {
        TCanvas* c = Page->Canvas();
        c->Brush()->SetColor(clWhite);
        c->Pen()->SetColor(clBlack);
        c->Rectangle(0, 0, Page->Width(), Page->Height());
        c->Font()->SetName(u"Arial");
        // A negative height asks for the character height without the font's internal leading.
        c->Font()->SetHeight(-18);
        c->Font()->SetStyle(TFontStyles{fsBold});
        c->TextOut(30, 30, u"Quarterly report");
        c->Font()->SetStyle({});
        c->Font()->SetHeight(-12);
        for (int row = 0; row < 12; ++row) {
            int y = 80 + row * 22;
            c->TextOut(30, y, u"Line " + IntToStr(row + 1));
            c->TextOut(260, y, IntToStr((row + 3) * 137));
            c->MoveTo(30, y + 18);
            c->LineTo(Page->Width() - 30, y + 18);
        }
    }

    TPanel* ToolBar;
    TSpeedButton* Close;
    TComboBox* Zoom;
    TLabel* PageNum;
    TScrollBox* Box;
    TPaintBox* Page;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string path = argc > 1 ? argv[1] : std::string(KIV_BINARY_DIR) + "/formdemo.png";

    // Lives in main and is registered by address, so it is unregistered before main returns.
    TScriptedAnswers answers;
    answers.MessageBoxAnswers = {IDNO};
    Application()->SetAnswerProvider(&answers);

    TDemoViewer* viewer = new TDemoViewer(Application());
    viewer->Show();
    viewer->Zoom->SelectItem(4);  // 50%, as a user would pick it
    // Posted, not sent: the scroll happens only when ProcessMessages below empties the queue.
    PostMessage(viewer->Box->Handle(), WM_VSCROLL, MakeWParam(SB_LINEDOWN, 0), 0);
    Application()->ProcessMessages();
    int answer = Application()->MessageBox(u"Print all pages?", u"Demo", MB_YESNO);

    GdiRasterDevice device;
    device.Width = viewer->Width();
    device.Height = viewer->Height();
    HDC dc = GdiCreateImageDC(device);
    viewer->PaintTo(dc, 0, 0);
    // The pixels are read from the device context, so it is deleted only afterwards.
    bool written = GdiWritePng(dc, Utf8ToString(path));
    DeleteDC(dc);

    // Reads the viewer's controls, so it must come before the components are freed.
    std::printf("zoom %s, scrolled to %d, answer %s\n", StringToUtf8(viewer->Zoom->Text()).c_str(),
                viewer->Box->VertScrollBar()->Position(), answer == IDNO ? "No" : "Yes");
    std::printf("%s %s\n", written ? "picture saved to" : "could not write", path.c_str());
    FreeApplicationComponents();
    Application()->SetAnswerProvider(nullptr);
    // The exit code tells a calling script whether the picture was written.
    return written ? 0 : 1;
}
