/*
 * Builds the print dialog in code, fills it at each show and turns the user's choice into
 * StartPage and EndPage. The caller sets Viewer, Preview and KivPrinterSetup first; FormShow then
 * loads the captions and the current copy settings, and the radio buttons switch the two range
 * fields on or off. The Print button writes copies and collation back to KivPrinterSetup, stores
 * the range and only then closes with mrOk. Preview and KivPrinterSetup may each be null, and the
 * steps that need them are then skipped or fall back to blanks and zeros.
 */
#include "output/KivDest.h"

#include "output/KivFormParts.h"
#include "platform/classes/ClassDef.h"
#include "platform/rtl/StringTable.h"

TClass TKivPrintDestination::StaticClass()
{
    return DefineClass<TKivPrintDestination, TForm>(u"TKivPrintDestination");
}

TKivPrintDestination::TKivPrintDestination(TComponent* AOwner) : TForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(323);
    SetClientHeight(176);
    Font()->SetName(u"Arial");
    Font()->SetHeight(-12);

    lbCopies = KivPlace<TLabel>(this, this, u"lbCopies", 12, 14, 47, 19);
    lbCopies->SetAlignment(taRightJustify);
    lbCopies->SetCaption(u"Copies");
    Copies = KivPlace<TEdit>(this, this, u"Copies", 62, 12, 37, 21);
    CollatedCopies = KivPlace<TCheckBox>(this, this, u"CollatedCopies", 112, 12, 113, 17);
    CollatedCopies->SetCaption(u"Collate");

    rangegroup = KivPlace<TGroupBox>(this, this, u"rangegroup", 5, 41, 185, 115);
    rangegroup->SetCaption(u"Range");
    // The three range buttons have the group box as their parent, which makes them exclude one
    // another.
    rangeAll = KivPlace<TRadioButton>(this, rangegroup, u"rangeAll", 16, 18, 150, 17);
    rangeAll->SetCaption(u"All");
    rangeAll->SetChecked(true);
    rangeCurrent = KivPlace<TRadioButton>(this, rangegroup, u"rangeCurrent", 16, 40, 150, 17);
    rangeCurrent->SetCaption(u"Current Page");
    rangePages = KivPlace<TRadioButton>(this, rangegroup, u"rangePages", 16, 60, 150, 17);
    rangePages->SetCaption(u"Pages");
    lbFrom = KivPlace<TLabel>(this, rangegroup, u"lbFrom", 24, 89, 30, 15);
    lbFrom->SetCaption(u"From");
    StartRange = KivPlace<TEdit>(this, rangegroup, u"StartRange", 60, 86, 37, 21);
    StartRange->SetEnabled(false);
    lbTo = KivPlace<TLabel>(this, rangegroup, u"lbTo", 123, 89, 16, 15);
    lbTo->SetCaption(u"To");
    EndRange = KivPlace<TEdit>(this, rangegroup, u"EndRange", 142, 86, 37, 21);
    EndRange->SetEnabled(false);

    btnPrint = KivPlace<TButton>(this, this, u"btnPrint", 199, 40, 122, 34);
    btnPrint->SetCaption(u"&Print");
    btnPrint->SetDefault(true);
    btnCancel = KivPlace<TButton>(this, this, u"btnCancel", 200, 84, 121, 32);
    btnCancel->SetCaption(u"&Cancel");
    btnCancel->SetCancel(true);
    // Cancel closes the dialog through its modal result alone, so no settings are written. The
    // Print button has none, because its handler must finish first.
    btnCancel->SetModalResult(mrCancel);
    printersetup = KivPlace<TButton>(this, this, u"printersetup", 200, 126, 121, 33);
    printersetup->SetCaption(u"Printer &Setup");
    Printsetup = new TPrinterSetupDialog(this);
    Printsetup->SetName(u"Printsetup");

    // Handlers are attached after all controls exist: checking rangeAll above therefore cannot
    // reach rangeAllClick while StartRange and EndRange are still unset.
    OnShow = [this](TObject* s) { FormShow(s); };
    btnPrint->OnClick = [this](TObject* s) { btnPrintClick(s); };
    printersetup->OnClick = [this](TObject* s) { printersetupClick(s); };
    rangeAll->OnClick = [this](TObject* s) { rangeAllClick(s); };
    rangeCurrent->OnClick = [this](TObject* s) { rangeCurrentClick(s); };
    rangePages->OnClick = [this](TObject* s) { rangePagesClick(s); };
    DoCreate();
}

