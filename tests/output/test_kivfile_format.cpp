// The page-stream file byte for byte: every fixed record as the recorder
// writes it, the heading and entry layouts, a save/load round trip, and files
// of every older version built by hand from the format's description.
#include <gtest/gtest.h>

#include <functional>

#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pen.h"
#include "test_kivfile_fixture.h"

using namespace kivfixture;

namespace {

// One record method with its complete expected bytes. Record is a std::function so a case can
// build streams or point arrays before it writes, and Name appears in the failure trace.
struct RecordCase {
    const char* Name;
    std::function<void(TKivKivFile&)> Record;
    Bytes Expect;
};

// Takes ints so that characters and values such as 0xFE can stand in one list without narrowing
// errors. Each value is cut to its low byte, so a wider number has to be split by hand, low byte
// first: 300 becomes 0x2C, 1.
Bytes B(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<uint8_t>(x));
    return b;
}

}  // namespace

// A record is a 16-bit id followed by its payload, low byte first. Textout counts the bytes of its
// UTF-16 text, so "Ab" has length 4, while PTextout counts characters and stores one byte for
// each: 3 of the 4 characters of its text give 'x', 0xE9, 'y'. DrawShapeType stores its four X
// values first and then its four Y values, which is why 1, 3, 5, 7 come before 2, 4, 6, 8.
TEST(KivFileRecords, EachRecordIsWrittenByteForByte) {
    const RecordCase cases[] = {
        {"SetTextAlign", [](TKivKivFile& f) { f.SetTextAlign(24); }, B({20, 0, 24, 0})},
        {"Textout", [](TKivKivFile& f) { f.Textout(10, -2, u"Ab"); },
         B({21, 0, 10, 0, 0xFE, 0xFF, 4, 0, 0, 0, 'A', 0, 'b', 0})},
        {"Textout empty", [](TKivKivFile& f) { f.Textout(1, 2, u""); }, B({21, 0, 1, 0, 2, 0, 0, 0, 0, 0})},
        {"MoveTo", [](TKivKivFile& f) { f.MoveTo(96, 48); }, B({23, 0, 96, 0, 48, 0})},
        {"LineTo", [](TKivKivFile& f) { f.LineTo(300, 1); }, B({24, 0, 0x2C, 1, 1, 0})},
        {"PTextout", [](TKivKivFile& f) { f.PTextout(1, 2, u"x\u00E9yz", 3); },
         B({25, 0, 1, 0, 2, 0, 3, 0, 0, 0, 'x', 0xE9, 'y'})},
        {"ExtTextout", [](TKivKivFile& f) { f.ExtTextout(1, 2, 6, Rect(3, 4, 5, 6), u"q", 1); },
         B({26, 0, 1, 0, 2, 0, 6, 0, 3, 0, 4, 0, 5, 0, 6, 0, 1, 0, 0, 0, 'q'})},
        {"TextRect", [](TKivKivFile& f) { f.TextRect(Rect(1, 2, 3, 4), 5, 6, u"z"); },
         B({27, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 2, 0, 0, 0, 'z', 0})},
        {"FillRect", [](TKivKivFile& f) { f.FillRect(Rect(1, 2, 3, 4)); }, B({28, 0, 1, 0, 2, 0, 3, 0, 4, 0})},
        {"Rectangle", [](TKivKivFile& f) { f.Rectangle(1, 2, 3, 4); }, B({29, 0, 1, 0, 2, 0, 3, 0, 4, 0})},
        {"RoundRect", [](TKivKivFile& f) { f.RoundRect(1, 2, 3, 4, 5, 6); },
         B({30, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0})},
        {"Ellipse", [](TKivKivFile& f) { f.Ellipse(1, 2, 3, 4); }, B({31, 0, 1, 0, 2, 0, 3, 0, 4, 0})},
        {"ShadeRect", [](TKivKivFile& f) { f.ShadeRect(Rect(1, 2, 3, 4), spLight); },
         B({34, 0, 1, 0, 2, 0, 3, 0, 4, 0, 6, 0})},
        {"SetBkColor", [](TKivKivFile& f) { f.SetBkColor(0x00123456); }, B({35, 0, 0x56, 0x34, 0x12, 0})},
        {"TextJustify", [](TKivKivFile& f) { f.TextJustify(Rect(1, 2, 3, 4), 5, 6, u"a", true, Rect(7, 8, 9, 10)); },
         B({37, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 2, 0, 0, 0, 'a', 0, 1, 7, 0, 8, 0, 9, 0, 10, 0})},
        {"DrawBitmap",
         [](TKivKivFile& f) {
             // The stream's size goes before its data as a 32-bit number, here 2, so a reader
             // knows where the next record starts.
             TBytesStream s(B({0xAA, 0xBB}));
             s.SetPosition(1);  // written whole, whatever the position
             f.DrawBitmap(3, 4, s);
         },
         B({38, 0, 3, 0, 4, 0, 2, 0, 0, 0, 0xAA, 0xBB})},
        {"StretchDrawBitmap",
         [](TKivKivFile& f) {
             TBytesStream s(B({0xAA}));
             f.StretchDrawBitmap(Rect(1, 2, 3, 4), s);
         },
         B({39, 0, 1, 0, 2, 0, 3, 0, 4, 0, 1, 0, 0, 0, 0xAA})},
        {"RtfDraw",
         [](TKivKivFile& f) {
             // The 27 after the id is a length that counts itself: 4 for the length, 8 for the
             // rectangle, 1 for the flag, 4 each for start, end and data size, and 2 for the data.
             // The flag is passed last but stored before start and end.
             TBytesStream s(B({'{', '}'}));
             f.RtfDraw(Rect(1, 2, 3, 4), s, 5, -1, true);
         },
         B({40, 0, 27, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 1, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, '{', '}'})},
        {"DrawCheckBox", [](TKivKivFile& f) { f.DrawCheckBox(Rect(1, 2, 3, 4), kcsCheck, 0x0000FF, 2); },
         B({41, 0, 1, 0, 2, 0, 3, 0, 4, 0, 1, 0, 0xFF, 0, 0, 0, 2, 0})},
        {"DrawShapeType", [](TKivKivFile& f) { f.DrawShapeType(dtPie, 1, 2, 3, 4, 5, 6, 7, 8); },
         B({42, 0, 2, 0, 1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0, 8, 0, 0,
            0})},
        {"PolyDrawType",
         [](TKivKivFile& f) {
             // Points are stored with 32 bits per coordinate, unlike the 16-bit rectangles of most
             // records. 70000 is 0x00011170 and would not survive a 16-bit field; it comes out as
             // 0x70, 0x11, 1, 0.
             const TPoint pts[] = {Point(1, 2), Point(-1, 70000)};
             f.PolyDrawType(ptPolyLine, pts);
         },
         B({43, 0, 1, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 1, 0})},
        {"Print3of9Barcode", [](TKivKivFile& f) { f.Print3of9Barcode(1, 2, 3, 4, 5, 6, true, false, u"A"); },
         B({44, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 1, 0, 2, 0, 0, 0, 'A', 0})},
        {"Print2of5Barcode", [](TKivKivFile& f) { f.Print2of5Barcode(1, 2, 3, 4, 5, 6, false, true, u"1"); },
         B({45, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 1, 2, 0, 0, 0, '1', 0})},
        {"WritePrinterInfo",
         [](TKivKivFile& f) {
             // Fields that are not set here are expected as zero bytes. The collated flag is a
             // single byte at the very end of the record.
             TKivFilePrinterInfo pi;
             pi.Orientation = 2;
             pi.Copies = 3;
             pi.CollatedCopies = true;
             f.WritePrinterInfo(pi);
         },
         B({100, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 1})},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh file, so nothing selected or written by an earlier record can
        // change the bytes of a later one.
        TKivKivFile file;
        file.BeginDoc();
        // BeginDoc has already written the opening records of the first page. Taking the position
        // after it limits the comparison to what the case itself appends.
        const int64_t before = file.Stream()->Position();
        c.Record(file);
        EXPECT_EQ(StreamBytes(file, before), c.Expect);
    }
}

