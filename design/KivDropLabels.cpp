// The label-dropping tool's window: its controls, the variable list and its
// categories, the order in which variables were selected, the drop entry
// point, undo and the column buttons. Label making is in KivDropMake.cpp,
// the arrangements in KivDropArrange.cpp.
#include "design/KivDropLabels.h"

#include <algorithm>

#include "design/PAGEMAN.h"
#include "output/KivFormParts.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/db/DataSource.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekDSource.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

// Builds and runs the window from which report variables are dropped as labels onto a band. The
// category box decides what the variable list holds, and each click on that list updates a
// separate record of the order of selection. A drop turns that record into labels by creating,
// arranging and selecting them in turn. What it made, and the heights of the bands it touched,
// stay in members so that one undo can take it back. Those members are plain pointers, so the
// components behind them are watched and Notification clears the references when one is freed.
TClass TKivDropLabels::StaticClass() { return DefineClass<TKivDropLabels, TForm>(u"TKivDropLabels"); }

TKivDropLabels* KivShowDropLabels(TKivDropLabels* DropForm, TVekPage* Page)
{
    if (!DropForm) {
        DropForm = new TKivDropLabels(Application());
        DropForm->SetPage(Page);
    }
    // Refilled at each call, so bands and variables added since the window was last shown can be
    // chosen.
    DropForm->FillComboBoxes();
    DropForm->Show();
    return DropForm;
}

namespace {

TSpeedButton* ToolButton(TComponent* Owner, TWinControl* Parent, const char16_t* Name, int Left, int Width,
                         const char16_t* Caption, const char16_t* Hint)
{
    auto* button = KivPlace<TSpeedButton>(Owner, Parent, Name, Left, 2, Width, 25);
    button->SetCaption(Caption);
    button->SetHint(Hint);
    return button;
}

TPanel* ToolPart(TComponent* Owner, TWinControl* Parent, const char16_t* Name, int Left, int Width)
{
    auto* panel = KivPlace<TPanel>(Owner, Parent, Name, Left, 2, Width, 29);
    panel->SetCaption(String());
    return panel;
}

}  // namespace

