/*
 * Builds the tree in which a component owns others and frees them with itself, and keeps
 * references between components from dangling. Insertions and removals are announced by
 * Notification, which travels down the owned components; FreeNotification links two components
 * outside that path so that whichever goes first tells the other. Teardown marks the subtree as
 * destroying, tells the linked components, leaves the owner and then frees what is owned. Names
 * are unique among one owner's components, ignoring case.
 */
#include "platform/classes/Component.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Lists.h"

TClass TComponent::StaticClass()
{
    return DefineClass<TComponent, TPersistent>(u"TComponent", [](TPropertyBuilder<TComponent>& p) {
        // The name is written in the object's header, never as a property.
        p.Str(u"Name", &TComponent::Name, &TComponent::SetName).Stored(false);
        p.Integer(u"Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
    });
}

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Reached through Dispose, everything below has already happened but
    // freeing what is owned; a bare delete still leaves nothing dangling.
    if (!FDisposed) {
        // In a bare delete the descendant's destructor has already run, so those told from here
        // can use this object only as a TComponent.
        Destroying();
        RemoveFreeNotifications();
        LeaveOwner();
    }
    DestroyComponents();
}

void TComponent::Dispose()
{
    // Everyone who holds a reference is told while the component is still
    // whole, so a receiver can still ask it what it is.
    Destroying();
    RemoveFreeNotifications();
    LeaveOwner();
    // Tells the destructor that the steps above are done, leaving it only the owned components to
    // free. The component must have been made with new, and nothing may touch it after the delete.
    FDisposed = true;
    delete this;
}

// Frees a component even if its BeforeDestruction objects by raising. It is marked as destroying
// first, so BeforeDestruction can see that state; the second Destroying call, in Dispose, returns
// at once.
void ForceFreeComponent(TComponent* component)
{
    if (!component)
        return;
    component->Destroying();
    try {
        component->BeforeDestruction();
    } catch (...) {
        // Its owner is going, or the form it came from is thrown away: it cannot stay.
    }
    component->Dispose();
}

void TComponent::LeaveOwner()
{
    if (FOwner)
        FOwner->RemoveComponent(this);
}

// --- Ownership ----------------------------------------------------------------

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        ListIndexError(index);
    return FComponents[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    auto& siblings = FOwner->FComponents;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void TComponent::SetComponentIndex(int index)
{
    if (!FOwner)
        return;
    auto& siblings = FOwner->FComponents;
    int current = ComponentIndex();
    int last = static_cast<int>(siblings.size()) - 1;
    index = std::clamp(index, 0, last);
    if (current < 0 || current == index)
        return;
    // The index counts positions after the removal: with A, B, C, moving A to 1 gives B, A, C.
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, this);
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->FOwner == this)
        return;
    // The empty current name makes the check run in full. It comes before the old owner is left,
    // so a name clash raises with nothing changed.
    ValidateRename(component, String(), component->FName);
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    if (IsDesigning())
        component->SetDesigning(true);
    // Sent once the link is complete. The new component is in the list by now, so it receives this
    // notification too.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->FOwner != this)
        return;
    // Sent while the component is still owned and listed, so receivers can still find it.
    Notification(component, opRemove);
    // Looked up only now, since a receiver may have changed the list during the notification.
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end())
        FComponents.erase(it);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        // The last one added goes first. The end of the list is read afresh on each pass because
        // freeing one component may free others as well; Dispose takes a component out through
        // LeaveOwner.
        TComponent* component = FComponents.back();
        ForceFreeComponent(component);
        // A component that survived its own teardown would loop forever here.
        if (!FComponents.empty() && FComponents.back() == component)
            FComponents.pop_back();
    }
}

TComponent* TComponent::FindComponent(StringView name) const
{
    // Several components may be unnamed, so an empty name finds none. The search covers directly
    // owned components, not those further down.
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (SameText(component->FName, name))
            return component;
    return nullptr;
}

// --- Names --------------------------------------------------------------------

void TComponent::ValidateRename(TComponent* component, const String& curName, const String& newName)
{
    // A change of case alone, such as button1 to Button1, counts as the same name and cannot
    // clash.
    if (!component || newName.empty() || SameText(curName, newName))
        return;
    TComponent* existing = FindComponent(newName);
    if (existing && existing != component)
        throw EComponentError(u"A component named " + newName + u" already exists");
}

