/*
 * Holds one form open for editing: it loads the form, tracks the selection, saves it as text, and
 * deletes, copies, pastes and reverts its parts. The opening methods close the previous form,
 * obtain a root and end in StartDesigning, which enters the designer in a shared list and in the
 * environment; Close takes it out again. A notifier component reports watched components that are
 * being removed, so that the selection, the list of pending deletions and the root pointers can
 * drop them. Copy and paste travel as form text on the clipboard, and pasted text is edited for
 * name clashes before it is read into the root.
 */
#include "platform/ide/FormDesigner.h"

#include <algorithm>
#include <set>

#include "platform/classes/FormParser.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/controls/Clipboard.h"
#include "platform/ide/FormText.h"
#include "platform/rtl/StringList.h"

// Tells its designer when a watched component goes, while it is still whole.
class TDesignerNotifier : public TComponent {
public:
    explicit TDesignerNotifier(TFormDesigner* designer) : TComponent(nullptr), FDesigner(designer) {}

    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        // Only removals are passed on; the base class has handled the notification by then.
        if (operation == opRemove && FDesigner)
            FDesigner->ComponentRemoved(component);
    }

private:
    TFormDesigner* FDesigner;
};

namespace {

// Lists only designers that have a root: StartDesigning adds them, Close and ComponentRemoved take
// them out. The list is built on first use, so it does not depend on the order of static
// initialisation.
std::vector<TFormDesigner*>& OpenDesigners()
{
    static std::vector<TFormDesigner*> designers;
    return designers;
}

// Writes components of a root one by one, with references named as the
// root names them, as copying a selection needs.
class TSelectionWriter : public TWriter {
public:
    explicit TSelectionWriter(TComponent* root)
    {
        FRoot = root;
        FLookupRoot = root;
    }
};

// Follows parents, not owners, and does not count the component itself. The limit of 1000 steps
// ends the walk even if parents form a loop.
bool IsParentedBy(TComponent* component, const std::set<TComponent*>& candidates)
{
    int depth = 0;
    for (TComponent* parent = component->GetParentComponent(); parent && depth < 1000;
         parent = parent->GetParentComponent(), ++depth)
        if (candidates.count(parent))
            return true;
    return false;
}

// Ownership at any depth counts, but a root does not belong to itself.
bool BelongsTo(const TComponent* component, const TComponent* root)
{
    for (const TComponent* owner = component->Owner(); owner; owner = owner->Owner())
        if (owner == root)
            return true;
    return false;
}

// Whether the dotted property path of an object of that class ends in a
// component reference.
bool IsComponentReference(const String& className, const String& path)
{
    // Each turn resolves one part of the path. For 'Options.Source' the first turn looks up the 7
    // characters from 0 and needs a nested object; the second starts at 8 and answers by the kind
    // of Source. An unknown class or part gives false, so pasting leaves such a value as it is.
    TClass cls = GetClass(className);
    size_t from = 0;
    while (cls) {
        size_t dot = path.find(u'.', from);
        size_t length = dot == String::npos ? String::npos : dot - from;
        const TPropInfo* info = cls->FindProperty(StringView(path).substr(from, length));
        if (!info)
            return false;
        if (dot == String::npos)
            return info->Kind == tkComponent;
        if (info->Kind != tkClass)
            return false;
        cls = info->PropClass();
        from = dot + 1;
    }
    return false;
}

// 'Label12' gives 'Label'. A name made of digits alone gives an empty string, for which UniqueName
// puts in a base of its own.
String StripTrailingDigits(const String& name)
{
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= u'0' && name[end - 1] <= u'9')
        --end;
    return name.substr(0, end);
}

}  // namespace

// The component itself is tried first and then its owners outwards, so the nearest designed root
// wins when one lies within another. A null component gives null.
IDesigner* FindRootDesigner(const TComponent* component)
{
    for (const TComponent* c = component; c; c = c->Owner())
        for (TFormDesigner* designer : OpenDesigners())
            if (designer->Root() == c)
                return designer;
    return nullptr;
}

