/*
 * Builds and runs the window that lists the groups and bands of one report page and edits them by
 * menu, drag and drop and messages. Both lists keep object pointers beside their texts, so a row
 * is turned into a band or group only after a check against the page's own lists. Structural
 * commands share one path: resolve the selection, change the page, order and arrange its bands,
 * refill the lists and tell the designer. Creating a band is undone on failure; a deletion that
 * fails midway instead shows what is left.
 */
#include "design/PAGEMAN.h"

#include <algorithm>

#include "design/VekBandTree.h"
#include "output/KivDraw.h"
#include "output/KivFormParts.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/TypeInfo.h"
#include "platform/controls/Application.h"
#include "platform/controls/WindowTable.h"
#include "platform/db/DataSource.h"
#include "platform/graphics/Canvas.h"
#include "platform/ide/FormDesigner.h"
#include "platform/rtl/Numbers.h"
#include "report/VekBand.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekNaming.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

// These three hooks stay null until another unit installs a function, so each use tests them
// first. They keep this window independent of the units that make the data window and the two
// reports.
TVekDataControlFactory VekCreateDataControl = nullptr;
TVekPageReportHook VekRunOverviewReport = nullptr;
TVekPageReportHook VekRunDiagnosticReport = nullptr;

namespace {

constexpr StringView kCouldNotCreateBand = u"Could not create band.";
constexpr StringView kInvalidBandName = u"Invalid band name";
constexpr StringView kConfirmDeleteText = u"This band contains labels or child bands.  Delete Anyway?";
constexpr StringView kConfirmDeleteCaption = u"Confirm Delete";
constexpr StringView kMarkModified = u"* ";
constexpr int kNewBandHeight = 20;
constexpr int kNewBandWidth = 200;
// Given to new sub, data and overlay bands just before BandAdded lets the page put its bands in
// order. Data headers and footers do not get it.
constexpr int kNewBandOrder = 999;

// Steps of putting things back after a failure: the failure that is being
// passed on matters, not one met while undoing.
template <typename F>
void Quietly(F&& step)
{
    // Only the step that throws is cut short. Callers wrap each undo step separately, so that one
    // failing step does not keep the next from running.
    try {
        step();
    } catch (...) {
    }
}

// Compares the class itself, because a cast would also accept the sub, data, header, footer and
// overlay bands. Null gives false.
bool IsExactBand(const TVekBand* b) { return b && b->ClassType() == TVekBand::StaticClass(); }

// Compares addresses and never looks inside item, so it can be asked about a pointer whose object
// may be gone. A null list gives false.
template <typename T>
bool Contains(const std::vector<T*>* list, const void* item)
{
    return list && std::find(list->begin(), list->end(), item) != list->end();
}

// The left edge is a starting position. The row painters later move the group captions and the
// data source caption so that they stand over their columns.
TLabel* HeaderLabel(TComponent* owner, TWinControl* parent, const char16_t* name, int left, const char16_t* caption)
{
    TLabel* label = KivPlace<TLabel>(owner, parent, name, left, 1, 60, 14);
    label->SetCaption(caption);
    return label;
}

// The panel starts at the parent's client width and the alignment then takes over. Its caption is
// emptied so that no text shows behind the controls placed on it.
TPanel* PlacePanel(TComponent* owner, TWinControl* parent, const char16_t* name, TAlign align, int height)
{
    TPanel* panel = KivPlace<TPanel>(owner, parent, name, 0, 0, parent->ClientWidth(), height);
    panel->SetCaption(u"");
    panel->SetAlign(align);
    return panel;
}

// The window owns the item, while parent decides where it appears: the root items of a pop-up, or
// another item for a submenu.
TMenuItem* Item(TComponent* owner, TMenuItem* parent, const char16_t* name, const char16_t* caption)
{
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

}  // namespace

// --- Routines over the IDE designer ------------------------------------------------------------

void ComponentSelect(IDesigner* Designer, TPersistent* Component)
{
    // Without a designer this does nothing, so the window's commands can run outside the IDE.
    if (Designer)
        Designer->SelectComponent(Component);
}

// Walks the published properties for a readable method property called PropName and returns the
// name of its handler. The designer is asked for the name when there is one, otherwise the method
// itself. A null instance, an unknown property and an unassigned handler all give an empty string.
String KivGetMethodValue(TObject* Instance, StringView PropName, IDesigner* Designer)
{
    if (!Instance)
        return {};
    for (const TPropInfo* prop : GetPropList(Instance->ClassType())) {
        if (prop->Kind != tkMethod || prop->Name != PropName || !prop->GetMethod)
            continue;
        TMethodBase* method = prop->GetMethod(Instance);
        if (!method || !method->IsAssigned())
            return {};
        return Designer ? Designer->GetMethodName(*method) : method->MethodName();
    }
    return {};
}

// Hands the designer each listed property of Instance in turn. Nothing happens unless both are
// given.
void KivRevertToAncestor(TPersistent* Instance, IDesigner* Designer)
{
    if (!Instance || !Designer)
        return;
    for (const TPropInfo* prop : GetPropList(Instance->ClassType()))
        Designer->Revert(Instance, prop);
}

// --- The window ----------------------------------------------------------------------------------

TClass TVekPageManager::StaticClass() { return DefineClass<TVekPageManager, TForm>(u"TVekPageManager"); }

// Creates menus, panels and lists first, then connects the handlers and calls DoCreate last, so
// that FormCreate runs with every control in place and OnCreate already assigned.
TVekPageManager::TVekPageManager(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption(u"Band Mananger");
    SetPosition(poScreenCenter);
    SetScaled(false);
    SetBounds(Left(), Top(), 443, 400);
    Font()->SetName(u"Arial");
    Font()->SetHeight(-11);
    Font()->SetColor(clBlack);

    GroupListPopup = new TPopupMenu(this);
    GroupListPopup->SetName(u"GroupListPopup");
    GroupAdd = Item(this, GroupListPopup->Items(), u"GroupAdd", u"&Add");
    GroupDelete = Item(this, GroupListPopup->Items(), u"GroupDelete", u"&Delete");
    MoveUp = Item(this, GroupListPopup->Items(), u"MoveUp", u"Move&Up");
    MoveDown = Item(this, GroupListPopup->Items(), u"MoveDown", u"Move&Down");

    BandListPopup = new TPopupMenu(this);
    BandListPopup->SetName(u"BandListPopup");
    TMenuItem* bandItems = BandListPopup->Items();
    MoveUp1 = Item(this, bandItems, u"MoveUp1", u"Move Up");
    // Both move items call MoveUp1Click, which reads the direction from the tag: 0 moves up, 1
    // moves down.
    MoveUp1->SetTag(0);
    MoveDown1 = Item(this, bandItems, u"MoveDown1", u"Move Down");
    MoveDown1->SetTag(1);
    N1 = Item(this, bandItems, u"N1", u"-");
    AddSubBand1 = Item(this, bandItems, u"AddSubBand1", u"Add Sub Band");
    Above1 = Item(this, AddSubBand1, u"Above1", u"Above");
    Below1 = Item(this, AddSubBand1, u"Below1", u"Below");
    AddDataBand1 = Item(this, bandItems, u"AddDataBand1", u"Add Data Band");
    AddHeadFoot1 = Item(this, bandItems, u"AddHeadFoot1", u"Add Head/Foot");
    DataHeader1 = Item(this, AddHeadFoot1, u"DataHeader1", u"Header");
    DataFooter1 = Item(this, AddHeadFoot1, u"DataFooter1", u"Footer");
    AddOverlay1 = Item(this, bandItems, u"AddOverlay1", u"Add Overlay");
    PrintFirst1 = Item(this, AddOverlay1, u"PrintFirst1", u"Print First");
    PrintLast1 = Item(this, AddOverlay1, u"PrintLast1", u"Print Last");
    N2 = Item(this, bandItems, u"N2", u"-");
    Delete1 = Item(this, bandItems, u"Delete1", u"Delete");

    // The group panel docks first, so the band panel fills what is left above it.
    GroupPanel = PlacePanel(this, this, u"GroupPanel", alBottom, 151);
    GroupPanel->SetBevelOuter(bvNone);
    Panel5 = PlacePanel(this, GroupPanel, u"Panel5", alClient, 151);
    Panel1 = PlacePanel(this, Panel5, u"Panel1", alTop, 21);
    Panel1->SetBorderWidth(1);
    Panel1->SetBorderStyle(bsSingle);
    GroupLabel = HeaderLabel(this, Panel1, u"GroupLabel", 5, u"Groups");
    VariableLabel = HeaderLabel(this, Panel1, u"VariableLabel", 133, u"Variable");
    EventLabel = HeaderLabel(this, Panel1, u"EventLabel", 259, u"OnCheckBroken Event");
    grouplist = KivPlace<TListBox>(this, Panel5, u"grouplist", 0, 21, Panel5->ClientWidth(), 100);
    grouplist->SetAlign(alClient);
    // The rows are painted by grouplistDrawItem as three columns, so the text stored with an item
    // is not what the user reads.
    grouplist->SetStyle(lbOwnerDrawFixed);
    grouplist->SetItemHeight(14);
    grouplist->SetPopupMenu(GroupListPopup);

    BandPanel = PlacePanel(this, this, u"BandPanel", alClient, ClientHeight() - 151);
    BandPanel->SetBevelOuter(bvLowered);
    Panel2 = PlacePanel(this, BandPanel, u"Panel2", alTop, 21);
    Panel2->SetBorderStyle(bsSingle);
    Panel2->SetBevelOuter(bvNone);
    Label1 = HeaderLabel(this, Panel2, u"Label1", 5, u"Bands");
    dslabel = HeaderLabel(this, Panel2, u"dslabel", 259, u"DataSources");
    BandList = KivPlace<TListBox>(this, BandPanel, u"BandList", 0, 21, BandPanel->ClientWidth(), 100);
    BandList->SetAlign(alClient);
    BandList->SetStyle(lbOwnerDrawFixed);
    BandList->SetItemHeight(14);
    // Dragging starts by itself when the user pulls a row; BandListDragOver then decides where it
    // may land.
    BandList->SetDragMode(dmAutomatic);
    BandList->SetPopupMenu(BandListPopup);

    grouplist->OnClick = [this](TObject* s) { grouplistClick(s); };
    grouplist->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) { grouplistDrawItem(c, i, r, st); };
    GroupListPopup->OnPopup = [this](TObject* s) { GroupListPopupPopup(s); };
    GroupAdd->OnClick = [this](TObject* s) { GroupAddClick(s); };
    GroupDelete->OnClick = [this](TObject* s) { GroupDeleteClick(s); };
    MoveUp->OnClick = [this](TObject* s) { MoveUpClick(s); };
    MoveDown->OnClick = [this](TObject* s) { MoveDownClick(s); };

