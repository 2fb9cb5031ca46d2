/*
 * Hands the class descriptions of the forms, controls, menus and dialogs to the class registry in
 * a single call, which is guarded so that it happens once per process.
 */
#include "platform/controls/ControlClasses.h"

#include "platform/classes/Object.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

void RegisterControlClasses()
{
    // The initialiser of a local static runs on the first call only, so the lambda's result
    // matters just as the sign that it has run.
    static const bool registered = [] {
        // Calling StaticClass here also ties each class to the program. A new control class joins
        // the others by being added to this list.
        RegisterClasses({TForm::StaticClass(), TFrame::StaticClass(), TPanel::StaticClass(), TScrollBox::StaticClass(), TPaintBox::StaticClass(),
                         TLabel::StaticClass(), TButton::StaticClass(), TSpeedButton::StaticClass(),
                         TCheckBox::StaticClass(), TRadioButton::StaticClass(), TGroupBox::StaticClass(),
                         TEdit::StaticClass(), TMaskEdit::StaticClass(), TMemo::StaticClass(), TListBox::StaticClass(),
                         TComboBox::StaticClass(), TStringGrid::StaticClass(), TMainMenu::StaticClass(),
                         TPopupMenu::StaticClass(), TMenuItem::StaticClass(), TToolBar::StaticClass(),
                         TStatusBar::StaticClass(), TOpenDialog::StaticClass(), TSaveDialog::StaticClass(),
                         TPrinterSetupDialog::StaticClass()});
        return true;
    }();
    (void)registered;
}
