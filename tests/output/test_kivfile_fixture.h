// Page files built byte by byte for the page-file tests, in every version's
// layout, and small helpers to look at what a page file recorded.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "platform/rtl/Streams.h"

namespace kivfixture {

using Bytes = std::vector<uint8_t>;

// Builds page files byte by byte, and reads back what a page file object holds. Out appends
// numbers low byte first and returns itself, so that fields can be chained. Fixture gathers the
// object table and the records in separate buffers, and Build puts the heading, page offsets and
// object table in front of the records. Page offsets count from the start of the records, so they
// stay right whatever the heading's length. BeginPage must come before the records of its page,
// because it notes where they start.
struct Out {
    Bytes b;
    Out& u8(int v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
    Out& u16(int v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
    // Negative values become two's complement: -1 is written as FF FF.
    Out& i16(int v) { return u16(static_cast<uint16_t>(static_cast<int16_t>(v))); }
    // The 64-bit parameter takes signed values, sizes and raw unsigned bit patterns alike; the low
    // 32 bits are written, so -5 gives FB FF FF FF.
    Out& i32(int64_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) u8((u >> (8 * i)) & 0xFF);
        return *this;
    }
    // Writes the bits of the float, not its rounded value: 5.0f is 0x40A00000 and comes out as 00
    // 00 A0 40.
    Out& f32(float v) { uint32_t u; std::memcpy(&u, &v, 4); return i32(u); }
    Out& f64(double v) {
        uint64_t u; std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) u8(static_cast<int>((u >> (8 * i)) & 0xFF));
        return *this;
    }
    Out& raw(const Bytes& x) { b.insert(b.end(), x.begin(), x.end()); return *this; }
    Out& ascii(const std::string& s) { for (char c : s) u8(static_cast<unsigned char>(c)); return *this; }
    Out& utf16(const std::u16string& s) { for (char16_t c : s) u16(c); return *this; }
    Out& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    size_t size() const { return b.size(); }
};

// A whole page file in the layout of Version, built from its parts.
struct Fixture {
    explicit Fixture(float version) : Version(version) {}

    float Version;
    int32_t Key = 101071;
    std::string Description = "Hand made";
    int PixelsX = 96, PixelsY = 96;
    int Copies = 2;
    Bytes UserData;
    std::vector<int32_t> PageOffsets;
    std::optional<int32_t> PagesOverride;  // the Pages field when it should lie
    // Changes the count in the heading while the table itself keeps its real entries.
    std::optional<int> ObjectsOverride;
    Out Objects;
    // Font, Pen and Brush raise this with each entry they write; the order of those calls gives
    // the indexes, from 0, that select records use.
    int ObjectCount = 0;
    Out Records;

    // --- object table ---
    void Font(const std::string& face, int size = 10, int weight = 400) {
        Objects.u16(1).i32(0x000080).u16(size).u8(0).u8(0).u8(0).u16(0).u16(weight).u8(0).u8(0).u8(0).u8(0).u8(0);
        if (Version < 5.0f) {
            // The face name fills a field of 32 characters, 32 bytes here and 64 from version 5
            // on. It must not be longer, as the unsigned subtraction would wrap.
            Objects.ascii(face).zeros(32 - face.size());
        } else {
            Objects.utf16(std::u16string(face.begin(), face.end())).zeros(2 * (32 - face.size()));
        }
        ++ObjectCount;
    }
    void Pen(int32_t color, int width) { Objects.u16(2).i32(color).u8(0).u16(width).u8(4); ++ObjectCount; }
    void Brush(int32_t color, int style = 0) { Objects.u16(3).i32(color).u8(style); ++ObjectCount; }

    // --- records ---
    void String(const std::string& s) {
        // The length is 16 bits wide before version 4 and 32 bits from then on. Version 5 counts
        // bytes, not characters, so "text" is written with length 8.
        if (Version < 4.0f) Records.u16(static_cast<int>(s.size())).ascii(s);
        else if (Version < 5.0f) Records.i32(static_cast<int64_t>(s.size())).ascii(s);
        else Records.i32(2 * static_cast<int64_t>(s.size())).utf16(std::u16string(s.begin(), s.end()));
    }
    // A page's opening: its printer settings (record 100 before version 4) and record 5.
    void BeginPage() {
        // Taken before anything is written, so the page starts at its printer settings record.
        PageOffsets.push_back(static_cast<int32_t>(Records.size()));
        if (Version < 4.0f) {
            Records.u16(100);
            PrinterInfo(Records, true);
        } else {
            Records.u16(101);
            SetupBody(Records);
        }
        Records.u16(5);
    }
    void EndPage() { Records.u16(6); }

