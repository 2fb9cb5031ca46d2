// Labels: the elements a band prints. TVekLabel keeps what every label
// shares (alignment and the text anchor, clipping, border, shade and
// background, rotation, wrap and stretch flags, events, rich-text rows) and
// the print protocol through which a band prints, measures and writes its
// labels. Text and variable labels print fixed text or a variable's value as
// one line or as a memo that grows its band and continues on the next page.
#pragma once

#include <memory>

#include "output/KivDraw.h"
#include "platform/classes/TypeInfo.h"
#include "platform/controls/Controls.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/StringList.h"
#include "report/VekData.h"
#include "report/VekTypes.h"

class TKivCanvas;
class TKivMemo;
class TVekTextLabel;
enum class TVekTabAlignment : int;

// The one border painter of labels, bands and the page border. With Design,
// the dotted or silver frame of the form designer is drawn as well.
void VekDrawBorder(TKivCanvas* Canvas, const TRect& Rect, TVekBorderType BorderType, bool Design);

// Makes the label classes known to form files.
void RegisterVekLabelClasses();

// The names of the label settings in form files.
const TEnumInfo& VekClipTypeNames();
const TEnumInfo& VekVerticalAlignNames();
const TEnumInfo& VekHorizontalAlignNames();
const TEnumInfo& VekLabelBorderTypeNames();
const TEnumInfo& VekLabelShadeNames();

// UM_MODIFYLABEL names the text label by its component number, never by its
// address: a label freed (cut to the clipboard, say) before the message is
// handled must not be reached. The band's handler resolves the message here
// and gets null unless the label still lives and is still one of Band's labels.
TVekTextLabel* VekModifyLabelTarget(TVekBand* Band, const TMessage& Message);

class TVekLabel : public TGraphicControl {
public:
    KIV_CLASS_INFO
    explicit TVekLabel(TComponent* AOwner);
    ~TVekLabel() override;

    // The page of the label's band (or the page itself as parent), or null.
    TVekPage* Page() const;
    void SetPage(TVekPage* Value) { FPage = Value; }
    // The band that is the label's parent, or null.
    TVekBand* Band() const;

    TVekClipTypes ClipType() const { return FClipType; }
    void SetClipType(TVekClipTypes Value) { FClipType = Value; }
    TVekVerticalAlign AlignVertical() const { return FVerticalAlign; }
    void SetAlignVertical(TVekVerticalAlign Value);
    TVekHorizontalAlign AlignHorizontal() const { return FHorizontalAlign; }
    void SetAlignHorizontal(TVekHorizontalAlign Value);
    bool EndPrint() const { return FEndPrint; }
    void SetEndPrint(bool Value) { FEndPrint = Value; }
    bool FirstTime() const { return FFirstTime; }
    void SetFirstTime(bool Value) { FFirstTime = Value; }
    bool WrapText() const { return FWrapText; }
    virtual void SetWrapText(bool Value);
    bool Stretch() const { return FStretch; }
    virtual void SetStretch(bool Value);
    TVekBorderType BorderType() const { return FBorderType; }
    virtual void SetBorderType(TVekBorderType Value);
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value);
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* Value);
    TPen* BorderPen() const { return FBorderPen.get(); }
    void SetBorderPen(TPen* Value);
    int PixelsPerInch() const;
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
    int Row() const { return FRow; }
    void SetRow(int Value) { FRow = Value; }
    bool RtfPrint() const { return FRtfPrint; }
    void SetRtfPrint(bool Value) { FRtfPrint = Value; }
    // 0 to 360 degrees.
    int RotateFont() const { return FRotateFont; }
    virtual void SetRotateFont(int Value);
    TKivShadePercent Shade() const { return FShade; }
    virtual void SetShade(TKivShadePercent Value);
    int BorderMargin() const { return FBorderMargin; }
    void SetBorderMargin(int Value);
    bool IsVisible() const { return FIsVisible; }
    void SetIsVisible(bool Value) { FIsVisible = Value; }
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool Value);
    bool Transparent() const;
    void SetTransparent(bool Value);
    bool Painting() const { return FPainting; }

    // The text is clipped to the label's rectangle.
    bool ClipRect() const;
    uint16_t AlignFlags() const;
    // The anchor point in band coordinates.
    int XPos() const;
    int YPos() const;
    // The text anchor in a rectangle whose top left corner is x, y.
    int GetXSpot(int x) const;
    int GetYSpot(int y) const;

    String DataNow() { return GetDataNow(); }
    String DisplayText() { return GetDisplayText(); }
    virtual String GetDataNow();
    virtual String GetDisplayText();
    // Print permission, asked anew at every protocol step.
    bool GetPrintOk();
    bool PrintOk() { return GetPrintOk(); }

    TVekLabelPrintWhenEvent LabelPrintWhen;
    TVekLabelPrintEvent OnBeforePrint;
    TVekLabelPrintEvent OnAfterPrint;

    // --- Print protocol (called by bands) --------------------------------------------------
    virtual void Print(TVekPage* oPage, int space);
    virtual void StartPrint();
    virtual int PrintHeight(TVekPage* oPage, int Space, int Taking);
    virtual int SpendHeight(TVekPage* oPage, int Space);
    virtual void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow);
    virtual void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow);
    virtual void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space);
    virtual void LabelChanged(TObject* Sender);

    void BeforePrint();
    void AfterPrint();
    void InitPrint(TKivCanvas* KivCanvas, const TRect& Rect);
    void PrintBorder(TKivCanvas* KivCanvas, const TRect& Rect);

    // Only a band (or none).
    void SetParent(TWinControl* AParent) override;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void Loaded() override;
    // The tab stop of a one-line label in rich text, in twips from the row's left.
    int RtfAnchorTwips(TVekPage* oPage) const;
    TVekTabAlignment RtfTabAlignment() const;
    // A tab in the label's font without underline.
    void WriteRtfTab(TVekRtfFile* rtf);
    // The label's size follows its caption (designing only).
    void ApplyAutoSize();
    // The canvas font takes the label's font, scaled for the screen while designing.
    void SelectLabelFont(TKivCanvas* KivCanvas, TFont* Font);
    // Events: a before or after handler's exception is shown and printing goes on.
    void Shown(const TVekLabelPrintEvent& Event);

    TVekPage* FPage = nullptr;
    TVekClipTypes FClipType = ctDefault;
    TVekVerticalAlign FVerticalAlign = laBottom;
    TVekHorizontalAlign FHorizontalAlign = laLeft;
    bool FEndPrint = false;
    bool FFirstTime = false;
    bool FWrapText = false;
    bool FStretch = false;
    TVekBorderType FBorderType = btNone;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TBrush> FBrushSet;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TPen> FBorderPen;
    int FPixelsPerInch = 0;
    int FRow = 0;
    bool FRtfPrint = true;
    int FRotateFont = 0;
    TKivShadePercent FShade = spNone;
    bool FPainting = false;
    int FBorderMargin = 2;
    bool FIsVisible = true;
    bool FAutoSize = false;
};

