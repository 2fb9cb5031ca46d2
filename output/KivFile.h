// The page-file family: the base class TKivFile that sources and print
// targets share (double dispatch between them), and the page file
// TKivKivFile, which records a run's pages as drawing records, saves and
// loads them as ".kiv" files and plays them onto device contexts.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "output/KivDraw.h"
#include "output/KivFileFormat.h"
#include "output/KivFileObject.h"
#include "output/KivSetup.h"
#include "output/KivSetupTypes.h"
#include "output/KivStream.h"
#include "platform/classes/Persistent.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/graphics/Geometry.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"

// Recording into a page file that is not recording: its document has not
// begun, or has ended.
KIV_DECLARE_EXCEPTION(EKivOutputError, Exception);

class TFont;
class TPen;
class TBrush;
class TGraphic;
class TKivExportFilter;
class TKivKivFile;

// Where a page's first record lies in the record stream.
class TKivPagePosition {
public:
    int32_t Pos = 0;
};

class TKivFile : public TPersistent {
public:
    KIV_CLASS_INFO

    TKivFile();
    ~TKivFile() override;

    // The double dispatch: a source's Send* calls the target's Load*.
    virtual void LoadKivFile(TKivFile* KivFile);
    virtual void LoadPage(TKivFile* KivFile, int Page);
    virtual void LoadPages(TKivFile* KivFile, int StartPage, int EndPage);
    virtual void LoadFromFile(const String& FileName);
    virtual void LoadFromStream(TStream& LoadStream);
    virtual void Send(TKivFile* KivFile);
    virtual void SendPage(TKivFile* KivFile, int Page);
    virtual void SendPages(TKivFile* KivFile, int StartPage, int EndPage);
    virtual void SaveToFile(const String& FileName);
    virtual void SaveToStream(TStream& SaveStream);
    virtual void PlayPage(HDC DC, int Page);
    // Frees the record stream and the page positions.
    virtual void Clear();

    TKivStream* Stream() const { return FStream.get(); }
    TKivList& Pages() { return FPages; }
    const TKivList& Pages() const { return FPages; }
    TKivPagePosition* Page(int Index) const { return static_cast<TKivPagePosition*>(FPages.Items(Index)); }
    TKivPrinterSetup& KivPrinterSetup() { return *FKivPrinterSetup; }
    const TKivPrinterSetup& KivPrinterSetup() const { return *FKivPrinterSetup; }
    // Copies Value; the file keeps a setup of its own.
    void SetKivPrinterSetup(const TKivPrinterSetup* Value);

    int32_t HorzScale() const { return FHorzScale; }
    void SetHorzScale(int32_t Value) { FHorzScale = Value; }
    int32_t VertScale() const { return FVertScale; }
    void SetVertScale(int32_t Value) { FVertScale = Value; }
    int32_t OrgX() const { return FOrgX; }
    void SetOrgX(int32_t Value) { FOrgX = Value; }
    int32_t OrgY() const { return FOrgY; }
    void SetOrgY(int32_t Value) { FOrgY = Value; }
    bool SetOrigin() const { return FSetOrigin; }
    void SetSetOrigin(bool Value) { FSetOrigin = Value; }
    bool IgnorePrinterSettings() const { return FIgnorePrinterSettings; }
    void SetIgnorePrinterSettings(bool Value) { FIgnorePrinterSettings = Value; }
    // Of a print target: why its print job ended. Of a page file: why the
    // last picture that could not be decoded was left out of a played page
    // (kept until the file is cleared, loaded or recorded again).
    const String& ExceptionText() const { return FExceptionText; }

protected:
    void AddPage(int32_t Pos);

    std::unique_ptr<TKivStream> FStream;
    TKivList FPages;
    std::unique_ptr<TKivPrinterSetup> FKivPrinterSetup;
    int32_t FHorzScale = 100;
    int32_t FVertScale = 100;
    int32_t FOrgX = 0;
    int32_t FOrgY = 0;
    bool FSetOrigin = false;
    bool FIgnorePrinterSettings = false;
    String FExceptionText;
};

// A handler for application records of one id: it reads its own payload
// through the file's Read* operations.
using TKivRecordPrintEvent = std::function<void(HDC DC, TKivKivFile* KivFile)>;

class TKivRecType {
public:
    int16_t RecordType = 0;
    TKivRecordPrintEvent RecordPrintEvent;
};

// Registers a handler; the first registration of an id wins. The ids the
// player knows itself never reach a handler.
void KivAddRecordType(int16_t RecordType, TKivRecordPrintEvent RecordPrintEvent);
// The registrations in order; emptied when the library shuts down.
const std::vector<TKivRecType>& KivRecordTypes();
void KivClearRecordTypes();

