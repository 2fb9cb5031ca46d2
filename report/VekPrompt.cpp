/*
 * Puts the user's side of a report run on screen. The destination dialog copies a page setup into
 * its controls when it is shown and writes them back when Print is pressed, so PageSetup has to be
 * assigned before the dialog opens. The status window is driven by UpdateStatus calls from the
 * page and answers with flags: an abort request is set on the report and on its first page, and
 * the run loop acts on it. The button writes its overrides into the report and page, lets
 * OnBeforeRun stop the run, and then calls Run.
 */
#include "report/VekPrompt.h"

#include "output/KivFormParts.h"
#include "output/KivUtil.h"
#include "platform/classes/ClassDef.h"
#include "platform/controls/WindowTable.h"
#include "platform/printers/PrinterSetupDialog.h"
#include "platform/rtl/Numbers.h"
#include "platform/rtl/StringTable.h"
#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekPage.h"
#include "report/VekReport.h"

namespace {
// ParentFont goes off before the font is touched, so a later change of the parent's font does not
// replace these settings. The callers pass negative heights, which count character height in
// pixels without leading: -16 is 12 points at 96 pixels per inch (16 * 72 / 96).
void SetBoldArial(TControl* control, int height)
{
    control->SetParentFont(false);
    control->Font()->SetName(u"Arial");
    control->Font()->SetHeight(height);
    control->Font()->SetStyle(TFontStyles{fsBold});
}
}  // namespace

// --- TVekReportDestination ------------------------------------------------------------

TClass TVekReportDestination::StaticClass()
{
    return DefineClass<TVekReportDestination, TForm>(u"TVekReportDestination");
}

