// Plumbing the output layer's windows are built with: a control placed on
// its parent in one call, and a window that lives only for one call (a modal
// dialog, a status window, a viewer shown modally).
#pragma once

#include "platform/classes/Component.h"
#include "platform/controls/Controls.h"

// A new control owned by Owner, named, on Parent at the bounds given.
template <typename T>
T* KivPlace(TComponent* Owner, TWinControl* Parent, const char16_t* Name, int Left, int Top, int Width, int Height)
{
    T* control = new T(Owner);
    control->SetName(Name);
    control->SetParent(Parent);
    control->SetBounds(Left, Top, Width, Height);
    return control;
}

// Frees the component on every way out of the scope. The end is forced: a
// refusal raised from a destructor would end the program instead.
template <typename T>
class TKivFreeOnExit {
public:
    explicit TKivFreeOnExit(T* Component) : FComponent(Component) {}
    ~TKivFreeOnExit() { ForceFreeComponent(FComponent); }
    TKivFreeOnExit(const TKivFreeOnExit&) = delete;
    TKivFreeOnExit& operator=(const TKivFreeOnExit&) = delete;

    T* Get() const { return FComponent; }
    T* operator->() const { return FComponent; }

private:
    T* FComponent;
};
