// The group page: the one page of a report and the parent of its bands,
// update levels, variables, groups and data-source guides. It keeps their
// lists, the page setup and the master data source, the geometry of the page
// in pixels, the services a run needs around the generation engine (output
// document, preview, delivery, status, abort) and the engine itself: band
// order, print lists, and the passes with their group and page breaks.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/StringList.h"
#include "report/PSetup.h"
#include "report/VekTypes.h"
#include "report/VekUnits.h"

class TDataSource;
class TDataSet;
class TDataLink;
class TKivCanvas;
class TKivOutput;
class TKivPrinter;
class TKivViewer;
class TCustomForm;

class TVekPage : public TScrollBox, public IVekSetupPage {
public:
    KIV_CLASS_INFO
    explicit TVekPage(TComponent* AOwner);
    ~TVekPage() override;
    // The design-time delete guard: refuses before anything changes.
    void BeforeDestruction() override;

    // --- Structure --------------------------------------------------------------------
    TVekReport* Report() const { return FReport; }
    void SetReport(TVekReport* Value) { FReport = Value; }

    // Null while empty.
    const std::vector<TVekLabel*>* Labels() const { return FLabels.get(); }
    const std::vector<TVekVar*>* VarList() const { return FVars.get(); }
    const std::vector<TVekTotalvar*>* TotalVars() const { return FTotalVars.get(); }
    const std::vector<TVekBand*>* Bands() const { return FBands.get(); }
    const std::vector<TControl*>* BandHeads() const { return FBandHeads.get(); }
    const std::vector<TVekLevel*>* Levels() const { return FLevels.get(); }
    const std::vector<TVekGroup*>* Groups() const { return FGroups.get(); }
    const std::vector<TVekBand*>* SubBands() const { return FSubBands.get(); }
    const std::vector<TVekBand*>* SubDataBands() const { return FSubDataBands.get(); }
    const std::vector<TVekBand*>* DataHFBands() const { return FDataHFBands.get(); }
    const std::vector<TVekBand*>* OverLayBands() const { return FOverLayBands.get(); }
    const std::vector<TVekDSGuide*>* DataSourceList() const { return FDataSourceList.get(); }

    TVekBand* Head() const { return FHead; }
    void SetHead(TVekBand* Value);
    TVekBand* PageHead() const { return FPageHead; }
    void SetPageHead(TVekBand* Value);
    TVekBand* Detail() const { return FDetail; }
    void SetDetail(TVekBand* Value);
    TVekBand* PageFoot() const { return FPageFoot; }
    void SetPageFoot(TVekBand* Value);
    TVekBand* Foot() const { return FFoot; }
    void SetFoot(TVekBand* Value);