TKivDropLabels::TKivDropLabels(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption(u"DIZU Diraz Ezedodo");
    SetBorderIcons({biSystemMenu});
    Font()->SetName(u"MS Sans Serif");
    Font()->SetHeight(-11);
    SetShowHint(true);
    SetClientHeight(160);

    ToolPanel = KivPlace<TPanel>(this, this, u"ToolPanel", 0, 0, 450, 35);
    ToolPanel->SetAlign(alTop);
    ToolPanel->SetBorderStyle(bsSingle);
    ToolPanel->SetCaption(String());

    Panel2 = ToolPart(this, ToolPanel, u"Panel2", 3, 195);
    sbHoriz = ToolButton(this, Panel2, u"sbHoriz", 2, 25, u"Row", u"Horizontal Layout");
    // Buttons that share a nonzero group index release one another, so the three layouts exclude
    // each other. DropLabels reads only the two horizontal buttons; with neither down the drop
    // becomes a column.
    sbHoriz->SetGroupIndex(1);
    sbHoriz->SetDown(true);
    sbHorizdiv = ToolButton(this, Panel2, u"sbHorizdiv", 27, 25, u"Div", u"Horizontal Layout with dividers");
    sbHorizdiv->SetGroupIndex(1);
    sbVert = ToolButton(this, Panel2, u"sbVert", 52, 25, u"Col", u"Vertical Layout");
    sbVert->SetGroupIndex(1);
    VariableSelection = KivPlace<TComboBox>(this, Panel2, u"VariableSelection", 81, 4, 110, 21);
    VariableSelection->SetStyle(csDropDownList);
    VariableSelection->SetHint(u"Select Variables here");

    Panel1 = ToolPart(this, ToolPanel, u"Panel1", 201, 173);
    sbTop = ToolButton(this, Panel1, u"sbTop", 2, 25, u"Top", u"Text Label above VarLabel");
    // A second group, so the place of the text label is chosen independently of the layout.
    sbTop->SetGroupIndex(2);
    sbTop->SetDown(true);
    sbLeft = ToolButton(this, Panel1, u"sbLeft", 27, 25, u"Left", u"Text Label To Left of VarLabel");
    sbLeft->SetGroupIndex(2);
    TextBand = KivPlace<TComboBox>(this, Panel1, u"TextBand", 56, 4, 112, 21);
    TextBand->SetStyle(csDropDownList);
    TextBand->SetHint(u"Text Field Destination");

    UndoPanel = ToolPart(this, ToolPanel, u"UndoPanel", 377, 70);
    SpeedButton1 = ToolButton(this, UndoPanel, u"SpeedButton1", 1, 28, u"Undo", u"Undo last label drop");
    SpeedButton2 = ToolButton(this, UndoPanel, u"SpeedButton2", 29, 19, u"+", u"Increase the number of columns");
    SpeedButton3 = ToolButton(this, UndoPanel, u"SpeedButton3", 48, 19, u"-", u"Decrease the number of columns");

    KivVariableList = KivPlace<TListBox>(this, this, u"KivVariableList", 0, 35, 450, 125);
    KivVariableList->SetAlign(alClient);
    KivVariableList->SetColumns(3);
    KivVariableList->SetItemHeight(13);
    KivVariableList->SetIntegralHeight(true);
    KivVariableList->SetMultiSelect(true);
    KivVariableList->SetDragMode(dmAutomatic);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    VariableSelection->OnChange = [this](TObject* s) { VariableSelectionChange(s); };
    KivVariableList->OnClick = [this](TObject* s) { KivVariableListClick(s); };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    // Runs FormCreate, which reads UndoPanel and KivVariableList, so it has to come after the
    // controls are built and OnCreate is set.
    DoCreate();
    SetVisible(true);
}

TKivDropLabels::~TKivDropLabels() = default;

void TKivDropLabels::FormCreate(TObject*)
{
    FPage = nullptr;
    SList = KivVariableList;
    FSelectedList = std::make_unique<TStringList>();
    // The last panel's right edge plus the 3 pixels left between panels: 377 + 70 + 3 = 450, the
    // width the tool panel and the list were placed with.
    SetClientWidth(UndoPanel->Left() + UndoPanel->Width() + 3);
    SetTop(0);
    // Centred using the outer width, so the client width must be set first. On a screen 1920 wide,
    // a window 456 wide goes to (1920 - 456) / 2 = 732.
    SetLeft((Screen()->Width() - Width()) / 2);
}

void TKivDropLabels::FormDestroy(TObject*)
{
    // The lists only forget their entries here. The labels and dividers belong to the developer's
    // form and outlive the tool.
    TextLabelList.clear();
    VarLabelList.clear();
    TextDivList.clear();
    VarDivList.clear();
    FBandHeights.clear();
}

void TKivDropLabels::SetPage(TVekPage* Value)
{
    if (FPage == Value)
        return;
    FPage = Value;
    // The page can be freed while the window is open; the notice then resets FPage instead of
    // leaving it dangling.
    Watch(FPage);
}

void TKivDropLabels::Watch(TComponent* Component)
{
    // Null is accepted, so callers can pass an optional reference such as the text band unchecked.
    if (Component)
        Component->FreeNotification(this);
}

