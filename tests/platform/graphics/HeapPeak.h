// The most heap memory taken through operator new at one time while a scope
// is open: lets a test see how many copies of a picture a step keeps, without
// timing anything. Memory taken by C libraries (Cairo) is not counted.
#pragma once

#include <cstddef>
#include <cstdint>

class THeapPeak {
public:
    THeapPeak();
    ~THeapPeak();
    THeapPeak(const THeapPeak&) = delete;
    THeapPeak& operator=(const THeapPeak&) = delete;

    // Bytes above what was taken when the scope opened, at the highest point.
    int64_t Peak() const;
    // False in a sanitizer build, whose allocator is left alone: tests of
    // the peak skip there.
    static bool Counts();
};
