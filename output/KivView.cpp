/*
 * Runs the report preview window: it builds the controls in code, shows page files in one or two
 * panes and drives opening, saving and printing. Menu, toolbar and keyboard commands act on
 * CurrentPreview, and UpdatePage then copies that pane's state to the meter, page label and
 * caption. A report still being recorded is lent through SetKivFile and remembered in FBorrowed;
 * the window hands such a file back through OnKivFileGone, while LetGo deletes files that are not
 * on loan. FViewerMode holds the generating and printing states, and opening, closing or saving a
 * file is refused until it is empty.
 */
#include "output/KivView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "output/KivDest.h"
#include "output/KivExport.h"
#include "output/KivFormParts.h"
#include "output/KivGlyphs.h"
#include "output/KivGoto.h"
#include "output/KivPStat.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StringTable.h"

// Initial folder of the open and save dialogs. FormCreate reads it once, so a change reaches only
// viewers created afterwards.
String KivViewerDir;
// Called at the end of FormCreate, when the controls exist and the left pane is selected, but
// before a file has been given to the viewer.
TKivViewEvent KivViewEvent = nullptr;

String KivVersion() { return u"2.17"; }

void KivViewerShutdown() { KivViewerDir.clear(); }

namespace {

constexpr int ScrollIncrement = 24;

// Index of the first character after the last slash of either kind, or 0 for a bare name:
// "a/b.kiv" gives 2.
size_t NameStart(const String& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == String::npos ? 0 : slash + 1;
}

// The path with its extension (from the name's last dot) replaced by ext.
String ReplaceExtension(const String& path, const String& ext)
{
    const size_t start = NameStart(path);
    const size_t dot = path.rfind(u'.');
    // A dot before the name belongs to a folder. In "a.b/c" the dot is at 1 and the name starts at
    // 4, so the extension is appended instead of cutting the folder.
    if (dot == String::npos || dot < start)
        return path + ext;
    return path.substr(0, dot) + ext;
}

// The extension with its dot, or an empty string when the name has none. As above, dots in folder
// names do not count.
String Extension(const String& path)
{
    const size_t start = NameStart(path);
    const size_t dot = path.rfind(u'.');
    return dot == String::npos || dot < start ? String() : path.substr(dot);
}

// Buttons share one row, 6 from the top and 25 high. Callers step left by 26 for the default
// width, which leaves a gap of one.
TSpeedButton* ToolButton(TKivViewer* viewer, const char16_t* name, int left, int width = 25)
{
    return KivPlace<TSpeedButton>(viewer, viewer->ToolBar, name, left, 6, width, 25);
}

// The viewer owns the item, and the parent lists items in the order of these calls, so the call
// order in BuildMenu is the order on screen.
TMenuItem* MenuItem(TKivViewer* viewer, TMenuItem* parent, const char16_t* name, const String& caption)
{
    auto* item = new TMenuItem(viewer);
    item->SetName(name);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

void Separator(TKivViewer* viewer, TMenuItem* parent)
{
    auto* line = new TMenuItem(viewer);
    line->SetCaption(u"-");
    parent->Add(line);
}

// Starts hidden: the divider appears with the second pane, and the cursor line only while the
// divider is dragged.
TPanel* SidePanel(TKivViewer* viewer, const char16_t* name, int width)
{
    auto* panel = new TPanel(viewer);
    panel->SetName(name);
    panel->SetParent(viewer);
    panel->SetWidth(width);
    panel->SetAlign(alRight);
    panel->SetVisible(false);
    return panel;
}

}  // namespace

TClass TKivViewer::StaticClass() { return DefineClass<TKivViewer, TForm>(u"TKivViewer"); }

TKivViewer::TKivViewer(TComponent* AOwner) : TForm(AOwner)
{
    SetClientWidth(752);
    SetClientHeight(486);
    Font()->SetName(u"Arial");
    Font()->SetHeight(-13);
    BuildToolBar();
    BuildPreviews();
    BuildMenu();

    PrinterSetup = new TPrinterSetupDialog(this);
    PrinterSetup->SetName(u"PrinterSetup");
    OpenFileDialog = new TOpenDialog(this);
    OpenFileDialog->SetName(u"OpenFileDialog");
    OpenFileDialog->SetDefaultExt(u"Kiv");
    OpenFileDialog->SetFileName(u"KivFile.kiv");
    OpenFileDialog->SetFilter(u"Kiv File (*.kiv)|*.kiv|All Files (*.*)|*.*");
    SaveFileDialog = new TSaveDialog(this);
    SaveFileDialog->SetName(u"SaveFileDialog");
    SaveFileDialog->SetFileName(u"KivFile.kiv");

    // The handlers are attached before DoCreate, and DoCreate comes last because FormCreate
    // touches the toolbar, panes, menu and dialogs built above.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    HandleNeeded();
    DoCreate();
}

// FormDestroy is also attached to OnDestroy and tolerates a second run: the first one clears
// FBorrowed and OnKivFileGone, so the lender is not told twice.
TKivViewer::~TKivViewer() { FormDestroy(this); }

void TKivViewer::BuildToolBar()
{
    ToolBar = new TPanel(this);
    ToolBar->SetName(u"ToolBar");
    ToolBar->SetParent(this);
    ToolBar->SetHeight(37);
    ToolBar->SetAlign(alTop);
    ToolBar->SetCaption(String());
    ToolBar->OnDblClick = [this](TObject* s) { ToolBarDblClick(s); };
    ToolBar->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ToolBarMouseDown(s, b, sh, x, y);
    };

