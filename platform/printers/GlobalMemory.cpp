/*
 * Hands out zero-filled memory blocks under handle numbers kept in a single map. GlobalAlloc adds
 * an entry and GlobalFree erases it, while the functions that take a handle look it up first, so
 * an unknown one gives a plain failure result. Lock counts are only recorded; they do not hold
 * back a free.
 */
#include "platform/printers/GlobalMemory.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace {

struct Block {
    std::unique_ptr<std::max_align_t[]> Memory;
    size_t Size = 0;
    UINT Locks = 0;
};

struct BlockTable {
    std::map<uintptr_t, Block> Blocks;
    // Only ever moves up, by 4 a block, so a freed handle does not come to mean a newer block.
    // Starting above zero keeps the null handle out of the table.
    uintptr_t Next = 0x1000;
};

BlockTable& Table()
{
    static BlockTable table;
    return table;
}

Block* Find(HGLOBAL handle)
{
    auto& blocks = Table().Blocks;
    auto it = blocks.find(reinterpret_cast<uintptr_t>(handle));
    return it == blocks.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    if (bytes == 0 || bytes > GlobalMaxBlockSize)
        return nullptr;
    Block block;
    // Rounds up to whole max_align_t units so the memory suits any ordinary type: with 32-byte
    // units, 100 bytes take 4 units, while Size stays 100. The limit check above keeps the sum
    // from overflowing.
    size_t units = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    block.Memory.reset(new std::max_align_t[units]);
    std::memset(block.Memory.get(), 0, units * sizeof(std::max_align_t));
    block.Size = bytes;
    auto& table = Table();
    uintptr_t id = table.Next;
    table.Next += 4;
    table.Blocks.emplace(id, std::move(block));
    return reinterpret_cast<HGLOBAL>(id);
}

void* GlobalLock(HGLOBAL handle)
{
    Block* block = Find(handle);
    if (!block)
        return nullptr;
    ++block->Locks;
    return block->Memory.get();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    Block* block = Find(handle);
    if (!block || block->Locks == 0)
        return FALSE;
    --block->Locks;
    return block->Locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    auto& blocks = Table().Blocks;
    auto it = blocks.find(reinterpret_cast<uintptr_t>(handle));
    if (it == blocks.end())
        return handle;
    blocks.erase(it);
    return nullptr;
}

size_t GlobalSize(HGLOBAL handle)
{
    Block* block = Find(handle);
    return block ? block->Size : 0;
}

UINT GlobalLockCount(HGLOBAL handle)
{
    Block* block = Find(handle);
    return block ? block->Locks : 0;
}

int GlobalLiveBlockCount()
{
    return static_cast<int>(Table().Blocks.size());
}
