/*
 * Runs a report and keeps its component state. Run calls InitReport once and then ProcessReport
 * until FPrinting drops; each of those calls does one step: a slice of the page's work, the close
 * of a pass with the start of the next, or the end of the run. FGroupPage, FPass and FPrintTo
 * carry the state between steps, and EndReport is the common exit that restores the page setup and
 * releases the output. The remaining methods manage the page list, the designer's placement and
 * the stored properties.
 */
#include "report/VekReport.h"

#include "output/KivFile.h"
#include "output/KivOut.h"
#include "output/KivPrinterInfo.h"
#include "output/KivView.h"
#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/Application.h"
#include "platform/controls/WindowTable.h"
#include "platform/graphics/ScreenMetrics.h"
#include "platform/printers/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringTable.h"
#include "report/PSetup.h"
#include "report/VekPage.h"
#include "report/VekPrompt.h"

TVekOverrideEvent CustomPreview = nullptr;
// PromptPrint consults this hook after the report's own OnPromptPrint and before the built-in
// dialog.
TVekOverridePromptEvent CustomPrompt = nullptr;
// When set, Process calls this in place of creating a TFormPrintStatus. FStatusWin then stays
// null, and RestoreStatusHook only puts the page's event back.
TVekOverrideEvent CustomStatus = nullptr;
// Called from the report's constructor in the designer; while it is null the report simply gets no
// design object there.
TVekDesignCreate VekDesignCreate = nullptr;

namespace {

constexpr int kStrPrinterBusy = 56405;
constexpr int kStrCouldNotRun = 56406;
constexpr int kStrDeleteReport = 56403;
constexpr int kStrDeleteCaption = 56404;

// Shared by both directions of the SAlign property, so a name that is written can be read back.
const std::pair<TAlign, const char16_t*> kAlignNames[] = {
    {alNone, u"alNone"}, {alTop, u"alTop"},     {alBottom, u"alBottom"},
    {alLeft, u"alLeft"}, {alRight, u"alRight"}, {alClient, u"alClient"},
};

// The pixels per inch of the form that owns the report, or of the form that
// owns the frame that owns it; the screen's default otherwise.
int OwnerPixelsPerInch(TComponent* owner)
{
    // Two steps allow for a form, or a frame owned by a form. A frame inside another frame uses up
    // both steps and falls through to the screen default.
    for (int step = 0; owner && step < 2; ++step, owner = owner->Owner()) {
        if (auto* form = dynamic_cast<TCustomForm*>(owner))
            return form->PixelsPerInch();
        if (!dynamic_cast<TFrame*>(owner))
            break;
    }
    return TScreenMetrics::DefaultPixelsPerInch;
}

// Runs a step; an exception goes to the application's handler.
template <typename F>
void Shown(TObject* sender, F&& step)
{
    // Used for the before and after print events: a failing handler is reported, but the run goes
    // on.
    try {
        step();
    } catch (...) {
        Application()->HandleException(sender);
    }
}

}  // namespace

TClass TVekReport::StaticClass()
{
    return DefineClass<TVekReport, TScrollBox>(u"TVekReport", [](TPropertyBuilder<TVekReport>& p) {
        p.Boolean(u"Minimized", &TVekReport::Minimized, &TVekReport::SetMinimized).Default(false);
        p.Boolean(u"Prompt", &TVekReport::FPrompt).Default(true);
        p.Boolean(u"AutoRun", &TVekReport::FAutoRun).Default(false);
        p.Event(u"OnPromptPrint", &TVekReport::OnPromptPrint);
        p.Event(u"OnBeforePrint", &TVekReport::OnBeforePrint);
        p.Event(u"OnAfterPrint", &TVekReport::OnAfterPrint);
        p.Boolean(u"SuppressStatus", &TVekReport::FSuppressStatus).Default(false);
    });
}

TVekReport::TVekReport(TComponent* AOwner) : TScrollBox(AOwner)
{
    FPixelsPerInch = OwnerPixelsPerInch(AOwner);
    SetBounds(Left(), Top(), 400, 200);
    // The report is not meant to show on the form at run time; Dispatch switches visibility off
    // again if something turns it on.
    TControl::SetVisible(false);
    if (IsDesigning()) {
        HorzScrollBar()->SetVisible(false);
        VertScrollBar()->SetVisible(false);
        if (VekDesignCreate)
            VekDesignCreate(this);
    }
}

