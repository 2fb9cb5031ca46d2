// TComponent: ownership (an owner frees what it owns), names unique within
// the owner, component state, insert/remove and free notification, the free
// protocol for component trees, event method tables and the hooks that form
// streaming calls (ReadState, WriteState, Loaded, children).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/classes/Method.h"
#include "platform/classes/Persistent.h"
#include "platform/classes/Sets.h"

KIV_DECLARE_EXCEPTION(EComponentError, Exception);

enum TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

using TGetChildProc = std::function<void(TComponent* child)>;

class TComponent : public TPersistent {
public:
    KIV_CLASS_INFO

    // Joins owner (when given) at once, so that Owner, the name rules and a
    // designing owner's csDesigning already hold in derived constructors.
    // The owner's opInsert notification is sent from here too: at that
    // moment the new component is still only a TComponent to C++.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    // --- Ownership ----------------------------------------------------------
    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;  // EListError for a bad index
    // Position in the owner's list; -1 without owner.
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    void InsertComponent(TComponent* component);  // leaves its old owner first
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first.
    void DestroyComponents();
    // Case-insensitive; null when none (or for an empty name).
    TComponent* FindComponent(StringView name) const;

    // --- Name and tag -------------------------------------------------------
    const String& Name() const { return FName; }
    // Empty, or a valid identifier unique within the owner (case-insensitive):
    // EComponentError "Component name "<name>" is not valid" or
    // "A component named <name> already exists".
    virtual void SetName(const String& newName);
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t tag) { FTag = tag; }
    String GetNamePath() const override { return FName; }
    TPersistent* GetOwner() const override { return FOwner; }

    // --- State --------------------------------------------------------------
    TComponentState ComponentState() const { return FComponentState; }
    bool IsDesigning() const { return FComponentState.Contains(csDesigning); }
    bool IsLoading() const { return FComponentState.Contains(csLoading); }
    bool IsDestroying() const { return FComponentState.Contains(csDestroying); }
    // Sets or clears csDesigning, on the owned components too unless told not to.
    void SetDesigning(bool value, bool setChildren = true);
    void SetInline(bool value);
    void SetDesignInstance(bool value);
    // csAncestor on this component and everything it owns.
    void SetAncestor(bool value);
    virtual void Updating() { FComponentState.Include(csUpdating); }
    virtual void Updated() { FComponentState.Exclude(csUpdating); }
    // Sets csDestroying here and on everything owned, without freeing anything.
    void Destroying();

    // --- Notification -------------------------------------------------------
    // Asks component to send this one Notification(component, opRemove) when
    // it is freed; for references across owners (within one owner the owner's
    // own notification already reaches everything it owns).
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // --- Events -------------------------------------------------------------
    // The root's method table: a form file's "OnX = Band1PrintWhen" binds the
    // event to the entry of that name when the form is read.
    template <typename Signature>
    void DefineMethod(const String& name, std::function<Signature> code)
    {
        SetMethodEntry(name, std::any(std::move(code)));
    }
    // A member function of this component's class; bound to this instance.
    template <typename C, typename R, typename... Args>
    void DefineMethod(const String& name, R (C::*method)(Args...))
    {
        C* self = dynamic_cast<C*>(this);
        if (!self)
            throw EComponentError(u"Method " + name + u" does not belong to " + ClassName());
        DefineMethod<R(Args...)>(name, std::function<R(Args...)>([self, method](Args... args) -> R {
            return (self->*method)(std::forward<Args>(args)...);
        }));
    }
    // The entry's callable (a std::function in a std::any); null when absent.
    const std::any* FindMethod(StringView name) const;
    std::vector<String> MethodNames() const;

    // --- Streaming hooks ----------------------------------------------------
    // Reads this component's properties and children (the reader's ReadData).
    virtual void ReadState(TReader* reader);
    virtual void WriteState(TWriter* writer);
    // After the whole form is read and its references are fixed up; clears csLoading.
    virtual void Loaded();
    // The components written inside this one's "object ... end". A root
    // yields what it owns that has no parent; controls add their children.
    virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
    // The owner of components read inside this one; null means the root.
    virtual TComponent* GetChildOwner() { return nullptr; }
    // The parent given to components read inside this one.
    virtual TComponent* GetChildParent() { return this; }
    virtual void SetChildOrder(TComponent* child, int order) {}
    // Parent hooks that the controls layer fills in.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* parent) {}

    // Sent by an owner to itself and, through this base version, to
    // everything it owns; and to free-notification subscribers on removal.
    // Overrides clear their references to a removed component, then call this.
    virtual void Notification(TComponent* component, TOperation operation);

protected:
    void Dispose() override;
    // Renames without checks.
    void ChangeName(const String& newName) { FName = newName; }
    void ValidateRename(TComponent* component, const String& curName, const String& newName);

    TComponentState FComponentState;

private:
    friend class TReader;
    friend class TWriter;
    friend class TComponentReaderWatch;
    friend void ForceFreeComponent(TComponent* component);

    void SetMethodEntry(const String& name, std::any callable);
    void RemoveFreeNotifications();
    void LeaveOwner();

    struct TMethodEntry {
        String Name;
        std::any Callable;
    };

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::vector<TMethodEntry> FMethods;
    String FName;
    intptr_t FTag = 0;
    bool FDisposed = false;
};

// Frees a component whatever its BeforeDestruction says: an owner freeing
// what it owns, and a reader throwing away a half-read form, cannot leave
// the component alive. csDestroying is set before BeforeDestruction runs, so
// a guard that honours it agrees; a refusal that still comes is dropped.
void ForceFreeComponent(TComponent* component);
