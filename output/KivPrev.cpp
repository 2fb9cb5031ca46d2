/*
 * Shows one page of a recorded page file in a scrolling control and sends page ranges of it to a
 * printer. Every load ends in the same three steps: the file goes to FFiler, the page's printer
 * setup is read, and the first paint box is sized from setup, zoom and screen resolution. Painting
 * builds the visible part in an off-screen bitmap and copies it to the window in one go. FPrinting
 * and FPainting tie the parts together: the first stops sizing and painting during a print, the
 * second stops nested paints and tells the erase handler that it may draw.
 */
#include "output/KivPrev.h"

#include <cmath>

#include "output/KivDraw.h"
#include "platform/classes/ClassDef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"

namespace {

// Pages are never drawn larger than this many pixels a side: a page setup
// read from a file may hold any number.
constexpr double MaxPagePixels = 1000000.0;

int RoundPixels(double value)
{
    // The test for finite values also catches NaN, for which both later comparisons would be
    // false.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    // The cap comes before the cast, since converting a double that does not fit an int is
    // undefined.
    if (value > MaxPagePixels)
        value = MaxPagePixels;
    return static_cast<int>(Round(value));
}

}  // namespace

int KivZoomPercent(TKivZoom Zoom)
{
    // Indexed by the enumerator, so the order must follow TKivZoom: kz75 is 3 and gives 75, while
    // kzWidth is 7 and falls outside.
    static constexpr int percent[] = {200, 150, 100, 75, 50, 25, 10};
    return Zoom >= kz200 && Zoom <= kz10 ? percent[Zoom] : 0;
}

TClass TKivPreview::StaticClass()
{
    return DefineClass<TKivPreview, TScrollBox>(u"TKivPreview", [](TPropertyBuilder<TKivPreview>& p) {
        p.Event(u"OnVertScroll", &TKivPreview::OnVertScroll);
        p.Event(u"OnHorzScroll", &TKivPreview::OnHorzScroll);
    });
}

TKivPreview::TKivPreview(TComponent* AOwner)
    : TScrollBox(AOwner),
      FKivPrinterSetup(std::make_unique<TKivPrinterSetup>()),
      FFiler(std::make_unique<TKivFiler>()),
      FKivDC(std::make_unique<TKivDeviceContext>())
{
    // The boxes get no owner, so the destructor has to free them itself.
    FPaintBox = new TPaintBox(nullptr);
    RoutePaintBox(FPaintBox);
    FPaintBox2 = new TPaintBox(nullptr);
    RoutePaintBox(FPaintBox2);
    // At run time the second box fills the client area and catches clicks beside the page; in a
    // designer it keeps its empty bounds.
    if (!IsDesigning())
        FPaintBox2->SetAlign(alClient);
}

TKivPreview::~TKivPreview()
{
    // Each box is detached from this control before it is freed, so the base destructor no longer
    // finds it among its children.
    for (TPaintBox** box : {&FPaintBox, &FPaintBox2}) {
        (*box)->SetParent(nullptr);
        ForceFreeComponent(*box);
        *box = nullptr;
    }
}

void TKivPreview::RoutePaintBox(TPaintBox* Box)
{
    Box->SetParent(this);
    Box->SetBounds(0, 0, 0, 0);
    Box->OnClick = [this](TObject* s) { ClickedMe(s); };
    Box->OnDblClick = [this](TObject* s) { DblClickedMe(s); };
    Box->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { PrevMouseDown(s, b, sh, x, y); };
    Box->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { PrevMouseMove(s, sh, x, y); };
    Box->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { PrevMouseUp(s, b, sh, x, y); };
}

void TKivPreview::PaintThroughPaintPage()
{
    // Attached when a file is shown, not in the constructor, so the boxes have no paint handler
    // before the first file.
    FPaintBox->OnPaint = [this](TObject* s) { PaintPage(s); };
    FPaintBox2->OnPaint = [this](TObject* s) { PaintPage(s); };
}

int TKivPreview::ScreenPixels() { return ScreenMetrics().PixelsPerInch(); }

// Null both without a file and for a file of another kind, so each caller tests the result before
// using it.
TKivKivFile* TKivPreview::PageFile() const { return dynamic_cast<TKivKivFile*>(FFiler->KivFile()); }

// --- The shown file ---------------------------------------------------------------

void TKivPreview::SetKivPrinterSetup(const TKivPrinterSetup* Value)
{
    if (Value)
        FKivPrinterSetup->Assign(Value);
}

int TKivPreview::GetPageCount() const
{
    TKivFile* file = FFiler->KivFile();
    return file ? file->Pages().Count() : 0;
}

