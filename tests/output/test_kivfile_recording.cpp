// Recording a run into a page file: page framing, the object table and its
// select records, user data, and EndDoc writing (or failing to write) the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include "output/KivFile.h"
#include "output/KivFileRecord.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/TempFile.h"
#include "test_kivfile_fixture.h"

using namespace kivfixture;

namespace {

// The process id in the name keeps test processes that run at the same time out of each other's
// files. Nothing is created here, and a test that writes the file also deletes it.
String TempPath(const char* name) {
    return GetTempDirectory() + Utf8ToString("kivfile_test_" + std::to_string(getpid()) + "_" + name);
}

// Keeps the indexes in record order with repeats, so a test can check both which table entries
// were selected and how often.
std::vector<int> SelectIndexes(const std::vector<TKivRecord>& records) {
    std::vector<int> indexes;
    for (const TKivRecord& r : records)
        if (r.Id == krSelect) indexes.push_back(r.Index);
    return indexes;
}

}  // namespace

// BeginDoc opens the first page by itself and EndDoc closes it, so even an empty run yields one
// page of three records: 101, 5 and 6.
TEST(KivFileRecording, APageWithoutDrawingIsSetupBeginEnd) {
    TKivKivFile file;
    file.BeginDoc();
    EXPECT_TRUE(file.Running());
    EXPECT_EQ(file.PercentDone(), 0);
    file.EndDoc();
    EXPECT_FALSE(file.Running());
    EXPECT_EQ(file.PercentDone(), 100);
    ASSERT_EQ(file.Pages().Count(), 1);
    // Page() counts from 0 while PageRecords() counts from 1, so both of these calls address the
    // same first page.
    EXPECT_EQ(file.Page(0)->Pos, 0);
    EXPECT_EQ(Ids(PageRecords(file, 1)), (std::vector<int>{101, 5, 6}));
    EXPECT_EQ(file.KivFileInfo.Pages, 1);
    EXPECT_EQ(file.KivFileInfo.Objects, 0);
}

// The objects are set in the order brush, font, pen, which gives them entries 0, 1 and 2. A new
// page selects them again as font, pen, brush, hence the indexes 1, 2, 0 and not the order of
// setting.
TEST(KivFileRecording, SelectionsCarryOverIntoEveryNewPageInFontPenBrushOrder) {
    TKivKivFile file;
    file.BeginDoc();
    TBrush brush;
    file.SetBrush(&brush);  // entry 0
    TFont font;
    file.SetFont(&font);    // entry 1
    TPen pen;
    file.SetPen(&pen);      // entry 2
    file.NewPage();
    file.NewPage();
    file.EndDoc();
    ASSERT_EQ(file.Pages().Count(), 3);
    EXPECT_EQ(Ids(PageRecords(file, 1)), (std::vector<int>{101, 5, 4, 4, 4, 6}));
    // Page 3 is checked as well because nothing is set on page 2: the selections have to survive a
    // page that only inherited them.
    for (int page : {2, 3}) {
        const auto records = PageRecords(file, page);
        EXPECT_EQ(Ids(records), (std::vector<int>{101, 5, 4, 4, 4, 6}));
        EXPECT_EQ(SelectIndexes(records), (std::vector<int>{1, 2, 0}));
    }
    // Each page starts right after the previous page's record 6: a 22-byte
    // setup record, record 5, three selects and record 6.
    EXPECT_EQ(file.Page(1)->Pos, 22 + 2 + 3 * 4 + 2);
}

TEST(KivFileRecording, OnlyTheSelectionsMadeCarryOver) {
    TKivKivFile file;
    file.BeginDoc();
    TPen pen;
    file.SetPen(&pen);
    file.NewPage();
    file.EndDoc();
    // Page 2 has a single select, for the pen. The brush and font were not set, so no record
    // stands in for them.
    EXPECT_EQ(Ids(PageRecords(file, 2)), (std::vector<int>{101, 5, 4, 6}));
}

TEST(KivFileRecording, EqualObjectsShareOneEntryAndEverySelectionIsRecorded) {
    TKivKivFile file;
    file.BeginDoc();
    TFont font;
    font.SetName(u"Arial");
    // Setting the same font again adds no table entry but still writes a select record each time.
    for (int i = 0; i < 3; ++i) file.SetFont(&font);
    TFont other;
    other.SetName(u"arial");  // face names compare case-sensitively
    file.SetFont(&other);
    TPen a, b;
    b.SetWidth(2);
    file.SetPen(&a);
    file.SetPen(&b);
    file.SetPen(&a);
    file.EndDoc();
    EXPECT_EQ(file.Objects()->Count(), 4);
    // Arial takes entry 0 and is selected three times, "arial" takes entry 1, pen a entry 2 and
    // pen b entry 3. Going back to pen a finds entry 2 again, so seven selections use four
    // entries.
    EXPECT_EQ(SelectIndexes(PageRecords(file, 1)), (std::vector<int>{0, 0, 0, 1, 2, 3, 2}));
    EXPECT_EQ(file.CurrFont(), 1);
    EXPECT_EQ(file.CurrPen(), 2);
}

