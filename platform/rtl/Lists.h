// Lists: TList, the framework's list of untyped pointers, and TObjectList<T>,
// a typed list that owns its items. Bad indexes raise EListError
// "List index out of bounds (<index>)".
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"

// Raises EListError "List index out of bounds (<index>)".
[[noreturn]] void ListIndexError(int index);

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Answers < 0, 0 or > 0 like the framework's sort compare functions.
using TListSortCompare = std::function<int(void* item1, void* item2)>;

class TList {
public:
    TList() = default;
    virtual ~TList();
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    int Add(void* item);                  // index of the new item
    void Insert(int index, void* item);   // 0 <= index <= Count
    void Delete(int index);
    int Remove(void* item);               // index it had, -1 when absent
    void* Extract(void* item);            // removes without deleting; nullptr when absent
    int IndexOf(void* item) const;        // first match, -1 when absent
    virtual void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Stable, so equal items keep their order.
    void Sort(const TListSortCompare& compare);

    void* Items(int index) const;
    void SetItems(int index, void* item);
    void* operator[](int index) const { return Items(index); }
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }

    int Count() const { return static_cast<int>(FItems.size()); }
    void SetCount(int count);             // new slots are nullptr
    int Capacity() const { return static_cast<int>(FItems.capacity()); }
    void SetCapacity(int capacity);       // never below Count: EListError "List capacity out of bounds (<n>)"

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    // Told of every item that enters or leaves the list; owning lists free here.
    virtual void Notify(void* item, TListNotification action) {}

private:
    void CheckIndex(int index) const;
    std::vector<void*> FItems;
};

// A typed list that owns its items while OwnsObjects is true: Delete, Clear,
// replacement and destruction end them through Deleter. Remove ends the item
// like Delete; Extract hands it back to the caller instead.
template <typename T, typename Deleter = std::default_delete<T>>
class TObjectList {
public:
    explicit TObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
    ~TObjectList() { Clear(); }
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool owns) { FOwnsObjects = owns; }

    int Add(T* item) { FItems.push_back(item); return Count() - 1; }
    int Add(std::unique_ptr<T, Deleter> item) { return Add(item.release()); }
    void Insert(int index, T* item)
    {
        if (index < 0 || index > Count())
            ListIndexError(index);
        FItems.insert(FItems.begin() + index, item);
    }
    void Delete(int index)
    {
        CheckIndex(index);
        T* item = FItems[index];
        FItems.erase(FItems.begin() + index);
        Free(item);
    }
    int Remove(T* item)  // ends the item when owning; -1 when absent
    {
        int index = IndexOf(item);
        if (index >= 0)
            Delete(index);
        return index;
    }
    T* Extract(T* item)  // hands the item back, never ends it
    {
        int index = IndexOf(item);
        if (index < 0)
            return nullptr;
        FItems.erase(FItems.begin() + index);
        return item;
    }
    int IndexOf(const T* item) const
    {
        auto it = std::find(FItems.begin(), FItems.end(), item);
        return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
    }
    void Clear()
    {
        // Items are taken out first so that a deleter looking at the list sees it consistent.
        std::vector<T*> items;
        items.swap(FItems);
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            Free(*it);
    }
    void Exchange(int index1, int index2)
    {
        CheckIndex(index1);
        CheckIndex(index2);
        std::swap(FItems[index1], FItems[index2]);
    }
    void Move(int curIndex, int newIndex)
    {
        CheckIndex(curIndex);
        CheckIndex(newIndex);
        T* item = FItems[curIndex];
        FItems.erase(FItems.begin() + curIndex);
        FItems.insert(FItems.begin() + newIndex, item);
    }
    // compare(a, b) answers < 0, 0 or > 0; stable.
    void Sort(const std::function<int(T*, T*)>& compare)
    {
        std::stable_sort(FItems.begin(), FItems.end(), [&](T* a, T* b) { return compare(a, b) < 0; });
    }

    T* Items(int index) const { CheckIndex(index); return FItems[index]; }
    void SetItems(int index, T* item)  // ends the item replaced when owning
    {
        CheckIndex(index);
        T* old = FItems[index];
        FItems[index] = item;
        if (old != item)
            Free(old);
    }
    T* operator[](int index) const { return Items(index); }
    T* First() const { return Items(0); }
    T* Last() const { return Items(Count() - 1); }
    int Count() const { return static_cast<int>(FItems.size()); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    void CheckIndex(int index) const
    {
        if (index < 0 || index >= Count())
            ListIndexError(index);
    }
    void Free(T* item)
    {
        if (FOwnsObjects && item)
            Deleter()(item);
    }

    std::vector<T*> FItems;
    bool FOwnsObjects;
};
