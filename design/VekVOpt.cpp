/*
 * Builds and runs a window that shows the guides, fields and variables of one group page and lets
 * the user change them by menu, mouse and drag and drop. RefreshLists rebuilds the row vectors
 * DsgList, DBList, ExprList and TotalList and fills the controls from them; the drawing code then
 * finds a row by its list index, so vectors and lists must be rebuilt together. Edits take the
 * selected names, look up the guide or variable afresh and pass it on, while change messages lead
 * back to RefreshLists. The page is reached through PageManager, which is null until construction
 * is over and again once the manager is removed. Zoom flags feed FormResize, which places the
 * panels.
 */
#include "design/VekVOpt.h"

#include <algorithm>
#include <functional>

#include "design/PAGEMAN.h"
#include "design/VekVHelp.h"
#include "design/VekVReport.h"
#include "output/KivDraw.h"
#include "output/KivFormParts.h"
#include "output/KivGlyphs.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StringList.h"
#include "report/VekDSource.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

namespace {

// The two zoom pictures: a magnifying glass with a plus and with a minus sign.
constexpr const char* ZoomInRows[] = {
    "...#####.....", ".##wwwww##...", ".#wwwwwww#...", "#wwwwbwwww#..", "#wwwwbwwww#..",
    "#wwbbbbbww#..", "#wwwwbwwww#..", "#wwwwbwwww#..", ".#wwwwwww#...", ".##wwwww###..",
    "...#####.###.", "..........###", "...........##",
};
constexpr const char* ZoomOutRows[] = {
    "...#####.....", ".##wwwww##...", ".#wwwwwww#...", "#wwwwwwwww#..", "#wwwwwwwww#..",
    "#wwbbbbbww#..", "#wwwwwwwww#..", "#wwwwwwwww#..", ".#wwwwwww#...", ".##wwwww###..",
    "...#####.###.", "..........###", "...........##",
};
// Width and height must agree with the picture: 13 strings of 13 characters. The two pictures
// differ just in the upright stroke of the sign.
const TViewerGlyph ZoomInGlyph{13, 13, ZoomInRows};
const TViewerGlyph ZoomOutGlyph{13, 13, ZoomOutRows};

// Also the top at which the lists and the grid start below their header; the grid's first height
// of 178 is the section's 200 less this 22.
constexpr int kHeaderHeight = 22;
constexpr int kZoomSize = 17;
constexpr int kButtonWidth = 48;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 2;
// Leaves room for the two legend labels: the second starts at 22 and is 16 high, so it ends at 38,
// four pixels above the buttons.
constexpr int kButtonTop = 42;
constexpr int kButtonMargin = 4;

// Turns the fractional shares of the layout and of the column positions into whole pixels.
int R(double Value) { return static_cast<int>(Round(Value)); }

// One of the form's own sections: a flat panel that only holds its parts.
TPanel* SectionPanel(TWinControl* Form, const char16_t* Name, int Left, int Top, int Width, int Height)
{
    // The form is owner and parent at once, so the section is freed with the form and is placed in
    // its coordinates.
    auto* panel = KivPlace<TPanel>(Form, Form, Name, Left, Top, Width, Height);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(u"");
    return panel;
}

TPanel* HeaderPanel(TComponent* Owner, TWinControl* Parent, const char16_t* Name)
{
    // The width of 100 is a starting value; top alignment stretches the header across its section.
    auto* panel = KivPlace<TPanel>(Owner, Parent, Name, 0, 0, 100, kHeaderHeight);
    panel->SetAlign(alTop);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderStyle(bsSingle);
    panel->SetCaption(u"");
    return panel;
}

// Left is a starting position for many of these labels: FormResize moves those of the guide grid,
// and the row drawing code moves those above the variable lists.
TLabel* HeaderLabel(TComponent* Owner, TWinControl* Parent, const char16_t* Name, const char16_t* Caption, int Left)
{
    auto* label = KivPlace<TLabel>(Owner, Parent, Name, Left, 3, 60, 14);
    label->SetAutoSize(true);
    label->SetCaption(Caption);
    return label;
}

// Makes a list whose rows the form paints itself, so a list without an OnDrawItem handler would
// show no text. With Dragging set, a drag starts by itself when the user pulls a row; otherwise
// the list cannot be a drag source.
TListBox* VarListBox(TComponent* Owner, TWinControl* Parent, const char16_t* Name, int ItemHeight, bool Dragging)
{
    auto* list = KivPlace<TListBox>(Owner, Parent, Name, 0, kHeaderHeight, 100, 50);
    list->SetAlign(alClient);
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(ItemHeight);
    list->SetMultiSelect(true);
    list->SetDragMode(Dragging ? dmAutomatic : dmManual);
    return list;
}

// Adds an item at the end of Parent. Name may be null or empty, which suits items made in a loop,
// since component names must be unique within their owner. OnClick may be empty for an item that
// just opens a submenu.
TMenuItem* MenuItem(TComponent* Owner, TMenuItem* Parent, const char16_t* Name, const String& Caption,
                    const std::function<void(TObject*)>& OnClick)
{
    auto* item = new TMenuItem(Owner);
    if (Name && *Name)
        item->SetName(Name);
    item->SetCaption(Caption);
    item->OnClick = OnClick;
    Parent->Add(item);
    return item;
}

// The colours of a row part: green for used, red for unmatched levels,
// as the background of a selected row and the text of any other.
void Mark(TCanvas* Canvas, bool Selected, TColor Color)
{
    if (Selected)
        Canvas->Brush()->SetColor(Color);
    else
        Canvas->Font()->SetColor(Color);
}

void ColumnText(TCanvas* Canvas, int Left, int Right, const TRect& Item, const String& Text)
{
    // A right edge left of the left one gives a column of no width instead of an inverted
    // rectangle: 50 and 40 become 50 to 50. Text that is too long is clipped at the column's edge.
    const TRect column = Rect(Left, Item.top, std::max(Left, Right), Item.bottom);
    Canvas->TextRect(column, column.left + 2, column.top + 1, Text);
}

}  // namespace

TClass TVekDSVariableOptions::StaticClass()
{
    return DefineClass<TVekDSVariableOptions, TForm>(u"TVekDSVariableOptions");
}

