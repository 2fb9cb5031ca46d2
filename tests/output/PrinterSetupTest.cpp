// The printer setup: changed flags, comparisons, the fixed legacy record,
// record 101 byte for byte and read back from crafted bodies, and the trip
// through the driver settings.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "output/KivSetup.h"
#include "platform/rtl/Exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives the whole record as written to an empty stream: a two-byte id, a four-byte body length,
// then the body.
Bytes Written(const TKivPrinterSetup& ps) {
    TMemoryStream m;
    ps.WriteToStream(m);
    return m.Bytes();
}

// Low byte first. The parameter is an int so that callers can pass both -3, stored as FD FF, and
// 0xFFFF without a cast.
void Add16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Add32(Bytes& b, int32_t v) {
    // The value is made unsigned before shifting, so a negative number gives its two's complement
    // bytes: -4 becomes FC FF FF FF.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// A record as a page file holds it, without its id: length, body, then a
// marker that the next record would start with.
Bytes Record(const Bytes& body, int32_t length) {
    // The length is a parameter and not taken from the body, so that a case can store one that is
    // zero, negative or shorter than the body.
    Bytes b;
    Add32(b, length);
    b.insert(b.end(), body.begin(), body.end());
    Add16(b, 0xBEEF);
    return b;
}

// SetFlags walks the settings in this order and the results are compared as vectors, so expected
// flag lists must be written in the same order.
const TKivPrintSettings AllSettings[] = {
    kpsOrientation, kpsPaperSize, kpsPaperLength, kpsPaperWidth, kpsScale,    kpsCopies,      kpsDefaultSource,
    kpsPrintQuality, kpsColor,    kpsDuplex,      kpsYResolution, kpsTTOption, kpsCollate, kpsFormName};

std::vector<TKivPrintSettings> SetFlags(const TKivPrinterSetup& ps) {
    std::vector<TKivPrintSettings> set;
    for (TKivPrintSettings i : AllSettings)
        if (ps.PrintSet(i)) set.push_back(i);
    return set;
}

}  // namespace

TEST(PrinterSetupRecord, FreshSetupWritesTwentyTwoBytes) {
    TKivPrinterSetup ps;
    // Orientation, paper size, source and duplex are written even though no flag is set. A tag and
    // a value take two bytes each, so the four entries make the body length of 16.
    const Bytes expect = {0x65, 0x00, 0x10, 0x00, 0x00, 0x00,  // id 101, body 16
                          0x00, 0x00, 0x01, 0x00,              // orientation 1
                          0x01, 0x00, 0x01, 0x00,              // paper 1
                          0x06, 0x00, 0x01, 0x00,              // source 1
                          0x09, 0x00, 0x01, 0x00};             // duplex 1
    EXPECT_EQ(Written(ps), expect);
}

TEST(PrinterSetupRecord, LengthIsWrittenInTenthsOfAMillimetre) {
    TKivPrinterSetup ps;
    ps.SetLength(11.69);
    // 11.69 in times 254 is 2969.26, stored as 2969 or 0x0B99 in four bytes. The entry adds 2 + 4
    // bytes to the 16 of a fresh setup, hence the length 0x16, and it stands between tags 1 and 6.
    const Bytes expect = {0x65, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
                          0x02, 0x00, 0x99, 0x0B, 0x00, 0x00,  // 2969
                          0x06, 0x00, 0x01, 0x00, 0x09, 0x00, 0x01, 0x00};
    EXPECT_EQ(Written(ps), expect);
}

