// Component editors: what the form designer makes for a component when it is
// double-clicked or its context menu opens. An editor lives only while the
// designer uses it; the verbs are the commands it adds to the menu.
#pragma once

#include <functional>
#include <memory>

#include "platform/classes/ClassDef.h"
#include "platform/ide/DesignIntf.h"

class TComponentEditor : public TObject {
public:
    KIV_CLASS_INFO
    TComponentEditor(TComponent* component, IDesigner* designer);

    // The double-click: runs the first verb when there is one.
    virtual void Edit();
    virtual void ExecuteVerb(int index) {}
    virtual String GetVerb(int index) { return {}; }
    virtual int GetVerbCount() { return 0; }

    TComponent* Component() const { return FComponent; }
    IDesigner* Designer() const { return FDesigner; }

private:
    TComponent* FComponent;
    IDesigner* FDesigner;
};

// A component editor class as a registration names it.
struct TComponentEditorClass {
    using TFactory = std::function<std::unique_ptr<TComponentEditor>(TComponent* component, IDesigner* designer)>;
    TClass Class = nullptr;
    TFactory Create;
};

template <typename TEditor>
TComponentEditorClass ComponentEditorClass()
{
    return {TEditor::StaticClass(), [](TComponent* component, IDesigner* designer) {
                return std::unique_ptr<TComponentEditor>(std::make_unique<TEditor>(component, designer));
            }};
}