// Works in a fixed order: sections with their lists, the button panel, the pop-up menus, the event
// handlers and last DoCreate. The bounds given here are mostly starting values, because FormResize
// lays the sections out again from the client size.
TVekDSVariableOptions::TVekDSVariableOptions(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption(u"Data Control Center");
    SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
    HorzScrollBar()->SetVisible(false);
    VertScrollBar()->SetVisible(false);
    Font()->SetName(u"Arial");
    Font()->SetHeight(-11);
    SetPosition(poScreenCenter);
    SetShowHint(true);

    // The button is passed by reference so that the helper fills the form's own field. Its left of
    // 0 is provisional; FormResize moves it to the right end of the header.
    auto left = [this](TSpeedButton*& zoom, TWinControl* header, const char16_t* name) {
        zoom = KivPlace<TSpeedButton>(this, header, name, 0, 1, kZoomSize, kZoomSize);
        zoom->OnClick = [this](TObject* s) { LeftZoomClick(s); };
    };
    // The right column has its own handler because its zoom state is independent of the left
    // column's.
    auto right = [this](TSpeedButton*& zoom, TWinControl* header, const char16_t* name) {
        zoom = KivPlace<TSpeedButton>(this, header, name, 0, 1, kZoomSize, kZoomSize);
        zoom->OnClick = [this](TObject* s) { RightZoomClick(s); };
    };

    // Guide grid.
    DataSourcePanel = SectionPanel(this, u"DataSourcePanel", 0, 0, 490, 200);
    DataSourceListPanel = HeaderPanel(this, DataSourcePanel, u"DataSourceListPanel");
    AutoLabel = HeaderLabel(this, DataSourceListPanel, u"AutoLabel", u"Auto", 5);
    DataSourceLabel = HeaderLabel(this, DataSourceListPanel, u"DataSourceLabel", u"DataSource", 35);
    DSLevelLabel = HeaderLabel(this, DataSourceListPanel, u"DSLevelLabel", u"Level", 300);
    left(DataSourceZoom, DataSourceListPanel, u"DataSourceZoom");
    DataSourceList = KivPlace<TStringGrid>(this, DataSourcePanel, u"DataSourceList", 0, kHeaderHeight, 490, 178);
    DataSourceList->SetAlign(alClient);
    DataSourceList->SetColCount(3);
    // The header is a separate panel, so there are no fixed rows and a grid row number is directly
    // an index into DsgList. UpdateDsgList keeps one row even when there are no guides.
    DataSourceList->SetRowCount(1);
    DataSourceList->SetFixedCols(0);
    DataSourceList->SetFixedRows(0);
    DataSourceList->SetDefaultRowHeight(17);
    // Replaces the whole option set, so whole-row selection is the one behaviour left on and the
    // cells cannot be edited in place.
    DataSourceList->SetOptions(TGridOptions{goRowSelect});
    DataSourceList->SetScrollBars(ssVertical);
    // With default drawing off, DataSourceListDrawCell has to paint background, text and check box
    // itself.
    DataSourceList->SetDefaultDrawing(false);

    // Expression variables.
    ExprPanel = SectionPanel(this, u"ExprPanel", 0, 200, 490, 99);
    ExprVarPanel = HeaderPanel(this, ExprPanel, u"ExprVarPanel");
    ExprLabel = HeaderLabel(this, ExprVarPanel, u"ExprLabel", u"Expression Variables", 5);
    ExprLevelLabel = HeaderLabel(this, ExprVarPanel, u"ExprLevelLabel", u"Level", 130);
    ExprEventLabel = HeaderLabel(this, ExprVarPanel, u"ExprEventLabel", u"OnGetData Event", 250);
    ExprTypeLabel = HeaderLabel(this, ExprVarPanel, u"ExprTypeLabel", u"Type", 400);
    left(ExprZoom, ExprVarPanel, u"ExprZoom");
    ExprVarList = VarListBox(this, ExprPanel, u"ExprVarList", 15, true);

    // Total variables.
    totalpanel = SectionPanel(this, u"totalpanel", 0, 300, 490, 99);
    TotalVarPanel = HeaderPanel(this, totalpanel, u"TotalVarPanel");
    TotalLabel = HeaderLabel(this, TotalVarPanel, u"TotalLabel", u"Total Variables", 5);
    totalLevelLabel = HeaderLabel(this, TotalVarPanel, u"totalLevelLabel", u"Level", 220);
    TotalVariableLabel = HeaderLabel(this, TotalVarPanel, u"TotalVariableLabel", u"Variable", 360);
    left(TotalZoom, TotalVarPanel, u"TotalZoom");
    // Totals are not dragged anywhere: ListDragOver accepts this list as a target but never as a
    // source.
    TotalVarList = VarListBox(this, totalpanel, u"TotalVarList", 15, false);

    // Manual database variables.
    DBVarPanel = SectionPanel(this, u"DBVarPanel", 0, 400, 490, 99);
    Panel5 = HeaderPanel(this, DBVarPanel, u"Panel5");
    DBLabel = HeaderLabel(this, Panel5, u"DBLabel", u"DB Variables", 5);
    DBSourceLabel = HeaderLabel(this, Panel5, u"DBSourceLabel", u"DataSource", 130);
    DBFieldLabel = HeaderLabel(this, Panel5, u"DBFieldLabel", u"Field", 220);
    DBLevelLabel = HeaderLabel(this, Panel5, u"DBLevelLabel", u"Level", 310);
    left(DbVarZoom, Panel5, u"DbVarZoom");
    DBVarList = VarListBox(this, DBVarPanel, u"DBVarList", 15, true);

    // Right column: the selected guide's fields.
    FieldsPanel = SectionPanel(this, u"FieldsPanel", 490, 0, 209, 200);
    Panel1 = HeaderPanel(this, FieldsPanel, u"Panel1");
    Panel1->SetCaption(u"Available Fields");
    right(FieldZoom, Panel1, u"FieldZoom");
    flist = VarListBox(this, FieldsPanel, u"flist", 14, true);
    flist->SetColumns(2);

    VarPanel = SectionPanel(this, u"VarPanel", 490, 200, 209, 200);
    Panel3 = HeaderPanel(this, VarPanel, u"Panel3");
    Panel3->SetCaption(u"Variables");
    right(VarZoom, Panel3, u"VarZoom");
    clist = VarListBox(this, VarPanel, u"clist", 14, true);
    clist->SetColumns(2);

    ButtonPanel = KivPlace<TPanel>(this, this, u"ButtonPanel", 490, 400, 209, 100);
    ButtonPanel->SetBorderStyle(bsSingle);
    ButtonPanel->SetBevelOuter(bvNone);
    ButtonPanel->SetCaption(u"");
    Label1 = KivPlace<TLabel>(this, ButtonPanel, u"Label1", 6, 4, 150, 16);
    Label1->SetCaption(u"> Used in Report");
    Label2 = KivPlace<TLabel>(this, ButtonPanel, u"Label2", 6, 22, 150, 16);
    Label2->SetCaption(u"* Unmatched Levels");
    // The legend uses the same green and red that the drawing code passes to Mark, so a change of
    // colour must be made in both places. The labels drop the parent font to keep their size when
    // FormCreate shrinks the form's font.
    for (auto [label, color] : {std::pair{Label1, clGreen}, std::pair{Label2, clRed}}) {
        label->SetParentFont(false);
        label->Font()->SetName(u"Arial");
        label->Font()->SetHeight(-13);
        label->Font()->SetColor(color);
        label->SetAutoSize(true);
    }
    // The four buttons start on top of one another; LayoutButtonPanel spreads them out.
    Button1 = KivPlace<TButton>(this, ButtonPanel, u"Button1", 0, kButtonTop, kButtonWidth, kButtonHeight);
    Button1->SetCaption(u"&Close");
    Button2 = KivPlace<TButton>(this, ButtonPanel, u"Button2", 0, kButtonTop, kButtonWidth, kButtonHeight);
    Button2->SetCaption(u"&Help");
    Button3 = KivPlace<TButton>(this, ButtonPanel, u"Button3", 0, kButtonTop, kButtonWidth, kButtonHeight);
    Button3->SetCaption(u"&Optimize");
    Button4 = KivPlace<TButton>(this, ButtonPanel, u"Button4", 0, kButtonTop, kButtonWidth, kButtonHeight);
    Button4->SetCaption(u"&Print");

    ZOOMIN = KivPlace<TSpeedButton>(this, this, u"ZOOMIN", 0, 0, kZoomSize, kZoomSize);
    ZOOMOUT = KivPlace<TSpeedButton>(this, this, u"ZOOMOUT", 0, 0, kZoomSize, kZoomSize);
    // These two buttons stay hidden and serve as stores for the pictures. ApplyZoomImages takes
    // their glyphs for the six visible zoom buttons, so each picture is built once.
    for (auto [holder, glyph] : {std::pair{ZOOMIN, &ZoomInGlyph}, std::pair{ZOOMOUT, &ZoomOutGlyph}}) {
        holder->SetVisible(false);
        const std::unique_ptr<TBitmap> bitmap = KivGlyphBitmap(*glyph, holder->Color());
        holder->SetGlyph(bitmap.get());
    }

    // Pop-up menus.
    auto popup = [this](const char16_t* name, TWinControl* list) {
        // The form owns the menu, and the list opens it on a right click. ListOfMenu later goes
        // the other way, from a menu to its list.
        auto* menu = new TPopupMenu(this);
        menu->SetName(name);
        list->SetPopupMenu(menu);
        return menu;
    };
    // These three handlers are shared by several menus; they learn which list is meant from the
    // menu that the clicked item belongs to.
    const std::function<void(TObject*)> selectAll = [this](TObject* s) { SelectAllClick(s); };
    const std::function<void(TObject*)> selectUnused = [this](TObject* s) { SelectAllUnusedClick(s); };
    const std::function<void(TObject*)> deleteVars = [this](TObject* s) { DeleteClick(s); };

    clistPopup = popup(u"clistPopup", clist);
    Delete1 = MenuItem(this, clistPopup->Items(), u"Delete1", u"Un&Define", [this](TObject* s) { Delete1Click(s); });
    SelectAllUnused1 = MenuItem(this, clistPopup->Items(), u"SelectAllUnused1", u"Select All &Unused", selectUnused);
    SelectAll1 = MenuItem(this, clistPopup->Items(), u"SelectAll1", u"Se&lect All", selectAll);
    clistPopup->OnPopup = [this](TObject* s) { clistPopupPopup(s); };

    flistpopup = popup(u"flistpopup", flist);
    flistAdd = MenuItem(this, flistpopup->Items(), u"flistAdd", u"&Define", [this](TObject* s) { flistAddClick(s); });
    flistSelectAll = MenuItem(this, flistpopup->Items(), u"flistSelectAll", u"Se&lect All", selectAll);
    flistpopup->OnPopup = [this](TObject* s) { flistpopupPopup(s); };

    ExprListPopup = popup(u"ExprListPopup", ExprVarList);
    ExprDelete = MenuItem(this, ExprListPopup->Items(), u"ExprDelete", u"&Delete", deleteVars);
    ExprUnused = MenuItem(this, ExprListPopup->Items(), u"ExprUnused", u"Select All &Unused", selectUnused);
    ExprSelectAll = MenuItem(this, ExprListPopup->Items(), u"ExprSelectAll", u"Se&lect All", selectAll);
    ExprAdd = MenuItem(this, ExprListPopup->Items(), u"ExprAdd", u"&Add Expression Type", {});
    // Steps through the enumeration as whole numbers, so the values from dtypeString to
    // dtypeCurrency must be adjacent. The tag carries the type to ExprAddClick, which makes one
    // handler enough for all of these items.
    for (int type = dtypeString; type <= dtypeCurrency; ++type) {
        TMenuItem* item = MenuItem(this, ExprAdd, nullptr, VekDataTypeText(static_cast<TVekDataTypes>(type)),
                                   [this](TObject* s) { ExprAddClick(s); });
        item->SetTag(type);
    }
    ExprListPopup->OnPopup = [this](TObject* s) { VarListPopupPopup(s); };

    TotalListPopup = popup(u"TotalListPopup", TotalVarList);
    TotalDelete = MenuItem(this, TotalListPopup->Items(), u"TotalDelete", u"&Delete", deleteVars);
    TotalSelectAllUnused =
        MenuItem(this, TotalListPopup->Items(), u"TotalSelectAllUnused", u"Select All &Unused", selectUnused);
    TotalSelectAll = MenuItem(this, TotalListPopup->Items(), u"TotalSelectAll", u"Se&lect All", selectAll);
    TotalListPopup->OnPopup = [this](TObject* s) { VarListPopupPopup(s); };

    DSListPopup = popup(u"DSListPopup", DataSourceList);
    RevertDsgItem = MenuItem(this, DSListPopup->Items(), u"RevertDsgItem", u"Revert to Ancestor",
                             [this](TObject* s) { RevertDsgItemClick(s); });
    DeleteDsgItem =
        MenuItem(this, DSListPopup->Items(), u"DeleteDsgItem", u"Delete", [this](TObject* s) { DeleteDsgItemClick(s); });
    // Has no click handler because it opens a submenu, which DSListPopupPopup fills anew each time
    // the menu opens.
    AddDsgItem = MenuItem(this, DSListPopup->Items(), u"AddDsgItem", u"Add", {});
    DSListPopup->OnPopup = [this](TObject* s) { DSListPopupPopup(s); };

    DBListPopup = popup(u"DBListPopup", DBVarList);
    DBDelete = MenuItem(this, DBListPopup->Items(), u"DBDelete", u"&Delete", deleteVars);
    DBSelectUnused = MenuItem(this, DBListPopup->Items(), u"DBSelectUnused", u"Select All &Unused", selectUnused);
    DBSelectAll = MenuItem(this, DBListPopup->Items(), u"DBSelectAll", u"Se&lect All", selectAll);
    Add1 = MenuItem(this, DBListPopup->Items(), u"Add1", u"&Add", [this](TObject* s) { Add1Click(s); });
    DBListPopup->OnPopup = [this](TObject* s) { VarListPopupPopup(s); };

    // Events.
    DataSourceList->OnClick = [this](TObject* s) { DataSourceListClick(s); };
    DataSourceList->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        DataSourceListDrawCell(s, c, r, rect, st);
    };
    DataSourceList->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DataSourceListMouseUp(s, b, sh, x, y);
    };
    flist->OnClick = [this](TObject* s) { flistClick(s); };
    clist->OnClick = [this](TObject* s) { clistClick(s); };
    // One handler serves the three variable lists and tells them apart by Sender.
    for (TListBox* list : {ExprVarList, TotalVarList, DBVarList})
        list->OnClick = [this](TObject* s) { VarListClick(s); };
    const std::function<void(TWinControl*, int, TRect, TOwnerDrawState)> fieldDraw = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) {
        FieldListDrawItem(c, i, r, st);
    };
    flist->OnDrawItem = fieldDraw;
    clist->OnDrawItem = fieldDraw;
    TotalVarList->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) {
        TotalVarListDrawItem(c, i, r, st);
    };
    ExprVarList->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) {
        ExprVarListDrawItem(c, i, r, st);
    };
    DBVarList->OnDrawItem = [this](TWinControl* c, int i, TRect r, TOwnerDrawState st) {
        DBVarListDrawItem(c, i, r, st);
    };
    // ExprVarList is absent because nothing may be dropped on it; it takes part in dragging as a
    // source only.
    for (TListBox* list : {clist, flist, TotalVarList, DBVarList}) {
        list->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
            ListDragOver(s, src, x, y, st, accept);
        };
        list->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { ListDragDrop(s, src, x, y); };
    }
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    // Runs after the fields and handlers are set, since FormCreate uses the zoom buttons and the
    // panels. FormCreate also sets PageManager to null, so a manager has to be assigned after the
    // constructor returns.
    DoCreate();
}