TEST(PrinterSetupRecord, EveryChangedSettingInTagOrder) {
    TKivPrinterSetup ps;
    ps.SetOrientation(2);
    ps.SetPaperSize(0x10009);  // only the low 16 bits are stored
    ps.SetLength(11.69);
    ps.SetWidth(0.75);  // 190.5 tenths: a tie, rounded to even
    ps.SetScale(75);
    ps.SetCopies(3);
    ps.SetSource(7);
    ps.SetPrintQuality(-3);
    ps.SetColor(1);
    ps.SetDuplex(3);
    ps.SetYResolution(600);
    ps.SetTTOption(1);
    ps.SetCollatedCopies(false);
    ps.SetFormName(u"A4");
    Bytes body;
    // The expected body is built by hand, tag first, then value. Tags 0 to 13 are the positions of
    // the settings in AllSettings. Lengths take four bytes, the collation one, the name its own
    // size, and the others two.
    Add16(body, 0); Add16(body, 2);
    Add16(body, 1); Add16(body, 9);
    Add16(body, 2); Add32(body, 2969);
    Add16(body, 3); Add32(body, 190);
    Add16(body, 4); Add16(body, 75);
    Add16(body, 5); Add16(body, 3);
    Add16(body, 6); Add16(body, 7);
    Add16(body, 7); Add16(body, -3);
    Add16(body, 8); Add16(body, 1);
    Add16(body, 9); Add16(body, 3);
    Add16(body, 10); Add16(body, 600);
    Add16(body, 11); Add16(body, 1);
    Add16(body, 12); body.push_back(0);
    // The name count is in bytes, not characters: "A4" is two UTF-16 units, so 4. No terminating
    // zero is written.
    Add16(body, 13); Add16(body, 4); body.insert(body.end(), {'A', 0, '4', 0});
    Bytes expect;
    Add16(expect, 101);
    // Ten entries of 4 bytes, two of 6, the collation's 3 and the name's 8 make 63. The stored
    // length leaves out the id and the length field itself.
    Add32(expect, static_cast<int32_t>(body.size()));
    expect.insert(expect.end(), body.begin(), body.end());
    EXPECT_EQ(Written(ps), expect);

    TKivPrinterSetup back;
    TBytesStream in(expect);
    // ReadFromStream begins at the length field, so the caller must already have consumed the two
    // id bytes.
    in.Seek(2, soBeginning);
    EXPECT_TRUE(back.ReadFromStream(in));
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_EQ(back.Orientation(), 2);
    EXPECT_EQ(back.PaperSize(), 9);
    // The record holds whole tenths of a millimetre, so 11.69 does not survive exactly: 2969 / 254
    // is about 11.6890.
    EXPECT_EQ(back.Length(), 2969 / 254.0);
    EXPECT_EQ(back.Width(), 190 / 254.0);
    EXPECT_EQ(back.PrintQuality(), -3);
    EXPECT_FALSE(back.CollatedCopies());
    EXPECT_EQ(back.FormName(), u"A4");
    EXPECT_EQ(SetFlags(back).size(), 14u);
}

TEST(PrinterSetupRecord, FreshRoundTripChangesNothing) {
    TKivPrinterSetup writer, reader;
    TBytesStream in(Written(writer));
    in.Seek(2, soBeginning);
    // The four values a fresh setup writes equal those the reader already has, so reading succeeds
    // without marking anything as changed.
    EXPECT_TRUE(reader.ReadFromStream(in));
    EXPECT_TRUE(reader.IsEqual(&writer));
    EXPECT_TRUE(SetFlags(reader).empty());
}

TEST(PrinterSetupRecord, LengthFieldIsPatchedOnAStreamAlreadyHoldingData) {
    TMemoryStream m;
    // Four bytes of earlier data move the record's id to offset 4 and its length field to offset
    // 6. The length must be patched relative to the record's start, or it would land in this data.
    m.WriteUInt32(0x11111111);
    TKivPrinterSetup ps;
    ps.SetFormName(u"Letter");
    ps.WriteToStream(m);
    // After going back to fill in the length, the writer must return to the end, or the next
    // record would overwrite this one.
    EXPECT_EQ(m.Position(), m.Size());
    m.Seek(6, soBeginning);
    // 16 bytes for the four entries of a fresh setup, 4 for the name's tag and count, and 12 for
    // six two-byte characters.
    EXPECT_EQ(m.ReadInt32(), 16 + 4 + 12);
    m.Seek(0, soBeginning);
    EXPECT_EQ(m.ReadUInt32(), 0x11111111u);
}

