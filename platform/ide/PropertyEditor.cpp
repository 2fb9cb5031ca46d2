/*
 * Shows and changes one property of one or more objects through the accessors in its TPropInfo.
 * The constructor fixes the number of entries, and SetPropEntry must fill each with an instance
 * and its property info before it is used. The text value is read from the first entry, while
 * writing goes over all of them and then calls Modified once. GetValue and SetValue choose by the
 * property's kind and hand references to the typed methods. The designer may be null: names then
 * come from the objects themselves, and no one is told of a change.
 */
#include "platform/ide/PropertyEditor.h"

#include "platform/classes/Method.h"

namespace {

// Asking a property for a value of another kind than it holds is a fault of
// the editor that asks, not of the value typed.
[[noreturn]] void WrongKind(const TPropInfo* info)
{
    throw EPropertyError(u"Property " + info->Name + u" is not of the kind asked for");
}

}  // namespace

TClass TPropertyEditor::StaticClass()
{
    return DefineClass<TPropertyEditor, TObject>(u"TPropertyEditor");
}

// A negative count is taken as 0; cast to size_t as it is, it would ask for an enormous vector.
// With no entries, GetPropInfo and what builds on it raise EListError.
TPropertyEditor::TPropertyEditor(IDesigner* designer, int propCount)
    : FDesigner(designer), FEntries(static_cast<size_t>(propCount > 0 ? propCount : 0))
{
}

// Keeps both pointers without owning them, so they must stay valid while the editor is used. A
// null is accepted here and refused later by Entry.
void TPropertyEditor::SetPropEntry(int index, TPersistent* instance, const TPropInfo* propInfo)
{
    if (index < 0 || index >= PropCount())
        throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
    FEntries[static_cast<size_t>(index)] = TEntry{instance, propInfo};
}

const TPropertyEditor::TEntry& TPropertyEditor::Entry(int index) const
{
    if (index < 0 || index >= PropCount() || !FEntries[static_cast<size_t>(index)].Instance ||
        !FEntries[static_cast<size_t>(index)].Info)
        throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
    return FEntries[static_cast<size_t>(index)];
}

TPersistent* TPropertyEditor::GetComponent(int index) const { return Entry(index).Instance; }

const TPropInfo* TPropertyEditor::GetPropInfo() const { return Entry(0).Info; }

String TPropertyEditor::GetName() const { return GetPropInfo()->Name; }

void TPropertyEditor::InvalidValue() { throw EPropertyError(String(SInvalidPropertyValue)); }

void TPropertyEditor::Modified()
{
    if (FDesigner)
        FDesigner->Modified();
}

TPropertyAttributes TPropertyEditor::GetAttributes()
{
    const TPropInfo& info = *GetPropInfo();
    // Each kind starts from these two; its case and the writability test only add to them.
    TPropertyAttributes result{paMultiSelect, paRevertable};
    switch (info.Kind) {
    case tkEnumeration:
    case tkBoolean:
    case tkComponent:
    case tkMethod:
        result += TPropertyAttributes{paValueList, paSortList};
        break;
    case tkClass:
        // The value shown is only a class name in brackets, so it cannot be typed in; SetValue
        // refuses this kind and tkStrings as well.
        result += TPropertyAttributes{paSubProperties, paReadOnly};
        break;
    case tkStrings:
        result.Include(paReadOnly);
        break;
    default:
        break;
    }
    if (!info.IsWritable())
        result.Include(paReadOnly);
    return result;
}

String TPropertyEditor::GetValue()
{
    const TEntry& entry = Entry(0);
    switch (entry.Info->Kind) {
    case tkComponent:
        return ComponentText(GetObjectValue());
    case tkClass:
        // The declared class, not that of the object held: a property declared as TFont shows
        // "(TFont)". With no declared class it shows "(TObject)".
        return u"(" + (entry.Info->PropClass() ? entry.Info->PropClass()->ClassName() : String(u"TObject")) + u")";
    case tkMethod: {
        TMethodBase* method = GetMethodValue();
        // The designer names the method when there is one; without a designer the method's own
        // name is used, and a null method gives empty text.
        return method && FDesigner ? FDesigner->GetMethodName(*method) : method ? method->MethodName() : String();
    }
    default:
        return GetPropValue(entry.Instance, entry.Info->Name);
    }
}

