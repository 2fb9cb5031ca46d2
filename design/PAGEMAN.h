// The band manager: one window per group page through which the developer
// adds, deletes and orders the page's bands and groups. It is also the
// page's post office for the other design tools: the page, the designer
// object and the data control centre send it window messages, and it passes
// them on to the data control centre and the overview and diagnostic
// reports, and fills the page's list of reachable data sources from the IDE
// designer. The band list as a tree lives in VekBandTree.
#pragma once

#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/ide/DesignIntf.h"
#include "report/VekTypes.h"

class TVekPageManager;
class TVekDSVariableOptions;
class TDataSource;

// --- What the other design tools plug in ------------------------------------------------------

// Makes the data control centre (a TVekDSVariableOptions) of a band manager:
// owned by the application object, its PageManager set to Manager. Null
// until the data control centre's unit installs it; the manager then has no
// centre. The manager reaches the centre only through its window:
//   UM_REFRESHVARLISTS  posted: rebuild the lists when the loop runs again;
//   UM_DATAUPDATEVARS   sent: run UpdateVars; Result non-zero when the
//                       centre wants to be shown;
//   UM_VARCHANGED       sent: ObjectChanged.
using TVekDataControlFactory = TCustomForm* (*)(TVekPageManager* Manager);
extern TVekDataControlFactory VekCreateDataControl;

// Runs one of the reports over the manager's page (its Page, PageDesigner
// and the page's report), freeing whatever it made also when it fails. Null
// until the reports' unit installs them; the manager then does nothing.
using TVekPageReportHook = void (*)(TVekPageManager* Manager);
extern TVekPageReportHook VekRunOverviewReport;
extern TVekPageReportHook VekRunDiagnosticReport;

// --- Routines over the IDE designer ------------------------------------------------------------

// The component becomes the designer's selection; nothing without a designer.
void ComponentSelect(IDesigner* Designer, TPersistent* Component);
// The designer's name for the handler in the object's published event
// property of exactly that name (case included); empty when there is no such
// property or no handler.
String KivGetMethodValue(TObject* Instance, StringView PropName, IDesigner* Designer);
// Every published property of the object back to its value in the inherited form.
void KivRevertToAncestor(TPersistent* Instance, IDesigner* Designer);

// --- The window ----------------------------------------------------------------------------------

class TVekPageManager : public TForm {
public:
    KIV_CLASS_INFO
    explicit TVekPageManager(TComponent* AOwner);
    ~TVekPageManager() override;

    TVekPage* Page() const { return FPage; }
    void SetPage(TVekPage* Value);
    // The page's groups in the order of grouplist's items.
    const std::vector<TVekGroup*>& GroupPosList() const { return FGroupPosList; }
    IDesigner* PageDesigner() const { return FPageDesigner; }
    void SetPageDesigner(IDesigner* Value) { FPageDesigner = Value; }
    // The data control centre, null until it is first used.
    TCustomForm* DataControl() const { return FDataControl; }

    // Group list, caption and band list again from the page.
    void UpdateLists();
    // Deletes the sub bands (sub-data bands) attached to bd, with everything
    // attached to them. Raises, after stopping, when a band refuses to go.
    void DeleteSubBandsOf(TVekBand* bd);
    void DeleteSubDataBandsOf(TVekBand* bd);

    // What a click on a row does: the row's band (group) becomes selected in
    // its list and in the designer. False when the list does not show it.
    bool SelectBand(TVekBand* Band);
    bool SelectGroup(TVekGroup* Group);
    // Drags the selected band onto the row of Target and drops it there, as
    // the mouse would. False when the drop is refused.
    bool DragBandOnto(TVekBand* Band, TVekBand* Target);
    // The selected band or group; null when none.
    TVekBand* SelectedBand() const;
    TVekGroup* SelectedGroup() const;

    // --- The form's controls ------------------------------------------------------------------
    TPanel* BandPanel;
    TPanel* Panel2;
    TLabel* Label1;
    TLabel* dslabel;
    TListBox* BandList;
    TPanel* GroupPanel;
    TPanel* Panel5;
    TPanel* Panel1;
    TLabel* GroupLabel;
    TLabel* VariableLabel;
    TLabel* EventLabel;
    TListBox* grouplist;
    TPopupMenu* GroupListPopup;
    TMenuItem* GroupAdd;
    TMenuItem* GroupDelete;
    TMenuItem* MoveUp;
    TMenuItem* MoveDown;
    TPopupMenu* BandListPopup;
    TMenuItem* MoveUp1;
    TMenuItem* MoveDown1;
    TMenuItem* N1;
    TMenuItem* AddSubBand1;
    TMenuItem* Above1;
    TMenuItem* Below1;
    TMenuItem* AddDataBand1;
    TMenuItem* AddHeadFoot1;
    TMenuItem* DataHeader1;
    TMenuItem* DataFooter1;
    TMenuItem* AddOverlay1;
    TMenuItem* PrintFirst1;
    TMenuItem* PrintLast1;
    TMenuItem* N2;
    TMenuItem* Delete1;