TFormDesigner::TFormDesigner(TDesignEnvironment& environment)
    : FEnvironment(&environment), FNotifier(new TDesignerNotifier(this))
{
    // Membership lasts as long as the designer does, whereas AddDesigner and RemoveDesigner follow
    // the open form.
    FEnvironment->FMembers.push_back(this);
}

TFormDesigner::~TFormDesigner()
{
    // Close still uses both the notifier and the environment, so it has to run before either is
    // let go.
    Close();
    if (FEnvironment)
        std::erase(FEnvironment->FMembers, this);
    ForceFreeComponent(FNotifier);
}

void TFormDesigner::EnvironmentGone()
{
    // Must come before the pointer is cleared, because Close still takes the designer off the
    // environment's list. Afterwards the null pointer makes CheckCanOpen refuse further forms.
    Close();
    FEnvironment = nullptr;
}

// --- Opening and closing -----------------------------------------------------------

void TFormDesigner::StartDesigning(TComponent* root, bool ownsRoot)
{
    FRoot = root;
    // Decides whether Close frees the root: true for roots made here from text, false for one
    // handed to Open.
    FOwnsRoot = ownsRoot;
    FRoot->SetDesigning(true);
    // Lets ComponentRemoved forget a root that is freed elsewhere, which can happen above all to a
    // root this designer does not own.
    FRoot->FreeNotification(FNotifier);
    OpenDesigners().push_back(this);
    FEnvironment->AddDesigner(this);
    FSelection.Clear();
    SelectComponent(FRoot);
}

void TFormDesigner::CheckCanOpen(const TComponent* root) const
{
    if (!FEnvironment)
        throw EDesignError(u"The design environment has been closed");
    // Callers about to create a new root pass null and skip this test, since no designer can hold
    // that root yet.
    for (TFormDesigner* designer : OpenDesigners())
        if (root && designer->Root() == root)
            throw EDesignError(u"The form " + root->Name() + u" is already being designed");
}

void TFormDesigner::Open(TComponent* root)
{
    // Closing comes first, so a refused call leaves no form open. It also lets a designer take up
    // again a root it had opened this way, as the root is no longer listed when CheckCanOpen
    // looks.
    Close();
    if (!root)
        throw EDesignError(u"Nothing to design");
    CheckCanOpen(root);
    StartDesigning(root, false);
}

TComponent* TFormDesigner::MakeRoot(TClass cls)
{
    if (!cls->CanCreateComponent())
        throw EDesignError(u"Class " + cls->ClassName() + u" is not a component class");
    // The root gets no owner, so it is the caller's to free until StartDesigning takes it over.
    TComponent* root = cls->CreateComponent(nullptr);
    // Design mode is switched on before any form text is read into the root.
    root->SetDesigning(true);
    return root;
}

TComponent* TFormDesigner::OpenFromText(StringView formText)
{
    Close();
    CheckCanOpen(nullptr);
    TComponent* root = MakeRoot(FindClass(FormClassName(formText)));
    try {
        ReadComponentFromText(formText, root);
    } catch (...) {
        // Neither an owner nor the designer holds the root yet, so it would be lost if reading
        // failed.
        ForceFreeComponent(root);
        throw;
    }
    StartDesigning(root, true);
    return root;
}

TComponent* TFormDesigner::OpenFromFile(const String& fileName)
{
    // The current form is closed only in OpenFromText, so a file that cannot be read leaves it
    // open.
    std::vector<uint8_t> bytes;
    {
        TFileStream stream(fileName, fmOpenRead);
        int64_t size = stream.Remaining();
        // Tested before the read, so an oversized file is never loaded into memory. The limit in
        // bytes is twice MaxTextLength, leaving room for two bytes per character.
        if (size > static_cast<int64_t>(TFormParser::MaxTextLength) * 2)
            throw EReadError("Form text too large");
        bytes = stream.ReadBytes(size);
    }
    return OpenFromText(FormBytesToText(bytes));
}

