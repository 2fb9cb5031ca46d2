/*
 * Publishes the properties of the test components to the streaming system and gives the components
 * their behaviour at design time. Each StaticClass describes a class by name, ancestor and
 * properties, and RegisterIdeTestClasses makes the component classes known to the form reader,
 * which has to happen before form text is opened. Labels and bands ask the components they refer
 * to for a free notification and clear the reference when it arrives. The label editor records its
 * calls in one log shared by the whole process, while the total label editor changes its component
 * directly.
 */
#include "IdeTestComponents.h"

const TEnumInfo& IdeVarKindNames()
{
    // The names stand in the order of the enum, since they are matched by position: vkSum is 1 and
    // so is u"vkSum".
    static const TEnumInfo info{u"TIdeVarKind", {u"vkPlain", u"vkSum", u"vkCount"}};
    return info;
}

TClass TIdeForm::StaticClass()
{
    return DefineClass<TIdeForm, TComponent>(u"TIdeForm", [](TPropertyBuilder<TIdeForm>& p) {
        p.Str(u"Caption", &TIdeForm::Caption);
    });
}

TIdeForm::TIdeForm(TComponent* owner) : TComponent(owner)
{
    // Binds the name used in form text to real code, so that "OnGetData = VarGetData" yields an
    // event that can be called and counts in GetDataCalls.
    DefineMethod(u"VarGetData", &TIdeForm::VarGetData);
}

TClass TIdeForm2::StaticClass()
{
    return DefineClass<TIdeForm2, TIdeForm>(u"TIdeForm2", [](TPropertyBuilder<TIdeForm2>& p) {
        p.Integer(u"Extra", &TIdeForm2::Extra).Default(0);
    });
}

TClass TIdeVar::StaticClass()
{
    return DefineClass<TIdeVar, TComponent>(u"TIdeVar", [](TPropertyBuilder<TIdeVar>& p) {
        p.Str(u"Caption", &TIdeVar::Caption);
        // The declared default has to equal the member's initial value. A property at its default
        // is left out of saved text, so a different initial value would come back after a reload
        // in place of the saved one.
        p.Integer(u"Width", &TIdeVar::Width).Default(0);
        p.Enum(u"Kind", &TIdeVar::Kind, IdeVarKindNames()).Default(vkPlain);
        p.Boolean(u"Visible", &TIdeVar::Visible).Default(true);
        p.Event(u"OnGetData", &TIdeVar::OnGetData);
    });
}

TClass TIdeTotalVar::StaticClass() { return DefineClass<TIdeTotalVar, TIdeVar>(u"TIdeTotalVar"); }
TClass TIdeLevel::StaticClass() { return DefineClass<TIdeLevel, TComponent>(u"TIdeLevel"); }
TClass TIdeDataSet::StaticClass() { return DefineClass<TIdeDataSet, TComponent>(u"TIdeDataSet"); }
TClass TIdeQuery::StaticClass() { return DefineClass<TIdeQuery, TIdeDataSet>(u"TIdeQuery"); }

TClass TIdeFont::StaticClass()
{
    return DefineClass<TIdeFont, TPersistent>(u"TIdeFont", [](TPropertyBuilder<TIdeFont>& p) {
        // Name declares no default, so 'Arial' is written to form text even when untouched, while
        // a Size of 10 is omitted.
        p.Str(u"Name", &TIdeFont::Name);
        p.Integer(u"Size", &TIdeFont::Size).Default(10);
    });
}

void TIdeFont::Assign(TPersistent* source)
{
    // Copies between fonts only; another source type, or null, goes on to the base class.
    if (auto* font = dynamic_cast<TIdeFont*>(source)) {
        Name = font->Name;
        Size = font->Size;
        return;
    }
    TPersistent::Assign(source);
}

TClass TIdeLabel::StaticClass()
{
    return DefineClass<TIdeLabel, TComponent>(u"TIdeLabel", [](TPropertyBuilder<TIdeLabel>& p) {
        p.Str(u"Caption", &TIdeLabel::Caption);
        p.Object(u"Font", &TIdeLabel::GetFont);
        p.Component(u"Variable", &TIdeLabel::Variable, &TIdeLabel::SetVariable);
        p.Component(u"Variable2", &TIdeLabel::Variable2, &TIdeLabel::SetVariable2);
        p.Component(u"Total", &TIdeLabel::Total, &TIdeLabel::SetTotal);
        p.Component(u"Level", &TIdeLabel::Level, &TIdeLabel::SetLevel);
        p.Component(u"Query", &TIdeLabel::Query, &TIdeLabel::SetQuery);
    });
}

// The font is no component and has no owner to free it, so the label creates it and deletes it
// itself.
TIdeLabel::TIdeLabel(TComponent* owner) : TComponent(owner), Font(new TIdeFont) {}

TIdeLabel::~TIdeLabel() { delete Font; }

