// The page-number dialog of the viewer: the user types the page to go to.
#pragma once

#include "platform/controls/Forms.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"

class TKivGotoPage : public TForm {
public:
    KIV_CLASS_INFO

    explicit TKivGotoPage(TComponent* AOwner);

    TLabel* Label1;
    TMaskEdit* PageNum;
    TButton* Button1;
    TButton* Button2;
};
