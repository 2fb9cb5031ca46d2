/*
 * Keeps ordered lists of design-time registrations and answers which component or property editor
 * applies to a class or a property. The registering methods refuse null classes before they change
 * any list, then store what they were given and add a log line. The lookups scan their list in
 * registration order and let a later entry replace the best one so far when it ranks at least as
 * high. The creating methods build on those lookups, and for properties fall back to a built-in
 * editor chosen by kind.
 */
#include "platform/ide/DesignRegistry.h"

#include <algorithm>

#include "platform/ide/ClassProperty.h"
#include "platform/ide/ComponentProperty.h"

namespace {

// An empty list still gives its brackets, and a null entry is written as nil: TA followed by null
// gives [TA, nil].
String ClassListText(const std::vector<TClass>& classes)
{
    String text = u"[";
    for (size_t i = 0; i < classes.size(); ++i) {
        if (i > 0)
            text += u", ";
        text += classes[i] ? classes[i]->ClassName() : String(u"nil");
    }
    return text + u"]";
}

String ClassText(TClass cls) { return cls ? cls->ClassName() : String(u"nil"); }

String Quoted(StringView text) { return u"'" + String(text) + u"'"; }

// Each caller runs this before anything else, so one null class refuses the whole list and leaves
// no part of it registered.
void CheckClasses(const std::vector<TClass>& classes)
{
    for (TClass cls : classes)
        if (!cls)
            throw EDesignError(u"Cannot register a nil class");
}

// Above zero when a is the nearer of two ancestors (a descends from b).
int CompareNearness(TClass a, TClass b)
{
    // Settled before the InheritsFrom tests, so a class compared with itself is a tie.
    if (a == b)
        return 0;
    if (a->InheritsFrom(b))
        return 1;
    if (b->InheritsFrom(a))
        return -1;
    // Unrelated classes tie as well, which leaves the choice to the caller's next criterion or to
    // registration order.
    return 0;
}

}  // namespace

// --- Property types ---------------------------------------------------------------

TPropertyType TPropertyType::OfEnum(const TEnumInfo& info)
{
    // The kind alone would match every enumeration; the name set here makes Matches compare type
    // names too.
    TPropertyType type;
    type.Kind = tkEnumeration;
    type.Name = info.TypeName;
    return type;
}

// Class stays null and Name empty, so Matches falls through to its last test and compares nothing
// but the kind.
TPropertyType TPropertyType::OfKind(TTypeKind kind)
{
    TPropertyType type;
    type.Kind = kind;
    return type;
}

bool TPropertyType::Matches(const TPropInfo& prop) const
{
    // The stored Kind is not consulted for a class: it is tkClass from the constructor, yet
    // component references must match too.
    if (Class) {
        TClass declared = prop.PropClass();
        return (prop.Kind == tkClass || prop.Kind == tkComponent) && declared && declared->InheritsFrom(Class);
    }
    if (!Name.empty())
        return prop.Kind == Kind && prop.EnumType && SameText(prop.EnumType->TypeName, Name);
    return prop.Kind == Kind;
}

String TPropertyType::TypeName() const
{
    if (Class)
        return Class->ClassName();
    if (!Name.empty())
        return Name;
    static const char16_t* const kindNames[] = {u"Integer", u"Enumeration", u"Set",       u"Boolean",   u"Float",
                                                u"String",  u"Strings",     u"Class",     u"Component", u"Method"};
    // The kind's value is the index, so the names must stand in the order of TTypeKind, and a kind
    // added there needs its name at the same position here.
    return kindNames[static_cast<int>(Kind)];
}

// --- Registration ---------------------------------------------------------------

void TDesignRegistry::RegisterComponents(StringView page, const std::vector<TClass>& classes)
{
    // Checked before the page is looked up, so a refused call cannot leave an empty page behind.
    CheckClasses(classes);
    for (TClass cls : classes)
        ::RegisterClass(cls);
    // Page names compare without regard to case and the first spelling stays: 'Standard' and then
    // 'STANDARD' fill one page called 'Standard'.
    auto found =
        std::find_if(FPages.begin(), FPages.end(), [&](const TPalettePage& p) { return SameText(p.Name, page); });
    if (found == FPages.end()) {
        FPages.push_back(TPalettePage{String(page), {}});
        // Adding a page may have moved the vector's storage, so the iterator is taken anew.
        found = FPages.end() - 1;
    }
    // A class is skipped only if this page already holds it; the same class may also stand on
    // another page.
    for (TClass cls : classes)
        if (std::find(found->Classes.begin(), found->Classes.end(), cls) == found->Classes.end())
            found->Classes.push_back(cls);
    FLog.push_back(u"RegisterComponents(" + Quoted(page) + u", " + ClassListText(classes) + u")");
}