TVekReport::~TVekReport()
{
    // Set first because PositionButtons and GetAllowDelete read it while the parts below are taken
    // down.
    FKivDestroying = true;
    // The designer object takes its buttons and rulers off the report before
    // the controls go.
    FRepDesign.reset();
    FSaveSetup.reset();
    FPrintTo.reset();
}

void TVekReport::BeforeDestruction()
{
    // The question is asked only in the designer, for a report that still sits on a parent and is
    // not already going. On any answer but Yes, Abort leaves by exception before the flag is set
    // or the base class is told, so the report stays as it was.
    if (IsDesigning() && Parent() && !FKivDestroying && !IsDestroying()) {
        if (Application()->MessageBox(LoadStr(kStrDeleteReport), LoadStr(kStrDeleteCaption), MB_YESNO) != IDYES)
            Abort();
    }
    FKivDestroying = true;
    TScrollBox::BeforeDestruction();
}

// --- Running ---------------------------------------------------------------------------

void TVekReport::Run()
{
    // Cleared per run, so that the check at the end reports only what this run stored.
    FExceptionText.clear();
    // A nested call during a run passes this test and then gets false from InitReport, so it
    // starts no second run. Nested calls are possible because status updates let the application's
    // messages through.
    if (!FPrinting && !(FPages && !FPages->empty()))
        throw Exception(u"The report " + Name() + u" has no group page to run.");
    if (InitReport()) {
        try {
            // The loop ends when EndReport clears FPrinting, so each way out of a run has to go
            // through EndReport.
            while (FPrinting)
                ProcessReport();
        } catch (...) {
            // Restores the page setup and clears FPrinting before the exception goes on; otherwise
            // the next Run would take the report for busy.
            EndReport();
            throw;
        }
    }
    if (!FExceptionText.empty())
        throw Exception(FExceptionText);
}

// True means that the run loop may start. On false there is nothing left for the caller to clean
// up: a cancelled prompt or an error has already gone through EndReport here, and an error has
// been shown. Needs a non-empty page list, which Run checks first.
bool TVekReport::InitReport()
{
    if (FPrinting)
        return false;
    FPrinting = true;
    bool result = true;
    try {
        // Only the first page drives the run, and it must be a group page.
        FGroupPage = dynamic_cast<TVekGrouppage*>(FPages->front());
        if (!FGroupPage)
            throw Exception(u"The report " + Name() + u" has no group page to run.");
        FPrintTo.reset();
        FStatusWin = nullptr;
        FPass = 0;
        // Saved once per run, not per pass, so RestoreStatusHook puts back the user's own handler
        // after either pass.
        FSavedOnUpdateStatus = FGroupPage->OnUpdateStatus;
        TVekPageSetup* setup = FGroupPage->PageSetup();
        // A copy of the setup as it was before the prompt. EndReport assigns it back, so what the
        // user picks in the dialog, such as a page range or copies, holds for this run only.
        FSaveSetup = std::make_unique<TVekPageSetup>(nullptr);
        FSaveSetup->Assign(setup);
        FPassCount = FGroupPage->TwoPass() ? 2 : 1;
        if (IsDesigning()) {
            if (!Printer()->Printing())
                setup->LoadSettings();
            // In the designer the prompt depends on the kind of run: a preview does not ask and
            // goes to the screen, other runs ask. EndReport restores the saved value.
            FSavePrompt = FPrompt;
            FPrompt = !FDesignPreview;
            if (FDesignPreview)
                setup->SetDestination(destScreen);
        }
        // Tested before the output object is created, so a busy printer fails early.
        if (Printer()->Printing())
            throw Exception(LoadStr(kStrPrinterBusy));
        // Only normal output gets an FPrintTo. For other output types it stays null, hence the
        // null tests in the later steps.
        if (FGroupPage->OutputType() == otNormal) {
            try {
                FPrintTo = std::make_unique<TKivOutput>();
                FPrintTo->SetPixelsPerInchX(FPixelsPerInch);
                FPrintTo->SetPixelsPerInchY(FPixelsPerInch);
            } catch (const Exception&) {
                FPrintTo.reset();
                throw Exception(LoadStr(kStrCouldNotRun));
            }
        }
        KivResetPrinter();
        setup->LoadSettings();
        // A cancelled prompt does not return at once; the settings below are still copied, and
        // EndReport then undoes them.
        if (FPrompt)
            result = PromptPrint(FGroupPage);
        // A custom size is read before CopySettings and written back after it, so it holds
        // whatever CopySettings does to the size. The size kind is set before the height and
        // width.
        if (setup->Size() == psCustom) {
            double height = setup->Height();
            double width = setup->Width();
            setup->CopySettings();
            setup->SetSize(psCustom);
            setup->SetHeight(height);
            setup->SetWidth(width);
        } else {
            setup->CopySettings();
        }
        if (FPrintTo) {
            setup->GetKivPrinterSetup(FPrintTo->KivPrinterSetup());
            FPrintTo->KivPrinterSetup()->SetData();
        }
        // Rich text is done in one pass even if the page asks for two.
        if (FGroupPage->OutputType() == otRichText)
            FPassCount = 1;
        if (!result)
            EndReport();
    } catch (...) {
        Application()->HandleException(this);
        result = false;
        EndReport();
    }
    return result;
}