    btnOpen = ToolButton(this, u"btnOpen", 2);
    btnOpen->SetHint(u"Open Report");
    btnOpen->OnClick = [this](TObject* s) { Open1Click(s); };
    btnSave = ToolButton(this, u"btnSave", 28);
    btnSave->SetHint(u"Save Report");
    btnSave->OnClick = [this](TObject* s) { Save1Click(s); };
    sendprinter = ToolButton(this, u"sendprinter", 54);
    sendprinter->OnClick = [this](TObject* s) { sendprinterClick(s); };
    sendprinter->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        sendprinterMouseDown(s, b, sh, x, y);
    };
    // Closes the whole window, as mitemExit does, whereas Close1 in the menu only empties the
    // current pane.
    btnClose = ToolButton(this, u"btnClose", 80, 70);
    btnClose->SetParentFont(false);
    btnClose->Font()->SetStyle(TFontStyles{fsBold});
    btnClose->OnClick = [this](TObject* s) { btnCloseClick(s); };

    ZoomValues = KivPlace<TComboBox>(this, ToolBar, u"ZoomValues", 156, 7, 96, 23);
    ZoomValues->SetStyle(csDropDownList);
    ZoomValues->SetDropDownCount(15);
    // The order must match TKivZoom: ZoomValuesChange casts the item index straight to that type,
    // and SelectPreview writes a pane's KivZoom back as the index.
    for (const char16_t* item : {u"200%", u"150%", u"100%", u"75%", u"50%", u"25%", u"10%", u"Page Width",
                                 u"Page Height", u"Whole Page"})
        ZoomValues->Items()->Add(item);
    ZoomValues->OnChange = [this](TObject* s) { ZoomValuesChange(s); };

    firstpage = ToolButton(this, u"firstpage", 256);
    firstpage->OnClick = [this](TObject* s) { firstpageClick(s); };
    PreviousPage = ToolButton(this, u"PreviousPage", 282);
    PreviousPage->OnClick = [this](TObject* s) { PreviousPageClick(s); };

    PageNum = new TLabel(this);
    PageNum->SetName(u"PageNum");
    PageNum->SetParent(ToolBar);
    PageNum->SetAutoSize(false);
    PageNum->SetBounds(310, 8, 94, 21);
    PageNum->SetAlignment(taCenter);
    PageNum->SetParentFont(false);
    PageNum->Font()->SetName(u"Arial");
    PageNum->Font()->SetHeight(-12);
    PageNum->OnDblClick = [this](TObject* s) { GotoPage1Click(s); };

    NextPage = ToolButton(this, u"NextPage", 408);
    NextPage->OnClick = [this](TObject* s) { NextPageClick(s); };
    LastPage = ToolButton(this, u"LastPage", 434);
    LastPage->OnClick = [this](TObject* s) { LastPageClick(s); };

    LoadMeter = KivPlace<TKivMeter>(this, ToolBar, u"LoadMeter", 472, 6, 97, 25);
    LoadMeter->SetMeterColor(clYellow);
    LoadMeter->SetBackGroundColor(clWhite);
    LoadMeter->SetBorderStyle(bsSingle);
    // The meter runs in percent, and UpdatePage takes a progress of 100 as the end of loading.
    LoadMeter->SetMin(0);
    LoadMeter->SetMax(100);
    LoadMeter->SetShowText(true);

    Stop = ToolButton(this, u"Stop", 580);
    // Disabled until SetGenerating turns it on, since there is nothing to stop before a report is
    // being recorded.
    Stop->SetEnabled(false);
    Stop->OnClick = [this](TObject* s) { StopClick(s); };

    const std::pair<TSpeedButton*, TViewerGlyphKind> glyphs[] = {
        {btnOpen, TViewerGlyphKind::Open},
        {btnSave, TViewerGlyphKind::Save},
        {sendprinter, TViewerGlyphKind::Print},
        {firstpage, TViewerGlyphKind::FirstPage},
        {PreviousPage, TViewerGlyphKind::PreviousPage},
        {NextPage, TViewerGlyphKind::NextPage},
        {LastPage, TViewerGlyphKind::LastPage},
        {Stop, TViewerGlyphKind::Stop},
    };
    for (const auto& [button, kind] : glyphs)
        KivAssignGlyph(button, kind);
}

void TKivViewer::BuildPreviews()
{
    LeftPreview = new TKivPreview(this);
    LeftPreview->SetName(u"LeftPreview");
    LeftPreview->SetParent(this);
    LeftPreview->SetAlign(alClient);
    RightPreview = new TKivPreview(this);
    RightPreview->SetName(u"RightPreview");
    RightPreview->SetParent(this);
    RightPreview->SetWidth(374);
    RightPreview->SetAlign(alRight);
    RightPreview->SetVisible(false);
    // Both panes share the scroll handlers, which tell them apart by the sender. Clicks have
    // separate handlers because each selects its own pane.
    for (TKivPreview* p : {LeftPreview, RightPreview}) {
        p->HorzScrollBar()->SetIncrement(ScrollIncrement);
        p->VertScrollBar()->SetIncrement(ScrollIncrement);
        p->OnVertScroll = [this](TObject* s) { PreviewVertScroll(s); };
        p->OnHorzScroll = [this](TObject* s) { PreviewHorzScroll(s); };
    }
    LeftPreview->OnClick = [this](TObject* s) { LeftPreviewClick(s); };
    RightPreview->OnClick = [this](TObject* s) { RightPreviewClick(s); };

    Divider = SidePanel(this, u"Divider", 4);
    Divider->SetCursor(crHSplit);
    Divider->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DividerMouseDown(s, b, sh, x, y);
    };
    Divider->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { DividerMouseMove(s, sh, x, y); };
    Divider->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        DividerMouseUp(s, b, sh, x, y);
    };
    // A black line one pixel wide that shows where the divider would land during a drag, while the
    // panes keep their size.
    CursorPosition = SidePanel(this, u"CursorPosition", 1);
    CursorPosition->SetBevelOuter(bvNone);
    CursorPosition->SetParentColor(false);
    CursorPosition->SetColor(clBlack);
}

