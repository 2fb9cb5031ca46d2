// The help window of the data control centre: a fixed text that explains
// the centre's lists, menus, buttons and markings.
#pragma once

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TVekVarHelp : public TForm {
public:
    KIV_CLASS_INFO
    explicit TVekVarHelp(TComponent* AOwner);

    TPanel* Panel1;
    TButton* ExitButton;
    TMemo* Memo1;

    void FormCreate(TObject* Sender);
    void ExitButtonClick(TObject* Sender);
};

// The help text, line by line.
const char16_t* const* VekVarHelpLines(int& Count);
