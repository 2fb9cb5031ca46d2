/*
 * Each function here creates one component, gives it the owner, name and parent it was passed,
 * sets the few properties the tool reports need and returns it. The owner frees what is made, so
 * callers keep plain pointers and delete nothing. Reports are built from the outside in, because
 * later builders take earlier results as arguments: the report, its page, the levels, the bands
 * and variables, then the labels.
 */
#include "design/KivReportParts.h"

#include "report/PSetup.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlShapes.h"
#include "report/VekPage.h"
#include "report/VekReport.h"
#include "report/VekVar.h"

TVekReport* KivNewHiddenReport(TWinControl* Form)
{
    auto* report = new TVekReport(Form);
    report->SetName(u"VekReport1");
    report->SetParent(Form);
    report->SetVisible(false);
    report->SetPrompt(false);
    report->SetAutoRun(false);
    return report;
}

TVekGrouppage* KivNewLetterPage(TComponent* Owner, TVekReport* Report)
{
    auto* page = new TVekGrouppage(Owner);
    page->SetName(u"ReportPage");
    page->SetParent(Report);
    TVekPageSetup* setup = page->PageSetup();
    setup->SetSize(psLetter);
    setup->SetOrientation(TVekPaperOrientation::poPortrait);
    return page;
}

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
    // The box is fixed at 13 by 13, so callers give only its corner.
    label->SetBounds(Left, Top, 13, 13);
    label->SetVariable(Var);
    return label;
}

void KivLabelFont(TVekLabel* Label, int Height, TFontStyles Style, TColor Color, const String& Face)
{
    // The label must stop following its parent's font before it gets one of its own.
    Label->SetParentFont(false);
    // The parent's font is copied before the setters run, since a later copy would overwrite them.
    // What they leave alone, such as the face when Face is empty, then matches the band. A label
    // without a parent starts from the font it already has.
    if (Label->Parent())
        Label->Font()->Assign(Label->Parent()->Font());
    if (!Face.empty())
        Label->Font()->SetName(Face);
    Label->Font()->SetHeight(Height);
    Label->Font()->SetStyle(Style);
    Label->Font()->SetColor(Color);
}
