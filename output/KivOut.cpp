/*
 * Sends drawing calls either into a page file or to a device context, and runs the print, file or
 * preview job around them. A changed font, pen or brush travels through its OnChange handler into
 * a GDI description, drops the cached GDI object and is then selected on the device or recorded in
 * the file. The canvas asks its TKivOutput for the page file, so the job must keep that file while
 * drawing goes on. Calls run from BeginDoc through drawing and NewPage to EndDoc, where a
 * preview's file can pass from the job to the viewer.
 */
#include "output/KivOut.h"

#include "output/KivBarCode.h"
#include "output/KivImg.h"
#include "output/KivRtfP.h"
#include "output/KivStartup.h"
#include "output/KivView.h"
#include "platform/controls/ComponentRef.h"
#include "platform/gdi/Gdi.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Numbers.h"

// Both offsets count in 300ths of the device's resolution unit: FixupPage scales them by
// resolution / 300. It calls OnPrintOffset just before reading them, so a handler can set them for
// the page.
int32_t PrintOffsetX = 0;
int32_t PrintOffsetY = 0;
TKivPrintOffsetEvent OnPrintOffset;

namespace {

COLORREF RGBOf(TColor Color) { return static_cast<COLORREF>(ColorToRGB(Color)); }

bool HasBytes(TStream* Stream) { return Stream && Stream->Size() > 0; }

// Printer setups reach the driver only once the output library has started.
TPrinter* StartedPrinter() {
    KivOutputStartup();
    return Printer();
}

}  // namespace

// --- Canvas -----------------------------------------------------------------

TKivCanvas::TKivCanvas()
    : FFont(std::make_unique<TFont>()),
      FBrush(std::make_unique<TBrush>()),
      FPen(std::make_unique<TPen>()),
      FPixelsPerInchX(ScreenMetrics().PixelsPerInch()),
      FPixelsPerInchY(ScreenMetrics().PixelsPerInch()),
      FLogFont{},
      FLogPen{},
      FLogBrush{} {
    AttachHandlers();
}

TKivCanvas::~TKivCanvas() {
    // SetHandle takes the canvas's GDI objects out of the context and deletes them, but it also
    // attaches the handlers again. They capture this, so they are detached after it.
    SetHandle(nullptr);
    DetachHandlers();
    if (FSelectFont) DeleteObject(FSelectFont);
    if (FSelectBrush) DeleteObject(FSelectBrush);
    if (FSelectPen) DeleteObject(FSelectPen);
}

void TKivCanvas::AttachHandlers() {
    FFont->OnChange = [this](TObject*) { UpdateFont(); };
    FPen->OnChange = [this](TObject*) { UpdatePen(); };
    FBrush->OnChange = [this](TObject*) { UpdateBrush(); };
}

void TKivCanvas::DetachHandlers() {
    FFont->OnChange.Clear();
    FPen->OnChange.Clear();
    FBrush->OnChange.Clear();
}

// Null means that the destination is not a page file. A page-file destination without a running
// file raises instead, so a drawing call cannot get lost unnoticed.
TKivKivFile* TKivCanvas::Recorder() const {
    if (FDestination != kdKivFile && FDestination != kdPreview) return nullptr;
    TKivKivFile* file = FKivOutput ? FKivOutput->KivFile() : nullptr;
    if (!file || !file->Stream() || !file->Running())
        throw EKivOutputError(u"The output canvas has no page file to record into");
    return file;
}

// Gives null where Recorder raises, so that fonts, pens and brushes can be changed while no
// document is running.
TKivKivFile* TKivCanvas::SelectionRecorder() const {
    if (FDestination != kdKivFile && FDestination != kdPreview) return nullptr;
    TKivKivFile* file = FKivOutput ? FKivOutput->KivFile() : nullptr;
    return file && file->Stream() && file->Running() ? file : nullptr;
}

// The rest follows from the font's OnChange: UpdateFont, then SetLogFont, then FontChanged.
void TKivCanvas::SetFont(TFont* Value) { FFont->Assign(Value); }