// Selecting a pen or brush produces two things: an entry in the object table and a short record in
// the stream that names the entry by its index. Both selections share record id 4; the index alone
// tells them apart, 0 for the pen and 1 for the brush.
TEST(KivFileRecords, SelectRecordsAndEntriesAreWrittenByteForByte) {
    TKivKivFile file;
    file.BeginDoc();
    const int64_t before = file.Stream()->Position();
    TPen pen;
    pen.SetColor(0x0000FF);
    pen.SetWidth(3);
    pen.SetStyle(psDash);
    TBrush brush;
    brush.SetColor(0x00FF00);
    brush.SetStyle(bsClear);
    file.SetPen(&pen);
    file.SetBrush(&brush);
    EXPECT_EQ(StreamBytes(file, before), B({4, 0, 0, 0, 4, 0, 1, 0}));
    file.EndDoc();

    TMemoryStream entries;
    // The entries do not go through the record stream, so they are written out separately here.
    // Each starts with a 16-bit kind, 2 for the pen and 3 for the brush, followed by the colour in
    // four bytes and then the style, with further fields for the pen.
    for (TKivKivFileObject* e : *file.Objects()) e->Write(entries);
    EXPECT_EQ(entries.Bytes(), B({2, 0, 0xFF, 0, 0, 0, 1, 3, 0, 4, 3, 0, 0, 0xFF, 0, 0, 1}));
}

