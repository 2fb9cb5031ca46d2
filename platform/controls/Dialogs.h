// Common dialogs (open and save with filters, filter index and a type-change
// event) and the message dialogs. Without a display each is answered by the
// application's answer provider; the printer-setup dialog is the printer
// layer's TPrinterSetupDialog, answered the same way.
#pragma once

#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Method.h"
#include "platform/classes/Sets.h"
#include "platform/controls/Messages.h"
#include "platform/printers/PrinterSetupDialog.h"
#include "platform/rtl/StringList.h"

class TCommonDialog : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    // True when the user confirmed.
    virtual bool Execute();
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
    // Times Execute ran (tests and diagnostics).
    int ExecuteCount() const { return FExecuteCount; }

private:
    int FHelpContext = 0;
    int FExecuteCount = 0;
};

enum TOpenOption {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofCreatePrompt,
    ofShareAware,
    ofNoReadOnlyReturn,
    ofNoTestFileCreate,
    ofNoNetworkButton,
    ofNoLongNames,
    ofOldStyleDialog,
    ofNoDereferenceLinks,
    ofEnableIncludeNotify,
    ofEnableSizing
};
using TOpenOptions = TSet<TOpenOption>;

using TCanCloseEvent = TMethod<void(TObject* Sender, bool& CanClose)>;

class TOpenDialog : public TCommonDialog {
public:
    KIV_CLASS_INFO
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;

    const String& FileName() const { return FFileName; }
    void SetFileName(const String& value) { FFileName = value; }
    // "Name|*.ext|Name|*.a;*.b"
    const String& Filter() const { return FFilter; }
    void SetFilter(const String& value) { FFilter = value; }
    // From 1.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    const String& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const String& value) { FDefaultExt = value; }
    const String& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const String& value) { FInitialDir = value; }
    const String& Title() const { return FTitle; }
    void SetTitle(const String& value) { FTitle = value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }
    TStrings* Files() const { return FFiles.get(); }

    // The filter list's pairs.
    int FilterCount() const;
    String FilterName(int index) const;  // from 1
    String FilterMask(int index) const;

    // What is typed in the dialog's file-name box while it is open.
    const String& EditText() const { return FEditText; }
    void SetEditText(const String& value) { FEditText = value; }
    // The user picks another file type: FilterIndex changes and OnTypeChange runs.
    void ChangeType(int filterIndex);
    // The user confirms the name in the box: FileName (and Files) take it,
    // the default extension is added to a name without one, OnCanClose may refuse.
    bool Confirm();

    bool Execute() override;
    TNotifyEvent OnTypeChange;
    TCanCloseEvent OnCanClose;

private:
    String FFileName;
    String FFilter;
    int FFilterIndex = 1;
    String FDefaultExt;
    String FInitialDir;
    String FTitle;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
    std::unique_ptr<TStringList> FFiles;
    String FEditText;
};

class TSaveDialog : public TOpenDialog {
public:
    KIV_CLASS_INFO
    using TOpenDialog::TOpenDialog;
};

// --- Message dialogs -------------------------------------------------------------------
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The modal result of the button pressed (mrYes, mrOk, ...); the caption is
// the type's ("Warning", "Error", "Information", "Confirm") or the title.
int MessageDlg(const String& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
void ShowMessage(const String& message);
