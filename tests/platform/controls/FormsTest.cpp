// Forms: showing, closing with a close action, deferred release against an
// explicit free, modal forms driven by the answer provider, key preview,
// the topmost band, message boxes.
#include "ControlsFixture.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"

namespace {

// A form that counts its own end.
class TCountedForm : public TForm {
public:
    // The counter belongs to the caller and must outlive the form, because the form writes to it
    // as it is destroyed.
    explicit TCountedForm(TComponent* owner, int* destroyed) : TForm(owner), FDestroyed(destroyed)
    {
        // The count hangs on OnDestroy, so a test that assigns its own OnDestroy to such a form
        // loses it.
        OnDestroy = [this](TObject*) { ++*FDestroyed; };
    }

private:
    int* FDestroyed;
};

// A small dialog: an edit, OK and Cancel.
class TAskForm : public TForm {
public:
    // The controls are owned by the form as well as parented to it, so they go with it and no test
    // frees them.
    explicit TAskForm(TComponent* owner) : TForm(owner)
    {
        SetBorderStyle(bsDialog);
        Entry = new TEdit(this);
        Entry->SetParent(this);
        OkButton = new TButton(this);
        OkButton->SetParent(this);
        OkButton->SetCaption(u"OK");
        OkButton->SetDefault(true);
        OkButton->SetModalResult(mrOk);
        CancelButton = new TButton(this);
        CancelButton->SetParent(this);
        CancelButton->SetCancel(true);
        CancelButton->SetModalResult(mrCancel);
        // Called last, so that anything it sets off finds all three controls in place.
        DoCreate();
    }
    TEdit* Entry;
    TButton* OkButton;
    TButton* CancelButton;
};

}  // namespace

using FormsTest = ControlsTest;

TEST_F(FormsTest, ReleaseFreesTheFormWhenTheQueueNextRuns)
{
    int destroyed = 0;
    TCountedForm* form = new TCountedForm(Application(), &destroyed);
    // Taken after the constructor, so the number already includes this form and must fall by one
    // once it is gone.
    int forms = Screen()->FormCount();
    form->Show();
    form->Release();
    // Release only queues the destruction, which lets a form release itself from one of its own
    // handlers.
    EXPECT_EQ(destroyed, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Screen()->FormCount(), forms - 1);
}

TEST_F(FormsTest, FreeingAReleasedFormCancelsTheRelease)
{
    int destroyed = 0;
    TCountedForm* form = new TCountedForm(Application(), &destroyed);
    form->Release();
    // Free destroys at once and the queued release is still pending. The count has to stay at 1
    // when the queue runs; a release that still acted would touch a deleted form.
    form->Free();
    EXPECT_EQ(destroyed, 1);
    Application()->ProcessMessages();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FormsTest, CloseActsOnTheCloseAction)
{
    struct Case {
        TCloseAction Action;
        bool VisibleAfter;
        int DestroyedAfterQueue;
    };
    // Only caFree destroys, and only once the queue has run. A minimized form still counts as
    // visible, just like one whose close was refused with caNone.
    for (Case c : {Case{caHide, false, 0}, Case{caNone, true, 0}, Case{caFree, false, 1}, Case{caMinimize, true, 0}}) {
        int destroyed = 0;
        TCountedForm* form = new TCountedForm(Application(), &destroyed);
        // Captures the loop's locals by reference, which holds because the form is gone before the
        // iteration ends: through the queue for caFree, through Free otherwise.
        form->OnClose = [&](TObject*, TCloseAction& action) { action = c.Action; };
        form->Show();
        form->Close();
        Application()->ProcessMessages();
        EXPECT_EQ(destroyed, c.DestroyedAfterQueue) << c.Action;
        // After caFree the pointer dangles, so the form may be looked at and freed only while the
        // count is still 0.
        if (destroyed == 0) {
            EXPECT_EQ(form->Visible(), c.VisibleAfter) << c.Action;
            form->Free();
        }
    }
}

TEST_F(FormsTest, CloseQueryCanKeepTheFormOpen)
{
    TForm* form = NewForm();
    bool allow = false;
    // The handler reads the flag through its reference, so the same handler refuses the first
    // Close and lets the second through. With no OnClose set, an allowed close hides the form.
    form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible());
    allow = true;
    form->Close();
    EXPECT_FALSE(form->Visible());
}

TEST_F(FormsTest, TheAnswerProviderFillsInAModalFormAndPressesItsButton)
{
    TAskForm* ask = new TAskForm(Application());
    // Runs inside ShowModal, in the place of a user. A failing ASSERT here leaves only the lambda,
    // after which ShowModal carries on.
    Answers.OnModalForm = [](TCustomForm* form) {
        auto* dialog = dynamic_cast<TAskForm*>(form);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->Visible());
        // The level counts the modal forms now up: 1 while this one is answered, and 0 again once
        // ShowModal has returned.
        EXPECT_EQ(Application()->ModalLevel(), 1);
        dialog->Entry->SetText(u"42");
        dialog->OkButton->Click();
    };
    EXPECT_EQ(ask->ShowModal(), mrOk);
    // A modal form is hidden when it ends, not destroyed, so the caller can still read what was
    // entered.
    EXPECT_EQ(ask->Entry->Text(), u"42");
    EXPECT_FALSE(ask->Visible());
    EXPECT_EQ(Application()->ModalLevel(), 0);
    // The form is recorded as TForm although its C++ class is TAskForm, so tests cannot tell such
    // subclasses apart by this list.
    EXPECT_EQ(Answers.ModalForms, std::vector<String>{u"TForm"});
}

