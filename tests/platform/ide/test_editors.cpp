/*
 * Drives property editors and component editors against the form that the IDE fixture opens. A
 * property test asks the registry for an editor over live components, reads or writes through it,
 * then looks at the component itself, so editor text and object state are checked apart. The
 * component editor tests first load a package of label editors and watch them through a log shared
 * by those editors. Expected values such as "Var1" or "Amount" are the form's initial state, so a
 * change to the form text changes these results.
 */
#include <gtest/gtest.h>

#include "IdeFixture.h"
#include "platform/controls/Messages.h"

namespace {

// GetValues hands names to a callback instead of returning a list; they are kept in callback
// order, so callers compare order as well as content.
std::vector<String> Values(TPropertyEditor& editor)
{
    std::vector<String> values;
    editor.GetValues([&](const String& s) { values.push_back(s); });
    return values;
}

// Passes only when SetValue throws EPropertyError with this exact message. ADD_FAILURE records an
// accepted value without ending the test; another exception type escapes to the framework. Whether
// the old value survived is for the caller to check.
void ExpectInvalid(TPropertyEditor& editor, const String& value)
{
    try {
        editor.SetValue(value);
        ADD_FAILURE() << "accepted " << StringToUtf8(value);
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.Message(), u"Invalid Property");
    }
}

class PropertyEditors : public IdeFixture {
protected:
    // The order of instances matters: GetComponent uses the same indexes and GetValue shows the
    // first one.
    std::unique_ptr<TPropertyEditor> Editor(std::vector<TPersistent*> instances, StringView property)
    {
        return Environment.Registry().CreatePropertyEditor(&Designer, instances, property);
    }
};

TEST_F(PropertyEditors, ComponentReferenceListsLinkableNamesAndRefusesOthers)
{
    // The second designer shares Environment with the first, which is how its module's variable
    // becomes linkable from this form.
    TFormDesigner other(Environment);
    other.OpenFromText(OtherFormText);
    auto* label = Find<TIdeLabel>(u"Label1");
    auto editor = Editor({label}, u"Variable");

    EXPECT_TRUE(editor->GetAttributes().Contains(paValueList));
    EXPECT_EQ(editor->GetValue(), u"Var1");
    // Total1 is a variable too; the other module's variable comes qualified.
    EXPECT_EQ(Values(*editor), (std::vector<String>{u"Var1", u"Var2", u"Total1", u"Other1.OtherVar"}));

    // Taken as a baseline, so only edits made from here on count: one accepted value gives
    // modified + 1, and the three refused ones below leave it there.
    int modified = Designer.ModifiedCount();
    // Lower case shows that the lookup ignores case; the editor afterwards gives the component's
    // own spelling, "Var2".
    editor->SetValue(u"var2");
    EXPECT_EQ(label->Variable(), Find<TIdeVar>(u"Var2"));
    EXPECT_EQ(editor->GetValue(), u"Var2");
    EXPECT_EQ(Designer.ModifiedCount(), modified + 1);

    ExpectInvalid(*editor, u"NoSuchVar");
    ExpectInvalid(*editor, u"Level1");  // a component of another class
    ExpectInvalid(*editor, u"Other1.Nothing");
    EXPECT_EQ(label->Variable(), Find<TIdeVar>(u"Var2"));
    EXPECT_EQ(Designer.ModifiedCount(), modified + 1);

    editor->SetValue(u"Other1.OtherVar");
    EXPECT_EQ(editor->GetValue(), u"Other1.OtherVar");
    // Empty text clears the reference instead of being refused as an unknown name.
    editor->SetValue(u"");
    EXPECT_EQ(label->Variable(), nullptr);
    EXPECT_EQ(editor->GetValue(), u"");
}

TEST_F(PropertyEditors, PlainEditorListsEnumerationNamesAndRefusesBadText)
{
    auto* total = Find<TIdeVar>(u"Total1");
    auto kind = Editor({total}, u"Kind");
    EXPECT_EQ(Values(*kind), (std::vector<String>{u"vkPlain", u"vkSum", u"vkCount"}));
    EXPECT_EQ(kind->GetValue(), u"vkSum");
    EXPECT_EQ(kind->GetOrdValue(), vkSum);
    ExpectInvalid(*kind, u"vkNone");
    kind->SetValue(u"vkCount");
    EXPECT_EQ(total->Kind, vkCount);
    // The ordinal route writes the same field as the name route, without going through the list of
    // names.
    kind->SetOrdValue(vkPlain);
    EXPECT_EQ(total->Kind, vkPlain);

    auto width = Editor({total}, u"Width");
    EXPECT_FALSE(width->GetAttributes().Contains(paValueList));
    ExpectInvalid(*width, u"wide");
    width->SetValue(u"12");
    EXPECT_EQ(total->Width, 12);
}

TEST_F(PropertyEditors, SeveralComponentsAreSetTogether)
{
    auto* var1 = Find<TIdeVar>(u"Var1");
    auto* var2 = Find<TIdeVar>(u"Var2");
    auto editor = Editor({var1, var2}, u"Caption");
    ASSERT_EQ(editor->PropCount(), 2);
    EXPECT_EQ(editor->GetComponent(1), var2);
    EXPECT_THROW(editor->GetComponent(2), EListError);
    EXPECT_EQ(editor->GetValue(), u"Amount");  // the first one's
    // A single SetValue writes to both components, although GetValue showed the first one's
    // caption only.
    editor->SetValue(u"Both");
    EXPECT_EQ(var1->Caption, u"Both");
    EXPECT_EQ(var2->Caption, u"Both");
}

