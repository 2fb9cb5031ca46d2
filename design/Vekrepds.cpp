/*
 * Puts a set of buttons and two rulers on a report under design and turns clicks on them into work
 * by the report or the band manager. The constructor builds the controls through MakeButton, which
 * ties each one to a member handler, and the destructor takes them off again. Handlers that need
 * the band manager first go through CreatePageManager, then show it or post it a message that it
 * handles later. RepositionButtons and the ruler methods run when called from outside, and they
 * allow for missing controls. VekDesignStartup installs VekRepDesign, which hands a new designer
 * object to a report.
 */
#include "design/Vekrepds.h"

#include "design/KivDiag.h"
#include "design/KivDropLabels.h"
#include "design/KivOverview.h"
#include "design/PAGEMAN.h"
#include "design/VEKREG.h"
#include "design/VekAlign.h"
#include "design/VekGlyphs.h"
#include "design/VekRuler.h"
#include "design/VekVOpt.h"
#include "platform/controls/WindowTable.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/ide/DesignIntf.h"
#include "platform/rtl/StringTable.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekStartup.h"

namespace {

constexpr int kStrMax = 56407;
constexpr int kStrMin = 56408;
// Both the size of a large button and the step between neighbours in RepositionButtons, so
// changing it moves the whole row. The constructor's own left positions (35, 70, ... 175) are
// literals and have to be changed along with it.
constexpr int kBigButton = 35;
constexpr int kSmallButton = 17;
// Six large buttons end at 6 * 35 = 210, so the alignment group starts 15 pixels after them. Its
// three columns of 17 end at 225 + 51 = 276, and the report buttons follow after another 15
// pixels, at 291.
constexpr int kAlignLeft = 225;
constexpr int kReportButtonsLeft = 291;
constexpr int kVirtualKeyF11 = 122;

// Frees a control the report is the parent of, off the report first.
template <typename T>
void TakeOff(T*& Control)
{
    if (!Control)
        return;
    // The caller's pointer is cleared before the control is touched, so anything that runs while
    // it leaves the report finds null, which the methods here test for, and not a control half
    // gone.
    T* control = Control;
    Control = nullptr;
    control->SetParent(nullptr);
    control->Free();
}

}  // namespace