void TPropertyEditor::GetValues(const TGetStrProc& proc)
{
    const TPropInfo& info = *GetPropInfo();
    switch (info.Kind) {
    case tkEnumeration:
    case tkBoolean: {
        // A property without a name table of its own gets the boolean names.
        const TEnumInfo& names = info.EnumType ? *info.EnumType : BooleanEnumInfo();
        for (const String& name : names.Names)
            proc(name);
        break;
    }
    case tkComponent:
        if (FDesigner)
            FDesigner->GetComponentNames(info.PropClass(), proc);
        break;
    case tkMethod:
        if (FDesigner && FDesigner->GetRoot())
            for (const String& name : FDesigner->GetRoot()->MethodNames())
                proc(name);
        break;
    default:
        break;
    }
}

void TPropertyEditor::SetValue(const String& value)
{
    const TPropInfo& info = *GetPropInfo();
    // A method property passes without a setter, because its case below changes the method object
    // in place through GetMethod.
    if (!info.IsWritable() && info.Kind != tkMethod)
        InvalidValue();
    switch (info.Kind) {
    case tkComponent:
        // Empty text clears the reference. SetObjectValue checks the class for each entry and
        // calls Modified itself, so this case returns at once.
        SetObjectValue(value.empty() ? nullptr : ComponentFromText(value));
        return;
    case tkClass:
    case tkStrings:
        // InvalidValue is [[noreturn]], so control does not run on into the method case.
        InvalidValue();
    case tkMethod: {
        // Tested before the loop, so a name such as "1Click" is refused with no handler touched.
        if (!value.empty() && !IsValidIdent(value))
            InvalidValue();
        TComponent* root = FDesigner ? FDesigner->GetRoot() : nullptr;
        for (int i = 0; i < PropCount(); ++i) {
            TMethodBase* method = info.GetMethod ? info.GetMethod(Entry(i).Instance) : nullptr;
            if (!method)
                InvalidValue();
            // The old handler is cleared before a new one is set; for empty text this is the whole
            // change.
            method->Clear();
            if (value.empty())
                continue;
            // A handler the root has code for runs; a new name waits for its code.
            if (root)
                if (const std::any* code = root->FindMethod(value))
                    method->BindCode(*code);
            method->SetName(value, root);
        }
        Modified();
        return;
    }
    default:
        break;
    }
    TComponent* root = FDesigner ? FDesigner->GetRoot() : nullptr;
    for (int i = 0; i < PropCount(); ++i) {
        // A value the property refuses and text that does not convert both reach the caller as
        // SInvalidPropertyValue. Other exceptions pass through unchanged.
        try {
            SetPropValue(Entry(i).Instance, info.Name, value, root);
        } catch (const EPropertyError&) {
            InvalidValue();
        } catch (const EConvertError&) {
            InvalidValue();
        }
    }
    // Reached only when each instance has taken the value.
    Modified();
}

// Does nothing without a designer, which is what carries out the revert for each entry. Modified
// is not called here.
void TPropertyEditor::Revert()
{
    if (!FDesigner)
        return;
    for (int i = 0; i < PropCount(); ++i)
        FDesigner->Revert(Entry(i).Instance, Entry(i).Info);
}

int64_t TPropertyEditor::GetOrdValueAt(int index) const
{
    const TEntry& entry = Entry(index);
    // The accessor is tested as well as the kind, since calling an empty one would fail. The other
    // typed getters and setters keep the same rule.
    if (!entry.Info->IsOrdinal() || !entry.Info->GetOrd)
        WrongKind(entry.Info);
    return entry.Info->GetOrd(entry.Instance);
}

