/*
 * Keeps an ordered selection; Add turns away nulls and duplicates, so the other methods need not
 * check for them.
 */
#include "platform/ide/DesignIntf.h"

#include <algorithm>

TDesignerSelections::TDesignerSelections(std::initializer_list<TPersistent*> items)
{
    for (TPersistent* item : items)
        Add(item);
}

TPersistent* TDesignerSelections::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
    return FItems[static_cast<size_t>(index)];
}

// Adding a, b and a again answers 0, 1 and 0 and leaves two items; null answers -1.
int TDesignerSelections::Add(TPersistent* item)
{
    if (!item)
        return -1;
    auto found = std::find(FItems.begin(), FItems.end(), item);
    if (found != FItems.end())
        return static_cast<int>(found - FItems.begin());
    FItems.push_back(item);
    return Count() - 1;
}

bool TDesignerSelections::Remove(TPersistent* item)
{
    // Items behind the removed one move up, so positions answered earlier may change.
    return std::erase(FItems, item) > 0;
}

bool TDesignerSelections::Contains(const TPersistent* item) const
{
    return std::find(FItems.begin(), FItems.end(), item) != FItems.end();
}