TEST_F(PropertyEditors, EventEditorShowsAndSetsHandlerNames)
{
    auto* var1 = Find<TIdeVar>(u"Var1");
    auto editor = Editor({var1}, u"OnGetData");
    EXPECT_EQ(editor->GetValue(), u"VarGetData");
    EXPECT_EQ(Designer.GetMethodName(var1->OnGetData), u"VarGetData");
    // The root has no code under this name, so the event keeps just the name: MethodName answers
    // while HasCode is false.
    editor->SetValue(u"NewHandler");
    EXPECT_EQ(var1->OnGetData.MethodName(), u"NewHandler");
    EXPECT_FALSE(var1->OnGetData.HasCode());
    editor->SetValue(u"VarGetData");  // the root has code for this one
    // Calling the event shows that it was bound to the form's code and not merely named; the
    // form's counter goes to 1.
    var1->OnGetData(var1);
    EXPECT_EQ(static_cast<TIdeForm*>(Root)->GetDataCalls, 1);
    ExpectInvalid(*editor, u"not a name");
    editor->SetValue(u"");
    EXPECT_FALSE(var1->OnGetData.IsAssigned());
}

TEST_F(PropertyEditors, ClassPropertyShowsItsClassAndIsReadOnly)
{
    auto* label = Find<TIdeLabel>(u"Label1");
    auto font = Editor({label}, u"Font");
    EXPECT_EQ(font->GetValue(), u"(TIdeFont)");
    EXPECT_EQ(font->GetAttributes(), (TPropertyAttributes{paMultiSelect, paSubProperties, paReadOnly}));
    EXPECT_EQ(font->GetObjectValue(), label->Font);
    // Setting text on the read-only editor neither throws nor replaces the font.
    font->SetValue(u"(TSomethingElse)");
    EXPECT_EQ(label->Font->Name, u"Arial");

    // A class-property editor over a component reference, as registered for bands.
    Environment.Registry().RegisterPropertyEditor(TIdeLevel::StaticClass(), TIdeLabel::StaticClass(), u"",
                                                  PropertyEditorClass<TIdeReadOnlySubProperty>());
    // The registration above has to come first, since the editor class is chosen when the editor
    // is created.
    auto level = Editor({label}, u"Level");
    EXPECT_EQ(level->ClassName(), u"TIdeReadOnlySubProperty");
    EXPECT_EQ(level->GetValue(), u"(TIdeLevel)");
}

class ComponentEditors : public IdeFixture {
protected:
    void SetUp() override
    {
        IdeFixture::SetUp();
        // The log is shared state reached through a function, so it is reset here; otherwise
        // counts from an earlier test would carry over.
        LabelEditorLog() = {};
        Environment.LoadPackage([](TDesignRegistry& r) {
            r.RegisterComponentEditor(TIdeLabel::StaticClass(), ComponentEditorClass<TIdeLabelEditor>());
            r.RegisterComponentEditor(TIdeTotalLabel::StaticClass(), ComponentEditorClass<TIdeTotalLabelEditor>());
        });
    }
};

TEST_F(ComponentEditors, DoubleClickMakesTheRegisteredEditorAndRunsEdit)
{
    auto* label = Find<TIdeLabel>(u"Label1");
    EXPECT_TRUE(Designer.ComponentDblClick(label));
    EXPECT_EQ(LabelEditorLog().Created, 1);
    EXPECT_EQ(LabelEditorLog().Edits, 1);
    EXPECT_EQ(LabelEditorLog().LastComponent, label);
    EXPECT_EQ(LabelEditorLog().LastDesigner, &Designer);

    // The double-click message reaches the same answer.
    TMessage message{};
    message.Msg = WM_LBUTTONDBLCLK;
    EXPECT_TRUE(Designer.IsDesignMsg(label, message));
    // Created rises with each double click: an editor is made anew for a click and not kept for
    // the next one.
    EXPECT_EQ(LabelEditorLog().Created, 2);
    EXPECT_EQ(LabelEditorLog().Edits, 2);
    message.Msg = WM_LBUTTONDOWN;
    EXPECT_FALSE(Designer.IsDesignMsg(label, message));
    // Reached from the component alone, through its form's designer.
    EXPECT_TRUE(DesignDblClick(label));
    EXPECT_EQ(LabelEditorLog().Edits, 3);
    // A label without an owner has no form, hence no designer to be reached through.
    TIdeLabel loose(nullptr);
    EXPECT_FALSE(DesignDblClick(&loose));

    // No editor registered for variables: nothing happens.
    EXPECT_FALSE(Designer.ComponentDblClick(Find<TIdeVar>(u"Var1")));
    EXPECT_EQ(LabelEditorLog().Created, 3);
}

TEST_F(ComponentEditors, BaseEditRunsTheFirstVerb)
{
    // The label editor is registered for an ancestor of this label's class; Edits staying 0 shows
    // that it was not the one that ran.
    auto* total = Find<TIdeLabel>(u"Label2");
    EXPECT_TRUE(Designer.ComponentDblClick(total));
    EXPECT_EQ(total->Caption, u"Totals edited");
    EXPECT_EQ(LabelEditorLog().Edits, 0);

    auto editor = Environment.Registry().CreateComponentEditor(Find<TIdeLabel>(u"Label1"), &Designer);
    // Asserted because the verb indexes 0 and 1 are used below.
    ASSERT_EQ(editor->GetVerbCount(), 2);
    EXPECT_EQ(editor->GetVerb(0), u"Edit Label");
    EXPECT_EQ(editor->GetVerb(1), u"Clear Caption");
    editor->ExecuteVerb(1);
    EXPECT_EQ(LabelEditorLog().Verbs, (std::vector<int>{1}));
}

}  // namespace
