/*
 * Drives the untyped TList and the typed TObjectList through edits, reordering, sorting and
 * refused indexes. The TList tests store addresses from one static int array, so a list's contents
 * can be compared as plain numbers. The TObjectList tests count live TTracked objects instead,
 * which shows when the list deletes an item and when it hands one over or leaves it alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"

namespace {

// Element i holds i, so V(P(i)) gives back i. P does not check its argument, which must lie in 0
// to 7.
int Values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
void* P(int i) { return &Values[i]; }
int V(void* p) { return *static_cast<int*>(p); }

std::vector<int> Contents(const TList& list)
{
    // A null slot becomes -1, a value that no element of Values has, so empty slots can be told
    // from item 0.
    std::vector<int> result;
    for (void* p : list)
        result.push_back(p ? V(p) : -1);
    return result;
}

template <typename F>
String MessageOf(F action)
{
    // Only EListError is turned into text. Another exception type passes through and fails the
    // calling test.
    try {
        action();
    } catch (const EListError& e) {
        return e.Message();
    }
    return u"(no exception)";
}

TEST(ListsPointerList, EditsInPlace)
{
    TList list;
    EXPECT_EQ(list.Add(P(1)), 0);
    EXPECT_EQ(list.Add(P(3)), 1);
    list.Insert(1, P(2));
    list.Insert(0, P(0));
    // An insert index equal to the count appends: the list holds 4 items here and 4 is accepted.
    list.Insert(4, P(4));
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3, 4}));
    list.Delete(0);
    // Remove answers the index the item had. The list is 1, 2, 3, 4 at this point, so item 3 was
    // at index 2.
    EXPECT_EQ(list.Remove(P(3)), 2);
    EXPECT_EQ(list.Remove(P(7)), -1);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(list.IndexOf(P(4)), 2);
    EXPECT_EQ(list.IndexOf(P(7)), -1);
    EXPECT_EQ(list.Extract(P(2)), P(2));
    EXPECT_EQ(list.Extract(P(2)), nullptr);
    EXPECT_EQ(V(list.First()), 1);
    EXPECT_EQ(V(list.Last()), 4);
    EXPECT_EQ(V(list[1]), 4);
    list.SetItems(0, P(5));
    EXPECT_EQ(Contents(list), (std::vector<int>{5, 4}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ListsPointerList, ExchangeMoveAndCount)
{
    TList list;
    for (int i = 0; i < 5; ++i)
        list.Add(P(i));
    list.Exchange(0, 4);
    EXPECT_EQ(Contents(list), (std::vector<int>{4, 1, 2, 3, 0}));
    // The target index applies after the item is taken out. Removing 4 leaves 1, 2, 3, 0, and
    // index 3 in that list lies just before the 0.
    list.Move(0, 3);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3, 4, 0}));
    list.Move(4, 0);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3, 4}));
    // Growing the count adds null slots, seen as -1, and shrinking it below drops items from the
    // end.
    list.SetCount(7);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 3, 4, -1, -1}));
    list.SetCount(2);
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1}));
    list.SetCapacity(50);
    EXPECT_GE(list.Capacity(), 50);
    // The list still holds 2 items, and a capacity below the count is refused rather than cutting
    // items off.
    EXPECT_EQ(MessageOf([&] { list.SetCapacity(1); }), u"List capacity out of bounds (1)");
    EXPECT_EQ(MessageOf([&] { list.SetCount(-1); }), u"List count out of bounds (-1)");
}

TEST(ListsPointerList, SortIsStable)
{
    // Sorted by value / 2, so pairs compare equal and must keep their order.
    TList list;
    for (int i : {5, 1, 4, 0, 3, 2})
        list.Add(P(i));
    // The keys are 2, 0, 2, 0, 1, 1 in list order. Within a pair the item added first must stay
    // first, so 1 precedes 0 and 5 precedes 4.
    list.Sort([](void* a, void* b) { return V(a) / 2 - V(b) / 2; });
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 0, 3, 2, 5, 4}));
}

TEST(ListsPointerList, BadIndexesRaiseTheListError)
{
    TList list;
    list.Add(P(0));
    list.Add(P(1));
    // With 2 items, index 2 is out of range for reading, deleting and as a move target. Insert
    // would take 2 as an append, so its first bad index is 3.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"List index out of bounds (2)", [&] { list.Items(2); }},
        {"List index out of bounds (-1)", [&] { list.Items(-1); }},
        {"List index out of bounds (2)", [&] { list.Delete(2); }},
        {"List index out of bounds (3)", [&] { list.Insert(3, P(2)); }},
        {"List index out of bounds (-1)", [&] { list.Insert(-1, P(2)); }},
        {"List index out of bounds (5)", [&] { list.SetItems(5, P(2)); }},
        {"List index out of bounds (9)", [&] { list.Exchange(0, 9); }},
        {"List index out of bounds (2)", [&] { list.Move(0, 2); }},
    };
    for (const auto& [message, action] : cases)
        EXPECT_EQ(MessageOf(action), Utf8ToString(message));
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 1}));  // nothing moved or lost

    TList empty;
    EXPECT_EQ(MessageOf([&] { empty.First(); }), u"List index out of bounds (0)");
    // The last index is the count minus one, so an empty list reports -1 here, where First reports
    // 0.
    EXPECT_EQ(MessageOf([&] { empty.Last(); }), u"List index out of bounds (-1)");
}

class TRecordingList : public TList {
public:
    // Clearing must happen here. Once the base destructor runs, the derived part is gone and a
    // virtual call no longer reaches this class's Notify or FLog.
    ~TRecordingList() override { Clear(); }
    std::vector<std::pair<int, TListNotification>> FLog;

protected:
    // V dereferences the item, so this relies on the list not notifying for null entries.
    void Notify(void* item, TListNotification action) override { FLog.emplace_back(V(item), action); }
};

TEST(ListsPointerList, DescendantsAreToldOfEveryItemThatComesAndGoes)
{
    TRecordingList list;
    list.Add(P(1));
    list.Add(nullptr);  // nothing to tell
    list.Insert(0, P(2));
    // Replacing an item reports two events, the old one deleted and then the new one added.
    list.SetItems(0, P(3));
    // Extract reports lnExtracted in place of lnDeleted, so an owning descendant can tell a
    // handover from a removal that should end the item.
    list.Extract(P(1));
    list.Add(P(4));
    list.Delete(0);
    list.Clear();
    using L = std::pair<int, TListNotification>;
    EXPECT_EQ(list.FLog, (std::vector<L>{{1, lnAdded}, {2, lnAdded}, {2, lnDeleted}, {3, lnAdded},
                                         {1, lnExtracted}, {4, lnAdded}, {3, lnDeleted}, {4, lnDeleted}}));
}

// Counts how many of its kind are alive.
struct TTracked {
    // Copying would not pass through this constructor although the copy's destructor lowers Alive,
    // so the tests handle these objects by pointer.
    explicit TTracked(int value) : FValue(value) { ++Alive; }
    ~TTracked() { --Alive; }
    int FValue;
    static int Alive;
};
int TTracked::Alive = 0;

TEST(ListsObjectList, OwnsItsItems)
{
    {
        TObjectList<TTracked> list;
        list.Add(new TTracked(1));
        list.Add(std::make_unique<TTracked>(2));
        list.Insert(0, new TTracked(0));
        list.Add(new TTracked(3));
        EXPECT_EQ(TTracked::Alive, 4);
        EXPECT_EQ(list[0]->FValue, 0);
        EXPECT_EQ(list.Last()->FValue, 3);

        list.Delete(0);
        EXPECT_EQ(TTracked::Alive, 3);
        EXPECT_EQ(list.Remove(list.First()), 0);
        EXPECT_EQ(TTracked::Alive, 2);

        // Extract gives up ownership. The object now belongs to taken, so Alive stays at 2 while
        // the list is down to one item.
        std::unique_ptr<TTracked> taken(list.Extract(list.First()));
        EXPECT_EQ(taken->FValue, 2);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(TTracked::Alive, 2);

        list.SetItems(0, new TTracked(9));  // the replaced item ends
        EXPECT_EQ(TTracked::Alive, 2);
        EXPECT_THROW(list.Items(1), EListError);
    }
    EXPECT_EQ(TTracked::Alive, 0);
}

TEST(ListsObjectList, ANonOwningListLeavesItemsAlone)
{
    TTracked a(1), b(2);
    {
        // Passing false turns ownership off. The items are local variables, so a delete by the
        // list would be undefined behaviour.
        TObjectList<TTracked> list(false);
        list.Add(&a);
        list.Add(&b);
        list.Delete(0);
        list.Clear();
    }
    EXPECT_EQ(TTracked::Alive, 2);
}

struct TCountingDeleter {
    // Static, so the total can still be read after the list and its deleter object are gone.
    static int Calls;
    void operator()(TTracked* item) const
    {
        ++Calls;
        delete item;
    }
};
int TCountingDeleter::Calls = 0;

TEST(ListsObjectList, EndsItemsThroughItsDeleterAndSorts)
{
    {
        TObjectList<TTracked, TCountingDeleter> list;
        for (int v : {3, 1, 2})
            list.Add(new TTracked(v));
        list.Sort([](TTracked* a, TTracked* b) { return a->FValue - b->FValue; });
        std::vector<int> values;
        for (TTracked* t : list)
            values.push_back(t->FValue);
        EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
        // Sorted 1, 2, 3 becomes 2, 3, 1 by the move and 3, 2, 1 by the exchange. Reordering must
        // not end items, which is why the deleter total below is exactly 3.
        list.Move(0, 2);
        list.Exchange(0, 1);
        EXPECT_EQ(list[0]->FValue, 3);
    }
    EXPECT_EQ(TCountingDeleter::Calls, 3);
    EXPECT_EQ(TTracked::Alive, 0);
}

}  // namespace
