// The editor of a component reference: the referenced component's name, a
// drop-down of every linkable component of the property's class, and typed
// names looked up through the designer.
#pragma once

#include "platform/ide/PropertyEditor.h"

class TComponentProperty : public TPropertyEditor {
public:
    KIV_CLASS_INFO
    using TPropertyEditor::TPropertyEditor;

    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void GetValues(const TGetStrProc& proc) override;
    // Empty clears the reference.
    void SetValue(const String& value) override;
};
