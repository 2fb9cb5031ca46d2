// The application object: the message loop (ProcessMessages), exception
// handling and reporting, message boxes, the main form, and the answer
// provider that stands in for the user wherever a window would wait for one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Method.h"
#include "platform/controls/Messages.h"

class TCustomForm;
class TCommonDialog;
class TPrinter;

// Answers what a user would answer. Tests install a scripted one; the
// default presses a message box's first button, closes modal forms with
// Cancel and cancels common dialogs.
class TAnswerProvider {
public:
    virtual ~TAnswerProvider() = default;
    // The identifier of the button pressed (IDOK, IDYES, ...).
    virtual int MessageBox(const String& text, const String& caption, UINT flags);
    // A modal form is up and waiting: fill it in, click its buttons or set
    // its ModalResult. A form still open afterwards is closed with Cancel.
    virtual void ModalForm(TCustomForm* form) {}
    // A common dialog is executed: fill it in and answer whether it was confirmed.
    virtual bool ExecuteDialog(TCommonDialog* dialog) { return false; }
    // The printer-setup dialog: change the printer's choice and answer whether it was confirmed.
    virtual bool PrinterSetup(TPrinter& printer) { return false; }
};

// An answer provider driven by functions, keeping what it was asked.
class TScriptedAnswers : public TAnswerProvider {
public:
    std::function<int(const String& text, const String& caption, UINT flags)> OnMessageBox;
    std::function<void(TCustomForm* form)> OnModalForm;
    std::function<bool(TCommonDialog* dialog)> OnDialog;
    std::function<bool(TPrinter& printer)> OnPrinterSetup;
    // Answers taken in turn before OnMessageBox is asked.
    std::vector<int> MessageBoxAnswers;

    std::vector<String> MessageTexts;
    std::vector<String> MessageCaptions;
    std::vector<String> ModalForms;  // class names, in the order they were shown

    int MessageBox(const String& text, const String& caption, UINT flags) override;
    void ModalForm(TCustomForm* form) override;
    bool ExecuteDialog(TCommonDialog* dialog) override;
    bool PrinterSetup(TPrinter& printer) override;
};

using TExceptionEvent = TMethod<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
    KIV_CLASS_INFO

    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    const String& Title() const { return FTitle; }
    void SetTitle(const String& value) { FTitle = value; }
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* form);

    // Turns what the display sent into messages, runs every queued message
    // (including those posted meanwhile and due timers), gives back the
    // device contexts canvases took outside painting, and brings the
    // display's windows up to date. A handler's exception goes to
    // HandleException and the loop goes on.
    void ProcessMessages();
    // The application's loop: shows the main form and runs messages until
    // Terminate (closing the main form) or until the main form is gone,
    // waiting for the display between them. Without a display nothing can
    // arrive, so it returns once the queue is empty and no timer runs.
    void Run();
    // Runs one queued message; false when there was none.
    bool HandleMessage();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    int ModalLevel() const { return FModalLevel; }

    // Called from a catch block: the exception in flight is reported through
    // OnException, or else ShowException. The silent abort is ignored.
    void HandleException(TObject* sender);
    // Shows the message in an error box (through the answer provider) and
    // records it. Messages end with a full stop unless they already do.
    void ShowException(const Exception& e);
    TExceptionEvent OnException;
    // Sees every exception HandleException reports, before it is shown (tests).
    std::function<void(const Exception& e)> ExceptionHook;
    // The messages ShowException showed, oldest first.
    const std::vector<String>& ShownExceptions() const { return FShownExceptions; }
    void ClearShownExceptions() { FShownExceptions.clear(); }

    // The message box answered by the answer provider. Empty caption: the title.
    int MessageBox(const String& text, const String& caption, UINT flags);

    // Installs the provider (the application does not own it); null puts the default back.
    void SetAnswerProvider(TAnswerProvider* provider) { FProvider = provider; }
    TAnswerProvider* AnswerProvider();

    // Makes a form owned by the application; the first one becomes the main form.
    template <typename T>
    void CreateForm(T*& reference)
    {
        reference = new T(this);
        if (!FMainForm)
            SetMainForm(reference);
    }

    // What the modal loop counts on.
    void BeginModal() { ++FModalLevel; }
    void EndModal() { --FModalLevel; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    String FTitle;
    TCustomForm* FMainForm = nullptr;
    TAnswerProvider* FProvider = nullptr;
    TAnswerProvider FDefaultProvider;
    std::vector<String> FShownExceptions;
    bool FTerminated = false;
    int FModalLevel = 0;
    bool FInProcess = false;
};

// The one application object, made on first use and never freed before the
// process ends (the forms it owns go when FreeApplication is called).
TApplication* Application();
// Frees everything the application owns (forms, dialogs), for a clean end.
void FreeApplicationComponents();