TEST(PrinterSetupRecord, CraftedBodiesReadBack) {
    struct Case {
        const char* name;
        Bytes body;
        // Because -1 is taken for this, a stored negative length has to be tested with another
        // value, such as -4.
        int32_t length;   // as stored; -1 means the body's own size
        bool answer;
        // May be null when the return value, the flags and the stream position say enough.
        std::function<void(const TKivPrinterSetup&)> check;
        std::vector<TKivPrintSettings> flags;
    };
    // Builds a body from 16-bit words only. Bodies with a one-byte or four-byte value therefore
    // have their own small lambdas in the table.
    auto body = [](std::initializer_list<int> words) {
        Bytes b;
        for (int w : words) Add16(b, w);
        return b;
    };
    // Each body is read into a fresh setup, so an expected value that was not in the body is the
    // fresh one, such as orientation 1 or length 11.0. Most values set their flag only when they
    // differ from it, while collation and the form name set theirs whenever they are read.
    const Case cases[] = {
        {"empty body", {}, 0, false, [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.Orientation(), 1); }, {}},
        {"negative length", body({0, 2}), -4, false,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.Orientation(), 1); }, {}},
        {"values equal to the reader's set no flag", body({0, 1, 1, 1, 6, 1, 9, 1}), -1, true, nullptr, {}},
        {"different values set their flags", body({0, 2, 4, 50, 9, 2}), -1, true,
         [](const TKivPrinterSetup& ps) {
             EXPECT_EQ(ps.Orientation(), 2);
             EXPECT_EQ(ps.Scale(), 50);
             EXPECT_EQ(ps.Duplex(), 2);
         },
         {kpsOrientation, kpsScale, kpsDuplex}},
        {"16-bit values are signed", body({1, 0xFFFF, 7, 0xFFFC}), -1, true,
         [](const TKivPrinterSetup& ps) {
             // 0xFFFF is read as -1 and 0xFFFC as -4. The fresh print quality is already -4, so
             // only the paper size gets a flag.
             EXPECT_EQ(ps.PaperSize(), -1);
             EXPECT_EQ(ps.PrintQuality(), -4);
         },
         {kpsPaperSize}},
        {"unknown tag stops the tags, not the reader", body({0, 2, 14, 6, 5}), -1, true,
         [](const TKivPrinterSetup& ps) {
             // Tag 14 lies past the last known tag 13. What was read before it stays, and the
             // entry after it, source 5, is not applied.
             EXPECT_EQ(ps.Orientation(), 2);
             EXPECT_EQ(ps.Source(), 1);
         },
         {kpsOrientation}},
        {"negative tag stops the tags", body({0xFFFF, 0, 2}), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.Orientation(), 1); }, {}},
        {"equal collation still sets its flag", [] { Bytes b; Add16(b, 12); b.push_back(1); return b; }(), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_TRUE(ps.CollatedCopies()); }, {kpsCollate}},
        {"any non-zero collation byte is true", [] { Bytes b; Add16(b, 12); b.push_back(7); return b; }(), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_TRUE(ps.CollatedCopies()); }, {kpsCollate}},
        {"odd name count gives count div 2 characters", body({13, 5, 'A', 'B', 'C'}), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.FormName(), u"AB"); }, {kpsFormName}},
        {"name ends at a zero character", body({13, 6, 'A', 0, 'C'}), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.FormName(), u"A"); }, {kpsFormName}},
        {"zero name count gives an empty name", body({13, 0, 9, 2}), -1, true,
         [](const TKivPrinterSetup& ps) {
             // A count of zero still counts as a name read: the flag is set although the name was
             // empty before, and the tag that follows is read normally.
             EXPECT_EQ(ps.FormName(), u"");
             EXPECT_EQ(ps.Duplex(), 2);
         },
         {kpsDuplex, kpsFormName}},
        {"negative name count reads no bytes", body({13, 0xFFFE, 9, 3}), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.Duplex(), 3); }, {kpsDuplex, kpsFormName}},
        {"non-ASCII name", body({13, 4, 0x00E9, 0x20AC}), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.FormName(), u"\u00e9\u20ac"); }, {kpsFormName}},
        {"paper width divided by 254", [] { Bytes b; Add16(b, 3); Add32(b, 2100); return b; }(), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.Width(), 2100 / 254.0); }, {kpsPaperWidth}},
        {"name count past the body's end is not applied", body({0, 2, 13, 40, 'A', 'B'}), -1, true,
         [](const TKivPrinterSetup& ps) {
             // The count asks for 40 bytes and only 4 are left, so the name stays empty and gets
             // no flag. The orientation read before it is kept.
             EXPECT_EQ(ps.Orientation(), 2);
             EXPECT_EQ(ps.FormName(), u"");
         },
         {kpsOrientation}},
        {"value cut by the body's end is not applied", body({0, 2, 2, 0x0B99}), -1, true,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.Length(), 11.0); }, {kpsOrientation}},
        {"body longer than its length", body({0, 2, 9, 3}), 4, true,
         [](const TKivPrinterSetup& ps) { EXPECT_EQ(ps.Duplex(), 1); }, {kpsOrientation}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t length = c.length == -1 ? static_cast<int32_t>(c.body.size()) : c.length;
        TBytesStream in(Record(c.body, length));
        TKivPrinterSetup ps;
        EXPECT_EQ(ps.ReadFromStream(in), c.answer);
        if (c.check) c.check(ps);
        EXPECT_EQ(SetFlags(ps), c.flags);
        // Covers the cases whose stored length fits the body. The 4 added below is the size of the
        // length field.
        if (length > 0 && length <= static_cast<int32_t>(c.body.size())) {
            // The next record is found where the length says, whatever the tags held.
            EXPECT_EQ(in.Position(), 4 + length);
            // The marker follows directly only if the length covers the whole body. In the case
            // with length 4, the next bytes are the rest of the body.
            if (length == static_cast<int32_t>(c.body.size())) {
                EXPECT_EQ(in.ReadUInt16(), 0xBEEF);
            }
        } else if (length <= 0) {
            // With a length of zero or less only the length field has been consumed, and no body
            // byte is touched.
            EXPECT_EQ(in.Position(), 4);
        }
    }
}

