/*
 * Connects the report components to a form designer: Register installs the components, classes and
 * editors, and the editors then serve the object inspector. A reference editor finds the page from
 * the edited component, GetValues passes candidate names to Proc, and SetValue turns a typed name
 * back into an object that SetOrdValue stores. An empty name stores null. The page holds the
 * shared state, namely its variable, level and data source lists, so those must be current before
 * names are read from them. VekPropertyValues runs the same lookup from code, without an
 * inspector.
 */
#include "design/VEKREG.h"

#include "design/PAGEMAN.h"
#include "output/KivMeter.h"
#include "output/KivPrev.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Strings.h"
#include "report/VekBand.h"
#include "report/VekCtrl.h"
#include "report/VekCtrlPicture.h"
#include "report/VekCtrlShapes.h"
#include "report/VekDSource.h"
#include "report/VekGroup.h"
#include "report/VekPage.h"
#include "report/VekPrompt.h"
#include "report/VekReport.h"
#include "report/VekRichLabel.h"
#include "report/VekVar.h"

namespace {

const char16_t* const kNoPage = u"variable property editor can not find page";
const char16_t* const kTotalToVariable = u"You cannot assign a Total Variable to a Variable Property";
const char16_t* const kNotTotal = u"You must assign a Total Variable.";
const char16_t* const kDataSetObsolete = u"Dataset is no longer being supported, use the DataSource property instead";

// The page of the first component an editor edits. Variable editors serve
// groups, labels and variables; level editors also bands and guides.
TVekPage* EditedPage(const TPropertyEditor& Editor, bool LevelEditor)
{
    // With several components selected, the first one decides the page; the others are not
    // compared with it.
    TPersistent* component = Editor.GetComponent(0);
    TVekPage* page = nullptr;
    // The first cast that succeeds settles the page. With LevelEditor false the band and guide
    // branches yield null, so a variable editor opened on a band ends in the exception below.
    if (auto* group = dynamic_cast<TVekGroup*>(component))
        page = group->Page();
    else if (auto* label = dynamic_cast<TVekLabel*>(component))
        page = label->Page();
    else if (auto* var = dynamic_cast<TVekVar*>(component))
        page = var->Page();
    else if (auto* band = LevelEditor ? dynamic_cast<TVekBand*>(component) : nullptr)
        page = band->Page();
    else if (auto* guide = LevelEditor ? dynamic_cast<TVekDSGuide*>(component) : nullptr)
        page = guide->Page();
    // A component that is on no page yet has no lists to offer either.
    if (!page)
        throw Exception(kNoPage);
    // Not null here, so callers use the result without testing it.
    return page;
}

String ReferencedName(const TPropertyEditor& Editor)
{
    // A null reference, or an object that is not a component, is shown as an empty string, the
    // same text that clears the reference in SetValue.
    auto* component = dynamic_cast<TComponent*>(Editor.GetObjectValue());
    return component ? component->Name() : String();
}

// The page's variables whose name is Name, without regard to case.
std::vector<TVekVar*> VarsNamed(const TVekPage* Page, const String& Name)
{
    // Gathers every match instead of stopping at the first, so that SetValue can check the kind of
    // each variable sharing the name. A page without a list gives an empty result.
    std::vector<TVekVar*> found;
    if (const std::vector<TVekVar*>* vars = Page->VarList())
        for (TVekVar* var : *vars)
            if (SameText(var->Name(), Name))
                found.push_back(var);
    return found;
}

// The cast also accepts classes derived from TVekTotalvar, and gives false for null.
bool IsTotal(TVekVar* Var) { return dynamic_cast<TVekTotalvar*>(Var) != nullptr; }

// The named components of the designer's root that pass Wanted, in the root's order.
template <typename T, typename F>
std::vector<T*> RootComponents(IDesigner* Designer, F Wanted)
{
    // Without a designer or a root the result is empty, not an error.
    std::vector<T*> found;
    TComponent* root = Designer ? Designer->GetRoot() : nullptr;
    if (!root)
        return found;
    // Nameless components are skipped because the inspector refers to a component by its name.
    // Wanted runs last, so it receives a pointer that is not null and has a name.
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (auto* item = dynamic_cast<T*>(root->Components(i)); item && !item->Name().empty() && Wanted(item))
            found.push_back(item);
    return found;
}

void ListLevels(TPropertyEditor& Editor, bool HeadersToo, const TGetStrProc& Proc)
{
    // Raises before Proc has been called when there is no page, so the caller does not get a
    // partial list.
    TVekPage* page = EditedPage(Editor, true);
    for (TVekLevel* level : RootComponents<TVekLevel>(Editor.Designer(), [&](TVekLevel* l) {
             return l->Page() == page && (HeadersToo || !l->IsHeader());
         }))
        Proc(level->Name());
}

void SetLevel(TPropertyEditor& Editor, bool HeadersToo, const String& Value)
{
    // Clearing comes before the page lookup, so a reference can be emptied even when the edited
    // component is on no page.
    if (Value.empty()) {
        Editor.SetOrdValue(static_cast<TObject*>(nullptr));
        return;
    }
    // The name is looked up in the page's own list, so this works without a designer. The loop
    // does not stop at a match: if two levels share the name, the later one is taken. With
    // HeadersToo false a header's name is refused just like an unknown one.
    TVekPage* page = EditedPage(Editor, true);
    TVekLevel* match = nullptr;
    if (const std::vector<TVekLevel*>* levels = page->Levels())
        for (TVekLevel* level : *levels)
            if ((HeadersToo || !level->IsHeader()) && SameText(level->Name(), Value))
                match = level;
    if (!match)
        throw EPropertyError(String(SInvalidPropertyValue));
    Editor.SetOrdValue(match);
}

// The page of the band whose reserve space is being edited; null when it has none.
TVekPage* ReservePage(const TPropertyEditor& Editor)
{
    // Any missing link, from the reserve space to its band to that band's page, gives null instead
    // of the exception EditedPage raises.
    auto* space = dynamic_cast<TVekReserveSpace*>(Editor.GetComponent(0));
    TVekBand* band = space ? space->Owner() : nullptr;
    return band ? band->Page() : nullptr;
}

std::vector<TVekBand*> ReserveBands(const TPropertyEditor& Editor)
{
    TVekPage* page = ReservePage(Editor);
    if (!page)
        return {};
    // Compares the parent, not the page a band reports, so bands placed inside another control are
    // left out. The cast brings both pointers to the type Parent is compared in.
    return RootComponents<TVekBand>(Editor.Designer(),
                                    [page](TVekBand* b) { return b->Parent() == static_cast<TWinControl*>(page); });
}

}  // namespace