// FormDestroy clears the rows too, so ClearRows has to work on rows that are already empty, as it
// does when FormCreate calls it.
TVekDSVariableOptions::~TVekDSVariableOptions() { ClearRows(); }

// Drops the pointer when the manager is being removed; VekCreateDataControlCentre registers for
// this notice. From then on GetGroupPage and PageDesigner return null instead of reaching into a
// dead object.
void TVekDSVariableOptions::Notification(TComponent* AComponent, TOperation Operation)
{
    TForm::Notification(AComponent, Operation);
    if (Operation == opRemove && PageManager && AComponent == static_cast<TComponent*>(PageManager))
        PageManager = nullptr;
}

// Null when no manager is set. RefreshLists and the print button take that to mean there is
// nothing to do.
TVekPage* TVekDSVariableOptions::GetGroupPage() const { return PageManager ? PageManager->Page() : nullptr; }

IDesigner* TVekDSVariableOptions::PageDesigner() const
{
    // The result can be null and is passed to ComponentSelect as it is.
    return PageManager ? PageManager->PageDesigner() : nullptr;
}

// --- Life of the window ----------------------------------------------------------------------------

void TVekDSVariableOptions::FormCreate(TObject*)
{
    // At most one flag of the left four and one of the right two is ever set; the click handlers
    // keep that rule, starting from none here.
    DataSourceZoomed = ExprZoomed = TotalZoomed = DBVarZoomed = false;
    FieldZoomed = VarZoomed = false;
    PageManager = nullptr;
    ClearRows();
    FDSOptionsState = {};
    // Screens at least 800 pixels wide get a client area of 700 by 500, narrower ones 600 by 450.
    if (Screen()->Width() >= 800) {
        SetClientWidth(700);
        SetClientHeight(500);
    } else {
        SetClientWidth(600);
        SetClientHeight(450);
    }
    if (Screen()->PixelsPerInch() > 96)
        Font()->SetSize(7);
    // A null sender matches no button, so these calls clear the zoom flags of both columns, put
    // the plus picture on the buttons and lay out the form.
    LeftZoomClick(nullptr);
    RightZoomClick(nullptr);
    FormResize(this);
}