void TKivDropLabels::Notification(TComponent* AComponent, TOperation Operation)
{
    TForm::Notification(AComponent, Operation);
    // While the window itself is being destroyed its members may be partly gone, so they are left
    // alone.
    if (Operation != opRemove || IsDestroying())
        return;
    // Only addresses are compared from here on: the component is on its way out and nothing of it
    // should be read.
    std::erase_if(TextLabelList, [AComponent](TComponent* label) { return label == AComponent; });
    std::erase_if(VarLabelList, [AComponent](TComponent* label) { return label == AComponent; });
    std::erase_if(TextDivList, [AComponent](TComponent* divider) { return divider == AComponent; });
    std::erase_if(VarDivList, [AComponent](TComponent* divider) { return divider == AComponent; });
    // Without this, undo would ask a freed band for its height.
    std::erase_if(FBandHeights, [AComponent](const TBandHeight& entry) { return entry.Band == AComponent; });
    if (AComponent == TextLabelBand)
        TextLabelBand = nullptr;
    if (AComponent == VarLabelBand)
        VarLabelBand = nullptr;
    if (AComponent == FPage) {
        FPage = nullptr;
        // The designer was found through the page, so it is dropped together with it; the next
        // drop looks it up again.
        PageDesigner = nullptr;
    }
    if (AComponent == KivVariableList) {
        KivVariableList = nullptr;
        SList = nullptr;
    } else if (KivVariableList) {
        // A freed variable's entry stays in the list but stands for nothing.
        TStrings* items = KivVariableList->Items();
        // CreateLabels skips entries whose object is null. Removing the entry instead would shift
        // the later indexes, which the selection order is recorded by.
        for (int i = 0; i < items->Count(); ++i)
            if (items->Objects(i) == static_cast<void*>(AComponent))
                items->SetObjects(i, nullptr);
    }
}

// --- The two boxes and the variable list ------------------------------------------------------

void TKivDropLabels::FillComboBoxes()
{
    // Read before Clear, which loses the choice. The choice is carried over by position, not by
    // name.
    const int category = VariableSelection->ItemIndex();
    TStrings* categories = VariableSelection->Items();
    categories->Clear();
    // The order fixes the numbers FillVariableList switches on, 0 for All to 4 for Manual DB. Data
    // sources follow from 5, so a new fixed category changes both places.
    for (const char16_t* name : {u"All", u"Expression", u"Total", u"System", u"Manual DB"})
        categories->Add(name);
    if (FPage && FPage->DataSourceList()) {
        const std::vector<TDataSource*>& sources = FPage->FullDSList();
        for (TVekDSGuide* guide : *FPage->DataSourceList()) {
            // Names and sources are parallel lists: the position of a guide's source gives its
            // name. A source not found there, or without a name, gets no category.
            auto at = std::find(sources.begin(), sources.end(), guide->DataSource());
            const int index = static_cast<int>(at - sources.begin());
            if (at != sources.end() && index < FPage->FullDSNames()->Count())
                categories->Add(FPage->FullDSNames()->Strings(index));
        }
    }
    VariableSelection->SetItemIndex(category >= 0 && category < categories->Count() ? category : 0);
    // The list depends on the category just settled, so it is filled only now.
    FillVariableList();

    const int textBand = TextBand->ItemIndex();
    TStrings* bands = TextBand->Items();
    bands->Clear();
    // Entry 0 stands for no text label; GetTextBand relies on it being first.
    bands->Add(u"No Text Label");
    if (FPage && FPage->Bands())
        for (TVekBand* band : *FPage->Bands())
            bands->Add(band->Name());
    TextBand->SetItemIndex(textBand >= 0 && textBand < bands->Count() ? textBand : 0);
}

void TKivDropLabels::VariableSelectionChange(TObject*) { FillVariableList(); }

// The object beside the text is what CreateLabels later turns back into a variable, so only
// TVekVar pointers may be stored here. It is watched because the variable can be freed while it is
// listed.
void TKivDropLabels::AddVariable(const String& Text, TVekVar* Variable)
{
    KivVariableList->Items()->AddObject(Text, Variable);
    Watch(Variable);
}