// --- The group page's component editor -----------------------------------------------------------

TClass TVekGrouppageEditor::StaticClass()
{
    return DefineClass<TVekGrouppageEditor, TComponentEditor>(u"TVekGrouppageEditor");
}

TVekGrouppageEditor::TVekGrouppageEditor(TComponent* AComponent, IDesigner* ADesigner)
    : TComponentEditor(AComponent, ADesigner)
{
    // A page that already has a manager keeps it, and FFirst stays false. Without this test a
    // further editor for the same page would replace the manager.
    TVekPage* page = Page();
    if (!page || page->PageManager())
        return;
    FFirst = true;
    // The manager is constructed with Application(), not with the page or this editor, and this
    // editor does not delete it.
    auto* manager = new TVekPageManager(Application());
    // The link is made in both directions: the page's pointer is what later editors test and what
    // Edit reads, while SetPage tells the manager which page it serves.
    page->SetPageManager(manager);
    manager->SetPage(page);
    manager->Hide();
    manager->SetPageDesigner(ADesigner);
}

// Gives null when the edited component is not a TVekPage; both callers test for that.
TVekPage* TVekGrouppageEditor::Page() const { return dynamic_cast<TVekPage*>(Component()); }

void TVekGrouppageEditor::Edit()
{
    TVekPage* page = Page();
    auto* manager = page ? dynamic_cast<TVekPageManager*>(page->PageManager()) : nullptr;
    if (!manager)
        return;
    // The designer may have changed since the band manager was made.
    manager->SetPageDesigner(Designer());
    // The flag belongs to this editor object, not to the page. After the constructor has made a
    // manager, the first Edit clears the flag and returns, and the second shows the window. An
    // editor that found an existing manager shows it on its first Edit.
    if (FFirst) {
        FFirst = false;
        return;
    }
    manager->Show();
}