TEST(PrinterSetupRecord, StreamEndingInsideTheBodyStopsTheReading) {
    Bytes data;
    // The length promises 40 bytes but only 6 follow. Reading still answers true, keeps the
    // orientation it completed and leaves duplex at its fresh value.
    Add32(data, 40);
    Add16(data, 0); Add16(data, 2);
    Add16(data, 9);  // the value is missing
    TBytesStream in(data);
    TKivPrinterSetup ps;
    EXPECT_TRUE(ps.ReadFromStream(in));
    EXPECT_EQ(ps.Orientation(), 2);
    EXPECT_EQ(ps.Duplex(), 1);
    EXPECT_EQ(in.Position(), in.Size());

    // Two bytes cannot hold the four-byte length, so there is no record to read and the answer is
    // false.
    TBytesStream shortLength(Bytes{0x10, 0x00});
    EXPECT_FALSE(ps.ReadFromStream(shortLength));
}

TEST(PrinterSetup, FreshValues) {
    // Other tests lean on these values: the crafted bodies, the setting changes and the fallback
    // size all compare with them.
    TKivPrinterSetup ps;
    EXPECT_EQ(ps.Orientation(), 1);
    EXPECT_EQ(ps.PaperSize(), 1);
    EXPECT_EQ(ps.Length(), 11.0);
    EXPECT_EQ(ps.Width(), 8.5);
    EXPECT_EQ(ps.Scale(), 100);
    EXPECT_EQ(ps.Copies(), 1);
    EXPECT_EQ(ps.Source(), 1);
    EXPECT_EQ(ps.PrintQuality(), -4);
    EXPECT_EQ(ps.Color(), 2);
    EXPECT_EQ(ps.Duplex(), 1);
    EXPECT_EQ(ps.YResolution(), 0);
    EXPECT_EQ(ps.TTOption(), 2);
    EXPECT_TRUE(ps.CollatedCopies());
    EXPECT_EQ(ps.FormName(), u"");
    EXPECT_TRUE(SetFlags(ps).empty());
    // The four margins are summed for one check; they stay zero until a printer has reported its
    // page.
    EXPECT_EQ(ps.LeftPrintArea() + ps.TopPrintArea() + ps.RightPrintArea() + ps.BottomPrintArea(), 0);
}