TComponent* TFormDesigner::OpenInherited(TClass rootClass, StringView ancestorText, StringView formText)
{
    Close();
    CheckCanOpen(nullptr);
    if (!rootClass)
        throw EDesignError(u"Nothing to design");
    TClass ancestorClass = FindClass(FormClassName(ancestorText));
    // The ancestor text is read into an object of rootClass, so its class must be rootClass itself
    // or one above it.
    if (!rootClass->InheritsFrom(ancestorClass))
        throw EDesignError(rootClass->ClassName() + u" does not inherit from " + ancestorClass->ClassName());
    TComponent* root = MakeRoot(rootClass);
    try {
        ReadComponentFromText(ancestorText, root);
        // Stands between the two reads on purpose: components from the ancestor text get the mark,
        // those added by the form's own text do not. DeleteSelection and AncestorCounterpart tell
        // them apart by it.
        for (int i = 0; i < root->ComponentCount(); ++i)
            root->Components(i)->SetAncestor(true);
        // An empty form text is accepted and gives a descendant with no changes of its own.
        if (!formText.empty())
            ReadComponentFromText(formText, root);
    } catch (...) {
        ForceFreeComponent(root);
        throw;
    }
    // Kept so that AncestorRoot can later build an unchanged copy of the ancestor to revert to.
    FAncestorText = String(ancestorText);
    StartDesigning(root, true);
    return root;
}

void TFormDesigner::Close()
{
    // Components of a root that is not owned live on after closing, so the notifier lets go of the
    // selected ones.
    for (int i = 0; i < FSelection.Count(); ++i)
        if (auto* component = dynamic_cast<TComponent*>(FSelection.Items(i)))
            component->RemoveFreeNotification(FNotifier);
    FSelection.Clear();
    std::erase(OpenDesigners(), this);
    if (FEnvironment)
        FEnvironment->RemoveDesigner(this);
    if (FAncestorRoot) {
        // The field is cleared before the object is freed, so the removal notice that follows
        // finds nothing left to reset.
        TComponent* ancestor = FAncestorRoot;
        FAncestorRoot = nullptr;
        ForceFreeComponent(ancestor);
    }
    FAncestorText.clear();
    // The root is moved to locals and the fields are cleared first, so the designer already counts
    // as closed while the root is being destroyed.
    TComponent* root = FRoot;
    bool owned = FOwnsRoot;
    FRoot = nullptr;
    FOwnsRoot = false;
    if (root) {
        root->RemoveFreeNotification(FNotifier);
        if (owned)
            ForceFreeComponent(root);
    }
}

void TFormDesigner::ComponentRemoved(TComponent* component)
{
    FSelection.Remove(component);
    // Entries are blanked, not erased, because DeleteSelection walks this list by index while
    // components disappear.
    std::replace(FDeleting.begin(), FDeleting.end(), component, static_cast<TComponent*>(nullptr));
    if (component == FAncestorRoot)
        FAncestorRoot = nullptr;
    // The root is already being destroyed by someone else, so the designer leaves both lists
    // without freeing it.
    if (component == FRoot) {
        FRoot = nullptr;
        FOwnsRoot = false;
        FSelection.Clear();
        std::erase(OpenDesigners(), this);
        if (FEnvironment)
            FEnvironment->RemoveDesigner(this);
    }
}

void TFormDesigner::Watch(TPersistent* item)
{
    // Selected items that are not components, such as nested objects, cannot be watched and are
    // passed over.
    if (auto* component = dynamic_cast<TComponent*>(item))
        component->FreeNotification(FNotifier);
}

// --- Saving -------------------------------------------------------------------------