    BandList->OnClick = [this](TObject* s) { BandListClick(s); };
    BandList->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) { BandListDrawItem(c, i, r, st); };
    BandList->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        BandListDragOver(s, src, x, y, st, accept);
    };
    BandList->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { BandListDragDrop(s, src, x, y); };
    BandListPopup->OnPopup = [this](TObject* s) { BandListPopupPopup(s); };
    MoveUp1->OnClick = [this](TObject* s) { MoveUp1Click(s); };
    MoveDown1->OnClick = [this](TObject* s) { MoveUp1Click(s); };
    // Items that come in pairs share one handler, which tells them apart by comparing Sender with
    // the menu item. Above and Below, Header and Footer, and Print First and Print Last all work
    // this way.
    Above1->OnClick = [this](TObject* s) { addbandClick(s); };
    Below1->OnClick = [this](TObject* s) { addbandClick(s); };
    DataHeader1->OnClick = [this](TObject* s) { addheadfootbandClick(s); };
    DataFooter1->OnClick = [this](TObject* s) { addheadfootbandClick(s); };
    PrintFirst1->OnClick = [this](TObject* s) { AddOverLayClick(s); };
    PrintLast1->OnClick = [this](TObject* s) { AddOverLayClick(s); };
    Delete1->OnClick = [this](TObject* s) { btnDeleteClick(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    DoCreate();
}

// Going through SetPage removes the free notifications in both directions, so that neither side is
// told about the other after the window has gone.
TVekPageManager::~TVekPageManager() { SetPage(nullptr); }

// Switches the page and the notifications but does not refill the lists. Until UpdateLists runs,
// old rows resolve to null in ItemBand, because their bands are not on the new page.
void TVekPageManager::SetPage(TVekPage* Value)
{
    if (FPage == Value)
        return;
    if (FPage) {
        RemoveFreeNotification(FPage);
        FPage->RemoveFreeNotification(this);
    }
    FPage = Value;
    if (FPage) {
        // Each hears when the other goes: the page keeps this window in its
        // PageManager, and this window lists the page's bands.
        FreeNotification(FPage);
        FPage->FreeNotification(this);
    }
}

// Forgets every pointer this window holds to a component that is being freed. DropBand depends on
// the FDropping part: a cleared pointer is its proof that the band has really gone.
void TVekPageManager::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove) {
        if (AComponent == FPage) {
            FPage = nullptr;
            FGroupPosList.clear();
            // While the window is itself being destroyed its list boxes may already be gone, so
            // they are left alone.
            if (!IsDestroying()) {
                BandList->Items()->Clear();
                grouplist->Items()->Clear();
            }
        }
        if (AComponent == FDataControl)
            FDataControl = nullptr;
        if (AComponent == FDropping)
            FDropping = nullptr;
    }
    TForm::Notification(AComponent, Operation);
}

