// The report component: the object an application calls to produce a report.
// Run prepares a run, drives the page's generation engine pass by pass and
// step by step, asks where to print, shows a status window and cleans up.
// While designing the report carries the designer object through which the
// report, its page, bands and labels reach the design tools.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/Forms.h"
#include "report/VekTypes.h"

class TKivOutput;
class TCustomForm;

// The design tools' side of a report; the base does nothing.
class TVekRptDsgn : public TObject {
public:
    virtual void RepositionButtons() {}
    virtual void SetMinMax() {}
    virtual void CreatePageManager() {}
    virtual void RedrawRuler() {}
    virtual void RulerXY(int x, int y) {}
    virtual void RulerUpdate() {}
    virtual void RulerInvalid() {}
    virtual bool VekDropOK(TObject* src) { return false; }
    virtual void VekDroplabels(TObject* src, TObject* Sender, int x, int y) {}
};

// Hooks an application (or the design unit) installs; all null at start-up.
extern TVekOverrideEvent CustomPreview;
extern TVekOverridePromptEvent CustomPrompt;
extern TVekOverrideEvent CustomStatus;
extern TVekDesignCreate VekDesignCreate;

class TVekReport : public TScrollBox {
public:
    KIV_CLASS_INFO
    explicit TVekReport(TComponent* AOwner);
    ~TVekReport() override;
    void BeforeDestruction() override;

    TVekRptDsgn* RepDesign() const { return FRepDesign.get(); }
    void SetRepDesign(std::unique_ptr<TVekRptDsgn> Value) { FRepDesign = std::move(Value); }
    const std::vector<TVekPage*>* Pages() const { return FPages.get(); }
    TVekPage* Page() const { return FPage; }
    bool Prompt() const { return FPrompt; }
    void SetPrompt(bool Value) { FPrompt = Value; }
    bool AutoRun() const { return FAutoRun; }
    void SetAutoRun(bool Value) { FAutoRun = Value; }
    int STop() const { return FSTop; }
    int SLeft() const { return FSLeft; }
    int SWidth() const { return FSWidth; }
    int SHeight() const { return FSHeight; }
    int MTop() const { return FMTop; }
    int MLeft() const { return FMLeft; }
    TAlign SAlign() const { return FSAlign; }
    void SetSAlign(TAlign Value) { FSAlign = Value; }
    bool Minimized() const { return FMinimized; }
    void SetMinimized(bool Value);
    TVekVersion Version() const { return FVersion; }
    bool CancelPrintJob() const { return FCancelPrintJob; }
    void SetCancelPrintJob(bool Value) { FCancelPrintJob = Value; }
    bool DesignPreview() const { return FDesignPreview; }
    void SetDesignPreview(bool Value) { FDesignPreview = Value; }
    bool SuppressStatus() const { return FSuppressStatus; }
    void SetSuppressStatus(bool Value) { FSuppressStatus = Value; }
    bool Printing() const { return FPrinting; }
    const String& ExceptionText() const { return FExceptionText; }
    void SetExceptionText(const String& Value) { FExceptionText = Value; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInchR(int inch);
    void SetPixelsPerInch(int inch) { SetPixelsPerInchR(inch); }
    TKivOutput* PrintTo() const { return FPrintTo.get(); }
    TCustomForm* StatusWin() const { return FStatusWin; }
    int PassCount() const { return FPassCount; }
    int Pass() const { return FPass; }
    bool KivDestroying() const { return FKivDestroying; }

    TVekPromptPrintEvent OnPromptPrint;
    TVekReportPrintEvent OnBeforePrint;
    TVekReportPrintEvent OnAfterPrint;

    // --- Running ------------------------------------------------------------------------
    void Run();
    bool InitReport();
    void ProcessReport();
    void Process();
    void EndReport();
    virtual bool PromptPrint(TVekPage* Page);
    virtual void BeforePrint();
    virtual void AfterPrint();
    void UpdateStatus(int pg);
    void AbortReport();

    // --- Pages ----------------------------------------------------------------------------
    void InsertPage(TVekPage* pg);
    void RemovePage(TVekPage* pg);
    bool GetAllowDelete() const;
    bool OkDelete() const { return GetAllowDelete(); }
    void PositionButtons();
    void Redraw();
    // --- Design time (VekDesignReport.cpp) --------------------------------------------------
    // Makes the report's first page.
    virtual void ToolAddPage(TObject* Sender);
    // The answer to UM_CREATEPAGE: the first page when the report has none.
    void VekCreatePage();
    // The answer to UM_NOCOPYREPORT: refuses a report copied to the clipboard.
    void NoCopyReport();

    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void ChangeScale(int M, int D) override;
    void Dispatch(TMessage& Message) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Frees the viewer of a run that ends early, after the job let go of its page file.
    void DetachViewer();
    // The page's own status handler comes back when a pass's status window is done.
    void RestoreStatusHook();

    std::unique_ptr<TVekRptDsgn> FRepDesign;
    TVekList<TVekPage> FPages;
    TVekPage* FPage = nullptr;
    bool FPrompt = true;
    bool FAutoRun = false;
    int FSTop = 0, FSLeft = 0, FSWidth = 800, FSHeight = 400;
    int FMTop = 0, FMLeft = 0;
    TAlign FSAlign = alNone;
    bool FMinimized = false;
    TVekVersion FVersion = vKIV1_0;
    bool FCancelPrintJob = false;
    bool FDesignPreview = false;
    bool FSuppressStatus = false;
    bool FPrinting = false;
    TVekGrouppage* FGroupPage = nullptr;
    bool FSavePrompt = false;
    std::unique_ptr<TVekPageSetup> FSaveSetup;
    std::unique_ptr<TKivOutput> FPrintTo;
    TCustomForm* FStatusWin = nullptr;
    int FPassCount = 1;
    int FPass = 0;
    String FExceptionText;
    bool FKivDestroying = false;
    int FPixelsPerInch = 96;
    TVekOnUpdateStatus FSavedOnUpdateStatus;
};
