// The band head: the thin strip the page shows under each band while it is
// designed, with an arrow pointing at the band, the band's name and check
// boxes for four of its settings. The page makes a head for every band that
// joins its band list and keeps it index for index with the bands.
#pragma once

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "report/VekTypes.h"

class TVekBandHead : public TPanel {
public:
    KIV_CLASS_INFO
    explicit TVekBandHead(TComponent* AOwner);

    TLabel* NameLabel() const { return Fnamelabel; }
    void SetNameLabel(TLabel* Value) { Fnamelabel = Value; }
    TPaintBox* Arrow() const { return FArrow; }
    void SetArrow(TPaintBox* Value) { FArrow = Value; }
    TCheckBox* VisibleCheck() const { return Fvisiblecheck; }
    void SetVisibleCheck(TCheckBox* Value) { Fvisiblecheck = Value; }
    TCheckBox* NewPagecheck() const { return FNewPageCheck; }
    void SetNewPagecheck(TCheckBox* Value) { FNewPageCheck = Value; }
    TCheckBox* NewPageRepeatcheck() const { return FNewPageRepeatCheck; }
    void SetNewPageRepeatcheck(TCheckBox* Value) { FNewPageRepeatCheck = Value; }
    TCheckBox* StretchCheck() const { return FStretchCheck; }
    void SetStretchCheck(TCheckBox* Value) { FStretchCheck = Value; }

    // Band heads keep their pixels when the form is scaled.
    void ChangeScale(int M, int D) override {}

private:
    TLabel* Fnamelabel = nullptr;
    TPaintBox* FArrow = nullptr;
    TCheckBox* Fvisiblecheck = nullptr;
    TCheckBox* FNewPageCheck = nullptr;
    TCheckBox* FNewPageRepeatCheck = nullptr;
    TCheckBox* FStretchCheck = nullptr;
};

// The head for a band that has just joined the page: parented to the page
// under the band, its parts wired to the page's handlers, and the check
// boxes the band's kind has no use for hidden.
TVekBandHead* VekMakeBandHead(TVekPage* Page, TVekBand* Band);

// The head at the band's place in its page's band list; null when the page
// keeps no heads (at run time, or a page made before designing began).
TVekBandHead* VekBandHeadOf(const TVekBand* Band);

// Hides the check boxes that make no sense for the band's kind and shows the others.
void VekSetBandLabels(TVekPage* Page, TVekBand* Band, TVekBandHead* Head);

// The head's check boxes take the band's four settings, each only where it differs.
void VekMirrorBandHead(TVekBand* Band);