// Asks the first of three that is present: the report's event, the global hook, the built-in
// dialog. The result starts as false, so a handler has to set it to true for the report to run.
bool TVekReport::PromptPrint(TVekPage* Page)
{
    bool result = false;
    if (OnPromptPrint) {
        // A handler that throws counts as a cancel, here and for the hook below. An exception from
        // the built-in dialog is passed on instead, after the dialog is freed, and InitReport
        // shows it.
        try {
            OnPromptPrint(Page, result);
        } catch (...) {
            result = false;
        }
        return result;
    }
    if (CustomPrompt) {
        try {
            CustomPrompt(Page, result);
        } catch (...) {
            result = false;
        }
        return result;
    }
    auto* dialog = new TVekReportDestination(Application());
    try {
        dialog->PageSetup = Page->PageSetup();
        result = dialog->ShowModal() == mrOk;
    } catch (...) {
        dialog->Free();
        throw;
    }
    dialog->Free();
    return result;
}

// Does one step and returns. For two passes: the first call finds FPass 0 and starts pass 1; calls
// then go to page->Process while the page is printing; the next one closes pass 1 and, as 1 < 2,
// starts pass 2; after that pass 2 < 2 fails and EndReport ends the run.
void TVekReport::ProcessReport()
{
    if (!FPrinting)
        return;
    TVekPage* page = FGroupPage;
    if (page->Printing()) {
        // An exception ends the run here and is not passed on; Run throws afterwards only if
        // FExceptionText has been filled.
        try {
            page->Process();
        } catch (...) {
            EndReport();
        }
        return;
    }
    if (FPass > 0) {
        page->EndReport();
        // A cancelled job is aborted and its viewer taken away; otherwise EndDoc completes the
        // document.
        if (FCancelPrintJob && FPrintTo) {
            FPrintTo->Abort();
            DetachViewer();
        } else {
            page->EndDoc();
        }
        page->PageEnd();
        RestoreStatusHook();
        // 2 is not below a pass count of 1 or 2, so no further pass starts after a cancel.
        if (FCancelPrintJob)
            FPass = 2;
        AfterPrint();
    }
    if (FPass < FPassCount)
        Process();
    else
        EndReport();
}

void TVekReport::DetachViewer()
{
    TVekPage* page = FGroupPage;
    TKivViewer* viewer = page ? page->KivViewer() : nullptr;
    if (!viewer)
        return;
    // The viewer shows the job's page file: the job lets go of it first, so
    // that freeing the viewer leaves nothing that points at the file.
    std::unique_ptr<TKivKivFile> file;
    // The file is held in a local until the function returns, so it outlives the viewer's Free
    // below.
    if (FPrintTo)
        file = FPrintTo->ReleaseKivFile();
    // Cleared before the viewer is freed, so that closing it cannot call back into the job through
    // OnAbort.
    viewer->OnAbort.Clear();
    viewer->SetGenerating(false);
    viewer->Free();
    page->SetKivViewer(nullptr);
}

