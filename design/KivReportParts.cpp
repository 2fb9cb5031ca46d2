#include "design/KivReportParts.h"

#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekPage.h"
#include "report/VekVar.h"

TVekLevel* KivNewLevel(TComponent* Owner, TVekPage* Page, const String& Name, bool IsHeader)
{
    auto* level = new TVekLevel(Owner);
    level->SetName(Name);
    level->SetParent(Page);
    level->SetIsHeader(IsHeader);
    return level;
}

TVekExprVar* KivNewExprVar(TComponent* Owner, TVekPage* Page, const String& Name, TVekDataTypes Type,
                           TVekLevel* Level)
{
    auto* var = new TVekExprVar(Owner);
    var->SetName(Name);
    var->SetParent(Page);
    var->SetDataType(Type);
    var->SetUpdateLevel(Level);
    return var;
}

TVekTextLabel* KivNewText(TComponent* Owner, TVekBand* Band, const String& Name, const String& Caption, int Left,
                          int Top, int Width, int Height)
{
    auto* label = new TVekTextLabel(Owner);
    label->SetName(Name);
    label->SetParent(Band);
    label->SetBounds(Left, Top, Width, Height);
    label->SetCaption(Caption);
    return label;
}

TVekvarlabel* KivNewVarLabel(TComponent* Owner, TVekBand* Band, const String& Name, TVekVar* Var, int Left, int Top,
                             int Width, int Height)
{
    auto* label = new TVekvarlabel(Owner);
    label->SetName(Name);
    label->SetParent(Band);
    label->SetBounds(Left, Top, Width, Height);
    label->SetVariable(Var);
    return label;
}

TVekCheckLabel* KivNewCheck(TComponent* Owner, TVekBand* Band, const String& Name, TVekVar* Var, int Left, int Top)
{
    auto* label = new TVekCheckLabel(Owner);
    label->SetName(Name);
    label->SetParent(Band);
    label->SetBounds(Left, Top, 13, 13);
    label->SetVariable(Var);
    return label;
}

void KivLabelFont(TVekLabel* Label, int Height, TFontStyles Style, TColor Color, const String& Face)
{
    Label->SetParentFont(false);
    if (Label->Parent())
        Label->Font()->Assign(Label->Parent()->Font());
    if (!Face.empty())
        Label->Font()->SetName(Face);
    Label->Font()->SetHeight(Height);
    Label->Font()->SetStyle(Style);
    Label->Font()->SetColor(Color);
}