    TVekPageSetup* PageSetup() const { return FPageSetup.get(); }
    void SetPageSetup(TVekPageSetup* Value);
    TDataLink* DataLink() const { return FDataLink.get(); }
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* Value);
    // The data set of DataSource when one is set, else the stored one.
    TDataSet* GetDataSet() const;
    TDataSet* DataSet() const { return GetDataSet(); }
    void SetDataSet(TDataSet* Value);
    TKivDataSourceManager* DataSourceManager() const { return FDataSourceManager.get(); }

    // Design time: data sources the form can reach, their names, names without guides.
    std::vector<TDataSource*>& FullDSList() { return FFullDSList; }
    TStringList* FullDSNames() const { return FFullDSNames.get(); }
    TStringList* NoDsgList() const { return FNoDsgList.get(); }

    const String& PageName() const { return FPageName; }
    int Order() const { return FOrder; }
    virtual void SetOrder(int Pos);
    virtual void SetPageName();

    bool AllowDelete() const { return FAllowDelete; }
    void SetAllowDelete(bool Value) { FAllowDelete = Value; }
    bool ClipLabels() const { return FClipLabels; }
    void SetClipLabels(bool Value) { FClipLabels = Value; }
    TCustomForm* PageManager() const { return FPageManager; }
    void SetPageManager(TCustomForm* Value) { FPageManager = Value; }
    double StartDateTime() const { return FStartDateTime; }
    TVekPageState PageState() const { return FPageState; }
    void SetPageState(TVekPageState Value) { FPageState = Value; }
    TVekBorderType BorderType() const { return FBorderType; }
    void SetBorderType(TVekBorderType Value) { FBorderType = Value; }
    TVekOutputType OutputType() const { return FOutputType; }
    void SetOutputType(TVekOutputType Value) { FOutputType = Value; }
    bool TwoPass() const { return FTwoPass; }
    void SetTwoPass(bool Value) { FTwoPass = Value; }
    const String& KivFileName() const { return FKivFileName; }
    void SetKivFileName(const String& Value) { FKivFileName = Value; }
    const String& Description() const { return FDescription; }
    void SetDescription(const String& Value) { FDescription = Value; }
    const String& RtfFile() const { return FRtfFile; }
    void SetRtfFile(const String& Value) { FRtfFile = Value; }
    TPen* Pen() const { return FPen.get(); }
    bool LetUpdateDataList() const { return FLetUpdateDataList; }
    void SetLetUpdateDataList(bool Value) { FLetUpdateDataList = Value; }
    bool CloseDataSources() const { return FCloseDataSources; }
    void SetCloseDataSources(bool Value) { FCloseDataSources = Value; }
    bool GroupPageBreaks() const { return FGroupPageBreaks; }
    void SetGroupPageBreaks(bool Value) { FGroupPageBreaks = Value; }
    bool NoDataQuit() const { return FNoDataQuit; }
    void SetNoDataQuit(bool Value) { FNoDataQuit = Value; }
    bool NoRecordCount() const { return FNoRecordCount; }
    void SetNoRecordCount(bool Value) { FNoRecordCount = Value; }
    bool OmitLastPgFt() const { return FOmitLastPgFt; }
    void SetOmitLastPgFt(bool Value) { FOmitLastPgFt = Value; }
    bool CloseDataSet() const { return FCloseDataSet; }
    void SetCloseDataSet(bool Value) { FCloseDataSet = Value; }
    TVekDataRange DataRange() const { return FDataRange; }
    void SetDataRange(TVekDataRange Value) { FDataRange = Value; }

    // --- Events ---------------------------------------------------------------------------
    TNotifyEvent OnPreview;
    TVekOnUpdateStatus OnUpdateStatus;
    TNotifyEvent OnUpdate;
    TNotifyEvent OnDataStart;
    TNotifyEvent OnDataSkip;
    TNotifyEvent OnDataFinish;
    TVekDataFilterEvent OnDataFilter;
    TVekPageAfterSkipEvent OnAfterDataSkip;
    TNotifyEvent OnNoData;
    TVekOnNewPage OnNewPage;
    TVekOnBeforeNewPage OnBeforeNewPage;

    // --- Component lists (called from the components' own parent setters) -------------------
    void InsertLabel(TVekLabel* Label);
    void RemoveLabel(TVekLabel* Label);
    void InsertLevel(TVekLevel* Level);
    void RemoveLevel(TVekLevel* Level);
    void InsertDataSourceGuide(TVekDSGuide* Guide);
    void RemoveDataSourceGuide(TVekDSGuide* Guide);
    void InsertVar(TVekVar* Var);
    void RemoveVar(TVekVar* Var);
    void InsertSubBand(TVekBand* Band);
    void RemoveSubBand(TVekBand* Band);
    void InsertOverLayBand(TVekBand* Band);
    void RemoveOverLayBand(TVekBand* Band);
    void InsertSubDataBand(TVekBand* Band);
    void RemoveSubDataBand(TVekBand* Band);
    void InsertDataHFBand(TVekBand* Band);
    void RemoveDataHFBand(TVekBand* Band);
    virtual void InsertGroup(TVekGroup* Group);
    virtual void RemoveGroup(TVekGroup* Group);
    virtual void InsertBand(TVekBand* Band);
    virtual void RemoveBand(TVekBand* Band);
    void DeleteAllGroups();

    // --- Parent, delete guard ----------------------------------------------------------------
    // Only a report (or none).
    void SetParent(TWinControl* AParent) override;
    bool GetAllowDelete() const;
    bool OkDelete() const { return GetAllowDelete(); }
    void SafeDelete();

    // --- Geometry (device pixels at the report's pixels per inch) ---------------------------------
    int getppi() const;
    int PixelsPerInch() const { return getppi(); }
    TVekUnits GetUnits() const;
    TVekUnits Units() const { return GetUnits(); }
    int getpagewidth() const;
    int getpageheight() const;
    int PageWidth() const { return getpagewidth(); }
    int PageHeight() const { return getpageheight(); }
    // The margins in pixels, rounded.
    int LeftMarginPixels() const;
    int TopMarginPixels() const;
    void Position(int x, int y);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void FillRect(const TRect& Rect);
    TKivCanvas* GetCanvas() const;
    TKivCanvas* Canvas() const { return GetCanvas(); }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    virtual void Run();

    // The page setup's view of its page.
    TComponent* SetupPageComponent() override { return this; }
    void PageSetupChanged() override;

    // --- Run services -------------------------------------------------------------------------
    TKivOutput* PrintTo() const { return FPrintTo; }
    void SetPrintTo(TKivOutput* Value) { FPrintTo = Value; }
    TKivViewer* KivViewer() const { return FKivViewer; }
    void SetKivViewer(TKivViewer* Value) { FKivViewer = Value; }
    void PageStart();
    void PageEnd();
    void BeginDoc();
    void Preview();
    void EndDoc();
    void PrintingStatus(TObject* Sender);
    void AbortGeneration(TObject* Sender);
    virtual void UpdateStatus(TVekStatus Stat);

    // --- Design-time notifications (nothing at run time) --------------------------------------
    void UpdatePageManager();
    void PostUpdateVarlist();
    void VarChanged();
    virtual void Redraw();
    TVekDSGuide* GetDataSourceGuide(const String& FullDSName) const;
    bool VarUsed(TVekVar* MyVar) const;
    // --- Design time (VekDesignPage.cpp; each does nothing unless designing) -------------------
    // The automatic variables and data-source guides in step with the data
    // sources the designed form can reach.
    virtual void UpdateVarList();
    void UpdateDataLists();
    void GPUpdateVarList();
    virtual void AddDataSource(TDataSource* DS);
    // Bands and their heads one under the other.
    virtual void ArrangeBands();
    // The five main bands of a new page.
    void VEKAddBands();
    void AddMainBands();
    // Band heads: the arrow's painting and the check boxes' clicks.
    virtual void PaintArrow(TObject* Sender);
    virtual void FlipVisible(TObject* Sender);
    void FlipNewPage(TObject* Sender);
    void FlipNewPageRepeat(TObject* Sender);
    void FlipStretch(TObject* Sender);
    // Every head's check boxes from its band, and those its band's kind hides.
    void SetBandLabels();
    // Tells the designer of the page's form that the form changed.
    void DesignerModified();

    // --- Band order and print lists ----------------------------------------------------------
    virtual void OrderBands();
    void AddBand(TVekBand* bd, std::vector<TVekBand*>& myBands, std::vector<TControl*>& myHeads);
    void AddSubBand(TVekBand* bd, std::vector<TVekBand*>& myBands, std::vector<TControl*>& myHeads);
    void MakeList();
    void MakeBandList(TVekBand* Band);
    int GetBandListHeight(TVekBand* bd);
    virtual void UpdateVars(TVekLevel* Level);
    void VarMarkUpdate(TVekLevel* Level, TVekUpdateMode Update);
    void UpdateData();
    void UpdateDataLevel(TVekLevel* Level);
    void ResetDataLevel(TVekLevel* Level);
    void ReverseUpdateDataLevel(TVekLevel* Level);
    virtual void AddUpdateBand(TVekBand* Band);
    void ResetTotalLevel(TVekLevel* Level);
    int GetPageFootHeight() const;
    void CheckHeight(int nH);
    void CheckBandHeight(TVekBand* Band);
    void PrintBand(TVekBand* Band, bool PageFootBand);
    void PrintBandList(TVekBand* Band, bool PageFootBand);

    // The print lists of a run: one list per band (the band and the bands
    // attached to it), the main bands in print order, the overlays.
    const std::vector<std::vector<TVekBand*>>* PageList() const { return FPageList.get(); }
    const std::vector<TVekBand*>* MainList() const { return FMainList.get(); }
    const std::vector<TVekBand*>& OverLayList() const { return FOverLayList; }
    const std::vector<TVekBand*>& PrintList() const { return FPrintList; }
    const std::vector<TVekBand*>& PrintDataList() const { return FPrintDataList; }
    const std::vector<TVekLevel*>& UpdateBandLevelList() const { return FUpdateBandLevelList; }

    // --- Generation -------------------------------------------------------------------------------
    bool InitReport();
    void StartReport();
    void Process();
    void EndReport();
    void UnInitReport();
    virtual void NewPage();
    void PrintPageFoot();
    virtual void PrintOverLays(bool First);
    void PrintBorder();
    void PrintGroupHeads(int GroupLevel);
    void PrintGroupFeet(int GroupLevel);
    void PrintNewPageRepeats();
    void PrintRepeats(TVekBand* Band);
    void RepeatPrintBandList(TVekBand* Band);
    void RepeatPrintBand(TVekBand* Band);
    // The current page lies in the print range.
    bool GetPrintOk();
    bool PrintOk() { return GetPrintOk(); }

    TVekGroupPageState GroupPageState() const { return FGroupPageState; }
    void SetGroupPageState(TVekGroupPageState Value) { FGroupPageState = Value; }
    int AtGroupLevel() const { return FAtGroupLevel; }
    void SetAtGroupLevel(int Value) { FAtGroupLevel = Value; }
    int XPos() const { return FxPos; }
    void SetXPos(int Value) { FxPos = Value; }
    int YPos() const { return FyPos; }
    void SetYPos(int Value) { FyPos = Value; }
    int LastPagePos() const { return FLastPagePos; }
    void SetLastPagePos(int Value) { FLastPagePos = Value; }
    bool FirstNewPage() const { return FFirstNewPage; }
    void SetFirstNewPage(bool Value) { FFirstNewPage = Value; }
    int PageNumber() const { return FPageNumber; }
    void SetPageNumber(int Value) { FPageNumber = Value; }
    int PgNum() const { return FPgNum; }
    int PagesPrinted() const { return FPagesPrinted; }
    int PageCount() const { return FPageCount; }
    void SetPageCount(int Value) { FPageCount = Value; }
    float PercentDone() const { return FPercentDone; }
    void SetPercentDone(float Value) { FPercentDone = Value; }
    int Skipped() const { return FSkipped; }
    int Records() const { return FRecords; }
    bool DataIsFinished() const { return FDataIsFinished; }
    void SetDataIsFinished(bool Value) { FDataIsFinished = Value; }
    bool AbortPrinting() const { return FAbortPrinting; }
    void SetAbortPrinting(bool Value) { FAbortPrinting = Value; }
    bool Printing() const { return FPrinting; }
    void SetPrinting(bool Value) { FPrinting = Value; }
    bool Continuous() const { return FContinuous; }
    int PFHeight() const { return FPFHeight; }
    TVekRtfFile* Rtf() const { return FRtf.get(); }
    // The text of the last error dropped by a generation step, for the caller to read.
    const String& LastError() const { return FLastError; }

    void Dispatch(TMessage& Message) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Master data.
    void DataStart();
    void DoSkip();
    void DataSkip();
    bool DoOnDataFilter();
    void AfterDataSkip();
    void DataFinish();
    int RecordCountOf(TDataSet* DataSet) const;
    void BandListSaveNewPage(TVekBand* Band, bool Restore);

    // The print list made for Band, or null when the lists do not know it.
    const std::vector<TVekBand*>* ListOf(const TVekBand* Band) const;
    // Takes the most recent entry of Level off the update-level list.
    void TakeOffLevel(TVekLevel* Level);
    // The totals of a level are marked for reset and copied.
    void TotalLevelStep(TVekLevel* Level);
    // A band of a list: its page break or height test, then its print.
    void PrintBandEntry(TVekBand* Band, bool PageFootBand);
    // The chunks of a stretching band until it ends; FootHeight is what the
    // page footer keeps free.
    void PrintChunks(TVekBand* Band, int FootHeight);
    // Page lies in the print range (no side effects).
    bool PageInRange(int Page) const;

