/*
 * Runs the message loop of the single application object and reports what goes wrong in it. Run
 * repeats ProcessMessages, which gathers display events and due timers and then empties the queue
 * through HandleMessage. Exceptions caught there go to HandleException, which passes them to
 * OnException or, by way of ShowException, to a message box. Message boxes are answered by
 * whichever provider AnswerProvider picks, so the loop can work with no user present.
 */
#include "platform/controls/Application.h"

#include <chrono>
#include <exception>
#include <thread>

#include "platform/classes/ClassDef.h"
#include "platform/controls/Controls.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Timers.h"
#include "platform/controls/WindowTable.h"
#include "platform/printers/PrinterSetupDialog.h"

int TAnswerProvider::MessageBox(const String& text, const String& caption, UINT flags)
{
    // The mask leaves just the bits that choose the buttons, so icon flags don't matter: MB_YESNO
    // | MB_ICONERROR still answers IDYES.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

int TScriptedAnswers::MessageBox(const String& text, const String& caption, UINT flags)
{
    // The question is recorded before an answer is looked for, so it is kept even if OnMessageBox
    // throws. Queued answers are used up from the front; with IDNO and IDYES queued, the third box
    // is the first to reach OnMessageBox.
    MessageTexts.push_back(text);
    MessageCaptions.push_back(caption);
    if (!MessageBoxAnswers.empty()) {
        int answer = MessageBoxAnswers.front();
        MessageBoxAnswers.erase(MessageBoxAnswers.begin());
        return answer;
    }
    if (OnMessageBox)
        return OnMessageBox(text, caption, flags);
    return TAnswerProvider::MessageBox(text, caption, flags);
}

void TScriptedAnswers::ModalForm(TCustomForm* form)
{
    ModalForms.push_back(form->ClassName());
    if (OnModalForm)
        OnModalForm(form);
}

bool TScriptedAnswers::ExecuteDialog(TCommonDialog* dialog)
{
    return OnDialog ? OnDialog(dialog) : false;
}

bool TScriptedAnswers::PrinterSetup(TPrinter& printer)
{
    return OnPrinterSetup ? OnPrinterSetup(printer) : false;
}

TClass TApplication::StaticClass() { return DefineClass<TApplication, TComponent>(u"TApplication"); }

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() = default;

void TApplication::SetMainForm(TCustomForm* form)
{
    if (FMainForm == form)
        return;
    // The free notification is what makes Notification hear of the form's end. It has to move with
    // the pointer, or FMainForm could be left pointing at a freed form.
    if (FMainForm)
        FMainForm->RemoveFreeNotification(this);
    FMainForm = form;
    if (form)
        form->FreeNotification(this);
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    // Run watches for this null to see that the main form is gone.
    if (operation == opRemove && component == FMainForm)
        FMainForm = nullptr;
    TComponent::Notification(component, operation);
}

TAnswerProvider* TApplication::AnswerProvider()
{
    // An installed provider comes before the display's real user, and the default is used when
    // there is neither, so the result is never null.
    if (FProvider)
        return FProvider;
    if (TAnswerProvider* user = CurrentDisplay().UserAnswers())
        return user;
    return &FDefaultProvider;
}

bool TApplication::HandleMessage()
{
    bool ran = false;
    try {
        ran = DispatchPostedMessage();
    } catch (...) {
        HandleException(this);
        // A handler that threw still used up a message. Answering false would end the loop in
        // ProcessMessages with messages left in the queue.
        ran = true;
    }
    return ran;
}

void TApplication::ProcessMessages()
{
    try {
        CurrentDisplay().PumpEvents();
    } catch (...) {
        HandleException(this);
    }
    // Timers are posted before the queue is emptied, so those already due run in this same pass.
    PostDueTimers();
    while (HandleMessage()) {
    }
    TControlCanvas::FreeDeviceContexts();
    try {
        CurrentDisplay().Refresh();
    } catch (...) {
        HandleException(this);
    }
}

void TApplication::Run()
{
    FTerminated = false;
    if (FMainForm)
        FMainForm->Show();
    // Remembered because a null main form means two things: it was closed, which ends the loop, or
    // there never was one, in which case the loop goes on.
    const bool hadMainForm = FMainForm != nullptr;
    for (;;) {
        ProcessMessages();
        if (FTerminated || (hadMainForm && !FMainForm))
            break;
        // Refreshing the display may have posted something after the queue was emptied, so the
        // loop must not wait yet.
        if (PostedMessageCount() > 0)
            continue;
        const int timer = MillisecondsToNextTimer();
        if (CurrentDisplay().Interactive()) {
            CurrentDisplay().WaitForEvents(timer);
            continue;
        }
        // Without a display only a timer can bring anything more.
        if (timer < 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(timer));
    }
}

void TApplication::HandleException(TObject* sender)
{
    std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try {
        // Rethrowing lets the catch clauses sort the exception by type. They are tried in order,
        // so EAbort has to stand ahead of the broader types.
        std::rethrow_exception(current);
    } catch (const EAbort&) {
        // The silent abort: whoever raised it has already told the user, or means nothing to be said.
    } catch (const Exception& e) {
        if (ExceptionHook)
            ExceptionHook(e);
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (const std::exception& e) {
        // Wrapped so that the hook and OnException deal with a single exception type.
        Exception wrapped(e.what());
        if (ExceptionHook)
            ExceptionHook(wrapped);
        if (OnException)
            OnException(sender, wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        Exception wrapped(u"Unknown exception");
        if (ExceptionHook)
            ExceptionHook(wrapped);
        ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception& e)
{
    String text = e.Message();
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    FShownExceptions.push_back(text);
    MessageBox(text, FTitle, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const String& text, const String& caption, UINT flags)
{
    return AnswerProvider()->MessageBox(text, caption.empty() ? FTitle : caption, flags);
}

TApplication* Application()
{
    static TApplication* application = [] {
        auto* app = new TApplication(nullptr);
        // The printer-setup dialog asks the answer provider, unless someone already answers it.
        TPrinterSetupHook previous = SetPrinterSetupHook(
            [](TPrinter& printer) { return Application()->AnswerProvider()->PrinterSetup(printer); });
        if (previous)
            SetPrinterSetupHook(previous);
        return app;
    }();
    return application;
}

void FreeApplicationComponents()
{
    // Destroying the components comes first, so that messages posted while they go are discarded
    // too. The application object itself stays.
    Application()->DestroyComponents();
    DiscardPostedMessages();
}
