// The question the label-dropping tool asks when the labels of a row pass
// the printable width: wrap them into further rows, shrink them, delete the
// ones that do not fit, or leave them. Cancel takes the whole drop back.
#pragma once

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TKivFastAskForm : public TForm {
public:
    KIV_CLASS_INFO
    explicit TKivFastAskForm(TComponent* AOwner);

    // True until "Ok" closes the dialog: closing it any other way cancels.
    bool Canceled = true;

    TLabel* Label1;
    TLabel* Label2;
    TRadioButton* Wrap;
    TRadioButton* Shrink;
    TRadioButton* Delete;
    TRadioButton* Ignore;
    TButton* OkBtn;
    TButton* CancelBtn;

    void OkBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);
};
