/*
 * Builds small modal forms in code, runs them with ShowModal and turns the way they end into the
 * answer the caller expects. Each form is held by a guard object, so it is freed on acceptance, on
 * cancel and when an exception passes through. The message box uses its button ids directly as
 * modal results and sizes the form from the measured text. The file-name and printer dialogs have
 * fixed sizes, end with OK or Cancel, and write the choice back just on OK.
 */
#include "platform/controls/DisplayAnswers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/printers/Printers.h"

namespace {

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int Gap = 8;
constexpr int Margin = 16;

// A dialog form freed however its modal run ends.
struct TDialogForm {
    TForm* Form;
    explicit TDialogForm(const String& caption) : Form(new TForm(Application()))
    {
        Form->SetBorderStyle(bsDialog);
        Form->SetBorderIcons(TBorderIcons{biSystemMenu});
        Form->SetPosition(poScreenCenter);
        Form->SetCaption(caption);
    }
    // Controls created with this form as their owner go with it, so whatever is read from them
    // must be copied out before the guard leaves its scope.
    ~TDialogForm() { Form->Free(); }
    // A copy would free the same form twice.
    TDialogForm(const TDialogForm&) = delete;
    TDialogForm& operator=(const TDialogForm&) = delete;
};

TButton* AddButton(TForm* form, const String& caption, TModalResult result, int left, int top)
{
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetCaption(caption);
    // Pressing the button hands this value to the form, which ends the modal loop and comes back
    // from ShowModal.
    button->SetModalResult(result);
    button->SetBounds(left, top, ButtonWidth, ButtonHeight);
    return button;
}

std::vector<std::pair<String, int>> ButtonsOf(UINT flags)
{
    // The mask drops the icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24, and
    // 0x24 & 0xF leaves 4, the Yes and No pair.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{u"OK", IDOK}, {u"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{u"&Abort", IDABORT}, {u"&Retry", IDRETRY}, {u"&Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{u"&Yes", IDYES}, {u"&No", IDNO}, {u"Cancel", IDCANCEL}};
    case MB_YESNO: return {{u"&Yes", IDYES}, {u"&No", IDNO}};
    case MB_RETRYCANCEL: return {{u"&Retry", IDRETRY}, {u"Cancel", IDCANCEL}};
    // MB_OK and unlisted types get a single OK. The list is therefore never empty, which
    // MessageBox relies on when it takes back().
    default: return {{u"OK", IDOK}};
    }
}

// Text, a field for it, OK and Cancel; answers whether OK was pressed.
bool AskText(const String& caption, const String& prompt, String& value)
{
    TDialogForm dialog(caption);
    TForm* form = dialog.Form;
    form->SetClientWidth(360);
    form->SetClientHeight(104);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption(prompt);
    label->SetLeft(Margin);
    label->SetTop(Margin);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(Margin, Margin + 20, 360 - 2 * Margin, 24);
    edit->SetText(value);
    // OK starts at 360 - 16 - 150 - 8 = 186 and Cancel at 269, which is 186 + 75 + 8. Their top is
    // 67, clear of the field that ends at 60.
    TButton* ok = AddButton(form, u"OK", mrOk, 360 - Margin - 2 * ButtonWidth - Gap, 104 - Margin - ButtonHeight + 4);
    ok->SetDefault(true);
    TButton* cancel = AddButton(form, u"Cancel", mrCancel, 360 - Margin - ButtonWidth, 104 - Margin - ButtonHeight + 4);
    cancel->SetCancel(true);
    form->SetActiveControl(edit);
    // On any other result the caller's value stays as it was.
    if (form->ShowModal() != mrOk)
        return false;
    value = edit->Text();
    return true;
}

}  // namespace

