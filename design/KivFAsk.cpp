/*
 * Builds a small modal dialog entirely in code: two lines of text, four radio buttons of which one
 * is checked, and an Ok and Cancel pair. The click handlers record the outcome in Canceled and in
 * the modal result. The chosen option is copied nowhere; it stays in the radio buttons' checked
 * state, to be read while the form still exists.
 */
#include "design/KivFAsk.h"

#include "output/KivFormParts.h"
#include "platform/classes/ClassDef.h"

TClass TKivFastAskForm::StaticClass() { return DefineClass<TKivFastAskForm, TForm>(u"TKivFastAskForm"); }

TKivFastAskForm::TKivFastAskForm(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption(u"Kiv Reporter");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetScaled(false);
    Font()->SetName(u"Arial");
    Font()->SetHeight(-13);

    Label1 = KivPlace<TLabel>(this, this, u"Label1", 16, 12, 320, 17);
    Label1->SetCaption(u"Labels will be placed beyond the printable width.");
    Label2 = KivPlace<TLabel>(this, this, u"Label2", 16, 32, 320, 17);
    Label2->SetCaption(u"Choose one of the following options.");

    Wrap = KivPlace<TRadioButton>(this, this, u"Wrap", 32, 60, 220, 19);
    Wrap->SetCaption(u"Wrap labels?");
    // Presetting one option means that pressing Ok straight away still gives an answer.
    Wrap->SetChecked(true);
    Shrink = KivPlace<TRadioButton>(this, this, u"Shrink", 32, 82, 220, 19);
    Shrink->SetCaption(u"Shrink labels to fit?");
    Delete = KivPlace<TRadioButton>(this, this, u"Delete", 32, 104, 220, 19);
    Delete->SetCaption(u"Delete excess labels?");
    Ignore = KivPlace<TRadioButton>(this, this, u"Ignore", 32, 126, 220, 19);
    Ignore->SetCaption(u"Ignore?");

    OkBtn = KivPlace<TButton>(this, this, u"OkBtn", 170, 158, 75, 25);
    OkBtn->SetCaption(u"Ok");
    OkBtn->SetDefault(true);
    OkBtn->SetModalResult(mrOk);
    CancelBtn = KivPlace<TButton>(this, this, u"CancelBtn", 255, 158, 75, 25);
    CancelBtn->SetCaption(u"Cancel");
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);

    OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };

    // Cancel is the rightmost and lowest control, so it sets the size: 255 + 75 + 15 = 345 wide
    // and 158 + 25 + 15 = 198 high.
    SetClientWidth(CancelBtn->Left() + CancelBtn->Width() + 15);
    SetClientHeight(CancelBtn->Top() + CancelBtn->Height() + 15);
    Canceled = true;
    DoCreate();
}

void TKivFastAskForm::OkBtnClick(TObject*)
{
    Canceled = false;
    SetModalResult(mrOk);
}

void TKivFastAskForm::CancelBtnClick(TObject*)
{
    // Needed when the same form is shown again after an Ok, which left the flag false.
    Canceled = true;
    SetModalResult(mrCancel);
}
