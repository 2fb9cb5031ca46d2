// Bands: the horizontal strips of a report page that hold labels and print
// them when the engine decides the band is due. A fixed band prints whole; a
// stretching band grows with its labels and continues over page breaks chunk
// by chunk; in rich-text output a band writes its labels as rows. The band
// kinds attach to another band (sub, sub-data, data head and foot bands) or
// print at a fixed place on every page (overlays).
#pragma once

#include <memory>
#include <vector>

#include "output/KivDraw.h"
#include "output/KivOut.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Pen.h"
#include "report/VekTypes.h"

class TDataLink;
class TDataSource;
class TDataSet;
class TVekReserveSpace;

// Registers the band kinds, the group and the reserve space for streaming.
void RegisterVekBandClasses();

class TVekBand : public TCustomPanel {
public:
    KIV_CLASS_INFO
    explicit TVekBand(TComponent* AOwner);
    ~TVekBand() override;
    // The delete guard: refuses before anything changes.
    void BeforeDestruction() override;

    // --- Settings ---------------------------------------------------------------------
    // The band's own visibility (it is never shown at run time).
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    bool Stretch() const { return FStretch; }
    virtual void SetStretch(bool Value);
    const String& BandName() const { return FBandName; }
    void SetBandName(const String& Value);
    bool AllowDelete() const { return FAllowDelete; }
    void SetAllowDelete(bool Value) { FAllowDelete = Value; }
    TVekPage* Page() const { return FPage; }
    TVekLevel* Updatelevel() const { return FUpdateLevel; }
    void SetUpdatelevel(TVekLevel* Value);
    bool NewPage() const { return FNewPage; }
    virtual void SetNewPage(bool Value);
    bool NewPageRepeat() const { return FNewPageRepeat; }
    virtual void SetNewPageRepeat(bool Value);
    TVekBorderType BorderType() const { return FBorderType; }
    virtual void SetBorderType(TVekBorderType Value);
    TVekReserveSpace* ReserveSpace() const { return FReserveSpace.get(); }
    void SetReserveSpace(TVekReserveSpace* Value);
    int Order() const { return FOrder; }
    virtual void SetOrder(int Value);
    // Sets Order without re-ordering the page's bands.
    void SetOrderDirect(int n) { FOrder = n; }
    // The band this band is attached to (band kinds), or null. A band that
    // would reach itself through the chain of attachments is refused.
    TVekBand* Band() const { return FBand; }
    void SetBand(TVekBand* Value);
    bool KeepTogether() const { return FKeepTogether; }
    void SetKeepTogether(bool Value) { FKeepTogether = Value; }
    TKivShadePercent Shade() const { return FShade; }
    virtual void SetShade(TKivShadePercent Value);
    TBrush* Brush() const { return FBrush.get(); }
    TPen* Pen() const { return FPen.get(); }

    // --- State --------------------------------------------------------------------------
    bool EndPrint() const { return FEndPrint; }
    void SetEndPrint(bool Value) { FEndPrint = Value; }
    bool FirstPass() const { return FFirstPass; }
    int ListPos() const { return FListPos; }
    void SetListPos(int Value) { FListPos = Value; }
    TVekBandState BandState() const { return FBandState; }
    bool Continued() const { return FContinued; }
    void SetContinued(bool Value) { FContinued = Value; }
    bool SaveNewPage() const { return FSaveNewPage; }
    void SetSaveNewPage(bool Value) { FSaveNewPage = Value; }
    const std::vector<TVekLabel*>* Labels() const { return FLabels.get(); }

    bool GetPrintOk();
    bool PrintOk() { return GetPrintOk(); }
    int GetPrintHeight();
    int PHeight() { return GetPrintHeight(); }
    bool GetAllowDelete() const;
    bool OkDelete() const { return GetAllowDelete(); }
    // The main band at the top of the chain of Band references; the band
    // itself for a plain band, null where the chain breaks. A chain that
    // comes back on itself raises.
    virtual TVekBand* GetMainBand();
    TVekBand* MainBand() { return GetMainBand(); }
    int PixelsPerInch() const;
    TVekReport* Report() const;

    // --- Print protocol ----------------------------------------------------------------------
    void Print(TVekPage* oPage);
    void StartPrint();
    int SpendHeight(TVekPage* oPage, int Space);
    virtual int PrintHeight(TVekPage* oPage, int Space);
    void FinishedPrint();
    void PrintRtf(TVekPage* oPage, TVekRtfFile* rtf);
    void PushDest();
    void PopDest();

    // --- Labels --------------------------------------------------------------------------------
    void InsertLabel(TVekLabel* oLabel);
    void RemoveLabel(TVekLabel* oLabel);
    void SafeDelete();

    TVekPrintWhenEvent OnPrintWhen;
    TVekBandPrintEvent OnBeforePrint;
    TVekBandPrintEvent OnAfterPrint;