// These layouts are packed field by field without padding, so the sizes and offsets checked here
// are part of the file format. Changing one makes existing files unreadable.
TEST(KivFileLayout, HeadingInfoAndFontHaveTheirFixedLayouts) {
    TKivFileHeader h;
    h.HeaderLen = 0x01020304;
    h.SetDescription(u"Hi");
    const auto hb = KivPackFileHeader(h);
    // 217 is 3 bytes of signature, 4 of key, 4 of version, 4 of header length and 202 for the
    // description, which is 101 UTF-16 units including the terminator. The version is the float
    // 5.0, whose bytes are 0, 0, 0xA0, 0x40.
    ASSERT_EQ(hb.size(), 217u);
    EXPECT_EQ(Bytes(hb.begin(), hb.begin() + 21),
              B({'K', 'I', 'V', 0xCF, 0x8A, 0x01, 0x00, 0x00, 0x00, 0xA0, 0x40, 4, 3, 2, 1, 'H', 0, 'i', 0, 0, 0}));

    // The first number takes four bytes and the other three take two each, ten in all. 600 is
    // 0x0258 and is stored as 0x58, 2.
    TKivFileInfo info{7, 3, 96, 600};
    const auto ib = KivPackFileInfo(info);
    EXPECT_EQ(Bytes(ib.begin(), ib.end()), B({7, 0, 0, 0, 3, 0, 96, 0, 0x58, 2}));

    TKivLogFont lf;
    lf.Color = 0x11223344;
    lf.Size = 12;
    lf.Italic = 1;
    lf.Escapement = 900;
    lf.Weight = 700;
    lf.CharSet = 1;
    lf.PitchAndFamily = 2;
    lf.SetName(u"Arial");
    const auto fb = KivPackLogFont(lf);
    // The name starts at offset 18 and has 32 UTF-16 units, so 18 + 64 gives 82 bytes.
    ASSERT_EQ(fb.size(), 82u);
    EXPECT_EQ(Bytes(fb.begin(), fb.begin() + 28), B({0x44, 0x33, 0x22, 0x11, 12, 0, 1, 0, 0, 0x84, 3, 0xBC, 2, 1, 0,
                                                    0, 0, 2, 'A', 0, 'r', 0, 'i', 0, 'a', 0, 'l', 0}));
    // "Arial" fills offsets 18 to 27, so its terminator has to be at 28.
    EXPECT_EQ(fb[28], 0);
    EXPECT_EQ(KivUnpackLogFont(fb.data()).GetName(), u"Arial");
}

// A text longer than its field is cut, not refused, and room is kept for the terminator: 100 of
// 101 units for the description and 31 of 32 for the font name.
TEST(KivFileLayout, LongTextsAreCutToTheirFields) {
    TKivFileHeader h;
    h.SetDescription(String(150, u'd'));
    EXPECT_EQ(h.GetDescription(), String(100, u'd'));
    EXPECT_EQ(h.Description[100], 0);
    TKivLogFont lf;
    lf.SetName(String(40, u'f'));
    EXPECT_EQ(lf.GetName(), String(31, u'f'));
}

