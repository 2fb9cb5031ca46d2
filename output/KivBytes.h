// Little-endian fields of fixed byte layouts (page-file headers, the printer
// record, picture headers): the one place their byte order is written down.
// Callers check that the bytes are there; these only pack and unpack.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t KivGetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t KivGetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t KivGetI32(const uint8_t* p) { return static_cast<int32_t>(KivGetU32(p)); }

inline uint64_t KivGetU64(const uint8_t* p)
{
    return static_cast<uint64_t>(KivGetU32(p)) | (static_cast<uint64_t>(KivGetU32(p + 4)) << 32);
}

inline void KivPutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void KivPutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void KivPutU64(uint8_t* p, uint64_t v)
{
    KivPutU32(p, static_cast<uint32_t>(v));
    KivPutU32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline float KivGetFloat(const uint8_t* p)
{
    const uint32_t bits = KivGetU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void KivPutFloat(uint8_t* p, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    KivPutU32(p, bits);
}

inline double KivGetDouble(const uint8_t* p)
{
    const uint64_t bits = KivGetU64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void KivPutDouble(uint8_t* p, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    KivPutU64(p, bits);
}
