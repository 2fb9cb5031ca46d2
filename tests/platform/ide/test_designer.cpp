/*
 * Exercises the form designer from opening a form to saving it, using the report form of the
 * fixture and a second form derived from ancestor text. The tests drive the designer through
 * selection, deletion, clipboard and revert calls, then check the component tree, the selection
 * and the modified count together, since a failed operation must leave these consistent. Several
 * tests open a second designer in the same environment to see how modules refer to each other. The
 * last test needs no designer and checks the scanner that finds object headers and identifier
 * values in form text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

#include "IdeFixture.h"
#include "platform/classes/Writer.h"
#include "platform/controls/Clipboard.h"
#include "platform/ide/FormText.h"

namespace {

using FormDesigner = IdeFixture;

TEST_F(FormDesigner, OpeningSetsTheDesigningStateAndSelectsTheRoot)
{
    EXPECT_TRUE(Root->IsDesigning());
    for (int i = 0; i < Root->ComponentCount(); ++i)
        EXPECT_TRUE(Root->Components(i)->IsDesigning());
    EXPECT_EQ(Selected(), (std::vector<String>{u"Report1"}));
    EXPECT_EQ(FindRootDesigner(Find<TIdeVar>(u"Var1")), &Designer);
    // Opening a form is no edit, so the count starts at zero.
    EXPECT_EQ(Designer.ModifiedCount(), 0);
    // A handler name is kept for the designer even where no code is bound.
    EXPECT_EQ(Find<TIdeVar>(u"Var1")->OnGetData.MethodName(), u"VarGetData");

    Designer.Close();
    EXPECT_EQ(Designer.Root(), nullptr);
    EXPECT_EQ(Designer.SelectionCount(), 0);
}

TEST_F(FormDesigner, AFormIsDesignedByOneDesignerAndOutlivesNoEnvironment)
{
    TFormDesigner second(Environment);
    // The form already has a designer, and the failed attempt must not take it away from the first
    // one.
    EXPECT_THROW(second.Open(Root), EDesignError);
    EXPECT_EQ(FindRootDesigner(Root), &Designer);

    // Held by pointer so that it can be destroyed before its designer, the reverse of the order in
    // the fixture.
    auto environment = std::make_unique<TDesignEnvironment>();
    TFormDesigner orphan(*environment);
    orphan.OpenFromText(OtherFormText);
    environment.reset();
    // Its form went with the environment; it can no longer open one.
    EXPECT_EQ(orphan.Root(), nullptr);
    EXPECT_EQ(orphan.Environment(), nullptr);
    EXPECT_THROW(orphan.OpenFromText(OtherFormText), EDesignError);
}

TEST_F(FormDesigner, SelectionFollowsTheCallsAndForgetsFreedComponents)
{
    auto* var1 = Find<TIdeVar>(u"Var1");
    auto* var2 = Find<TIdeVar>(u"Var2");
    auto* label = Find<TIdeLabel>(u"Label1");

    Designer.SelectComponent(var2);
    EXPECT_EQ(Selected(), (std::vector<String>{u"Var2"}));
    // The null and the second mention of the label are dropped and the order of first mention is
    // kept, so five entries become three.
    Designer.SetSelections({label, var1, label, nullptr, var2});
    EXPECT_EQ(Selected(), (std::vector<String>{u"Label1", u"Var1", u"Var2"}));
    EXPECT_EQ(Designer.SelectionCount(), 3);

    // Freed directly rather than through DeleteSelection: the selection has to notice by itself,
    // and no modification is counted.
    var1->Free();
    EXPECT_EQ(Selected(), (std::vector<String>{u"Label1", u"Var2"}));
    // Selecting null falls back to the root instead of leaving the selection empty.
    Designer.SelectComponent(nullptr);
    EXPECT_EQ(Selected(), (std::vector<String>{u"Report1"}));
    EXPECT_EQ(Designer.ModifiedCount(), 0);
}

TEST_F(FormDesigner, ModifiedCountsEveryNotice)
{
    int notices = 0;
    Designer.OnModified = [&] { ++notices; };
    Designer.Modified();
    FindRootDesigner(Find<TIdeVar>(u"Var2"))->Modified();
    // The third way to reach the same counter: a value set through a property editor notifies the
    // designer, after the direct call and the call through FindRootDesigner.
    auto editor = Environment.Registry().CreatePropertyEditor(&Designer, {Find<TIdeVar>(u"Var2")}, u"Width");
    editor->SetValue(u"7");
    EXPECT_EQ(Designer.ModifiedCount(), 3);
    EXPECT_EQ(notices, 3);
}

TEST_F(FormDesigner, RefusedDeleteKeepsTheComponent)
{
    // Owned by a root in design state, so it is designing as well, which its refusal depends on.
    auto* stubborn = new TIdeStubborn(Root);
    stubborn->SetName(u"Stubborn1");
    auto* var2 = Find<TIdeVar>(u"Var2");
    // The refusing component comes first, so Var2 goes only if deletion carries on past the
    // failure. The root is selected too but is never deleted.
    Designer.SetSelections({stubborn, var2, Root});

    try {
        Designer.DeleteSelection();
        // Reached only if no exception came out; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "the refusal was swallowed";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), u"This component cannot be deleted");
    }
    // The others went; the refusing one is whole, owned and still selected.
    EXPECT_EQ(Root->FindComponent(u"Var2"), nullptr);
    EXPECT_EQ(Root->FindComponent(u"Stubborn1"), stubborn);
    EXPECT_EQ(Selected(), (std::vector<String>{u"Stubborn1", u"Report1"}));
    // The deletion of Var2 is counted although the call ended in an exception.
    EXPECT_EQ(Designer.ModifiedCount(), 1);

    stubborn->AllowDelete = true;
    Designer.DeleteSelection();
    EXPECT_EQ(Root->FindComponent(u"Stubborn1"), nullptr);
    // With nothing else selected, the root remains as the selection.
    EXPECT_EQ(Selected(), (std::vector<String>{u"Report1"}));
    EXPECT_EQ(Designer.ModifiedCount(), 2);
}

TEST_F(FormDesigner, CopyAndPasteTwoComponentsThroughTheClipboardText)
{
    auto* var1 = Find<TIdeVar>(u"Var1");
    auto* label = Find<TIdeLabel>(u"Label1");
    Designer.SetSelections({var1, label});
    Designer.CopySelection();
    String text = Clipboard()->AsText();
    // Only what differs from a default is written: Kind and Visible of Var1 and the font size of
    // 10 are missing. The components stand at the top level, with no form object around them.
    EXPECT_EQ(text,
              u"object Var1: TIdeVar\n"
              u"  Caption = 'Amount'\n"
              u"  Width = 5\n"
              u"  OnGetData = VarGetData\n"
              u"end\n"
              u"object Label1: TIdeLabel\n"
              u"  Font.Name = 'Arial'\n"
              u"  Variable = Var1\n"
              u"  Level = Level1\n"
              u"end\n");

    int count = Root->ComponentCount();
    std::vector<TComponent*> pasted = Designer.PasteSelection();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(Root->ComponentCount(), count + 2);
    // Taken names give way to the next free ones; Var2 is taken, so Var3.
    EXPECT_EQ(pasted[0]->Name(), u"Var3");
    // Label2 is a TIdeTotalLabel, but names are unique across classes, so Label3 is the first free
    // one.
    EXPECT_EQ(pasted[1]->Name(), u"Label3");
    EXPECT_EQ(Selected(), (std::vector<String>{u"Var3", u"Label3"}));
    // One paste counts as one modification, however many components it brings.
    EXPECT_EQ(Designer.ModifiedCount(), 1);
    auto* var3 = dynamic_cast<TIdeVar*>(pasted[0]);
    auto* label3 = dynamic_cast<TIdeLabel*>(pasted[1]);
    ASSERT_TRUE(var3 && label3);
    EXPECT_EQ(var3->Caption, u"Amount");
    EXPECT_EQ(var3->Width, 5);
    EXPECT_EQ(var3->OnGetData.MethodName(), u"VarGetData");
    EXPECT_TRUE(var3->IsDesigning());
    // References keep the names they were copied with.
    EXPECT_EQ(label3->Variable(), var1);
    EXPECT_EQ(label3->Level(), Find<TIdeLevel>(u"Level1"));

    // Into another form the names are free and the pair refers to itself;
    // the level that form does not have is left empty.
    TFormDesigner other(Environment);
    TComponent* otherRoot = other.OpenFromText(OtherFormText);
    // Reads the same clipboard text again, now through the designer of the other form.
    pasted = other.PasteSelection();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->Name(), u"Var1");
    EXPECT_EQ(pasted[0]->Owner(), otherRoot);
    auto* otherLabel = dynamic_cast<TIdeLabel*>(pasted[1]);
    ASSERT_NE(otherLabel, nullptr);
    EXPECT_EQ(otherLabel->Variable(), pasted[0]);
    EXPECT_EQ(otherLabel->Level(), nullptr);
    EXPECT_EQ(otherLabel->Font->Name, u"Arial");
}

TEST_F(FormDesigner, PasteTakesOnlyNewComponents)
{
    auto* var1 = Find<TIdeVar>(u"Var1");
    int count = Root->ComponentCount();
    struct TCase {
        const char16_t* Text;
        bool Raises;
    };
    // The first four texts must fail as a whole. The second has one "end" too many, followed by a
    // property outside any object; the third names a class that is not registered, and the fourth
    // gives a string to an integer property. Empty text is no error and simply pastes nothing.
    const TCase cases[] = {
        // Properties of the root itself are not components.
        {u"Caption = 'Hacked'\nobject Var9: TIdeVar\nend\n", true},
        {u"object Var9: TIdeVar\nend\nend\nCaption = 'Hacked'\n", true},
        {u"object Var9: TUnknownClass\nend\n", true},
        {u"object Var9: TIdeVar\n  Width = 'wide'\nend\n", true},
        {u"", false},
    };
    for (const TCase& c : cases) {
        Clipboard()->SetAsText(c.Text);
        if (c.Raises)
            EXPECT_THROW(Designer.PasteSelection(), EReadError) << StringToUtf8(c.Text);
        else
            EXPECT_TRUE(Designer.PasteSelection().empty());
        // Checked after failures as well: a Var9 created before the error was met must not stay
        // behind in the form.
        EXPECT_EQ(Root->ComponentCount(), count) << StringToUtf8(c.Text);
        EXPECT_EQ(static_cast<TIdeForm*>(Root)->Caption, u"Sales");
    }

    // "inherited" would reach the existing Var1; a paste always makes new ones.
    Clipboard()->SetAsText(u"inherited Var1: TIdeVar\n  Caption = 'Changed'\nend\n");
    std::vector<TComponent*> pasted = Designer.PasteSelection();
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_NE(pasted[0], var1);
    EXPECT_EQ(var1->Caption, u"Amount");
    // The value in the text goes to the new component, while the check above shows that Var1 kept
    // its own.
    EXPECT_EQ(static_cast<TIdeVar*>(pasted[0])->Caption, u"Changed");
}

TEST_F(FormDesigner, SavedFormReloadsEqual)
{
    auto* label = Find<TIdeLabel>(u"Label1");
    // The apostrophe has to be doubled in form text and the accented letters have to survive the
    // file's encoding, so both are part of the round trip.
    label->Caption = u"It's \u00e9t\u00e9";
    // Differs from the default of 10, otherwise it would not be written and the reload would prove
    // nothing.
    label->Font->Size = 12;
    label->SetTotal(Find<TIdeTotalVar>(u"Total1"));
    char path[] = "/tmp/kiv-ide-form-XXXXXX";
    // mkstemp fills in the X characters in place, hence the writable array, and leaves the new
    // file open. Only the name is needed, so the descriptor is closed at once.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    String fileName = Utf8ToString(path);
    Designer.SaveToFile(fileName);
    String saved = Designer.SaveToText();

    // A separate environment does not contain the fixture's form, so the references must resolve
    // within the reloaded one.
    TDesignEnvironment environment;
    TFormDesigner reloaded(environment);
    TComponent* root = reloaded.OpenFromFile(fileName);
    // Removed before the checks, so a failing ASSERT that leaves the test early does not leave the
    // file behind.
    unlink(path);
    EXPECT_EQ(reloaded.SaveToText(), saved);
    EXPECT_EQ(root->ClassType(), TIdeForm::StaticClass());
    EXPECT_EQ(root->ComponentCount(), Root->ComponentCount());
    auto* copy = dynamic_cast<TIdeLabel*>(root->FindComponent(u"Label1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Caption, label->Caption);
    EXPECT_EQ(copy->Font->Size, 12);
    // Compared with the components of the reloaded form: a pointer into the original form would
    // fail here.
    EXPECT_EQ(copy->Variable(), root->FindComponent(u"Var1"));
    EXPECT_EQ(copy->Total(), root->FindComponent(u"Total1"));
    EXPECT_EQ(static_cast<TIdeVar*>(root->FindComponent(u"Var1"))->OnGetData.MethodName(), u"VarGetData");
}

TEST_F(FormDesigner, BrokenFormFileLeavesNothingOpen)
{
    TFormDesigner designer(Environment);
    // Var1 is well under way when the string meets the integer Width, so a half-built form has to
    // be discarded. The same designer is then used for two more failures, including an unknown
    // root class, which raises a different exception.
    EXPECT_THROW(designer.OpenFromText(u"object Report1: TIdeForm\n  object Var1: TIdeVar\n  Width = 'x'\nend\n"),
                 EReadError);
    EXPECT_EQ(designer.Root(), nullptr);
    EXPECT_THROW(designer.OpenFromText(u"garbage"), EReadError);
    EXPECT_THROW(designer.OpenFromText(u"object X: TNoSuchForm\nend\n"), EClassNotFound);
    // The one entry is the fixture's designer; the one that failed still exists but must not be
    // listed.
    EXPECT_EQ(Environment.Designers().size(), 1u);
}

TEST_F(FormDesigner, ComponentsOfOtherModulesAreNamedQualified)
{
    TFormDesigner other(Environment);
    TComponent* otherRoot = other.OpenFromText(OtherFormText);
    std::vector<String> names;
    // Components of the designer's own form come with their bare name, those of other open modules
    // with the name of their root in front.
    Designer.GetComponentNames(TIdeLevel::StaticClass(), [&](const String& s) { names.push_back(s); });
    EXPECT_EQ(names, (std::vector<String>{u"Level1", u"Other1.OtherLevel"}));

    TComponent* otherLevel = otherRoot->FindComponent(u"OtherLevel");
    // The lookup ignores case in both parts of the qualified name.
    EXPECT_EQ(Designer.GetComponent(u"other1.otherlevel"), otherLevel);
    EXPECT_EQ(Designer.GetComponent(u"Level1"), Root->FindComponent(u"Level1"));
    EXPECT_EQ(Designer.GetComponent(u"Report1"), Root);
    // An unknown module gives null; the lookup does not fall back to the Level1 of this form.
    EXPECT_EQ(Designer.GetComponent(u"Nobody.Level1"), nullptr);
    EXPECT_EQ(Designer.GetComponentName(otherLevel), u"Other1.OtherLevel");
    EXPECT_TRUE(Designer.IsComponentLinkable(otherLevel));
    EXPECT_TRUE(Designer.IsComponentLinkable(Root->FindComponent(u"Level1")));
    // Without an owner it belongs to no module, so no name could express a link to it.
    TIdeLevel loose(nullptr);
    EXPECT_FALSE(Designer.IsComponentLinkable(&loose));
    EXPECT_EQ(Designer.GetRoot(), Root);

    // Closing the other form takes its components out of the candidates at once.
    other.Close();
    names.clear();
    Designer.GetComponentNames(TIdeLevel::StaticClass(), [&](const String& s) { names.push_back(s); });
    EXPECT_EQ(names, (std::vector<String>{u"Level1"}));
}

// --- Visual form inheritance ----------------------------------------------------------

const char16_t* const AncestorText =
    u"object Report1: TIdeForm\n"
    u"  Caption = 'Base'\n"
    u"  object Var1: TIdeVar\n"
    u"    Caption = 'Amount'\n"
    u"    OnGetData = VarGetData\n"
    u"  end\n"
    u"  object Level1: TIdeLevel\n"
    u"  end\n"
    u"  object Band1: TIdeBand\n"
    u"    Level = Level1\n"
    u"  end\n"
    u"end\n";

// Opens a TIdeForm2 on top of the text of its ancestor class TIdeForm. As in the other fixture,
// the environment is declared first so that it outlives the designer.
class InheritedForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterIdeTestClasses();
        // No descendant text is passed, so the form starts with just the ancestor's components.
        Root = Designer.OpenInherited(TIdeForm2::StaticClass(), AncestorText);
    }
    TComponent* Find(StringView name) { return Root->FindComponent(name); }

    TDesignEnvironment Environment;
    TFormDesigner Designer{Environment};
    TComponent* Root = nullptr;
};

TEST_F(InheritedForm, AncestorComponentsAreMarkedAndNeverDeleted)
{
    // Added after opening, so it belongs to the descendant and must not carry the ancestor mark.
    auto* own = new TIdeVar(Root);
    own->SetName(u"Var2");
    EXPECT_TRUE(Find(u"Var1")->ComponentState().Contains(csAncestor));
    EXPECT_TRUE(Find(u"Band1")->ComponentState().Contains(csAncestor));
    EXPECT_FALSE(own->ComponentState().Contains(csAncestor));
    EXPECT_TRUE(own->IsDesigning());

    // The deletable component comes first on purpose: deleting one by one would remove it before
    // meeting Var1. The whole selection has to be checked beforehand, unlike a refusal by the
    // component itself, where the others do go.
    Designer.SetSelections({own, Find(u"Var1")});
    try {
        Designer.DeleteSelection();
        ADD_FAILURE() << "an ancestor component was deleted";
    } catch (const EDesignError& e) {
        EXPECT_EQ(e.Message(),
                  u"Selection contains a component introduced in an ancestor form which cannot be deleted");
    }
    EXPECT_EQ(Find(u"Var2"), own);
    EXPECT_NE(Find(u"Var1"), nullptr);
    EXPECT_EQ(Designer.ModifiedCount(), 0);
}

TEST_F(InheritedForm, SavedDescendantReopensOnItsAncestor)
{
    auto* own = new TIdeVar(Root);
    own->SetName(u"Var2");
    static_cast<TIdeVar*>(Find(u"Var1"))->Caption = u"Changed";
    static_cast<TIdeForm2*>(Root)->Extra = 3;
    String saved = Designer.SaveToText();
    std::vector<TFormObjectHeader> headers = FindObjectHeaders(saved);
    // The root, Var1, Level1, Band1 and Var2. Inherited components get a header even when
    // unchanged, and the form's own component comes last, at index 4.
    ASSERT_EQ(headers.size(), 5u);
    EXPECT_EQ(headers[0].Keyword, u"inherited");
    EXPECT_EQ(headers[0].ClassName, u"TIdeForm2");
    EXPECT_EQ(headers[1].Keyword, u"inherited");
    EXPECT_EQ(headers[4].Keyword, u"object");
    EXPECT_EQ(headers[4].Name, u"Var2");

    TFormDesigner reopened(Environment);
    // The ancestor text is read first and the saved differences are laid over it, which restores
    // the ancestor marks along with the changed values.
    TComponent* root = reopened.OpenInherited(TIdeForm2::StaticClass(), AncestorText, saved);
    EXPECT_EQ(reopened.SaveToText(), saved);
    EXPECT_EQ(static_cast<TIdeVar*>(root->FindComponent(u"Var1"))->Caption, u"Changed");
    EXPECT_EQ(static_cast<TIdeForm2*>(root)->Extra, 3);
    EXPECT_TRUE(root->FindComponent(u"Var1")->ComponentState().Contains(csAncestor));
    EXPECT_FALSE(root->FindComponent(u"Var2")->ComponentState().Contains(csAncestor));

    // TIdeVar does not descend from the class named in the ancestor text, so it cannot inherit
    // from that form.
    EXPECT_THROW(reopened.OpenInherited(TIdeVar::StaticClass(), AncestorText), EDesignError);
}

TEST_F(InheritedForm, RevertTakesTheAncestorsValue)
{
    auto* var1 = static_cast<TIdeVar*>(Find(u"Var1"));
    auto* band = static_cast<TIdeBand*>(Find(u"Band1"));
    var1->Caption = u"Changed";
    var1->OnGetData.Clear();
    band->SetLevel(nullptr);
    static_cast<TIdeForm*>(Root)->Caption = u"Mine";
    // Goes through the whole property list instead of the two changed ones, to show that reverting
    // an unchanged property does no harm; the name in particular must stay Var1.
    for (const TPropInfo* prop : GetPropList(var1->ClassType()))
        Designer.Revert(var1, prop);
    Designer.Revert(band, GetPropInfo(band, u"Level"));
    Designer.Revert(Root, GetPropInfo(Root, u"Caption"));

    EXPECT_EQ(var1->Caption, u"Amount");
    EXPECT_EQ(var1->Name(), u"Var1");
    EXPECT_EQ(var1->OnGetData.MethodName(), u"VarGetData");
    // Calling the event shows that it is bound again to this form: the counter that rises is the
    // one of Root, not of some other instance.
    var1->OnGetData(var1);
    EXPECT_EQ(static_cast<TIdeForm*>(Root)->GetDataCalls, 1);
    // The reference comes back as this form's own level, not the ancestor's.
    EXPECT_EQ(band->Level(), Find(u"Level1"));
    EXPECT_EQ(static_cast<TIdeForm*>(Root)->Caption, u"Base");
    // Taken after the reverts above, so the comparison at the end covers only the one that has
    // nothing to do.
    int modified = Designer.ModifiedCount();

    // A component of the descendant's own has nothing to go back to.
    auto* own = new TIdeVar(Root);
    own->Caption = u"Mine";
    Designer.Revert(own, GetPropInfo(own, u"Caption"));
    EXPECT_EQ(own->Caption, u"Mine");
    EXPECT_EQ(Designer.ModifiedCount(), modified);
}

// --- Finding the headers of form text -------------------------------------------------

TEST(FormText, HeadersAreFoundOutsideValues)
{
    // Each expected entry joins name and class with a colon, so an object without a name appears
    // as ":TX".
    struct TCase {
        const char16_t* Text;
        std::vector<String> Names;  // name:class per header
    };
    // The words "object" and "inherited" count only where a header may begin. As a quoted string,
    // a plain value, a list entry, binary data or a collection item's value they are skipped, and
    // so is a property that happens to be called object. Line breaks do not matter, and an
    // unterminated string ends the scan without losing the header already found.
    const TCase cases[] = {
        {u"object A: TX\n  object B: TY\n  end\nend\n", {u"A:TX", u"B:TY"}},
        {u"inherited A: TX end inline B : TY end", {u"A:TX", u"B:TY"}},
        {u"object TX\nend", {u":TX"}},
        {u"object A: TX\n  Caption = 'object B: TY'\n  Hint = 'it''s object C: TZ'\nend", {u"A:TX"}},
        {u"object A: TX\n  Mode = inherited\n  Next = object\nend", {u"A:TX"}},
        {u"object A: TX\n  Lines.Strings = (\n    object\n    inherited)\n  Data = {6F626A656374}\nend", {u"A:TX"}},
        {u"object A: TX\n  Items = <\n    item\n      Kind = object\n    end>\nend", {u"A:TX"}},
        {u"object = 5\nobject", {}},
        {u"object A: TX\n  Caption = 'unterminated", {u"A:TX"}},
    };
    for (const TCase& c : cases) {
        std::vector<String> names;
        for (const TFormObjectHeader& h : FindObjectHeaders(c.Text)) {
            names.push_back(h.Name + u":" + h.ClassName);
            // The position refers to the original text, so a name can be replaced in place: in
            // "object A: TX" it starts at 7 with length 1. For an unnamed object the length is 0.
            EXPECT_EQ(String(c.Text).substr(h.NameStart, h.NameLength), h.Name);
        }
        EXPECT_EQ(names, c.Names) << StringToUtf8(c.Text);
    }
    // Only identifiers are collected as values, so the quoted 'C = D' and the number 1 must not
    // appear in the result.
    TFormOutline outline = ScanFormText(
        u"object A: TX\n  Next = B\n  Font.Style = fsBold\n  Caption = 'C = D'\n  Owner = Form1.B\n"
        u"  object B: TY\n    Tag = 1\n    Prev = A\n  end\n  Last = B\nend\n");
    std::vector<String> values;
    // The header index ties a value to its enclosing object. Last stands after the "end" of B and
    // therefore belongs to A again.
    for (const TFormIdentValue& v : outline.IdentValues)
        values.push_back(outline.Headers[v.Header].Name + u"." + v.Path + u"=" + v.Value);
    EXPECT_EQ(values, (std::vector<String>{u"A.Next=B", u"A.Font.Style=fsBold", u"A.Owner=Form1.B", u"B.Prev=A",
                                           u"A.Last=B"}));
    // The class comes from the first header, whichever keyword opens it; text without a header is
    // a read error.
    EXPECT_EQ(FormClassName(u"inherited Form2: TForm2\nend"), u"TForm2");
    EXPECT_THROW(FormClassName(u"Caption = 'x'"), EReadError);
}

}  // namespace