void TKivViewer::BuildMenu()
{
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(u"MainMenu1");
    TMenuItem* root = MainMenu1->Items();
    // These captions are replaced from the string table in FormCreate, except those of Help1 and
    // KeyboardHelp1, which stay as written here.
    File1 = MenuItem(this, root, u"File1", u"&File");
    Open1 = MenuItem(this, File1, u"Open1", u"&Open");
    Close1 = MenuItem(this, File1, u"Close1", u"&Close");
    Separator(this, File1);
    Save1 = MenuItem(this, File1, u"Save1", u"&Save");
    Separator(this, File1);
    PrintSetup1 = MenuItem(this, File1, u"PrintSetup1", u"Printer Setup");
    Print1 = MenuItem(this, File1, u"Print1", u"Print");
    Separator(this, File1);
    mitemExit = MenuItem(this, File1, u"mitemExit", u"&Exit");
    Options1 = MenuItem(this, root, u"Options1", u"&Options");
    Synchronized = MenuItem(this, Options1, u"Synchronized", u"&Synchronize");
    ViewToolbar = MenuItem(this, Options1, u"ViewToolbar", u"&Toolbar");
    ViewToolbar->SetChecked(true);
    TwoPages = MenuItem(this, Options1, u"TwoPages", u"Two Pa&ge");
    Navigate1 = MenuItem(this, root, u"Navigate1", u"&Navigate");
    Next1 = MenuItem(this, Navigate1, u"Next1", u"Next Page");
    Back1 = MenuItem(this, Navigate1, u"Back1", u"Previous Page");
    FirstPage1 = MenuItem(this, Navigate1, u"FirstPage1", u"First Page");
    LastPage1 = MenuItem(this, Navigate1, u"LastPage1", u"Last Page");
    GotoPage1 = MenuItem(this, Navigate1, u"GotoPage1", u"Jump To Page");
    Help1 = MenuItem(this, root, u"Help1", u"Help");
    KeyboardHelp1 = MenuItem(this, Help1, u"KeyboardHelp1", u"Keyboard Help");

    // Menu items call the same handlers as their toolbar buttons, so a change to one of those
    // handlers affects both routes.
    Open1->OnClick = [this](TObject* s) { Open1Click(s); };
    Close1->OnClick = [this](TObject* s) { Close1Click(s); };
    Save1->OnClick = [this](TObject* s) { Save1Click(s); };
    PrintSetup1->OnClick = [this](TObject* s) { PrintSetup1Click(s); };
    Print1->OnClick = [this](TObject* s) { sendprinterClick(s); };
    mitemExit->OnClick = [this](TObject* s) { btnCloseClick(s); };
    Synchronized->OnClick = [this](TObject* s) { SynchronizedClick(s); };
    ViewToolbar->OnClick = [this](TObject* s) { ViewToolbarClick(s); };
    TwoPages->OnClick = [this](TObject* s) { TwoPagesClick(s); };
    Next1->OnClick = [this](TObject* s) { NextPageClick(s); };
    Back1->OnClick = [this](TObject* s) { PreviousPageClick(s); };
    FirstPage1->OnClick = [this](TObject* s) { firstpageClick(s); };
    LastPage1->OnClick = [this](TObject* s) { LastPageClick(s); };
    GotoPage1->OnClick = [this](TObject* s) { GotoPage1Click(s); };
    KeyboardHelp1->OnClick = [this](TObject* s) { KeyboardHelp1Click(s); };
    SetMenu(MainMenu1);
}

// --- Creation -------------------------------------------------------------------------

void TKivViewer::FormCreate(TObject*)
{
    FGenerating = false;
    ShowFirst = true;

    const int screenWidth = Screen()->Width();
    const int screenHeight = Screen()->Height();
    const int height = screenHeight * 9 / 10;
    // Nine tenths of the screen height, and three quarters of that as width, capped at nine tenths
    // of the screen width. On a 1920 by 1080 screen this gives 729 by 972, placed at 96, 54.
    SetBounds(screenWidth / 20, screenHeight / 20, std::min(height * 3 / 4, screenWidth * 9 / 10), height);
    SetPosition(poDesigned);

    File1->SetCaption(LoadStr(56471));
    Open1->SetCaption(LoadStr(56474));
    Close1->SetCaption(LoadStr(56475));
    Save1->SetCaption(LoadStr(56476));
    PrintSetup1->SetCaption(LoadStr(56477));
    Print1->SetCaption(LoadStr(56478));
    mitemExit->SetCaption(LoadStr(56479));
    Options1->SetCaption(LoadStr(56472));
    Synchronized->SetCaption(LoadStr(56480));
    ViewToolbar->SetCaption(LoadStr(56481));
    TwoPages->SetCaption(LoadStr(56482));
    Navigate1->SetCaption(LoadStr(56473));
    Next1->SetCaption(LoadStr(56483));
    Back1->SetCaption(LoadStr(56484));
    FirstPage1->SetCaption(LoadStr(56485));
    LastPage1->SetCaption(LoadStr(56486));
    GotoPage1->SetCaption(LoadStr(56487));
    NextPage->SetHint(LoadStr(56483));
    PreviousPage->SetHint(LoadStr(56484));
    firstpage->SetHint(LoadStr(56485));
    LastPage->SetHint(LoadStr(56486));
    btnClose->SetHint(LoadStr(56489));
    btnClose->SetCaption(LoadStr(56488));
    sendprinter->SetHint(LoadStr(56490));
    Stop->SetHint(LoadStr(56491));
    ZoomValues->SetHint(LoadStr(56492));
    PageNum->SetHint(LoadStr(56493));
    SetCaption(LoadStr(56470));

    // Gives CurrentPreview its first value. UpdatePage and the command handlers use it without a
    // null check, so this must come before the view event below.
    SelectPreview(LeftPreview);
    OpenFileDialog->SetInitialDir(KivViewerDir);
    SaveFileDialog->SetInitialDir(KivViewerDir);
    SaveFileDialog->OnTypeChange = [this](TObject* s) { SaveFileDialogTypeChange(s); };
    // The form sees keys before the focused control does, which lets FormKeyDown steer the current
    // pane wherever the focus is.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    if (KivViewEvent)
        KivViewEvent(this);
}