// Starts the next pass: event, status window, output target, then the page. The page's own work
// follows in later ProcessReport calls.
void TVekReport::Process()
{
    TVekPage* page = FGroupPage;
    ++FPass;
    BeforePrint();
    TVekPageSetup* setup = page->PageSetup();
    const TVekDestination destination = setup->Destination();
    // A one-pass normal report to a preview that is not modal gets no status window. With two
    // passes the same report gets one for pass 1 only. Rich text, printer, file and modal preview
    // get one in each pass.
    const bool wantStatus = page->OutputType() == otRichText || destination == destPrinter ||
                            (destination == destScreen && setup->PreviewSettings()->ModalPreview() == mpModal) ||
                            (page->TwoPass() && FPass == 1) || destination == destFile;
    if (!FSuppressStatus && wantStatus) {
        if (CustomStatus) {
            CustomStatus(page);
        } else {
            auto* status = new TFormPrintStatus(Application());
            status->Report = this;
            // The hook keeps a plain pointer to the window, so it must be gone before the window
            // is freed: UpdateStatus clears it on vsEnd, and RestoreStatusHook replaces it in
            // other cases.
            page->OnUpdateStatus = TVekOnUpdateStatus(
                [status](TVekPage* p, TVekStatus s) { status->UpdateStatus(p, s); }, u"UpdateStatus", status);
            FStatusWin = status;
            // If the window is destroyed first, Notification sets FStatusWin to null and
            // RestoreStatusHook does not touch it.
            status->FreeNotification(this);
            status->Show();
            // Gives the new window a chance to paint before the pass occupies the thread.
            Application()->ProcessMessages();
        }
    }
    page->SetPrintTo(FPrintTo.get());
    page->PageStart();
    FCancelPrintJob = false;
    // With two passes the first is sent to kdNoWhere and only the second to the file; a single
    // pass goes straight to the file.
    if (FPrintTo)
        FPrintTo->SetDestination(FPassCount == 2 && FPass == 1 ? kdNoWhere : kdKivFile);
    // If the page declines, the pass is closed here in the same order as in ProcessReport, but
    // without EndReport and EndDoc on the page, since neither document nor report was started.
    if (page->InitReport()) {
        page->BeginDoc();
        page->StartReport();
    } else {
        page->PageEnd();
        RestoreStatusHook();
        AfterPrint();
        EndReport();
        FPrinting = false;
    }
}

// Runs at the end of a pass and again from EndReport; the second call finds FStatusWin null and
// only assigns the same handler once more.
void TVekReport::RestoreStatusHook()
{
    if (!FGroupPage)
        return;
    FGroupPage->OnUpdateStatus = FSavedOnUpdateStatus;
    // A pass that ended without its end status leaves its window open.
    if (auto* status = dynamic_cast<TFormPrintStatus*>(FStatusWin))
        status->Finish();
    FStatusWin = nullptr;
}

// The single exit of a run, also reached after a failed or cancelled start. FGroupPage is null if
// the first page was no group page or was removed, and FSaveSetup is null if the start failed
// before the copy was made, so both are tested.
void TVekReport::EndReport()
{
    TVekPage* page = FGroupPage;
    try {
        if (FSaveSetup && page)
            page->PageSetup()->Assign(FSaveSetup.get());
        FSaveSetup.reset();
        if (IsDesigning())
            FPrompt = FSavePrompt;
        if (page) {
            // A pass that failed may leave the viewer on the job's page file;
            // it must not outlive the job it borrows from.
            if (page->KivViewer() && FPrintTo && FPrintTo->KivFile())
                DetachViewer();
            page->UnInitReport();
            // The page must drop its pointer to the output before FPrintTo is destroyed below.
            page->SetPrintTo(nullptr);
            RestoreStatusHook();
        }
        FPrintTo.reset();
    } catch (...) {
        // Even when the cleanup fails, the output is released and FPrinting cleared, because a
        // report that still counts as printing could not be run again.
        FPrintTo.reset();
        FPrinting = false;
        throw;
    }
    FPrinting = false;
}