namespace {

// One setting: how to change it, and whether the running comparison looks at it.
struct SettingChange {
    // The index names the one flag that the change must set.
    TKivPrintSettings index;
    std::function<void(TKivPrinterSetup&)> change;
    // Puts back the fresh value. It is used twice: first to show that an equal value sets no flag,
    // later to show that an earlier flag survives.
    std::function<void(TKivPrinterSetup&)> same;
    // False for scale, print quality, colour, y resolution and the TrueType option: a difference
    // in one of these leaves IsRunningEqual true.
    bool running;
};

const std::vector<SettingChange>& Changes() {
    // Each row pairs a changed value with the value from FreshValues, so a new default must be
    // entered in both places. The paper length differs by only 0.0000001, which shows that lengths
    // are compared without a tolerance.
    static const std::vector<SettingChange> changes = {
        {kpsOrientation, [](auto& p) { p.SetOrientation(2); }, [](auto& p) { p.SetOrientation(1); }, true},
        {kpsPaperSize, [](auto& p) { p.SetPaperSize(9); }, [](auto& p) { p.SetPaperSize(1); }, true},
        {kpsPaperLength, [](auto& p) { p.SetLength(11.0000001); }, [](auto& p) { p.SetLength(11.0); }, true},
        {kpsPaperWidth, [](auto& p) { p.SetWidth(8.27); }, [](auto& p) { p.SetWidth(8.5); }, true},
        {kpsScale, [](auto& p) { p.SetScale(50); }, [](auto& p) { p.SetScale(100); }, false},
        {kpsCopies, [](auto& p) { p.SetCopies(2); }, [](auto& p) { p.SetCopies(1); }, true},
        {kpsDefaultSource, [](auto& p) { p.SetSource(4); }, [](auto& p) { p.SetSource(1); }, true},
        {kpsPrintQuality, [](auto& p) { p.SetPrintQuality(300); }, [](auto& p) { p.SetPrintQuality(-4); }, false},
        {kpsColor, [](auto& p) { p.SetColor(1); }, [](auto& p) { p.SetColor(2); }, false},
        {kpsDuplex, [](auto& p) { p.SetDuplex(2); }, [](auto& p) { p.SetDuplex(1); }, true},
        {kpsYResolution, [](auto& p) { p.SetYResolution(600); }, [](auto& p) { p.SetYResolution(0); }, false},
        {kpsTTOption, [](auto& p) { p.SetTTOption(1); }, [](auto& p) { p.SetTTOption(2); }, false},
        {kpsCollate, [](auto& p) { p.SetCollatedCopies(false); }, [](auto& p) { p.SetCollatedCopies(true); }, true},
        {kpsFormName, [](auto& p) { p.SetFormName(u"a4"); }, [](auto& p) { p.SetFormName(u""); }, true},
    };
    return changes;
}

}  // namespace

TEST(PrinterSetup, EachSetterFlagsOnlyARealChangeAndComparisonsSeeIt) {
    for (const SettingChange& c : Changes()) {
        SCOPED_TRACE(static_cast<int>(c.index));
        TKivPrinterSetup ps, fresh;
        c.same(ps);
        EXPECT_TRUE(SetFlags(ps).empty());
        c.change(ps);
        EXPECT_EQ(SetFlags(ps), std::vector<TKivPrintSettings>{c.index});
        // Compared from both sides, since only one of the two setups carries a flag and the answer
        // must not depend on which one is asked.
        EXPECT_FALSE(ps.IsEqual(&fresh));
        EXPECT_FALSE(fresh.IsEqual(&ps));
        EXPECT_EQ(ps.IsRunningEqual(&fresh), !c.running);
        // Setting it back keeps the flag: flags only grow until cleared.
        c.same(ps);
        EXPECT_TRUE(ps.PrintSet(c.index));
        // Equality looks at the values alone: the flag is still set here and the setups count as
        // equal.
        EXPECT_TRUE(ps.IsEqual(&fresh));
        ps.ClearSettings();
        EXPECT_TRUE(SetFlags(ps).empty());
    }
}

TEST(PrinterSetup, FormNamesCompareCaseSensitively) {
    TKivPrinterSetup a, b;
    // Unlike the form-name lookup of KivGetForm, the comparisons treat A4 and a4 as different
    // names.
    a.SetFormName(u"A4");
    b.SetFormName(u"a4");
    EXPECT_FALSE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsRunningEqual(&b));
    b.SetFormName(u"A4");
    EXPECT_TRUE(a.IsEqual(&b));
}

TEST(PrinterSetup, AssignCopiesValuesFlagsAndDriverSettingsButNotPrintAreas) {
    TKivPrinterSetup src;
    src.SetOrientation(2);
    src.SetFormName(u"Legal");
    src.SetCollatedCopies(false);
    // Writes straight into the driver settings, past the setup's own setter. The copies flag must
    // therefore appear in the copied driver settings but not among the setup's flags.
    src.PrinterSettings().SetPSProperty(kpsCopies, 5);
    TKivPrinterSetup dst;
    // Gives the target a value and a flag that the source lacks; both must be gone after Assign,
    // which replaces and does not merge.
    dst.SetScale(40);
    dst.Assign(&src);
    EXPECT_TRUE(dst.IsEqual(&src));
    EXPECT_EQ(SetFlags(dst), (std::vector<TKivPrintSettings>{kpsOrientation, kpsCollate, kpsFormName}));
    EXPECT_EQ(dst.PrinterSettings().GetPSProperty(kpsCopies), 5);
    EXPECT_TRUE(dst.PrinterSettings().IsSet(kpsCopies));
    // A null source is accepted and leaves the target as it was.
    dst.Assign(nullptr);
    EXPECT_TRUE(dst.IsEqual(&src));
}

