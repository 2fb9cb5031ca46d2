/*
 * Runs the file and message dialogs by handing each question to the application object instead of
 * drawing a window. A file dialog's Execute first fills the edit text from the current file name,
 * then the base Execute calls the answer provider between OnShow and OnClose. The edit text is
 * only a working copy: Confirm is the step that turns it into FileName and Files, and it can be
 * refused. The filter methods re-split the filter string on each call, so they follow a changed
 * filter at once.
 */
#include "platform/controls/Dialogs.h"

#include "platform/classes/ClassDef.h"
#include "platform/controls/Application.h"

TClass TCommonDialog::StaticClass()
{
    return DefineClass<TCommonDialog, TComponent>(u"TCommonDialog", [](TPropertyBuilder<TCommonDialog>& p) {
        p.Integer(u"HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
        p.Event(u"OnShow", &TCommonDialog::OnShow);
        p.Event(u"OnClose", &TCommonDialog::OnClose);
    });
}

// OnClose runs whatever the answer was, so a handler can't take it as a sign of confirmation.
bool TCommonDialog::Execute()
{
    ++FExecuteCount;
    if (OnShow)
        OnShow(this);
    bool confirmed = Application()->AnswerProvider()->ExecuteDialog(this);
    if (OnClose)
        OnClose(this);
    return confirmed;
}

TClass TOpenDialog::StaticClass()
{
    return DefineClass<TOpenDialog, TCommonDialog>(u"TOpenDialog", [](TPropertyBuilder<TOpenDialog>& p) {
        p.Str(u"DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
        p.Str(u"FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
        p.Str(u"Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
        p.Integer(u"FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
        p.Str(u"InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
        p.Str(u"Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
        p.Event(u"OnTypeChange", &TOpenDialog::OnTypeChange);
        p.Event(u"OnCanClose", &TOpenDialog::OnCanClose);
    });
}

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

namespace {
// Names land on even positions and masks on odd ones. "A|*.a|" splits into "A", "*.a" and "", and
// the empty third part is dropped so a closing bar adds no filter. "A|" keeps its empty part, as
// the mask of A. An empty filter gives an empty list.
std::vector<String> SplitFilter(const String& filter)
{
    std::vector<String> parts;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t bar = filter.find(u'|', start);
        if (bar == String::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    if (!parts.empty() && parts.back().empty() && parts.size() % 2 == 1)
        parts.pop_back();
    return parts;
}
}  // namespace

int TOpenDialog::FilterCount() const
{
    if (FFilter.empty())
        return 0;
    // Rounds up so that a last name without a mask still counts: 3 parts make 2 filters.
    return static_cast<int>((SplitFilter(FFilter).size() + 1) / 2);
}

String TOpenDialog::FilterName(int index) const
{
    std::vector<String> parts = SplitFilter(FFilter);
    // Index 2 reads part 2, and FilterMask reads part 3. An index below 1 wraps to a meaningless
    // position here, so the index >= 1 test must come before the lookup.
    size_t at = static_cast<size_t>(index - 1) * 2;
    return index >= 1 && at < parts.size() ? parts[at] : String();
}

String TOpenDialog::FilterMask(int index) const
{
    std::vector<String> parts = SplitFilter(FFilter);
    size_t at = static_cast<size_t>(index - 1) * 2 + 1;
    return index >= 1 && at < parts.size() ? parts[at] : String();
}

void TOpenDialog::ChangeType(int filterIndex)
{
    // Stored before the event so the handler reads the new index. No range check is made;
    // FilterMask gives an empty string for an index outside the list.
    FFilterIndex = filterIndex;
    if (OnTypeChange)
        OnTypeChange(this);
}

bool TOpenDialog::Confirm()
{
    String name = FEditText.empty() ? FFileName : FEditText;
    if (name.empty())
        return false;
    size_t slash = name.find_last_of(u'/');
    size_t dot = name.find_last_of(u'.');
    // A dot counts only after the last slash: "/a.b/c" has no extension, while "c." counts as
    // having one and gets nothing added.
    bool hasExtension = dot != String::npos && (slash == String::npos || dot > slash);
    if (!hasExtension && !FDefaultExt.empty())
        name += u"." + FDefaultExt;
    if (!FInitialDir.empty() && (name.empty() || name[0] != u'/'))
        name = FInitialDir + (FInitialDir.back() == u'/' ? u"" : u"/") + name;
    String previous = FFileName;
    // Set before OnCanClose so the handler can read the completed name from FileName. A refusal
    // puts the old name back and leaves Files untouched.
    FFileName = name;
    bool canClose = true;
    if (OnCanClose)
        OnCanClose(this, canClose);
    if (!canClose) {
        FFileName = previous;
        return false;
    }
    FFiles->Clear();
    FFiles->Add(name);
    return true;
}

bool TOpenDialog::Execute()
{
    // The box starts with the bare name; the provider types over it.
    size_t slash = FFileName.find_last_of(u'/');
    FEditText = slash == String::npos ? FFileName : FFileName.substr(slash + 1);
    return TCommonDialog::Execute();
}

TClass TSaveDialog::StaticClass() { return DefineClass<TSaveDialog, TOpenDialog>(u"TSaveDialog"); }

int MessageDlg(const String& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    // The first matching set wins, and one that matches nothing, such as mbYes alone, falls back
    // to a plain OK box.
    UINT flags = MB_OK;
    if (buttons.Contains(mbYes) && buttons.Contains(mbNo))
        flags = buttons.Contains(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (buttons.Contains(mbAbort))
        flags = MB_ABORTRETRYIGNORE;
    else if (buttons.Contains(mbRetry))
        flags = MB_RETRYCANCEL;
    else if (buttons.Contains(mbOK) && buttons.Contains(mbCancel))
        flags = MB_OKCANCEL;
    String caption;
    switch (type) {
    case mtWarning: flags |= MB_ICONWARNING; caption = u"Warning"; break;
    case mtError: flags |= MB_ICONERROR; caption = u"Error"; break;
    case mtInformation: flags |= MB_ICONINFORMATION; caption = u"Information"; break;
    case mtConfirmation: flags |= MB_ICONQUESTION; caption = u"Confirm"; break;
    case mtCustom: caption = Application()->Title(); break;
    }
    return Application()->MessageBox(message, caption, flags);
}

void ShowMessage(const String& message) { Application()->MessageBox(message, Application()->Title(), MB_OK); }