// By now the creator has had its chance to set PageManager, which is why the lists are filled here
// and not in FormCreate. The simulated click selects the current guide in the designer and clears
// the selections in the lists.
void TVekDSVariableOptions::FormShow(TObject*)
{
    RefreshLists();
    DataSourceListClick(DataSourceList);
}

void TVekDSVariableOptions::FormDestroy(TObject*) { ClearRows(); }

// A visible form cannot be shown modally, so an open window is refreshed and brought to the front
// instead. The modal path needs no refresh of its own because FormShow does one.
void TVekDSVariableOptions::ShowRefusal()
{
    if (Visible()) {
        RefreshLists();
        BringToFront();
        return;
    }
    ShowModal();
}

// Handles three messages of its own and passes the rest to TForm. UM_REFRESHVARLISTS rebuilds the
// lists at once, while UM_VARCHANGED merely posts that message, so the sender of a change can
// finish before the lists are read again. UM_DATAUPDATEVARS reports its outcome as 1 or 0 in
// Result.
void TVekDSVariableOptions::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case UM_REFRESHVARLISTS:
        KivRefreshVarLists();
        return;
    case UM_DATAUPDATEVARS:
        Message.Result = UpdateVars() ? 1 : 0;
        return;
    case UM_VARCHANGED:
        ObjectChanged();
        return;
    default:
        TForm::Dispatch(Message);
    }
}

// --- Refreshing ----------------------------------------------------------------------------------------

void TVekDSVariableOptions::ObjectChanged() { PostMessage(Handle(), UM_REFRESHVARLISTS, 0, 0); }

// The far end of the route that ObjectChanged starts by posting a message.
void TVekDSVariableOptions::KivRefreshVarLists() { RefreshLists(); }

void TVekDSVariableOptions::RefreshLists()
{
    // ProcessMessages below can deliver another refresh request while this one is running; the
    // flag turns it away, which prevents endless nesting.
    if (FDSOptionsState.Contains(dsoRefreshLists))
        return;
    FDSOptionsState.Include(dsoRefreshLists);
    try {
        // Without a page the lists are left as they stand.
        if (GetGroupPage()) {
            // The guide list comes first because UpdateCFList finds the selected guide through
            // DsgList and the grid's current row.
            UpdateDsgList();
            UpdateCFList();
            UpdateDBVarList();
            UpdateExprList();
            UpdateTotalList();
        }
        // Notices that this rebuild caused itself are absorbed while the flag stands.
        Application()->ProcessMessages();
    } catch (...) {
        // If the flag stayed set after an exception, each later refresh would return at once and
        // the window would stop updating.
        FDSOptionsState.Exclude(dsoRefreshLists);
        throw;
    }
    FDSOptionsState.Exclude(dsoRefreshLists);
}

void TVekDSVariableOptions::UpdateDsgList()
{
    BuildDsgRows();
    const int rows = static_cast<int>(DsgList.size());
    // The grid keeps at least one row. With no guides that row is an emptied placeholder, and
    // DsgOk rejects it because DsgList is empty.
    DataSourceList->SetRowCount(std::max(rows, 1));
    if (rows == 0)
        for (int col = 0; col < DataSourceList->ColCount(); ++col)
            DataSourceList->SetCells(col, 0, u"");
    // The cells mirror the rows, but painting reads DsgList, so a change to a cell alone would not
    // be seen.
    for (int row = 0; row < rows; ++row) {
        DataSourceList->SetCells(0, row, u" ");
        DataSourceList->SetCells(1, row, DsgList[row]->DataSourceName);
        DataSourceList->SetCells(2, row, DsgList[row]->UpdateLevelName);
    }
    // The header labels are placed differently with and without guides, so the layout runs again
    // once DsgList has changed.
    FormResize(this);
    DataSourceList->Invalidate();
}

// Fills both field lists in one call: fields that have a variable go to clist, the others to
// flist. The guide is null when no valid grid row is current.
void TVekDSVariableOptions::UpdateCFList()
{
    TVekDSGuide* guide = SelectedGuide();
    GuideFields(guide, *clist->Items(), *flist->Items());
}

// Names are collected first and handed to the list box in one step. They must keep the order of
// DBList, because DBVarListDrawItem and VarListClick use the list index to find the row; the
// expression and total lists follow the same rule.
void TVekDSVariableOptions::UpdateDBVarList()
{
    BuildDBRows();
    TStringList names;
    for (const auto& row : DBList)
        names.Add(row->DBName);
    DBVarList->Items()->Assign(names);
}

void TVekDSVariableOptions::UpdateExprList()
{
    BuildExprRows();
    TStringList names;
    for (const auto& row : ExprList)
        names.Add(row->ExprName);
    ExprVarList->Items()->Assign(names);
}

void TVekDSVariableOptions::UpdateTotalList()
{
    BuildTotalRows();
    TStringList names;
    for (const auto& row : TotalList)
        names.Add(row->TotalName);
    TotalVarList->Items()->Assign(names);
}

// --- The selected guide -------------------------------------------------------------------------------------

bool TVekDSVariableOptions::DsgOk() const
{
    // Guards each use of the grid's row as an index. With three guides, rows 0 to 2 pass and -1 or
    // 3 fails; with none, the placeholder row 0 fails as well.
    const int row = DataSourceList->Row();
    return !DsgList.empty() && row >= 0 && row < static_cast<int>(DsgList.size());
}

String TVekDSVariableOptions::GetFullDSName() const
{
    // An empty string stands for no valid row.
    return DsgOk() ? DsgList[static_cast<size_t>(DataSourceList->Row())]->DataSourceName : String();
}

// Looks the guide up by name on each call instead of keeping a pointer, so a guide deleted in the
// meantime is not reached through an old address. Callers have to allow for null.
TVekDSGuide* TVekDSVariableOptions::SelectedGuide() const { return GetDataSourceGuide(GetFullDSName()); }

// --- Operations on the selections --------------------------------------------------------------------------

std::vector<String> TVekDSVariableOptions::SelectedEntries(TCustomListBox* List) const
{
    // Returns copies of the texts, so they stay valid when the operation that uses them causes the
    // list to be rebuilt. The order is that of the list, top to bottom.
    std::vector<String> entries;
    for (int i = 0; i < List->Count(); ++i)
        if (List->Selected(i))
            entries.push_back(List->Items()->Strings(i));
    return entries;
}

// Entries of clist are field names, which mean something only together with the selected guide;
// the variable lists hold variable names that can be looked up directly. Index must be a valid row
// of List.
TVekVar* TVekDSVariableOptions::EntryVar(TCustomListBox* List, int Index) const
{
    const String entry = List->Items()->Strings(Index);
    if (List == clist)
        return GetDbVar(SelectedGuide(), entry);
    return GetVar(entry);
}

