// Small sets over an enumeration, the framework's "set of" types: each
// element is one bit, so an enumeration may have at most 64 values.
#pragma once

#include <cstdint>
#include <initializer_list>

// Keeps a set in one 64-bit word, where the element with ordinal n is bit n, so union, difference
// and intersection are single bitwise operations. The operators build their results through
// FromBits, which takes a mask as it stands, even bits that no element names. A default set is
// empty.
template <typename E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> elements)
    {
        for (E e : elements)
            FBits |= Bit(e);
    }
    static constexpr TSet FromBits(uint64_t bits)
    {
        TSet s;
        s.FBits = bits;
        return s;
    }

    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr TSet& Include(E e) { FBits |= Bit(e); return *this; }
    constexpr TSet& Exclude(E e) { FBits &= ~Bit(e); return *this; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint64_t Bits() const { return FBits; }

    constexpr TSet operator+(TSet other) const { return FromBits(FBits | other.FBits); }
    constexpr TSet operator-(TSet other) const { return FromBits(FBits & ~other.FBits); }
    constexpr TSet operator*(TSet other) const { return FromBits(FBits & other.FBits); }
    constexpr TSet& operator+=(TSet other) { FBits |= other.FBits; return *this; }
    constexpr TSet& operator-=(TSet other) { FBits &= ~other.FBits; return *this; }
    constexpr bool operator==(const TSet&) const = default;

private:
    // The 1 is widened before the shift so that ordinals from 32 up still fit; ordinal 3 gives 8.
    // An ordinal must be 0 to 63, since a wider shift is undefined.
    static constexpr uint64_t Bit(E e) { return uint64_t(1) << static_cast<unsigned>(e); }
    uint64_t FBits = 0;
};