void TVekGrouppageEditor::ExecuteVerb(int Index)
{
    // Goes through Edit, so a pending FFirst is used up here too. Other indexes do nothing.
    if (Index == 0)
        Edit();
}

String TVekGrouppageEditor::GetVerb(int Index) { return Index == 0 ? String(u"Page Manager") : String(); }

// Must agree with the indexes GetVerb and ExecuteVerb handle: one verb, index 0.
int TVekGrouppageEditor::GetVerbCount() { return 1; }

// --- Variables ---------------------------------------------------------------------------------------

TClass TVekVarProperty::StaticClass()
{
    return DefineClass<TVekVarProperty, TComponentProperty>(u"TVekVarProperty");
}

// False leaves out bands and guides: a variable editor on one of those raises the no-page
// exception.
TVekPage* TVekVarProperty::GetPage() const { return EditedPage(*this, false); }

String TVekVarProperty::GetValue() { return ReferencedName(*this); }

void TVekVarProperty::GetValues(const TGetStrProc& Proc)
{
    // The order matters: the page is found first, so a failure changes nothing, and the data
    // sources are listed before UpdateVarList brings the variables up to date.
    TVekPage* page = GetPage();
    SetDataLists();
    // The data sources were just listed from this editor's designer; the page
    // must not list them again while it brings its variables up to date.
    page->SetLetUpdateDataList(false);
    // The flag is set back on both paths. Otherwise an exception from UpdateVarList would leave
    // the page with its own data source listing switched off.
    try {
        page->UpdateVarList();
    } catch (...) {
        page->SetLetUpdateDataList(true);
        throw;
    }
    page->SetLetUpdateDataList(true);
    // Loops over a copy, so a Proc that changes the page's list cannot invalidate the iteration.
    // The copy holds pointers, so the variables themselves must stay alive.
    if (const std::vector<TVekVar*>* vars = page->VarList())
        for (TVekVar* var : std::vector<TVekVar*>(*vars))
            if (!IsTotal(var))
                Proc(var->Name());
}

void TVekVarProperty::SetValue(const String& Value)
{
    if (Value.empty()) {
        SetOrdValue(static_cast<TObject*>(nullptr));
        return;
    }
    TVekVar* match = nullptr;
    // One total with this name raises, even if an ordinary variable has it too. Among several
    // ordinary variables of the same name the last is taken.
    for (TVekVar* var : VarsNamed(GetPage(), Value)) {
        if (IsTotal(var))
            throw Exception(kTotalToVariable);
        match = var;
    }
    // InvalidValue is relied on not to return, since going on would store null and clear the
    // reference.
    if (!match)
        InvalidValue();
    SetOrdValue(match);
}

void TVekVarProperty::SetDataLists()
{
    TVekPage* page = GetPage();
    // Names and sources are emptied together because AddDataLists fills them in step. Without a
    // designer both stay empty.
    page->FullDSList().clear();
    if (page->FullDSNames())
        page->FullDSNames()->Clear();
    if (Designer())
        Designer()->GetComponentNames(TDataSource::StaticClass(), [this](const String& S) { AddDataLists(S); });
}

void TVekVarProperty::AddDataLists(const String& S)
{
    TVekPage* page = GetPage();
    // A name that does not lead to a TDataSource, or a page without a name list, adds nothing to
    // either list, so the two keep the same number of entries. Duplicates are not checked;
    // SetDataLists clears first for that reason.
    auto* source = Designer() ? dynamic_cast<TDataSource*>(Designer()->GetComponent(S)) : nullptr;
    if (!source || !page->FullDSNames())
        return;
    page->FullDSNames()->Add(S);
    page->FullDSList().push_back(source);
}