void TKivDropLabels::FillVariableList()
{
    if (!KivVariableList)
        return;
    // Cleared before the page is tested, so a window without a page shows an empty list rather
    // than old variables.
    KivVariableList->Clear();
    if (!FPage)
        return;
    const int category = VariableSelection->ItemIndex();
    // Totals live in a list of their own, so they are handled before the test for VarList, and All
    // does not include them.
    if (category == 2) {
        if (FPage->TotalVars())
            for (TVekTotalvar* total : *FPage->TotalVars())
                AddVariable(total->Name(), total);
        return;
    }
    if (!FPage->VarList())
        return;
    TDataSource* source = nullptr;
    // Turns the chosen name back into a source by its position in the parallel lists. Category 5
    // is the first data source added; a name that is no longer known leaves the list empty.
    if (category >= 5) {
        const int index = FPage->FullDSNames()->IndexOf(VariableSelection->Items()->Strings(category));
        if (index < 0 || index >= static_cast<int>(FPage->FullDSList().size()))
            return;
        source = FPage->FullDSList()[index];
    }
    for (TVekVar* variable : *FPage->VarList()) {
        auto* dbVar = dynamic_cast<TVekDBVar*>(variable);
        switch (category) {
        case 0:
            AddVariable(variable->Name(), variable);
            break;
        case 1:
            if (variable->Id() == vidExprVar)
                AddVariable(variable->Name(), variable);
            break;
        case 3:
            if (variable->Id() == vidDateTimeVar || variable->Id() == vidPageVar)
                AddVariable(variable->Name(), variable);
            break;
        case 4:
            // Database variables that were not made automatically; the automatic ones appear under
            // their data source instead.
            if (dbVar && variable->Id() != vidAutoDataVar && !variable->AutoVar())
                AddVariable(variable->Name(), variable);
            break;
        default:
            // Listed by field name, since the category already names the data source.
            if (dbVar && variable->Id() == vidAutoDataVar && dbVar->DataSource() == source)
                AddVariable(dbVar->DataField(), variable);
            break;
        }
    }
}

// Brings the recorded order in line with the list after a click. Indexes already recorded keep
// their place and new ones go to the end: selecting 4, then 1, gives "4", "1". Several selected by
// one click are added in ascending order. An entry deselected and selected again moves to the end.
void TKivDropLabels::KivVariableListClick(TObject*)
{
    if (!KivVariableList)
        return;
    TStringList* order = FSelectedList.get();
    if (KivVariableList->SelCount() == 0) {
        order->Clear();
        return;
    }
    const int count = KivVariableList->Count();
    for (int i = 0; i < count; ++i) {
        const String text = IntToStr(i);
        const int at = order->IndexOf(text);
        if (KivVariableList->Selected(i) && at < 0)
            order->Add(text);
        else if (!KivVariableList->Selected(i) && at >= 0)
            order->Delete(at);
    }
    // Drops indexes left from a longer list, which the loop above does not reach. It runs
    // backwards so that a deletion does not move entries still to be looked at.
    for (int i = order->Count() - 1; i >= 0; --i)
        if (StrToIntDef(order->Strings(i), -1) >= count)
            order->Delete(i);
}

// --- Drop and undo ------------------------------------------------------------------------------

TVekBand* TKivDropLabels::GetTextBand() const
{
    const int index = TextBand->ItemIndex();
    if (index <= 0 || !FPage || !FPage->Bands())
        return nullptr;
    // Looked up by name among the current bands, so a band removed or renamed since the box was
    // filled gives null, the same as no text label.
    const String name = TextBand->Items()->Strings(index);
    for (TVekBand* band : *FPage->Bands())
        if (band->Name() == name)
            return band;
    return nullptr;
}

IDesigner* TKivDropLabels::DropDesigner() const
{
    if (!FPage)
        return nullptr;
    if (auto* manager = dynamic_cast<TVekPageManager*>(FPage->PageManager()))
        if (manager->PageDesigner())
            return manager->PageDesigner();
    return FindRootDesigner(FPage);
}

