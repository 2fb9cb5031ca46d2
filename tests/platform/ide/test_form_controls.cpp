/*
 * Checks that nested controls survive a trip through the clipboard as text. The fixture builds a
 * form, a panel on it and a label on the panel, then opens the form in a designer. The test copies
 * the selection, reads the clipboard text and pastes it back into the same form.
 */
#include <gtest/gtest.h>

#include "platform/controls/Clipboard.h"
#include "platform/controls/ControlClasses.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/ide/FormDesigner.h"

namespace {

// A real form with a panel holding a label: children are copied inside
// their parent and pasted back under a new parent.
class FormWithControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterControlClasses();
        Form = new TForm(nullptr);
        Form->SetName(u"Form1");
        // The form owns both controls, while SetParent nests them separately. Freeing the form
        // therefore releases both, and FindComponent on the form finds the label although the
        // panel is its parent.
        Panel = new TPanel(Form);
        Panel->SetName(u"Panel1");
        Panel->SetParent(Form);
        Label = new TLabel(Form);
        Label->SetName(u"Label1");
        Label->SetParent(Panel);
        Label->SetCaption(u"Total:");
        Designer.Open(Form);
    }
    void TearDown() override
    {
        // The designer is a member and outlives this method, so it lets go of the form before the
        // form is freed.
        Designer.Close();
        Form->Free();
    }

    TDesignEnvironment Environment;
    TFormDesigner Designer{Environment};
    TForm* Form = nullptr;
    TPanel* Panel = nullptr;
    TLabel* Label = nullptr;
};

TEST_F(FormWithControls, ParentAndChildAreCopiedOnceAndPastedTogether)
{
    EXPECT_TRUE(Label->IsDesigning());
    // The child is listed before its parent, yet the text must start with the panel.
    Designer.SetSelections({Label, Panel});
    Designer.CopySelection();
    String text = Clipboard()->AsText();
    EXPECT_EQ(text.find(u"object Panel1: TPanel"), 0u);
    size_t first = text.find(u"object Label1: TLabel");
    ASSERT_NE(first, String::npos);
    EXPECT_EQ(text.find(u"object Label1: TLabel", first + 1), String::npos);

    std::vector<TComponent*> pasted = Designer.PasteSelection();
    // Only the panel is returned; the label comes along inside it. Both names are taken, so Panel1
    // becomes Panel2 and Label1 becomes Label2.
    ASSERT_EQ(pasted.size(), 1u);
    auto* panel2 = dynamic_cast<TPanel*>(pasted[0]);
    ASSERT_NE(panel2, nullptr);
    EXPECT_EQ(panel2->Name(), u"Panel2");
    EXPECT_EQ(panel2->Parent(), Form);
    auto* label2 = dynamic_cast<TLabel*>(Form->FindComponent(u"Label2"));
    ASSERT_NE(label2, nullptr);
    EXPECT_EQ(label2->Parent(), panel2);
    EXPECT_EQ(label2->Caption(), u"Total:");
    EXPECT_EQ(Designer.SelectionCount(), 1);
}

}  // namespace
