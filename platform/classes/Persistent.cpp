/*
 * Copying is double dispatch: Assign passes the request to the source's AssignTo, whose base
 * version makes the target raise the error, while GetNamePath builds its dotted name by recursing
 * through the owners.
 */
#include "platform/classes/Persistent.h"

#include "platform/classes/ClassDef.h"

TClass TPersistent::StaticClass()
{
    return DefineClass<TPersistent, TObject>(u"TPersistent");
}

void TPersistent::Assign(TPersistent* source)
{
    if (source)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest)
{
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* source)
{
    String sourceName = source ? source->ClassName() : String(u"nil");
    throw EConvertError(u"Cannot assign a " + sourceName + u" to a " + ClassName());
}

String TPersistent::GetNamePath() const
{
    String result = ClassName();
    if (TPersistent* owner = GetOwner()) {
        String ownerPath = owner->GetNamePath();
        // An owner with an empty path is left out, so the result has no leading dot.
        if (!ownerPath.empty())
            result = ownerPath + u"." + result;
    }
    return result;
}
