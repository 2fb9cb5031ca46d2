#include "output/KivGoto.h"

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

    Label1 = new TLabel(this);
    Label1->SetName(u"Label1");
    Label1->SetParent(this);
    Label1->SetBounds(44, 28, 70, 16);
    Label1->SetCaption(u"Goto Page: ");

    PageNum = new TMaskEdit(this);
    PageNum->SetName(u"PageNum");
    PageNum->SetParent(this);
    PageNum->SetBounds(120, 24, 73, 24);
    PageNum->SetEditMask(u"999999;0");
    PageNum->SetMaxLength(6);
    PageNum->SetTabOrder(0);

    Button1 = new TButton(this);
    Button1->SetName(u"Button1");
    Button1->SetParent(this);
    Button1->SetBounds(40, 68, 75, 25);
    Button1->SetCaption(u"&Go");
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);

    Button2 = new TButton(this);
    Button2->SetName(u"Button2");
    Button2->SetParent(this);
    Button2->SetBounds(128, 68, 75, 25);
    Button2->SetCaption(u"&Cancel");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);

    SetActiveControl(PageNum);
    DoCreate();
}
