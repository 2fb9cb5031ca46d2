// The pointer list.
#include "platform/rtl/Lists.h"

#include <new>
#include <stdexcept>

void ListIndexError(int index)
{
    throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
}

TList::~TList()
{
    // Descendants that free in Notify clear in their own destructor; here the
    // list only forgets its items.
    FItems.clear();
}

void TList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        ListIndexError(index);
}

// A null item takes a slot like any other, but Notify is not called for it.
int TList::Add(void* item)
{
    FItems.push_back(item);
    if (item)
        Notify(item, lnAdded);
    return Count() - 1;
}

void TList::Insert(int index, void* item)
{
    // Count itself is a valid position here, meaning append, which is why CheckIndex is not used.
    if (index < 0 || index > Count())
        ListIndexError(index);
    FItems.insert(FItems.begin() + index, item);
    if (item)
        Notify(item, lnAdded);
}

void TList::Delete(int index)
{
    CheckIndex(index);
    void* item = FItems[index];
    // The slot is gone before Notify runs, so an override that frees the item never leaves a
    // dangling pointer in the list.
    FItems.erase(FItems.begin() + index);
    if (item)
        Notify(item, lnDeleted);
}

int TList::Remove(void* item)
{
    int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

void* TList::Extract(void* item)
{
    int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    FItems.erase(FItems.begin() + index);
    // The separate action lets an owning override tell a handover from a deletion and leave the
    // item alive.
    Notify(item, lnExtracted);
    return item;
}

int TList::IndexOf(void* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i] == item)
            return i;
    return -1;
}

void TList::Clear()
{
    SetCount(0);
    // Removing the items leaves the vector's capacity in place; swapping with an empty one gives
    // the memory up.
    std::vector<void*>().swap(FItems);
}

void TList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FItems[index1], FItems[index2]);
}

void TList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    void* item = FItems[curIndex];
    FItems.erase(FItems.begin() + curIndex);
    // newIndex is the final position, counted after the removal: moving 0 to 2 in A B C D gives B
    // C A D.
    FItems.insert(FItems.begin() + newIndex, item);
}

void TList::Sort(const TListSortCompare& compare)
{
    // The comparison must be a consistent ordering, and it also receives null slots. No Notify is
    // sent, as membership does not change.
    std::stable_sort(FItems.begin(), FItems.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void* TList::Items(int index) const
{
    CheckIndex(index);
    return FItems[index];
}

void TList::SetItems(int index, void* item)
{
    CheckIndex(index);
    void* old = FItems[index];
    // Storing the same pointer again must not report it deleted, or an owning override would free
    // an item still in the list.
    if (old == item)
        return;
    FItems[index] = item;
    if (old)
        Notify(old, lnDeleted);
    if (item)
        Notify(item, lnAdded);
}

void TList::SetCount(int count)
{
    if (count < 0)
        throw EListError(u"List count out of bounds (" + IntToStr(count) + u")");
    if (count > Count()) {
        try {
            FItems.resize(static_cast<size_t>(count), nullptr);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory(u"Out of memory");
        }
        return;
    }
    // From the end, one at a time, so Notify sees each item leave.
    while (Count() > count)
        Delete(Count() - 1);
}

void TList::SetCapacity(int capacity)
{
    if (capacity < Count())
        throw EListError(u"List capacity out of bounds (" + IntToStr(capacity) + u")");
    try {
        // A value between Count and the present capacity changes nothing. With 3 items and room
        // for 10, asking for 5 keeps 10, while asking for 3 requests a shrink.
        if (capacity > Capacity())
            FItems.reserve(static_cast<size_t>(capacity));
        else if (capacity == Count())
            FItems.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(u"Out of memory");
    }
}
