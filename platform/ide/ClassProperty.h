// The editor of a property that holds an object: shown as "(TClassName)",
// not typed in, unfolded into the object's own properties.
#pragma once

#include "platform/ide/PropertyEditor.h"

class TClassProperty : public TPropertyEditor {
public:
    KIV_CLASS_INFO
    using TPropertyEditor::TPropertyEditor;

    TPropertyAttributes GetAttributes() override;
    String GetValue() override;
    void GetValues(const TGetStrProc& proc) override {}
    // The value is the object itself; text cannot replace it.
    void SetValue(const String& value) override {}
};