float TKivPreview::GetLoadPercent() const
{
    TKivKivFile* file = PageFile();
    return file ? file->PercentDone() : 0.0f;
}

String TKivPreview::GetDescription() const
{
    TKivKivFile* file = PageFile();
    return file ? file->Description() : String();
}

void TKivPreview::SetDescription(const String& Value)
{
    if (TKivKivFile* file = PageFile())
        file->SetDescription(Value);
}

void TKivPreview::LoadFromStream(TStream& Stream)
{
    // Into a file of its own first: a load that fails leaves the file that
    // is shown as it was.
    TKivFiler loaded;
    loaded.LoadFromStream(Stream);
    ShowLoaded(loaded);
}

void TKivPreview::LoadFromFile(const String& FileName)
{
    TKivFiler loaded;
    loaded.LoadFromFile(FileName);
    ShowLoaded(loaded);
}

void TKivPreview::ShowLoaded(TKivFiler& Loaded)
{
    TKivFile* file = Loaded.KivFile();
    if (!file)
        return;
    // Loaded lets go of the file before FFiler takes it, so two holders never own it at once.
    Loaded.SetKivFile(nullptr);
    FFiler->SetKivFile(file);
    PaintThroughPaintPage();
    // No valid page is -1, so SetPage(1) does not return early as it would when page 1 was already
    // current.
    FPage = -1;
    SetPage(1);
}

void TKivPreview::LoadFromKivFile(TKivFile* AF)
{
    if (!AF)
        return;
    // Set directly rather than through SetPage, which would skip reading the setup and sizing when
    // the page is already 1.
    FPage = 1;
    FFiler->SetKivFile(AF);
    PaintThroughPaintPage();
    LoadCurrentKPS();
    SizePage();
}

void TKivPreview::SaveToFile(const String& FileName) { FFiler->SaveToFile(FileName); }

void TKivPreview::SaveToStream(TStream& Stream) { FFiler->SaveToStream(Stream); }

// --- Pages and zoom -------------------------------------------------------------------

void TKivPreview::SetPage(int Value)
{
    // Requests out of range are ignored, not clamped: on page 3 of 3, NextPage asks for 4 and
    // nothing changes. LastPage on an empty file asks for 0 and is dropped too.
    if (Value == FPage || !FFiler->KivFile() || Value < 1 || Value > PageCount())
        return;
    FPage = Value;
    // The setup has to be read before SizePage, which takes the page's length and width from it.
    LoadCurrentKPS();
    SizePage();
}

void TKivPreview::LoadCurrentKPS()
{
    TKivKivFile* file = PageFile();
    if (file && file->GetPagePrinterInfo(*FKivPrinterSetup, FPage))
        FKivPrinterSetup->SetDataReset();
}

void TKivPreview::SizePage()
{
    if (FPrinting || !FFiler->KivFile())
        return;
    const double p = ScreenPixels();
    // Inches times zoom times pixels per inch: a length of 11 at 50 percent on a 96 pixel screen
    // gives 528.
    const int h = RoundPixels(FKivPrinterSetup->Length() * FZoom / 100.0 * p);
    const int w = RoundPixels(FKivPrinterSetup->Width() * FZoom / 100.0 * p);
    // A page of the same size may still have other content, so a repaint is asked for; otherwise
    // the new bounds bring it. Left and Top are kept, as they hold the scrolled position.
    if (FPaintBox->Height() == h && FPaintBox->Width() == w)
        Invalidate();
    else
        FPaintBox->SetBounds(FPaintBox->Left(), FPaintBox->Top(), w, h);
}

void TKivPreview::SetZoom(int Value)
{
    // Clamped before the comparison, because the fitting zooms subtract 2 and can arrive here at 0
    // or below.
    if (Value < 1)
        Value = 1;
    if (Value == FZoom)
        return;
    FZoom = Value;
    if (TKivFile* file = FFiler->KivFile()) {
        file->SetHorzScale(Value);
        file->SetVertScale(Value);
    }
    SizePage();
}

void TKivPreview::SetKivZoom(TKivZoom Value)
{
    // Remembered even when fitting is impossible just now, because WM_SIZE applies it again.
    // SetZoom does not touch it, so under a fitting choice the next resize replaces a zoom set
    // directly.
    FKivZoom = Value;
    switch (Value) {
    case kzWidth: ZoomWidth(); break;
    case kzHeight: ZoomHeight(); break;
    case kzPage: ZoomPage(); break;
    default: SetZoom(KivZoomPercent(Value)); break;
    }
}