TEST(PrinterSetupLegacyRecord, PacksThirtySevenBytes) {
    TKivPrinterSetup ps;
    // 0x12345 becomes 0x2345, so the record starts with 45 23.
    ps.SetOrientation(0x12345);  // cut to its low 16 bits
    ps.SetPrintQuality(-2);
    // This record keeps lengths as eight-byte doubles in inches, not as the tenths of a millimetre
    // used in record 101.
    ps.SetLength(1.5);
    ps.SetCollatedCopies(false);
    TKivFilePrinterInfo info;
    ps.GetPrintInfo(info);
    const auto b = KivPackFilePrinterInfo(info);
    // Two 16-bit values, two doubles, eight more 16-bit values and one collation byte: 4 + 16 + 16
    // + 1 = 37. There is no form name in it.
    const Bytes expect = {0x45, 0x23, 0x01, 0x00,
                          0, 0, 0, 0, 0, 0, 0xF8, 0x3F,    // 1.5
                          0, 0, 0, 0, 0, 0, 0x21, 0x40,    // 8.5
                          100, 0, 1, 0, 1, 0, 0xFE, 0xFF,  // scale, copies, source, quality -2
                          2, 0, 1, 0, 0, 0, 2, 0, 0};      // colour, duplex, y resolution, TrueType, not collated
    EXPECT_EQ(Bytes(b.begin(), b.end()), expect);
}

TEST(PrinterSetupLegacyRecord, ReadingMarksEverySettingChangedAndKeepsTheFormName) {
    TKivPrinterSetup original;
    original.SetPaperSize(9);
    original.SetPrintQuality(-1);
    original.SetWidth(8.27);
    original.SetCopies(0xFFFF);
    TKivFilePrinterInfo info;
    original.GetPrintInfo(info);
    const auto packed = KivPackFilePrinterInfo(info);

    TKivPrinterSetup ps;
    ps.SetFormName(u"Keep");
    // Clears the flag that SetFormName set, so that the flags counted below come from SetPrintInfo
    // alone.
    ps.ClearSettings();
    ps.SetPrintInfo(KivUnpackFilePrinterInfo(packed.data(), packed.size()));
    EXPECT_EQ(ps.PaperSize(), 9);
    EXPECT_EQ(ps.PrintQuality(), -1);
    EXPECT_EQ(ps.Width(), 8.27);
    EXPECT_EQ(ps.Copies(), 65535);  // unsigned in the record
    EXPECT_EQ(ps.FormName(), u"Keep");
    // Includes settings whose value did not change, and even the form name, which the record does
    // not hold.
    EXPECT_EQ(SetFlags(ps).size(), 14u);

    // The oldest files lack the collation byte; their copies count as collated.
    Bytes old(packed.begin(), packed.end() - 1);
    EXPECT_TRUE(KivUnpackFilePrinterInfo(old.data(), old.size()).CollatedCopies);
    EXPECT_THROW(KivUnpackFilePrinterInfo(old.data(), 20), EReadError);
}

TEST(PrinterSetupDriver, OnlyChangedSettingsReachTheDriverSettingsAndNeverCollation) {
    TKivPrinterSetup ps;
    ps.SetLength(11.69);
    ps.SetWidth(8.27);
    ps.SetCopies(4);
    ps.SetCollatedCopies(false);
    ps.SetFormName(u"A4");
    ps.CopyToPrinterSettings();
    const TKivPrinterSettingsBase& s = ps.PrinterSettings();
    std::vector<TKivPrintSettings> set;
    for (TKivPrintSettings i : AllSettings)
        if (s.IsSet(i)) set.push_back(i);
    EXPECT_EQ(set, (std::vector<TKivPrintSettings>{kpsPaperLength, kpsPaperWidth, kpsCopies, kpsFormName}));
    // The sizes go to the driver in whole tenths of a millimetre, rounded and not cut: 11.69 * 254
    // = 2969.26 gives 2969, and 8.27 * 254 = 2100.58 gives 2101.
    EXPECT_EQ(s.GetPSProperty(kpsPaperLength), 2969);
    EXPECT_EQ(s.GetPSProperty(kpsPaperWidth), 2101);
    EXPECT_EQ(s.GetPSProperty(kpsCopies), 4);
    EXPECT_EQ(s.FormName(), u"A4");
}