// --- The file being recorded ----------------------------------------------------------------

void TKivViewer::SetKivFile(TKivFile* AF)
{
    // A null file is ignored and the pane keeps what it shows.
    if (!AF)
        return;
    LoadMeter->SetProgress(0);
    // The generating state lasts until UpdatePage sees 100 percent, or until Stop or closing the
    // window ends it.
    SetGenerating(true);
    ShowFirst = true;
    // A file already shown in this pane is not let go, because LetGo could delete it or report it
    // gone just before it is loaded again. Its ownership then stays as it was.
    if (CurrentPreview->Filer()->KivFile() != AF) {
        LetGo(CurrentPreview);
        FBorrowed = AF;
    }
    CurrentPreview->SetKivPrinterSetup(&AF->KivPrinterSetup());
    CurrentPreview->LoadFromKivFile(AF);
}

// Passes ownership of the borrowed file to the viewer. With FBorrowed cleared, LetGo deletes the
// file instead of reporting it gone. The answer is false, and nothing changes, for null or for a
// file that is not on loan.
bool TKivViewer::AdoptKivFile(TKivFile* AF)
{
    if (!AF || AF != FBorrowed)
        return false;
    FBorrowed = nullptr;
    return true;
}

// Takes the borrowed file out of both panes without deleting it and without calling OnKivFileGone,
// so the lender can go on using or freeing it. Other files are left alone.
void TKivViewer::DropKivFile(TKivFile* AF)
{
    if (!AF || AF != FBorrowed)
        return;
    for (TKivPreview* p : {LeftPreview, RightPreview})
        if (p->Filer()->KivFile() == AF) {
            p->Filer()->SetKivFile(nullptr);
            p->Invalidate();
        }
    FBorrowed = nullptr;
}

// Detaches the pane from its file and then settles who is responsible for it: a file shown in the
// other pane lives on, a borrowed one is reported gone, and the remaining ones are deleted.
void TKivViewer::LetGo(TKivPreview* p)
{
    TKivFile* file = p->Filer()->KivFile();
    if (!file)
        return;
    p->Filer()->SetKivFile(nullptr);
    // TwoPagesClick can put one file in both panes, so it must survive until the second pane lets
    // go of it too.
    const bool shownBeside = OtherPreview(p)->Filer()->KivFile() == file;
    if (shownBeside)
        return;
    if (file == FBorrowed) {
        // Cleared before the callback, so that a DropKivFile or AdoptKivFile call made from inside
        // it finds no loan and does nothing.
        FBorrowed = nullptr;
        if (OnKivFileGone)
            OnKivFileGone(this);
        return;
    }
    delete file;
}

// --- Modes -------------------------------------------------------------------------------------

void TKivViewer::SetGenerating(bool Value)
{
    // FGenerating, the Stop button and the vmGenerating mode are changed together here, so switch
    // the state through this method and not by setting the field.
    FGenerating = Value;
    Stop->SetEnabled(Value);
    if (Value)
        FViewerMode.Include(vmGenerating);
    else
        FViewerMode.Exclude(vmGenerating);
    UpdateControls();
}

void TKivViewer::UpdateControls()
{
    // While generating, the File menu and the open and save buttons are off, but the rest of the
    // toolbar works, so Stop and the print button can be used. Printing disables the whole
    // toolbar.
    File1->SetEnabled(FViewerMode.Empty());
    btnSave->SetEnabled(File1->Enabled());
    btnOpen->SetEnabled(File1->Enabled());
    ToolBar->SetEnabled(!FViewerMode.Contains(vmPrinting));
}

float TKivViewer::GetLoadPercent() const { return CurrentPreview ? CurrentPreview->LoadPercent() : 0.0f; }

void TKivViewer::UpdatePage()
{
    const double percent = GetLoadPercent();
    // Converting a double outside the range of int is undefined, so the value is clamped first,
    // and NaN or infinity counts as 0. A percentage of 99.6 rounds to 100 and therefore ends the
    // generating state below.
    LoadMeter->SetProgress(std::isfinite(percent) ? static_cast<int>(Round(std::clamp(percent, -1e9, 1e9))) : 0);
    PageNum->SetCaption(LoadStr(56443) + u" " + IntToStr(CurrentPreview->Page()) + u"/" +
                        IntToStr(CurrentPreview->PageCount()));
    // One early repaint for each file given to SetKivFile: it happens as soon as a second page
    // exists or loading is complete, so the first page appears without waiting for the whole
    // report.
    if (ShowFirst && (CurrentPreview->PageCount() > 1 || LoadMeter->Progress() == 100)) {
        ShowFirst = false;
        CurrentPreview->Repaint();
    }
    const String description = CurrentPreview->Description();
    SetCaption(description.empty() ? LoadStr(56470) : description);
    // Reaching 100 percent makes the File menu available again, unless a print is still running.
    if (LoadMeter->Progress() == 100)
        SetGenerating(false);
}

