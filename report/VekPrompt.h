// The user-interface pieces around a report run: the destination question
// asked before a run, the status window of each pass with its abort
// question, and the button that runs a report.
#pragma once

#include "output/KivMeter.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "report/VekTypes.h"

class TPrinterSetupDialog;

// Where and what to print; edits the page setup it is given in place.
class TVekReportDestination : public TForm {
public:
    KIV_CLASS_INFO
    explicit TVekReportDestination(TComponent* AOwner);

    TVekPageSetup* PageSetup = nullptr;
    TPrinterSetupDialog* PrintDialog() const { return Printsetup; }

    TButton* btnPrint = nullptr;
    TButton* btnCancel = nullptr;
    TButton* printersetup = nullptr;
    TPrinterSetupDialog* Printsetup = nullptr;
    TGroupBox* destgroup = nullptr;
    TRadioButton* goPrinter = nullptr;
    TRadioButton* goScreen = nullptr;
    TLabel* lbCopies = nullptr;
    TGroupBox* rangegroup = nullptr;
    TLabel* lbFrom = nullptr;
    TLabel* lbTo = nullptr;
    TRadioButton* rangeAll = nullptr;
    TRadioButton* rangePages = nullptr;
    TCheckBox* CollatedCopies = nullptr;
    TEdit* StartRange = nullptr;
    TEdit* EndRange = nullptr;
    TEdit* Copies = nullptr;

    void FormShow(TObject* Sender);
    void rangeAllClick(TObject* Sender);
    void rangePagesClick(TObject* Sender);
    void printersetupClick(TObject* Sender);
    void btnPrintClick(TObject* Sender);
};

// The modeless window of a pass: stage, page number, progress and Abort.
class TFormPrintStatus : public TForm {
public:
    KIV_CLASS_INFO
    explicit TFormPrintStatus(TComponent* AOwner);

    TVekReport* Report = nullptr;

    TPanel* Panel1 = nullptr;
    TLabel* lbWait = nullptr;
    TLabel* lbPage = nullptr;
    TButton* Abortbutton = nullptr;
    TPanel* pagenumber = nullptr;
    TKivMeter* LoadMeter = nullptr;

    // Hooked into the page's OnUpdateStatus by the report.
    void UpdateStatus(TVekPage* Page, TVekStatus Stat);
    void abortbuttonClick(TObject* Sender);
    void AskAbort();
    // Closes the window for good; it goes once the application's messages run.
    void Finish();
    bool IsClosing() const { return Closing; }

protected:
    void DoClose(TCloseAction& Action) override;

private:
    void FormShow(TObject* Sender);
    bool Closing = false;
};

enum TVekBtnDest : int { bdPrinter, bdScreen, bdDefault };
enum TVekBtnPrompt : int { bpPrompt, bpNoPrompt, bpDefault };
enum TVekBtnDataRange : int { brAllRecords, brSingleRecord, brDefault };
using TVekOnBeforeRunEvent = TMethod<void(TObject* PageSetup)>;

// A push button that runs its report, optionally overriding where it goes,
// whether it asks, and which records it reads.
class TVekReportButton : public TButton {
public:
    KIV_CLASS_INFO
    explicit TVekReportButton(TComponent* AOwner);

    TVekReport* Report() const { return FReport; }
    void SetReport(TVekReport* Value);
    TVekBtnDest Destination() const { return FDestination; }
    void SetDestination(TVekBtnDest Value) { FDestination = Value; }
    TVekBtnPrompt Prompt() const { return FPrompt; }
    void SetPrompt(TVekBtnPrompt Value) { FPrompt = Value; }
    TVekBtnDataRange DataRange() const { return FDataRange; }
    void SetDataRange(TVekBtnDataRange Value) { FDataRange = Value; }
    TVekOnBeforeRunEvent OnBeforeRun;

    void Click() override;
    // Not on a page, a band or a report.
    void SetParent(TWinControl* AParent) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TVekReport* FReport = nullptr;
    TVekBtnDest FDestination = bdDefault;
    TVekBtnPrompt FPrompt = bpDefault;
    TVekBtnDataRange FDataRange = brDefault;
};

void RegisterVekPromptClasses();
