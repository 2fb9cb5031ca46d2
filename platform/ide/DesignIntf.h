// The designer interface that component and property editors talk to: the
// selection, the names of the components an editor may link to, lookups by
// name, method names, reverting to the ancestor form and the modified notice.
#pragma once

#include <functional>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"

class TMethodBase;

KIV_DECLARE_EXCEPTION(EDesignError, Exception);

// Called once for each name a designer or an editor lists.
using TGetStrProc = std::function<void(const String& s)>;

// An ordered list of selected objects without duplicates or nulls.
class TDesignerSelections {
public:
    TDesignerSelections() = default;
    TDesignerSelections(std::initializer_list<TPersistent*> items);

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError for a bad index.
    TPersistent* Items(int index) const;
    // Answers the item's position; an item already listed keeps its place.
    int Add(TPersistent* item);
    bool Remove(TPersistent* item);
    bool Contains(const TPersistent* item) const;
    void Clear() { FItems.clear(); }
    bool operator==(const TDesignerSelections&) const = default;

private:
    std::vector<TPersistent*> FItems;
};

class IDesigner {
public:
    virtual ~IDesigner() = default;

    // The designed form has changed.
    virtual void Modified() = 0;
    // The instance alone becomes the selection; null selects the root.
    virtual void SelectComponent(TPersistent* instance) = 0;
    // Fills list (cleared first) with the selection, in selection order.
    virtual void GetSelections(TDesignerSelections& list) = 0;
    virtual void SetSelections(const TDesignerSelections& list) = 0;
    // The names of every named component of that class (or a descendant) an
    // editor may link to: the root's own by their names, those of other open
    // modules qualified by their root ("Form2.Table1").
    virtual void GetComponentNames(TClass type, const TGetStrProc& proc) = 0;
    // The reverse of the names above; null when nothing answers to the name.
    virtual TComponent* GetComponent(StringView name) = 0;
    // The name a component is listed under here; empty for none.
    virtual String GetComponentName(TComponent* component) = 0;
    // Whether a property of the designed form may refer to the component:
    // it belongs to the root or to another open module.
    virtual bool IsComponentLinkable(TComponent* component) = 0;
    virtual TComponent* GetRoot() = 0;
    // The designer's name for an event handler; empty when unassigned.
    virtual String GetMethodName(const TMethodBase& method) = 0;
    // Puts the property back to its value in the ancestor form.
    virtual void Revert(TPersistent* instance, const TPropInfo* prop) = 0;
};

// The designer of the form a component belongs to: the one designing the
// component itself or the nearest of its owners (a frame's form); null at
// run time.
IDesigner* FindRootDesigner(const TComponent* component);