// Loading and saving again must reproduce the file exactly. The input covers user data, a
// description that gets cut, two table entries, two pages with records and a last page left empty.
TEST(KivFileRoundTrip, SavedFileLoadsAndSavesToTheSameBytes) {
    TKivKivFile file;
    file.BeginDoc();
    TBytesStream user(B({1, 2, 3}));
    file.SetUserStream(user);
    file.SetDescription(String(150, u'x'));
    TFont font;
    font.SetName(u"Courier New");
    font.SetSize(9);
    file.SetFont(&font);
    file.Textout(5, 6, u"first");
    TPen pen;
    file.SetPen(&pen);
    file.LineTo(100, 100);
    file.NewPage();
    file.TextJustify(Rect(0, 0, 50, 10), 0, 0, u"a b", false, Rect(0, 0, 60, 10));
    file.NewPage();
    file.EndDoc();
    const Bytes first = Saved(file);

    // The header length sits at offset 11, after signature, key and version. It covers everything
    // in front of the record stream, so adding the stream's size must give the size of the whole
    // file.
    const int32_t headerLen = static_cast<int32_t>(first[11] | (first[12] << 8) | (first[13] << 16) | (first[14] << 24));
    EXPECT_EQ(static_cast<size_t>(headerLen) + static_cast<size_t>(file.Stream()->Size()), first.size());
    EXPECT_EQ(file.KivFileHeader.HeaderLen, headerLen);

    TKivKivFile loaded;
    Load(loaded, first);
    EXPECT_EQ(Saved(loaded), first);
    EXPECT_EQ(loaded.Pages().Count(), 3);
    EXPECT_EQ(loaded.Objects()->Count(), 2);
    EXPECT_EQ(loaded.Description(), String(100, u'x'));
    EXPECT_EQ(loaded.UserStream().Bytes(), B({1, 2, 3}));
    EXPECT_EQ(StreamBytes(loaded), StreamBytes(file));
    // Page positions are offsets into the record stream, so they must come back unchanged for
    // pages to be found after loading.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded.Page(i)->Pos, file.Page(i)->Pos);
    EXPECT_EQ(loaded.Objects()->Items(0)->LogFont.GetName(), u"Courier New");
}

TEST(KivFileRoundTrip, SavingLeavesTheRecordStreamWhereItWas) {
    TKivKivFile file;
    file.BeginDoc();
    file.MoveTo(1, 1);
    file.EndDoc();
    // A position in the middle of the stream is chosen because a save that left the stream at its
    // start or its end would then be noticed.
    file.Stream()->SetPosition(3);
    Saved(file);
    EXPECT_EQ(file.Stream()->Position(), 3);
}

// --- Older versions ------------------------------------------------------------

namespace {

// One page: a font, "Hi" at (10, 20), a justified line, then the end.
Fixture OnePage(float version) {
    // The version given here decides how the fixture and the code below lay out the file, so it
    // has to be the one the test means to read.
    Fixture f(version);
    f.Font("Arial");
    f.BeginPage();
    // Selects entry 0 of the object table, which is the font added above.
    f.Records.u16(4).i16(0);
    f.Records.u16(21).i16(10).i16(20);
    f.String("Hi");
    f.Records.u16(37).i16(1).i16(2).i16(3).i16(4).i16(5).i16(6);
    f.String("a b");
    f.Records.u8(1);
    // Version 1.0 has no second rectangle in a justified line. Writing it there would make the
    // reader take its eight bytes for the next records.
    if (version > 1.0f) f.Records.i16(11).i16(12).i16(13).i16(14);
    f.EndPage();
    return f;
}

}  // namespace

