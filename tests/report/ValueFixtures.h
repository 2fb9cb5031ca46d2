// Small makers and renderers shared by the typed-value and format tests: a
// value of each kind holding a given payload, and the payload read back as
// text so that table rows can state it.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/VekData.h"

namespace vektest {

using Factory = std::function<std::unique_ptr<TVekData>()>;

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads "0.3". Differences beyond
// that precision do not show in a row.
inline String Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return S(buf);
}

// A currency amount with its four decimals, from its raw ten-thousandths.
inline String Curr(Currency c)
{
    int64_t raw = c.Raw();
    // The sign is kept apart because the whole part can be zero: raw -5 must read "-0.0005", and
    // -5 / 10000 alone would lose the minus.
    bool negative = raw < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude does
    // not fit the signed type.
    uint64_t mag = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(mag / 10000), static_cast<unsigned long long>(mag % 10000));
    return S(buf);
}

// Two uppercase digits per byte with single spaces between, so 0x01, 0x02 reads "01 02"; no bytes
// give an empty text.
inline String Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!out.empty())
            out += ' ';
        out += buf;
    }
    return S(out);
}

inline std::vector<uint8_t> BytesOf(TStream& stream)
{
    // The caller's position is put back at the end, so looking at a stream does not disturb later
    // reads or writes on it.
    int64_t keep = stream.Position();
    stream.SetPosition(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty())
        stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(keep);
    return bytes;
}

// The stored payload itself, never through the conversions under test.
inline String Payload(TVekData& d)
{
    // The first matching cast wins, and a cast also matches derived classes, so a kind derived
    // from another listed here must be tested before its base. The null flag is not part of the
    // text.
    if (auto* s = dynamic_cast<TVekString*>(&d))
        return s->ValueString();
    if (auto* i = dynamic_cast<TVekInteger*>(&d))
        return IntToStr(i->ValueInteger());
    if (auto* t = dynamic_cast<TVekDateTime*>(&d))
        return Num(t->ValueDateTime());
    if (auto* b = dynamic_cast<TVekBoolean*>(&d))
        return b->ValueBoolean() ? u"true" : u"false";
    // The count follows the value, as in "2.5 n3", so equal values with different counts still
    // compare as different.
    if (auto* f = dynamic_cast<TVekFloat*>(&d))
        return Num(f->Calc().Value()) + u" n" + IntToStr(f->Calc().Count());
    if (auto* c = dynamic_cast<TVekCurrency*>(&d))
        return Curr(c->Calc().Value()) + u" n" + IntToStr(c->Calc().Count());
    if (auto* blob = dynamic_cast<TVekBlob*>(&d))
        return Hex(blob->ValueStream().Bytes());
    return u"(base)";
}

// Like the makers below, this returns a function: each call builds a new object that the caller
// owns, so a table row can be used repeatedly without carrying over changes.
inline Factory Base()
{
    return [] { return std::make_unique<TVekData>(); };
}

inline Factory Str(String text)
{
    return [text] {
        auto d = std::make_unique<TVekString>();
        d->SetValueString(text);
        return std::unique_ptr<TVekData>(std::move(d));
    };
}

inline Factory Int(int32_t v)
{
    return [v] {
        auto d = std::make_unique<TVekInteger>();
        d->SetValueInteger(v);
        return std::unique_ptr<TVekData>(std::move(d));
    };
}

inline Factory Flt(double v)
{
    return [v] {
        auto d = std::make_unique<TVekFloat>();
        d->SetValueFloat(v);
        return std::unique_ptr<TVekData>(std::move(d));
    };
}

// Takes raw ten-thousandths, so 12345 holds 1.2345 and no floating-point rounding enters.
inline Factory Cur(int64_t raw)
{
    return [raw] {
        auto d = std::make_unique<TVekCurrency>();
        d->SetValueCurrency(Currency::FromRaw(raw));
        return std::unique_ptr<TVekData>(std::move(d));
    };
}

inline Factory Date(double v, bool null = false)
{
    return [v, null] {
        auto d = std::make_unique<TVekDateTime>();
        d->SetValueDateTime(v);
        // Set after the value, so the flag passed in has the last word.
        d->SetIsNull(null);
        return std::unique_ptr<TVekData>(std::move(d));
    };
}

inline Factory Bool(bool v)
{
    return [v] {
        auto d = std::make_unique<TVekBoolean>();
        d->SetValueBoolean(v);
        return std::unique_ptr<TVekData>(std::move(d));
    };
}

template <typename Kind>
Factory BlobKind(std::vector<uint8_t> bytes)
{
    return [bytes] {
        auto d = std::make_unique<Kind>();
        // An empty vector may have a null data pointer, so nothing is written for it. After a
        // write the stream stands behind the last byte, and a reader has to rewind first, as
        // BytesOf does.
        if (!bytes.empty())
            d->ValueStream().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        return std::unique_ptr<TVekData>(std::move(d));
    };
}

inline Factory Blob(std::vector<uint8_t> bytes = {0x01, 0x02}) { return BlobKind<TVekBlob>(bytes); }
inline Factory Graphic(std::vector<uint8_t> bytes = {0x01, 0x02}) { return BlobKind<TVekGraphic>(bytes); }
inline Factory Unknown(std::vector<uint8_t> bytes = {}) { return BlobKind<TVekUnknown>(bytes); }

// Filled through SetAsString, not by writing bytes to the stream as BlobKind does, so what is
// stored depends on that conversion.
inline Factory Memo(String text)
{
    return [text] {
        auto d = std::make_unique<TVekMemo>();
        d->SetAsString(text);
        return std::unique_ptr<TVekData>(std::move(d));
    };
}

}  // namespace vektest