String TFormDesigner::SaveToText()
{
    if (!FRoot)
        throw EDesignError(u"No form is open");
    String text = WriteComponentToText(FRoot);
    // Only the first header, the root's, is changed: 'object Form2: TForm2' becomes 'inherited
    // Form2: TForm2'. The headers of its components stay as they were written.
    if (IsInherited()) {
        std::vector<TFormObjectHeader> headers = FindObjectHeaders(text);
        if (!headers.empty() && SameText(headers.front().Keyword, u"object"))
            text.replace(headers.front().KeywordStart, headers.front().KeywordLength, u"inherited");
    }
    return text;
}

void TFormDesigner::SaveToFile(const String& fileName)
{
    // The whole text is ready before the file is created, so a form that fails to be written as
    // text does not cost an existing file its content.
    std::string utf8 = StringToUtf8(SaveToText());
    TFileStream stream(fileName, fmCreate);
    stream.WriteBuffer(utf8.data(), static_cast<int64_t>(utf8.size()));
}

// --- What the user does -------------------------------------------------------------

bool TFormDesigner::ComponentDblClick(TComponent* component)
{
    if (!component || !FRoot || !FEnvironment)
        return false;
    std::unique_ptr<TComponentEditor> editor = FEnvironment->Registry().CreateComponentEditor(component, this);
    if (!editor)
        return false;
    // The component editor lives only for this call and is destroyed on return.
    editor->Edit();
    return true;
}

bool DesignDblClick(TComponent* component)
{
    // Searches the way FindRootDesigner does, but passes on the component that was clicked, not
    // the root at which the search ended.
    for (const TComponent* c = component; c; c = c->Owner())
        for (TFormDesigner* designer : OpenDesigners())
            if (designer->Root() == c)
                return designer->ComponentDblClick(component);
    return false;
}

bool TFormDesigner::IsDesignMsg(TComponent* sender, TMessage& message)
{
    // The result is true even when no component editor was found: a double click at design time
    // counts as handled either way.
    if (message.Msg == WM_LBUTTONDBLCLK && sender && sender->IsDesigning()) {
        ComponentDblClick(sender);
        return true;
    }
    return false;
}

void TFormDesigner::DeleteSelection()
{
    // Gathered before anything is freed, because each removal also shortens FSelection through
    // ComponentRemoved.
    std::vector<TComponent*> targets;
    for (int i = 0; i < FSelection.Count(); ++i) {
        auto* component = dynamic_cast<TComponent*>(FSelection.Items(i));
        if (!component || component == FRoot || !BelongsTo(component, FRoot))
            continue;
        // Thrown while nothing has been freed yet, so a single inherited component in the
        // selection stops the whole deletion.
        if (component->ComponentState().Contains(csAncestor))
            throw EDesignError(String(SCantDeleteAncestor));
        targets.push_back(component);
    }
    if (targets.empty())
        return;
    // Every target has to be watched, or one freed along with another would stay in FDeleting as a
    // dangling pointer.
    for (TComponent* component : targets)
        component->FreeNotification(FNotifier);
    // A member and not a local, so that ComponentRemoved can reach it. If freeing a panel takes
    // its selected button along, the button's entry turns null and the loop skips it.
    FDeleting = targets;
    std::exception_ptr refusal;
    bool deleted = false;
    for (size_t i = 0; i < FDeleting.size(); ++i) {
        // Freeing one component may already have taken another with it.
        TComponent* component = FDeleting[i];
        if (!component)
            continue;
        // A component that refuses to go does not stop the others. The first exception is kept and
        // thrown again once the list is cleared and Modified has reported what was deleted.
        try {
            component->Free();
            deleted = true;
        } catch (...) {
            if (!refusal)
                refusal = std::current_exception();
        }
    }
    FDeleting.clear();
    if (deleted)
        Modified();
    if (refusal)
        std::rethrow_exception(refusal);
}

