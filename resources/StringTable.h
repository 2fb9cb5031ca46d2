// The numbered string table of user texts, kept as data; the run-time layer's
// LoadStr is the way to read it.
#pragma once

#include <span>

struct StringTableEntry {
    int Id;
    const char16_t* Text;
};

// Entries sorted by id, each id once.
std::span<const StringTableEntry> StringTableEntries();