    // The heading carries the collate byte from version 3 on, while record 100 in a page has it in
    // each version that uses that record.
    void PrinterInfo(Out& o, bool withCollate) const {
        o.u16(1).u16(9).f64(11.69).f64(8.27).u16(100).u16(Copies).u16(7).i16(-4).u16(1).u16(1).u16(0).u16(2);
        if (withCollate) o.u8(0);
    }
    // Tagged settings: orientation 2, paper 9, copies.
    void SetupBody(Out& o) const {
        // Built apart because its length goes in front: three settings of a 16-bit tag and a
        // 16-bit value make 12 bytes, and the length does not count its own four.
        Out body;
        body.i16(0).u16(2).i16(1).u16(9).i16(5).u16(Copies);
        o.i32(static_cast<int64_t>(body.size())).raw(body.b);
    }

    Bytes Build() const {
        Out o;
        o.ascii("KIV").i32(Key).f32(Version);
        const size_t headerLenAt = o.size();
        // Holds the place of the heading length, which is not known until the object table has
        // been written.
        o.i32(0);
        if (Version < 5.0f) {
            // Keeps at most 100 characters in a field of 101, so at least one zero ends the text:
            // "Hand made" is 9 characters and 92 zeros.
            o.ascii(Description.substr(0, 100)).zeros(101 - std::min<size_t>(Description.size(), 100));
        } else {
            std::u16string d(Description.begin(), Description.end());
            d = d.substr(0, 100);
            o.utf16(d).zeros(2 * (101 - d.size()));
        }
        o.i32(PagesOverride.value_or(static_cast<int32_t>(PageOffsets.size())))
            .u16(ObjectsOverride.value_or(ObjectCount))
            .u16(PixelsX)
            .u16(PixelsY);
        if (Version < 3.0f) {
            PrinterInfo(o, false);
        } else if (Version < 4.0f) {
            PrinterInfo(o, true);
        } else {
            o.u16(101);
            SetupBody(o);
        }
        o.i32(static_cast<int64_t>(UserData.size())).raw(UserData);
        // Writes the real offsets even when PagesOverride put another count in the heading.
        for (int32_t p : PageOffsets) o.i32(p);
        o.raw(Objects.b);
        // Counts from the first byte of the file to the end of the object table, which is where
        // the records start.
        const uint32_t headerLen = static_cast<uint32_t>(o.size());
        for (int i = 0; i < 4; ++i) o.b[headerLenAt + i] = static_cast<uint8_t>(headerLen >> (8 * i));
        o.raw(Records.b);
        return o.b;
    }
};

inline void Load(TKivKivFile& file, const Bytes& bytes) {
    TBytesStream in(bytes);
    file.LoadFromStream(in);
}

inline Bytes Saved(TKivKivFile& file) {
    TMemoryStream out;
    file.SaveToStream(out);
    return out.Bytes();
}

inline Bytes StreamBytes(TKivKivFile& file, int64_t from = 0) {
    TKivStream& s = *file.Stream();
    const int64_t kept = s.Position();
    // The start must not lie beyond the end of the stream, or the size would turn negative before
    // the cast.
    Bytes b(static_cast<size_t>(s.Size() - from));
    s.SetPosition(from);
    s.Read(b.data(), static_cast<int64_t>(b.size()));
    // Puts the position back, so looking at the bytes does not disturb a test that goes on using
    // the stream.
    s.SetPosition(kept);
    return b;
}

// The records of one page, decoded.
inline std::vector<TKivRecord> PageRecords(TKivKivFile& file, int page) {
    std::vector<TKivRecord> records;
    // Page numbers start at 1 here but at 0 in Page(). Unlike StreamBytes, this leaves the stream
    // where reading stopped.
    file.Stream()->SetPosition(file.Page(page - 1)->Pos);
    TKivRecord r;
    while (KivReadRecord(file, r)) {
        records.push_back(r);
        // Checked after the record is stored, so the end-of-page or unknown record is the last one
        // in the result.
        if (!r.Known || r.Id == krEndPage) break;
    }
    return records;
}

inline std::vector<int> Ids(const std::vector<TKivRecord>& records) {
    std::vector<int> ids;
    for (const TKivRecord& r : records) ids.push_back(r.Id);
    return ids;
}

}  // namespace kivfixture
