/*
 * Builds the page-number dialog in code: a masked edit and two buttons that close the form through
 * their modal results. The typed number is neither read nor checked here.
 */
#include "output/KivGoto.h"

#include "output/KivFormParts.h"
#include "platform/classes/ClassDef.h"

TClass TKivGotoPage::StaticClass() { return DefineClass<TKivGotoPage, TForm>(u"TKivGotoPage"); }

TKivGotoPage::TKivGotoPage(TComponent* AOwner) : TForm(AOwner)
{
    SetCaption(u"Page Movement");
    SetBorderStyle(bsDialog);
    SetBorderIcons({});
    SetPosition(poScreenCenter);
    SetClientWidth(244);
    SetClientHeight(111);

    Label1 = KivPlace<TLabel>(this, this, u"Label1", 44, 28, 70, 16);
    Label1->SetCaption(u"Goto Page: ");

    PageNum = KivPlace<TMaskEdit>(this, this, u"PageNum", 120, 24, 73, 24);
    // Six optional digits; fewer may be typed, so the text can be shorter than the mask or empty.
    PageNum->SetEditMask(u"999999;0");
    PageNum->SetMaxLength(6);
    PageNum->SetTabOrder(0);

    Button1 = KivPlace<TButton>(this, this, u"Button1", 40, 68, 75, 25);
    Button1->SetCaption(u"&Go");
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);

    Button2 = KivPlace<TButton>(this, this, u"Button2", 128, 68, 75, 25);
    Button2->SetCaption(u"&Cancel");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);

    SetActiveControl(PageNum);
    // Called last, when all controls are in place.
    DoCreate();
}