TEST(PrinterSetupDriver, ReadingBackTakesEveryValueWithoutFlagsAndDefaultsAMissingSize) {
    TKivPrinterSetup ps;
    TKivPrinterSettingsBase& s = ps.PrinterSettings();
    // In the order of the setting numbers, from orientation at 0 to the TrueType option at 11. The
    // two lengths are tenths of a millimetre.
    const int values[] = {2, 9, 2970, 2100, 90, 3, 15, 600, 1, 2, 300, 3};
    for (int i = 0; i <= kpsTTOption; ++i) s.SetPSProperty(static_cast<TKivPrintSettings>(i), values[i]);
    s.SetFormName(u"A4");
    // The collation is not taken from the driver settings, so this false must survive the reading.
    ps.SetCollatedCopies(false);
    // Without this the flag set by the line above would hide whether the reading itself sets
    // flags.
    ps.ClearSettings();
    ps.CopyFromPrinterSettings();
    EXPECT_EQ(ps.Orientation(), 2);
    EXPECT_EQ(ps.PaperSize(), 9);
    EXPECT_EQ(ps.Length(), 2970 / 254.0);
    EXPECT_EQ(ps.Width(), 2100 / 254.0);
    EXPECT_EQ(ps.Scale(), 90);
    EXPECT_EQ(ps.Copies(), 3);
    EXPECT_EQ(ps.Source(), 15);
    EXPECT_EQ(ps.PrintQuality(), 600);
    EXPECT_EQ(ps.Color(), 1);
    EXPECT_EQ(ps.Duplex(), 2);
    EXPECT_EQ(ps.YResolution(), 300);
    EXPECT_EQ(ps.TTOption(), 3);
    EXPECT_EQ(ps.FormName(), u"A4");
    EXPECT_FALSE(ps.CollatedCopies());
    EXPECT_TRUE(SetFlags(ps).empty());

    // One size of zero or less spoils the pair: in the first case the width of 2100 is usable, yet
    // both sizes fall back to 11.0 by 8.5.
    for (auto [length, width] : {std::pair{0, 2100}, std::pair{2970, -1}}) {
        s.SetPSProperty(kpsPaperLength, length);
        s.SetPSProperty(kpsPaperWidth, width);
        ps.CopyFromPrinterSettings();
        EXPECT_EQ(ps.Length(), 11.0);
        EXPECT_EQ(ps.Width(), 8.5);
    }
}

namespace {

// A printer whose driver holds one device mode; the settings write into it and
// read everything back, as a driver reports all its fields.
struct FakeDriver {
    // Indexed by setting number, with the sizes in tenths of a millimetre. The form name is kept
    // apart as text, so its slot stays 0.
    std::array<int, KivPrintSettingsCount> Values{1, 9, 2970, 2100, 100, 1, 1, 600, 2, 1, 600, 2, 1, 0};
    String FormName = u"A4";
    std::vector<bool> SetValuesCalls;  // the Reset argument of each call
};

class FakeSettings : public TKivPrinterSettingsBase {
public:
    // Keeps a reference only, so the driver must outlive these settings.
    explicit FakeSettings(FakeDriver& driver) : FDriver(driver) {}
    void GetValues() override {
        // Stops before the collation, which this driver does not report.
        for (int i = 0; i <= kpsTTOption; ++i)
            SetPSProperty(static_cast<TKivPrintSettings>(i), FDriver.Values[i]);
        SetFormName(FDriver.FormName);
    }
    void SetValues(bool Reset) override {
        FDriver.SetValuesCalls.push_back(Reset);
        // This loop does include the collation, on purpose for the test: if the setup ever passed
        // it on, the driver's value would change and the check on it would fail.
        for (int i = 0; i <= kpsCollate; ++i)
            if (IsSet(static_cast<TKivPrintSettings>(i))) FDriver.Values[i] = GetPSProperty(static_cast<TKivPrintSettings>(i));
    }

private:
    FakeDriver& FDriver;
};

class FakePrinter : public TKivSetupPrinter {
public:
    FakeDriver Driver;
    // Switched off by a test to show that the printer count then reads as 0, whatever PrinterCount
    // returns here.
    bool Default = true;
    int PrinterCount() override { return 2; }
    bool HasDefaultPrinter() override { return Default; }
    TKivPrinterPageMetrics PageMetrics() override {
        // 600 dpi A4 with 0.25 in left, 0.1 in top, 0.5 in right and 0.2 in bottom margins.
        return {150, 60, 4961 - 300, 7016 - 120, 4961, 7016, 600, 600};
    }
    std::unique_ptr<TKivPrinterSettingsBase> NewPrinterSettings() override {
        return std::make_unique<FakeSettings>(Driver);
    }
};

// Installs a printer for one test and uninstalls it at the end of the scope, even when an
// assertion leaves early. It does not own the printer, which must be declared before it so that it
// is destroyed later.
class InstalledPrinter {
public:
    explicit InstalledPrinter(TKivSetupPrinter* p) { KivSetSetupPrinter(p); }
    ~InstalledPrinter() { KivSetSetupPrinter(nullptr); }
};

}  // namespace

