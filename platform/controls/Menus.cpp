/*
 * Holds menus as trees of items and raises their click and pop-up events. Each menu has a hidden
 * root item whose sub-items are the top-level entries; FParent links lead up to that root, and its
 * FMenu leads to the menu. Insert is the one way into a list, and a parent frees the items still
 * in its list when it is destroyed. A pop-up menu runs OnPopup before it shows its items, and
 * forgets its popup component when told of its removal.
 */
#include "platform/controls/Menus.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/controls/DisplayBackEnd.h"
#include "platform/controls/PopupList.h"
#include "platform/rtl/Lists.h"

String StripHotkey(StringView caption)
{
    String out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            // A doubled marker stands for one '&'; skipping its second half keeps it from marking
            // the next letter. A single '&' at the very end is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

TClass TMenuItem::StaticClass()
{
    return DefineClass<TMenuItem, TComponent>(u"TMenuItem", [](TPropertyBuilder<TMenuItem>& p) {
        p.Str(u"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
        p.Boolean(u"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
        p.Boolean(u"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
        p.Boolean(u"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
        p.Integer(u"GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
        p.Boolean(u"RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
        p.Str(u"Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
        p.Integer(u"ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
        p.Event(u"OnClick", &TMenuItem::OnClick);
    });
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem()
{
    // The child is taken off the list and unlinked first, so its own destructor does not call
    // Remove on the list being emptied.
    while (!FItems.empty()) {
        TMenuItem* child = FItems.back();
        FItems.pop_back();
        child->FParent = nullptr;
        ForceFreeComponent(child);
    }
    // An item freed on its own leaves its parent's list, so the parent does not free it again.
    if (FParent)
        FParent->Remove(this);
}

// Unchecking touches no sibling, so a radio group can end up with none checked.
void TMenuItem::SetChecked(bool value)
{
    FChecked = value;
    // Radio items of one group exclude each other.
    if (value && FRadioItem && FParent)
        for (TMenuItem* sibling : FParent->FItems)
            if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex)
                sibling->FChecked = false;
}

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return FItems[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item)
        return;
    if (item->FParent)
        throw EInvalidOperation(u"Menu inserted twice");
    // An item may not go below itself: a cycle would make GetParentMenu climb forever.
    for (TMenuItem* p = this; p; p = p->FParent)
        if (p == item)
            throw EInvalidOperation(u"Menu inserted twice");
    if (index < 0 || index > Count())
        ListIndexError(index);
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    item->FParent = nullptr;
}

// Only detaches the item, which lives on; Clear is the call that frees.
void TMenuItem::Delete(int index) { Remove(Items(index)); }

void TMenuItem::Clear()
{
    while (!FItems.empty()) {
        TMenuItem* child = FItems.back();
        FItems.pop_back();
        child->FParent = nullptr;
        child->Free();
    }
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Looks at direct sub-items only and returns the first match; both captions are stripped, so
// "&Open" finds "Open".
TMenuItem* TMenuItem::Find(StringView caption) const
{
    String wanted = StripHotkey(caption);
    for (TMenuItem* item : FItems)
        if (AnsiSameText(StripHotkey(item->FCaption), wanted))
            return item;
    return nullptr;
}

// Null for a tree whose top item is not a menu's root.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item->FMenu;
}

void TMenuItem::Click()
{
    if (FEnabled && OnClick)
        OnClick(this);
}

// Top-level items name the menu itself instead of its hidden root, matching what
// SetParentComponent accepts.
TComponent* TMenuItem::GetParentComponent() const
{
    if (FParent && FParent->FMenu)
        return FParent->FMenu;
    return FParent;
}

void TMenuItem::SetParentComponent(TComponent* parent)
{
    // Detached first, because Insert refuses an item that still has a parent. With a null parent,
    // or one that is neither menu nor item, it stays detached.
    if (FParent)
        FParent->Remove(this);
    if (TMenu* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (TMenuItem* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    for (TMenuItem* item : FItems)
        proc(item);
}

TClass TMenu::StaticClass() { return DefineClass<TMenu, TComponent>(u"TMenu"); }

// The root has no owner, so the menu's destructor has to free it.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

TMenu::~TMenu() { ForceFreeComponent(FItems); }

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) { FItems->GetChildren(proc, root); }

TClass TMainMenu::StaticClass() { return DefineClass<TMainMenu, TMenu>(u"TMainMenu"); }

TClass TPopupMenu::StaticClass()
{
    return DefineClass<TPopupMenu, TMenu>(u"TPopupMenu", [](TPropertyBuilder<TPopupMenu>& p) {
        p.Boolean(u"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
        p.Event(u"OnPopup", &TPopupMenu::OnPopup);
    });
}

void TPopupMenu::Popup(int x, int y)
{
    // Stored before OnPopup runs, so the handler can read the position and the count.
    FPopupX = x;
    FPopupY = y;
    ++FPopupCount;
    if (OnPopup)
        OnPopup(this);
    // Without a display the caller clicks the items it wants.
    if (CurrentDisplay().Interactive())
        PopupMenuItems(Items(), TPoint{x, y}, nullptr);
}

void TPopupMenu::SetPopupComponent(TComponent* value)
{
    if (FPopupComponent == value)
        return;
    if (FPopupComponent)
        FPopupComponent->RemoveFreeNotification(this);
    FPopupComponent = value;
    // Asks to be told when the component is destroyed; Notification then clears the pointer, which
    // would otherwise dangle.
    if (value)
        value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == FPopupComponent)
        FPopupComponent = nullptr;
    TComponent::Notification(component, operation);
}