void TKivDropLabels::DropLabels(TVekBand* Band, int X, int Y)
{
    // Returns before anything is reset, so an empty drop leaves the previous one open to undo.
    if (!FPage || !Band || !KivVariableList || KivVariableList->SelCount() == 0)
        return;
    PageDesigner = DropDesigner();
    VarLabelBand = Band;
    TextLabelBand = GetTextBand();
    Watch(VarLabelBand);
    Watch(TextLabelBand);
    DropHorz = sbHoriz->Down() || sbHorizdiv->Down();
    TextAbove = sbTop->Down();
    Dividers = sbHorizdiv->Down();
    xDrop = X;
    yDrop = Y;

    // Heights are taken before any label exists, because laying out may make a band taller. When
    // both kinds of label go to the same band it is recorded once.
    FBandHeights.clear();
    for (TVekBand* band : {VarLabelBand, TextLabelBand})
        if (band && std::none_of(FBandHeights.begin(), FBandHeights.end(),
                                 [band](const TBandHeight& entry) { return entry.Band == band; }))
            FBandHeights.push_back({band, band->Height(), band->Height()});

    CreateLabels();
    // Dividers take their positions from the arranged labels, so they come after the layout and
    // before the selection that includes them.
    if (!ArrangeLabels())
        CreateDividers();
    SelectComponents();
    for (TBandHeight& entry : FBandHeights)
        entry.After = entry.Band->Height();
    // Selected entries may all stand for freed variables; then nothing was made and the form is
    // not marked as changed.
    if (!VarLabelList.empty())
        DesignerModified();
}

void TKivDropLabels::DesignerModified()
{
    if (PageDesigner)
        PageDesigner->Modified();
}

void TKivDropLabels::UndoLastDrop()
{
    if (!FPage)
        return;
    // A copy, because freeing a label makes Notification erase it from the very lists being
    // walked.
    std::vector<TVekLabel*> made(VarLabelList.begin(), VarLabelList.end());
    made.insert(made.end(), TextLabelList.begin(), TextLabelList.end());
    made.insert(made.end(), VarDivList.begin(), VarDivList.end());
    made.insert(made.end(), TextDivList.begin(), TextDivList.end());
    // Freeing one takes it off the lists; what is left after the loop was
    // never the page's.
    bool freed = false;
    for (TVekLabel* label : made) {
        // The page's labels are read afresh for each entry, and a label is touched only if its
        // address is still among them.
        const std::vector<TVekLabel*>* labels = FPage ? FPage->Labels() : nullptr;
        if (!labels || std::find(labels->begin(), labels->end(), label) == labels->end())
            continue;
        label->SetParent(nullptr);
        label->Free();
        freed = true;
    }
    VarLabelList.clear();
    TextLabelList.clear();
    VarDivList.clear();
    TextDivList.clear();
    // A band the drop made taller goes back, unless it was sized again since.
    for (const TBandHeight& entry : FBandHeights)
        if (entry.Band->Height() == entry.After && entry.After != entry.Before) {
            entry.Band->SetHeight(entry.Before);
            freed = true;
        }
    FBandHeights.clear();
    if (freed) {
        // Looked up again, as the designer used at the drop may have been replaced since.
        PageDesigner = DropDesigner();
        DesignerModified();
    }
}

void TKivDropLabels::SpeedButton1Click(TObject*) { UndoLastDrop(); }

void TKivDropLabels::SpeedButton2Click(TObject*)
{
    // The list starts with 3 columns; these two buttons keep it between 2 and 10.
    if (KivVariableList && KivVariableList->Columns() < 10)
        KivVariableList->SetColumns(KivVariableList->Columns() + 1);
}

void TKivDropLabels::SpeedButton3Click(TObject*)
{
    if (KivVariableList && KivVariableList->Columns() > 2)
        KivVariableList->SetColumns(KivVariableList->Columns() - 1);
}