// Makes a pane the target of all commands and marks it with a border. The page label and zoom box
// are refreshed because they describe the selected pane only.
void TKivViewer::SelectPreview(TKivPreview* p)
{
    CurrentPreview = p;
    p->SetBorderStyle(bsSingle);
    OtherPreview(p)->SetBorderStyle(bsNone);
    UpdatePage();
    ZoomValues->SetItemIndex(p->KivZoom());
}

void TKivViewer::SetZoom(TKivZoom Zoom)
{
    // The box is set first because ZoomValuesChange reads the zoom from it and takes no argument.
    ZoomValues->SetItemIndex(Zoom);
    ZoomValuesChange(this);
}

// --- Closing -------------------------------------------------------------------------------------

void TKivViewer::CallAbort()
{
    if (!OnAbort)
        return;
    // An exception from the handler is passed to the application object and goes no further, so
    // StopClick and FormClose still reach the lines that clear OnAbort and end the generating
    // state.
    try {
        OnAbort(this);
    } catch (...) {
        Application()->HandleException(this);
    }
}

void TKivViewer::StopClick(TObject*)
{
    CallAbort();
    // The handler is dropped after use, so closing the window later does not abort the same report
    // again.
    OnAbort = TNotifyEvent();
    SetGenerating(false);
}

void TKivViewer::btnCloseClick(TObject*) { Close(); }

void TKivViewer::FormClose(TObject*, TCloseAction& Action)
{
    // The print loop runs further down the stack and still uses the preview:
    // it is told to stop, and the window closes once the print has returned.
    if (FViewerMode.Contains(vmPrinting)) {
        for (TKivPreview* p : {LeftPreview, RightPreview})
            if (p->KivPrinter())
                p->KivPrinter()->SetStopPrinting(true);
        // RunPrint looks at this flag when the print returns and calls Close again, by which time
        // vmPrinting is off and this branch is not taken.
        FCloseAfterPrint = true;
        Action = caNone;
        return;
    }
    // Closing during recording counts as an abort. Once generating has ended, the handler is
    // dropped without being called.
    if (FGenerating)
        CallAbort();
    OnAbort = TNotifyEvent();
    SetGenerating(false);
    Action = caFree;
}

void TKivViewer::FormDestroy(TObject*)
{
    // The panes give up the borrowed file before the lender is told, so the lender may free it
    // inside the callback.
    if (FBorrowed) {
        TKivFile* borrowed = FBorrowed;
        DropKivFile(borrowed);
        if (OnKivFileGone)
            OnKivFileGone(this);
    }
    OnKivFileGone = nullptr;
    // A file shown in both panes is left to the left pane alone, so it has a single holder when
    // the panes are torn down.
    if (LeftPreview->Filer()->KivFile() == RightPreview->Filer()->KivFile())
        RightPreview->Filer()->SetKivFile(nullptr);
}

// --- Keyboard ----------------------------------------------------------------------------------------

void TKivViewer::FormKeyDown(TObject*, WORD& Key, TShiftState Shift)
{
    const bool ctrl = Shift.Contains(ssCtrl);
    // Posts the message a scroll bar would send, with the thumb position in the high word, so keys
    // and scroll bar take the same path through the pane. Zeroing Key marks the key as handled.
    auto scroll = [&](UINT msg, int code, int thumb = 0) {
        PostMessage(CurrentPreview->Handle(), msg, MakeWParam(code, thumb), 0);
        Key = 0;
    };
    switch (Key) {
    case VK_PRIOR:
        if (ctrl)
            CurrentPreview->FirstPage();
        else
            CurrentPreview->PriorPage();
        UpdatePage();
        Key = 0;
        break;
    case VK_NEXT:
        if (ctrl)
            CurrentPreview->LastPage();
        else
            CurrentPreview->NextPage();
        UpdatePage();
        Key = 0;
        break;
    case VK_UP: scroll(WM_VSCROLL, ctrl ? SB_PAGEUP : SB_LINEUP); break;
    case VK_DOWN: scroll(WM_VSCROLL, ctrl ? SB_PAGEDOWN : SB_LINEDOWN); break;
    case VK_LEFT: scroll(WM_HSCROLL, ctrl ? SB_PAGELEFT : SB_LINELEFT); break;
    case VK_RIGHT: scroll(WM_HSCROLL, ctrl ? SB_PAGERIGHT : SB_LINERIGHT); break;
    case VK_HOME:
        // Only the plain key is taken. With Shift, Ctrl or Alt held, Key stays as it is and goes
        // on to the focused control; VK_END works the same way.
        if (Shift.Empty())
            scroll(WM_HSCROLL, SB_THUMBPOSITION, 0);
        break;
    case VK_END:
        if (Shift.Empty())
            scroll(WM_HSCROLL, SB_THUMBPOSITION, 2000);
        break;
    default: break;
    }
}