void TFormDesigner::CopySelection()
{
    if (!FRoot)
        return;
    std::vector<TComponent*> components;
    std::set<TComponent*> selected;
    for (int i = 0; i < FSelection.Count(); ++i) {
        auto* component = dynamic_cast<TComponent*>(FSelection.Items(i));
        // The root is left out, since the copied text is meant to hold components that can be
        // pasted into a form.
        if (component && component != FRoot) {
            components.push_back(component);
            selected.insert(component);
        }
    }
    TSelectionWriter writer(FRoot);
    for (TComponent* component : components) {
        // A selected parent writes its children itself.
        if (!IsParentedBy(component, selected))
            writer.WriteComponent(component);
    }
    // With nothing to copy, the clipboard keeps what it had.
    if (!components.empty())
        Clipboard()->SetAsText(writer.Text());
}

String TFormDesigner::UniqueName(const String& name, const std::vector<String>& taken) const
{
    auto isFree = [&](const String& candidate) {
        // FindComponent covers what the root owns, so the root's own name needs a separate test.
        if (FRoot->FindComponent(candidate) || SameText(candidate, FRoot->Name()))
            return false;
        return std::none_of(taken.begin(), taken.end(), [&](const String& t) { return SameText(t, candidate); });
    };
    // Numbering starts over at 1: for 'Label7' with Label1 and Label2 in use the result is Label3,
    // not Label8.
    String base = StripTrailingDigits(name);
    if (base.empty())
        base = u"Component";
    // One of these is free: there are not that many names in use.
    size_t limit = static_cast<size_t>(FRoot->ComponentCount()) + taken.size() + 2;
    // With 3 components and 1 taken name the limit is 6, while at most 5 names, the root's
    // included, can be in use.
    for (size_t n = 1; n <= limit; ++n) {
        String candidate = base + IntToStr(static_cast<int64_t>(n));
        if (isFree(candidate))
            return candidate;
    }
    return base + IntToStr(static_cast<int64_t>(limit + 1));
}