// Other units drive this window by sending it these messages. The handled ones end here, and
// everything else goes on to the form.
void TVekPageManager::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case UM_UPDATEFORM:
        UpdateForm();
        return;
    case UM_SETDATALISTS:
        SetDataLists();
        return;
    case UM_SELECTGROUPPAGE:
        SelectGroupPage();
        return;
    case UM_DATACONTROL:
        DoDataControl();
        return;
    case UM_DATAUPDATEVARS:
        DataUpdateVars();
        return;
    case UM_VARCHANGED:
        VarChanged();
        return;
    case UM_RUNOVERREPORT:
        RunOverReport();
        return;
    case UM_RUNDIAGREPORT:
        RunDiagReport();
        return;
    default:
        TForm::Dispatch(Message);
    }
}

// --- Life of the form ----------------------------------------------------------------------------

void TVekPageManager::FormCreate(TObject*)
{
    FGroupPosList.clear();
    FDataControl = nullptr;
    InDataControl = false;
    InUpdateLists = false;
    InUpdateOutline = false;
}

void TVekPageManager::FormDestroy(TObject*)
{
    FGroupPosList.clear();
    // The member is cleared and the notification removed before Free, so that Notification is not
    // called back for a window that is already being given up.
    if (TCustomForm* centre = FDataControl) {
        FDataControl = nullptr;
        RemoveFreeNotification(centre);
        centre->Free();
    }
}

// Refills both lists each time the window is shown, which picks up changes made to the page while
// it was hidden.
void TVekPageManager::FormShow(TObject*) { UpdateLists(); }

void TVekPageManager::Button2Click(TObject*) { Close(); }

// --- Lists -----------------------------------------------------------------------------------------

void TVekPageManager::UpdateLists()
{
    // The flag ignores nested calls and also keeps BandListDrawItem from painting rows while the
    // lists are half filled. It must be reset on the failure path too, or the lists would never be
    // filled or painted again.
    if (InUpdateLists)
        return;
    InUpdateLists = true;
    try {
        grouplist->Items()->Clear();
        FGroupPosList.clear();
        // A page that is not a group page, or that has no group list, simply leaves the group list
        // empty.
        if (auto* page = dynamic_cast<TVekGrouppage*>(FPage); page && page->Groups())
            for (TVekGroup* group : *page->Groups()) {
                grouplist->Items()->AddObject(group->Name(), group);
                // FGroupPosList has the same order as the rows of grouplist. SelectedGroup and
                // GroupRowTexts use a row number as an index into it, so both must be changed
                // together.
                FGroupPosList.push_back(group);
            }
        SetCaption(u"Band Manager for " + (FPage ? FPage->Name() : String()));
        UpdateOutline();
    } catch (...) {
        InUpdateLists = false;
        throw;
    }
    InUpdateLists = false;
    // The repaint is asked for after the flag is cleared, because rows drawn while it was set were
    // skipped.
    BandList->Invalidate();
}

void TVekPageManager::UpdateOutline()
{
    // This has a guard of its own because it runs inside UpdateLists and also alone after band
    // commands. Rows follow the page's band order, so callers run OrderBands first.
    if (InUpdateOutline)
        return;
    InUpdateOutline = true;
    try {
        // Clearing the list also loses the selected row. Callers that want a selection set it
        // again afterwards, as SelectNewBand and RestoreAfterFailure do.
        BandList->Items()->Clear();
        if (FPage && FPage->Bands())
            for (TVekBand* band : *FPage->Bands())
                BandList->Items()->AddObject(band->BandName(), band);
    } catch (...) {
        InUpdateOutline = false;
        throw;
    }
    InUpdateOutline = false;
}

int TVekPageManager::GroupIndex() const { return grouplist->ItemIndex(); }

int TVekPageManager::BandIndex() const { return BandList->ItemIndex(); }

// Every band taken from a row comes through here. No page, no selection (-1), a row past the end
// and a pointer that the page no longer lists all give null.
TVekBand* TVekPageManager::ItemBand(int Index) const
{
    if (!FPage || Index < 0 || Index >= BandList->Count())
        return nullptr;
    // An item may still name a band that has gone since the list was filled.
    const void* item = BandList->Items()->Objects(Index);
    const std::vector<TVekBand*>* bands = FPage->Bands();
    return Contains(bands, item) ? static_cast<TVekBand*>(const_cast<void*>(item)) : nullptr;
}

// Rows that no longer resolve are left out, so a position in the result can differ from the row
// number. With rows A, a band that has gone, and C, band C is row 2 but index 1.
std::vector<TVekBand*> TVekPageManager::ListedBands() const
{
    std::vector<TVekBand*> bands;
    for (int i = 0; i < BandList->Count(); ++i)
        if (TVekBand* band = ItemBand(i))
            bands.push_back(band);
    return bands;
}

TVekBand* TVekPageManager::SelectedBand() const { return ItemBand(BandIndex()); }

// Applies the same test as ItemBand to groups: the remembered pointer is returned only while the
// page still lists it.
TVekGroup* TVekPageManager::SelectedGroup() const
{
    const int i = GroupIndex();
    if (!FPage || i < 0 || i >= static_cast<int>(FGroupPosList.size()))
        return nullptr;
    TVekGroup* group = FGroupPosList[static_cast<size_t>(i)];
    return Contains(FPage->Groups(), group) ? group : nullptr;
}

// Setting the index from code does not raise a click, so the handler is called by hand to select
// the band in the designer too. False means that no row shows Band, and the old selection stays.
bool TVekPageManager::SelectBand(TVekBand* Band)
{
    for (int i = 0; i < BandList->Count(); ++i)
        if (Band && ItemBand(i) == Band) {
            BandList->SetItemIndex(i);
            BandListClick(BandList);
            return true;
        }
    return false;
}

// Finds the group by address in FGroupPosList and uses its position as the row number, then runs
// the click handler for the same reason as SelectBand.
bool TVekPageManager::SelectGroup(TVekGroup* Group)
{
    auto it = std::find(FGroupPosList.begin(), FGroupPosList.end(), Group);
    if (!Group || it == FGroupPosList.end())
        return false;
    grouplist->SetItemIndex(static_cast<int>(it - FGroupPosList.begin()));
    grouplistClick(grouplist);
    return true;
}

// The message is posted, so this returns before the data window acts on it. Without a data window
// there is nothing to refresh.
void TVekPageManager::RefreshVars()
{
    if (FDataControl)
        PostMessage(FDataControl->Handle(), UM_REFRESHVARLISTS, 0, 0);
}

void TVekPageManager::DesignerModified()
{
    if (FPageDesigner)
        FPageDesigner->Modified();
}

// --- Messages ----------------------------------------------------------------------------------------

void TVekPageManager::UpdateForm()
{
    UpdateLists();
    RefreshVars();
}