TVekReportDesign::TVekReportDesign(TVekReport* R) : FRep(R)
{
    // The two report buttons are half an inch of the screen wide, plus their frame.
    const int reportWidth = ScreenMetrics().PixelsPerInch() / 2 + 2;
    FMinMaxButton = MakeButton(u"Min", nullptr, 0, 0, kBigButton, kBigButton, u"Minimize/Maximize Report", 0,
                               &TVekReportDesign::MinMaxMouseUp);
    FSelectButton = MakeButton(nullptr, u"VEKGLASSES", 0, 35, kBigButton, kBigButton, u"Select GroupPage", 0,
                               &TVekReportDesign::SelectButtonMouseUp);
    FSelectButton->SetMargin(5);
    FPageManButton = MakeButton(u"Band", nullptr, 0, 70, kBigButton, kBigButton, u"Band Manager", 0,
                                &TVekReportDesign::PageManMouseUp);
    FDataButton = MakeButton(u"Data", nullptr, 0, 105, kBigButton, kBigButton, u"Data Control", 0,
                             &TVekReportDesign::DataMouseUp);
    FAutoLabelButton = MakeButton(u"Fast", nullptr, 0, 140, kBigButton, kBigButton, u"Fast Label Placement", 0,
                                  &TVekReportDesign::AutoLabelMouseUp);
    FRunButton = MakeButton(u"Run", nullptr, 0, 175, kBigButton, kBigButton, u"Run Report", 0,
                            &TVekReportDesign::RunButtonMouseUp);
    // The two report buttons are stacked, each 17 high. At 96 pixels per inch reportWidth is 96 /
    // 2 + 2 = 50, so they span 291 to 341. They share one handler, which tells them apart by
    // Sender.
    FRep1Button = MakeButton(u"Overview", nullptr, 0, kReportButtonsLeft, kSmallButton, reportWidth,
                             u"Run Overview Report", 0, &TVekReportDesign::ReportMouseUp);
    FRep2Button = MakeButton(u"Diagnostic", nullptr, kSmallButton, kReportButtonsLeft, kSmallButton, reportWidth,
                             u"Run Diagnostic Report", 0, &TVekReportDesign::ReportMouseUp);
    // The tag, 0 to 3 over the four alignment buttons, is what AlignMouseUp passes on as the kind
    // of alignment, so a tag must stay matched to its hint and glyph.
    FLeftAlignButton = MakeButton(nullptr, u"VEKLEFTALIGN", 0, kAlignLeft, kSmallButton, kSmallButton,
                                  u"Align left Edges", 0, &TVekReportDesign::AlignMouseUp);
    FCenterAlignButton = MakeButton(nullptr, u"VEKCENTERALIGN", 0, kAlignLeft + 17, kSmallButton, kSmallButton,
                                    u"Align horizontal centers", 1, &TVekReportDesign::AlignMouseUp);
    FRightAlignButton = MakeButton(nullptr, u"VEKRIGHTALIGN", 0, kAlignLeft + 34, kSmallButton, kSmallButton,
                                   u"Align right edges", 2, &TVekReportDesign::AlignMouseUp);
    FPageCenterButton = MakeButton(nullptr, u"VEKPAGECENTER", kSmallButton, kAlignLeft + 17, kSmallButton,
                                   kSmallButton, u"Horizontal page center", 3, &TVekReportDesign::AlignMouseUp);

    // The rulers have no owner, so the destructor has to free them. These bounds are provisional:
    // once there is a page, RepositionButtons replaces them, keeping only the top ruler's height
    // of 20 and the left container's width and current height.
    FTopRuler = new TVekRuler(nullptr);
    FTopRuler->SetVertical(false);
    FTopRuler->SetParent(FRep);
    FTopRuler->SetBounds(35, 50, 400, 20);
    FLeftRuler = new TVekRulerContainer(nullptr);
    FLeftRuler->SetParent(FRep);
    FLeftRuler->SetBounds(15, 70, 20, 100);
}

// The controls are still children of the report here, so this object must be destroyed while the
// report can still let go of them.
TVekReportDesign::~TVekReportDesign()
{
    // The list holds the addresses of the fields, not their values, so TakeOff clears the fields
    // themselves. A button replaced by null through a setter is skipped.
    for (TSpeedButton** button :
         {&FLeftAlignButton, &FCenterAlignButton, &FRightAlignButton, &FPageCenterButton, &FMinMaxButton,
          &FPageManButton, &FAutoLabelButton, &FRunButton, &FSelectButton, &FDataButton, &FRep1Button, &FRep2Button})
        TakeOff(*button);
    TakeOff(FTopRuler);
    TakeOff(FLeftRuler);
    if (FDropForm) {
        TKivDropLabels* form = FDropForm;
        FDropForm = nullptr;
        form->Free();
    }
}

// Top comes before Left and Height before Width in the parameters, the reverse of SetBounds, so
// arguments copied from one call to the other need swapping.
TSpeedButton* TVekReportDesign::MakeButton(const char16_t* Caption, const char16_t* Glyph, int Top, int Left,
                                           int Height, int Width, const char16_t* Hint, int Tag, THandler Handler)
{
    auto* button = new TSpeedButton(nullptr);
    button->SetParent(FRep);
    button->Font()->SetName(u"Arial");
    button->Font()->SetSize(7);
    if (Caption)
        button->SetCaption(Caption);
    if (Glyph) {
        const std::unique_ptr<TBitmap> bitmap = VekLoadGlyph(Glyph, button->Color());
        button->SetGlyph(bitmap.get());
    }
    button->SetBounds(Left, Top, Width, Height);
    button->SetHint(Hint);
    button->SetShowHint(true);
    button->SetTag(Tag);
    // The closure keeps a bare pointer to this object, so a button must not outlive it while it
    // can still receive clicks.
    button->OnMouseUp = [this, Handler](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        (this->*Handler)(Sender, Button, Shift, X, Y);
    };
    return button;
}