// --- Total variables ---------------------------------------------------------------------------------

TClass TVekTotalVarProperty::StaticClass()
{
    return DefineClass<TVekTotalVarProperty, TComponentProperty>(u"TVekTotalVarProperty");
}

String TVekTotalVarProperty::GetValue() { return ReferencedName(*this); }

void TVekTotalVarProperty::GetValues(const TGetStrProc& Proc)
{
    TVekPage* page = EditedPage(*this, false);
    // Refreshes the variables without relisting the data sources from this designer, and leaves
    // the page's update flag as it is, unlike TVekVarProperty.
    page->UpdateVarList();
    if (const std::vector<TVekVar*>* vars = page->VarList())
        for (TVekVar* var : std::vector<TVekVar*>(*vars))
            if (IsTotal(var))
                Proc(var->Name());
}

void TVekTotalVarProperty::SetValue(const String& Value)
{
    if (Value.empty()) {
        SetOrdValue(static_cast<TObject*>(nullptr));
        return;
    }
    TVekVar* match = nullptr;
    // Mirrors TVekVarProperty: here an ordinary variable with the name raises, even when a total
    // shares it.
    for (TVekVar* var : VarsNamed(EditedPage(*this, false), Value)) {
        if (!IsTotal(var))
            throw Exception(kNotTotal);
        match = var;
    }
    if (!match)
        InvalidValue();
    SetOrdValue(match);
}

// --- Levels --------------------------------------------------------------------------------------------

TClass TVekLevelProperty::StaticClass()
{
    return DefineClass<TVekLevelProperty, TComponentProperty>(u"TVekLevelProperty");
}

String TVekLevelProperty::GetValue() { return ReferencedName(*this); }

// True admits header levels, both here and in SetValue; the two must pass the same flag so that an
// offered name is accepted.
void TVekLevelProperty::GetValues(const TGetStrProc& Proc) { ListLevels(*this, true, Proc); }

void TVekLevelProperty::SetValue(const String& Value) { SetLevel(*this, true, Value); }

TClass TVekTotalLevelProperty::StaticClass()
{
    return DefineClass<TVekTotalLevelProperty, TComponentProperty>(u"TVekTotalLevelProperty");
}

// Shows the stored level without the header filter, which applies to listing and choosing.
String TVekTotalLevelProperty::GetValue() { return ReferencedName(*this); }

void TVekTotalLevelProperty::GetValues(const TGetStrProc& Proc) { ListLevels(*this, false, Proc); }

void TVekTotalLevelProperty::SetValue(const String& Value) { SetLevel(*this, false, Value); }

// --- Read-only references ---------------------------------------------------------------------------------

TClass TVekReadOnlySubProperty::StaticClass()
{
    return DefineClass<TVekReadOnlySubProperty, TClassProperty>(u"TVekReadOnlySubProperty");
}

TPropertyAttributes TVekReadOnlySubProperty::GetAttributes() { return TPropertyAttributes{paSubProperties, paReadOnly}; }

TClass TVekDataSourceDSGProperty::StaticClass()
{
    return DefineClass<TVekDataSourceDSGProperty, TClassProperty>(u"TVekDataSourceDSGProperty");
}

TPropertyAttributes TVekDataSourceDSGProperty::GetAttributes()
{
    return TPropertyAttributes{paSubProperties, paReadOnly};
}

String TVekDataSourceDSGProperty::GetValue() { return TClassProperty::GetValue(); }

// --- The obsolete data set -------------------------------------------------------------------------------------

TClass TVekDataSetProperty::StaticClass()
{
    return DefineClass<TVekDataSetProperty, TComponentProperty>(u"TVekDataSetProperty");
}