void TKivViewer::KeyboardHelp1Click(TObject*)
{
    // Describes the keys handled in FormKeyDown, so a change there needs a matching change here.
    // These texts do not come from the string table.
    static const char16_t* const lines[] = {
        u"Keyboard Navigation in the KIV Previewer",
        u"",
        u"UP - scroll current page up one line",
        u"CTRL-UP - scroll current page up one screenful within the page",
        u"DOWN - scroll current page down one line",
        u"CTRL-DOWN - scroll current page down one screenful within the page",
        u"PGUP - move to previous page",
        u"CTRL-PGUP - move to first page",
        u"PGDN - move to next page",
        u"CTRL-PGDN - move to last page",
        u"RIGHT - incremental movement right",
        u"CTRL-RIGHT - move one screenful to the right",
        u"LEFT - incremental movement left",
        u"CTRL-LEFT - move one screenful to the left",
        u"HOME - move screen to left edge of page",
        u"END - move screen to right edge of page",
    };
    String text;
    for (const char16_t* line : lines)
        text += String(line) + u"\r\n";
    Application()->MessageBox(text, String(), MB_OK);
}

// --- Navigation ------------------------------------------------------------------------------------

void TKivViewer::firstpageClick(TObject*)
{
    // As in the handlers below, UpdatePage has to follow the move, since the page label is written
    // nowhere else.
    CurrentPreview->FirstPage();
    UpdatePage();
}

void TKivViewer::PreviousPageClick(TObject*)
{
    CurrentPreview->PriorPage();
    UpdatePage();
}

void TKivViewer::NextPageClick(TObject*)
{
    CurrentPreview->NextPage();
    UpdatePage();
}

void TKivViewer::LastPageClick(TObject*)
{
    CurrentPreview->LastPage();
    UpdatePage();
}

void TKivViewer::GotoPage1Click(TObject*)
{
    // Frees the dialog on every way out, including the early return on cancel and an exception
    // while the number is read.
    const TKivFreeOnExit<TKivGotoPage> dialog(new TKivGotoPage(this));
    TKivGotoPage* d = dialog.Get();
    d->Label1->SetCaption(LoadStr(56461));
    d->SetCaption(LoadStr(56460));
    d->Button1->SetCaption(LoadStr(56462));
    d->Button2->SetCaption(LoadStr(56463));
    if (d->ShowModal() != mrOk)
        return;
    const int n = StrToInt(d->PageNum->Text());
    // Numbers out of range go to the nearest end. With 12 pages, 40 shows the last page, 5 shows
    // page 5, and 0 or -3 the first. An empty pane takes the first branch for 0 and above.
    if (n >= CurrentPreview->PageCount())
        CurrentPreview->LastPage();
    else if (n >= 1)
        CurrentPreview->SetPage(n);
    else
        CurrentPreview->FirstPage();
    UpdatePage();
}

// --- Zoom and panes ----------------------------------------------------------------------------------

void TKivViewer::ZoomValuesChange(TObject*)
{
    const int index = ZoomValues->ItemIndex();
    // An index outside the named zooms, such as -1 when nothing is selected, is dropped, so the
    // cast below yields only known values.
    if (index < kz200 || index > kzPage)
        return;
    CurrentPreview->SetKivZoom(static_cast<TKivZoom>(index));
    // The other pane follows even while it is hidden, so it already has the right zoom when the
    // second page is switched on.
    if (Synchronized->Checked())
        OtherPreview(CurrentPreview)->SetKivZoom(CurrentPreview->KivZoom());
}

void TKivViewer::SynchronizedClick(TObject*)
{
    Synchronized->SetChecked(!Synchronized->Checked());
    // Switching the option on brings the panes into line at once, with the current pane as the
    // model. Switching it off leaves both zooms alone.
    if (Synchronized->Checked())
        OtherPreview(CurrentPreview)->SetZoom(CurrentPreview->Zoom());
}

// Toggles between the whole page and 100 percent. Any other zoom, such as 50 percent, goes to the
// whole page first.
void TKivViewer::ToolBarDblClick(TObject*) { SetZoom(CurrentPreview->KivZoom() == kzPage ? kz100 : kzPage); }

void TKivViewer::ToolBarMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int)
{
    // Holding Ctrl while clicking the toolbar with the left button shows the version.
    if (Button == mbLeft && Shift.Contains(ssCtrl))
        Application()->MessageBox(u"Kiv Reporter Version " + KivVersion(), String(), MB_OK);
}

// Copies the scroll position of the pane that moved, told by Sender, to the other pane. Both
// options must be on, and the copy is of the plain position, not of a share of the range.
void TKivViewer::PreviewVertScroll(TObject* Sender)
{
    auto* p = dynamic_cast<TKivPreview*>(Sender);
    if (p && Synchronized->Checked() && TwoPages->Checked())
        OtherPreview(p)->VertScrollBar()->SetPosition(p->VertScrollBar()->Position());
}

void TKivViewer::PreviewHorzScroll(TObject* Sender)
{
    auto* p = dynamic_cast<TKivPreview*>(Sender);
    if (p && Synchronized->Checked() && TwoPages->Checked())
        OtherPreview(p)->HorzScrollBar()->SetPosition(p->HorzScrollBar()->Position());
}

void TKivViewer::LeftPreviewClick(TObject*) { SelectPreview(LeftPreview); }

void TKivViewer::RightPreviewClick(TObject*) { SelectPreview(RightPreview); }

void TKivViewer::ViewToolbarClick(TObject*)
{
    ViewToolbar->SetChecked(!ViewToolbar->Checked());
    ToolBar->SetVisible(ViewToolbar->Checked());
}

void TKivViewer::LayOutRightPane()
{
    // Docked to the right in this order: the right preview at the edge, the
    // divider beside it.
    const int clientWidth = ClientWidth();
    // Positions are set before docking because controls aligned to the same edge are ordered by
    // where they stand. With a client width of 800, a right pane of 374 and a divider of 4, they
    // start at 426 and 422.
    RightPreview->SetLeft(clientWidth - RightPreview->Width());
    Divider->SetLeft(RightPreview->Left() - Divider->Width());
    // Restores the docking that DividerMouseDown removed; without it the panes would no longer
    // follow a change of window size.
    CursorPosition->SetAlign(alRight);
    RightPreview->SetAlign(alRight);
    Divider->SetAlign(alRight);
    LeftPreview->SetAlign(alClient);
    Realign();
}