// Shared by the five setters, whose indexes 0 to 4 must match the casts in the getters. The free
// notification makes the target report its destruction to this label, without which the slot would
// keep a dangling pointer.
void TIdeLabel::SetRef(int index, TComponent* value)
{
    FRefs[index] = value;
    if (value)
        value->FreeNotification(this);
}

// Looks through every slot without stopping at the first match, because one variable may be held
// twice, for instance as both Variable and Variable2.
void TIdeLabel::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove)
        for (TComponent*& ref : FRefs)
            if (ref == component)
                ref = nullptr;
    TComponent::Notification(component, operation);
}

TClass TIdeTotalLabel::StaticClass() { return DefineClass<TIdeTotalLabel, TIdeLabel>(u"TIdeTotalLabel"); }

TClass TIdeBand::StaticClass()
{
    return DefineClass<TIdeBand, TComponent>(u"TIdeBand", [](TPropertyBuilder<TIdeBand>& p) {
        p.Component(u"Level", &TIdeBand::Level, &TIdeBand::SetLevel);
        p.Component(u"Variable", &TIdeBand::Variable, &TIdeBand::SetVariable);
    });
}

TIdeBand::~TIdeBand() = default;

void TIdeBand::SetLevel(TIdeLevel* value)
{
    FLevel = value;
    if (value)
        value->FreeNotification(this);
}

void TIdeBand::SetVariable(TIdeVar* value)
{
    FVariable = value;
    if (value)
        value->FreeNotification(this);
}

void TIdeBand::Notification(TComponent* component, TOperation operation)
{
    // The two tests are independent of each other, and a component that is neither reference
    // changes nothing here.
    if (operation == opRemove) {
        if (component == FLevel)
            FLevel = nullptr;
        if (component == FVariable)
            FVariable = nullptr;
    }
    TComponent::Notification(component, operation);
}

TClass TIdeStubborn::StaticClass() { return DefineClass<TIdeStubborn, TComponent>(u"TIdeStubborn"); }

void TIdeStubborn::BeforeDestruction()
{
    // Throwing at this point, before the destructor runs, leaves the object whole. A component
    // already being destroyed is let through.
    if (IsDesigning() && !AllowDelete && !IsDestroying())
        throw EComponentError(u"This component cannot be deleted");
}

void RegisterIdeTestClasses()
{
    // TIdeFont is absent because a label creates its own font and the reader reaches it through
    // the Font property. The fixtures call this in each SetUp, so the same classes are registered
    // repeatedly.
    RegisterClasses({TIdeForm::StaticClass(), TIdeForm2::StaticClass(), TIdeVar::StaticClass(),
                     TIdeTotalVar::StaticClass(), TIdeLevel::StaticClass(), TIdeDataSet::StaticClass(),
                     TIdeQuery::StaticClass(), TIdeLabel::StaticClass(), TIdeTotalLabel::StaticClass(),
                     TIdeBand::StaticClass(), TIdeStubborn::StaticClass()});
}

// --- Editors ------------------------------------------------------------------------

TLabelEditorLog& LabelEditorLog()
{
    // Lives as long as the process, so counts and verbs carry over from one test to the next
    // unless a test resets them.
    static TLabelEditorLog log;
    return log;
}

TClass TIdeLabelEditor::StaticClass()
{
    return DefineClass<TIdeLabelEditor, TComponentEditor>(u"TIdeLabelEditor");
}

TIdeLabelEditor::TIdeLabelEditor(TComponent* component, IDesigner* designer) : TComponentEditor(component, designer)
{
    ++LabelEditorLog().Created;
}

void TIdeLabelEditor::Edit()
{
    // Does not call the base Edit, so editing a label adds nothing to Verbs.
    ++LabelEditorLog().Edits;
    LabelEditorLog().LastComponent = Component();
    LabelEditorLog().LastDesigner = Designer();
}

void TIdeLabelEditor::ExecuteVerb(int index) { LabelEditorLog().Verbs.push_back(index); }

String TIdeLabelEditor::GetVerb(int index)
{
    // The cases must agree with GetVerbCount, which returns 2; an index beyond them gives an empty
    // string.
    switch (index) {
    case 0:
        return u"Edit Label";
    case 1:
        return u"Clear Caption";
    default:
        return {};
    }
}

TClass TIdeTotalLabelEditor::StaticClass()
{
    return DefineClass<TIdeTotalLabelEditor, TComponentEditor>(u"TIdeTotalLabelEditor");
}

void TIdeTotalLabelEditor::ExecuteVerb(int index)
{
    // The cast relies on this editor being created for labels only. The base Edit runs verb 0, so
    // a plain edit ends here too.
    if (index == 0)
        static_cast<TIdeLabel*>(Component())->Caption = u"Totals edited";
}

TClass TIdeReadOnlySubProperty::StaticClass()
{
    return DefineClass<TIdeReadOnlySubProperty, TClassProperty>(u"TIdeReadOnlySubProperty");
}
