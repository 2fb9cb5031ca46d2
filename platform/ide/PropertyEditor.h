// Property editors: how the object inspector shows and changes one published
// property of the selected components. The base editor handles every kind
// of property plainly; TComponentProperty and TClassProperty refine it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/ClassDef.h"
#include "platform/classes/Sets.h"
#include "platform/ide/DesignIntf.h"

// What an editor refuses a value with: EPropertyError with this text.
inline constexpr StringView SInvalidPropertyValue = u"Invalid Property";

enum TPropertyAttribute {
    paValueList,       // offers a drop-down list (GetValues)
    paSubProperties,   // has properties of its own to unfold
    paDialog,          // Edit opens a dialog
    paMultiSelect,     // shown when several components are selected
    paAutoUpdate,      // SetValue after every keystroke
    paSortList,        // the value list is shown sorted
    paReadOnly,        // the value cannot be typed in
    paRevertable,      // may be reverted to the ancestor's value
    paFullWidthName,
    paVolatileSubProperties,
    paNotNestable
};
using TPropertyAttributes = TSet<TPropertyAttribute>;

class TPropertyEditor : public TObject {
public:
    KIV_CLASS_INFO
    // Edits one property of propCount components; each is given with SetPropEntry.
    TPropertyEditor(IDesigner* designer, int propCount);

    void SetPropEntry(int index, TPersistent* instance, const TPropInfo* propInfo);

    IDesigner* Designer() const { return FDesigner; }
    int PropCount() const { return static_cast<int>(FEntries.size()); }
    // The index-th component being edited; EListError for a bad index.
    TPersistent* GetComponent(int index) const;
    const TPropInfo* GetPropInfo() const;
    String GetName() const;

    virtual TPropertyAttributes GetAttributes();
    // The value of the first component, as text.
    virtual String GetValue();
    // The drop-down list, one call of proc per entry.
    virtual void GetValues(const TGetStrProc& proc);
    // Sets every component's value from text; EPropertyError
    // SInvalidPropertyValue when the property cannot take it.
    virtual void SetValue(const String& value);
    // The ellipsis button of paDialog editors.
    virtual void Edit() {}
    // Every component's property back to the ancestor form's value.
    void Revert();

    // Typed access; the getters read the first component, the setters write
    // all of them and tell the designer.
    int64_t GetOrdValue() const { return GetOrdValueAt(0); }
    int64_t GetOrdValueAt(int index) const;
    void SetOrdValue(int64_t value);
    // Class and component properties: the object itself is the value.
    TObject* GetObjectValue() const { return GetObjectValueAt(0); }
    TObject* GetObjectValueAt(int index) const;
    void SetObjectValue(TObject* value);
    // The framework's editors store a reference through their ordinal
    // setter; here that is the object setter under the same name.
    void SetOrdValue(TObject* value) { SetObjectValue(value); }
    String GetStrValue() const;
    void SetStrValue(const String& value);
    double GetFloatValue() const;
    void SetFloatValue(double value);
    TMethodBase* GetMethodValue() const;

protected:
    void Modified();
    // The text a component reference is shown with.
    String ComponentText(TObject* value) const;
    // The component a typed name stands for, checked against the property's
    // class; EPropertyError SInvalidPropertyValue when there is none.
    TComponent* ComponentFromText(const String& value) const;
    [[noreturn]] static void InvalidValue();

private:
    struct TEntry {
        TPersistent* Instance = nullptr;
        const TPropInfo* Info = nullptr;
    };
    const TEntry& Entry(int index) const;

    IDesigner* FDesigner;
    std::vector<TEntry> FEntries;
};

// A property editor class as a registration names it.
struct TPropertyEditorClass {
    using TFactory = std::function<std::unique_ptr<TPropertyEditor>(IDesigner* designer, int propCount)>;
    TClass Class = nullptr;
    TFactory Create;
};

template <typename TEditor>
TPropertyEditorClass PropertyEditorClass()
{
    return {TEditor::StaticClass(), [](IDesigner* designer, int propCount) {
                return std::unique_ptr<TPropertyEditor>(std::make_unique<TEditor>(designer, propCount));
            }};
}