void TKivViewer::TwoPagesClick(TObject*)
{
    TwoPages->SetChecked(!TwoPages->Checked());
    // An empty right pane gets the left pane's file, which both then share; LetGo relies on
    // comparing the two panes to handle that. A right pane that already holds a file keeps it.
    if (TwoPages->Checked() && !RightPreview->Filer()->KivFile())
        RightPreview->LoadFromKivFile(LeftPreview->Filer()->KivFile());
    // Otherwise the commands would go on acting on a pane that is no longer visible.
    if (!TwoPages->Checked() && CurrentPreview == RightPreview)
        SelectPreview(LeftPreview);
    // Half the window each time the option is toggled, so a width set earlier with the divider is
    // not kept.
    RightPreview->SetWidth(Width() / 2);
    RightPreview->SetVisible(TwoPages->Checked());
    Divider->SetVisible(TwoPages->Checked());
    LayOutRightPane();
}

void TKivViewer::DividerMouseDown(TObject*, TMouseButton, TShiftState, int X, int)
{
    // Out of the docking first, so that showing the cursor line moves nothing.
    DisableAlign();
    for (TControl* c : std::initializer_list<TControl*>{CursorPosition, LeftPreview, RightPreview, Divider})
        c->SetAlign(alNone);
    EnableAlign();
    // X is measured from the divider's own left edge, so adding Divider->Left() turns it into a
    // position in the window.
    CursorPosition->SetBounds(Divider->Left() + X, Divider->Top(), 1, Divider->Height());
    MouseIsDown = true;
    CursorPosition->SetVisible(true);
}

void TKivViewer::DividerMouseMove(TObject*, TShiftState, int X, int)
{
    if (!MouseIsDown)
        return;
    // Only the line moves during the drag, so the divider's left edge stays a fixed base for X.
    // The line is held between 20 and the client width less 24: for a width of 800, between 20 and
    // 776.
    const int x = std::max(20, std::min(X + Divider->Left(), ClientWidth() - 24));
    CursorPosition->SetLeft(x);
}

void TKivViewer::DividerMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    // The right pane reaches from the line to the window's edge: a line at 500 in a client width
    // of 800 gives 300.
    RightPreview->SetWidth(std::max(ClientWidth() - CursorPosition->Left(), 0));
    MouseIsDown = false;
    CursorPosition->SetVisible(false);
    LayOutRightPane();
    // The zoom is applied again after the layout, because choices such as Page Width depend on the
    // pane size that has just changed.
    ZoomValuesChange(this);
}

// --- Files ------------------------------------------------------------------------------------------------

void TKivViewer::Open1Click(TObject*)
{
    // Loading would free the file a running report still records into.
    if (!FViewerMode.Empty())
        return;
    if (!OpenFileDialog->Execute())
        return;
    // Loaded aside first: a file that fails to load leaves the shown one.
    TKivFiler loaded;
    loaded.LoadFromFile(OpenFileDialog->FileName());
    TKivFile* shown = CurrentPreview->Filer()->KivFile();
    // ShowLoaded replaces the pane's file, so one that is also shown beside or is on loan is
    // detached first. A file that belongs to this pane alone stays in place for ShowLoaded to deal
    // with.
    if (shown == OtherPreview(CurrentPreview)->Filer()->KivFile() || shown == FBorrowed)
        LetGo(CurrentPreview);
    CurrentPreview->ShowLoaded(loaded);
    UpdatePage();
}

void TKivViewer::Close1Click(TObject*)
{
    if (!FViewerMode.Empty())
        return;
    // The other pane keeps the file if it shows it too. A borrowed file is reported gone and not
    // deleted.
    LetGo(CurrentPreview);
    CurrentPreview->Repaint();
}

void TKivViewer::Save1Click(TObject*)
{
    // The cast gives null for an empty pane and for a file of another type, and in both cases
    // there is nothing to save here.
    auto* file = dynamic_cast<TKivKivFile*>(CurrentPreview->Filer()->KivFile());
    if (!file || !FViewerMode.Empty())
        return;
    if (!file->FileName().empty())
        SaveFileDialog->SetFileName(file->FileName());
    SaveFileDialog->SetFilter(u"Kiv File (*.kiv)|*.kiv");
    if (!SaveFileDialog->Execute())
        return;
    // The extension is forced whatever was typed: "report.txt" and "report" are both saved as
    // "report.kiv".
    CurrentPreview->SaveToFile(ReplaceExtension(SaveFileDialog->FileName(), u".kiv"));
}