void TPropertyEditor::SetOrdValue(int64_t value)
{
    for (int i = 0; i < PropCount(); ++i) {
        // The setter comes from each entry's own info, not from the first entry's as in
        // GetPropInfo.
        const TEntry& entry = Entry(i);
        if (!entry.Info->IsOrdinal() || !entry.Info->SetOrd)
            WrongKind(entry.Info);
        entry.Info->SetOrd(entry.Instance, value);
    }
    // One call for the whole loop, so a change to five components tells the designer once.
    Modified();
}

TObject* TPropertyEditor::GetObjectValueAt(int index) const
{
    const TEntry& entry = Entry(index);
    if ((entry.Info->Kind != tkComponent && entry.Info->Kind != tkClass) || !entry.Info->GetObject)
        WrongKind(entry.Info);
    return entry.Info->GetObject(entry.Instance);
}

void TPropertyEditor::SetObjectValue(TObject* value)
{
    for (int i = 0; i < PropCount(); ++i) {
        const TEntry& entry = Entry(i);
        if ((entry.Info->Kind != tkComponent && entry.Info->Kind != tkClass) || !entry.Info->SetObject)
            WrongKind(entry.Info);
        TClass declared = entry.Info->PropClass();
        // Null skips the class test, which is how a reference is cleared, and with no declared
        // class any object passes. Otherwise the object must be of the declared class or a
        // descendant.
        if (value && declared && !value->InheritsFrom(declared))
            InvalidValue();
        entry.Info->SetObject(entry.Instance, value);
    }
    Modified();
}

String TPropertyEditor::GetStrValue() const
{
    // Only the first component is read, even when the others hold different text.
    const TEntry& entry = Entry(0);
    if (entry.Info->Kind != tkString || !entry.Info->GetStr)
        WrongKind(entry.Info);
    return entry.Info->GetStr(entry.Instance);
}

void TPropertyEditor::SetStrValue(const String& value)
{
    for (int i = 0; i < PropCount(); ++i) {
        const TEntry& entry = Entry(i);
        if (entry.Info->Kind != tkString || !entry.Info->SetStr)
            WrongKind(entry.Info);
        entry.Info->SetStr(entry.Instance, value);
    }
    Modified();
}

double TPropertyEditor::GetFloatValue() const
{
    const TEntry& entry = Entry(0);
    if (entry.Info->Kind != tkFloat || !entry.Info->GetFloat)
        WrongKind(entry.Info);
    return entry.Info->GetFloat(entry.Instance);
}

void TPropertyEditor::SetFloatValue(double value)
{
    for (int i = 0; i < PropCount(); ++i) {
        const TEntry& entry = Entry(i);
        if (entry.Info->Kind != tkFloat || !entry.Info->SetFloat)
            WrongKind(entry.Info);
        entry.Info->SetFloat(entry.Instance, value);
    }
    Modified();
}

// May answer null, which GetValue shows as empty text and SetValue refuses.
TMethodBase* TPropertyEditor::GetMethodValue() const
{
    const TEntry& entry = Entry(0);
    if (entry.Info->Kind != tkMethod || !entry.Info->GetMethod)
        WrongKind(entry.Info);
    return entry.Info->GetMethod(entry.Instance);
}

String TPropertyEditor::ComponentText(TObject* value) const
{
    // The cast of a null gives null, so an unset reference shows as empty text, and so does an
    // object that is no component.
    auto* component = dynamic_cast<TComponent*>(value);
    if (!component)
        return {};
    return FDesigner ? FDesigner->GetComponentName(component) : component->Name();
}

TComponent* TPropertyEditor::ComponentFromText(const String& value) const
{
    // Without a designer there is nothing to look a name up in, so any name is refused. SetValue
    // turns empty text into null before it gets here.
    TComponent* component = FDesigner ? FDesigner->GetComponent(value) : nullptr;
    TClass declared = GetPropInfo()->PropClass();
    // A component of the wrong class raises the same error as an unknown name.
    if (!component || (declared && !component->InheritsFrom(declared)))
        InvalidValue();
    return component;
}