void TKivCanvas::SetPen(TPen* Value) {
    FPen->Assign(Value);
    // Applied here as well as in UpdatePen, so the pen is selected or recorded whether or not
    // Assign reported a change.
    if (OnDevice())
        ApplyPen();
    else if (TKivKivFile* file = SelectionRecorder())
        file->SetPen(FPen.get());
}

void TKivCanvas::SetBrush(TBrush* Value) {
    FBrush->Assign(Value);
    if (OnDevice())
        ApplyBrush();
    else if (TKivKivFile* file = SelectionRecorder())
        file->SetBrush(FBrush.get());
}

void TKivCanvas::SetLogFont(const LOGFONTW& Value) {
    FLogFont = Value;
    // The height in Value is replaced by one for the font's point size at the canvas's resolution:
    // 12 points at 600 give -100. Negative tells GDI to match the character height, not the cell
    // height.
    FLogFont.lfHeight = -MulDiv(FFont->Size(), FPixelsPerInchY, 72);
    // The cached font must go before FontChanged, which would otherwise select the old one again
    // through GetSelectFont.
    SetSelectFont(nullptr);
    FontChanged();
}

void TKivCanvas::SetLogBrush(const LOGBRUSH& Value) {
    FLogBrush = Value;
    // Only drops the cached brush. GetSelectBrush makes the new one when it is next needed, and
    // ApplyBrush puts it into the context.
    SetSelectBrush(nullptr);
}

void TKivCanvas::SetLogPen(const LOGPEN& Value) {
    FLogPen = Value;
    SetSelectPen(nullptr);
}

void TKivCanvas::FontChanged() {
    if (OnDevice()) {
        SelectObject(FHandle, GetSelectFont());
        ::SetTextColor(FHandle, RGBOf(FFont->Color()));
    } else if (TKivKivFile* file = SelectionRecorder()) {
        file->SetLogFont(FFont.get(), FLogFont);
    }
}

void TKivCanvas::SetFontAngle(double Angle) {
    // GDI takes the angle in tenths of a degree, so 45.5 becomes 455. It lasts until the next
    // UpdateFont, which replaces the whole FLogFont.
    FLogFont.lfEscapement = static_cast<LONG>(Round(Angle * 10));
    const LOGFONTW rotated = FLogFont;
    SetLogFont(rotated);
}

void TKivCanvas::UpdateFont() { SetLogFont(FFont->LogFont()); }

void TKivCanvas::UpdatePen() {
    FLogPen = FPen->LogPen();
    SetSelectPen(nullptr);
    if (OnDevice())
        ApplyPen();
    else if (TKivKivFile* file = SelectionRecorder())
        file->SetPen(FPen.get());
}

void TKivCanvas::UpdateBrush() {
    FLogBrush = FBrush->LogBrush();
    SetSelectBrush(nullptr);
    if (OnDevice())
        ApplyBrush();
    else if (TKivKivFile* file = SelectionRecorder())
        file->SetBrush(FBrush.get());
}

void TKivCanvas::ApplyPen() { SelectObject(FHandle, GetSelectPen()); }

void TKivCanvas::ApplyBrush() {
    SelectObject(FHandle, GetSelectBrush());
    ::SetBkColor(FHandle, FLogBrush.lbColor);
    // A solid brush makes text fill its background in the brush colour; other styles let what lies
    // beneath show through.
    SetBkMode(FHandle, FLogBrush.lbStyle == BS_SOLID ? OPAQUE : TRANSPARENT);
}