void TKivPreview::ZoomWidth()
{
    const double page = FKivPrinterSetup->Width() * ScreenPixels();
    // Written as a negation so that NaN is refused together with zero and negative sizes.
    if (!(page > 0) || Width() <= 0)
        return;
    // A control 800 wide and a page of 8.5 inches at 96 pixels (816) give 98.04, rounded to 98,
    // and after the 2 percent margin a zoom of 96.
    const double fit = Width() * 100.0 / page;
    // A tiny page width could push the quotient beyond what an int holds, so such a result leaves
    // the zoom alone.
    if (std::isfinite(fit) && fit < 1e9)
        SetZoom(static_cast<int>(Round(fit)) - 2);
}

void TKivPreview::ZoomHeight()
{
    const double page = FKivPrinterSetup->Length() * ScreenPixels();
    if (!(page > 0) || Height() <= 0)
        return;
    // A control 600 high and a page of 11 inches at 96 pixels (1056) give 56.8, rounded to 57, so
    // the zoom becomes 55.
    const double fit = Height() * 100.0 / page;
    if (std::isfinite(fit) && fit < 1e9)
        SetZoom(static_cast<int>(Round(fit)) - 2);
}

void TKivPreview::ZoomPage()
{
    if (Width() <= 0 || !(FKivPrinterSetup->Width() > 0))
        return;
    // Both shapes are compared as height in percent of width. A control of 800 by 600 gives 75 and
    // a page of 8.5 by 11 gives 129, so height is the tighter side and ZoomHeight runs.
    const double control = static_cast<double>(Height()) / Width() * 100.0;
    const double page = FKivPrinterSetup->Length() / FKivPrinterSetup->Width() * 100.0;
    if (control > page)
        ZoomWidth();
    else
        ZoomHeight();
}

// --- Events of the paint boxes -----------------------------------------------------------

void TKivPreview::ClickedMe(TObject*) { Click(); }

void TKivPreview::DblClickedMe(TObject*) { DblClick(); }

void TKivPreview::PrevMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // X and Y are passed on as the box reported them, without adding the box's position in this
    // control.
    MouseDown(Button, Shift, X, Y);
}

void TKivPreview::PrevMouseMove(TObject*, TShiftState Shift, int X, int Y) { MouseMove(Shift, X, Y); }

void TKivPreview::PrevMouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MouseUp(Button, Shift, X, Y);
}

// --- Painting ---------------------------------------------------------------------------

void TKivPreview::PaintPage(TObject* Sender)
{
    // Drawing can set off another paint; the nested one returns before it touches the flag that
    // the outer one owns.
    if (FPainting)
        return;
    FPainting = true;
    // Clears the flag on every way out, exceptions included; left on, it would block all later
    // paints.
    struct TPaintingMark {
        bool& Flag;
        ~TPaintingMark() { Flag = false; }
    } mark{FPainting};
    if (FPrinting)
        return;

    HWND window = Handle();
    HDC windowDC = GetDC(window);
    if (!windowDC)
        return;
    struct TWindowDC {
        HWND Window;
        HDC DC;
        ~TWindowDC() { ReleaseDC(Window, DC); }
    } lent{window, windowDC};

    TKivFile* file = FFiler->KivFile();
    if (!file)
        return;
    // A paint box hands over the context it is painted into, moved to its own
    // corner; the page is laid out on the control's client area.
    if (auto* box = dynamic_cast<TPaintBox*>(Sender); box && box->Canvas()->HandleAllocated() &&
                                                     box->Canvas()->Handle() == windowDC)
        OffsetViewportOrgEx(windowDC, -box->Left(), -box->Top(), nullptr);

    const TRect client = ClientRect();
    if (client.right <= 0 || client.bottom <= 0)
        return;
    const int p = ScreenPixels();
    // The scroll position is rescaled from the context's resolution to the screen's; when both are
    // 96, a position of 120 stays 120.
    const int x = MulDiv(HorzScrollBar()->Position(), p, GetDeviceCaps(windowDC, LOGPIXELSX));
    const int y = MulDiv(VertScrollBar()->Position(), p, GetDeviceCaps(windowDC, LOGPIXELSY));
    file->SetHorzScale(FZoom);
    file->SetVertScale(FZoom);

    // Made from the window's context, because a new memory context starts with a monochrome bitmap
    // and would yield one without colour.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, client.right, client.bottom);
    HDC memoryDC = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = memoryDC && bitmap ? SelectObject(memoryDC, bitmap) : nullptr;
    struct TOffScreen {
        HDC DC;
        HBITMAP Bitmap;
        HGDIOBJ Old;
        ~TOffScreen()
        {
            // A bitmap cannot be deleted while it is selected into a context, so the old one goes
            // back first.
            if (DC && Old)
                SelectObject(DC, Old);
            if (DC)
                DeleteDC(DC);
            if (Bitmap)
                DeleteObject(Bitmap);
        }
    } offScreen{memoryDC, bitmap, oldBitmap};
    // Null when the context, the bitmap or the selection failed; the destructor above frees
    // whichever of them exists.
    if (!oldBitmap)
        return;

    // Reaches EraseBackground, which draws since FPainting is on. It has to come before
    // KivSetOrigin, because the background is laid out in plain client coordinates.
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memoryDC), 0);
    FKivDC->SetDC(memoryDC);
    KivSetOrigin(memoryDC, p, p, -x, -y);
    try {
        if (file->Pages().Count() >= 1)
            FFiler->SendPage(FKivDC.get(), FPage);
    } catch (...) {
        FKivDC->SetDC(nullptr);
        throw;
    }
    // Taken back before the memory context is deleted at the end of the scope, so FKivDC does not
    // keep a dead handle.
    FKivDC->SetDC(nullptr);
    // BitBlt takes the source corner in the memory context's logical coordinates, which were
    // shifted by the scroll offset above, hence x and y.
    BitBlt(windowDC, 0, 0, client.right - client.left, client.bottom - client.top, memoryDC, x, y, SRCCOPY);
}

