// TCollection and TCollectionItem: an owned list of persistent items of one
// class, streamed in form files as "Name = < item ... end >".
#pragma once

#include <vector>

#include "platform/classes/Persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
public:
    KIV_CLASS_INFO

    // Joins collection (when given) at its end.
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;  // leaves its collection

    TCollection* Collection() const { return FCollection; }
    void SetCollection(TCollection* collection);
    int Index() const;  // -1 outside a collection
    void SetIndex(int index);
    int ID() const { return FID; }
    // What a designer lists; the class name unless a descendant says better.
    virtual String DisplayName() const { return ClassName(); }
    String GetNamePath() const override;
    TPersistent* GetOwner() const override;

protected:
    // Tells the collection this item (or, with allItems, every item) changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent {
public:
    KIV_CLASS_INFO

    // itemClass must be a TCollectionItem class with a (TCollection*) constructor.
    explicit TCollection(TClass itemClass, TPersistent* owner = nullptr);
    ~TCollection() override;

    TClass ItemClass() const { return FItemClass; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int index) const;  // EListError for a bad index
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Replaces the items by copies of another collection's (item by item Assign).
    void Assign(TPersistent* source) override;
    TPersistent* GetOwner() const override { return FOwner; }
    // The owner's path and the name of the owner's property holding this collection.
    String GetNamePath() const override;

protected:
    // After a change of item (null: of the whole collection), outside updates.
    virtual void Update(TCollectionItem* item) {}
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);

    TClass FItemClass;
    TPersistent* FOwner;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
};
