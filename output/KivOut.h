// The output canvas and the output job. Everything a report, a label or a
// design-time painter draws goes through TKivCanvas, which draws at once on a
// device context, records into the job's page file, or does nothing, by its
// destination. TKivOutput frames one document for one destination and maps
// printer pages so that (0, 0) is the paper's corner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "output/KivDraw.h"
#include "output/KivFile.h"
#include "output/KivSetup.h"
#include "platform/classes/Object.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

class TGraphic;
class TPrinter;
class TKivOutput;
class TKivViewer;

// EKivOutputError (KivFile.h): drawing into a page file that is not there,
// because the canvas has no output job or the job has no document open.

enum TKivDestination : int { kdPrinter, kdKivFile, kdPreview, kdNoWhere };

class TKivCanvas : public TObject {
public:
    TKivCanvas();
    ~TKivCanvas() override;

    // --- State ------------------------------------------------------------
    TKivOutput* KivOutput() const { return FKivOutput; }
    void SetKivOutput(TKivOutput* Value) { FKivOutput = Value; }
    TKivDestination Destination() const { return FDestination; }
    void SetDestination(TKivDestination Value) { FDestination = Value; }
    int32_t PixelsPerInchX() const { return FPixelsPerInchX; }
    void SetPixelsPerInchX(int32_t Value) { FPixelsPerInchX = Value; }
    int32_t PixelsPerInchY() const { return FPixelsPerInchY; }
    void SetPixelsPerInchY(int32_t Value) { FPixelsPerInchY = Value; }

    // Changing these objects directly is carried to the destination as well.
    TFont* Font() const { return FFont.get(); }
    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }
    // Takes over Value's attributes; nothing happens when they are equal.
    void SetFont(TFont* Value);
    // Take over Value's attributes and apply the pen (brush) once more in any
    // case, so that a page file always gets a select record.
    void SetPen(TPen* Value);
    void SetBrush(TBrush* Value);

    const LOGFONTW& LogFont() const { return FLogFont; }
    const LOGPEN& LogPen() const { return FLogPen; }
    const LOGBRUSH& LogBrush() const { return FLogBrush; }
    // The height always follows Font's point size at PixelsPerInchY; the
    // font is applied at once.
    void SetLogFont(const LOGFONTW& Value);
    // Only the caches change: the held device object is released and the
    // next change of the pen (brush) applies it again.
    void SetLogBrush(const LOGBRUSH& Value);
    void SetLogPen(const LOGPEN& Value);
    void FontChanged();
    // Degrees counter-clockwise; a later change of Font ends the rotation.
    void SetFontAngle(double Angle);

    HDC Handle() const { return FHandle; }
    // Puts the stock font, pen and brush back into the previous device
    // context, frees the canvas's device objects and selects nothing into
    // the new one: the first change of font, pen or brush applies it there.
    void SetHandle(HDC Value);

    // The device objects made from the caches, made on first use.
    HFONT GetSelectFont();
    HBRUSH GetSelectBrush();
    HPEN GetSelectPen();
    // A held object is first replaced in Handle by the stock one and deleted.
    void SetSelectFont(HFONT Value);
    void SetSelectBrush(HBRUSH Value);
    void SetSelectPen(HPEN Value);

    // --- Drawing ----------------------------------------------------------
    void SetTextAlign(uint16_t Flags);
    void Textout(int X, int Y, const String& Text);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void PTextOut(int X, int Y, const WideChar* Text, int Count);
    void ExtTextout(int X, int Y, uint16_t Options, const TRect& Rect, const WideChar* Text, int Count);
    void TextRect(const TRect& Rect, int X, int Y, const String& Text);
    void FillRect(const TRect& Rect);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    // Nothing for an absent or empty graphic.
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    void ShadeRect(const TRect& Rect, TKivShadePercent Shade);
    // The value goes to the device as given (no system-colour translation).
    void SetBkColor(int32_t BkColor);
    void TextJustify(const TRect& Rect, int X, int Y, const String& Text, bool EndParagraph, const TRect& FullRect);
    // A BMP image read from the start of Stream; nothing for an absent or empty stream.
    void DrawBitmap(int X, int Y, TStream* Stream);
    void StretchDrawBitmap(const TRect& Rect, TStream* Stream);
    // Rich text from the start of Stream, the characters StartPos to EndPos
    // (-1: no limit); nothing for an absent or empty stream.
    void RtfDraw(const TRect& Rect, TStream* Stream, int32_t StartPos, int32_t EndPos, bool SetDefFont);
    void DrawCheckBox(const TRect& Rect, TKivCheckStyle CheckStyle, TColor Color, int Thickness);
    // Bounding box, start point, end point.
    void DrawShapeType(TKivDrawType DrawType, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void PolyDrawType(TKivPolyType PolyType, std::span<const TPoint> Points);
    void Polygon(std::span<const TPoint> Points);
    void Polyline(std::span<const TPoint> Points);
    void Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth, bool Inches,
                          bool Vertical, const String& BarData);
    void Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth, bool Inches,
                          bool Vertical, const String& BarData);