TEST(KivFileRecording, AFullObjectTableRefusesANewEntry) {
    TKivKivFile file;
    file.BeginDoc();
    // Entries go straight into the table, which fills it without recording KivMaxObjects
    // selections.
    for (int i = 0; i < KivMaxObjects; ++i) {
        auto e = std::make_unique<TKivKivFileObject>();
        e->ObjectType = kotPen;
        // The colour equals the entry's index, so a pen of colour 5 has to be found at entry 5.
        // Width and mode have to match those of a default TPen, or the lookup below would miss.
        e->LogPen.Color = i;
        e->LogPen.Width = 1;
        e->LogPen.Mode = pmCopy;
        file.Objects()->Add(std::move(e));
    }
    TPen known;
    known.SetColor(5);
    file.SetPen(&known);  // an existing entry is still found
    EXPECT_EQ(file.CurrPen(), 5);
    TBrush brush;
    // No brush is in the table, so this selection needs a new entry. The count afterwards shows
    // that the refusal did not push the table past its limit.
    EXPECT_THROW(file.SetBrush(&brush), EKivFileError);
    EXPECT_EQ(file.Objects()->Count(), KivMaxObjects);
}

TEST(KivFileRecording, GraphicsRecordTheirKindAndEmptyOnesNothing) {
    TKivKivFile file;
    file.BeginDoc();
    // BeginDoc has already written the setup and page start, so "nothing recorded" means no growth
    // from this size rather than a size of 0.
    const int64_t start = file.Stream()->Size();
    TBitmap empty;
    // A bitmap without a size and a null graphic are both skipped silently, with no record and no
    // exception.
    file.Draw(1, 1, &empty);
    file.Draw(1, 1, nullptr);
    EXPECT_EQ(file.Stream()->Size(), start);
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    file.Draw(3, 4, &bitmap);
    file.StretchDraw(Rect(0, 0, 8, 8), &bitmap);
    file.EndDoc();
    const auto records = PageRecords(file, 1);
    ASSERT_EQ(Ids(records), (std::vector<int>{101, 5, 32, 33, 6}));
    EXPECT_EQ(records[2].Flags, 1);
    EXPECT_EQ(records[2].X, 3);
    EXPECT_FALSE(records[2].Block.empty());
    // Stretching to 8 by 8 does not change the stored picture: both records carry the same bytes
    // for the 2 by 2 bitmap.
    EXPECT_EQ(records[3].Block, records[2].Block);
}

TEST(KivFileRecording, TooManyPolygonPointsAreRefused) {
    TKivKivFile file;
    file.BeginDoc();
    const int64_t start = file.Stream()->Size();
    // 32768 points is one more than a signed 16-bit count can hold. Dropping one point gives
    // 32767, the largest accepted.
    std::vector<TPoint> points(32768);
    EXPECT_THROW(file.PolyDrawType(ptPolygon, points), EKivFileError);
    // The refusal has to come before the first byte is written, since a partial record would make
    // the rest of the page unreadable.
    EXPECT_EQ(file.Stream()->Size(), start);
    points.pop_back();
    file.PolyDrawType(ptPolygon, points);
    file.EndDoc();
    EXPECT_EQ(PageRecords(file, 1)[2].Points.size(), 32767u);
}

TEST(KivFileRecording, UserDataIsGivenDuringTheRun) {
    TKivKivFile file;
    TBytesStream before(Bytes{9, 9});
    file.SetUserStream(before);
    file.BeginDoc();
    // BeginDoc drops user data given earlier, so only what is set after it reaches the saved file.
    EXPECT_EQ(file.UserStream().Size(), 0);
    TBytesStream during(Bytes{1, 2, 3});
    file.SetUserStream(during);
    file.EndDoc();
    TKivKivFile loaded;
    Load(loaded, Saved(file));
    EXPECT_EQ(loaded.UserStream().Bytes(), (Bytes{1, 2, 3}));
}