TEST(PrinterSetupDriver, SetDataWritesChangesAndReadsTheDriverAndMarginsBack) {
    FakePrinter printer;
    InstalledPrinter installed(&printer);
    TKivPrinterSetup ps;
    EXPECT_EQ(ps.PrinterCount(), 2);
    EXPECT_EQ(ps.PixelsPerInchX(), 600);
    ps.SetOrientation(2);
    ps.SetCopies(3);
    ps.SetCollatedCopies(false);
    ps.SetData();
    // One call with Reset false. SetData pushes the flagged settings first and reads the driver
    // back afterwards.
    ASSERT_EQ(printer.Driver.SetValuesCalls, std::vector<bool>{false});
    EXPECT_EQ(printer.Driver.Values[kpsOrientation], 2);
    EXPECT_EQ(printer.Driver.Values[kpsCopies], 3);
    EXPECT_EQ(printer.Driver.Values[kpsCollate], 1);  // collation never goes to the driver
    // The paper size was never set in the setup, so the driver keeps its own 9 and does not
    // receive the fresh value 1.
    EXPECT_EQ(printer.Driver.Values[kpsPaperSize], 9);
    // The driver's values come back into the setup.
    EXPECT_EQ(ps.PaperSize(), 9);
    EXPECT_EQ(ps.Length(), 2970 / 254.0);
    EXPECT_EQ(ps.FormName(), u"A4");
    EXPECT_FALSE(ps.CollatedCopies());
    // The offsets in pixels divided by the resolution: 150 / 600 is 0.25 in, and for the top 60 /
    // 600 is 0.1 in.
    EXPECT_DOUBLE_EQ(ps.LeftPrintArea(), 0.25);
    EXPECT_DOUBLE_EQ(ps.TopPrintArea(), 0.1);
    EXPECT_DOUBLE_EQ(ps.RightPrintArea(), 0.5);
    EXPECT_DOUBLE_EQ(ps.BottomPrintArea(), 0.2);

    ps.SetDataReset();
    // SetDataReset differs here in the Reset argument, which reaches the driver as true.
    EXPECT_EQ(printer.Driver.SetValuesCalls, (std::vector<bool>{false, true}));

    printer.Default = false;
    EXPECT_EQ(ps.PrinterCount(), 0);
}

TEST(PrinterSetupDriver, WithoutAPrinterSetDataOnlyFillsTheDriverSettings) {
    InstalledPrinter none(&KivNoSetupPrinter());
    TKivPrinterSetup ps;
    ps.SetOrientation(2);
    ps.SetData();
    EXPECT_EQ(ps.PrinterCount(), 0);
    // The changed value still reaches the settings object, but nothing is read back: the paper
    // size stays 1 and the margins stay 0, also after GetData.
    EXPECT_EQ(ps.PrinterSettings().GetPSProperty(kpsOrientation), 2);
    EXPECT_EQ(ps.Orientation(), 2);
    EXPECT_EQ(ps.PaperSize(), 1);
    ps.GetData();
    EXPECT_EQ(ps.Orientation(), 2);
    EXPECT_EQ(ps.LeftPrintArea(), 0);
}