TEST_F(FormsTest, EnterAndEscapePressTheDefaultAndCancelButtons)
{
    TAskForm* ask = new TAskForm(Application());
    // The key goes to the edit, not to the button, so mrOk can only come from the form passing
    // Enter on to its default button.
    Answers.OnModalForm = [](TCustomForm* form) { SendKey(static_cast<TAskForm*>(form)->Entry, VK_RETURN); };
    EXPECT_EQ(ask->ShowModal(), mrOk);
    Answers.OnModalForm = [](TCustomForm* form) { SendKey(static_cast<TAskForm*>(form)->Entry, VK_ESCAPE); };
    // An unanswered form also ends with mrCancel. With mrAbort on the button, the result shows
    // that Escape really pressed it.
    ask->CancelButton->SetModalResult(mrAbort);
    EXPECT_EQ(ask->ShowModal(), mrAbort);
}

TEST_F(FormsTest, AModalFormNobodyAnswersClosesWithCancel)
{
    TAskForm* ask = new TAskForm(Application());
    // No OnModalForm is set, so nothing gives the form a result, and ShowModal must end by itself
    // instead of waiting.
    EXPECT_EQ(ask->ShowModal(), mrCancel);
    // A refused close does not keep an unanswered form up for ever.
    ask->OnClose = [](TObject*, TCloseAction& action) { action = caNone; };
    EXPECT_EQ(ask->ShowModal(), mrCancel);
    // A form that is already showing cannot be shown modally as well, hence the Show just before.
    EXPECT_THROW({ ask->Show(); ask->ShowModal(); }, EInvalidOperation);
}

TEST_F(FormsTest, AnExceptionWhileTheModalFormIsAnsweredIsShownAndTheFormCloses)
{
    TAskForm* ask = new TAskForm(Application());
    // As a print button does: the result is set only once the entry has been read.
    ask->OkButton->SetModalResult(mrNone);
    ask->OkButton->OnClick = [ask](TObject*) {
        // With "abc" in the entry this throws, so the line that sets mrOk is never reached and the
        // form is left without a result.
        StrToInt(ask->Entry->Text());
        ask->SetModalResult(mrOk);
    };
    Answers.OnModalForm = [](TCustomForm* form) {
        auto* dialog = static_cast<TAskForm*>(form);
        dialog->Entry->SetText(u"abc");
        dialog->OkButton->Click();
    };
    // The exception does not come out of ShowModal. It is put on record, and the form ends as if
    // it had not been answered.
    EXPECT_EQ(ask->ShowModal(), mrCancel);
    ASSERT_EQ(Application()->ShownExceptions().size(), 1u);
}

TEST_F(FormsTest, AModalFormClosedWithCaFreeGoesWhenTheQueueRuns)
{
    int destroyed = 0;
    TCountedForm* form = new TCountedForm(Application(), &destroyed);
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    Answers.OnModalForm = [](TCustomForm* f) { f->SetModalResult(mrYes); };
    EXPECT_EQ(form->ShowModal(), mrYes);
    // The form outlives ShowModal even with caFree, so a caller may still read it until messages
    // are next processed.
    EXPECT_EQ(destroyed, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FormsTest, MessageBoxesAreAnsweredByTheProvider)
{
    // Answers are used up in order: IDNO goes to the first box, and the second finds the list
    // empty and gets the default, yes.
    Answers.MessageBoxAnswers = {IDNO};
    EXPECT_EQ(Application()->MessageBox(u"Delete?", u"Confirm", MB_YESNO), IDNO);
    EXPECT_EQ(MessageDlg(u"Go on?", mtConfirmation, mbYesNoCancel, 0), mrYes);
    ShowMessage(u"Done");
    EXPECT_EQ(Answers.MessageTexts, (std::vector<String>{u"Delete?", u"Go on?", u"Done"}));
    // Index 1 is the MessageDlg box, whose caption comes from mtConfirmation and not from an
    // argument.
    EXPECT_EQ(Answers.MessageCaptions[1], u"Confirm");
    Application()->SetAnswerProvider(nullptr);
    // With no provider at all a box still returns at once, with yes where that button is offered.
    EXPECT_EQ(Application()->MessageBox(u"x", u"", MB_YESNOCANCEL), IDYES);
}

TEST_F(FormsTest, KeyPreviewLetsTheFormTakeAKeyFirst)
{
    TForm* form = NewForm();
    TEdit* edit = new TEdit(form);
    edit->SetParent(form);
    std::vector<WORD> formKeys, editKeys;
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) {
        formKeys.push_back(key);
        // Setting the key to 0 consumes it, and the edit's handler is then not called.
        if (key == VK_NEXT && shift.Contains(ssCtrl))
            key = 0;
    };
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { editKeys.push_back(key); };
    // Preview is still off, so this key reaches the edit alone. It accounts for the VK_NEXT in
    // editKeys, while the one in formKeys comes from the second press, which the form swallows.
    SendKey(edit, VK_NEXT, TShiftState{ssCtrl});
    EXPECT_TRUE(formKeys.empty());
    form->SetKeyPreview(true);
    SendKey(edit, VK_NEXT, TShiftState{ssCtrl});
    SendKey(edit, VK_DOWN);
    EXPECT_EQ(formKeys, (std::vector<WORD>{VK_NEXT, VK_DOWN}));
    EXPECT_EQ(editKeys, (std::vector<WORD>{VK_NEXT, VK_DOWN}));
    // SendKey holds the shift keys down only for the length of the call; a Ctrl left down would
    // leak into later keys.
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}