    // --- Handlers ---------------------------------------------------------------------------------
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormShow(TObject* Sender);
    void Button2Click(TObject* Sender);

    void grouplistClick(TObject* Sender);
    void grouplistDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void GroupListPopupPopup(TObject* Sender);
    void GroupAddClick(TObject* Sender);
    void GroupDeleteClick(TObject* Sender);
    void MoveUpClick(TObject* Sender);
    void MoveDownClick(TObject* Sender);

    void BandListClick(TObject* Sender);
    void BandListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void BandListDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void BandListDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void BandListPopupPopup(TObject* Sender);
    void MoveUp1Click(TObject* Sender);
    void addbandClick(TObject* Sender);
    void subdataaddClick(TObject* Sender);
    void addheadfootbandClick(TObject* Sender);
    void AddOverLayClick(TObject* Sender);
    void btnDeleteClick(TObject* Sender);

    // The three texts a group's row shows: its name, its variable, its event.
    struct TGroupRowTexts {
        String Name, Variable, Event;
    };
    TGroupRowTexts GroupRowTexts(int Index) const;

    // --- Message handlers -------------------------------------------------------------------------
    void UpdateForm();
    void SetDataLists();
    void SelectGroupPage();
    void DoDataControl();
    void DataUpdateVars();
    void VarChanged();
    void RunOverReport();
    void RunDiagReport();

    void Dispatch(TMessage& Message) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void UpdateOutline();
    void RefreshVars();
    void AddDataLists(const String& S);
    int GroupIndex() const;
    int BandIndex() const;
    bool IsSameLevel(TDataSource* DataSource, TVekBand* Band) const;
    bool ValidMove(TVekBand* Band, TVekBand* Target) const;
    void DeleteHFBandsOf(TVekBand* bd);
    void SubdataDelete(TVekBand* bd);
    void SubbandDelete(TVekBand* bd);
    void DataHFDelete(TVekBand* bd);
    void OverlayDelete(TVekBand* bd);

    // The band a row of the list stands for; null for no row or for a band
    // that has gone since the list was filled.
    TVekBand* ItemBand(int Index) const;
    // The bands of the list's rows, in row order.
    std::vector<TVekBand*> ListedBands() const;
    // The form changed: the designer is told.
    void DesignerModified();
    // The band becomes the selected row, as every band command ends.
    void SelectNewBand(TVekBand* Band);
    // Makes the centre on first use and has it bring its automatic variables
    // up to date; true when it wants to be shown.
    bool DataControlUpdateVars();
    // The new band's update level: owned by the page's owner, parented to
    // the page, named after the band.
    TVekLevel* NewLevel(TVekBand* Band, bool IsHeader, const String& NamingError);
    // The band commands' shared ending: order, lay out, list, select, tell.
    void BandAdded(TVekBand* Band);
    // After a band command failed and its band went again.
    void RestoreAfterFailure(TVekBand* SelectedBefore);
    // Frees the level of a band that is going (parent none, free).
    void FreeLevelOf(TVekBand* bd);
    // Takes a band off the page and deletes it past its guard; raises when
    // the band is still there afterwards.
    void DropBand(TVekBand* bd);
    // The page selected, the kind's steps, then the ending every band delete
    // shares (told, ordered, laid out, listed), also after a failure.
    void DeleteSelected(TVekBand* bd, void (TVekPageManager::*Steps)(TVekBand*));
    void FinishDelete();
    // Deletes, walk after walk, the first band of List attached to bd, until
    // a walk finds none; Remove deletes one band with what hangs on it.
    void DeleteAttached(const std::vector<TVekBand*>* (TVekPage::*List)() const, TVekBand* bd,
                        void (TVekPageManager::*Remove)(TVekBand*));
    void RemoveSubBand(TVekBand* bd);
    void RemoveSubDataBand(TVekBand* bd);
    void RemoveHFBand(TVekBand* bd);
    void RemoveOverlay(TVekBand* bd);
    void MoveGroup(int Step);

    TVekPage* FPage = nullptr;
    std::vector<TVekGroup*> FGroupPosList;
    IDesigner* FPageDesigner = nullptr;
    TCustomForm* FDataControl = nullptr;
    bool InDataControl = false;
    bool InUpdateLists = false;
    bool InUpdateOutline = false;
    // The band DropBand is deleting, until it is freed.
    TComponent* FDropping = nullptr;
};