void TDesignRegistry::RegisterNoIcon(const std::vector<TClass>& classes)
{
    CheckClasses(classes);
    // A repeated class keeps its first position, while the log still gets a line for the repeated
    // call.
    for (TClass cls : classes)
        if (std::find(FNoIcon.begin(), FNoIcon.end(), cls) == FNoIcon.end())
            FNoIcon.push_back(cls);
    FLog.push_back(u"RegisterNoIcon(" + ClassListText(classes) + u")");
}

void TDesignRegistry::RegisterClasses(const std::vector<TClass>& classes)
{
    CheckClasses(classes);
    // Only the log line is kept in this object; the classes themselves go to the global class
    // registry.
    for (TClass cls : classes)
        ::RegisterClass(cls);
    FLog.push_back(u"RegisterClasses(" + ClassListText(classes) + u")");
}

void TDesignRegistry::RegisterComponentEditor(TClass componentClass, const TComponentEditorClass& editor)
{
    // Create is what CreateComponentEditor calls later without a further test, so an entry lacking
    // it must not get into the list.
    if (!componentClass || !editor.Class || !editor.Create)
        throw EDesignError(u"Cannot register a nil class");
    // An earlier entry for the same class stays in the list; the lookup lets the later one win.
    FComponentEditors.push_back(TComponentEditorEntry{componentClass, editor});
    FLog.push_back(u"RegisterComponentEditor(" + ClassText(componentClass) + u", " + ClassText(editor.Class) + u")");
}

void TDesignRegistry::RegisterPropertyEditor(const TPropertyType& propertyType, TClass componentClass,
                                             StringView propertyName, const TPropertyEditorClass& editor)
{
    // A null componentClass passes here, unlike in RegisterComponentEditor, because the lookup
    // reads it as any component.
    if (!editor.Class || !editor.Create)
        throw EDesignError(u"Cannot register a nil class");
    FPropertyEditors.push_back(TPropertyEditorEntry{propertyType, componentClass, String(propertyName), editor});
    FLog.push_back(u"RegisterPropertyEditor(" + propertyType.TypeName() + u", " + ClassText(componentClass) + u", " +
                   Quoted(propertyName) + u", " + ClassText(editor.Class) + u")");
}

// --- Palette ----------------------------------------------------------------------

std::vector<String> TDesignRegistry::PalettePages() const
{
    std::vector<String> pages;
    for (const TPalettePage& page : FPages)
        pages.push_back(page.Name);
    return pages;
}

std::vector<TClass> TDesignRegistry::PaletteClasses(StringView page) const
{
    for (const TPalettePage& p : FPages)
        if (SameText(p.Name, page))
            return p.Classes;
    // An unknown page gives an empty list, not an error.
    return {};
}

// --- Lookups ----------------------------------------------------------------------

const TComponentEditorClass* TDesignRegistry::FindComponentEditor(TClass componentClass) const
{
    const TComponentEditorEntry* best = nullptr;
    if (!componentClass)
        return nullptr;
    // Suppose TB descends from TA and the entries are TA, TB, TA. For a TB component the second
    // entry compares as 1 and replaces the first, the third compares as -1 and is passed over, so
    // TB's editor is found.
    for (const TComponentEditorEntry& entry : FComponentEditors) {
        if (!componentClass->InheritsFrom(entry.ComponentClass))
            continue;
        if (!best || CompareNearness(entry.ComponentClass, best->ComponentClass) >= 0)
            best = &entry;
    }
    // The pointer leads into the vector's storage, so it should not be kept across another
    // RegisterComponentEditor call.
    return best ? &best->Editor : nullptr;
}

std::unique_ptr<TComponentEditor> TDesignRegistry::CreateComponentEditor(TComponent* component,
                                                                         IDesigner* designer) const
{
    if (!component)
        return nullptr;
    const TComponentEditorClass* editor = FindComponentEditor(component->ClassType());
    return editor ? editor->Create(component, designer) : nullptr;
}