void TKivViewer::SaveFileDialogTypeChange(TObject*)
{
    const String typed = SaveFileDialog->EditText();
    const int type = SaveFileDialog->FilterIndex();
    String result;
    if (type <= 1) {
        result = ReplaceExtension(typed, u".kiv");
    } else {
        const std::vector<TKivExportFilter*>& filters = ExportFiltersList();
        // FilterIndex counts from 1 and the first entry is the Kiv type, so export filters start
        // at 2: a type of 3 is filter 1. A missing filter leaves the typed name alone.
        const size_t index = static_cast<size_t>(type - 2);
        if (index >= filters.size() || !filters[index])
            return;
        String extensions = filters[index]->FileExtension();
        // A closing semicolon makes each pattern end the same way, so the search below matches
        // whole patterns: "*.htm;" is not found in "*.html;".
        if (extensions.empty() || extensions.back() != u';')
            extensions += u';';
        if (extensions.find(u"*" + Extension(typed) + u";") != String::npos) {
            // An extension the filter already accepts is kept, even if it is not the first in the
            // list.
            result = typed;
        } else {
            const size_t dot = extensions.find(u'.');
            const size_t semi = extensions.find(u';');
            // Takes the first pattern's extension: in "*.htm;*.html;" the dot is at 1 and the
            // semicolon at 5, which gives ".htm". With no dot before the first semicolon the
            // result is empty, and the typed extension is removed.
            const String ext = dot != String::npos && dot < semi ? extensions.substr(dot, semi - dot) : String();
            result = ReplaceExtension(typed, ext);
        }
    }
    // Only the name goes back into the box; a folder typed in front of it is dropped.
    SaveFileDialog->SetEditText(result.substr(NameStart(result)));
}

void TKivViewer::PrintSetup1Click(TObject*)
{
    CurrentPreview->KivPrinterSetup()->SetDataReset();
    PrinterSetup->Execute();
    // Runs after the dialog whether it was confirmed or cancelled, since the result of Execute is
    // not tested.
    CurrentPreview->KivPrinterSetup()->GetData();
}

// --- Printing ------------------------------------------------------------------------------------------

void TKivViewer::CheckNotPrinting() const
{
    // Looks at the pane as well as at the viewer's mode, because a pane can report printing on its
    // own. Throwing stops the caller before it opens a dialog or changes the setup.
    if (FViewerMode.Contains(vmPrinting) || CurrentPreview->Printing())
        throw Exception(u"Printing in progress.");
}

// Prints from the current pane with a status window open. vmPrinting is on for the whole run and
// is taken off on success and on failure alike, or the toolbar would stay disabled.
void TKivViewer::RunPrint(int StartPage, int EndPage, bool IgnoreSettings)
{
    FViewerMode.Include(vmPrinting);
    UpdateControls();
    auto leave = [this] {
        FViewerMode.Exclude(vmPrinting);
        UpdateControls();
    };
    try {
        // Held in a local so that the status window and the print use the same pane even if
        // another is selected meanwhile.
        TKivPreview* preview = CurrentPreview;
        // Freed at the end of the try block, so the status window is gone before the controls are
        // enabled or the viewer closes.
        const TKivFreeOnExit<TKivPreviewStatus> status(new TKivPreviewStatus(this));
        TKivPreviewStatus* window = status.Get();
        window->Preview = preview;
        window->Show();
        preview->SetIgnorePrinterSettings(IgnoreSettings);
        preview->PrintStatus = [window](TObject* s) { window->UpdateStatus(s); };
        preview->SendPagesToPrinter(StartPage, EndPage);
    } catch (...) {
        leave();
        // A failed print cancels a pending close: the window stays open and the exception goes on
        // to the caller.
        FCloseAfterPrint = false;
        throw;
    }
    leave();
    // Comes after leave(), because FormClose refuses to close while vmPrinting is set.
    if (FCloseAfterPrint) {
        FCloseAfterPrint = false;
        Close();
    }
}

void TKivViewer::sendprinterClick(TObject*)
{
    CheckNotPrinting();
    TKivPrinterSetup* setup = CurrentPreview->KivPrinterSetup();
    auto kept = std::make_unique<TKivPrinterSetup>();
    // The dialog works on the pane's own setup object, so a copy is taken beforehand to compare
    // with afterwards.
    kept->Assign(setup);
    const TKivFreeOnExit<TKivPrintDestination> dialog(new TKivPrintDestination(Application()));
    dialog->Viewer = this;
    dialog->Preview = CurrentPreview;
    setup->SetDataReset();
    dialog->KivPrinterSetup = setup;
    // IgnoreSettings is false when the setup still equals the copy and true when the dialog
    // changed something in it.
    if (dialog->ShowModal() == mrOk)
        RunPrint(dialog->StartPage, dialog->EndPage, !setup->IsEqual(kept.get()));
}

void TKivViewer::sendprinterMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    // A right click prints at once without the destination dialog; the left button goes through
    // sendprinterClick.
    if (Button != mbRight)
        return;
    CheckNotPrinting();
    RunPrint(0, 0, false);
}

// --- Showing a file from disk ------------------------------------------------------------------------------

void KivFileView(const String& FileName)
{
    // The viewer has no owner, so this holder is what frees it, also when loading the file throws.
    const TKivFreeOnExit<TKivViewer> viewer(new TKivViewer(nullptr));
    viewer->SetWindowState(wsMaximized);
    // Loads straight into the pane and not through SetKivFile, so there is no loan and no
    // generating state.
    viewer->CurrentPreview->LoadFromFile(FileName);
    viewer->UpdatePage();
    viewer->ShowModal();
}

// Opens a non-modal viewer on a file that the caller still owns, until AdoptKivFile passes it
// over. OnGone tells the caller when the viewer has let go of the file.
TKivViewer* KivOpenScreenViewer(TKivFile* AF, std::function<void(TKivViewer*)> OnGone)
{
    auto* viewer = new TKivViewer(Application());
    try {
        viewer->SetGenerating(true);
        viewer->SetKivFile(AF);
        viewer->OnKivFileGone = std::move(OnGone);
        viewer->Show();
    } catch (...) {
        // The callback is cleared and the file taken out before the viewer is freed. The caller
        // thus learns of the failure from the exception alone and still has its file.
        viewer->OnKivFileGone = nullptr;
        viewer->DropKivFile(AF);
        viewer->Free();
        throw;
    }
    return viewer;
}
