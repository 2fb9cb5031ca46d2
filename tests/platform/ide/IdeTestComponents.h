// Small component classes for the design-time tests: a root form and its
// descendant, report-like variables, levels, labels and bands with
// references between them, a data-set pair for type lookups, a component
// that refuses to be deleted, and the editors registered for them.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/ide/ClassProperty.h"
#include "platform/ide/ComponentEditor.h"
#include "platform/ide/ComponentProperty.h"

enum TIdeVarKind { vkPlain, vkSum, vkCount };
const TEnumInfo& IdeVarKindNames();

class TIdeForm : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TIdeForm(TComponent* owner);
    String Caption;
    int GetDataCalls = 0;
    void VarGetData(TObject* sender) { ++GetDataCalls; }
};

class TIdeForm2 : public TIdeForm {
public:
    KIV_CLASS_INFO
    using TIdeForm::TIdeForm;
    int Extra = 0;
};

class TIdeVar : public TComponent {
public:
    KIV_CLASS_INFO
    using TComponent::TComponent;
    String Caption;
    int Width = 0;
    TIdeVarKind Kind = vkPlain;
    bool Visible = true;
    TNotifyEvent OnGetData;
};

class TIdeTotalVar : public TIdeVar {
public:
    KIV_CLASS_INFO
    using TIdeVar::TIdeVar;
};

class TIdeLevel : public TComponent {
public:
    KIV_CLASS_INFO
    using TComponent::TComponent;
};

class TIdeDataSet : public TComponent {
public:
    KIV_CLASS_INFO
    using TComponent::TComponent;
};

class TIdeQuery : public TIdeDataSet {
public:
    KIV_CLASS_INFO
    using TIdeDataSet::TIdeDataSet;
};

class TIdeFont : public TPersistent {
public:
    KIV_CLASS_INFO
    String Name = u"Arial";
    int Size = 10;
    void Assign(TPersistent* source) override;
};

// Holds references of every kind the lookup rule tells apart.
class TIdeLabel : public TComponent {
public:
    KIV_CLASS_INFO
    explicit TIdeLabel(TComponent* owner);
    ~TIdeLabel() override;

    String Caption;
    TIdeFont* Font;
    TIdeFont* GetFont() const { return Font; }

    TIdeVar* Variable() const { return FRefs[0] ? static_cast<TIdeVar*>(FRefs[0]) : nullptr; }
    void SetVariable(TIdeVar* value) { SetRef(0, value); }
    TIdeVar* Variable2() const { return FRefs[1] ? static_cast<TIdeVar*>(FRefs[1]) : nullptr; }
    void SetVariable2(TIdeVar* value) { SetRef(1, value); }
    TIdeTotalVar* Total() const { return FRefs[2] ? static_cast<TIdeTotalVar*>(FRefs[2]) : nullptr; }
    void SetTotal(TIdeTotalVar* value) { SetRef(2, value); }
    TIdeLevel* Level() const { return FRefs[3] ? static_cast<TIdeLevel*>(FRefs[3]) : nullptr; }
    void SetLevel(TIdeLevel* value) { SetRef(3, value); }
    TIdeQuery* Query() const { return FRefs[4] ? static_cast<TIdeQuery*>(FRefs[4]) : nullptr; }
    void SetQuery(TIdeQuery* value) { SetRef(4, value); }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void SetRef(int index, TComponent* value);
    TComponent* FRefs[5] = {};
};

class TIdeTotalLabel : public TIdeLabel {
public:
    KIV_CLASS_INFO
    using TIdeLabel::TIdeLabel;
};

class TIdeBand : public TComponent {
public:
    KIV_CLASS_INFO
    using TComponent::TComponent;
    ~TIdeBand() override;
    TIdeLevel* Level() const { return FLevel; }
    void SetLevel(TIdeLevel* value);
    TIdeVar* Variable() const { return FVariable; }
    void SetVariable(TIdeVar* value);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TIdeLevel* FLevel = nullptr;
    TIdeVar* FVariable = nullptr;
};

// Refuses to be freed while designing unless told otherwise.
class TIdeStubborn : public TComponent {
public:
    KIV_CLASS_INFO
    using TComponent::TComponent;
    bool AllowDelete = false;
    void BeforeDestruction() override;
};

// Registers every test class for form streaming.
void RegisterIdeTestClasses();

// --- Editors ------------------------------------------------------------------------

// What the label editor saw, for the tests to look at.
struct TLabelEditorLog {
    int Created = 0;
    int Edits = 0;
    std::vector<int> Verbs;
    TComponent* LastComponent = nullptr;
    IDesigner* LastDesigner = nullptr;
};
TLabelEditorLog& LabelEditorLog();

class TIdeLabelEditor : public TComponentEditor {
public:
    KIV_CLASS_INFO
    TIdeLabelEditor(TComponent* component, IDesigner* designer);
    void Edit() override;
    void ExecuteVerb(int index) override;
    String GetVerb(int index) override;
    int GetVerbCount() override { return 2; }
};

// Uses the base Edit, which runs the first verb.
class TIdeTotalLabelEditor : public TComponentEditor {
public:
    KIV_CLASS_INFO
    using TComponentEditor::TComponentEditor;
    void ExecuteVerb(int index) override;
    String GetVerb(int index) override { return index == 0 ? u"Totals" : String(); }
    int GetVerbCount() override { return 1; }
};

// Property editors that differ only in their class, for the lookup table.
template <int N>
class TIdeNumberedProperty : public TComponentProperty {
public:
    KIV_CLASS_INFO
    using TComponentProperty::TComponentProperty;
};

template <int N>
TClass TIdeNumberedProperty<N>::StaticClass()
{
    static const String name = u"TIdeProperty" + IntToStr(N);
    return DefineClass<TIdeNumberedProperty<N>, TComponentProperty>(name);
}

// A read-only sub-property editor: exactly two attributes.
class TIdeReadOnlySubProperty : public TClassProperty {
public:
    KIV_CLASS_INFO
    using TClassProperty::TClassProperty;
    TPropertyAttributes GetAttributes() override { return {paSubProperties, paReadOnly}; }
};
