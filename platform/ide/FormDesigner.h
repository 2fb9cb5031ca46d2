// The form designer: designs one root (a form) at a time. It sets the
// designing state, keeps the selection and the modified count, answers a
// double-click with the component's editor, deletes, copies and pastes
// components as form text, saves and loads the form, and opens a form on top
// of its ancestor (visual form inheritance).
#pragma once

#include <exception>
#include <functional>
#include <vector>

#include "platform/controls/Messages.h"
#include "platform/ide/DesignEnvironment.h"
#include "platform/ide/DesignIntf.h"

class TDesignerNotifier;

// The refusal to delete what an ancestor form introduced.
inline constexpr StringView SCantDeleteAncestor =
    u"Selection contains a component introduced in an ancestor form which cannot be deleted";

class TFormDesigner : public IDesigner {
public:
    explicit TFormDesigner(TDesignEnvironment& environment);
    ~TFormDesigner() override;
    TFormDesigner(const TFormDesigner&) = delete;
    TFormDesigner& operator=(const TFormDesigner&) = delete;

    // --- Opening and closing -------------------------------------------------
    // Designs root as it stands; the caller keeps it. Any open form is closed
    // first; a root another designer has open is refused (EDesignError).
    void Open(TComponent* root);
    // Makes a root of the form's class, sets the designing state before the
    // form is read (handler names are kept without code) and designs it; the
    // designer owns it. A failed read leaves nothing behind.
    TComponent* OpenFromText(StringView formText);
    TComponent* OpenFromFile(const String& fileName);
    // Visual form inheritance: a root of rootClass made from the ancestor's
    // form, whose components are marked as the ancestor's (csAncestor), then
    // the descendant's own form text (may be empty) read on top.
    TComponent* OpenInherited(TClass rootClass, StringView ancestorText, StringView formText = {});
    // Ends designing; a root the designer made is freed.
    void Close();
    TComponent* Root() const { return FRoot; }
    bool IsInherited() const { return !FAncestorText.empty(); }

    // --- Saving ---------------------------------------------------------------
    // The form text; an inherited form's root and ancestor components are
    // written as "inherited".
    String SaveToText();
    // UTF-8 without a byte-order mark.
    void SaveToFile(const String& fileName);

    // --- What the user does ---------------------------------------------------
    // The answer to a double-click: the component's registered editor is made
    // and runs Edit. False when no editor is registered for it.
    bool ComponentDblClick(TComponent* component);
    // A message meant for a designed control; true when the designer took it.
    bool IsDesignMsg(TComponent* sender, TMessage& message);
    // Deletes the selected components through the free protocol. Nothing is
    // deleted when one of them came from an ancestor form (EDesignError
    // SCantDeleteAncestor); a component that refuses stays, selected, and its
    // refusal is raised once the others are gone. The root and components of
    // other forms are never deleted here.
    void DeleteSelection();
    // The selected components as form text on the clipboard.
    void CopySelection();
    // Components from the clipboard's form text, renamed where their names
    // are taken; they become the selection. Answers the new top-level
    // components. Clipboard text that is not components raises EReadError and
    // adds nothing.
    std::vector<TComponent*> PasteSelection();

    int ModifiedCount() const { return FModifiedCount; }
    // Told after every Modified.
    std::function<void()> OnModified;
    int SelectionCount() const { return FSelection.Count(); }
    // Null once the environment has been destroyed.
    TDesignEnvironment* Environment() const { return FEnvironment; }

    // --- IDesigner --------------------------------------------------------------
    void Modified() override;
    void SelectComponent(TPersistent* instance) override;
    void GetSelections(TDesignerSelections& list) override;
    void SetSelections(const TDesignerSelections& list) override;
    void GetComponentNames(TClass type, const TGetStrProc& proc) override;
    TComponent* GetComponent(StringView name) override;
    String GetComponentName(TComponent* component) override;
    bool IsComponentLinkable(TComponent* component) override;
    TComponent* GetRoot() override { return FRoot; }
    String GetMethodName(const TMethodBase& method) override;
    void Revert(TPersistent* instance, const TPropInfo* prop) override;

private:
    friend class TDesignerNotifier;
    friend class TDesignEnvironment;
    void ComponentRemoved(TComponent* component);
    void EnvironmentGone();
    void CheckCanOpen(const TComponent* root) const;
    void Watch(TPersistent* item);
    void StartDesigning(TComponent* root, bool ownsRoot);
    TComponent* MakeRoot(TClass cls);
    TComponent* AncestorRoot();
    TComponent* AncestorCounterpart(TComponent* component);
    void CopyProperty(TObject* target, TObject* source, const TPropInfo& prop);
    String UniqueName(const String& name, const std::vector<String>& taken) const;

    TDesignEnvironment* FEnvironment;
    TDesignerNotifier* FNotifier;
    TComponent* FRoot = nullptr;
    bool FOwnsRoot = false;
    String FAncestorText;
    TComponent* FAncestorRoot = nullptr;
    TDesignerSelections FSelection;
    std::vector<TComponent*> FDeleting;
    int FModifiedCount = 0;
};

// A double-click on a designed component, for code that reaches the form
// designer without a window message: the designer of the component's form
// answers it as ComponentDblClick. False at run time or without an editor.
bool DesignDblClick(TComponent* component);
