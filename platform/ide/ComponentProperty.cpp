/*
 * Edits a component reference as text, converting between component and name, with candidates
 * listed by the designer.
 */
#include "platform/ide/ComponentProperty.h"

TClass TComponentProperty::StaticClass()
{
    return DefineClass<TComponentProperty, TPropertyEditor>(u"TComponentProperty");
}

TPropertyAttributes TComponentProperty::GetAttributes()
{
    TPropertyAttributes result{paMultiSelect, paValueList, paSortList, paRevertable};
    if (!GetPropInfo()->IsWritable())
        result.Include(paReadOnly);
    return result;
}

String TComponentProperty::GetValue() { return ComponentText(GetObjectValue()); }

void TComponentProperty::GetValues(const TGetStrProc& proc)
{
    // Without a designer the list stays empty.
    if (Designer())
        Designer()->GetComponentNames(GetPropInfo()->PropClass(), proc);
}

void TComponentProperty::SetValue(const String& value)
{
    // Empty text clears the reference without a lookup.
    SetObjectValue(value.empty() ? nullptr : ComponentFromText(value));
}