void TComponent::SetName(const String& newName)
{
    // This comparison is exact, so a change of case still reaches ChangeName. An empty name is
    // allowed and skips the identifier check.
    if (FName == newName)
        return;
    if (!newName.empty() && !IsValidIdent(newName))
        throw EComponentError(u"Component name \"" + newName + u"\" is not valid");
    if (FOwner)
        FOwner->ValidateRename(this, FName, newName);
    ChangeName(newName);
}

// --- State --------------------------------------------------------------------

void TComponent::SetDesigning(bool value, bool setChildren)
{
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    if (setChildren)
        for (TComponent* component : FComponents)
            component->SetDesigning(value, true);
}

void TComponent::SetInline(bool value)
{
    if (value)
        FComponentState.Include(csInline);
    else
        FComponentState.Exclude(csInline);
}

void TComponent::SetDesignInstance(bool value)
{
    if (value)
        FComponentState.Include(csDesignInstance);
    else
        FComponentState.Exclude(csDesignInstance);
}

void TComponent::SetAncestor(bool value)
{
    if (value)
        FComponentState.Include(csAncestor);
    else
        FComponentState.Exclude(csAncestor);
    for (TComponent* component : FComponents)
        component->SetAncestor(value);
}

void TComponent::Destroying()
{
    // The mark also ends the walk: a subtree already marked is not visited again, which makes
    // repeated calls during teardown harmless.
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* component : FComponents)
        component->Destroying();
}

// --- Notification -------------------------------------------------------------

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // Cuts the link on both sides, so the departing component will not notify this one a second
    // time through its own list.
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // Downward, last first; a receiver may free components on the way.
    for (size_t i = FComponents.size(); i > 0; --i) {
        // The index is checked again because the list may have shrunk. If the receiver at index 2
        // of three frees two components, index 1 is skipped and index 0 is still told.
        if (i - 1 < FComponents.size())
            FComponents[i - 1]->Notification(component, operation);
    }
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // Listed once however often it is asked for, so one notification is sent per pair.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    // Both ways: whichever goes first tells the other.
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) == component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
    FComponentState.Include(csFreeNotification);
    component->FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    std::erase(FFreeNotifies, component);
    std::erase(component->FFreeNotifies, this);
}

void TComponent::RemoveFreeNotifications()
{
    while (!FFreeNotifies.empty()) {
        TComponent* subscriber = FFreeNotifies.back();
        // Removed on both sides before the call, so the loop moves on even if the subscriber does
        // nothing, and a subscriber that frees itself in response leaves no entry here.
        FFreeNotifies.pop_back();
        std::erase(subscriber->FFreeNotifies, this);
        subscriber->Notification(this, opRemove);
    }
}

// --- Methods ------------------------------------------------------------------

void TComponent::SetMethodEntry(const String& name, std::any callable)
{
    if (!IsValidIdent(name))
        throw EComponentError(u"Method name \"" + name + u"\" is not valid");
    // Names are matched without regard to case, and setting an existing one replaces its callable,
    // so a name has one entry.
    for (auto& entry : FMethods) {
        if (SameText(entry.Name, name)) {
            entry.Callable = std::move(callable);
            return;
        }
    }
    FMethods.push_back({name, std::move(callable)});
}

const std::any* TComponent::FindMethod(StringView name) const
{
    for (const auto& entry : FMethods)
        if (SameText(entry.Name, name))
            return &entry.Callable;
    return nullptr;
}

std::vector<String> TComponent::MethodNames() const
{
    std::vector<String> names;
    for (const auto& entry : FMethods)
        names.push_back(entry.Name);
    return names;
}

// --- Streaming hooks ------------------------------------------------------------

void TComponent::ReadState(TReader* reader)
{
    reader->ReadData(this);
}

void TComponent::WriteState(TWriter* writer)
{
    writer->WriteData(this);
}

void TComponent::Loaded()
{
    // Clears the flag for this component alone; owned components need their own call.
    FComponentState.Exclude(csLoading);
}

void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Only the root lists what it owns; asked about another root, a component reports nothing
    // here.
    if (root != this)
        return;
    // Copied: a writer callback must not see the list change under it.
    std::vector<TComponent*> owned = FComponents;
    for (TComponent* component : owned)
        if (!component->HasParent())
            proc(component);
}
