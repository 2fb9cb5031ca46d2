/*
 * Checks the handle based memory calls: locks are counted and must be undone one by one, contents
 * survive between locks, and handles that are freed, invented or null are refused without harm to
 * the live block count.
 */
#include <gtest/gtest.h>

#include "platform/printers/GlobalMemory.h"

TEST(GlobalMemory, LockCountsNestAndTheBlockKeepsItsBytes)
{
    HGLOBAL block = GlobalAlloc(GHND, 10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 10u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bytes[i], 0);
    bytes[3] = 42;
    // A second lock gives the same address and only raises the count, so two unlocks are needed.
    EXPECT_EQ(GlobalLock(block), bytes);
    EXPECT_EQ(GlobalLockCount(block), 2u);
    EXPECT_EQ(GlobalUnlock(block), TRUE);   // still locked once
    EXPECT_EQ(GlobalUnlock(block), FALSE);  // now unlocked
    EXPECT_EQ(GlobalUnlock(block), FALSE);  // unlocking an unlocked block changes nothing
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(block))[3], 42);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, FreedAndMadeUpHandlesAreRefused)
{
    int live = GlobalLiveBlockCount();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(GlobalLiveBlockCount(), live + 1);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalLiveBlockCount(), live);
    // For GlobalFree a null result means success and getting the handle back means failure. The
    // null handle therefore cannot tell the two apart, while the other two can.
    for (HGLOBAL bad : {block, reinterpret_cast<HGLOBAL>(uintptr_t(12345)), HGLOBAL(nullptr)}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalUnlock(bad), FALSE);
        EXPECT_EQ(GlobalFree(bad), bad);
    }
    EXPECT_EQ(GlobalAlloc(GHND, 0), nullptr);
    // Both ends of the size range are refused: zero bytes and one byte above the maximum.
    EXPECT_EQ(GlobalAlloc(GHND, GlobalMaxBlockSize + 1), nullptr);
}