String TVekDataSetProperty::GetValue() { return ReferencedName(*this); }

// Passes no names to Proc, so the list stays empty. The message appears whenever values are
// requested, including through VekPropertyValues.
void TVekDataSetProperty::GetValues(const TGetStrProc&) { ShowMessage(kDataSetObsolete); }

void TVekDataSetProperty::SetValue(const String& Value)
{
    // Other text is ignored without an error, and the reference keeps its value.
    if (Value.empty())
        SetOrdValue(static_cast<TObject*>(nullptr));
}

// --- The band of a reserve space ------------------------------------------------------------------------------------

TClass TVekReserveBandProperty::StaticClass()
{
    return DefineClass<TVekReserveBandProperty, TComponentProperty>(u"TVekReserveBandProperty");
}

String TVekReserveBandProperty::GetValue() { return ReferencedName(*this); }

void TVekReserveBandProperty::GetValues(const TGetStrProc& Proc)
{
    for (TVekBand* band : ReserveBands(*this))
        Proc(band->Name());
}

void TVekReserveBandProperty::SetValue(const String& Value)
{
    if (Value.empty()) {
        SetOrdValue(static_cast<TObject*>(nullptr));
        return;
    }
    // Searches the same bands GetValues offers and takes the first match, whereas the variable and
    // level editors take the last.
    for (TVekBand* band : ReserveBands(*this))
        if (SameText(band->Name(), Value)) {
            SetOrdValue(band);
            return;
        }
    InvalidValue();
}

// --- Registration -------------------------------------------------------------------------------------------------------

void Register(TDesignRegistry& Registry)
{
    Registry.RegisterComponents(
        VekPalettePage,
        {TVekvarlabel::StaticClass(), TVekTotalvarLabel::StaticClass(), TVekLine::StaticClass(),
         TVekShape::StaticClass(), TVekImageLabel::StaticClass(), TVekVerticalDivider::StaticClass(),
         TVekCheckLabel::StaticClass(), TVekBarCodeLabel::StaticClass(), TVekCustomLabel::StaticClass()});
    Registry.RegisterComponents(VekPalettePage, {TVekReportButton::StaticClass()});
    Registry.RegisterComponents(VekPalettePage, {TVekRichTextLabel::StaticClass()});
    Registry.RegisterComponents(VekPalettePage, {TVekReport::StaticClass()});

    // One list feeds both calls below, so that a part kept off the palette is also known by class
    // when a form is streamed.
    const std::vector<TClass> parts = {
        TVekTextLabel::StaticClass(),      TVekGroup::StaticClass(),        TVekPage::StaticClass(),
        TVekBand::StaticClass(),           TVekSubBand::StaticClass(),      TVekSubDataBand::StaticClass(),
        TVekGrouppage::StaticClass(),      TVekDataSourceGuide::StaticClass(), TVekDataHeadBand::StaticClass(),
        TVekDataFootBand::StaticClass(),   TVekOverlayBand::StaticClass()};
    Registry.RegisterNoIcon(parts);
    Registry.RegisterClasses(parts);

    // The empty property name covers properties of this type under any name on the given class.
    Registry.RegisterPropertyEditor(TDataSet::StaticClass(), TVekGrouppage::StaticClass(), u"",
                                    PropertyEditorClass<TVekDataSetProperty>());
    Registry.RegisterPropertyEditor(TDataSet::StaticClass(), TVekSubDataBand::StaticClass(), u"",
                                    PropertyEditorClass<TVekDataSetProperty>());

    Registry.RegisterClasses({TVekLevel::StaticClass(), TVekExprVar::StaticClass(), TVekTotalvar::StaticClass(),
                              TVekDateTimeVar::StaticClass(), TVekPageVar::StaticClass()});
    Registry.RegisterClasses({TVekDBVar::StaticClass()});
    // The clock and page counter are made by the page itself, never dropped.
    Registry.RegisterNoIcon({TVekLevel::StaticClass(), TVekExprVar::StaticClass(), TVekTotalvar::StaticClass()});
    Registry.RegisterNoIcon({TVekDBVar::StaticClass()});

    Registry.RegisterComponentEditor(TVekGrouppage::StaticClass(), ComponentEditorClass<TVekGrouppageEditor>());

    // A null class means the registration is not tied to one component class; the property's
    // declared type selects the editor.
    Registry.RegisterPropertyEditor(TVekVar::StaticClass(), nullptr, u"", PropertyEditorClass<TVekVarProperty>());
    Registry.RegisterPropertyEditor(TVekTotalvar::StaticClass(), nullptr, u"",
                                    PropertyEditorClass<TVekTotalVarProperty>());
    Registry.RegisterPropertyEditor(TVekLevel::StaticClass(), nullptr, u"", PropertyEditorClass<TVekLevelProperty>());
    // Narrower than the registration above: just the property "level" of a total label gets the
    // list without headers.
    Registry.RegisterPropertyEditor(TVekLevel::StaticClass(), TVekTotalvarLabel::StaticClass(), u"level",
                                    PropertyEditorClass<TVekTotalLevelProperty>());
    Registry.RegisterPropertyEditor(TVekBand::StaticClass(), nullptr, u"",
                                    PropertyEditorClass<TVekReadOnlySubProperty>());
    // For levels held by a band this replaces the general level editor, so they can be unfolded
    // but not chosen there.
    Registry.RegisterPropertyEditor(TVekLevel::StaticClass(), TVekBand::StaticClass(), u"",
                                    PropertyEditorClass<TVekReadOnlySubProperty>());
    // The reserve space's band is declared as a band, and a registration for
    // the declared class outranks one for an ancestor: registered for the
    // panel class it would lose to the read-only band editor above and the
    // reserve space's band could never be chosen.
    Registry.RegisterPropertyEditor(TVekBand::StaticClass(), TVekReserveSpace::StaticClass(), u"",
                                    PropertyEditorClass<TVekReserveBandProperty>());
    Registry.RegisterPropertyEditor(TDataSource::StaticClass(), TVekDataSourceGuide::StaticClass(), u"",
                                    PropertyEditorClass<TVekDataSourceDSGProperty>());

    Registry.RegisterComponents(VekPalettePage, {TKivMeter::StaticClass()});
    Registry.RegisterComponents(VekPalettePage, {TKivPreview::StaticClass()});
}