void TKivCanvas::SetHandle(HDC Value) {
    // With the handlers on, assigning the stock objects would run UpdateFont and its siblings,
    // which select into the old context or write to the page file. FHandle changes last, because
    // SetSelectFont, SetSelectPen and SetSelectBrush still have to take the old objects out of the
    // old context.
    DetachHandlers();
    SetSelectFont(nullptr);
    FFont->SetHandle(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    SetSelectPen(nullptr);
    FPen->SetHandle(static_cast<HPEN>(GetStockObject(BLACK_PEN)));
    SetSelectBrush(nullptr);
    FBrush->SetHandle(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    AttachHandlers();
    FHandle = Value;
}

HFONT TKivCanvas::GetSelectFont() {
    // Made on first use from FLogFont and kept until SetSelectFont drops it. The canvas owns the
    // handle, so callers must not delete it.
    if (!FSelectFont) FSelectFont = CreateFontIndirectW(&FLogFont);
    return FSelectFont;
}

HBRUSH TKivCanvas::GetSelectBrush() {
    if (!FSelectBrush) FSelectBrush = CreateBrushIndirect(&FLogBrush);
    return FSelectBrush;
}

HPEN TKivCanvas::GetSelectPen() {
    if (!FSelectPen) FSelectPen = CreatePenIndirect(&FLogPen);
    return FSelectPen;
}

void TKivCanvas::SetSelectFont(HFONT Value) {
    // A GDI object must not be deleted while a context has it selected, so a stock object takes
    // its place first. The brush and pen versions do the same.
    if (FSelectFont) {
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
        DeleteObject(FSelectFont);
    }
    FSelectFont = Value;
}

void TKivCanvas::SetSelectBrush(HBRUSH Value) {
    if (FSelectBrush) {
        SelectObject(FHandle, GetStockObject(NULL_BRUSH));
        DeleteObject(FSelectBrush);
    }
    FSelectBrush = Value;
}

void TKivCanvas::SetSelectPen(HPEN Value) {
    if (FSelectPen) {
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
        DeleteObject(FSelectPen);
    }
    FSelectPen = Value;
}

// GDI copies a monochrome bitmap to a colour device with its 0 bits in the text colour and its 1
// bits in the background colour, so the font and brush colours must be set before a picture is
// drawn.
void TKivCanvas::ApplyPictureColours() {
    ::SetBkColor(FHandle, RGBOf(FBrush->Color()));
    ::SetTextColor(FHandle, RGBOf(FFont->Color()));
}

// --- Canvas drawing ------------------------------------------------------------

void TKivCanvas::SetTextAlign(uint16_t Flags) {
    // The drawing methods share this order: record if the destination is a page file, else draw if
    // there is a device, else do nothing.
    if (TKivKivFile* file = Recorder())
        file->SetTextAlign(Flags);
    else if (OnDevice())
        ::SetTextAlign(FHandle, Flags);
}

void TKivCanvas::Textout(int X, int Y, const String& Text) {
    // Empty text is still recorded in a page file, but the device call is left out.
    if (TKivKivFile* file = Recorder())
        file->Textout(X, Y, Text);
    else if (OnDevice() && !Text.empty())
        TextOutW(FHandle, X, Y, Text.data(), static_cast<int>(Text.size()));
}

void TKivCanvas::MoveTo(int X, int Y) {
    if (TKivKivFile* file = Recorder())
        file->MoveTo(X, Y);
    else if (OnDevice())
        MoveToEx(FHandle, X, Y, nullptr);
}

void TKivCanvas::LineTo(int X, int Y) {
    if (TKivKivFile* file = Recorder())
        file->LineTo(X, Y);
    else if (OnDevice())
        ::LineTo(FHandle, X, Y);
}

void TKivCanvas::PTextOut(int X, int Y, const WideChar* Text, int Count) {
    if (TKivKivFile* file = Recorder())
        file->PTextout(X, Y, Text, Count);
    else if (OnDevice())
        TextOutW(FHandle, X, Y, Text, Count);
}

void TKivCanvas::ExtTextout(int X, int Y, uint16_t Options, const TRect& Rect, const WideChar* Text, int Count) {
    if (TKivKivFile* file = Recorder())
        file->ExtTextout(X, Y, Options, Rect, Text, Count);
    else if (OnDevice())
        ExtTextOutW(FHandle, X, Y, Options, &Rect, Text, static_cast<UINT>(Count), nullptr);
}

void TKivCanvas::TextRect(const TRect& Rect, int X, int Y, const String& Text) {
    if (TKivKivFile* file = Recorder()) {
        file->TextRect(Rect, X, Y, Text);
    } else if (OnDevice()) {
        UINT options = ETO_CLIPPED;
        // ETO_OPAQUE fills Rect with the context's background colour, which ApplyBrush took from
        // the brush; a clear brush leaves the background as it is.
        if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
        ExtTextOutW(FHandle, X, Y, options, &Rect, Text.data(), static_cast<UINT>(Text.size()), nullptr);
    }
}

void TKivCanvas::FillRect(const TRect& Rect) {
    if (TKivKivFile* file = Recorder())
        file->FillRect(Rect);
    else if (OnDevice())
        ::FillRect(FHandle, &Rect, GetSelectBrush());
}

void TKivCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    if (TKivKivFile* file = Recorder())
        file->Rectangle(X1, Y1, X2, Y2);
    else if (OnDevice())
        ::Rectangle(FHandle, X1, Y1, X2, Y2);
}

void TKivCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    if (TKivKivFile* file = Recorder())
        file->RoundRect(X1, Y1, X2, Y2, X3, Y3);
    else if (OnDevice())
        ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
}

void TKivCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    if (TKivKivFile* file = Recorder())
        file->Ellipse(X1, Y1, X2, Y2);
    else if (OnDevice())
        ::Ellipse(FHandle, X1, Y1, X2, Y2);
}

void TKivCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    // Tested before Recorder, so an empty picture is skipped quietly even where Recorder would
    // raise.
    if (!Graphic || Graphic->Empty()) return;
    if (TKivKivFile* file = Recorder()) {
        file->Draw(X, Y, Graphic);
    } else if (OnDevice()) {
        ApplyPictureColours();
        KivDrawBitMap(FHandle, X, Y, Graphic);
    }
}

void TKivCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    if (TKivKivFile* file = Recorder()) {
        file->StretchDraw(Rect, Graphic);
    } else if (OnDevice()) {
        ApplyPictureColours();
        KivStretchDrawBitMap(FHandle, Rect, Graphic);
    }
}

void TKivCanvas::ShadeRect(const TRect& Rect, TKivShadePercent Shade) {
    if (TKivKivFile* file = Recorder())
        file->ShadeRect(Rect, Shade);
    else if (OnDevice())
        KivShadeRect(FHandle, Rect, Shade);
}

void TKivCanvas::SetBkColor(int32_t BkColor) {
    if (TKivKivFile* file = Recorder())
        file->SetBkColor(BkColor);
    else if (OnDevice())
        ::SetBkColor(FHandle, static_cast<COLORREF>(BkColor));
}

void TKivCanvas::TextJustify(const TRect& Rect, int X, int Y, const String& Text, bool EndParagraph,
                             const TRect& FullRect) {
    if (TKivKivFile* file = Recorder())
        file->TextJustify(Rect, X, Y, Text, EndParagraph, FullRect);
    else if (OnDevice())
        KivTextJustify(FHandle, Rect, X, Y, Text, EndParagraph, FullRect);
}

// A page file records the stream from its start, so a device reads it from
// there too: drawn and recorded pictures are the same picture.
void TKivCanvas::DrawBitmap(int X, int Y, TStream* Stream) {
    if (!HasBytes(Stream)) return;
    if (TKivKivFile* file = Recorder()) {
        file->DrawBitmap(X, Y, *Stream);
    } else if (OnDevice()) {
        ApplyPictureColours();
        TKivBitmap bitmap;
        Stream->SetPosition(0);
        // A stream that holds no BMP file leaves the bitmap empty, while a damaged BMP raises
        // EInvalidGraphic, which passes on to the caller.
        bitmap.LoadFromStream(Stream);
        bitmap.Draw(FHandle, X, Y);
    }
}

void TKivCanvas::StretchDrawBitmap(const TRect& Rect, TStream* Stream) {
    if (!HasBytes(Stream)) return;
    if (TKivKivFile* file = Recorder()) {
        file->StretchDrawBitmap(Rect, *Stream);
    } else if (OnDevice()) {
        ApplyPictureColours();
        TKivBitmap bitmap;
        Stream->SetPosition(0);
        bitmap.LoadFromStream(Stream);
        bitmap.StretchDraw(FHandle, Rect);
    }
}