// Both entries must already match prop, as FindPropertyEditor sees to. The first criterion that
// differs decides, so an entry that gives a property name still loses to one with a nearer
// property class.
int TDesignRegistry::CompareSpecificity(const TPropertyEditorEntry& a, const TPropertyEditorEntry& b,
                                        const TPropInfo& prop)
{
    const TPropertyType& ta = a.PropertyType;
    const TPropertyType& tb = b.PropertyType;
    // A class or a named enumeration says more than a bare kind.
    int rankA = ta.Class || !ta.Name.empty() ? 1 : 0;
    int rankB = tb.Class || !tb.Name.empty() ? 1 : 0;
    if (rankA != rankB)
        return rankA - rankB;
    if (ta.Class && tb.Class && ta.Class != tb.Class) {
        TClass declared = prop.PropClass();
        if (ta.Class == declared)
            return 1;
        if (tb.Class == declared)
            return -1;
        int nearer = CompareNearness(ta.Class, tb.Class);
        if (nearer != 0)
            return nearer;
    }
    // Reached only when the property types tie. A component class outweighs a name: an entry for
    // TA and any name beats one for any component and 'Caption'.
    if ((a.ComponentClass != nullptr) != (b.ComponentClass != nullptr))
        return a.ComponentClass ? 1 : -1;
    if (a.ComponentClass && b.ComponentClass) {
        int nearer = CompareNearness(a.ComponentClass, b.ComponentClass);
        if (nearer != 0)
            return nearer;
    }
    // Two given names have both matched the same property, so all that is left to compare is
    // whether a name was given.
    if (a.PropertyName.empty() != b.PropertyName.empty())
        return a.PropertyName.empty() ? -1 : 1;
    return 0;
}

const TPropertyEditorClass* TDesignRegistry::FindPropertyEditor(const TPropInfo& prop, TClass componentClass) const
{
    const TPropertyEditorEntry* best = nullptr;
    for (const TPropertyEditorEntry& entry : FPropertyEditors) {
        if (!entry.PropertyType.Matches(prop))
            continue;
        // An entry limited to a component class cannot apply when the caller gives no class.
        if (entry.ComponentClass && !(componentClass && componentClass->InheritsFrom(entry.ComponentClass)))
            continue;
        if (!entry.PropertyName.empty() && !SameText(entry.PropertyName, prop.Name))
            continue;
        // Accepting zero as well lets the later of two equal registrations win.
        if (!best || CompareSpecificity(entry, *best, prop) >= 0)
            best = &entry;
    }
    return best ? &best->Editor : nullptr;
}

std::unique_ptr<TPropertyEditor> TDesignRegistry::CreatePropertyEditor(IDesigner* designer,
                                                                       const std::vector<TPersistent*>& instances,
                                                                       StringView propertyName) const
{
    if (instances.empty() || !instances.front())
        throw EPropertyError(u"No component to edit");
    std::vector<const TPropInfo*> infos;
    for (TPersistent* instance : instances) {
        // A null instance after the first is reported in the same way as a missing property.
        const TPropInfo* info = instance ? GetPropInfo(instance->ClassType(), propertyName) : nullptr;
        if (!info || (!infos.empty() && info->Kind != infos.front()->Kind))
            throw EPropertyError(u"Property " + String(propertyName) + u" does not exist");
        infos.push_back(info);
    }
    const TPropInfo& first = *infos.front();
    std::unique_ptr<TPropertyEditor> editor;
    // The first instance alone settles the editor, through its property information and class; the
    // others were only required to publish the name with the same kind.
    if (const TPropertyEditorClass* registered = FindPropertyEditor(first, instances.front()->ClassType()))
        editor = registered->Create(designer, static_cast<int>(instances.size()));
    else if (first.Kind == tkComponent)
        editor = std::make_unique<TComponentProperty>(designer, static_cast<int>(instances.size()));
    else if (first.Kind == tkClass)
        editor = std::make_unique<TClassProperty>(designer, static_cast<int>(instances.size()));
    else
        editor = std::make_unique<TPropertyEditor>(designer, static_cast<int>(instances.size()));
    // Each instance is paired with its own property information, since instances of different
    // classes may reach the property through different accessors.
    for (size_t i = 0; i < instances.size(); ++i)
        editor->SetPropEntry(static_cast<int>(i), instances[i], infos[i]);
    return editor;
}