std::vector<TComponent*> TFormDesigner::PasteSelection()
{
    if (!FRoot || !Clipboard()->HasFormat(CF_UNICODETEXT))
        return {};
    String text = Clipboard()->AsText();
    // Positions in the outline refer to the text as it is now, so the text must not change until
    // all edits have been collected.
    TFormOutline outline = ScanFormText(text);
    if (outline.Headers.empty())
        return {};
    // Only components: the first thing must be a header, or the text would
    // set properties of the root itself.
    FormClassName(text);

    // One replacement, placed by its position in the unedited text; an empty Text removes the
    // span.
    struct TEdit {
        size_t Start;
        size_t Length;
        String Text;
    };
    std::vector<TEdit> edits;
    std::vector<String> taken;
    for (TFormObjectHeader& header : outline.Headers) {
        // Every pasted component is new: "inherited" would reach an existing one.
        if (!SameText(header.Keyword, u"object"))
            edits.push_back(TEdit{header.KeywordStart, header.KeywordLength, u"object"});
        // A header without a usable name is not renamed and does not enter the list of taken
        // names.
        if (header.NameLength == 0 || !IsValidIdent(header.Name))
            continue;
        // Names given earlier in this paste count too. If the form has Button1 and two pasted
        // headers are also called Button1, the first becomes Button2 and the second Button3.
        bool clash = FRoot->FindComponent(header.Name) || SameText(header.Name, FRoot->Name()) ||
                     std::any_of(taken.begin(), taken.end(), [&](const String& t) { return SameText(t, header.Name); });
        if (clash) {
            header.Name = UniqueName(header.Name, taken);
            edits.push_back(TEdit{header.NameStart, header.NameLength, header.Name});
        }
        taken.push_back(header.Name);
    }
    // A reference to a component this form does not have is dropped, as the
    // framework leaves such references empty, rather than failing the paste.
    auto known = [&](StringView name) {
        // The pasted components are not in the form yet, so their final names are looked up in the
        // taken list.
        return FRoot->FindComponent(name) ||
               std::any_of(taken.begin(), taken.end(), [&](const String& t) { return SameText(t, name); });
    };
    auto resolvable = [&](const String& name) {
        size_t dot = name.find(u'.');
        if (dot == String::npos)
            return SameText(name, FRoot->Name()) || known(name);
        StringView first = StringView(name).substr(0, dot);
        // "Form1.Label1" within this form, or a sub-component of one of its components.
        return (SameText(first, FRoot->Name()) && known(StringView(name).substr(dot + 1))) || known(first);
    };
    // Other identifiers, such as enumeration values, stay in the text because their paths do not
    // end in a component reference.
    for (const TFormIdentValue& value : outline.IdentValues) {
        if (IsComponentReference(outline.Headers[value.Header].ClassName, value.Path) && !resolvable(value.Value))
            edits.push_back(TEdit{value.Start, value.End - value.Start, String()});
    }
    // Working from the end backwards keeps the positions of the remaining edits valid. Going
    // forwards, turning 'inherited' into 'object' would shift everything after it by 3 characters.
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.Start > b.Start; });
    for (const TEdit& edit : edits)
        text.replace(edit.Start, edit.Length, edit.Text);

    // Remembered so that the new components can be told from the old ones by comparing the root's
    // list after the read.
    std::set<TComponent*> before;
    for (int i = 0; i < FRoot->ComponentCount(); ++i)
        before.insert(FRoot->Components(i));
    // The pasted components are read as the root's own children; the wrapper
    // stands on the text's first line so error lines stay right.
    String wrapped = u"object " + (FRoot->Name().empty() ? String() : FRoot->Name() + u": ") +
                     FRoot->ClassName() + u" " + text + u"\nend\n";
    ReadComponentFromText(wrapped, FRoot);

    std::set<TComponent*> added;
    for (int i = 0; i < FRoot->ComponentCount(); ++i)
        if (!before.count(FRoot->Components(i)))
            added.insert(FRoot->Components(i));
    std::vector<TComponent*> pasted;
    TDesignerSelections selection;
    for (int i = 0; i < FRoot->ComponentCount(); ++i) {
        TComponent* component = FRoot->Components(i);
        // Only the outermost new components are returned and selected: a pasted panel is, the
        // buttons inside it are not.
        if (added.count(component) && !IsParentedBy(component, added)) {
            pasted.push_back(component);
            selection.Add(component);
        }
    }
    // Text that added no component leaves the selection and the modified count as they were.
    if (!pasted.empty()) {
        SetSelections(selection);
        Modified();
    }
    return pasted;
}

// --- IDesigner ------------------------------------------------------------------------

void TFormDesigner::Modified()
{
    // Counted even when no handler is set, and before the handler runs.
    ++FModifiedCount;
    if (OnModified)
        OnModified();
}

void TFormDesigner::SelectComponent(TPersistent* instance)
{
    TDesignerSelections selection;
    // A null instance stands for the root.
    selection.Add(instance ? instance : FRoot);
    SetSelections(selection);
}

void TFormDesigner::GetSelections(TDesignerSelections& list) { list = FSelection; }

void TFormDesigner::SetSelections(const TDesignerSelections& list)
{
    FSelection = list;
    // Watching each item is what lets ComponentRemoved drop it from the selection when it is freed
    // later.
    for (int i = 0; i < FSelection.Count(); ++i)
        Watch(FSelection.Items(i));
}

