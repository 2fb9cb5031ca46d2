/*
 * Looks up a user text by number with a binary search, so the entries must be in ascending Id
 * order.
 */
#include "platform/rtl/StringTable.h"

#include <algorithm>

#include "resources/StringTable.h"

String LoadStr(int id)
{
    auto entries = StringTableEntries();
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const StringTableEntry& e, int v) { return e.Id < v; });
    if (it == entries.end() || it->Id != id)
        return String();
    return String(it->Text);
}
