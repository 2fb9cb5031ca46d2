#include "HeapPeak.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> Open{0};
std::atomic<int64_t> Taken{0};
std::atomic<int64_t> Start{0};
std::atomic<int64_t> Highest{0};

}  // namespace

// A sanitizer build keeps its own allocator, and with it its checks of every
// new and delete: there nothing is counted.
#if !defined(__SANITIZE_ADDRESS__)

// Every block carries its size in front of it, so that delete knows what it
// gives back; the counts only move while a scope is open.
namespace {

constexpr size_t Front = alignof(std::max_align_t);

void* Take(size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + Front));
    if (!block) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    const int64_t now = Taken.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
    if (Open.load() > 0) {
        int64_t high = Highest.load();
        while (now > high && !Highest.compare_exchange_weak(high, now)) {
        }
    }
    return block + Front;
}

void Give(void* p) {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - Front;
    Taken.fetch_sub(static_cast<int64_t>(*reinterpret_cast<size_t*>(block)));
    std::free(block);
}

}  // namespace

// Every form that pairs with the plain delete, so that no block reaches a
// delete of another allocator (the aligned forms keep their own pair).
void* operator new(size_t size) { return Take(size); }
void* operator new[](size_t size) { return Take(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Take(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Take(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, size_t) noexcept { Give(p); }
void operator delete[](void* p, size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }

bool THeapPeak::Counts() { return true; }

#else

bool THeapPeak::Counts() { return false; }

#endif

THeapPeak::THeapPeak() {
    Start = Taken.load();
    Highest = Start.load();
    ++Open;
}

THeapPeak::~THeapPeak() { --Open; }

int64_t THeapPeak::Peak() const { return Highest.load() - Start.load(); }