// Turns the selected available fields into variables of the current guide. It does nothing without
// a guide; CListDelete is its counterpart for the other list.
void TVekDSVariableOptions::FListDefine()
{
    if (TVekDSGuide* guide = SelectedGuide())
        DefineFields(guide, SelectedEntries(flist));
}

void TVekDSVariableOptions::CListDelete()
{
    if (TVekDSGuide* guide = SelectedGuide())
        UndefineFields(guide, SelectedEntries(clist));
}

// First is the row count taken before something was added, so the rows from First on are the new
// ones, provided additions go to the end and the list has been refilled. With First 3 and a count
// of 5, rows 3 and 4 are selected and row 4 becomes current. If nothing was added, the old
// selection stays.
void TVekDSVariableOptions::SelectNewRows(TCustomListBox* List, int First)
{
    const int count = List->Count();
    if (count <= First)
        return;
    List->ClearSelection();
    for (int i = First; i < count; ++i)
        List->SetSelected(i, true);
    List->SetItemIndex(count - 1);
    // Setting the selection in code raises no click, so the handler is called directly to select
    // the variable in the designer and clear the other lists.
    VarListClick(List);
}

void TVekDSVariableOptions::AddTotal(TCustomListBox* Source)
{
    const std::vector<String> entries = SelectedEntries(Source);
    if (entries.empty())
        return;
    // Must be read before AddTotals, or SelectNewRows could not tell old rows from new ones.
    const int first = TotalVarList->Count();
    TVekDSGuide* guide = SelectedGuide();
    std::vector<TVekVar*> vars;
    // Names from the expression and database lists are variables already; an entry from clist is a
    // field and needs the guide to find its variable.
    for (const String& entry : entries)
        vars.push_back(Source == ExprVarList || Source == DBVarList ? GetVar(entry) : GetDbVar(guide, entry));
    AddTotals(vars);
    SelectNewRows(TotalVarList, first);
}

// Accepts entries of either field list, since both hold field names of the selected guide. Without
// a guide the names have no data source to belong to, so nothing is added.
void TVekDSVariableOptions::AddManualDBVar(TCustomListBox* Source)
{
    const std::vector<String> entries = SelectedEntries(Source);
    TVekDSGuide* guide = SelectedGuide();
    if (entries.empty() || !guide)
        return;
    const int first = DBVarList->Count();
    AddManualDBVars(guide, entries);
    SelectNewRows(DBVarList, first);
}

// Treats the entries as variable names, so it suits the expression, total and database lists but
// not clist, whose field names go through CListDelete.
void TVekDSVariableOptions::DeleteETList(TCustomListBox* List) { DeleteVars(SelectedEntries(List)); }

// --- Layout ----------------------------------------------------------------------------------------------------

void TVekDSVariableOptions::ApplyZoomImages()
{
    const std::pair<TSpeedButton*, bool> buttons[] = {
        {DataSourceZoom, DataSourceZoomed}, {ExprZoom, ExprZoomed},   {TotalZoom, TotalZoomed},
        {DbVarZoom, DBVarZoomed},           {FieldZoom, FieldZoomed}, {VarZoom, VarZoomed},
    };
    // A zoomed list shows the minus picture, as its next click zooms out; the others show the
    // plus.
    for (const auto& [button, zoomed] : buttons)
        button->SetGlyph((zoomed ? ZOOMOUT : ZOOMIN)->Glyph());
}

void TVekDSVariableOptions::LeftZoomClick(TObject* Sender)
{
    const std::pair<TSpeedButton*, bool*> buttons[] = {
        {DataSourceZoom, &DataSourceZoomed}, {ExprZoom, &ExprZoomed}, {TotalZoom, &TotalZoomed}, {DbVarZoom, &DBVarZoomed}};
    // Flips the flag of the clicked button and clears the other three. With ExprZoomed set, a
    // click on TotalZoom clears it and sets TotalZoomed; a second click on TotalZoom clears that
    // too, and the normal shares return.
    for (const auto& [button, flag] : buttons)
        *flag = Sender && Sender == button && !*flag;
    ApplyZoomImages();
    FormResize(this);
}

void TVekDSVariableOptions::RightZoomClick(TObject* Sender)
{
    const std::pair<TSpeedButton*, bool*> buttons[] = {{FieldZoom, &FieldZoomed}, {VarZoom, &VarZoomed}};
    // Same rule as in the left column: the two lists cannot be zoomed together, and a second click
    // restores equal halves.
    for (const auto& [button, flag] : buttons)
        *flag = Sender && Sender == button && !*flag;
    ApplyZoomImages();
    FormResize(this);
}

void TVekDSVariableOptions::LayoutButtonPanel()
{
    // Four buttons side by side; a column too narrow for them takes two rows of two.
    const int inner = ButtonPanel->ClientWidth();
    // One row needs 2 * 4 + 4 * 48 + 3 * 2 = 206 pixels of inner width.
    const bool oneRow = inner >= 2 * kButtonMargin + 4 * kButtonWidth + 3 * kButtonGap;
    TButton* buttons[] = {Button1, Button2, Button3, Button4};
    for (int i = 0; i < 4; ++i) {
        // In the narrow form the index is split into column and row: button 3 gets column 1 and
        // row 1, which puts it at left 54 and top 69.
        const int col = oneRow ? i : i % 2;
        const int row = oneRow ? 0 : i / 2;
        buttons[i]->SetBounds(kButtonMargin + col * (kButtonWidth + kButtonGap),
                              kButtonTop + row * (kButtonHeight + kButtonGap), kButtonWidth, kButtonHeight);
    }
}

void TVekDSVariableOptions::FormResize(TObject*)
{
    // Runs while the constructor is still placing controls.
    if (!DataSourcePanel || !ButtonPanel || !Button4 || !DataSourceList)
        return;
    const int H = ClientHeight();
    const int W = ClientWidth();
    const bool leftZoom = DataSourceZoomed || ExprZoomed || TotalZoomed || DBVarZoomed;
    // Gives a section its part of the height. Normally 500 pixels split into 200, 99, 99 and 99;
    // with ExprZoomed they become 50, 349, 49 and 49. The factors add up to 1 in both cases, and
    // the pixel taken off the lower three keeps the stack within the window.
    auto share = [&](bool zoomed, double normal) { return R((leftZoom ? (zoomed ? 0.7 : 0.1) : normal) * H); };
    const int guideHeight = share(DataSourceZoomed, 0.4);
    const int exprHeight = share(ExprZoomed, 0.2) - 1;
    const int totalHeight = share(TotalZoomed, 0.2) - 1;
    const int dbHeight = share(DBVarZoomed, 0.2) - 1;
    const int leftWidth = R(0.7 * W);
    DataSourcePanel->SetBounds(0, 0, leftWidth, guideHeight);
    ExprPanel->SetBounds(0, guideHeight, leftWidth, exprHeight);
    totalpanel->SetBounds(0, guideHeight + exprHeight, leftWidth, totalHeight);
    DBVarPanel->SetBounds(0, guideHeight + exprHeight + totalHeight, leftWidth, dbHeight);
    // The button is 17 wide, so starting 20 before the right edge leaves a small gap.
    for (TSpeedButton* zoom : {DataSourceZoom, ExprZoom, TotalZoom, DbVarZoom})
        zoom->SetLeft(DataSourcePanel->Width() - 20);

    const int rightWidth = W - DataSourcePanel->Width() - 1;
    // The panel gets its width first because LayoutButtonPanel decides between one and two rows
    // from it. The height follows from that choice and is set below.
    ButtonPanel->SetBounds(totalpanel->Width(), 0, rightWidth, ButtonPanel->Height());
    LayoutButtonPanel();
    // Button4 is in the bottom row in both arrangements, so its lower edge measures the content:
    // 42 + 25 + 4 = 71 for one row, 98 for two.
    const int buttonsBottom = Button4->Top() + Button4->Height() + kButtonMargin;
    // Adds what the border takes, the difference between outer and client height, so that the
    // buttons are not cut off.
    const int panelHeight = buttonsBottom + (ButtonPanel->Height() - ButtonPanel->ClientHeight());
    ButtonPanel->SetBounds(totalpanel->Width(), H - panelHeight, rightWidth, panelHeight);

    const int D = H - ButtonPanel->Height();
    const bool rightZoom = FieldZoomed || VarZoomed;
    // Splits what is left above the button panel. With 400 pixels, each list gets 199; when one is
    // zoomed they get 359 and 39.
    auto rightShare = [&](bool zoomed) { return R((rightZoom ? (zoomed ? 0.9 : 0.1) : 0.5) * D) - 1; };
    const int fieldHeight = rightShare(FieldZoomed);
    FieldsPanel->SetBounds(DataSourcePanel->Width(), 0, rightWidth, fieldHeight);
    VarPanel->SetBounds(DataSourcePanel->Width(), fieldHeight, rightWidth, rightShare(VarZoomed));
    for (TSpeedButton* zoom : {FieldZoom, VarZoom})
        zoom->SetLeft(flist->Width() - 20);

    AutoLabel->SetLeft(5);
    if (!DsgList.empty()) {
        DataSourceLabel->SetLeft(DataSourceList->ColWidths(0) + 5);
        DSLevelLabel->SetLeft(DataSourceLabel->Left() + DataSourceList->ColWidths(1));
    } else {
        DataSourceLabel->SetLeft(PixelsPerInch());
        DSLevelLabel->SetLeft(DataSourceLabel->Left() + DataSourceList->Width() + 20);
    }
    DataSourcePanelResize();
}