void TKivCanvas::RtfDraw(const TRect& Rect, TStream* Stream, int32_t StartPos, int32_t EndPos, bool SetDefFont) {
    if (!HasBytes(Stream)) return;
    if (TKivKivFile* file = Recorder())
        file->RtfDraw(Rect, *Stream, StartPos, EndPos, SetDefFont);
    else if (OnDevice())
        KivDrawRichText(FHandle, FFont.get(), SetDefFont, Rect, Stream, StartPos, EndPos, FPixelsPerInchX,
                        FPixelsPerInchY, [this] { ApplyPictureColours(); });
}

void TKivCanvas::DrawCheckBox(const TRect& Rect, TKivCheckStyle CheckStyle, TColor Color, int Thickness) {
    if (TKivKivFile* file = Recorder())
        file->DrawCheckBox(Rect, CheckStyle, Color, Thickness);
    else if (OnDevice())
        KivDrawCheckBox(FHandle, Rect, CheckStyle, Color, Thickness);
}

void TKivCanvas::DrawShapeType(TKivDrawType DrawType, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4,
                               int Y4) {
    if (TKivKivFile* file = Recorder())
        file->DrawShapeType(DrawType, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    else if (OnDevice())
        KivDrawShapeType(FHandle, DrawType, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TKivCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    // Arc, Chord and Pie differ only in the type they pass; DrawShapeType chooses between
    // recording and drawing.
    DrawShapeType(dtArc, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TKivCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    DrawShapeType(dtChord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TKivCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    DrawShapeType(dtPie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TKivCanvas::PolyDrawType(TKivPolyType PolyType, std::span<const TPoint> Points) {
    if (TKivKivFile* file = Recorder())
        file->PolyDrawType(PolyType, Points);
    else if (OnDevice())
        KivPolyDrawType(FHandle, PolyType, Points.data(), static_cast<int>(Points.size()));
}

void TKivCanvas::Polygon(std::span<const TPoint> Points) { PolyDrawType(ptPolygon, Points); }

void TKivCanvas::Polyline(std::span<const TPoint> Points) { PolyDrawType(ptPolyLine, Points); }

void TKivCanvas::Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                                  bool Inches, bool Vertical, const String& BarData) {
    // On a device both barcode kinds use KivPrintBarcode with the canvas's brush; its third
    // argument is true for 3 of 9 and false for 2 of 5.
    if (TKivKivFile* file = Recorder())
        file->Print3of9Barcode(Left, Top, Width, Height, NarrowWidth, WideWidth, Inches, Vertical, BarData);
    else if (OnDevice())
        KivPrintBarcode(FHandle, GetSelectBrush(), true, Left, Top, Width, Height, NarrowWidth, WideWidth, Inches,
                        Vertical, BarData);
}

void TKivCanvas::Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                                  bool Inches, bool Vertical, const String& BarData) {
    if (TKivKivFile* file = Recorder())
        file->Print2of5Barcode(Left, Top, Width, Height, NarrowWidth, WideWidth, Inches, Vertical, BarData);
    else if (OnDevice())
        KivPrintBarcode(FHandle, GetSelectBrush(), false, Left, Top, Width, Height, NarrowWidth, WideWidth, Inches,
                        Vertical, BarData);
}

// --- Output job ----------------------------------------------------------------------

TKivOutput::TKivOutput()
    : FPrinter(StartedPrinter()),
      FKivCanvas(std::make_unique<TKivCanvas>()),
      FKivPrinterSetup(std::make_unique<TKivPrinterSetup>()),
      FPixelsPerInchX(ScreenMetrics().PixelsPerInch()),
      FPixelsPerInchY(ScreenMetrics().PixelsPerInch()) {}

TKivOutput::~TKivOutput() {
    // A viewer still generating must not keep showing a file that goes now,
    // nor tell a job that is gone when it closes.
    WithdrawFromViewer();
    // The canvas goes first, because it looks up the page file through this job.
    FKivCanvas.reset();
    FKivFile.reset();
}

TKivViewer* TKivOutput::KivViewer() const { return ParamToComponentOf<TKivViewer>(FKivViewer); }

void TKivOutput::WithdrawFromViewer() {
    TKivViewer* viewer = KivViewer();
    // The link is cut on both sides, here and through OnKivFileGone, before the viewer is told to
    // drop the file, so nothing that happens in the drop can call back into this job.
    FKivViewer = 0;
    if (!viewer) return;
    viewer->OnKivFileGone = nullptr;
    // Only a viewer that still borrows this very file is touched. One that has adopted its file or
    // moved on to another keeps what it shows.
    if (FKivFile && viewer->BorrowedKivFile() == FKivFile.get()) {
        viewer->DropKivFile(FKivFile.get());
        // Nothing records for it any more: the window is the user's again.
        viewer->SetGenerating(false);
    }
}

void TKivOutput::SetDestination(TKivDestination Value) {
    if (Value == FDestination) return;
    FDestination = Value;
    FKivCanvas->SetDestination(Value);
}

// A printer's context is asked for afresh on each call; other destinations use FHandle, which
// BeginDoc sets to null for page files.
HDC TKivOutput::GetHandle() const { return FDestination == kdPrinter ? FPrinter->Handle() : FHandle; }

std::unique_ptr<TKivKivFile> TKivOutput::ReleaseKivFile() {
    // The new owner may free the file at once.
    WithdrawFromViewer();
    // The job holds no file after this. StartPage then does nothing, and drawing to a page-file
    // destination raises, until BeginDoc makes a new file.
    return std::move(FKivFile);
}

void TKivOutput::SetKivPrinterSetup(const TKivPrinterSetup* Value) { FKivPrinterSetup->Assign(Value); }

void TKivOutput::BeginDoc() {
    FLoadPercent = 0;
    // The file of an unfinished screen document may be freed below.
    WithdrawFromViewer();
    switch (FDestination) {
    case kdPrinter:
        // A text left by an earlier document would report this one as failed.
        FExceptionText.clear();
        FKivPrinterSetup->SetData();
        FKivPrinterSetup->GetData();
        FPrinter->SetTitle(FDescription.empty() ? String(u"Untitled Report") : FDescription);
        FPrinter->BeginDoc();
        // The context is read once the print job is open. FixupPage then takes the resolution from
        // it, which the canvas receives at the end of BeginDoc.
        FHandle = FPrinter->Handle();
        FixupPage();
        break;
    case kdKivFile:
    case kdPreview:
        // The old file is freed before the new one is made, so the two do not exist side by side.
        FKivFile.reset();
        FKivFile = std::make_unique<TKivKivFile>();
        // FCreateFile counts only for a file destination with a name; a preview or a nameless file
        // keeps the default of TKivKivFile.
        if (FDestination == kdKivFile && !FFileName.empty()) FKivFile->SetCreateFile(FCreateFile);
        FKivFile->SetFileName(FFileName);
        FKivFile->SetDescription(FDescription);
        FHandle = nullptr;
        FKivPrinterSetup->SetData();
        FKivPrinterSetup->GetData();
        FKivFile->SetKivPrinterSetup(FKivPrinterSetup.get());
        FKivFile->SetPixelsPerInchX(FPixelsPerInchX);
        FKivFile->SetPixelsPerInchY(FPixelsPerInchY);
        FKivFile->BeginDoc();
        if (FDestination == kdPreview) {
            // Closing the viewer while the file is recorded leaves the file with the job.
            TKivViewer* viewer = KivOpenScreenViewer(FKivFile.get(), [this](TKivViewer*) { FKivViewer = 0; });
            FKivViewer = ComponentToParam(viewer);
        }
        break;
    case kdNoWhere: break;
    }
    FKivCanvas->SetKivOutput(this);
    // This resets the canvas's font, pen and brush to stock objects, so callers choose theirs
    // after BeginDoc. Font heights set from then on use the resolution passed just below.
    FKivCanvas->SetHandle(GetHandle());
    FKivCanvas->SetPixelsPerInchX(FPixelsPerInchX);
    FKivCanvas->SetPixelsPerInchY(FPixelsPerInchY);
}

void TKivOutput::FixupPage() {
    if (FDestination != kdPrinter) return;
    HDC dc = GetHandle();
    FPixelsPerInchX = GetDeviceCaps(dc, LOGPIXELSX);
    FPixelsPerInchY = GetDeviceCaps(dc, LOGPIXELSY);
    SetMapMode(dc, MM_ANISOTROPIC);
    if (OnPrintOffset) OnPrintOffset();
    const TPoint resolution = KivGetResolution(dc);
    // An offset of 30 at a resolution of 600 is 60 pixels. With a left print area of 0.25 inch at
    // 600 pixels per inch, 150 come off, and the origin lands at -90.
    const int x = MulDiv(PrintOffsetX, resolution.x, 300) -
                  static_cast<int>(Round(FKivPrinterSetup->LeftPrintArea() * FPixelsPerInchX));
    const int y = MulDiv(PrintOffsetY, resolution.y, 300) -
                  static_cast<int>(Round(FKivPrinterSetup->TopPrintArea() * FPixelsPerInchY));
    SetViewportOrgEx(dc, x, y, nullptr);
}

void TKivOutput::EndPage() {
    if (FDestination == kdPrinter) ::EndPage(GetHandle());
}

void TKivOutput::StartPage() {
    switch (FDestination) {
    case kdPrinter:
        ::StartPage(GetHandle());
        FixupPage();
        // Selects the font and sets the text colour again, so text on the new page does not depend
        // on what the context kept.
        FKivCanvas->FontChanged();
        break;
    case kdKivFile:
    case kdPreview:
        if (!FKivFile) break;
        // The setup is handed over for each new page, so a change made between pages counts from
        // the next one on.
        FKivFile->SetKivPrinterSetup(FKivPrinterSetup.get());
        FKivFile->NewPage();
        FKivFile->SetPercentDone(FLoadPercent);
        // The viewer may have been closed meanwhile; KivViewer then gives null and recording goes
        // on without it.
        if (FDestination == kdPreview)
            if (TKivViewer* viewer = KivViewer()) viewer->UpdatePage();
        break;
    case kdNoWhere: break;
    }
}

void TKivOutput::NewPage() {
    EndPage();
    StartPage();
}

void TKivOutput::EndDoc() {
    FLoadPercent = 100;
    // The canvas lets go of the context first, while it is still valid, so its GDI objects are out
    // of it before the printer ends the job.
    FKivCanvas->SetHandle(nullptr);
    switch (FDestination) {
    case kdPrinter:
        try {
            FPrinter->EndDoc();
        } catch (const Exception& e) {
            // A failure here does not reach the caller as an exception. Its message stays in
            // FExceptionText until the next printer BeginDoc clears it.
            FExceptionText = e.Message();
        }
        break;
    case kdKivFile:
    case kdPreview:
        if (FKivFile) {
            FKivFile->EndDoc();
            FKivFile->SetPercentDone(100);
        }
        if (FDestination != kdPreview) break;
        if (TKivViewer* viewer = KivViewer()) {
            // The viewer owns the file from here on and may show other files
            // later: it has nothing more to tell this job.
            viewer->OnKivFileGone = nullptr;
            // The job gives up ownership only if the viewer accepted the file; otherwise FKivFile
            // keeps it and frees it later. Releasing without that test would leak it.
            if (FKivFile && viewer->AdoptKivFile(FKivFile.get())) (void)FKivFile.release();
            viewer->SetGenerating(false);
            viewer->UpdatePage();
        }
        break;
    case kdNoWhere: break;
    }
}

void TKivOutput::Abort() {
    FKivCanvas->SetHandle(nullptr);
    if (FDestination == kdPrinter) {
        // The printer object aborts its device's document as it abandons the job.
        if (FPrinter->Printing()) FPrinter->Abort();
    } else {
        // A page file or preview is finished like a normal document, so the pages recorded so far
        // remain.
        EndDoc();
    }
}