void TFormDesigner::GetComponentNames(TClass type, const TGetStrProc& proc)
{
    if (!FRoot || !type)
        return;
    for (int i = 0; i < FRoot->ComponentCount(); ++i) {
        TComponent* component = FRoot->Components(i);
        // The form's own components come first under their plain names; the root itself is not
        // offered.
        if (!component->Name().empty() && component->InheritsFrom(type))
            proc(component->Name());
    }
    // Components of other open forms follow as 'Form2.Table1', the spelling that GetComponent
    // takes apart again. A form without a name is skipped, since no such spelling could lead to
    // it.
    for (TFormDesigner* other : FEnvironment->Designers()) {
        TComponent* root = other->Root();
        if (other == this || !root || root->Name().empty())
            continue;
        for (int i = 0; i < root->ComponentCount(); ++i) {
            TComponent* component = root->Components(i);
            if (!component->Name().empty() && component->InheritsFrom(type) && IsComponentLinkable(component))
                proc(root->Name() + u"." + component->Name());
        }
    }
}

TComponent* TFormDesigner::GetComponent(StringView name)
{
    if (!FRoot || name.empty())
        return nullptr;
    size_t dot = name.find(u'.');
    if (dot == StringView::npos) {
        // FindComponent searches what the root owns, so the root's own name is answered here.
        if (SameText(name, FRoot->Name()))
            return FRoot;
        return FRoot->FindComponent(name);
    }
    StringView moduleName = name.substr(0, dot);
    StringView componentName = name.substr(dot + 1);
    // This form is among the environment's designers as well, so 'Form1.Label1' also works within
    // Form1. If two open forms share a name, the first in the list is used.
    for (TFormDesigner* designer : FEnvironment->Designers()) {
        TComponent* root = designer->Root();
        if (root && !root->Name().empty() && SameText(root->Name(), moduleName))
            return root->FindComponent(componentName);
    }
    return nullptr;
}

String TFormDesigner::GetComponentName(TComponent* component)
{
    if (!component)
        return {};
    if (component == FRoot || component->Owner() == FRoot)
        return component->Name();
    TComponent* owner = component->Owner();
    // Without both names there is no dotted form, and the plain name, possibly empty, is returned.
    if (owner && !owner->Name().empty() && !component->Name().empty())
        return owner->Name() + u"." + component->Name();
    return component->Name();
}

bool TFormDesigner::IsComponentLinkable(TComponent* component)
{
    if (!component || !FRoot)
        return false;
    TComponent* owner = component->Owner();
    if (component == FRoot || owner == FRoot)
        return true;
    // Only open roots and the components they own directly qualify, which are those a name like
    // 'Form2.Table1' can reach.
    for (TFormDesigner* designer : FEnvironment->Designers())
        if (designer->Root() && (designer->Root() == owner || designer->Root() == component))
            return true;
    return false;
}

String TFormDesigner::GetMethodName(const TMethodBase& method) { return method.MethodName(); }

TComponent* TFormDesigner::AncestorRoot()
{
    // The copy is built on first need and reused until Close. It is a separate tree of components
    // that is never listed as being designed.
    if (FAncestorRoot || !IsInherited())
        return FAncestorRoot;
    TComponent* ancestor = MakeRoot(FindClass(FormClassName(FAncestorText)));
    try {
        ReadComponentFromText(FAncestorText, ancestor);
    } catch (...) {
        ForceFreeComponent(ancestor);
        throw;
    }
    // Watched so that ComponentRemoved clears the field should the copy be freed elsewhere.
    ancestor->FreeNotification(FNotifier);
    // Stored only after a complete read, so a failed attempt leaves nothing behind and the next
    // call starts afresh.
    FAncestorRoot = ancestor;
    return FAncestorRoot;
}

TComponent* TFormDesigner::AncestorCounterpart(TComponent* component)
{
    if (!component || !FRoot || !IsInherited())
        return nullptr;
    if (component == FRoot)
        return AncestorRoot();
    // A component this form added itself has nothing to revert to, nor has one that the root does
    // not own directly.
    if (component->Owner() != FRoot || !component->ComponentState().Contains(csAncestor))
        return nullptr;
    TComponent* ancestor = AncestorRoot();
    TComponent* counterpart = ancestor ? ancestor->FindComponent(component->Name()) : nullptr;
    // The pair is found by name, and a component of another class under that name is not accepted
    // as the same one.
    return counterpart && counterpart->ClassType() == component->ClassType() ? counterpart : nullptr;
}

