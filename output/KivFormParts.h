// Plumbing the output layer's windows are built with: a control placed on
// its parent in one call, and a window that lives only for one call (a modal
// dialog, a status window, a viewer shown modally), and the small habits
// their dialogs share.
#pragma once

#include <initializer_list>

#include "platform/classes/Component.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WindowTable.h"
#include "platform/rtl/Strings.h"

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

// The number typed into an edit; blanks after it do not count.
inline int KivEnteredNumber(TEdit* Edit) { return StrToInt(TrimRight(Edit->Text())); }

// Runs a dialog of the system's own (printer setup and the like) with the
// given windows let down from staying on top for as long as it is open: a
// window that stays on top would hide it. They go back on top however the
// dialog ends. Windows that are missing or not on top are left alone.
template <typename Run>
void KivRunBelowOnTop(std::initializer_list<TCustomForm*> Windows, Run&& run)
{
    auto onTop = [](TCustomForm* form) { return form && form->FormStyle() == fsStayOnTop; };
    auto band = [&Windows, &onTop](HWND where) {
        for (TCustomForm* form : Windows)
            if (onTop(form))
                SetWindowPos(form->Handle(), where, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    };
    band(HWND_NOTOPMOST);
    try {
        run();
    } catch (...) {
        band(HWND_TOPMOST);
        throw;
    }
    band(HWND_TOPMOST);
}
