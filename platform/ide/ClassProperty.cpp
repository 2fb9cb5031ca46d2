/*
 * Shows an object property as its class name in parentheses.
 */
#include "platform/ide/ClassProperty.h"

TClass TClassProperty::StaticClass()
{
    return DefineClass<TClassProperty, TPropertyEditor>(u"TClassProperty");
}

TPropertyAttributes TClassProperty::GetAttributes()
{
    return TPropertyAttributes{paMultiSelect, paSubProperties, paReadOnly};
}

String TClassProperty::GetValue()
{
    TClass declared = GetPropInfo()->PropClass();
    // The declared class wins over the object's actual one; TObject's name is used when there is
    // neither.
    if (!declared) {
        TObject* value = GetObjectValue();
        declared = value ? value->ClassType() : TObject::StaticClass();
    }
    return u"(" + declared->ClassName() + u")";
}
