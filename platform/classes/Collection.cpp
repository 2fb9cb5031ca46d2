/*
 * Keeps an ordered list of items and the two-way link between an item and its collection. Joining
 * and leaving go through SetCollection, which calls RemoveItem on the old collection and
 * InsertItem on the new one; an item's constructor joins and its destructor leaves. The collection
 * owns its items, and deleting one is what takes it out of FItems. Changes end in the virtual
 * Update, held back while FUpdateCount is above zero, so BeginUpdate and EndUpdate must be paired.
 */
#include "platform/classes/Collection.h"

#include <algorithm>

#include "platform/classes/ClassDef.h"
#include "platform/rtl/Lists.h"

TClass TCollectionItem::StaticClass()
{
    return DefineClass<TCollectionItem, TPersistent>(u"TCollectionItem");
}

TClass TCollection::StaticClass()
{
    return DefineClass<TCollection, TPersistent>(u"TCollection");
}

// --- TCollectionItem --------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection)
{
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* collection)
{
    if (collection == FCollection)
        return;
    // The old collection goes first: RemoveItem clears FCollection, which would undo the new link
    // if it ran after InsertItem.
    if (FCollection)
        FCollection->RemoveItem(this);
    if (collection)
        collection->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TCollectionItem::SetIndex(int index)
{
    int current = Index();
    if (current < 0)
        return;
    auto& items = FCollection->FItems;
    // The target is the position after the move. With A, B, C, moving A to 9 clamps to 2; erasing
    // A leaves B, C, and inserting at 2 gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    if (index == current)
        return;
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
    Changed(true);
}

String TCollectionItem::GetNamePath() const
{
    if (!FCollection)
        return ClassName();
    return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

TPersistent* TCollectionItem::GetOwner() const
{
    return FCollection;
}

void TCollectionItem::Changed(bool allItems)
{
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

// --- TCollection ------------------------------------------------------------------

TCollection::TCollection(TClass itemClass, TPersistent* owner) : FItemClass(itemClass), FOwner(owner)
{
    if (!itemClass || !itemClass->InheritsFrom(TCollectionItem::StaticClass()))
        throw EInvalidArgument(u"A collection needs a collection item class");
}

TCollection::~TCollection()
{
    FUpdateCount = 1;  // no Update calls while going
    Clear();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
    return FItems[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add()
{
    TCollectionItem* item = FItemClass->CreateItem(this);
    // An item whose constructor passed the collection on has already joined; one that did not
    // joins here.
    if (item->FCollection != this)
        item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int index)
{
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    delete Items(index);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    // Each item's destructor takes it out of FItems through SetCollection, which is what ends this
    // loop.
    while (!FItems.empty())
        delete FItems.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* item : FItems)
        if (item->FID == id)
            return item;
    return nullptr;
}

void TCollection::EndUpdate()
{
    // Nested updates report once: a count of 2 drops to 1 silently, then to 0 with a call. A
    // surplus EndUpdate does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item)
{
    FItems.push_back(item);
    item->FCollection = this;
    // Numbers are not reused: after items 0, 1 and 2, deleting 1 and adding another gives 3. An
    // item moved in from another collection gets a new number.
    item->FID = FNextID++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    std::erase(FItems, item);
    item->FCollection = nullptr;
    Changed();
}

void TCollection::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TCollection*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : other->FItems)
            Add()->Assign(item);
    } catch (...) {
        // Balances BeginUpdate when copying an item raises; otherwise Update would stay blocked.
        // Items copied so far remain.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TCollection::GetNamePath() const
{
    if (!FOwner)
        return ClassName();
    String ownerPath = FOwner->GetNamePath();
    if (ownerPath.empty())
        return ClassName();
    // The kind is tested first because GetObject is not set for ordinal or string properties.
    for (const TPropInfo* info : GetPropList(FOwner->ClassType()))
        if (info->Kind == tkClass && info->GetObject(FOwner) == this)
            return ownerPath + u"." + info->Name;
    return ClassName();
}