TEST_F(FormsTest, TypingIntoAnEditRunsOnChange)
{
    TForm* form = NewForm();
    TEdit* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetMaxLength(3);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    // Four characters meet a limit of three: "d" is refused, and as the text does not change,
    // OnChange does not run for it.
    for (WideChar ch : String(u"abcd"))
        SendKey(edit, 0, {}, ch);
    EXPECT_EQ(edit->Text(), u"abc");
    EXPECT_EQ(changes, 3);
    // Backspace arrives as a character, like typed text, and not as a virtual key.
    SendKey(edit, 0, {}, static_cast<WideChar>(VK_BACK));
    EXPECT_EQ(edit->Text(), u"ab");
}

TEST_F(FormsTest, StayOnTopFormsAreInTheTopmostBandWhileTheyAreSo)
{
    TForm* form = NewForm();
    form->SetFormStyle(fsStayOnTop);
    form->Show();
    EXPECT_TRUE(IsWindowTopmost(form->Handle()));
    // Takes the window out of the band behind the form's back. Going through fsNormal afterwards
    // makes the return to fsStayOnTop a real change of style, which must put the window back.
    SetWindowPos(form->Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(IsWindowTopmost(form->Handle()));
    form->SetFormStyle(fsNormal);
    form->SetFormStyle(fsStayOnTop);
    EXPECT_TRUE(IsWindowTopmost(form->Handle()));
}

TEST_F(FormsTest, ScreenCentredFormsArePlacedWhenFirstShown)
{
    TForm* form = NewForm(400, 300);
    form->SetPosition(poScreenCenter);
    form->Show();
    // NewForm placed the form at 100, 100, so these values show that the position is worked out on
    // showing and overrides the bounds set before.
    EXPECT_EQ(form->Left(), (Screen()->Width() - 400) / 2);
    EXPECT_EQ(form->Top(), (Screen()->Height() - 300) / 2);
    EXPECT_EQ(Screen()->ActiveForm(), form);
    form->SetWindowState(wsMaximized);
    EXPECT_EQ(form->Width(), Screen()->Width());
}

TEST_F(FormsTest, FileDialogsAreAnsweredByTheProviderWithTypeChanges)
{
    TSaveDialog* dialog = new TSaveDialog(Application());
    dialog->SetFilter(u"Kiv File (*.kiv)|*.kiv|All Files (*.*)|*.*");
    dialog->SetFileName(u"/tmp/KivFile.kiv");
    dialog->SetDefaultExt(u"kiv");
    int typeChanges = 0;
    dialog->OnTypeChange = [&](TObject*) { ++typeChanges; };
    // Each filter is a description and a mask, so the four parts make two filters. They are
    // numbered from 1, which makes "*.*" number 2.
    EXPECT_EQ(dialog->FilterCount(), 2);
    EXPECT_EQ(dialog->FilterMask(2), u"*.*");
    // No OnDialog is set yet, and an unanswered dialog counts as cancelled.
    EXPECT_FALSE(dialog->Execute());
    Answers.OnDialog = [](TCommonDialog* d) {
        auto* save = static_cast<TSaveDialog*>(d);
        // The edit line shows only the name, without the folder of the preset path.
        EXPECT_EQ(save->EditText(), u"KivFile.kiv");
        save->ChangeType(2);
        save->SetEditText(u"/tmp/report");
        // What Confirm returns becomes the result of Execute.
        return save->Confirm();
    };
    EXPECT_TRUE(dialog->Execute());
    // "/tmp/report" has no extension, so the default one is added, even though the chosen type is
    // "*.*".
    EXPECT_EQ(dialog->FileName(), u"/tmp/report.kiv");
    EXPECT_EQ(dialog->FilterIndex(), 2);
    EXPECT_EQ(typeChanges, 1);
}