private:
    // Structure.
    TVekReport* FReport = nullptr;
    TVekList<TVekLabel> FLabels;
    TVekList<TVekVar> FVars;
    TVekList<TVekTotalvar> FTotalVars;
    TVekList<TVekBand> FBands;
    TVekList<TControl> FBandHeads;
    TVekList<TVekLevel> FLevels;
    TVekList<TVekGroup> FGroups;
    TVekList<TVekBand> FSubBands;
    TVekList<TVekBand> FSubDataBands;
    TVekList<TVekBand> FDataHFBands;
    TVekList<TVekBand> FOverLayBands;
    TVekList<TVekDSGuide> FDataSourceList;
    TVekBand* FHead = nullptr;
    TVekBand* FPageHead = nullptr;
    TVekBand* FDetail = nullptr;
    TVekBand* FPageFoot = nullptr;
    TVekBand* FFoot = nullptr;
    std::unique_ptr<TVekPageSetup> FPageSetup;
    std::unique_ptr<TDataLink> FDataLink;
    TDataSet* FDataSet = nullptr;
    std::unique_ptr<TKivDataSourceManager> FDataSourceManager;
    std::vector<TDataSource*> FFullDSList;
    std::unique_ptr<TStringList> FFullDSNames;
    std::unique_ptr<TStringList> FNoDsgList;
    String FPageName;
    int FOrder = 0;
    bool FAllowDelete = false;
    bool FClipLabels = false;
    TCustomForm* FPageManager = nullptr;
    double FStartDateTime = 0;
    TVekPageState FPageState;
    TVekUnits SaveUnits = unitInches;
    TVekBorderType FBorderType = btNone;
    TVekOutputType FOutputType = otNormal;
    bool FTwoPass = false;
    String FKivFileName;
    String FDescription;
    String FRtfFile;
    TKivOutput* FPrintTo = nullptr;
    TKivCanvas* FCanvas = nullptr;
    TKivViewer* FKivViewer = nullptr;
    TKivPrinter* FKivPrinter = nullptr;
    std::unique_ptr<TPen> FPen;
    bool FLetUpdateDataList = true;
    bool FCloseDataSources = true;
    bool FGroupPageBreaks = false;
    bool FNoDataQuit = false;
    bool FNoRecordCount = false;
    bool FOmitLastPgFt = false;
    bool FCloseDataSet = false;
    TVekDataRange FDataRange = drAllRecords;

    // Print lists.
    std::unique_ptr<std::vector<std::vector<TVekBand*>>> FPageList;
    std::unique_ptr<std::vector<TVekBand*>> FMainList;
    std::vector<TVekBand*> FOverLayList;
    std::vector<TVekBand*> FPrintList;
    std::vector<TVekBand*> FPrintDataList;
    std::vector<TVekLevel*> FUpdateBandLevelList;
    // The band each entry of FPageList was made for.
    std::vector<TVekBand*> FPageListBands;

    // Engine state.
    TVekGroupPageState FGroupPageState;
    int FAtGroupLevel = -1;
    int FxPos = 0;
    int FyPos = 0;
    int FLastPagePos = 0;
    bool FFirstNewPage = true;
    bool FFirstBorder = true;
    bool FPrintedHead = false;
    int FPageNumber = 1;
    int FPgNum = 1;
    int FPagesPrinted = 0;
    int FPageCount = 0;
    float FPercentDone = 0;
    int FSkipped = 0;
    int FRecords = 0;
    bool FDataIsFinished = false;
    bool FAbortPrinting = false;
    bool FPrinting = false;
    bool FFirstTime = true;
    bool FInProcess = false;
    bool FContinuous = false;
    bool FInNewPage = false;
    int FSkipFailures = 0;
    int FPFHeight = 0;
    std::unique_ptr<TVekRtfFile> FRtf;
    String FLastError;
    bool FInUpdateDataLists = false;

    // Makes Var one of the page's automatic variables (freed when that fails).
    void AutoVar(TVekVar* Var, StringView Base, TVekLevel* Level);
};

// The class placed on reports; sub bands, overlays, sub-data bands, data head
// and foot bands, groups and guides accept only this page as parent.
class TVekGrouppage : public TVekPage {
public:
    KIV_CLASS_INFO
    explicit TVekGrouppage(TComponent* AOwner) : TVekPage(AOwner) {}
};

// Registers the page classes for streaming.
void RegisterVekPageClasses();
