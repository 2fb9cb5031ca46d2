// Builders for the reports the design tools define in code (the diagnostic
// and overview reports): bands with their levels, text and variable labels,
// expression variables and fonts, each owned by the form that holds the
// report, named and parented the way a form file would have them.
#pragma once

#include "platform/classes/Component.h"
#include "platform/graphics/Font.h"
#include "report/VekData.h"

class TVekBand;
class TVekCheckLabel;
class TVekExprVar;
class TVekGrouppage;
class TVekLabel;
class TVekLevel;
class TVekPage;
class TVekReport;
class TVekTextLabel;
class TVekVar;
class TVekvarlabel;
class TWinControl;

// The report a tool's form holds, named VekReport1 on Form: never shown on
// the form, run only when asked and without asking where to print.
TVekReport* KivNewHiddenReport(TWinControl* Form);

// The report's page, named ReportPage, on upright letter paper.
TVekGrouppage* KivNewLetterPage(TComponent* Owner, TVekReport* Report);

TVekLevel* KivNewLevel(TComponent* Owner, TVekPage* Page, const String& Name, bool IsHeader = false);

// A band of kind B on Page, its band name Name unless given, attached to
// Main when there is one. The band takes Level as its update level.
template <typename B>
B* KivNewBand(TComponent* Owner, TVekPage* Page, const String& Name, int Height, TVekLevel* Level,
              TVekBand* Main = nullptr, const String& BandName = {})
{
    auto* band = new B(Owner);
    band->SetName(Name);
    band->SetParent(Page);
    band->SetBandName(BandName.empty() ? Name : BandName);
    band->SetHeight(Height);
    if (Main)
        band->SetBand(Main);
    band->SetUpdatelevel(Level);
    return band;
}

TVekExprVar* KivNewExprVar(TComponent* Owner, TVekPage* Page, const String& Name, TVekDataTypes Type,
                           TVekLevel* Level);

TVekTextLabel* KivNewText(TComponent* Owner, TVekBand* Band, const String& Name, const String& Caption, int Left,
                          int Top, int Width, int Height);
TVekvarlabel* KivNewVarLabel(TComponent* Owner, TVekBand* Band, const String& Name, TVekVar* Var, int Left, int Top,
                             int Width, int Height);
TVekCheckLabel* KivNewCheck(TComponent* Owner, TVekBand* Band, const String& Name, TVekVar* Var, int Left, int Top);

// The label's own font: Height in pixels as the framework gives it
// (negative: the character height), a face only when given.
void KivLabelFont(TVekLabel* Label, int Height, TFontStyles Style, TColor Color, const String& Face = {});