void TVekDSVariableOptions::DataSourcePanelResize()
{
    if (!DataSourceList)
        return;
    DataSourceList->SetColWidths(0, 30);
    // The fixed columns take 30 and 150, and another 10 pixels stay free: a grid 490 wide gives
    // this column 300. The lower limit of 0 prevents a negative width in a very narrow window.
    DataSourceList->SetColWidths(1, std::max(DataSourceList->Width() - 190, 0));
    DataSourceList->SetColWidths(2, 150);
}

// --- Drawing --------------------------------------------------------------------------------------------------------

void TVekDSVariableOptions::DataSourceListDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State)
{
    TCanvas* canvas = DataSourceList->Canvas();
    // Row 0 of an empty grid has no entry in DsgList, so it is just painted over.
    if (ARow < 0 || ARow >= static_cast<int>(DsgList.size())) {
        canvas->FillRect(Rect);
        return;
    }
    TDsgItem& row = *DsgList[static_cast<size_t>(ARow)];
    const bool selected = State.Contains(gdSelected);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(selected ? clNavy : clWhite);
    canvas->Font()->Assign(DataSourceList->Font());
    canvas->Font()->SetColor(selected ? clWhite : clBlack);
    canvas->FillRect(Rect);
    if (ACol == 0) {
        // DataSourceListMouseUp repeats these offsets and this size to test a click, so both
        // places must change together.
        const TRect box = Bounds(Rect.left + 5, Rect.top + 3, 12, 12);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(0);
        canvas->Pen()->SetColor(canvas->Font()->Color());
        canvas->Rectangle(box);
        row.CheckRect = box;
        // A checked box is drawn as a cross of two thick lines, corner to corner inside the frame.
        if (row.CreateVariables) {
            canvas->Pen()->SetWidth(2);
            canvas->MoveTo(box.left + 2, box.top + 2);
            canvas->LineTo(box.left + 10, box.top + 10);
            canvas->MoveTo(box.left + 10, box.top + 2);
            canvas->LineTo(box.left + 2, box.top + 10);
            canvas->Pen()->SetWidth(0);
        }
        return;
    }
    canvas->TextRect(Rect, Rect.left + 2, Rect.top + 1, ACol == 1 ? row.DataSourceName : row.UpdateLevelName);
}

void TVekDSVariableOptions::FieldListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)
{
    auto* list = static_cast<TListBox*>(Control);
    TCanvas* canvas = list->Canvas();
    String text = list->Items()->Strings(Index);
    // Entries of clist have a variable that may be in use; those of flist have none to look up.
    // The lookup has to come before the mark is put in front, because the text is the field name
    // it searches for.
    if (list == clist)
        if (TVekDBVar* var = GetDbVar(SelectedGuide(), text); var && VarUsed(var)) {
            text = u"> " + text;
            Mark(canvas, State.Contains(odSelected), clGreen);
        }
    // Filling comes after Mark here: for a selected row Mark changes the brush, and the whole row
    // should take that colour.
    canvas->FillRect(Rect);
    canvas->TextOut(Rect.left + 4, Rect.top, text);
}

void TVekDSVariableOptions::TotalVarListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State)
{
    TCanvas* canvas = TotalVarList->Canvas();
    canvas->FillRect(Rect);
    // Row and list index can be out of step for a moment while the list is being refilled, so an
    // index without a row paints just the background.
    if (Index < 0 || Index >= static_cast<int>(TotalList.size()))
        return;
    const TTotalItem& row = *TotalList[static_cast<size_t>(Index)];
    const bool selected = State.Contains(odSelected);
    Rect.left += 4;
    const int c1 = Rect.left;
    // Column starts depend on the list's width. With 500 pixels and a right edge of 500, c1 is 4,
    // c2 is 4 + 225 + 1 = 230 and c3 is 230 + 135 + 1 = 366.
    const int c2 = c1 + R(0.45 * TotalVarList->Width()) + 1;
    const int c3 = c2 + R(0.5 * (Rect.right - c2)) + 1;
    // The header captions are moved while a row is painted, which keeps them above the columns
    // after a resize. An empty list paints no rows, so its captions stay where they were.
    TotalLabel->SetLeft(c1);
    totalLevelLabel->SetLeft(c2);
    TotalVariableLabel->SetLeft(c3);
    if (row.Used)
        Mark(canvas, selected, clGreen);
    ColumnText(canvas, c1, c2 - 1, Rect, (row.Used ? u"> " : u"") + row.TotalName);
    // Saved after the green mark and before the red one, so the last column returns to the row's
    // own colours and red stays confined to the level.
    const TColor brush = canvas->Brush()->Color();
    const TColor font = canvas->Font()->Color();
    if (!row.LevelMatch)
        Mark(canvas, selected, clRed);
    ColumnText(canvas, c2, c3 - 1, Rect, (row.LevelMatch ? u"" : u"* ") + row.TotalLevelName);
    canvas->Brush()->SetColor(brush);
    canvas->Font()->SetColor(font);
    ColumnText(canvas, c3, Rect.right, Rect, row.TotalVarName);
}

void TVekDSVariableOptions::ExprVarListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State)
{
    TCanvas* canvas = ExprVarList->Canvas();
    canvas->FillRect(Rect);
    if (Index < 0 || Index >= static_cast<int>(ExprList.size()))
        return;
    const TExprItem& row = *ExprList[static_cast<size_t>(Index)];
    Rect.left += 4;
    const int c1 = Rect.left;
    // At a width and right edge of 500 the columns start at 4, 130, 253 and 439.
    const int c2 = c1 + R(0.25 * ExprVarList->Width()) + 1;
    const int c3 = c2 + R(0.33 * (Rect.right - c2)) + 1;
    const int c4 = c3 + R(0.75 * (Rect.right - c3)) + 1;
    ExprLabel->SetLeft(c1);
    ExprLevelLabel->SetLeft(c2);
    ExprEventLabel->SetLeft(c3);
    ExprTypeLabel->SetLeft(c4);
    // The colour is not reset afterwards, so a used variable is green across all four columns.
    if (row.Used)
        Mark(canvas, State.Contains(odSelected), clGreen);
    ColumnText(canvas, c1, c2 - 1, Rect, (row.Used ? u"> " : u"") + row.ExprName);
    ColumnText(canvas, c2, c3 - 1, Rect, row.ExprLevelName);
    ColumnText(canvas, c3, c4 - 1, Rect, row.ExprEventName);
    ColumnText(canvas, c4, Rect.right, Rect, row.ExprTypeName);
}

