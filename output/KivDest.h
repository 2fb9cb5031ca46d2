// The print-destination dialog of the viewer: copies, collation, the page
// range and the printer setup for the pages about to be printed.
#pragma once

#include "output/KivPrev.h"
#include "output/KivSetup.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TKivPrintDestination : public TForm {
public:
    KIV_CLASS_INFO

    explicit TKivPrintDestination(TComponent* AOwner);

    TLabel* lbCopies;
    TEdit* Copies;
    TCheckBox* CollatedCopies;
    TGroupBox* rangegroup;
    TRadioButton* rangeAll;
    TRadioButton* rangeCurrent;
    TRadioButton* rangePages;
    TLabel* lbFrom;
    TEdit* StartRange;
    TLabel* lbTo;
    TEdit* EndRange;
    TButton* btnPrint;
    TButton* btnCancel;
    TButton* printersetup;
    TPrinterSetupDialog* Printsetup;

    // Set by the caller before the dialog is shown; none is owned.
    TCustomForm* Viewer = nullptr;
    TKivPreview* Preview = nullptr;
    TKivPrinterSetup* KivPrinterSetup = nullptr;
    // Valid after OK: 0 for the first (last) page.
    int32_t StartPage = 0;
    int32_t EndPage = 0;

    void FormShow(TObject* Sender);
    void btnPrintClick(TObject* Sender);
    void printersetupClick(TObject* Sender);
    void rangeAllClick(TObject* Sender);
    void rangeCurrentClick(TObject* Sender);
    void rangePagesClick(TObject* Sender);

private:
    void EmptyRange();
};