void TKivPrintDestination::FormShow(TObject*)
{
    // The captions set in the constructor are replaced at each show by those of the string table.
    lbCopies->SetCaption(LoadStr(56433));
    CollatedCopies->SetCaption(LoadStr(56420));
    rangegroup->SetCaption(LoadStr(56422));
    rangeAll->SetCaption(LoadStr(56426));
    rangeCurrent->SetCaption(LoadStr(56440));
    rangePages->SetCaption(LoadStr(56427));
    lbFrom->SetCaption(LoadStr(56428));
    lbTo->SetCaption(LoadStr(56429));
    btnPrint->SetCaption(LoadStr(56430));
    btnCancel->SetCaption(LoadStr(56431));
    printersetup->SetCaption(LoadStr(56432));
    SetCaption(LoadStr(56421));
    StartRange->SetText(String());
    EndRange->SetText(String());
    // Without a printer setup the copies field and the collate box keep what they had.
    if (KivPrinterSetup) {
        Copies->SetText(IntToStr(KivPrinterSetup->Copies()));
        CollatedCopies->SetChecked(KivPrinterSetup->CollatedCopies());
    }
    // Clears the result of an earlier show, so a cancelled dialog leaves 0 and 0.
    StartPage = 0;
    EndPage = 0;
}

void TKivPrintDestination::EmptyRange()
{
    // All and Current Page take no typed range, so both fields are blanked and locked until Pages
    // is chosen.
    StartRange->SetText(String());
    EndRange->SetText(String());
    StartRange->SetEnabled(false);
    EndRange->SetEnabled(false);
}

void TKivPrintDestination::rangeAllClick(TObject*) { EmptyRange(); }

void TKivPrintDestination::rangeCurrentClick(TObject*) { EmptyRange(); }

void TKivPrintDestination::rangePagesClick(TObject*)
{
    if (Preview) {
        // Offers the whole document as the starting range, for example 1 to 12 for twelve pages.
        // Without a preview the page count is unknown and the fields stay blank.
        StartRange->SetText(u"1");
        EndRange->SetText(IntToStr(Preview->PageCount()));
    } else {
        StartRange->SetText(String());
        EndRange->SetText(String());
    }
    StartRange->SetEnabled(true);
    EndRange->SetEnabled(true);
}

void TKivPrintDestination::printersetupClick(TObject*)
{
    // This form stays on top, so the setup dialog is run through the helper, which is given both
    // the viewer and this form.
    KivRunBelowOnTop({Viewer, this}, [this] { Printsetup->Execute(); });
}

void TKivPrintDestination::btnPrintClick(TObject*)
{
    if (KivPrinterSetup) {
        // The settings are read, changed in two places and written back. GetData has to come
        // before the setters, so that the entered values are applied to the current settings and
        // then stored by SetData.
        KivPrinterSetup->GetData();
        KivPrinterSetup->SetCollatedCopies(CollatedCopies->Checked());
        KivPrinterSetup->SetCopies(KivEnteredNumber(Copies));
        KivPrinterSetup->SetData();
    }
    if (rangeAll->Checked()) {
        StartPage = 0;
        EndPage = 0;
    } else if (rangeCurrent->Checked()) {
        // On page 3 both ends become 3. Without a preview both are 0, the same result as for All.
        StartPage = Preview ? Preview->Page() : 0;
        EndPage = StartPage;
    } else if (rangePages->Checked()) {
        // A blank field becomes 0 before it is converted, which stands for the first page at the
        // start and the last page at the end.
        if (Trim(StartRange->Text()).empty())
            StartRange->SetText(u"0");
        if (Trim(EndRange->Text()).empty())
            EndRange->SetText(u"0");
        StartPage = KivEnteredNumber(StartRange);
        EndPage = KivEnteredNumber(EndRange);
    }
    // Set last, since it ends the modal loop and the caller then reads StartPage and EndPage.
    SetModalResult(mrOk);
}