void TVekDSVariableOptions::DBVarListDrawItem(TWinControl*, int Index, TRect Rect, TOwnerDrawState State)
{
    TCanvas* canvas = DBVarList->Canvas();
    canvas->FillRect(Rect);
    if (Index < 0 || Index >= static_cast<int>(DBList.size()))
        return;
    const TDBItem& row = *DBList[static_cast<size_t>(Index)];
    const bool selected = State.Contains(odSelected);
    Rect.left += 4;
    const int c1 = Rect.left;
    const int c2 = c1 + R(0.25 * DBVarList->Width()) + 1;
    // The space after the name is split by whole-number division: for a width and right edge of
    // 500, c2 is 130 and a quarter is 92, so the next columns start at 223 and 316. The level
    // column takes what remains.
    const int quarter = (Rect.right - c2) / 4;
    const int c3 = c2 + quarter + 1;
    const int c4 = c3 + quarter + 1;
    DBLabel->SetLeft(c1);
    DBSourceLabel->SetLeft(c2);
    DBFieldLabel->SetLeft(c3);
    DBLevelLabel->SetLeft(c4);
    if (row.Used)
        Mark(canvas, selected, clGreen);
    ColumnText(canvas, c1, c2 - 1, Rect, (row.Used ? u"> " : u"") + row.DBName);
    ColumnText(canvas, c2, c3 - 1, Rect, row.DataSourceName);
    ColumnText(canvas, c3, c4 - 1, Rect, row.DataField);
    // The level is the last column, so unlike in the total list no colours need to be restored
    // after the red mark.
    if (!row.LevelMatch)
        Mark(canvas, selected, clRed);
    ColumnText(canvas, c4, Rect.right, Rect, (row.LevelMatch ? u"" : u"* ") + row.LevelName);
}

// --- Clicks ----------------------------------------------------------------------------------------------------------

void TVekDSVariableOptions::ClearOtherSelections(TCustomListBox* Keep)
{
    // Keeps selections in one list at a time; null for Keep clears all five. The guide grid is
    // left out because its current row decides what the field lists show.
    for (TListBox* list : {ExprVarList, TotalVarList, flist, clist, DBVarList})
        if (list != Keep)
            list->ClearSelection();
}

void TVekDSVariableOptions::DataSourceListClick(TObject*)
{
    TVekDSGuide* guide = SelectedGuide();
    // The designer's selection follows the window: the guide if the row has one, otherwise the
    // page.
    if (guide)
        ComponentSelect(PageDesigner(), guide);
    else
        SelectPage();
    // The field lists belong to the guide, so they are refilled whenever the current row may have
    // changed.
    UpdateCFList();
    ClearOtherSelections(nullptr);
}

void TVekDSVariableOptions::flistClick(TObject*)
{
    // An available field has no variable that the designer could select, so the page is selected
    // instead.
    SelectPage();
    ClearOtherSelections(flist);
}

void TVekDSVariableOptions::clistClick(TObject*)
{
    TVekDSGuide* guide = SelectedGuide();
    if (clist->ItemIndex() >= 0 && guide) {
        // With several entries selected, the topmost one decides which variable the designer
        // shows. When the click has removed the last selection, the page is selected.
        const std::vector<String> entries = SelectedEntries(clist);
        TVekDBVar* var = entries.empty() ? nullptr : GetDbVar(guide, entries.front());
        if (var)
            ComponentSelect(PageDesigner(), var);
        else
            SelectPage();
    }
    ClearOtherSelections(clist);
}

// Also called directly by SelectNewRows and ExprAddClick after they change a selection, so it must
// depend on nothing but the list passed as Sender.
void TVekDSVariableOptions::VarListClick(TObject* Sender)
{
    auto* list = dynamic_cast<TListBox*>(Sender);
    if (!list)
        return;
    const int index = list->ItemIndex();
    // Stays 0 for a list that is none of the three, which makes the index test below fail so that
    // no variable is looked up.
    int rows = 0;
    String name;
    if (list == ExprVarList) {
        rows = static_cast<int>(ExprList.size());
        name = index >= 0 && index < rows ? ExprList[static_cast<size_t>(index)]->ExprName : String();
    } else if (list == TotalVarList) {
        rows = static_cast<int>(TotalList.size());
        name = index >= 0 && index < rows ? TotalList[static_cast<size_t>(index)]->TotalName : String();
    } else if (list == DBVarList) {
        rows = static_cast<int>(DBList.size());
        name = index >= 0 && index < rows ? DBList[static_cast<size_t>(index)]->DBName : String();
    }
    if (index >= 0 && index < rows) {
        if (TVekVar* var = GetVar(name))
            ComponentSelect(PageDesigner(), var);
        else
            SelectPage();
    }
    ClearOtherSelections(list);
}

void TVekDSVariableOptions::DataSourceListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft)
        return;
    // The row under the mouse as the grid shows it now: a check box drawn
    // before the grid scrolled is no longer where its row is.
    int col = -1;
    int row = -1;
    // Rules out clicks beside the grid and on the placeholder row of an empty one.
    if (!DataSourceList->MouseToCell(X, Y, col, row) || row < 0 || row >= static_cast<int>(DsgList.size()))
        return;
    const TRect cell = DataSourceList->CellRect(0, row);
    const TRect box = Bounds(cell.left + 5, cell.top + 3, 12, 12);
    // The edges count as inside. For a cell at left 0 and top 17 the box reaches from 5 to 17
    // across and from 20 to 32 down.
    if (X < box.left || X > box.right || Y < box.top || Y > box.bottom)
        return;
    TVekDSGuide* guide = GetDataSourceGuide(DsgList[static_cast<size_t>(row)]->DataSourceName);
    // A guide for which KivIsAncestor holds cannot be switched here.
    if (!guide || KivIsAncestor(guide))
        return;
    // Switching automatic creation changes which fields have variables, so both field lists are
    // refilled afterwards.
    ToggleCreateVariables(guide);
    UpdateCFList();
}

// --- Drag and drop ----------------------------------------------------------------------------------------------------

void TVekDSVariableOptions::ListDragOver(TObject* Sender, TObject* Source, int, int, TDragState, bool& Accept)
{
    // Decides which source each list accepts. Fields move between the two field lists, totals are
    // made from variables, and manual database variables are made from fields.
    if (Sender == clist) {
        Accept = Source == flist;
    } else if (Sender == flist) {
        TVekDSGuide* guide = SelectedGuide();
        // While automatic creation is on, each field is meant to have its variable, so entries may
        // be dragged back only after it is switched off.
        Accept = Source == clist && guide && !guide->CreateVariables();
    } else if (Sender == TotalVarList) {
        Accept = Source == clist || Source == ExprVarList || Source == DBVarList;
    } else if (Sender == DBVarList) {
        Accept = Source == clist || Source == flist;
    } else {
        Accept = false;
    }
}

void TVekDSVariableOptions::ListDragDrop(TObject* Sender, TObject* Source, int X, int Y)
{
    bool accept = false;
    // Asks the same rule as during the drag, so the permitted pairs are written down once and a
    // drop cannot do what dragging would have refused.
    ListDragOver(Sender, Source, X, Y, dsDragMove, accept);
    if (!accept)
        return;
    // The test above has limited Source to the form's own list boxes, so the casts below do not
    // give null.
    if (Sender == clist)
        FListDefine();
    else if (Sender == flist)
        CListDelete();
    else if (Sender == TotalVarList)
        AddTotal(dynamic_cast<TListBox*>(Source));
    else if (Sender == DBVarList)
        AddManualDBVar(dynamic_cast<TListBox*>(Source));
}