TVekReportDestination::TVekReportDestination(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(366);
    SetClientHeight(212);
    Font()->SetName(u"Arial");
    Font()->SetHeight(-12);

    destgroup = KivPlace<TGroupBox>(this, this, u"destgroup", 8, 3, 143, 76);
    destgroup->SetCaption(u"Destination");
    goPrinter = KivPlace<TRadioButton>(this, destgroup, u"goPrinter", 13, 21, 112, 20);
    goPrinter->SetCaption(u"P&rinter");
    goScreen = KivPlace<TRadioButton>(this, destgroup, u"goScreen", 13, 47, 112, 20);
    goScreen->SetCaption(u"Scr&een");
    goScreen->SetChecked(true);

    rangegroup = KivPlace<TGroupBox>(this, this, u"rangegroup", 8, 92, 185, 101);
    rangegroup->SetCaption(u"Range");
    rangeAll = KivPlace<TRadioButton>(this, rangegroup, u"rangeAll", 13, 22, 80, 17);
    rangeAll->SetCaption(u"All");
    rangeAll->SetChecked(true);
    rangePages = KivPlace<TRadioButton>(this, rangegroup, u"rangePages", 13, 45, 78, 17);
    rangePages->SetCaption(u"Pages");
    lbFrom = KivPlace<TLabel>(this, rangegroup, u"lbFrom", 20, 70, 29, 15);
    lbFrom->SetAlignment(taRightJustify);
    lbFrom->SetCaption(u"From");
    StartRange = KivPlace<TEdit>(this, rangegroup, u"StartRange", 54, 68, 37, 23);
    StartRange->SetEnabled(false);
    lbTo = KivPlace<TLabel>(this, rangegroup, u"lbTo", 117, 70, 14, 15);
    lbTo->SetAlignment(taRightJustify);
    lbTo->SetCaption(u"To");
    EndRange = KivPlace<TEdit>(this, rangegroup, u"EndRange", 136, 68, 37, 23);
    EndRange->SetEnabled(false);

    // Unlike btnCancel this button gets no modal result here. btnPrintClick sets mrOk itself once
    // the entries have been read, which is what lets a bad number keep the dialog open.
    btnPrint = KivPlace<TButton>(this, this, u"btnPrint", 238, 13, 115, 33);
    btnPrint->SetCaption(u"&Print");
    btnPrint->SetDefault(true);
    btnCancel = KivPlace<TButton>(this, this, u"btnCancel", 238, 58, 115, 32);
    btnCancel->SetCaption(u"&Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    printersetup = KivPlace<TButton>(this, this, u"printersetup", 238, 102, 115, 33);
    printersetup->SetCaption(u"Printer &Setup");
    lbCopies = KivPlace<TLabel>(this, this, u"lbCopies", 241, 148, 40, 15);
    lbCopies->SetAlignment(taRightJustify);
    lbCopies->SetCaption(u"Copies");
    Copies = KivPlace<TEdit>(this, this, u"Copies", 288, 146, 37, 23);
    CollatedCopies = KivPlace<TCheckBox>(this, this, u"CollatedCopies", 248, 176, 113, 17);
    CollatedCopies->SetCaption(u"Collate");
    Printsetup = new TPrinterSetupDialog(this);
    Printsetup->SetName(u"Printsetup");

    // The handlers are attached after the controls have their initial state, so the SetChecked
    // calls above cannot reach them. DoCreate comes last and finds the form fully wired.
    OnShow = [this](TObject* s) { FormShow(s); };
    btnPrint->OnClick = [this](TObject* s) { btnPrintClick(s); };
    printersetup->OnClick = [this](TObject* s) { printersetupClick(s); };
    rangeAll->OnClick = [this](TObject* s) { rangeAllClick(s); };
    rangePages->OnClick = [this](TObject* s) { rangePagesClick(s); };
    DoCreate();
}

// Replaces the constructor's captions with those of the string table, then fills the controls from
// PageSetup. It runs on each show, so edits left over from an earlier cancelled show are
// overwritten by what the page setup holds.
void TVekReportDestination::FormShow(TObject*)
{
    SetCaption(LoadStr(56421));
    rangegroup->SetCaption(LoadStr(56422));
    destgroup->SetCaption(LoadStr(56423));
    goPrinter->SetCaption(LoadStr(56424));
    goScreen->SetCaption(LoadStr(56425));
    rangeAll->SetCaption(LoadStr(56426));
    rangePages->SetCaption(LoadStr(56427));
    lbFrom->SetCaption(LoadStr(56428));
    lbTo->SetCaption(LoadStr(56429));
    btnPrint->SetCaption(LoadStr(56430));
    btnCancel->SetCaption(LoadStr(56431));
    printersetup->SetCaption(LoadStr(56432));
    lbCopies->SetCaption(LoadStr(56433));
    CollatedCopies->SetCaption(LoadStr(56420));
    // Without a page setup only the captions are set; btnPrintClick has the matching case and
    // simply closes with mrOk.
    if (!PageSetup)
        return;
    // With no printer installed the printer choice and the setup button are greyed, and
    // LoadSettings below is skipped too.
    const bool anyPrinters = PageSetup->GetAnyPrinters();
    goPrinter->SetEnabled(anyPrinters);
    printersetup->SetEnabled(anyPrinters);
    if (PageSetup->Destination() != destPrinter)
        goScreen->SetChecked(true);
    else
        goPrinter->SetChecked(true);
    // Both edits are emptied first because a bound of 0 means "not set" and is not shown as a
    // number at this point.
    StartRange->SetText(String());
    EndRange->SetText(String());
    if (PageSetup->RangeStart() > 0)
        StartRange->SetText(IntToStr(PageSetup->RangeStart()));
    if (PageSetup->RangeEnd() > 0)
        EndRange->SetText(IntToStr(PageSetup->RangeEnd()));
    // One bound is enough to select the page range. The explicit click call enables the edits and
    // fills the empty one: a stored range of 3 and 0 shows as "3" and "0", a range of 0 and 5 as
    // "1" and "5". The edits must already hold the stored bounds, since only empty ones are
    // filled.
    if (PageSetup->RangeStart() > 0 || PageSetup->RangeEnd() > 0) {
        rangePages->SetChecked(true);
        rangePagesClick(rangePages);
    }
    Copies->SetText(IntToStr(PageSetup->Copies()));
    CollatedCopies->SetChecked(PageSetup->CollatedCopies());
    if (anyPrinters)
        PageSetup->LoadSettings();
}

void TVekReportDestination::rangeAllClick(TObject*)
{
    StartRange->SetText(String());
    EndRange->SetText(String());
    StartRange->SetEnabled(false);
    EndRange->SetEnabled(false);
}

// Fills only empty edits, so numbers that are already there survive a second click on the button.
// The defaults are 1 for the start and 0 for the end, 0 being the value that FormShow treats as no
// bound.
void TVekReportDestination::rangePagesClick(TObject*)
{
    StartRange->SetEnabled(true);
    EndRange->SetEnabled(true);
    if (StartRange->Text().empty())
        StartRange->SetText(u"1");
    if (EndRange->Text().empty())
        EndRange->SetText(u"0");
}

void TVekReportDestination::printersetupClick(TObject*)
{
    // This form is fsStayOnTop, so the setup dialog is executed inside KivRunBelowOnTop, with this
    // form named, rather than called directly.
    KivRunBelowOnTop({this}, [this] { Printsetup->Execute(); });
}

void TVekReportDestination::btnPrintClick(TObject*)
{
    if (!PageSetup) {
        SetModalResult(mrOk);
        return;
    }
    // Read every entry before changing the page setup: a number that does not
    // parse leaves the dialog open and the page setup as it was.
    int rangeStart = 0;
    int rangeEnd = 0;
    // With "All" selected both bounds stay 0, which FormShow reads back as no range. Otherwise
    // blank entries count as 0: "2" and a few spaces give the range 2 to 0. The edit is rewritten
    // to "0" before KivEnteredNumber reads it, so a blank does not have to be parsed.
    if (!rangeAll->Checked()) {
        if (TrimRight(StartRange->Text()).empty())
            StartRange->SetText(u"0");
        if (TrimRight(EndRange->Text()).empty())
            EndRange->SetText(u"0");
        rangeStart = KivEnteredNumber(StartRange);
        rangeEnd = KivEnteredNumber(EndRange);
    }
    const int copies = KivEnteredNumber(Copies);
    // From here on the page setup is changed, after the last entry has been read.
    PageSetup->SetDestination(goPrinter->Checked() ? destPrinter : destScreen);
    PageSetup->SetRangeStart(rangeStart);
    PageSetup->SetRangeEnd(rangeEnd);
    const bool anyPrinters = PageSetup->GetAnyPrinters();
    // The order matters: CopySettings runs before the entered copies and collation are stored, so
    // it cannot replace them, and LoadSettings runs after, when the setup already holds them. Both
    // calls are left out when there is no printer.
    if (anyPrinters)
        PageSetup->CopySettings();
    PageSetup->SetCopies(copies);
    PageSetup->SetCollatedCopies(CollatedCopies->Checked());
    if (anyPrinters)
        PageSetup->LoadSettings();
    SetModalResult(mrOk);
}

// --- TFormPrintStatus ---------------------------------------------------------------------

TClass TFormPrintStatus::StaticClass() { return DefineClass<TFormPrintStatus, TForm>(u"TFormPrintStatus"); }

TFormPrintStatus::TFormPrintStatus(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(302);
    SetClientHeight(131);
    Font()->SetName(u"Arial");
    Font()->SetHeight(-13);

    // The panel fills the client area and is the parent of the other controls, so their
    // coordinates are relative to it.
    Panel1 = KivPlace<TPanel>(this, this, u"Panel1", 0, 0, 302, 131);
    Panel1->SetAlign(alClient);
    Panel1->SetBevelInner(bvLowered);
    Panel1->SetBevelWidth(2);
    Panel1->SetCaption(String());
    // It has no caption yet; the text arrives with the first UpdateStatus call that reports
    // vsPrinting or vsGenerating.
    lbWait = KivPlace<TLabel>(this, Panel1, u"lbWait", 16, 16, 271, 19);
    lbWait->SetAutoSize(false);
    SetBoldArial(lbWait, -16);
    lbPage = KivPlace<TLabel>(this, Panel1, u"lbPage", 42, 60, 45, 19);
    lbPage->SetAlignment(taRightJustify);
    lbPage->SetCaption(u"Page:");
    SetBoldArial(lbPage, -16);
    pagenumber = KivPlace<TPanel>(this, Panel1, u"pagenumber", 92, 58, 81, 23);
    pagenumber->SetBevelOuter(bvNone);
    pagenumber->SetCaption(String());
    SetBoldArial(pagenumber, -17);
    Abortbutton = KivPlace<TButton>(this, Panel1, u"Abortbutton", 180, 50, 109, 33);
    Abortbutton->SetCaption(u"Abort");
    Abortbutton->SetDefault(true);
    LoadMeter = KivPlace<TKivMeter>(this, Panel1, u"LoadMeter", 16, 90, 271, 29);
    LoadMeter->SetMeterColor(clRed);
    LoadMeter->SetBackGroundColor(clWhite);
    LoadMeter->SetBorderStyle(bsSingle);
    // The scale is 0 to 100 because UpdateStatus feeds the meter with the page's PercentDone,
    // rounded to a whole number: 42.4 is shown as 42.
    LoadMeter->SetMin(0);
    LoadMeter->SetMax(100);
    LoadMeter->SetShowText(true);

    Abortbutton->OnClick = [this](TObject* s) { abortbuttonClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    DoCreate();
}

void TFormPrintStatus::FormShow(TObject*)
{
    lbPage->SetCaption(LoadStr(56443));
    Abortbutton->SetCaption(LoadStr(56444));
    SetCaption(LoadStr(56445));
}

// Page may be null; then only the stage text changes. A stage other than vsPrinting or
// vsGenerating leaves the text as it is.
void TFormPrintStatus::UpdateStatus(TVekPage* Page, TVekStatus Stat)
{
    // After Finish the window is only waiting to be freed, so late updates are dropped.
    if (Closing)
        return;
    if (Stat == vsPrinting)
        lbWait->SetCaption(LoadStr(56441));
    else if (Stat == vsGenerating)
        lbWait->SetCaption(LoadStr(56442));
    if (Page) {
        pagenumber->SetCaption(IntToStr(Page->PageNumber()));
        LoadMeter->SetProgress(static_cast<int>(Round(Page->PercentDone())));
    }
    // The end of a pass unhooks the window from the page before closing it, because the hook holds
    // a plain pointer to this form and must not be called once the form is gone.
    if (Stat == vsEnd) {
        if (Page)
            Page->OnUpdateStatus.Clear();
        Finish();
    }
}

void TFormPrintStatus::Finish()
{
    // Closing makes this a one-time step: the report calls Finish again at the end of a pass for a
    // window that may already have ended through vsEnd.
    if (Closing)
        return;
    // Must be set before Close, since DoClose reads it to tell a finished pass from the user's
    // close box.
    Closing = true;
    // Called from inside the page's status update: the form goes once the
    // application's messages run again, never under its caller's feet.
    Close();
}

void TFormPrintStatus::abortbuttonClick(TObject*) { AskAbort(); }

// Sets flags only; nothing is stopped here. Yes sets the report's cancel flag and the page's abort
// flag, No sets the abort flag alone, and another answer lets the pass go on.
void TFormPrintStatus::AskAbort()
{
    // Report, its page list or the first page may be missing; page is then null and the answers
    // below skip it.
    TVekPage* page = Report && Report->Pages() && !Report->Pages()->empty() ? Report->Pages()->front() : nullptr;
    switch (KivAskAbort()) {
    // The cancel flag makes TVekReport::ProcessReport abort the output and skip a remaining pass.
    case IDYES:
        if (Report)
            Report->SetCancelPrintJob(true);
        if (page)
            page->SetAbortPrinting(true);
        break;
    // The page stops, but since the cancel flag stays clear ProcessReport still finishes the
    // document with EndDoc, keeping the output made so far.
    case IDNO:
        if (page)
            page->SetAbortPrinting(true);
        break;
    default:
        break;
    }
}

void TFormPrintStatus::DoClose(TCloseAction& Action)
{
    // The base class goes first so that the action chosen below is the one that stands.
    TForm::DoClose(Action);
    if (Closing) {
        Action = caFree;
        return;
    }
    // The user's close box is the Abort button; the window stays.
    Action = caNone;
    AskAbort();
}

// --- TVekReportButton ----------------------------------------------------------------------

namespace {
// The names are matched to TVekBtnDest by position alone: bdScreen is 1 and its name stands at
// index 1. Reordering either list pairs names with wrong values. The static local keeps the
// returned reference valid after the call. The two functions below follow the same rule.
const TEnumInfo& BtnDestNames()
{
    static const TEnumInfo info{u"TVekBtnDest", {u"bdPrinter", u"bdScreen", u"bdDefault"}};
    return info;
}
const TEnumInfo& BtnPromptNames()
{
    static const TEnumInfo info{u"TVekBtnPrompt", {u"bpPrompt", u"bpNoPrompt", u"bpDefault"}};
    return info;
}
const TEnumInfo& BtnDataRangeNames()
{
    static const TEnumInfo info{u"TVekBtnDataRange", {u"brAllRecords", u"brSingleRecord", u"brDefault"}};
    return info;
}
}  // namespace

TClass TVekReportButton::StaticClass()
{
    // Each Default equals the initial value of its field in the class, and the two have to be
    // changed together: a value equal to the declared default is normally left out of the stream,
    // so a newly created button must already hold it.
    return DefineClass<TVekReportButton, TButton>(u"TVekReportButton", [](TPropertyBuilder<TVekReportButton>& p) {
        p.Component(u"Report", &TVekReportButton::Report, &TVekReportButton::SetReport);
        p.Enum(u"Destination", &TVekReportButton::FDestination, BtnDestNames()).Default(bdDefault);
        p.Enum(u"Prompt", &TVekReportButton::FPrompt, BtnPromptNames()).Default(bpDefault);
        p.Event(u"OnBeforeRun", &TVekReportButton::OnBeforeRun);
        p.Enum(u"DataRange", &TVekReportButton::FDataRange, BtnDataRangeNames()).Default(brDefault);
    });
}

TVekReportButton::TVekReportButton(TComponent* AOwner) : TButton(AOwner) {}

// Keeps exactly one free notification, for the current report. The old report is released before
// the new one is taken, and Notification clears FReport if the report is destroyed first.
void TVekReportButton::SetReport(TVekReport* Value)
{
    if (FReport == Value)
        return;
    if (FReport)
        FReport->RemoveFreeNotification(this);
    FReport = Value;
    if (FReport)
        FReport->FreeNotification(this);
}

// Applies the overrides, then runs the report, and only then does the inherited click. The
// xxDefault values leave the report's own settings alone. Overrides are written before the run
// takes its copy of the page setup, so they remain in force after it. An exception from Run skips
// the inherited click.
void TVekReportButton::Click()
{
    if (FReport) {
        // Page and setup may both be null; the overrides that need them are then skipped, while
        // the prompt override still applies.
        TVekPage* page = FReport->Page();
        TVekPageSetup* setup = page ? page->PageSetup() : nullptr;
        if (setup && FDestination != bdDefault)
            setup->SetDestination(FDestination == bdPrinter ? destPrinter : destScreen);
        if (FPrompt != bpDefault)
            FReport->SetPrompt(FPrompt == bpPrompt);
        if (page && FDataRange != brDefault)
            page->SetDataRange(FDataRange == brAllRecords ? drAllRecords : drSingleRecord);
        bool run = true;
        // An exception of whatever type from the handler is a veto: it is swallowed here and the
        // report does not run. The handler gets the page setup, which may be null, after the
        // overrides are in it.
        if (OnBeforeRun) {
            try {
                OnBeforeRun(setup);
            } catch (...) {
                run = false;
            }
        }
        if (run)
            FReport->Run();
    }
    TButton::Click();
}

void TVekReportButton::SetParent(TWinControl* AParent)
{
    // Abort leaves by exception before the base call, so a refused button keeps the parent it had.
    // A null parent matches none of the casts and passes.
    if (dynamic_cast<TVekPage*>(AParent) || dynamic_cast<TVekBand*>(AParent) || dynamic_cast<TVekReport*>(AParent))
        Abort();
    TButton::SetParent(AParent);
}

void TVekReportButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TButton::Notification(AComponent, Operation);
    // FReport is only borrowed; without this a click after the report's destruction would use a
    // dangling pointer.
    if (Operation == opRemove && AComponent == FReport)
        FReport = nullptr;
}

// Makes the classes known by name, which has to happen before a stored form that contains one of
// them is read.
void RegisterVekPromptClasses()
{
    RegisterClasses({TVekReportDestination::StaticClass(), TFormPrintStatus::StaticClass(),
                     TVekReportButton::StaticClass()});
}