void TVekPageManager::SetDataLists()
{
    if (!FPageDesigner || !FPage)
        return;
    // Names are collected first and resolved afterwards, so that the page's lists are not changed
    // while the designer is still enumerating.
    std::vector<String> names;
    FPageDesigner->GetComponentNames(TDataSource::StaticClass(), [&](const String& s) { names.push_back(s); });
    for (const String& name : names)
        AddDataLists(name);
}

// Adds one data source to the page unless the name does not resolve to one or it is already
// listed. It uses the designer and the page without a test; SetDataLists has checked both.
void TVekPageManager::AddDataLists(const String& S)
{
    auto* source = dynamic_cast<TDataSource*>(FPageDesigner->GetComponent(S));
    std::vector<TDataSource*>& list = FPage->FullDSList();
    if (!source || std::find(list.begin(), list.end(), source) != list.end())
        return;
    if (!KivIsAncestor(source) && FPageDesigner->IsComponentLinkable(source)) {
        // A data source of an ancestor form: the designed form has its own copy.
        TComponent* root = FPageDesigner->GetRoot();
        TComponent* owner = source->Owner();
        // The source is skipped when the designed form's class descends from the class of the form
        // that owns it. If the designed TForm2 derives from TForm1, a source owned by a TForm1 is
        // left out, while one owned by an unrelated class is added.
        if (root && owner && root->InheritsFrom(owner->ClassType()) && root->ClassType() != owner->ClassType())
            return;
    }
    // Name and source are added as a pair, so that the two lists grow in step.
    FPage->FullDSNames()->Add(S);
    list.push_back(source);
}

void TVekPageManager::SelectGroupPage() { ComponentSelect(FPageDesigner, FPage); }

// Makes the data window on first use and watches it, so that the pointer is cleared when it goes.
// The result is true only when a window exists and answers the message with a nonzero value.
bool TVekPageManager::DataControlUpdateVars()
{
    if (!FDataControl && VekCreateDataControl) {
        FDataControl = VekCreateDataControl(this);
        if (FDataControl)
            FreeNotification(FDataControl);
    }
    return FDataControl && SendMessage(FDataControl->Handle(), UM_DATAUPDATEVARS, 0, 0) != 0;
}

void TVekPageManager::DoDataControl()
{
    // DataUpdateVars tests the same flag, so neither message can start a second round while one is
    // being handled.
    if (InDataControl)
        return;
    InDataControl = true;
    try {
        // The page's variable list is brought up to date before the data window is asked to read
        // it.
        if (FPage)
            FPage->UpdateVarList();
        // The pointer is tested again because the window may have been freed, and the pointer
        // cleared, while it handled the message.
        if (DataControlUpdateVars() && FDataControl)
            FDataControl->Show();
    } catch (...) {
        InDataControl = false;
        throw;
    }
    InDataControl = false;
}

// Updates the data window as DoDataControl does, but neither shows it nor refreshes the page's
// variable list first. The window is still created if there is none yet.
void TVekPageManager::DataUpdateVars()
{
    if (InDataControl)
        return;
    InDataControl = true;
    try {
        DataControlUpdateVars();
    } catch (...) {
        InDataControl = false;
        throw;
    }
    InDataControl = false;
}

// Unlike RefreshVars this sends the message, so the data window has handled it by the time the
// call returns.
void TVekPageManager::VarChanged()
{
    if (FDataControl)
        SendMessage(FDataControl->Handle(), UM_VARCHANGED, 0, 0);
}

void TVekPageManager::RunOverReport()
{
    if (VekRunOverviewReport)
        VekRunOverviewReport(this);
}

void TVekPageManager::RunDiagReport()
{
    if (VekRunDiagnosticReport)
        VekRunDiagnosticReport(this);
}

// --- Group list ------------------------------------------------------------------------------------

void TVekPageManager::grouplistClick(TObject*)
{
    if (GroupIndex() != -1)
        if (TVekGroup* group = SelectedGroup())
            ComponentSelect(FPageDesigner, group);
}

// Works out the three texts of a row apart from the painting. With neither variable nor handler,
// both columns ask to be filled in, since a group needs one of them; with just one, the other
// reads "Not assigned." A variable named Region without a handler thus shows Region and "Not
// assigned." A row whose group has gone gives empty texts.
TVekPageManager::TGroupRowTexts TVekPageManager::GroupRowTexts(int Index) const
{
    TGroupRowTexts texts;
    if (Index < 0 || Index >= static_cast<int>(FGroupPosList.size()))
        return texts;
    TVekGroup* group = FGroupPosList[static_cast<size_t>(Index)];
    if (!FPage || !Contains(FPage->Groups(), group))
        return texts;
    texts.Name = group->Name();
    texts.Variable = group->Variable() ? group->Variable()->Name() : String();
    texts.Event = KivGetMethodValue(group, u"OnCheckBroken", FPageDesigner);
    if (texts.Variable.empty() && texts.Event.empty()) {
        texts.Variable = u"Fill in Variable";
        texts.Event = u"Fill in OnCheckBroken event.";
    } else if (texts.Variable.empty()) {
        texts.Variable = u"Not assigned.";
    } else if (texts.Event.empty()) {
        texts.Event = u"Not assigned.";
    }
    return texts;
}

// Splits the row into three columns by share of the width. For a list 430 wide and a row from 0 to
// 420, the name runs from 4 to 133, the variable takes 0.4 of the remaining 286 and runs from 134
// to 248, and the event gets 249 to 420.
void TVekPageManager::grouplistDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState)
{
    const TGroupRowTexts texts = GroupRowTexts(Index);
    TCanvas* canvas = grouplist->Canvas();
    TRect r = Rect;
    r.left += 4;
    TRect name = r;
    name.right = r.left + static_cast<int>(Round(0.3 * grouplist->Width()));
    TRect variable = r;
    variable.left = name.right + 1;
    variable.right = variable.left + static_cast<int>(Round(0.4 * (r.right - variable.left)));
    TRect event = r;
    event.left = variable.right + 1;
    // The captions are moved on every row painted, so they follow the columns when the window is
    // resized.
    GroupLabel->SetLeft(name.left);
    VariableLabel->SetLeft(variable.left);
    EventLabel->SetLeft(event.left);
    canvas->FillRect(r);
    canvas->TextRect(name, name.left + 2, r.top + 1, texts.Name);
    canvas->TextRect(variable, variable.left + 2, r.top + 1, texts.Variable);
    canvas->TextRect(event, event.left + 2, r.top + 1, texts.Event);
}

void TVekPageManager::GroupListPopupPopup(TObject*)
{
    const int i = GroupIndex();
    const int count = grouplist->Count();
    GroupAdd->SetEnabled(true);
    GroupDelete->SetEnabled(i != -1);
    // Moving needs a neighbour on that side. Of three groups, the first can only go down and the
    // last only up; without a selection, only Add is enabled.
    MoveUp->SetEnabled(i > 0 && count >= 2);
    MoveDown->SetEnabled(i != -1 && count >= 2 && i < count - 1);
}