// --- Menus ---------------------------------------------------------------------------------------------------------------

TCustomListBox* TVekDSVariableOptions::ListOfMenu(TObject* Sender) const
{
    // Goes from the clicked item to the menu at the top, which also works from within a submenu.
    // The result is null for a sender that is no menu item and for the guide grid's menu, since
    // the grid is not a list box.
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TMenu* menu = item ? item->GetParentMenu() : nullptr;
    if (menu == clistPopup)
        return clist;
    if (menu == flistpopup)
        return flist;
    if (menu == ExprListPopup)
        return ExprVarList;
    if (menu == TotalListPopup)
        return TotalVarList;
    if (menu == DBListPopup)
        return DBVarList;
    return nullptr;
}

void TVekDSVariableOptions::clistPopupPopup(TObject*)
{
    TVekDSGuide* guide = SelectedGuide();
    // Variables can be removed one by one only while automatic creation is off, the same condition
    // that ListDragOver sets for dragging them back.
    Delete1->SetEnabled(DsgOk() && guide && !KivIsAncestor(guide) && !guide->CreateVariables() &&
                        clist->SelCount() > 0);
    SelectAllUnused1->SetEnabled(clist->Count() > 0);
    SelectAll1->SetEnabled(clist->Count() > 0);
}

void TVekDSVariableOptions::flistpopupPopup(TObject*)
{
    TVekDSGuide* guide = SelectedGuide();
    flistAdd->SetEnabled(!KivIsAncestor(guide) && flist->SelCount() > 0);
    flistSelectAll->SetEnabled(flist->Count() > 0);
}

void TVekDSVariableOptions::VarListPopupPopup(TObject* Sender)
{
    // Sender is the menu itself, not an item. Anything other than the expression or total menu is
    // taken to be the database menu, so this handler must not be attached to a fourth one.
    TMenuItem* deleteItem = Sender == ExprListPopup ? ExprDelete : Sender == TotalListPopup ? TotalDelete : DBDelete;
    TMenuItem* unusedItem =
        Sender == ExprListPopup ? ExprUnused : Sender == TotalListPopup ? TotalSelectAllUnused : DBSelectUnused;
    TMenuItem* allItem = Sender == ExprListPopup ? ExprSelectAll : Sender == TotalListPopup ? TotalSelectAll : DBSelectAll;
    // Takes the list from the chosen item's own menu, which keeps menu and list paired in
    // ListOfMenu alone.
    TCustomListBox* list = ListOfMenu(deleteItem);
    deleteItem->SetEnabled(list->SelCount() > 0);
    unusedItem->SetEnabled(list->Count() > 0);
    allItem->SetEnabled(list->Count() > 0);
    ExprAdd->SetEnabled(true);
    Add1->SetEnabled(true);
}

void TVekDSVariableOptions::DSListPopupPopup(TObject*)
{
    RevertDsgItem->SetVisible(true);
    DeleteDsgItem->SetVisible(true);
    // The submenu is built anew each time it opens; without clearing, names from earlier openings
    // would pile up.
    AddDsgItem->Clear();
    TVekPage* page = GetGroupPage();
    TStringList* names = page ? page->NoDsgList() : nullptr;
    // The Add entry shows only when the page has names to offer, so no empty submenu appears.
    const bool any = names && names->Count() > 0;
    AddDsgItem->SetVisible(any);
    if (!any)
        return;
    for (int i = 0; i < names->Count(); ++i)
        MenuItem(this, AddDsgItem, nullptr, names->Strings(i), [this](TObject* s) { AddDsgItemClick(s); });
}

void TVekDSVariableOptions::Delete1Click(TObject*)
{
    // A click in clist may have selected the variable in the designer, so the selection moves to
    // the page before CListDelete removes it.
    SelectPage();
    CListDelete();
}

void TVekDSVariableOptions::flistAddClick(TObject*) { FListDefine(); }

void TVekDSVariableOptions::SelectAllClick(TObject* Sender)
{
    if (TCustomListBox* list = ListOfMenu(Sender))
        list->SelectAll();
}

void TVekDSVariableOptions::SelectAllUnusedClick(TObject* Sender)
{
    TCustomListBox* list = ListOfMenu(Sender);
    if (!list)
        return;
    // Sets the state of each row both ways, so used entries that were selected before lose their
    // selection.
    for (int i = 0; i < list->Count(); ++i)
        list->SetSelected(i, !VarUsed(EntryVar(list, i)));
}

void TVekDSVariableOptions::DeleteClick(TObject* Sender)
{
    if (TCustomListBox* list = ListOfMenu(Sender))
        DeleteETList(list);
}

void TVekDSVariableOptions::ExprAddClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !PageManager)
        return;
    // The tag was set when the menu was built. The range test below turns away an item whose tag
    // is not one of the offered types.
    const auto type = static_cast<TVekDataTypes>(item->Tag());
    if (type < dtypeString || type > dtypeCurrency)
        return;
    AddExprVar(type);
    // Takes the last row to be the new variable, makes it the sole selection and runs the click
    // handler so that the designer shows it.
    if (ExprVarList->Count() > 0) {
        ExprVarList->ClearSelection();
        ExprVarList->SetSelected(ExprVarList->Count() - 1, true);
        ExprVarList->SetItemIndex(ExprVarList->Count() - 1);
        VarListClick(ExprVarList);
    }
}

void TVekDSVariableOptions::Add1Click(TObject*)
{
    if (PageManager)
        AddBlankDBVar();
}

void TVekDSVariableOptions::DeleteDsgItemClick(TObject*) { DeleteGuide(SelectedGuide()); }

void TVekDSVariableOptions::AddDsgItemClick(TObject* Sender)
{
    // The caption carries the guide's name, as DSListPopupPopup put it there.
    if (auto* item = dynamic_cast<TMenuItem*>(Sender))
        AddGuide(item->Caption());
}

void TVekDSVariableOptions::RevertDsgItemClick(TObject*) { RevertGuide(SelectedGuide()); }

// --- Buttons ----------------------------------------------------------------------------------------------------------------

void TVekDSVariableOptions::Button1Click(TObject*) { Close(); }

void TVekDSVariableOptions::Button2Click(TObject*)
{
    TKivFreeOnExit<TVekVarHelp> help(new TVekVarHelp(Application()));
    // Returns after the user has closed the help window, so the window need not outlive this
    // method.
    help->ShowModal();
}

void TVekDSVariableOptions::Button3Click(TObject*) { Optimize(); }

void TVekDSVariableOptions::Button4Click(TObject*)
{
    // Reports the rows as they were last built, without rebuilding them first. Nothing happens
    // without a page.
    if (TVekPage* page = GetGroupPage())
        RunVReport(page, DsgList, ExprList, TotalList, DBList);
}

// --- The band manager's seam ---------------------------------------------------------------------------------------------

TCustomForm* VekCreateDataControlCentre(TVekPageManager* Manager)
{
    auto* centre = new TVekDSVariableOptions(Application());
    // Has to follow construction, because FormCreate sets this field to null.
    centre->PageManager = Manager;
    // Asks the manager to announce its removal, which Notification relies on to drop the pointer.
    // A null manager is accepted and leaves a window without a page. The window is returned
    // without being shown.
    if (Manager)
        Manager->FreeNotification(centre);
    return centre;
}

// Puts the factory above into the VekCreateDataControl hook, through which other code can create
// this window without naming its class. It has to run before the hook is first used.
void VekDataControlStartup() { VekCreateDataControl = VekCreateDataControlCentre; }
