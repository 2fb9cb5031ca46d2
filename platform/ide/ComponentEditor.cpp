/*
 * Connects an editor with its component and designer; Edit does nothing until a descendant reports
 * verbs.
 */
#include "platform/ide/ComponentEditor.h"

TClass TComponentEditor::StaticClass()
{
    return DefineClass<TComponentEditor, TObject>(u"TComponentEditor");
}

TComponentEditor::TComponentEditor(TComponent* component, IDesigner* designer)
    : FComponent(component), FDesigner(designer)
{
}

void TComponentEditor::Edit()
{
    if (GetVerbCount() > 0)
        ExecuteVerb(0);
}