// --- Value lists as the object inspector shows them -----------------------------------------------------------------

std::vector<String> VekPropertyValues(const TDesignRegistry& Registry, IDesigner* Designer, TPersistent* Instance,
                                      StringView PropertyPath)
{
    TPersistent* instance = Instance;
    StringView rest = PropertyPath;
    // Walks the path one object at a time. For "ReserveSpace.Band" the first pass takes
    // "ReserveSpace", makes that object the instance and leaves "Band", which has no dot and ends
    // the loop. A plain name skips the loop.
    for (size_t dot = rest.find(u'.'); dot != StringView::npos; dot = rest.find(u'.')) {
        const StringView name = rest.substr(0, dot);
        const TPropInfo* info = instance ? ::GetPropInfo(instance, name) : nullptr;
        // A step must be a published class property that currently holds a TPersistent. An unknown
        // name, another kind of property and a null object raise the same error, which quotes the
        // whole path.
        auto* inner = info && info->Kind == tkClass ? dynamic_cast<TPersistent*>(GetObjectProp(instance, name)) : nullptr;
        if (!inner)
            throw EPropertyError(u"Property " + String(PropertyPath) + u" does not exist");
        instance = inner;
        rest = rest.substr(dot + 1);
    }
    std::unique_ptr<TPropertyEditor> editor = Registry.CreatePropertyEditor(Designer, {instance}, rest);
    std::vector<String> values;
    // The lambda refers to a local vector, so the names must be delivered before GetValues
    // returns. Exceptions from the editor, such as the missing page, reach the caller.
    editor->GetValues([&values](const String& s) { values.push_back(s); });
    return values;
}