void TKivPreview::EraseBackground(TMessage& message)
{
    if (IsDesigning() || !FFiler->KivFile()) {
        TScrollBox::Dispatch(message);
        return;
    }
    // Outside a paint nothing is erased: the paint covers the whole client
    // area, and erasing first would flicker.
    message.Result = 1;
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    if (!FPainting || !dc)
        return;
    // The excluded paper area would otherwise stay out of the clip region and cut away the page
    // that PaintPage draws into this context next.
    const int level = SaveDC(dc);
    // The paper where the first paint box lies (it moves as the control
    // scrolls), the button face around it.
    const TRect paper = FPaintBox->BoundsRect();
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    FillRect(dc, &paper, white);
    DeleteObject(white);
    ExcludeClipRect(dc, paper.left, paper.top, paper.right, paper.bottom);
    const TRect client = ClientRect();
    HBRUSH face = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    FillRect(dc, &client, face);
    DeleteObject(face);
    RestoreDC(dc, level);
}

// --- Printing ---------------------------------------------------------------------------

void TKivPreview::SendPageToPrinter() { SendPagesToPrinter(FPage, FPage); }

void TKivPreview::SendPagesToPrinter(int StartPage, int EndPage)
{
    // Thrown before anything is changed, so a refused call leaves the running print's flag and
    // PrintStatus in place.
    if (FPrinting)
        throw Exception(u"Printing in progress.");
    FPrinting = true;
    // Runs after success and failure alike; the repaint makes up for paints skipped during the
    // print.
    auto finish = [this] {
        FPrinting = false;
        Invalidate();
        PrintStatus = TNotifyEvent();
    };
    try {
        if (TKivFile* file = FFiler->KivFile()) {
            auto printer = std::make_unique<TKivPrinter>();
            // Only lends the printer to KivPrinter(); it is set back to null on both paths before
            // the local owner destroys the object.
            FKivPrinter = printer.get();
            try {
                printer->SetIgnorePrinterSettings(FIgnorePrinterSettings);
                file->SetKivPrinterSetup(FKivPrinterSetup.get());
                if (EndPage <= 0)
                    EndPage = PageCount();
                printer->OnStatus = PrintStatus;
                // With 12 pages, a call with 0 and 0 prints pages 1 to 12.
                FFiler->SendPages(printer.get(), StartPage <= 0 ? 1 : StartPage, EndPage);
            } catch (...) {
                FKivPrinter = nullptr;
                throw;
            }
            FKivPrinter = nullptr;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// --- Messages --------------------------------------------------------------------------------

void TKivPreview::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case WM_HSCROLL:
        // The base class goes first, so the handler already sees the new scroll position.
        TScrollBox::Dispatch(message);
        if (OnHorzScroll)
            OnHorzScroll(this);
        return;
    case WM_VSCROLL:
        TScrollBox::Dispatch(message);
        if (OnVertScroll)
            OnVertScroll(this);
        return;
    case WM_SIZE:
        if (FKivZoom == kzWidth || FKivZoom == kzHeight || FKivZoom == kzPage)
            SetKivZoom(FKivZoom);
        TScrollBox::Dispatch(message);
        return;
    case WM_GETDLGCODE:
        // Asks Windows to deliver the arrow keys here instead of using them to move the focus
        // within a dialog.
        message.Result = DLGC_WANTARROWS;
        return;
    case WM_ERASEBKGND:
        EraseBackground(message);
        return;
    default:
        TScrollBox::Dispatch(message);
    }
}