private:
    void AttachHandlers();
    void DetachHandlers();
    void UpdateFont();
    void UpdatePen();
    void UpdateBrush();
    // The page file drawing is recorded into, or null when the destination
    // does not record. EKivOutputError when it records but has no page file.
    TKivKivFile* Recorder() const;
    // The page file for a selection record, or null: a font change made
    // before the document begins has nothing to be recorded into.
    TKivKivFile* SelectionRecorder() const;
    bool OnDevice() const { return FDestination == kdPrinter; }
    // Monochrome pictures take the brush and font colours.
    void ApplyPictureColours();
    void ApplyPen();
    void ApplyBrush();

    TKivOutput* FKivOutput = nullptr;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TPen> FPen;
    HDC FHandle = nullptr;
    TKivDestination FDestination = kdPrinter;
    int32_t FPixelsPerInchX;
    int32_t FPixelsPerInchY;
    LOGFONTW FLogFont;
    LOGPEN FLogPen;
    LOGBRUSH FLogBrush;
    HFONT FSelectFont = nullptr;
    HBRUSH FSelectBrush = nullptr;
    HPEN FSelectPen = nullptr;
};

using TKivPrintOffsetEvent = std::function<void()>;

// Calibration of printed pages in 1/300 inch, added to the page origin; the
// hook runs each time a printed page is mapped, before they are read.
extern int32_t PrintOffsetX;
extern int32_t PrintOffsetY;
extern TKivPrintOffsetEvent OnPrintOffset;

class TKivOutput : public TObject {
public:
    TKivOutput();
    ~TKivOutput() override;

    TKivDestination Destination() const { return FDestination; }
    void SetDestination(TKivDestination Value);
    TKivCanvas* KivCanvas() const { return FKivCanvas.get(); }
    // The printer's device context for kdPrinter, the stored handle otherwise.
    HDC GetHandle() const;
    HDC Handle() const { return GetHandle(); }
    void SetHandle(HDC Value) { FHandle = Value; }
    TPrinter* Printer() const { return FPrinter; }
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    // The page file of a page-file document; null for the other destinations,
    // after a preview ended (the viewer has it) and after ReleaseKivFile.
    TKivKivFile* KivFile() const { return FKivFile.get(); }
    // Hands the page file to the caller, who owns it from now on; a viewer
    // still showing it while it is recorded stops showing it.
    std::unique_ptr<TKivKivFile> ReleaseKivFile();
    // The viewer of the last screen document; null once it is closed or no
    // longer shows the file recorded for it.
    TKivViewer* KivViewer() const;
    int32_t PixelsPerInchX() const { return FPixelsPerInchX; }
    void SetPixelsPerInchX(int32_t Value) { FPixelsPerInchX = Value; }
    int32_t PixelsPerInchY() const { return FPixelsPerInchY; }
    void SetPixelsPerInchY(int32_t Value) { FPixelsPerInchY = Value; }
    TKivPrinterSetup* KivPrinterSetup() const { return FKivPrinterSetup.get(); }
    // Copies Value.
    void SetKivPrinterSetup(const TKivPrinterSetup* Value);
    float LoadPercent() const { return FLoadPercent; }
    void SetLoadPercent(float Value) { FLoadPercent = Value; }
    const String& Description() const { return FDescription; }
    void SetDescription(const String& Value) { FDescription = Value; }
    bool CreateFile() const { return FCreateFile; }
    void SetCreateFile(bool Value) { FCreateFile = Value; }
    // Why the printer could not finish the last document; empty when it could.
    const String& ExceptionText() const { return FExceptionText; }

    void BeginDoc();
    // A printer's failure to finish lands in ExceptionText, not in the caller.
    void EndDoc();
    void NewPage();
    void EndPage();
    void StartPage();
    // Abandons a printer document; a page file is completed (and written
    // when it is to be) with the pages recorded so far.
    void Abort();
    // Printer pages only: device resolution, anisotropic mapping and the
    // origin on the paper's corner moved by the calibration offsets.
    void FixupPage();

private:
    // The viewer stops borrowing the page file (it is about to go or be
    // handed elsewhere) and stops being this job's viewer.
    void WithdrawFromViewer();

    TPrinter* FPrinter;
    TKivDestination FDestination = kdPrinter;
    std::unique_ptr<TKivCanvas> FKivCanvas;
    HDC FHandle = nullptr;
    String FFileName;
    std::unique_ptr<TKivKivFile> FKivFile;
    std::unique_ptr<TKivPrinterSetup> FKivPrinterSetup;
    int32_t FPixelsPerInchX;
    int32_t FPixelsPerInchY;
    float FLoadPercent = 0;
    // The viewer belongs to the application and the user may close it at any
    // time, so it is held by its component number: a closed one reads as none.
    intptr_t FKivViewer = 0;
    String FDescription;
    bool FCreateFile = true;
    String FExceptionText;
};