// Largest number of object-table entries a select record can name.
constexpr int KivMaxObjects = 32768;

class TKivKivFile : public TKivFile {
public:
    KIV_CLASS_INFO

    TKivKivFile();
    ~TKivKivFile() override;

    // --- Document framing -------------------------------------------------
    // NewPage, EndDoc and every recording operation below raise
    // EKivOutputError before BeginDoc; after EndDoc they raise as well,
    // except EndDoc itself, which then does nothing.
    void BeginDoc();
    void NewPage();
    // Closes the last page and, with CreateFile, writes FileName. When the
    // file cannot be written the error reaches the caller and the recording
    // is finished all the same: its pages stay playable and savable.
    void EndDoc();

    // --- Object selection -------------------------------------------------
    void SetLogFont(TFont* Font, const LOGFONTW& LogFont);
    void SetFont(TFont* Font);
    void SetPen(TPen* Pen);
    void SetBrush(TBrush* Brush);

    // --- Drawing records --------------------------------------------------
    // Coordinates are written as int16: the caller keeps them in range.
    void SetTextAlign(uint16_t Flags);
    void Textout(int X, int Y, const String& Text);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void PTextout(int X, int Y, const WideChar* Text, int Count);
    void ExtTextout(int X, int Y, uint16_t Options, const TRect& Rect, const WideChar* Text, int Count);
    void TextRect(const TRect& Rect, int X, int Y, const String& Text);
    void FillRect(const TRect& Rect);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    // Nothing is recorded for an absent graphic or one that saves no bytes.
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    void ShadeRect(const TRect& Rect, TKivShadePercent Shade);
    void SetBkColor(int32_t BkColor);
    void TextJustify(const TRect& Rect, int X, int Y, const String& Text, bool EndParagraph, const TRect& FullRect);
    // The stream is written whole, from its start.
    void DrawBitmap(int X, int Y, TStream& Stream);
    void StretchDrawBitmap(const TRect& Rect, TStream& Stream);
    void RtfDraw(const TRect& Rect, TStream& Stream, int32_t StartPos, int32_t EndPos, bool SetDefFont);
    void DrawCheckBox(const TRect& Rect, TKivCheckStyle CheckStyle, TColor Color, int Thickness);
    void DrawShapeType(TKivDrawType DrawType, int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    // EKivFileError for more points than a record can count (32767).
    void PolyDrawType(TKivPolyType PolyType, std::span<const TPoint> Points);
    void Print3of9Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth, bool Inches,
                          bool Vertical, const String& BarData);
    void Print2of5Barcode(int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth, bool Inches,
                          bool Vertical, const String& BarData);

    // --- Primitives on the record stream, at its position -----------------
    void WriteType(uint16_t RecType);
    void WriteWord(uint16_t W);
    void WriteSmallInt(int16_t I);
    void WriteLongInt(int32_t LI);
    void WriteBoolean(bool Value);
    void WriteRect(const TRect& Rect);
    void WriteString(const String& S);
    // The first Len characters of S as single-byte text.
    void WritePChar(const WideChar* S, int Len);
    void WriteStream(TStream& S);
    void WritePrinterInfo(const TKivFilePrinterInfo& pi);

    // Reads raise EKivFileError when the record runs past the end of the
    // stream or a count does not fit in what remains.
    void ReadType(uint16_t& RecType);
    void ReadWord(uint16_t& W);
    void ReadSmallInt(int16_t& I);
    void ReadLongInt(int32_t& LI);
    void ReadBoolean(bool& Value);
    void ReadRect(TRect& Rect);
    // By the file's version: uint16 counts below 4, single-byte text below 5.
    void ReadString(String& S);
    void ReadPChar(AnsiString& S, int32_t Len);
    // Appends the block's bytes to S at its position.
    void ReadStream(TStream& S);
    void ReadPrinterInfo(TKivFilePrinterInfo& pi);

    // --- Saving, loading, playing ----------------------------------------
    void SaveToStream(TStream& SaveStream) override;
    void SaveToFile(const String& FileName) override;
    void LoadFromStream(TStream& LoadStream) override;
    void LoadFromFile(const String& FileName) override;
    void Clear() override;
    bool GetPagePrinterInfo(TKivPrinterSetup& Setup, int Page);
    void PlayPage(HDC DC, int Page) override;
    void PlayRecord(uint16_t RecType, HDC DC);