    // Only a page (or none).
    void SetParent(TWinControl* AParent) override;
    void SetName(const String& NewName) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // --- Design time (VekDesignBand.cpp) ---------------------------------------------------------
    // Variables dragged from the label tool are accepted and dropped as labels.
    void BandDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void BandDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void Dispatch(TMessage& Message) override;
    void WndProc(TMessage& Message) override;

protected:
    // The answers to WM_SIZE, WM_MOVE, CM_DESIGNHITTEST and UM_MODIFYLABEL.
    void WMSize(TMessage& Message);
    void WMMove(TMessage& Message);
    void MouseMovement(TMessage& Message);
    void ModifyLabel(TMessage& Message);

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void BeforePrintEvent();
    void AfterPrintEvent();
    // Kinds whose main band is the one their Band leads to.
    virtual bool FollowsBand() const { return false; }
    // The walk along Band references that the following kinds answer with.
    TVekBand* FollowMainBand();
    // Designing and not reading: the page orders and lays out its bands again.
    void ReorderPage();

private:
    // The largest height the labels still printing announce, at least 0.
    int LabelsSpendHeight(TVekPage* oPage, int Space);
    bool AllLabelsEnded() const;
    // Shade, background and border of a strip of the page.
    void DrawShade(TKivCanvas* Canvas, const TRect& Rect);
    void SelectPenAndBrush(TKivCanvas* Canvas);
    // One past the last rich-text row in which a label can still write.
    int RtfRowLimit();
    // The page's labels follow the band onto and off its page.
    void JoinPage(TVekPage* NewPage);
    void LeavePage();

protected:

    TVekList<TVekLabel> FLabels;
    bool FVisible = true;
    bool FStretch = false;
    String FBandName;
    bool FAllowDelete = false;
    TVekPage* FPage = nullptr;
    TVekLevel* FUpdateLevel = nullptr;
    bool FEndPrint = false;
    bool FFirstPass = false;
    int FListPos = -1;
    bool FNewPage = false;
    bool FNewPageRepeat = false;
    TVekBandState FBandState;
    bool FContinued = false;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TPen> FPen;
    TVekBorderType FBorderType = btNone;
    std::unique_ptr<TVekReserveSpace> FReserveSpace;
    int FOrder = 0;
    TVekBand* FBand = nullptr;
    bool FKeepTogether = false;
    bool FSaveNewPage = false;
    TKivDestination FSaveOutputDest = kdNoWhere;
    TKivShadePercent FShade = spNone;
};

// Printed just above (Above) or below the band it is attached to.
class TVekSubBand : public TVekBand {
public:
    KIV_CLASS_INFO
    explicit TVekSubBand(TComponent* AOwner);

    bool Above() const { return FAbove; }
    virtual void SetAbove(bool Value);

    TVekBand* GetMainBand() override;
    void SetParent(TWinControl* AParent) override;

protected:
    bool FollowsBand() const override { return true; }

private:
    bool FAbove = false;
};

// Printed at a fixed place on every page, when it opens (First) or closes.
class TVekOverlayBand : public TVekBand {
public:
    KIV_CLASS_INFO
    explicit TVekOverlayBand(TComponent* AOwner);

    bool First() const { return FFirst; }
    virtual void SetFirst(bool Value);
    int TopOffset() const { return FTopOffset; }
    void SetTopOffset(int Value) { FTopOffset = Value; }
    int LeftOffset() const { return FLeftOffset; }
    void SetLeftOffset(int Value) { FLeftOffset = Value; }
    bool UseMargins() const { return FUseMargins; }
    void SetUseMargins(bool Value) { FUseMargins = Value; }

    void SetParent(TWinControl* AParent) override;

private:
    bool FFirst = true;
    int FTopOffset = 0;
    int FLeftOffset = 0;
    bool FUseMargins = true;
};

// Printed once per record of its own data source, inside the print of its band.
class TVekSubDataBand : public TVekBand {
public:
    KIV_CLASS_INFO
    explicit TVekSubDataBand(TComponent* AOwner);
    ~TVekSubDataBand() override;

    TDataLink* DataLink() const { return FDataLink.get(); }
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* Value) { FDataSet = Value; }
    bool DataIsFinished() const { return FDataIsFinished; }
    void SetDataIsFinished(bool Value) { FDataIsFinished = Value; }
    TVekDataRange DataRange() const { return FDataRange; }
    void SetDataRange(TVekDataRange Value) { FDataRange = Value; }
    bool CloseDataSet() const { return FCloseDataSet; }
    void SetCloseDataSet(bool Value) { FCloseDataSet = Value; }

    TNotifyEvent OnDataStart;
    TNotifyEvent OnDataSkip;
    TNotifyEvent OnDataFinish;
    TVekBandAfterSkipEvent OnAfterDataSkip;
    TVekDataFilterEvent OnDataFilter;

    void DataStart();
    void DataSkip();
    void DataFinish();
    void AfterDataSkip();

    TVekBand* GetMainBand() override;
    void SetParent(TWinControl* AParent) override;
    void SetNewPageRepeat(bool Value) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;
    bool FollowsBand() const override { return true; }

private:
    // The filter's answer for the record the data stand on.
    bool Accepted();
    // Accepted: OnAfterDataSkip; refused: on to the next record.
    void TestRecord();

    TDataSet* FDataSet = nullptr;
    std::unique_ptr<TDataLink> FDataLink;
    bool FDataIsFinished = false;
    TVekDataRange FDataRange = drAllRecords;
    bool FCloseDataSet = false;
    // Moves that failed in a row; a move that keeps failing ends the data.
    int FFailedSkips = 0;
};

// Printed once before the records of the sub-data band it heads.
class TVekDataHeadBand : public TVekBand {
public:
    KIV_CLASS_INFO
    explicit TVekDataHeadBand(TComponent* AOwner);

    TVekBand* GetMainBand() override;
    void SetParent(TWinControl* AParent) override;

protected:
    bool FollowsBand() const override { return true; }
};

// Printed once after the records of its sub-data band.
class TVekDataFootBand : public TVekDataHeadBand {
public:
    KIV_CLASS_INFO
    explicit TVekDataFootBand(TComponent* AOwner) : TVekDataHeadBand(AOwner) {}
};