// --- The hook operations ------------------------------------------------------------------------

void TVekReportDesign::RepositionButtons()
{
    // Without a page only the buttons are laid out, and the rulers stay where they are.
    if (TVekPage* page = FRep->Page()) {
        if (FTopRuler) {
            // A bordered page moves the ruler 2 pixels right, so a page at 35 puts it at 37.
            const int left = page->Left() + (page->BorderStyle() != bsNone ? 2 : 0);
            FTopRuler->SetBounds(left, page->Top() - FTopRuler->Height(), page->Width(), FTopRuler->Height());
            // The scroll position is negated so that the scale moves with the page's contents:
            // scrolled right by 40 pixels, the ruler starts at -40.
            FTopRuler->SetStartPixels(-page->HorzScrollBar()->Position());
            FTopRuler->SetUnits(page->Units());
            FTopRuler->Invalidate();
        }
        if (FLeftRuler) {
            FLeftRuler->SetUnits(page->Units());
            // UpdateRulers comes before SetBounds, which reads the container's height as it then
            // stands.
            FLeftRuler->UpdateRulers();
            FLeftRuler->SetBounds(page->Left() - FLeftRuler->Width(), page->Top(), FLeftRuler->Width(),
                                  FLeftRuler->Height());
        }
    }
    int left = 0;
    for (TSpeedButton* button :
         {FMinMaxButton, FSelectButton, FPageManButton, FDataButton, FAutoLabelButton, FRunButton}) {
        if (button)
            button->SetBounds(left, 0, button->Width(), button->Height());
        // The position advances even for a missing button, so the others keep their places: Run is
        // at 5 * 35 = 175 either way.
        left += kBigButton;
    }
}

void TVekReportDesign::SetMinMax()
{
    // The caption offers the opposite of the present state: a minimized report gets the kStrMax
    // text.
    if (FMinMaxButton)
        FMinMaxButton->SetCaption(LoadStr(FRep->Minimized() ? kStrMax : kStrMin));
}

void TVekReportDesign::CreatePageManager()
{
    TVekPage* page = FRep->Page();
    // An existing manager is left as it is, visible or not, so handlers can call this on every
    // click.
    if (!page || page->PageManager())
        return;
    // The form designer would answer a double-click on the page with the
    // page's component editor; that editor is run here at once, so the band
    // manager does not hang on a click reaching the designer.
    IDesigner* designer = FindRootDesigner(page);
    if (!designer)
        return;
    {
        TVekGrouppageEditor editor(page, designer);
        editor.Edit();
    }
    // The page is asked again because Edit may have given it a manager, or may not have. Callers
    // must therefore test for null themselves.
    if (TCustomForm* manager = page->PageManager())
        manager->Hide();
}

void TVekReportDesign::RedrawRuler() { VekRulersFollowReport(FTopRuler, FLeftRuler, FRep); }

void TVekReportDesign::RulerXY(int X, int Y)
{
    if (FTopRuler)
        FTopRuler->UpdateHair(X);
    if (FLeftRuler)
        FLeftRuler->UpdateHair(Y);
}

void TVekReportDesign::RulerUpdate()
{
    if (FLeftRuler)
        FLeftRuler->UpdateRulers();
}

void TVekReportDesign::RulerInvalid()
{
    if (FTopRuler)
        FTopRuler->Invalidate();
    if (FLeftRuler) {
        FLeftRuler->Invalidate();
        for (TVekRuler* ruler : FLeftRuler->Rulers())
            ruler->Invalidate();
    }
}

// Only a drag from the label tool's own list is accepted. Source is tested for null separately, so
// that a null source cannot match a null list.
bool TVekReportDesign::VekDropOK(TObject* Source) { return FDropForm && Source && Source == FDropForm->SList; }