void TVekPageManager::GroupAddClick(TObject*)
{
    if (!FPage)
        return;
    // The group is owned by the owner of the page, not by this window, so it belongs to the
    // designed form and outlives the band manager.
    auto* group = new TVekGroup(FPage->Owner());
    try {
        if (!VekAutoSetComponentName(group, u"Group", false))
            throw Exception(u"Could not name the new group.");
        group->SetParent(FPage);
        // The row goes in before the level is set, so the count already includes the new group: a
        // third group gets level 3.
        grouplist->Items()->AddObject(group->Name(), group);
        FGroupPosList.push_back(group);
        group->AddBands(FPage);
        // The new group is the innermost.
        group->SetLevel(grouplist->Count());
        FPage->OrderBands();
        FPage->ArrangeBands();
        UpdateOutline();
        grouplistClick(this);
        DesignerModified();
    } catch (...) {
        // The lists forget the group before it goes, so that no row names a
        // freed group; then the page is ordered and listed as it was.
        const int row = grouplist->Items()->IndexOfObject(group);
        // A failure while naming comes before the row exists, so there may be none to remove. The
        // erase below likewise does nothing when the entry is missing.
        if (row >= 0)
            grouplist->Items()->Delete(row);
        std::erase(FGroupPosList, group);
        group->SafeDelete();
        Quietly([&] { FPage->OrderBands(); });
        Quietly([&] { FPage->ArrangeBands(); });
        Quietly([&] { UpdateOutline(); });
        throw;
    }
}

void TVekPageManager::GroupDeleteClick(TObject*)
{
    TVekGroup* group = SelectedGroup();
    if (!group)
        return;
    // The designer is moved to the page first, so that it does not keep the group selected while
    // it is being freed.
    ComponentSelect(FPageDesigner, FPage);
    // An inherited group is refused before anything on the page has been changed.
    if (KivIsAncestor(group))
        throw Exception(String(SCantDeleteAncestor));
    // Bands attached to the header or footer go first, while those two still exist to find them
    // by. Either may be null.
    for (TVekBand* band : {group->Header(), group->Footer()})
        if (band) {
            DeleteSubBandsOf(band);
            DeleteSubDataBandsOf(band);
        }
    group->SetParent(nullptr);
    const int row = grouplist->Items()->IndexOfObject(group);
    if (row >= 0)
        grouplist->Items()->Delete(row);
    std::erase(FGroupPosList, group);
    group->SafeDelete();
    // The remaining groups are numbered from 1 in list order, which closes the gap: deleting the
    // second of three leaves levels 1 and 2.
    int level = 1;
    for (TVekGroup* rest : FGroupPosList)
        rest->SetLevel(level++);
    FPage->ArrangeBands();
    FPage->OrderBands();
    DesignerModified();
    UpdateOutline();
    grouplistClick(this);
}

// Moves the selected group one place, up for a step of -2 and down for 2. With A, B and C at
// levels 0, 1 and 2, moving C up gives it level 0; it ties with A, stays behind it and lands
// before B. A step of one would only tie C with B and leave the order as it was.
void TVekPageManager::MoveGroup(int Step)
{
    TVekGroup* group = SelectedGroup();
    if (!group)
        return;
    // The page numbers the groups 0, 1, 2 ... again and keeps the list order
    // among equal levels: a step of two passes exactly one neighbour.
    group->SetLevel(group->Level() + Step);
    FPage->OrderBands();
    FPage->ArrangeBands();
    UpdateLists();
    DesignerModified();
}

void TVekPageManager::MoveUpClick(TObject*) { MoveGroup(-2); }

void TVekPageManager::MoveDownClick(TObject*) { MoveGroup(2); }

// --- Band list -------------------------------------------------------------------------------------

bool TVekPageManager::IsSameLevel(TDataSource* DataSource, TVekBand* Band) const
{
    return VekIsSameLevel(FPage, DataSource, Band);
}

// Hovering and dropping both ask here, so a drop is carried out under the same rule that the
// cursor showed.
bool TVekPageManager::ValidMove(TVekBand* Band, TVekBand* Target) const { return VekValidMove(FPage, Band, Target); }

void TVekPageManager::BandListClick(TObject*)
{
    if (TVekBand* band = SelectedBand())
        ComponentSelect(FPageDesigner, band);
    // Clearing the group selection leaves one selected row across both lists, matching the single
    // component selected in the designer.
    grouplist->SetItemIndex(-1);
}

// Builds a fresh tree for each row painted, so no layout is kept that a change to the page could
// make stale. The row's band is looked up in the tree by address, because the tree leaves out rows
// that no longer resolve.
void TVekPageManager::BandListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State)
{
    if (InUpdateLists)
        return;
    TVekBand* band = ItemBand(Index);
    if (!band)
        return;
    TVekBandTree tree(FPage, ListedBands());
    const TVekBandPainted painted =
        tree.Paint(BandList->Canvas(), tree.IndexOf(band), Rect, State.Contains(odSelected));
    // The caption is marked once, however often such a row is painted; the
    // next UpdateLists takes the mark off again.
    if (painted.Mismatch && !Caption().starts_with(kMarkModified))
        SetCaption(String(kMarkModified) + Caption());
    // A negative value means that painting gave no column position, and the caption stays where it
    // is.
    if (painted.ColumnLeft >= 0)
        dslabel->SetLeft(painted.ColumnLeft);
}

// Accepts only drags that start and end in the band list; the dragged band is the selected one.
// Away from the rows the drag stays accepted, and BandListDragDrop then finds no target and
// changes nothing.
void TVekPageManager::BandListDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState, bool& Accept)
{
    Accept = Source == static_cast<TObject*>(BandList) && Sender == static_cast<TObject*>(BandList);
    if (!Accept)
        return;
    TVekBand* band = SelectedBand();
    const int row = BandList->ItemAtPos(TPoint{X, Y}, true);
    if (band && row >= 0)
        Accept = ValidMove(band, ItemBand(row));
}

void TVekPageManager::BandListDragDrop(TObject*, TObject*, int X, int Y)
{
    TVekBand* band = SelectedBand();
    TVekBand* target = ItemBand(BandList->ItemAtPos(TPoint{X, Y}, true));
    // The move is tested again because the drop has its own coordinates and need not follow an
    // accepted hover at the same place.
    if (!band || !target || !ValidMove(band, target))
        return;
    VekAttachBand(band, target);
    FPage->OrderBands();
    FPage->ArrangeBands();
    UpdateLists();
    DesignerModified();
}