void TVekReport::BeforePrint()
{
    if (OnBeforePrint)
        Shown(this, [&] { OnBeforePrint(this); });
}

void TVekReport::AfterPrint()
{
    if (OnAfterPrint)
        Shown(this, [&] { OnAfterPrint(this); });
}

void TVekReport::UpdateStatus(int pg)
{
    // The run loop keeps the thread, so this is where a click on the Abort button gets through.
    // With the status suppressed no messages are processed here.
    if (!FSuppressStatus)
        Application()->ProcessMessages();
}

// Sets only the page's abort flag, as the answer No does in the status window: the job is not
// cancelled, and the output so far is completed.
void TVekReport::AbortReport()
{
    if (FPrinting && FPages && !FPages->empty())
        FPages->front()->SetAbortPrinting(true);
}

// --- Pages ------------------------------------------------------------------------------

void TVekReport::InsertPage(TVekPage* pg)
{
    ListAddOnce(FPages, pg);
    pg->SetReport(this);
    FPage = pg;
}

void TVekReport::RemovePage(TVekPage* pg)
{
    // All three places that refer to the page are cleared together. EndReport and
    // RestoreStatusHook test FGroupPage for null for this reason.
    ListRemoveFree(FPages, pg);
    if (FPage == pg)
        FPage = nullptr;
    if (FGroupPage == pg)
        FGroupPage = nullptr;
}

bool TVekReport::GetAllowDelete() const
{
    // False only in the designer, for a report that has a parent and is not being destroyed.
    return !IsDesigning() || FKivDestroying || IsDestroying() || !Parent();
}

void TVekReport::PositionButtons()
{
    if (FKivDestroying)
        return;
    // The page gets its own bounds again; the numbers do not change, the call is there to run the
    // page's SetBounds.
    if (FPage)
        FPage->SetBounds(FPage->Left(), FPage->Top(), FPage->Width(), FPage->Height());
    if (IsDesigning()) {
        if (FRepDesign)
            FRepDesign->RepositionButtons();
        HorzScrollBar()->SetVisible(false);
        VertScrollBar()->SetVisible(false);
    }
}

void TVekReport::Redraw()
{
    if (IsDesigning())
        Invalidate();
}

// SetMinimized, with the design-time report operations, is in VekDesignReport.cpp.

void TVekReport::SetPixelsPerInchR(int inch)
{
    // Zero and negative values are ignored, which also covers a value read from a stored form,
    // since DefineProperties reads through this method.
    if (inch == FPixelsPerInch || inch <= 0)
        return;
    FPixelsPerInch = inch;
    Invalidate();
    if (FPage)
        FPage->Redraw();
    Redraw();
    // The rulers count at the report's resolution.
    if (FRepDesign)
        FRepDesign->RedrawRuler();
}

// --- Framework overrides ----------------------------------------------------------------

void TVekReport::SetParent(TWinControl* AParent)
{
    TScrollBox::SetParent(AParent);
    // The message is posted, not handled on the spot, so Dispatch creates the page only after the
    // current work is done. It follows the base call because Handle needs the new parent.
    if (IsDesigning() && AParent)
        PostMessage(Handle(), UM_CREATEPAGE, 0, 0);
}

void TVekReport::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // While loading, the bounds are passed on without being recorded, so the stored placement
    // fields that DefineProperties reads are not overwritten.
    if (IsLoading() || ComponentState().Contains(csReading)) {
        TScrollBox::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // Two placements are kept apart. Minimized, a call with (10, 20, 400, 200) places the report
    // at 10, 20 with the fixed size 82 by 44 and records only 10 and 20 in the FM fields; the
    // normal size in the FS fields is untouched.
    if (FMinimized) {
        AWidth = 82;
        AHeight = 44;
        FMLeft = ALeft;
        FMTop = ATop;
    } else {
        FSLeft = ALeft;
        FSTop = ATop;
        FSWidth = AWidth;
        FSHeight = AHeight;
    }
    TScrollBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    PositionButtons();
}