TEST(KivFileRecording, WithoutCreateFileTheSetupOfTheStartIsKept) {
    TKivKivFile file;
    file.KivPrinterSetup().SetCopies(4);
    file.SetFileName(TempPath("nofile.kiv"));
    file.BeginDoc();
    file.KivPrinterSetup().SetCopies(7);  // as the output job does for the next page
    file.NewPage();
    file.EndDoc();
    EXPECT_FALSE(FileExists(file.FileName()));
    // EndDoc puts back the setup that was current at BeginDoc, 4 copies, although 7 was set during
    // the run.
    EXPECT_EQ(file.KivPrinterSetup().Copies(), 4);
    TKivPrinterSetup second;
    // The changed setup is not lost: page 2 was started with it and its own setup record still
    // gives 7.
    file.GetPagePrinterInfo(second, 2);
    EXPECT_EQ(second.Copies(), 7);
}

TEST(KivFileRecording, EndDocWritesTheFileWithTheStartSetup) {
    TKivKivFile file;
    file.KivPrinterSetup().SetCopies(4);
    file.SetCreateFile(true);
    file.SetFileName(TempPath("written.kiv"));
    file.SetDescription(u"Sales");
    file.BeginDoc();
    file.Textout(1, 2, u"x");
    file.KivPrinterSetup().SetCopies(7);
    file.NewPage();
    file.EndDoc();
    TKivKivFile loaded;
    loaded.LoadFromFile(file.FileName());
    // Deleted before the checks, so a failed expectation does not leave the file behind.
    DeleteFile(file.FileName());
    EXPECT_EQ(loaded.Pages().Count(), 2);
    EXPECT_EQ(loaded.Description(), u"Sales");
    EXPECT_EQ(loaded.KivPrinterSetup().Copies(), 4);
    EXPECT_EQ(loaded.KivFileHeader.HeaderLen, file.KivFileHeader.HeaderLen);
    EXPECT_EQ(StreamBytes(loaded), StreamBytes(file));
}

TEST(KivFileRecording, AFailedEndDocReportsAndLeavesAFinishedFile) {
    TKivKivFile file;
    file.KivPrinterSetup().SetCopies(4);
    file.SetCreateFile(true);
    file.SetFileName(u"/nonexistent-folder/sub/out.kiv");
    file.BeginDoc();
    file.MoveTo(1, 2);
    file.KivPrinterSetup().SetCopies(7);
    file.NewPage();
    // The folder does not exist, so writing fails. The exception must reach the caller, yet the
    // run still has to be closed: not running, 100 percent, both pages counted and the start setup
    // restored.
    EXPECT_THROW(file.EndDoc(), EStreamError);
    EXPECT_FALSE(file.Running());
    EXPECT_EQ(file.PercentDone(), 100);
    EXPECT_EQ(file.KivFileInfo.Pages, 2);
    EXPECT_EQ(file.KivPrinterSetup().Copies(), 4);

    const String elsewhere = TempPath("elsewhere.kiv");
    // The recording stays in memory after the failure, so it can still be saved under another
    // path.
    file.SaveToFile(elsewhere);
    TKivKivFile loaded;
    loaded.LoadFromFile(elsewhere);
    DeleteFile(elsewhere);
    EXPECT_EQ(loaded.Pages().Count(), 2);
    EXPECT_EQ(Ids(PageRecords(loaded, 1)), (std::vector<int>{101, 5, 23, 6}));
}

TEST(KivFileRecording, SavingWhileRecordingWritesNothing) {
    TKivKivFile file;
    file.BeginDoc();
    const String path = TempPath("running.kiv");
    // Both save calls return without an exception during a run and leave no output, so a
    // half-recorded document never gets out.
    file.SaveToFile(path);
    EXPECT_FALSE(FileExists(path));
    TMemoryStream out;
    file.SaveToStream(out);
    EXPECT_EQ(out.Size(), 0);
}

TEST(KivFileRecording, ASecondBeginDocStartsOver) {
    TKivKivFile file;
    file.BeginDoc();
    TPen pen;
    file.SetPen(&pen);
    file.NewPage();
    file.EndDoc();
    file.BeginDoc();
    EXPECT_EQ(file.Pages().Count(), 1);
    EXPECT_EQ(file.Objects()->Count(), 0);
    // -1 means that no pen is selected. If the old selection survived BeginDoc, the next NewPage
    // would write a select for an entry the emptied table no longer has.
    EXPECT_EQ(file.CurrPen(), -1);
    file.NewPage();
    file.EndDoc();
    EXPECT_EQ(Ids(PageRecords(file, 2)), (std::vector<int>{101, 5, 6}));
}