// Carries out a drag from code through the same two handlers as the mouse, so it obeys the same
// rules. The result is true when the drop handler was reached. Band stays selected when a later
// step refuses the move.
bool TVekPageManager::DragBandOnto(TVekBand* Band, TVekBand* Target)
{
    if (!SelectBand(Band))
        return false;
    int row = -1;
    for (int i = 0; i < BandList->Count(); ++i)
        if (Target && ItemBand(i) == Target)
            row = i;
    if (row < 0)
        return false;
    auto pointOf = [&] {
        const TRect r = BandList->ItemRect(row);
        // The middle of the row is used, away from its edges: a row from (0, 28) to (400, 42)
        // gives the point (200, 35).
        return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    TPoint at = pointOf();
    // A target scrolled out of view is not found at its point, so it is made the top row and the
    // point is worked out again.
    if (BandList->ItemAtPos(at, true) != row) {
        BandList->SetTopIndex(row);
        at = pointOf();
    }
    bool accept = false;
    BandListDragOver(BandList, BandList, at.x, at.y, dsDragMove, accept);
    if (!accept || BandList->ItemAtPos(at, true) != row)
        return false;
    BandListDragDrop(BandList, BandList, at.x, at.y);
    return true;
}

void TVekPageManager::MoveUp1Click(TObject* Sender)
{
    TVekBand* band = SelectedBand();
    if (!band)
        return;
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    // A sender that is not a menu item counts as a move up.
    const bool down = item && item->Tag() == 1;
    // When the band has nowhere to go, the page is not laid out again and the designer is not told
    // of a change.
    if (!VekMoveBand(band, down, ListedBands()))
        return;
    FPage->OrderBands();
    FPage->ArrangeBands();
    UpdateLists();
    DesignerModified();
}

// Enables the items that suit the selected band and rebuilds the data source submenu. Casting null
// gives null, so without a selection every kind test is false and just the overlay items stay
// enabled.
void TVekPageManager::BandListPopupPopup(TObject*)
{
    TVekBand* band = SelectedBand();
    const bool isSub = dynamic_cast<TVekSubBand*>(band) != nullptr;
    const bool isSubData = dynamic_cast<TVekSubDataBand*>(band) != nullptr;
    const bool isHeadFoot = dynamic_cast<TVekDataHeadBand*>(band) != nullptr;
    const bool isOverlay = dynamic_cast<TVekOverlayBand*>(band) != nullptr;
    const bool isMain = IsExactBand(band);
    TVekBand* pageFoot = FPage ? FPage->PageFoot() : nullptr;

    bool hasHead = false;
    bool hasFoot = false;
    // A data band can be given one header and one footer through this menu, so the existing ones
    // are looked up to disable the matching item.
    if (isSubData && FPage->DataHFBands())
        for (TVekBand* hf : *FPage->DataHFBands())
            if (hf->Band() == band) {
                if (dynamic_cast<TVekDataFootBand*>(hf))
                    hasFoot = true;
                else
                    hasHead = true;
            }

    MoveUp1->SetEnabled(isSub || isSubData || isOverlay);
    MoveDown1->SetEnabled(MoveUp1->Enabled());
    AddSubBand1->SetEnabled(isSubData || isHeadFoot || isMain);
    Above1->SetEnabled(AddSubBand1->Enabled());
    Below1->SetEnabled(AddSubBand1->Enabled());
    // Data bands can be added to any of these kinds except the page footer and the sub bands
    // attached directly to it.
    AddDataBand1->SetEnabled((isSub && band->Band() != pageFoot) || isSubData || isHeadFoot ||
                             (isMain && band != pageFoot));
    AddHeadFoot1->SetEnabled(isSubData);
    DataHeader1->SetEnabled(isSubData && !hasHead);
    DataFooter1->SetEnabled(isSubData && !hasFoot);
    AddOverlay1->SetEnabled(true);
    PrintFirst1->SetEnabled(true);
    PrintLast1->SetEnabled(true);
    Delete1->SetEnabled(isSub || isSubData || isHeadFoot || isOverlay);

    // The data-source items are made anew at each pop-up; they belong to
    // this window, never to the designed form.
    AddDataBand1->Clear();
    // Past this point a band is selected, which implies a page, so FPage is used below without a
    // test.
    if (!AddDataBand1->Enabled())
        return;
    TMenuItem* none = new TMenuItem(this);
    none->SetCaption(u"No DataSource");
    none->SetTag(0);
    none->OnClick = [this](TObject* s) { subdataaddClick(s); };
    AddDataBand1->Add(none);
    if (!FPage->DataSourceList())
        return;
    // Tag 0 means no data source, and the others count from 1 in the order of the page's list.
    // subdataaddClick takes one off again: the third source has tag 3 and index 2.
    int tag = 1;
    for (TVekDSGuide* guide : *FPage->DataSourceList()) {
        auto* item = new TMenuItem(this);
        item->SetCaption(guide->DataSource() ? guide->DataSource()->Name() : String());
        item->SetTag(tag++);
        item->OnClick = [this](TObject* s) { subdataaddClick(s); };
        AddDataBand1->Add(item);
    }
}

// --- Band commands ---------------------------------------------------------------------------------

namespace {

// What a band command made, so that a failure can take it back and leave
// the page as it was: the new level freed, the band deleted past its guard
// (while designing a band on a page refuses a plain free), a guide given its
// old level again.
struct TNewBand {
    // Each member stays null until its object exists, and Undo skips the null ones, so it fits a
    // command that failed at any step.
    TVekBand* Band = nullptr;
    TVekLevel* Level = nullptr;
    TVekDSGuide* Guide = nullptr;
    TVekLevel* GuideLevel = nullptr;

    void Undo()
    {
        // The guide gets its old level back before the new level is freed, so that it is not left
        // pointing at a freed object.
        if (Guide)
            Quietly([&] { Guide->SetUpdateLevel(GuideLevel); });
        if (Level)
            Quietly([&] {
                Level->SetParent(nullptr);
                Level->Free();
            });
        if (Band)
            Band->SafeDelete();
    }
};

}  // namespace

// Makes a level on the page, named after the band with "Level" added, so the band must already
// have its name. On failure it frees the level itself, because the caller has not yet recorded it
// for Undo.
TVekLevel* TVekPageManager::NewLevel(TVekBand* Band, bool IsHeader, const String& NamingError)
{
    auto* level = new TVekLevel(FPage->Owner());
    try {
        level->SetParent(FPage);
        if (!VekAutoSetComponentName(level, Band->Name() + u"Level", false))
            throw Exception(NamingError);
        level->SetIsHeader(IsHeader);
    } catch (...) {
        Quietly([&] { level->SetParent(nullptr); });
        level->Free();
        throw;
    }
    return level;
}

// Finds the row by band, so the list must have been refilled since the band was made. The click
// handler then selects the band in the designer.
void TVekPageManager::SelectNewBand(TVekBand* Band)
{
    for (int i = 0; i < BandList->Count(); ++i)
        if (ItemBand(i) == Band)
            BandList->SetItemIndex(i);
    BandListClick(BandList);
}

// The shared last step of the four commands that add a band. Ordering comes before listing, and
// listing before selecting, because the row exists only once the list is refilled. It runs inside
// the command body, so a failure here takes the new band back as well.
void TVekPageManager::BandAdded(TVekBand* Band)
{
    FPage->OrderBands();
    FPage->ArrangeBands();
    UpdateOutline();
    SelectNewBand(Band);
    DesignerModified();
}

// Runs after Undo, so the page is ordered and listed without the failed band. Refilling loses the
// selection, which is why the earlier band is looked up and selected again.
void TVekPageManager::RestoreAfterFailure(TVekBand* SelectedBefore)
{
    Quietly([&] { FPage->OrderBands(); });
    Quietly([&] { FPage->ArrangeBands(); });
    Quietly([&] { UpdateOutline(); });
    for (int i = 0; i < BandList->Count(); ++i)
        if (SelectedBefore && ItemBand(i) == SelectedBefore)
            BandList->SetItemIndex(i);
}

namespace {

// Runs a band command: on any failure what it made is taken back, the page
// is ordered, laid out and listed again with the row that was selected, and
// the failure is passed on.
template <typename Body, typename Restore>
void RunBandCommand(TNewBand& made, Body body, Restore restore)
{
    // The body fills made as it goes, and made is passed by reference, so Undo sees exactly what
    // existed when the failure came.
    try {
        body();
    } catch (...) {
        made.Undo();
        restore();
        throw;
    }
}

}  // namespace

// Adds a sub band above or below the selected band, depending on which menu item was clicked.
void TVekPageManager::addbandClick(TObject* Sender)
{
    TVekBand* selected = SelectedBand();
    if (!selected)
        return;
    TVekBand* selectedBefore = SelectedBand();
    // No level is recorded here: the sub band uses that of the selected band, and Undo must not
    // free a level it did not make.
    TNewBand made;
    auto* band = new TVekSubBand(FPage->Owner());
    made.Band = band;
    RunBandCommand(made, [&] {
        band->SetAbove(Sender == static_cast<TObject*>(Above1));
        band->SetParent(FPage);
        if (!VekAutoSetComponentName(band, selected->Name() + u"Sub", false))
            throw Exception(String(kCouldNotCreateBand));
        band->SetBandName(band->Name());
        band->SetBand(selected);
        band->SetBounds(band->Left(), 0, kNewBandWidth, kNewBandHeight);
        // Sub bands print with their main band's values.
        band->SetUpdatelevel(selected->Updatelevel());
        band->SetOrderDirect(kNewBandOrder);
        BandAdded(band);
    }, [&] { RestoreAfterFailure(selectedBefore); });
}

// Adds a data band to the selected band. The tag of the clicked item chooses the data source, and
// a sender that is not a menu item counts as none.
void TVekPageManager::subdataaddClick(TObject* Sender)
{
    TVekBand* selected = SelectedBand();
    if (!selected)
        return;
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    const intptr_t tag = item ? item->Tag() : 0;
    TVekBand* selectedBefore = SelectedBand();
    TNewBand made;
    auto* band = new TVekSubDataBand(FPage->Owner());
    made.Band = band;
    RunBandCommand(made, [&] {
        band->SetParent(FPage);
        if (!VekAutoSetComponentName(band, u"Data", false))
            throw Exception(String(kCouldNotCreateBand));
        band->SetBandName(band->Name());
        band->SetBand(selected);
        band->SetBounds(band->Left(), 0, kNewBandWidth, kNewBandHeight);
        // The level is made after the band has been named, since it takes its name from the band,
        // and is recorded at once for Undo.
        made.Level = NewLevel(band, false, String(kCouldNotCreateBand));
        band->SetUpdatelevel(made.Level);
        band->SetOrderDirect(kNewBandOrder);
        const std::vector<TVekDSGuide*>* guides = FPage->DataSourceList();
        // The tag is checked against the list as it is now, which may be shorter than when the
        // menu was built. Out of range, the band is made without a data source.
        if (tag > 0 && guides && tag <= static_cast<intptr_t>(guides->size())) {
            TVekDSGuide* guide = (*guides)[static_cast<size_t>(tag - 1)];
            // The guide and its old level are noted before the change, so that a later failure can
            // restore them.
            made.Guide = guide;
            made.GuideLevel = guide->UpdateLevel();
            guide->SetUpdateLevel(made.Level);
            band->SetDataSource(guide->DataSource());
        }
        BandAdded(band);
    }, [&] { RestoreAfterFailure(selectedBefore); });
}

void TVekPageManager::addheadfootbandClick(TObject* Sender)
{
    TVekBand* selected = SelectedBand();
    if (!selected)
        return;
    // This one flag decides the class of the band, the ending of its name and whether its level is
    // a header level.
    const bool header = Sender == static_cast<TObject*>(DataHeader1);
    TVekBand* selectedBefore = SelectedBand();
    TNewBand made;
    TVekBand* band = header ? new TVekDataHeadBand(FPage->Owner()) : new TVekDataFootBand(FPage->Owner());
    made.Band = band;
    RunBandCommand(made, [&] {
        band->SetParent(FPage);
        if (!VekAutoSetComponentName(band, selected->Name() + (header ? u"Header" : u"Footer"), false))
            throw Exception(String(kInvalidBandName));
        band->SetBandName(band->Name());
        band->SetBand(selected);
        band->SetBounds(band->Left(), 0, kNewBandWidth, kNewBandHeight);
        made.Level = NewLevel(band, header, String(kInvalidBandName));
        band->SetUpdatelevel(made.Level);
        BandAdded(band);
    }, [&] { RestoreAfterFailure(selectedBefore); });
}

// An overlay is not attached to another band, so this command needs a page but no selection. The
// selected band is kept only so that it can be selected again after a failure.
void TVekPageManager::AddOverLayClick(TObject* Sender)
{
    if (!FPage)
        return;
    TVekBand* selectedBefore = SelectedBand();
    TNewBand made;
    auto* band = new TVekOverlayBand(FPage->Owner());
    made.Band = band;
    RunBandCommand(made, [&] {
        band->SetFirst(Sender == static_cast<TObject*>(PrintFirst1));
        band->SetParent(FPage);
        if (!VekAutoSetComponentName(band, u"OverlayBand", false))
            throw Exception(String(kCouldNotCreateBand));
        band->SetBandName(band->Name());
        band->SetHeight(kNewBandHeight);
        made.Level = NewLevel(band, false, String(kCouldNotCreateBand));
        band->SetUpdatelevel(made.Level);
        band->SetOrderDirect(kNewBandOrder);
        BandAdded(band);
    }, [&] { RestoreAfterFailure(selectedBefore); });
}

// --- Deleting bands --------------------------------------------------------------------------------

void TVekPageManager::btnDeleteClick(TObject*)
{
    TVekBand* band = SelectedBand();
    if (!band)
        return;
    if (KivIsAncestor(band))
        throw Exception(String(SCantDeleteAncestor));
    const bool subData = dynamic_cast<TVekSubDataBand*>(band) != nullptr;
    const bool sub = dynamic_cast<TVekSubBand*>(band) != nullptr;
    const bool headFoot = dynamic_cast<TVekDataHeadBand*>(band) != nullptr;
    const bool overlay = dynamic_cast<TVekOverlayBand*>(band) != nullptr;
    // Main bands are never deleted here.
    if (!subData && !sub && !headFoot && !overlay)
        return;
    // Labels and directly attached bands both count as content that would be lost. An empty band
    // is deleted without a question.
    bool hasChildren = band->Labels() && !band->Labels()->empty();
    for (TVekBand* listed : ListedBands())
        if (listed->Band() == band)
            hasChildren = true;
    // Any answer but Yes, closing the box included, leaves the page untouched.
    if (hasChildren &&
        Application()->MessageBox(String(kConfirmDeleteText), String(kConfirmDeleteCaption), MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
        return;
    if (subData)
        SubdataDelete(band);
    else if (sub)
        SubbandDelete(band);
    else if (headFoot)
        DataHFDelete(band);
    else
        OverlayDelete(band);
}

// Takes the level off the page before freeing it. Meant for bands that have a level of their own;
// a band without one is left as it is.
void TVekPageManager::FreeLevelOf(TVekBand* bd)
{
    if (TVekLevel* level = bd->Updatelevel()) {
        level->SetParent(nullptr);
        level->Free();
    }
}

// Removes one band and raises when it will not go. Attached bands are dropped before the band that
// holds them, so calls do not nest and the single FDropping pointer is enough.
void TVekPageManager::DropBand(TVekBand* bd)
{
    const String name = bd->Name();
    // Watched while it goes: SafeDelete swallows a refusal, and a band that
    // stays would be found again by the walk that is deleting it.
    FDropping = bd;
    FreeNotification(bd);
    try {
        bd->SetParent(nullptr);
        bd->SafeDelete();
    } catch (...) {
        // A pointer still set means that the band is alive and can be touched. Once it has been
        // freed, Notification has cleared the pointer and bd must not be used.
        if (FDropping)
            RemoveFreeNotification(bd);
        FDropping = nullptr;
        throw;
    }
    if (FDropping) {
        RemoveFreeNotification(bd);
        FDropping = nullptr;
        throw Exception(u"The band " + name + u" could not be deleted.");
    }
}

// The common end of every band deletion, whether it succeeded or stopped halfway.
void TVekPageManager::FinishDelete()
{
    DesignerModified();
    FPage->OrderBands();
    FPage->ArrangeBands();
    UpdateOutline();
}

// Runs one removal for the chosen band and then refreshes the page once, however many attached
// bands went with it. The page is selected first, so that the designer lets go of the band.
void TVekPageManager::DeleteSelected(TVekBand* bd, void (TVekPageManager::*Steps)(TVekBand*))
{
    ComponentSelect(FPageDesigner, FPage);
    try {
        (this->*Steps)(bd);
    } catch (...) {
        // What did go is still shown and told as gone.
        Quietly([&] { FinishDelete(); });
        throw;
    }
    FinishDelete();
}

// This and the next three methods are the outer step for the chosen band. The Remove methods call
// each other directly for attached bands and so skip the refresh in between.
void TVekPageManager::SubdataDelete(TVekBand* bd)
{
    DeleteSelected(bd, &TVekPageManager::RemoveSubDataBand);
}

void TVekPageManager::SubbandDelete(TVekBand* bd) { DeleteSelected(bd, &TVekPageManager::RemoveSubBand); }

void TVekPageManager::DataHFDelete(TVekBand* bd) { DeleteSelected(bd, &TVekPageManager::RemoveHFBand); }

void TVekPageManager::OverlayDelete(TVekBand* bd) { DeleteSelected(bd, &TVekPageManager::RemoveOverlay); }

// Data bands attached to the sub band go first, with everything attached to them.
void TVekPageManager::RemoveSubBand(TVekBand* bd)
{
    // Its level is its main band's and stays.
    DeleteSubDataBandsOf(bd);
    DropBand(bd);
}

// Removes a data band from the leaves up. A data band with a sub band and a header loses its
// level, then the sub band, then the header, and goes last itself, so no attached band outlives
// the band it refers to.
void TVekPageManager::RemoveSubDataBand(TVekBand* bd)
{
    FreeLevelOf(bd);
    DeleteSubBandsOf(bd);
    DeleteSubDataBandsOf(bd);
    DeleteHFBandsOf(bd);
    DropBand(bd);
}

// Works like RemoveSubDataBand, but without looking for headers and footers of its own.
void TVekPageManager::RemoveHFBand(TVekBand* bd)
{
    FreeLevelOf(bd);
    DeleteSubBandsOf(bd);
    DeleteSubDataBandsOf(bd);
    DropBand(bd);
}

// Overlays are not attached to anything and are removed without a walk for attached bands.
void TVekPageManager::RemoveOverlay(TVekBand* bd)
{
    FreeLevelOf(bd);
    DropBand(bd);
}

// List chooses which of the page's lists to search, and Remove how a band found there is taken
// away. Remove may itself come back here for deeper bands, so neither the iterator nor the list
// pointer is used after it returns.
void TVekPageManager::DeleteAttached(const std::vector<TVekBand*>* (TVekPage::*List)() const, TVekBand* bd,
                                     void (TVekPageManager::*Remove)(TVekBand*))
{
    if (!FPage || !bd)
        return;
    // Each walk starts again from the top, since deleting one band changes
    // the list. A band that will not go stops the walks (DropBand raises).
    for (;;) {
        const std::vector<TVekBand*>* list = (FPage->*List)();
        if (!list)
            return;
        auto it = std::find_if(list->begin(), list->end(), [bd](TVekBand* b) { return b->Band() == bd; });
        if (it == list->end())
            return;
        (this->*Remove)(*it);
    }
}

// Also used for the header and footer of a group that is being deleted.
void TVekPageManager::DeleteSubBandsOf(TVekBand* bd)
{
    DeleteAttached(&TVekPage::SubBands, bd, &TVekPageManager::RemoveSubBand);
}

void TVekPageManager::DeleteSubDataBandsOf(TVekBand* bd)
{
    DeleteAttached(&TVekPage::SubDataBands, bd, &TVekPageManager::RemoveSubDataBand);
}

// Called for data bands, the kind to which the menu lets a header or footer be added.
void TVekPageManager::DeleteHFBandsOf(TVekBand* bd)
{
    DeleteAttached(&TVekPage::DataHFBands, bd, &TVekPageManager::RemoveHFBand);
}
