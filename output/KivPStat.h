// The print-status window of the viewer: the page being printed and an
// Abort button that asks whether to discard, keep or go on.
#pragma once

#include "output/KivPrev.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TKivPreviewStatus : public TForm {
public:
    KIV_CLASS_INFO

    explicit TKivPreviewStatus(TComponent* AOwner);

    TLabel* Label1;
    TLabel* lbPage;
    TButton* AbortButton;
    TPanel* PageNumber;

    // The preview that prints; not owned.
    TKivPreview* Preview = nullptr;

    void FormCreate(TObject* Sender);
    // The preview's PrintStatus handler.
    void UpdateStatus(TObject* Sender);
    void AbortButtonClick(TObject* Sender);
};
