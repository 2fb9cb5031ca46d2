// Components named in message parameters. A message carries a number that
// stands for the component, never its address; the receiver turns the number
// back into the component, and gets null once the component has been freed.
#pragma once

#include "platform/classes/Component.h"
#include "platform/controls/Messages.h"

// The same component always gets the same number while it lives; null and a
// component being destroyed give 0.
LPARAM ComponentToParam(TComponent* component);
// Null for 0, for an unknown number and for a component that has been freed.
TComponent* ParamToComponent(LPARAM param);

template <typename T>
T* ParamToComponentOf(LPARAM param)
{
    return dynamic_cast<T*>(ParamToComponent(param));
}
