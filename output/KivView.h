// The viewer window: recorded pages shown while a report is generated for the
// screen, after it finished, or opened from disk, with a tool bar, a menu,
// two-page mode, zoom, go-to-page, saving and printing. Also the routines that
// show a page file from disk in it.
#pragma once

#include <functional>

#include "output/KivFile.h"
#include "output/KivMeter.h"
#include "output/KivPrev.h"
#include "output/KivUtil.h"
#include "platform/classes/Sets.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

class TKivViewer;

enum TKivViewerModeFlag { vmGenerating, vmPrinting };
using TKivViewerMode = TSet<TKivViewerModeFlag>;

using TKivViewEvent = void (*)(TKivViewer* Viewer);

// The initial folder of the viewer's open and save dialogs.
extern String KivViewerDir;
// Called with every new viewer at the end of its creation.
extern TKivViewEvent KivViewEvent;
// What the library's shut-down does for the viewer: the folder is emptied.
void KivViewerShutdown();

// The version of the page-file viewer, "2.17".
String KivVersion();

class TKivViewer : public TForm {
public:
    KIV_CLASS_INFO

    explicit TKivViewer(TComponent* AOwner);
    ~TKivViewer() override;

    // --- Components ---------------------------------------------------------
    TPanel* ToolBar;
    TSpeedButton* btnOpen;
    TSpeedButton* btnSave;
    TSpeedButton* sendprinter;
    TSpeedButton* btnClose;
    TComboBox* ZoomValues;
    TSpeedButton* firstpage;
    TSpeedButton* PreviousPage;
    TLabel* PageNum;
    TSpeedButton* NextPage;
    TSpeedButton* LastPage;
    TKivMeter* LoadMeter;
    TSpeedButton* Stop;
    TKivPreview* LeftPreview;
    TKivPreview* RightPreview;
    TPanel* Divider;
    TPanel* CursorPosition;
    TPrinterSetupDialog* PrinterSetup;
    TOpenDialog* OpenFileDialog;
    TSaveDialog* SaveFileDialog;
    TMainMenu* MainMenu1;
    TMenuItem* File1;
    TMenuItem* Open1;
    TMenuItem* Close1;
    TMenuItem* Save1;
    TMenuItem* PrintSetup1;
    TMenuItem* Print1;
    TMenuItem* mitemExit;
    TMenuItem* Options1;
    TMenuItem* Synchronized;
    TMenuItem* ViewToolbar;
    TMenuItem* TwoPages;
    TMenuItem* Navigate1;
    TMenuItem* Next1;
    TMenuItem* Back1;
    TMenuItem* FirstPage1;
    TMenuItem* LastPage1;
    TMenuItem* GotoPage1;
    TMenuItem* Help1;
    TMenuItem* KeyboardHelp1;

    // The selected preview; the commands act on it.
    TKivPreview* CurrentPreview = nullptr;

    // --- Showing a page file that is still being recorded --------------------
    // Shows AF while its producer (a report or an output job) records into
    // it: generating mode, the meter at 0. The viewer only borrows AF: it
    // never frees it until the producer hands it over with AdoptKivFile.
    void SetKivFile(TKivFile* AF);
    // The producer is done with AF: the viewer owns it from now on and frees
    // it with the preview that shows it. False when the viewer no longer
    // shows AF (the user closed it): the producer keeps it then.
    bool AdoptKivFile(TKivFile* AF);
    // The producer goes away before handing AF over: the viewer stops showing it.
    void DropKivFile(TKivFile* AF);
    // Told when the viewer stops showing the borrowed file (it was closed, or
    // the window went away) before the producer handed it over.
    std::function<void(TKivViewer* Viewer)> OnKivFileGone;
    // The file still owned by its producer; null when none.
    TKivFile* BorrowedKivFile() const { return FBorrowed; }

    bool Generating() const { return FGenerating; }
    void SetGenerating(bool Value);
    TKivViewerMode ViewerMode() const { return FViewerMode; }
    TNotifyEvent OnAbort;

    void UpdateControls();
    void UpdatePage();
    void UpdateStatus(TObject* Sender) { UpdatePage(); }
    void SetZoom(TKivZoom Zoom);
    void SelectPreview(TKivPreview* p);
    float GetLoadPercent() const;
    // The preview beside p.
    TKivPreview* OtherPreview(TKivPreview* p) const { return p == LeftPreview ? RightPreview : LeftPreview; }

    // --- Handlers ---------------------------------------------------------------
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void Open1Click(TObject* Sender);
    void Close1Click(TObject* Sender);
    void Save1Click(TObject* Sender);
    void PrintSetup1Click(TObject* Sender);
    void sendprinterClick(TObject* Sender);
    void sendprinterMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnCloseClick(TObject* Sender);
    void StopClick(TObject* Sender);
    void ZoomValuesChange(TObject* Sender);
    void firstpageClick(TObject* Sender);
    void PreviousPageClick(TObject* Sender);
    void NextPageClick(TObject* Sender);
    void LastPageClick(TObject* Sender);
    void GotoPage1Click(TObject* Sender);
    void SynchronizedClick(TObject* Sender);
    void ViewToolbarClick(TObject* Sender);
    void TwoPagesClick(TObject* Sender);
    void KeyboardHelp1Click(TObject* Sender);
    void ToolBarDblClick(TObject* Sender);
    void ToolBarMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void LeftPreviewClick(TObject* Sender);
    void RightPreviewClick(TObject* Sender);
    void PreviewVertScroll(TObject* Sender);
    void PreviewHorzScroll(TObject* Sender);
    void DividerMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DividerMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void DividerMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SaveFileDialogTypeChange(TObject* Sender);

    bool MouseIsDown = false;
    bool ShowFirst = true;

private:
    void BuildToolBar();
    void BuildPreviews();
    void BuildMenu();
    // p's holder stops holding its file; the file is freed only when no
    // other preview shows it and its producer has handed it over.
    void LetGo(TKivPreview* p);
    void CallAbort();
    // Raises while a print from this window or its preview runs.
    void CheckNotPrinting() const;
    // Runs a print from the window in printing mode with its status window
    // up; a close asked for meanwhile happens once the print has returned.
    void RunPrint(int StartPage, int EndPage, bool IgnoreSettings);
    void LayOutRightPane();

    bool FGenerating = false;
    TKivViewerMode FViewerMode;
    TKivFile* FBorrowed = nullptr;
    bool FCloseAfterPrint = false;
};

// Shows the named page file in a modal viewer and frees it when it closes.
void KivFileView(const String& FileName);

// The screen destination of an output job: a viewer owned by the
// application, shown, generating, borrowing AF while the job records into it.
// OnGone runs when the viewer stops showing AF before the job handed it over
// (the user closed it); the job then keeps and frees AF itself. At the end of
// the document the job calls AdoptKivFile(AF) (and lets go of AF when that
// answers true), SetGenerating(false) and UpdatePage; a job that ends first
// clears OnKivFileGone and calls DropKivFile(AF).
TKivViewer* KivOpenScreenViewer(TKivFile* AF, std::function<void(TKivViewer*)> OnGone);