void TVekReport::ChangeScale(int M, int D)
{
    // A report keeps the pixels it was laid out in at run time.
    if (IsDesigning())
        TScrollBox::ChangeScale(M, D);
}

void TVekReport::Dispatch(TMessage& Message)
{
    // The base class handles the change first, then the report hides itself again. The message
    // this causes finds Visible false and stops there.
    if (Message.Msg == CM_VISIBLECHANGED) {
        TScrollBox::Dispatch(Message);
        if (Visible())
            TControl::SetVisible(false);
        return;
    }
    switch (Message.Msg) {
    case UM_CREATEPAGE:
        VekCreatePage();
        return;
    case UM_NOCOPYREPORT:
        NoCopyReport();
        return;
    default:
        TScrollBox::Dispatch(Message);
    }
}

void TVekReport::Loaded()
{
    TScrollBox::Loaded();
    if (IsDesigning()) {
        // In the designer the screen's default replaces the resolution that was read from the
        // form.
        FPixelsPerInch = TScreenMetrics::DefaultPixelsPerInch;
        if (FRepDesign) {
            FRepDesign->SetMinMax();
            FRepDesign->RedrawRuler();
        }
        Invalidate();
        return;
    }
    // Moves the report's own font to the report's resolution but puts the old height back, so a
    // height of -13 pixels stays -13. A font taken from the parent is left alone.
    if (Font()->PixelsPerInch() != FPixelsPerInch && !ParentFont()) {
        const int height = Font()->Height();
        Font()->SetPixelsPerInch(FPixelsPerInch);
        Font()->SetHeight(height);
        Perform(CM_FONTCHANGED, 0, 0);
    }
    // Comes last, once the font is settled. The designer has returned above, so AutoRun has no
    // effect there.
    if (FAutoRun)
        Run();
}

void TVekReport::Notification(TComponent* AComponent, TOperation Operation)
{
    TScrollBox::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FStatusWin)
        FStatusWin = nullptr;
    if (!FPages)
        return;
    // The loop stops right after the removal, because RemovePage changes the list that is being
    // walked.
    for (TVekPage* pg : *FPages)
        if (static_cast<TComponent*>(pg) == AComponent) {
            RemovePage(pg);
            break;
        }
}

void TVekReport::DefineProperties(TFiler* Filer)
{
    TScrollBox::DefineProperties(Filer);
    // Binds a name to a field by reference; the field belongs to the report, which outlives the
    // filer's calls. The final true marks the property as having data, so zeros are written too.
    auto integer = [&](const char16_t* name, int& field) {
        Filer->DefineProperty(
            name, [&field](TReader& r) { field = r.ReadInteger(); },
            [&field](TWriter& w) { w.WriteInteger(field); }, true);
    };
    Filer->DefineProperty(
        u"PixelsPerInch", [this](TReader& r) { SetPixelsPerInchR(r.ReadInteger()); },
        [this](TWriter& w) { w.WriteInteger(FPixelsPerInch); }, true);
    integer(u"STop", FSTop);
    integer(u"SLeft", FSLeft);
    integer(u"SWidth", FSWidth);
    integer(u"SHeight", FSHeight);
    integer(u"MTop", FMTop);
    integer(u"MLeft", FMLeft);
    Filer->DefineProperty(
        u"SAlign",
        [this](TReader& r) {
            const String ident = r.ReadIdent();
            // The match ignores case, and an unknown name leaves FSAlign as it was.
            for (const auto& [align, name] : kAlignNames)
                if (SameText(ident, name))
                    FSAlign = align;
        },
        [this](TWriter& w) {
            for (const auto& [align, name] : kAlignNames)
                if (align == FSAlign)
                    w.WriteIdent(name);
        },
        true);
    Filer->DefineProperty(
        u"Version",
        [this](TReader& r) {
            if (SameText(r.ReadIdent(), u"vKiv1_0"))
                FVersion = vKIV1_0;
        },
        [](TWriter& w) { w.WriteIdent(u"vKiv1_0"); }, true);
}
