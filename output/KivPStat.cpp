/*
 * Builds a small form in code, shows the page a running print has reached and turns the user's
 * answer to the abort question into flags on the printer. It holds no print state: both handlers
 * reach the printer through Preview, which starts null, so they check it first.
 */
#include "output/KivPStat.h"

#include "output/KivFormParts.h"
#include "output/KivUtil.h"
#include "platform/classes/ClassDef.h"
#include "platform/rtl/StringTable.h"

TClass TKivPreviewStatus::StaticClass() { return DefineClass<TKivPreviewStatus, TForm>(u"TKivPreviewStatus"); }

TKivPreviewStatus::TKivPreviewStatus(TComponent* AOwner) : TForm(AOwner)
{
    SetPosition(poScreenCenter);
    SetBounds(Left(), Top(), 309, 130);
    HorzScrollBar()->SetVisible(false);
    VertScrollBar()->SetVisible(false);
    Font()->SetName(u"Arial");
    Font()->SetHeight(-13);

    Label1 = KivPlace<TLabel>(this, this, u"Label1", 8, 14, 290, 23);
    Label1->SetParentFont(false);
    Label1->Font()->SetName(u"Arial");
    Label1->Font()->SetHeight(-20);

    lbPage = KivPlace<TLabel>(this, this, u"lbPage", 12, 54, 61, 19);
    lbPage->SetAlignment(taRightJustify);
    lbPage->SetParentFont(false);
    lbPage->Font()->SetName(u"Arial");
    lbPage->Font()->SetHeight(-16);
    lbPage->Font()->SetStyle(TFontStyles{fsBold});

    AbortButton = KivPlace<TButton>(this, this, u"AbortButton", 184, 44, 89, 33);
    AbortButton->SetDefault(true);

    PageNumber = KivPlace<TPanel>(this, this, u"PageNumber", 78, 52, 81, 23);
    PageNumber->SetBevelOuter(bvNone);
    PageNumber->SetParentFont(false);
    PageNumber->Font()->SetName(u"Arial");
    PageNumber->Font()->SetHeight(-17);
    PageNumber->Font()->SetStyle(TFontStyles{fsBold});
    PageNumber->SetCaption(u"1");

    // The handler must be set before DoCreate, and the controls must exist by then, because
    // FormCreate writes captions through their pointers.
    AbortButton->OnClick = [this](TObject* s) { AbortButtonClick(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    DoCreate();
}

void TKivPreviewStatus::FormCreate(TObject*)
{
    Label1->SetCaption(LoadStr(56441));
    AbortButton->SetCaption(LoadStr(56444));
    lbPage->SetCaption(LoadStr(56443));
    SetCaption(LoadStr(56445));
}

// Without a preview or printer the panel keeps its last text, which is "1" at the start.
void TKivPreviewStatus::UpdateStatus(TObject*)
{
    if (Preview && Preview->KivPrinter())
        PageNumber->SetCaption(IntToStr(Preview->KivPrinter()->PageNumber()));
}

// Yes sets both the stop and the abort flag, No sets only the stop flag, and any other answer
// leaves both as they were, so printing goes on. The question is asked even when there is no
// printer to flag.
void TKivPreviewStatus::AbortButtonClick(TObject*)
{
    TKivPrinter* printer = Preview ? Preview->KivPrinter() : nullptr;
    switch (KivAskAbort()) {
    case IDYES:
        if (printer) {
            printer->SetStopPrinting(true);
            printer->SetAbortPrinting(true);
        }
        break;
    case IDNO:
        if (printer)
            printer->SetStopPrinting(true);
        break;
    default:
        break;
    }
}