void TFormDesigner::CopyProperty(TObject* target, TObject* source, const TPropInfo& prop)
{
    // The ancestor root is of an ancestor class: read it through its own
    // property information, never through the descendant's accessors.
    const TPropInfo* from = GetPropInfo(source->ClassType(), prop.Name);
    // A property the source does not publish, or publishes with another kind, leaves the target
    // unchanged.
    if (!from || from->Kind != prop.Kind)
        return;
    switch (prop.Kind) {
    case tkInteger:
    case tkEnumeration:
    case tkSet:
    case tkBoolean:
        // These four kinds share the ordinal accessors. A missing getter or setter, as with a
        // read-only property, skips the copy.
        if (from->GetOrd && prop.SetOrd)
            prop.SetOrd(target, from->GetOrd(source));
        break;
    case tkFloat:
        if (from->GetFloat && prop.SetFloat)
            prop.SetFloat(target, from->GetFloat(source));
        break;
    case tkString:
        if (from->GetStr && prop.SetStr)
            prop.SetStr(target, from->GetStr(source));
        break;
    case tkStrings: {
        // The target keeps its own list object and only takes over the contents, so later edits do
        // not reach the ancestor copy. Nested objects below are treated alike.
        TStrings* to = prop.GetStrings ? prop.GetStrings(target) : nullptr;
        TStrings* value = from->GetStrings ? from->GetStrings(source) : nullptr;
        if (to && value)
            to->Assign(*value);
        break;
    }
    case tkClass: {
        auto* to = dynamic_cast<TPersistent*>(prop.GetObject ? prop.GetObject(target) : nullptr);
        auto* value = dynamic_cast<TPersistent*>(from->GetObject ? from->GetObject(source) : nullptr);
        if (to && value)
            to->Assign(value);
        break;
    }
    case tkComponent: {
        if (!from->GetObject || !prop.SetObject)
            break;
        auto* value = dynamic_cast<TComponent*>(from->GetObject(source));
        // A reference within the ancestor form means the same component here.
        TComponent* ancestor = FAncestorRoot;
        // Without this step the form would point into the ancestor copy, which Close frees. The
        // copy's root maps to this root and its components map by name; a component from elsewhere
        // is passed on as it is.
        if (value && value == ancestor)
            value = FRoot;
        else if (value && ancestor && value->Owner() == ancestor)
            value = FRoot->FindComponent(value->Name());
        prop.SetObject(target, value);
        break;
    }
    case tkMethod: {
        TMethodBase* to = prop.GetMethod ? prop.GetMethod(target) : nullptr;
        TMethodBase* value = from->GetMethod ? from->GetMethod(source) : nullptr;
        if (!to || !value)
            break;
        // Cleared first, so an event with no handler in the ancestor ends up with none here.
        to->Clear();
        if (!value->MethodName().empty()) {
            // The code is looked up in this form by name, not taken from the ancestor. The name is
            // set even when no code is found, so the event still names its handler.
            if (const std::any* code = FRoot->FindMethod(value->MethodName()))
                to->BindCode(*code);
            to->SetName(value->MethodName(), FRoot);
        }
        break;
    }
    }
}

void TFormDesigner::Revert(TPersistent* instance, const TPropInfo* prop)
{
    auto* component = dynamic_cast<TComponent*>(instance);
    // The name is excluded because it is what AncestorCounterpart matches components by.
    if (!prop || SameText(prop->Name, u"Name"))
        return;
    // Null when the instance is not a component, the form is not inherited or the component was
    // added here; then nothing changes and Modified is not called.
    TComponent* counterpart = AncestorCounterpart(component);
    if (!counterpart)
        return;
    CopyProperty(component, counterpart, *prop);
    Modified();
}