int TDisplayAnswers::MessageBox(const String& text, const String& caption, UINT flags)
{
    const std::vector<std::pair<String, int>> buttons = ButtonsOf(flags);
    TDialogForm dialog(caption);
    TForm* form = dialog.Form;
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption(text);
    // An ampersand in the message is shown as it stands instead of underlining the next letter.
    label->SetShowAccelChar(false);
    label->SetLeft(Margin);
    label->SetTop(Margin);
    // There is one gap fewer than buttons: three take 3 * 83 - 8 = 241, so such a box is at least
    // 273 wide with its margins.
    const int row = static_cast<int>(buttons.size()) * (ButtonWidth + Gap) - Gap;
    const int width = std::max({label->Width() + 2 * Margin, row + 2 * Margin, 240});
    const int top = label->Top() + label->Height() + Margin;
    form->SetClientWidth(width);
    form->SetClientHeight(top + ButtonHeight + Margin);
    int left = (width - row) / 2;
    int cancel = 0;
    // Finds the id Escape stands for. A lone OK counts as cancel; Yes/No and Abort/Retry/Ignore
    // have none and leave it 0, which matches no button below.
    for (const auto& [name, id] : buttons)
        if (id == IDCANCEL || (buttons.size() == 1 && id == IDOK))
            cancel = id;
    for (size_t i = 0; i < buttons.size(); ++i) {
        TButton* button = AddButton(form, buttons[i].first, buttons[i].second, left, top);
        button->SetDefault(i == 0);
        button->SetCancel(buttons[i].second == cancel);
        if (i == 0)
            form->SetActiveControl(button);
        left += ButtonWidth + Gap;
    }
    const int result = form->ShowModal();
    // A closed window yields mrCancel, which a box without a Cancel button does not offer, so just
    // the box's own ids are passed on. A Yes/No box closed that way answers IDNO.
    for (const auto& [name, id] : buttons)
        if (id == result)
            return result;
    // Closed without a button: what Escape would have pressed, else the last choice.
    return cancel ? cancel : buttons.back().second;
}

bool TDisplayAnswers::ExecuteDialog(TCommonDialog* dialog)
{
    auto* open = dynamic_cast<TOpenDialog*>(dialog);
    // Other kinds of dialog get the same answer as a cancelled one.
    if (!open)
        return false;
    const bool saving = dynamic_cast<TSaveDialog*>(dialog) != nullptr;
    const String caption = !open->Title().empty() ? open->Title() : saving ? String(u"Save As") : String(u"Open");
    // Asks again until Confirm accepts the name or the user cancels. The typed name is stored
    // before Confirm runs, so after a refusal the next round starts from it.
    for (;;) {
        String name = open->EditText();
        if (!AskText(caption, u"File name:", name))
            return false;
        open->SetEditText(name);
        if (open->Confirm())
            return true;
    }
}

bool TDisplayAnswers::PrinterSetup(TPrinter& printer)
{
    TDialogForm dialog(u"Print Setup");
    TForm* form = dialog.Form;
    form->SetClientWidth(360);
    form->SetClientHeight(220);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption(u"Printer:");
    label->SetLeft(Margin);
    label->SetTop(Margin);
    auto* list = new TListBox(form);
    list->SetParent(form);
    // The height is 220 - 48 - 20 - 25 = 127, so the list ends at 163, one margin above the
    // buttons at 179.
    list->SetBounds(Margin, Margin + 20, 360 - 2 * Margin, 220 - 3 * Margin - 20 - ButtonHeight);
    list->Items()->Assign(printer.Printers());
    list->SetItemIndex(printer.PrinterIndex());
    TButton* ok = AddButton(form, u"OK", mrOk, 360 - Margin - 2 * ButtonWidth - Gap, 220 - Margin - ButtonHeight);
    ok->SetDefault(true);
    TButton* cancel = AddButton(form, u"Cancel", mrCancel, 360 - Margin - ButtonWidth, 220 - Margin - ButtonHeight);
    cancel->SetCancel(true);
    form->SetActiveControl(list);
    if (form->ShowModal() != mrOk)
        return false;
    // With no line selected the index is negative: the printer stays as it was, and the answer is
    // still true.
    if (list->ItemIndex() >= 0)
        printer.SetPrinterIndex(list->ItemIndex());
    return true;
}
