// Movable memory blocks reached through handles, locked for access and
// unlocked after it, as the device-mode block of a printer is handed around.
// Handles are numbers in one table, never addresses; a stale or made-up handle
// is refused, not followed. GUI thread only.
#pragma once

#include <cstddef>

#include "platform/gdi/GdiTypes.h"

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block is always zero-filled. Null when bytes is 0 or above the limit.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's memory, the lock count raised; null for an unknown handle.
void* GlobalLock(HGLOBAL handle);
// TRUE while the block stays locked, FALSE once its lock count reaches 0
// (and for an unknown or unlocked handle).
BOOL GlobalUnlock(HGLOBAL handle);
// Null on success; the handle back when it is unknown. A locked block is freed
// too, as on the framework: whoever still holds its address must not use it.
HGLOBAL GlobalFree(HGLOBAL handle);
size_t GlobalSize(HGLOBAL handle);   // 0 for an unknown handle
UINT GlobalLockCount(HGLOBAL handle);  // 0 for an unknown handle

// Live blocks, for tests that look for leaks.
int GlobalLiveBlockCount();

// The largest block GlobalAlloc makes.
constexpr size_t GlobalMaxBlockSize = size_t(64) << 20;