    void LoadKivFile(TKivFile* KivFile) override {}
    void LoadPage(TKivFile* KivFile, int Page) override {}
    void LoadPages(TKivFile* KivFile, int StartPage, int EndPage) override {}
    void Send(TKivFile* KivFile) override;
    void SendPage(TKivFile* KivFile, int Page) override;
    void SendPages(TKivFile* KivFile, int StartPage, int EndPage) override;

    // --- Properties -------------------------------------------------------
    float PercentDone() const { return FPercentDone; }
    void SetPercentDone(float Value) { FPercentDone = Value; }
    const String& Description() const { return FDescription; }
    void SetDescription(const String& Value) { FDescription = Value; }
    const String& FileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    bool CreateFile() const { return FCreateFile; }
    void SetCreateFile(bool Value) { FCreateFile = Value; }
    bool Running() const { return FRunning; }
    void SetRunning(bool Value) { FRunning = Value; }
    // The object table; none after Clear until BeginDoc or a load.
    TObjectList<TKivKivFileObject>* Objects() const { return FObjects.get(); }
    int32_t LastFont() const { return FLastFont; }
    void SetLastFont(int32_t Value) { FLastFont = Value; }
    int32_t LastPen() const { return FLastPen; }
    void SetLastPen(int32_t Value) { FLastPen = Value; }
    int32_t LastBrush() const { return FLastBrush; }
    void SetLastBrush(int32_t Value) { FLastBrush = Value; }
    int32_t CurrFont() const { return FCurrFont; }
    void SetCurrFont(int32_t Value) { FCurrFont = Value; }
    int32_t CurrPen() const { return FCurrPen; }
    void SetCurrPen(int32_t Value) { FCurrPen = Value; }
    int32_t CurrBrush() const { return FCurrBrush; }
    void SetCurrBrush(int32_t Value) { FCurrBrush = Value; }
    bool Exporting() const { return FExporting; }
    void SetExporting(bool Value) { FExporting = Value; }
    TKivExportFilter* ExportFilter() const { return FExportFilter; }
    void SetExportFilter(TKivExportFilter* Value) { FExportFilter = Value; }
    TMemoryStream& UserStream() { return FUserStream; }
    // Copies Value's bytes from its position (the caller puts it at its start).
    void SetUserStream(TStream& Value);
    int PixelsPerInchX() const { return KivFileInfo.PixelsPerInchX; }
    void SetPixelsPerInchX(int Value) { KivFileInfo.PixelsPerInchX = static_cast<uint16_t>(Value); }
    int PixelsPerInchY() const { return KivFileInfo.PixelsPerInchY; }
    void SetPixelsPerInchY(int Value) { KivFileInfo.PixelsPerInchY = static_cast<uint16_t>(Value); }
    // The paper in file pixels.
    int PageWidth() const;
    int PageHeight() const;
    // The version whose rules the record stream is read by.
    float Version() const { return KivFileHeader.Version; }

    TKivFileHeader KivFileHeader;
    TKivFileInfo KivFileInfo;
    TKivFilePrinterInfo KivFilePrinterInfo;

private:
    int SelectEntry(TKivKivFileObjectTypes Kind, const std::function<bool(const TKivKivFileObject&)>& Same,
                    const std::function<void(TKivKivFileObject&)>& Fill);
    void WriteSelect(int Index);
    void WriteGraphicRecord(uint16_t Id, const TRect* Rect, int X, int Y, TGraphic* Graphic);
    void WriteBarcode(uint16_t Id, int Left, int Top, int Width, int Height, int NarrowWidth, int WideWidth,
                      bool Inches, bool Vertical, const String& BarData);
    void WriteWholeFile(TStream& Out, const TKivPrinterSetup& Setup);
    void CheckSavable();
    // The record stream while a document is being recorded.
    TKivStream& Recording();
    void ReadExact(void* Buffer, int64_t Count);
    void FinishRecording();

    std::unique_ptr<TObjectList<TKivKivFileObject>> FObjects;
    String FFileName;
    int32_t FLastFont = -1;
    int32_t FLastPen = -1;
    int32_t FLastBrush = -1;
    int32_t FCurrFont = -1;
    int32_t FCurrPen = -1;
    int32_t FCurrBrush = -1;
    bool FRunning = false;
    float FPercentDone = 0;
    String FDescription;
    TMemoryStream FUserStream;
    bool FCreateFile = false;
    std::unique_ptr<TKivPrinterSetup> FKivStartPrinterSetup;
    bool FExporting = false;
    TKivExportFilter* FExportFilter = nullptr;
};
