// The data control centre's window: the page's guides, its expression, total
// and manual database variables, and the selected guide's fields with and
// without automatic variables, in six owner-drawn lists that follow the
// window's size and zoom buttons; clicks, drag and drop and the lists' menus
// run the variable model's operations. Its band manager makes it and passes
// it the page's change notices as window messages.
#pragma once

#include "design/VekVarModel.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

class TVekPageManager;

class TVekDSVariableOptions : public TForm, public TVekVarModel {
public:
    KIV_CLASS_INFO
    explicit TVekDSVariableOptions(TComponent* AOwner);
    ~TVekDSVariableOptions() override;

    // The owning band manager; null until it sets it.
    TVekPageManager* PageManager = nullptr;

    TVekPage* GetGroupPage() const override;
    IDesigner* PageDesigner() const override;

    // --- Refreshing ----------------------------------------------------------------------
    // The lists are rebuilt once the message loop runs again.
    void ObjectChanged();
    // The handler of UM_REFRESHVARLISTS.
    void KivRefreshVarLists();
    // Rebuilds the rows and every list; requests that arrive meanwhile are absorbed.
    void RefreshLists() override;
    void UpdateDsgList();
    void UpdateCFList();
    void UpdateDBVarList();
    void UpdateExprList();
    void UpdateTotalList();

    // --- The selected guide ----------------------------------------------------------------
    bool DsgOk() const;
    String GetFullDSName() const;
    TVekDSGuide* SelectedGuide() const;

    // --- Operations on the lists' selections ----------------------------------------------
    void FListDefine();
    void CListDelete();
    void AddTotal(TCustomListBox* Source);
    void AddManualDBVar(TCustomListBox* Source);
    void DeleteETList(TCustomListBox* List);

    // --- Layout --------------------------------------------------------------------------
    void FormResize(TObject* Sender);
    void DataSourcePanelResize();
    // A zoom button of the left or right column; null applies the flags as they stand.
    void LeftZoomClick(TObject* Sender);
    void RightZoomClick(TObject* Sender);
    bool DataSourceZoomed = false;
    bool ExprZoomed = false;
    bool TotalZoomed = false;
    bool DBVarZoomed = false;
    bool FieldZoomed = false;
    bool VarZoomed = false;

    // --- Controls -------------------------------------------------------------------------
    TPanel* DataSourcePanel;
    TPanel* DataSourceListPanel;
    TLabel* AutoLabel;
    TLabel* DataSourceLabel;
    TLabel* DSLevelLabel;
    TSpeedButton* DataSourceZoom;
    TStringGrid* DataSourceList;
    TPanel* ExprPanel;
    TPanel* ExprVarPanel;
    TLabel* ExprLabel;
    TLabel* ExprLevelLabel;
    TLabel* ExprEventLabel;
    TLabel* ExprTypeLabel;
    TSpeedButton* ExprZoom;
    TListBox* ExprVarList;
    TPanel* totalpanel;
    TPanel* TotalVarPanel;
    TLabel* TotalLabel;
    TLabel* totalLevelLabel;
    TLabel* TotalVariableLabel;
    TSpeedButton* TotalZoom;
    TListBox* TotalVarList;
    TPanel* DBVarPanel;
    TPanel* Panel5;
    TLabel* DBLabel;
    TLabel* DBSourceLabel;
    TLabel* DBFieldLabel;
    TLabel* DBLevelLabel;
    TSpeedButton* DbVarZoom;
    TListBox* DBVarList;
    TPanel* FieldsPanel;
    TPanel* Panel1;
    TSpeedButton* FieldZoom;
    TListBox* flist;
    TPanel* VarPanel;
    TPanel* Panel3;
    TSpeedButton* VarZoom;
    TListBox* clist;
    TPanel* ButtonPanel;
    TLabel* Label1;
    TLabel* Label2;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TSpeedButton* ZOOMIN;
    TSpeedButton* ZOOMOUT;

    TPopupMenu* clistPopup;
    TMenuItem* Delete1;
    TMenuItem* SelectAllUnused1;
    TMenuItem* SelectAll1;
    TPopupMenu* flistpopup;
    TMenuItem* flistAdd;
    TMenuItem* flistSelectAll;
    TPopupMenu* ExprListPopup;
    TMenuItem* ExprDelete;
    TMenuItem* ExprUnused;
    TMenuItem* ExprSelectAll;
    TMenuItem* ExprAdd;
    TPopupMenu* TotalListPopup;
    TMenuItem* TotalDelete;
    TMenuItem* TotalSelectAllUnused;
    TMenuItem* TotalSelectAll;
    TPopupMenu* DSListPopup;
    TMenuItem* RevertDsgItem;
    TMenuItem* DeleteDsgItem;
    TMenuItem* AddDsgItem;
    TPopupMenu* DBListPopup;
    TMenuItem* DBDelete;
    TMenuItem* DBSelectUnused;
    TMenuItem* DBSelectAll;
    TMenuItem* Add1;

    // --- Handlers -------------------------------------------------------------------------
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);

    void DataSourceListClick(TObject* Sender);
    void DataSourceListDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    void DataSourceListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void flistClick(TObject* Sender);
    void clistClick(TObject* Sender);
    void VarListClick(TObject* Sender);
    void FieldListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void TotalVarListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void ExprVarListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void DBVarListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State);
    void ListDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void ListDragDrop(TObject* Sender, TObject* Source, int X, int Y);

    void clistPopupPopup(TObject* Sender);
    void flistpopupPopup(TObject* Sender);
    void VarListPopupPopup(TObject* Sender);
    void DSListPopupPopup(TObject* Sender);
    void Delete1Click(TObject* Sender);
    void flistAddClick(TObject* Sender);
    void SelectAllClick(TObject* Sender);
    void SelectAllUnusedClick(TObject* Sender);
    void DeleteClick(TObject* Sender);
    void ExprAddClick(TObject* Sender);
    void Add1Click(TObject* Sender);
    void DeleteDsgItemClick(TObject* Sender);
    void AddDsgItemClick(TObject* Sender);
    void RevertDsgItemClick(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);

    void Dispatch(TMessage& Message) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Shown modally, or brought forward when it is up already.
    void ShowRefusal() override;

private:
    // The list box a menu item of a pop-up menu belongs to.
    TCustomListBox* ListOfMenu(TObject* Sender) const;
    // Every list but Keep loses its selection.
    void ClearOtherSelections(TCustomListBox* Keep);
    std::vector<String> SelectedEntries(TCustomListBox* List) const;
    // The variable a list entry stands for.
    TVekVar* EntryVar(TCustomListBox* List, int Index) const;
    // The new rows after First become the selection, the last one current, as if clicked.
    void SelectNewRows(TCustomListBox* List, int First);
    void ApplyZoomImages();
    void LayoutButtonPanel();
};

// Makes the centre of a band manager: owned by the application, its
// PageManager set. The band manager's factory seam, installed by
// VekDataControlStartup.
TCustomForm* VekCreateDataControlCentre(TVekPageManager* Manager);
// Installs the centre's factory in the band manager; the design unit's start-up calls it.
void VekDataControlStartup();