TEST(KivFileRecording, ASecondEndDocLeavesTheFinishedFileAsItWas) {
    // A second EndDoc could spoil the records in memory or the file on disk, so both modes are
    // run.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "written to a file" : "kept in memory");
        TKivKivFile file;
        const String path = TempPath("ended-twice.kiv");
        file.SetCreateFile(named);
        file.SetFileName(path);
        file.BeginDoc();
        file.Textout(1, 2, u"x");
        file.EndDoc();
        const std::vector<uint8_t> recorded = StreamBytes(file);
        std::vector<uint8_t> written;
        if (named) {
            // The stream is confined to this block so that the file is closed again before the
            // second EndDoc.
            TFileStream in(path, fmOpenRead);
            written = in.ReadBytes(in.Size());
        }
        file.EndDoc();
        EXPECT_EQ(StreamBytes(file), recorded);
        EXPECT_EQ(file.Pages().Count(), 1);
        if (named) {
            TFileStream in(path, fmOpenRead);
            EXPECT_EQ(in.ReadBytes(in.Size()), written);
            DeleteFile(path);
        }
    }
}

TEST(KivFileRecording, FramingAndDrawingOutsideADocumentAreRefused) {
    struct Case {
        const char* Name;
        void (*Call)(TKivKivFile&);
    } cases[] = {
        {"NewPage", [](TKivKivFile& f) { f.NewPage(); }},
        {"Textout", [](TKivKivFile& f) { f.Textout(1, 1, u"x"); }},
        {"LineTo", [](TKivKivFile& f) { f.LineTo(1, 1); }},
        {"SetPen", [](TKivKivFile& f) { TPen pen; f.SetPen(&pen); }},
        {"DrawBitmap", [](TKivKivFile& f) { TMemoryStream s; f.DrawBitmap(1, 1, s); }},
        {"WriteType", [](TKivKivFile& f) { f.WriteType(50); }},
    };
    // Each call is tried on an object that never began a document and on one that has ended. The
    // first must not gain a stream, and the second must keep its records byte for byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivKivFile fresh;
        EXPECT_THROW(c.Call(fresh), EKivOutputError);
        EXPECT_EQ(fresh.Stream(), nullptr);

        TKivKivFile ended;
        ended.BeginDoc();
        ended.EndDoc();
        const std::vector<uint8_t> recorded = StreamBytes(ended);
        EXPECT_THROW(c.Call(ended), EKivOutputError);
        EXPECT_EQ(StreamBytes(ended), recorded);
    }
    TKivKivFile fresh;
    // EndDoc is not in the table because it behaves differently: it throws when no document was
    // begun, but does nothing after a finished one.
    EXPECT_THROW(fresh.EndDoc(), EKivOutputError);
    EXPECT_FALSE(fresh.Running());
}

TEST(KivFileBase, PlainFileOperationsAreAbstractAndClearIsRepeatable) {
    TKivFile base;
    TMemoryStream m;
    // The base class holds the shared state but no file format, so saving, loading, playing and
    // sending all throw until a derived class supplies them.
    EXPECT_THROW(base.SaveToStream(m), EAbstractError);
    EXPECT_THROW(base.LoadFromStream(m), EAbstractError);
    EXPECT_THROW(base.PlayPage(nullptr, 1), EAbstractError);
    EXPECT_THROW(base.Send(&base), EAbstractError);
    base.Clear();
    base.Clear();
    EXPECT_EQ(base.Pages().Count(), 0);
    EXPECT_EQ(base.Stream(), nullptr);
    EXPECT_EQ(base.HorzScale(), 100);

    TKivPrinterSetup setup;
    setup.SetCopies(3);
    base.SetKivPrinterSetup(&setup);
    setup.SetCopies(5);
    // The setup is copied when it is set, so changing the caller's object to 5 afterwards leaves 3
    // here.
    EXPECT_EQ(base.KivPrinterSetup().Copies(), 3);
}

TEST(KivFileBase, ClearForgetsEverything) {
    TKivKivFile file;
    file.BeginDoc();
    TPen pen;
    file.SetPen(&pen);
    TBytesStream user(Bytes{1});
    file.SetUserStream(user);
    file.EndDoc();
    file.Clear();
    EXPECT_EQ(file.Stream(), nullptr);
    // Clear removes the object table itself and not just its entries, so code that runs after it
    // must expect null. A loaded empty file, by contrast, has a table with no entries.
    EXPECT_EQ(file.Objects(), nullptr);
    EXPECT_EQ(file.Pages().Count(), 0);
    EXPECT_EQ(file.CurrPen(), -1);
    EXPECT_EQ(file.UserStream().Size(), 0);
    file.Clear();

    // What is saved now is an empty file, not one that claims the old pages.
    TKivKivFile loaded;
    Load(loaded, Saved(file));
    EXPECT_EQ(loaded.Pages().Count(), 0);
    EXPECT_EQ(loaded.Objects()->Count(), 0);
}