// Runs the same page through each version and checks the places where the layouts differ: the
// setup record, the second rectangle of a justified line and the printer settings.
TEST(KivFileVersions, EveryVersionUpToFiveReads) {
    struct Case {
        float Version;
        bool FullRectStored;
        bool Collated;  // what the printer settings say
    } cases[] = {{1.0f, false, true}, {1.5f, true, true}, {2.0f, true, true},
                 {3.0f, true, false}, {4.0f, true, true}, {5.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        TKivKivFile file;
        Load(file, OnePage(c.Version).Build());
        EXPECT_EQ(file.Version(), c.Version);
        EXPECT_EQ(file.Description(), u"Hand made");
        ASSERT_EQ(file.Objects()->Count(), 1);
        EXPECT_EQ(file.Objects()->Items(0)->ObjectType, kotFont);
        EXPECT_EQ(file.Objects()->Items(0)->LogFont.GetName(), u"Arial");
        EXPECT_EQ(file.KivPrinterSetup().Copies(), 2);
        if (c.Version < 4.0f) {
            EXPECT_EQ(file.KivPrinterSetup().CollatedCopies(), c.Collated);
        }

        const auto records = PageRecords(file, 1);
        // Before version 4 a page opens with setup record 100, from version 4 on with 101. The
        // other ids are the same in every version.
        const int begin = c.Version < 4.0f ? 100 : 101;
        ASSERT_EQ(Ids(records), (std::vector<int>{begin, 5, 4, 21, 37, 6}));
        EXPECT_EQ(records[3].Text, u"Hi");
        EXPECT_EQ(records[3].X, 10);
        EXPECT_EQ(records[4].Text, u"a b");
        EXPECT_TRUE(records[4].EndParagraph);
        // With no second rectangle stored, the line's own rectangle is expected in its place, so
        // version 1.0 gives (1, 2, 3, 4).
        const TRect expectFull = c.FullRectStored ? Rect(11, 12, 13, 14) : Rect(1, 2, 3, 4);
        EXPECT_EQ(records[4].FullRect.left, expectFull.left);
        EXPECT_EQ(records[4].FullRect.bottom, expectFull.bottom);

        TKivPrinterSetup page;
        EXPECT_TRUE(file.GetPagePrinterInfo(page, 1));
        EXPECT_EQ(page.Copies(), 2);
    }
}

// Up to version 4 a text is stored with one byte per character, so byte 0xE9 must become U+00E9 in
// the header as well as in records.
TEST(KivFileVersions, OlderTextsAreSingleByte) {
    Fixture f(4.0f);
    f.Description = "Caf\xE9";
    f.BeginPage();
    f.Records.u16(21).i16(0).i16(0);
    f.String("\xE9t\xE9");
    f.EndPage();
    TKivKivFile file;
    Load(file, f.Build());
    EXPECT_EQ(file.Description(), u"Caf\u00E9");
    // Index 2 because the page's setup record and its begin record come first.
    EXPECT_EQ(PageRecords(file, 1)[2].Text, u"\u00E9t\u00E9");
}

TEST(KivFileVersions, RefusedFilesLeaveTheObjectEmpty) {
    struct Case {
        const char* Name;
        Bytes File;
        const char16_t* Message;
    };
    // Both files are complete version 5.0 files with one header field changed afterwards, so the
    // refusal can come from that field alone. 101072 is one more than the key in the packed
    // header, 0x00018ACF.
    Fixture newer = OnePage(5.0f);
    newer.Version = 5.01f;
    Fixture badKey = OnePage(5.0f);
    badKey.Key = 101072;
    const Case cases[] = {
        {"version 5.01", newer.Build(), u"This KIV File Version is not supported"},
        {"bad key", badKey.Build(), u"ERROR: not an KIV file"},
        {"empty input", Bytes{}, u"ERROR: not an KIV file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivKivFile file;
        // A good file is loaded first, so there are pages, entries and records that the refused
        // load has to remove.
        Load(file, OnePage(5.0f).Build());
        try {
            Load(file, c.File);
            ADD_FAILURE() << "loaded";
        } catch (const EKivFileError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // Empty means empty lists and an empty stream, not null pointers, so a caller can go on
        // using the object after the exception.
        EXPECT_EQ(file.Pages().Count(), 0);
        ASSERT_NE(file.Objects(), nullptr);
        EXPECT_EQ(file.Objects()->Count(), 0);
        ASSERT_NE(file.Stream(), nullptr);
        EXPECT_EQ(file.Stream()->Size(), 0);
    }
}

TEST(KivFileVersions, UnknownEntryKindsAndOldVersionsAreNotSavedUnreadable) {
    Fixture unknown(5.0f);
    // An entry of kind 4 with nothing after it. It is written straight into the table, so the
    // count is set by hand.
    unknown.Objects.u16(4);
    unknown.ObjectCount = 1;
    unknown.BeginPage();
    unknown.EndPage();
    TKivKivFile file;
    Load(file, unknown.Build());
    ASSERT_EQ(file.Objects()->Count(), 1);
    EXPECT_EQ(file.Objects()->Items(0)->ObjectType, kotNone);
    TMemoryStream out;
    EXPECT_THROW(file.SaveToStream(out), EWriteError);

    TKivKivFile old;
    Load(old, OnePage(4.0f).Build());
    EXPECT_THROW(old.SaveToStream(out), EWriteError);
    // The same stream was used for both refused saves. A size of 0 shows that each was refused
    // before a single byte was written, so no partial file is left behind.
    EXPECT_EQ(out.Size(), 0);
}

// The file has a table entry but no page, so it stops where the records would begin. That counts
// as an empty document, and progress must still reach 100 although there is nothing to read.
TEST(KivFileVersions, AFileEndingAfterItsObjectTableHasNoRecords) {
    Fixture f(5.0f);
    f.Brush(0);
    TKivKivFile file;
    Load(file, f.Build());
    EXPECT_EQ(file.Stream()->Size(), 0);
    EXPECT_EQ(file.Objects()->Count(), 1);
    EXPECT_EQ(file.PercentDone(), 100);
}