// Fixed text or a variable's value, printed as one line or as a memo.
class TVekTVLabel : public TVekLabel, public IVekFormatOwner {
public:
    KIV_CLASS_INFO
    explicit TVekTVLabel(TComponent* AOwner);
    ~TVekTVLabel() override;

    TVekVar* Variable() const { return FVariable; }
    void SetVariable(TVekVar* Value);
    int DataRow() const { return FDataRow; }
    // 25 to 300.
    int WrapHeightPercent() const { return FWrapHeightPercent; }
    void SetWrapHeightPercent(int Value);
    TKivMemo* KivMemo() const { return FKivMemo.get(); }
    bool JustifyMemo() const { return FJustifyMemo; }
    void SetJustifyMemo(bool Value);
    TVekFormat* DataFormat() const { return FDataFormat.get(); }
    void SetDataFormat(TVekFormat* Value);
    bool SuppressRepeats() const { return FSuppressRepeats; }
    void SetSuppressRepeats(bool Value) { FSuppressRepeats = Value; }
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* Value);
    bool SuppressBlankLines() const { return FSuppressBlankLines; }
    void SetSuppressBlankLines(bool Value) { FSuppressBlankLines = Value; }
    bool SuppressWhiteSpace() const { return FSuppressWhiteSpace; }
    void SetSuppressWhiteSpace(bool Value) { FSuppressWhiteSpace = Value; }
    bool UseDisplayText() const { return FUseDisplayText; }
    void SetUseDisplayText(bool Value) { FUseDisplayText = Value; }

    bool IsMemo();
    virtual void UpdateMemo();
    int PrintMemo(TKivCanvas* KivCanvas, const TRect& Rect, int Space);
    int SpendMemo(TVekPage* oPage, int Space);

    void FormatChanged() override { Invalidate(); }

    String GetDataNow() override;
    String GetDisplayText() override;
    void Print(TVekPage* oPage, int space) override;
    void StartPrint() override;
    int PrintHeight(TVekPage* oPage, int Space, int Taking) override;
    int SpendHeight(TVekPage* oPage, int Space) override;
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintTab(TVekPage* oPage, TVekRtfFile* rtf, int PrintRow) override;
    void PrintLabel(TKivCanvas* KivCanvas, const TRect& Rect, int Space) override;

protected:
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;

    // The memo's line height, never below one pixel.
    int MemoLineHeight() const;
    // The text of a one-line label: a database variable's field text when
    // asked for, else DataNow.
    String LineText();
    // Lays the memo out and splits the line of PrintRow into its tab parts;
    // -1 when the row holds none of the memo's lines.
    int RtfMemoLine(int PrintRow);
    // A continued memo on a page that holds nothing else prints one line even
    // when the line is taller than the space, clipped to it: see PrintHeight.
    void PrintForcedLine(TKivCanvas* KivCanvas, const TRect& Rect, int Space);

    TVekVar* FVariable = nullptr;
    int FDataRow = 0;
    int FWrapHeightPercent = 100;
    std::unique_ptr<TKivMemo> FKivMemo;
    bool FJustifyMemo = false;
    std::unique_ptr<TVekFormat> FDataFormat;
    bool FSuppressRepeats = false;
    std::unique_ptr<TStringList> FLines;
    bool FSuppressBlankLines = false;
    bool FSuppressWhiteSpace = false;
    bool FUseDisplayText = false;
    // Set for the chunk of PrintHeight that continues on a page holding nothing else.
    bool FForceLine = false;
};

// A variable's value through its display format.
class TVekvarlabel : public TVekTVLabel {
public:
    KIV_CLASS_INFO
    explicit TVekvarlabel(TComponent* AOwner) : TVekTVLabel(AOwner) {}
};

// Fixed text; tells its band when it has been written to a stream.
class TVekTextLabel : public TVekTVLabel {
public:
    KIV_CLASS_INFO
    explicit TVekTextLabel(TComponent* AOwner) : TVekTVLabel(AOwner) {}

protected:
    void WriteState(TWriter* Writer) override;
};