void TVekReportDesign::VekDroplabels(TObject* Source, TObject* Sender, int X, int Y)
{
    if (!VekDropOK(Source))
        return;
    // A drop on anything other than a band is ignored.
    if (auto* band = dynamic_cast<TVekBand*>(Sender))
        FDropForm->DropLabels(band, X, Y);
}

// --- The buttons --------------------------------------------------------------------------------

TCustomForm* TVekReportDesign::PageManager()
{
    CreatePageManager();
    TVekPage* page = FRep->Page();
    return page ? page->PageManager() : nullptr;
}

void TVekReportDesign::PostToPageManager(UINT Msg, WPARAM wParam)
{
    // Posting returns at once, so the manager acts on the message after the mouse-up handler has
    // finished. Without a manager nothing is sent.
    if (TCustomForm* manager = PageManager())
        PostMessage(manager->Handle(), Msg, wParam, 0);
}

void TVekReportDesign::AlignMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int)
{
    auto* button = dynamic_cast<TControl*>(Sender);
    if (TVekPage* page = FRep->Page(); page && button)
        KivAlignLabel(page, static_cast<int>(button->Tag()));
}

void TVekReportDesign::MinMaxMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    FRep->SetMinimized(!FRep->Minimized());
}

void TVekReportDesign::PageManMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    TVekPage* page = FRep->Page();
    if (!page)
        return;
    CreatePageManager();
    // The variable list is refreshed before the manager is shown, and also when no manager could
    // be made.
    page->UpdateVarList();
    if (TCustomForm* manager = page->PageManager())
        manager->Show();
}

void TVekReportDesign::AutoLabelMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    TVekPage* page = FRep->Page();
    if (!page)
        return;
    CreatePageManager();
    page->UpdateVarList();
    // The current form, null on the first click, goes in and the returned one is kept, so later
    // clicks pass on the earlier form. VekDropOK and the destructor rely on this field.
    FDropForm = KivShowDropLabels(FDropForm, page);
}

void TVekReportDesign::DataMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    if (FRep->Page())
        PostToPageManager(UM_DATACONTROL);
}

void TVekReportDesign::ReportMouseUp(TObject* Sender, TMouseButton, TShiftState, int, int)
{
    if (!FRep->Page())
        return;
    TCustomForm* manager = PageManager();
    if (!manager)
        return;
    if (Sender == FRep1Button)
        PostMessage(manager->Handle(), UM_RUNOVERREPORT, 0, 0);
    else if (Sender == FRep2Button)
        PostMessage(manager->Handle(), UM_RUNDIAGREPORT, 0, 0);
}

void TVekReportDesign::SelectButtonMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    if (!FRep->Page())
        return;
    TCustomForm* manager = PageManager();
    if (!manager)
        return;
    const HWND window = manager->Handle();
    // Messages posted to one window arrive in posting order, so the selection request is handled
    // before the simulated click at client point 0, 0 and the F11 key press.
    PostMessage(window, UM_SELECTGROUPPAGE, 0, 0);
    PostMessage(window, WM_LBUTTONDOWN, 0, 0);
    PostMessage(window, WM_LBUTTONUP, 0, 0);
    PostMessage(window, WM_KEYDOWN, kVirtualKeyF11, 0);
}

void TVekReportDesign::RunButtonMouseUp(TObject*, TMouseButton Button, TShiftState, int, int)
{
    // The left button runs with the design preview on and the right one with it off. Any other
    // button returns before Run, leaving the setting alone.
    if (Button == mbLeft)
        FRep->SetDesignPreview(true);
    else if (Button == mbRight)
        FRep->SetDesignPreview(false);
    else
        return;
    FRep->Run();
}

// --- Start-up -----------------------------------------------------------------------------------

void VekRepDesign(TVekReport* R)
{
    // Ownership passes to the report through the unique_ptr, while the designer keeps only a plain
    // pointer back.
    if (R)
        R->SetRepDesign(std::make_unique<TVekReportDesign>(R));
}

void VekDesignStartup()
{
    VekReportStartup();
    VekDataControlStartup();
    KivDiagStartup();
    KivOverviewStartup();
    VekDesignCreate = &VekRepDesign;
}
