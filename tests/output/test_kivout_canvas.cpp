// The output canvas: every drawing operation by destination (the record it
// writes into a page file, the call it makes on a device, nothing nowhere),
// the guards, the select records its font, pen and brush write, binding and
// unbinding device contexts, and rotated fonts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Numbers.h"
#include "test_kivout_support.h"

using namespace kivout;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The picture is built on first use and then shared by the tests that follow, so table rows can
// pass its address without owning anything. Its pixels are never painted: the tests look at which
// call or record comes out, not at the image.
TBitmap& SmallBitmap() {
    static const std::unique_ptr<TBitmap> b = [] {
        auto x = std::make_unique<TBitmap>();
        x->SetPixelFormat(pf24bit);
        x->SetSize(4, 3);
        return x;
    }();
    return *b;
}

// A small BMP file image, as a picture field would hand it over.
TMemoryStream& BitmapBytes() {
    // One stream serves every draw and nothing here rewinds it. The records are still expected to
    // hold the full bytes, so drawing has to work from the whole content and leave it unchanged.
    static const std::unique_ptr<TMemoryStream> bytes = [] {
        auto m = std::make_unique<TMemoryStream>();
        SmallBitmap().SaveToStream(*m);
        return m;
    }();
    return *bytes;
}

// The points are asymmetric, so a lost or reordered one shows up: flattened as x,y pairs they read
// 0,0,10,0,5,8 in the expected device lines.
const std::array<TPoint, 3> Triangle = {TPoint{0, 0}, TPoint{10, 0}, TPoint{5, 8}};

// One row feeds three tests: the same operation is recorded into a page file, drawn on a device
// and sent nowhere. A new canvas operation gets all three checks by adding a row.
struct DrawCase {
    const char* Name;
    // It takes the canvas as an argument because each test brings its own, bound to a different
    // destination.
    std::function<void(TKivCanvas&)> Draw;
    // The id alone doesn't always identify the operation: Arc, Chord and Pie share
    // krDrawShapeType, and Polygon and Polyline share krPolyDrawType. Those rows tell themselves
    // apart by Kind in CheckRecord.
    int RecordId;
    // Runs only once exactly one record is known to exist. It compares just the fields that matter
    // to the row, so the others are not pinned.
    std::function<void(const TKivRecord&)> CheckRecord;
    // The first device call; "" for none; nullptr when only a call's name is known.
    const char* DeviceLine;
    // Read only when DeviceLine is nullptr, and must then be set, because it goes straight into a
    // string search. It is matched as a prefix of any logged line, not only the first.
    const char* DeviceCallName;
};

// Device lines are compared as whole strings, with flags already combined: TA_RIGHT (2) with
// TA_BASELINE (24) gives the 26 of the first row. Rows whose arguments don't settle the exact
// calls name only the function.
const DrawCase DrawCases[] = {
    {"SetTextAlign", [](TKivCanvas& c) { c.SetTextAlign(TA_RIGHT | TA_BASELINE); }, krSetTextAlign,
     [](const TKivRecord& r) { EXPECT_EQ(r.Flags, TA_RIGHT | TA_BASELINE); }, "SetTextAlign(26)", nullptr},
    {"Textout", [](TKivCanvas& c) { c.Textout(10, 20, u"Total"); }, krTextout,
     [](const TKivRecord& r) {
         // Textout keeps its string in Text, whereas PTextOut and ExtTextout, which take a
         // character count, fill AnsiText.
         EXPECT_EQ(r.X, 10);
         EXPECT_EQ(r.Y, 20);
         EXPECT_EQ(r.Text, u"Total");
     },
     "TextOutW(10,20,\"Total\")", nullptr},
    {"Textout of nothing", [](TKivCanvas& c) { c.Textout(10, 20, u""); }, krTextout,
     [](const TKivRecord& r) { EXPECT_EQ(r.Text, u""); }, "", nullptr},
    {"MoveTo", [](TKivCanvas& c) { c.MoveTo(5, 6); }, krMoveTo,
     [](const TKivRecord& r) { EXPECT_EQ((TPoint{r.X, r.Y}), (TPoint{5, 6})); }, "MoveToEx(5,6)", nullptr},
    {"LineTo", [](TKivCanvas& c) { c.LineTo(7, 8); }, krLineTo,
     [](const TKivRecord& r) { EXPECT_EQ((TPoint{r.X, r.Y}), (TPoint{7, 8})); }, "LineTo(7,8)", nullptr},
    {"PTextOut", [](TKivCanvas& c) { c.PTextOut(1, 2, u"abcdef", 3); }, krPTextout,
     [](const TKivRecord& r) { EXPECT_EQ(r.AnsiText, "abc"); }, "TextOutW(1,2,\"abc\")", nullptr},
    {"ExtTextout", [](TKivCanvas& c) { c.ExtTextout(3, 4, ETO_CLIPPED, TRect{0, 0, 50, 20}, u"xyz", 2); },
     krExtTextout,
     [](const TKivRecord& r) {
         // ETO_CLIPPED is 4, the third number in the device line. The count of 2 cuts "xyz" to
         // "xy" before it is stored, so the record holds only what would be drawn.
         EXPECT_EQ(r.Flags, ETO_CLIPPED);
         EXPECT_EQ(r.Rect, (TRect{0, 0, 50, 20}));
         EXPECT_EQ(r.AnsiText, "xy");
     },
     "ExtTextOutW(3,4,4,0,0,50,20,\"xy\")", nullptr},
    // The bound canvas holds the stock null brush: clipped, not filled.
    {"TextRect", [](TKivCanvas& c) { c.TextRect(TRect{0, 0, 40, 10}, 1, 2, u"cut"); }, krTextRect,
     [](const TKivRecord& r) {
         // The 4 in the device line is ETO_CLIPPED without ETO_OPAQUE (2), which is what an
         // unfilled rectangle looks like in the log.
         EXPECT_EQ(r.Rect, (TRect{0, 0, 40, 10}));
         EXPECT_EQ(r.Text, u"cut");
     },
     "ExtTextOutW(1,2,4,0,0,40,10,\"cut\")", nullptr},
    {"FillRect", [](TKivCanvas& c) { c.FillRect(TRect{1, 2, 3, 4}); }, krFillRect,
     [](const TKivRecord& r) { EXPECT_EQ(r.Rect, (TRect{1, 2, 3, 4})); }, "FillRect(1,2,3,4)", nullptr},
    {"Rectangle", [](TKivCanvas& c) { c.Rectangle(1, 2, 30, 40); }, krRectangle,
     [](const TKivRecord& r) { EXPECT_EQ(r.Coords, (std::array<int32_t, 6>{1, 2, 30, 40, 0, 0})); },
     "Rectangle(1,2,30,40)", nullptr},
    {"RoundRect", [](TKivCanvas& c) { c.RoundRect(1, 2, 30, 40, 5, 6); }, krRoundRect,
     [](const TKivRecord& r) { EXPECT_EQ(r.Coords, (std::array<int32_t, 6>{1, 2, 30, 40, 5, 6})); },
     "RoundRect(1,2,30,40,5,6)", nullptr},
    {"Ellipse", [](TKivCanvas& c) { c.Ellipse(1, 2, 30, 40); }, krEllipse,
     [](const TKivRecord& r) { EXPECT_EQ(r.Coords, (std::array<int32_t, 6>{1, 2, 30, 40, 0, 0})); },
     "Ellipse(1,2,30,40)", nullptr},
    {"Draw", [](TKivCanvas& c) { c.Draw(5, 6, &SmallBitmap()); }, krDraw,
     [](const TKivRecord& r) {
         EXPECT_EQ((TPoint{r.X, r.Y}), (TPoint{5, 6}));
         EXPECT_EQ(r.Flags, 1);  // a bitmap
         // Only the presence of picture data is checked, since its encoding is up to the canvas.
         // DrawBitmap, which is handed ready-made bytes, is held to an exact copy.
         EXPECT_FALSE(r.Block.empty());
     },
     nullptr, "StretchDIBits"},
    {"StretchDraw", [](TKivCanvas& c) { c.StretchDraw(TRect{0, 0, 20, 10}, &SmallBitmap()); }, krStretchDraw,
     [](const TKivRecord& r) { EXPECT_EQ(r.Rect, (TRect{0, 0, 20, 10})); }, nullptr, "StretchDIBits"},
    {"ShadeRect", [](TKivCanvas& c) { c.ShadeRect(TRect{0, 0, 16, 16}, spMedium); }, krShadeRect,
     [](const TKivRecord& r) {
         EXPECT_EQ(r.Rect, (TRect{0, 0, 16, 16}));
         EXPECT_EQ(r.Kind, spMedium);
     },
     nullptr, "FillRect"},
    {"SetBkColor", [](TKivCanvas& c) { c.SetBkColor(0x123456); }, krSetBkColor,
     [](const TKivRecord& r) { EXPECT_EQ(r.Color, 0x123456); }, "SetBkColor(0x123456)", nullptr},
    {"TextJustify",
     [](TKivCanvas& c) { c.TextJustify(TRect{0, 0, 200, 12}, 0, 0, u"a b c", true, TRect{0, 0, 200, 50}); },
     krTextJustify,
     [](const TKivRecord& r) {
         // The paragraph rectangle (50 high) is stored apart from the line's own rectangle (12
         // high). On the device the row names only TextOutW, so the split of the words into calls
         // stays open.
         EXPECT_EQ(r.Text, u"a b c");
         EXPECT_TRUE(r.EndParagraph);
         EXPECT_EQ(r.FullRect, (TRect{0, 0, 200, 50}));
     },
     nullptr, "TextOutW"},
    {"DrawBitmap", [](TKivCanvas& c) { c.DrawBitmap(1, 2, &BitmapBytes()); }, krDrawBitmap,
     [](const TKivRecord& r) {
         EXPECT_EQ((TPoint{r.X, r.Y}), (TPoint{1, 2}));
         // The stream must arrive in the record byte for byte, without being decoded and encoded
         // again.
         EXPECT_EQ(r.Block, BitmapBytes().Bytes());
     },
     nullptr, "StretchDIBits"},
    {"StretchDrawBitmap", [](TKivCanvas& c) { c.StretchDrawBitmap(TRect{0, 0, 8, 6}, &BitmapBytes()); },
     krStretchDrawBitmap, [](const TKivRecord& r) { EXPECT_EQ(r.Block, BitmapBytes().Bytes()); }, nullptr,
     "StretchDIBits"},
    {"DrawCheckBox", [](TKivCanvas& c) { c.DrawCheckBox(TRect{0, 0, 10, 10}, kcsCheck, clRed, 2); },
     krDrawCheckBox,
     [](const TKivRecord& r) {
         EXPECT_EQ(r.Kind, kcsCheck);
         EXPECT_EQ(r.Color, clRed);
         EXPECT_EQ(r.Thickness, 2);
     },
     nullptr, "LineTo"},
    {"Arc", [](TKivCanvas& c) { c.Arc(1, 2, 30, 40, 5, 6, 7, 8); }, krDrawShapeType,
     [](const TKivRecord& r) {
         // The eight arguments are alternating x and y values and are split by axis: 1,30,5,7 go
         // to ShapeX and 2,40,6,8 to ShapeY. The device line has them back in call order.
         EXPECT_EQ(r.Kind, dtArc);
         EXPECT_EQ(r.ShapeX, (std::array<int32_t, 4>{1, 30, 5, 7}));
         EXPECT_EQ(r.ShapeY, (std::array<int32_t, 4>{2, 40, 6, 8}));
     },
     "Arc(1,2,30,40,5,6,7,8)", nullptr},
    {"Chord", [](TKivCanvas& c) { c.Chord(1, 2, 30, 40, 5, 6, 7, 8); }, krDrawShapeType,
     [](const TKivRecord& r) { EXPECT_EQ(r.Kind, dtChord); }, "Chord(1,2,30,40,5,6,7,8)", nullptr},
    {"Pie", [](TKivCanvas& c) { c.Pie(1, 2, 30, 40, 5, 6, 7, 8); }, krDrawShapeType,
     [](const TKivRecord& r) { EXPECT_EQ(r.Kind, dtPie); }, "Pie(1,2,30,40,5,6,7,8)", nullptr},
    {"Polygon", [](TKivCanvas& c) { c.Polygon(Triangle); }, krPolyDrawType,
     [](const TKivRecord& r) {
         EXPECT_EQ(r.Kind, ptPolygon);
         // The vector is built from the array because the record's points have a different
         // container type, and operator== needs both sides alike.
         EXPECT_EQ(r.Points, std::vector<TPoint>(Triangle.begin(), Triangle.end()));
     },
     "Polygon(0,0,10,0,5,8)", nullptr},
    {"Polyline", [](TKivCanvas& c) { c.Polyline(Triangle); }, krPolyDrawType,
     [](const TKivRecord& r) { EXPECT_EQ(r.Kind, ptPolyLine); }, "Polyline(0,0,10,0,5,8)", nullptr},
    {"Print3of9Barcode", [](TKivCanvas& c) { c.Print3of9Barcode(10, 20, 0, 30, 1, 3, false, false, u"*A*"); },
     krPrint3of9Barcode,
     [](const TKivRecord& r) {
         // The first six arguments land in this array in call order. The two flags and the text
         // have fields of their own.
         EXPECT_EQ(r.Barcode, (std::array<int32_t, 6>{10, 20, 0, 30, 1, 3}));
         EXPECT_FALSE(r.Inches);
         EXPECT_EQ(r.Text, u"*A*");
     },
     nullptr, "FillRect"},
    {"Print2of5Barcode", [](TKivCanvas& c) { c.Print2of5Barcode(10, 20, 0, 30, 1, 3, true, true, u"12"); },
     krPrint2of5Barcode,
     [](const TKivRecord& r) {
         EXPECT_TRUE(r.Inches);
         EXPECT_TRUE(r.Vertical);
         EXPECT_EQ(r.Text, u"12");
     },
     nullptr, "FillRect"},
};

// GoogleTest finds this overload through the namespace of DrawCase and uses it to describe the
// parameter. Without it a failing row would be printed as raw bytes.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.Name; }

// Joins the common output fixture with the row as a parameter, so each TEST_P below runs once per
// entry of DrawCases.
class CanvasDrawing : public OutputTest, public ::testing::WithParamInterface<DrawCase> {};

}  // namespace

TEST_P(CanvasDrawing, RecordsExactlyOneRecordIntoAPageFile) {
    const DrawCase& c = GetParam();
    Recording rec;
    // Taken after the recording is set up, so records written while starting the document are not
    // counted as the operation's own.
    const int64_t mark = rec.Mark();
    c.Draw(rec.Canvas());
    const std::vector<TKivRecord> records = rec.Since(mark);
    // Has to be an ASSERT: the lines below index records[0], which would be out of range if
    // nothing had been recorded.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Id, c.RecordId);
    c.CheckRecord(records[0]);
}

TEST_P(CanvasDrawing, DrawsOnTheBoundDevice) {
    const DrawCase& c = GetParam();
    DeviceCanvas device;
    // Drops whatever binding the canvas has logged, so the first line left belongs to the
    // operation.
    device.Clear();
    c.Draw(device.Canvas);
    const std::vector<std::string> lines = device.Lines();
    // An empty string demands silence, which is more than an unknown line. "Textout of nothing" is
    // such a row: it writes a record into a page file but makes no device call.
    if (c.DeviceLine && *c.DeviceLine == 0) {
        EXPECT_THAT(lines, IsEmpty());
    } else if (c.DeviceLine) {
        ASSERT_FALSE(lines.empty());
        // Only the first call is fixed, so an operation may make further calls after it.
        EXPECT_EQ(lines.front(), c.DeviceLine);
    } else {
        bool found = false;
        // rfind with position 0 looks only at the start of the line, so "FillRect" matches
        // "FillRect(0,0,16,16)" but not a line that merely contains the word.
        for (const std::string& line : lines) found = found || line.rfind(c.DeviceCallName, 0) == 0;
        EXPECT_TRUE(found) << c.DeviceCallName << " not among " << ::testing::PrintToString(lines);
    }
}

TEST_P(CanvasDrawing, DoesNothingNowhere) {
    const DrawCase& c = GetParam();
    DeviceCanvas device;
    // The device stays bound while the destination changes, so a call that slipped through would
    // still show up in its log.
    device.Canvas.SetDestination(kdNoWhere);
    device.Clear();
    SmallBitmap();  // the shared pictures are made before counting
    BitmapBytes();
    // Compared again after the draw: the log shows calls on this device, while the count also
    // reveals a pen, brush or font that was created and left behind.
    const int live = GdiLiveObjectCount();
    // No output job either: anything recorded would raise.
    c.Draw(device.Canvas);
    EXPECT_THAT(device.Lines(), IsEmpty());
    EXPECT_EQ(GdiLiveObjectCount(), live);
}

// GoogleTest requires unique test names made of letters, digits and underscores, so rows need
// names that still differ once spaces are removed.
INSTANTIATE_TEST_SUITE_P(Operations, CanvasDrawing, ::testing::ValuesIn(DrawCases),
                         [](const ::testing::TestParamInfo<DrawCase>& info) {
                             // "Textout of nothing" becomes "TextoutOfNothing".
                             std::string name;
                             // Starts false so that the first letter keeps its case. Only a letter
                             // after a gap is raised.
                             bool wordStart = false;
                             for (const char* p = info.param.Name; *p; ++p) {
                                 // std::isalnum and std::toupper are undefined for negative
                                 // values, which a plain char may hold.
                                 const auto c = static_cast<unsigned char>(*p);
                                 if (!std::isalnum(c)) {
                                     // Setting a flag instead of adding a character makes several
                                     // separators in a row count as one gap.
                                     wordStart = true;
                                     continue;
                                 }
                                 name += wordStart ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
                                 wordStart = false;
                             }
                             return name;
                         });

namespace {

// Needs no expected values, because each case must leave both the page file and the device log
// empty.
struct GuardCase {
    const char* Name;
    std::function<void(TKivCanvas&)> Draw;
};

}  // namespace

TEST_F(OutputTest, AbsentOrEmptyPicturesAndStreamsDrawAndRecordNothing) {
    // Never given a size, so it stands for a picture object that exists but has nothing in it. The
    // lambdas capture it and noBytes by reference, so both must be declared before the table.
    TBitmap empty;
    TMemoryStream noBytes;
    const GuardCase cases[] = {
        {"Draw of no graphic", [](TKivCanvas& c) { c.Draw(1, 1, nullptr); }},
        {"Draw of an empty bitmap", [&](TKivCanvas& c) { c.Draw(1, 1, &empty); }},
        {"StretchDraw of no graphic", [](TKivCanvas& c) { c.StretchDraw(TRect{0, 0, 5, 5}, nullptr); }},
        {"StretchDraw of an empty bitmap", [&](TKivCanvas& c) { c.StretchDraw(TRect{0, 0, 5, 5}, &empty); }},
        {"DrawBitmap of no stream", [](TKivCanvas& c) { c.DrawBitmap(1, 1, nullptr); }},
        {"DrawBitmap of no bytes", [&](TKivCanvas& c) { c.DrawBitmap(1, 1, &noBytes); }},
        {"StretchDrawBitmap of no bytes", [&](TKivCanvas& c) { c.StretchDrawBitmap(TRect{0, 0, 5, 5}, &noBytes); }},
        {"RtfDraw of no stream", [](TKivCanvas& c) { c.RtfDraw(TRect{0, 0, 5, 5}, nullptr, 0, -1, true); }},
        {"RtfDraw of no bytes", [&](TKivCanvas& c) { c.RtfDraw(TRect{0, 0, 5, 5}, &noBytes, 0, -1, true); }},
    };
    for (const GuardCase& g : cases) {
        SCOPED_TRACE(g.Name);
        // A new recording and a new device for each case keep one failure from spilling into the
        // next.
        Recording rec;
        const int64_t mark = rec.Mark();
        g.Draw(rec.Canvas());
        EXPECT_THAT(rec.Since(mark), IsEmpty());

        DeviceCanvas device;
        device.Clear();
        g.Draw(device.Canvas);
        EXPECT_THAT(device.Lines(), IsEmpty());
    }
}

TEST_F(OutputTest, RtfDrawRecordsTheStreamWithItsRange) {
    Recording rec;
    // Nine bytes in all. The range 3 to 7 passed below is only noted in the record; Block still
    // holds all nine, so the cut is left to whoever draws it.
    TBytesStream rtf(std::vector<uint8_t>{'{', '\\', 'r', 't', 'f', '1', ' ', 'x', '}'});
    const int64_t mark = rec.Mark();
    rec.Canvas().RtfDraw(TRect{1, 2, 100, 50}, &rtf, 3, 7, true);
    const std::vector<TKivRecord> records = rec.Since(mark);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Id, krRtfDraw);
    EXPECT_EQ(records[0].StartPos, 3);
    EXPECT_EQ(records[0].EndPos, 7);
    EXPECT_TRUE(records[0].SetDefFont);
    EXPECT_EQ(records[0].Block, rtf.Bytes());
}

TEST_F(OutputTest, DrawingIntoAPageFileWithoutADocumentRaises) {
    // The stages are tried in order: no output job at all, then a job whose document hasn't begun,
    // then one that has ended. Drawing raises in each, while changing a font or pen is tolerated.
    TKivCanvas canvas;
    canvas.SetDestination(kdKivFile);
    EXPECT_THROW(canvas.Textout(1, 1, u"x"), EKivOutputError);
    TKivOutput job;
    job.SetDestination(kdKivFile);
    canvas.SetKivOutput(&job);
    EXPECT_THROW(canvas.Rectangle(0, 0, 1, 1), EKivOutputError);
    // A font chosen before the document begins has nothing to go into yet.
    EXPECT_NO_THROW(canvas.Font()->SetName(u"Courier New"));

    // A finished page file takes no more records.
    job.BeginDoc();
    job.EndDoc();
    const int64_t size = job.KivFile()->Stream()->Size();
    EXPECT_THROW(job.KivCanvas()->LineTo(1, 1), EKivOutputError);
    // A pen change would normally write a select record. Here it must neither raise nor write,
    // which the unchanged stream size confirms.
    EXPECT_NO_THROW(job.KivCanvas()->Pen()->SetWidth(5));
    EXPECT_EQ(job.KivFile()->Stream()->Size(), size);
}

// --- Select records -------------------------------------------------------------

namespace {

struct SelectCase {
    const char* Name;
    std::function<void(TKivCanvas&)> Change;
    // Doubles as the expected total of records, so a change may write nothing besides its selects.
    int SelectRecords;
};

// Returns a font with equal content at another address, so the case using it shows that SetFont
// compares values, not pointers. The static copy outlives the call but is overwritten by the next
// one.
TFont* FontLike(TFont* f) {
    static TFont copy;
    copy.Assign(f);
    return &copy;
}

}  // namespace

TEST_F(OutputTest, EachChangeWritesItsSelectRecords) {
    // Fonts and the other tools behave differently: an equal font writes nothing, while an equal
    // brush or pen still writes one select, and a differing one writes two.
    const SelectCase cases[] = {
        {"one change of the font", [](TKivCanvas& c) { c.Font()->SetName(u"Courier New"); }, 1},
        {"an equal font", [](TKivCanvas& c) { c.SetFont(FontLike(c.Font())); }, 0},
        {"a differing font", [](TKivCanvas& c) {
             // Name and size both differ, yet one record is expected: the edits are made on a font
             // outside the canvas and reach it together through SetFont.
             TFont f;
             f.SetName(u"Times New Roman");
             f.SetSize(14);
             c.SetFont(&f);
         }, 1},
        {"an equal brush", [](TKivCanvas& c) {
             TBrush b;
             b.Assign(c.Brush());
             c.SetBrush(&b);
         }, 1},
        {"a differing brush", [](TKivCanvas& c) {
             TBrush b;
             b.SetColor(clRed);
             c.SetBrush(&b);
         }, 2},
        {"an equal pen", [](TKivCanvas& c) {
             TPen p;
             p.Assign(c.Pen());
             c.SetPen(&p);
         }, 1},
        {"a differing pen", [](TKivCanvas& c) {
             TPen p;
             p.SetWidth(3);
             c.SetPen(&p);
         }, 2},
        {"a change of the pen's colour", [](TKivCanvas& c) { c.Pen()->SetColor(clBlue); }, 1},
        {"a font angle", [](TKivCanvas& c) { c.SetFontAngle(30); }, 1},
        {"logical caches only", [](TKivCanvas& c) {
             // These setters update only the stored LOGBRUSH and LOGPEN, so they leave no record
             // of any kind.
             c.SetLogBrush(LOGBRUSH{BS_SOLID, 0xFF, 0});
             c.SetLogPen(LOGPEN{PS_DOT, {1, 0}, 0xFF});
         }, 0},
    };
    for (const SelectCase& s : cases) {
        SCOPED_TRACE(s.Name);
        Recording rec;
        const int64_t mark = rec.Mark();
        s.Change(rec.Canvas());
        const std::vector<TKivRecord> records = rec.Since(mark);
        EXPECT_EQ(CountId(records, krSelect), s.SelectRecords);
        // The line above counts the selects; this one makes sure that no record of another kind
        // came with them.
        EXPECT_EQ(static_cast<int>(records.size()), s.SelectRecords);
    }
}

TEST_F(OutputTest, FontPenAndBrushChangesNowhereSelectNothing) {
    DeviceCanvas device;
    device.Canvas.SetDestination(kdNoWhere);
    device.Clear();
    // Font, pen and brush changes usually create GDI objects, so an unchanged count shows that
    // none were made and kept for a destination that draws nothing.
    const int live = GdiLiveObjectCount();
    device.Canvas.Font()->SetName(u"Courier New");
    device.Canvas.Pen()->SetWidth(4);
    device.Canvas.Brush()->SetColor(clRed);
    device.Canvas.SetFontAngle(90);
    EXPECT_THAT(device.Lines(), IsEmpty());
    EXPECT_EQ(GdiLiveObjectCount(), live);
}

TEST_F(OutputTest, ABrushOnADeviceSetsTheBackgroundItPaintsWith) {
    DeviceCanvas device;
    device.Clear();
    device.Canvas.Brush()->SetColor(clRed);
    // A COLORREF keeps red in its lowest byte, so clRed appears as 0x0000FF and blue would be
    // 0xFF0000.
    EXPECT_THAT(device.Lines(), Contains("SetBkColor(0x0000FF)"));
    EXPECT_THAT(device.Lines(), Contains("SetBkMode(2)"));  // opaque
    // Without this the calls of the solid brush would still be in the log when the clear brush is
    // checked.
    device.Clear();
    device.Canvas.Brush()->SetStyle(bsClear);
    EXPECT_THAT(device.Lines(), Contains("SetBkMode(1)"));  // transparent
}

// --- Binding ------------------------------------------------------------------------

TEST_F(OutputTest, UnbindingPutsTheStockObjectsBackAndFreesTheCanvasObjects) {
    GdiRasterDevice d;
    d.Width = d.Height = 50;
    HDC dc = GdiCreateImageDC(d);
    // Counted after the device context exists, so that the context itself doesn't upset the
    // comparisons below.
    const int before = GdiLiveObjectCount();
    {
        TKivCanvas canvas;
        canvas.SetHandle(dc);
        canvas.Font()->SetName(u"Courier New");
        canvas.Pen()->SetWidth(3);
        canvas.Brush()->SetColor(clYellow);
        canvas.FillRect(TRect{0, 0, 5, 5});
        GdiDCState bound;
        ASSERT_TRUE(GdiGetDCState(dc, bound));
        // The handles the canvas reports must be the very ones selected in the context, not merely
        // objects with equal attributes.
        EXPECT_EQ(bound.Font, canvas.GetSelectFont());
        EXPECT_EQ(bound.Pen, canvas.GetSelectPen());
        EXPECT_EQ(bound.Brush, canvas.GetSelectBrush());
        EXPECT_GT(GdiLiveObjectCount(), before);

        // GDI won't delete a pen or brush that is still selected, so unbinding has to select the
        // stock objects before it frees its own.
        canvas.SetHandle(nullptr);
        GdiDCState state;
        ASSERT_TRUE(GdiGetDCState(dc, state));
        EXPECT_EQ(state.Font, GetStockObject(SYSTEM_FONT));
        EXPECT_EQ(state.Pen, GetStockObject(BLACK_PEN));
        // The brush put back is the null brush, not the white one a new device context starts
        // with.
        EXPECT_EQ(state.Brush, GetStockObject(NULL_BRUSH));
        EXPECT_EQ(GdiLiveObjectCount(), before);
        EXPECT_EQ(canvas.Handle(), nullptr);
    }
    // Checked again once the canvas is destroyed: its destructor must cope with having already
    // been unbound.
    EXPECT_EQ(GdiLiveObjectCount(), before);
    // The test created the context and deletes it; the canvas only borrows the handle.
    DeleteDC(dc);
}

TEST_F(OutputTest, BindingSelectsNothingUntilTheFirstChange) {
    DeviceCanvas device;
    // The canvas arrives bound, so it is released first to let the log capture a binding from its
    // beginning.
    device.Canvas.SetHandle(nullptr);
    GdiSetCallLog(device.DC, true);
    device.Clear();
    device.Canvas.SetHandle(device.DC);
    EXPECT_THAT(device.Lines(), IsEmpty());
    device.Canvas.Pen()->SetColor(clRed);
    // Comparing the whole log shows that changing the pen selects the pen alone and doesn't bring
    // in the font or brush.
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"SelectObject(pen,0,0,0x0000FF)"}));  // the stock pen is 0 wide
}

TEST_F(OutputTest, SetLogBrushReleasesTheHeldBrushForTheNullBrush) {
    DeviceCanvas device;
    device.Canvas.Brush()->SetColor(clYellow);
    // Kept so that its fate can be checked after the canvas has let go of it.
    HBRUSH held = device.Canvas.GetSelectBrush();
    device.Canvas.SetLogBrush(LOGBRUSH{BS_SOLID, 0x00FF00, 0});
    GdiDCState state;
    ASSERT_TRUE(GdiGetDCState(device.DC, state));
    EXPECT_EQ(state.Brush, GetStockObject(NULL_BRUSH));
    // GetObjectType returns 0 for a handle that is no longer valid, so the brush was really
    // deleted and not just taken out of the context.
    EXPECT_EQ(GetObjectType(held), 0u);
    // The new colour is remembered although the context holds the null brush: the logical brush
    // and the selected one may differ at this point.
    EXPECT_EQ(device.Canvas.LogBrush().lbColor, 0x00FF00u);
}

// --- Fonts --------------------------------------------------------------------------

TEST_F(OutputTest, FontHeightFollowsTheCanvasResolution) {
    DeviceCanvas device(300);
    TFont f;
    f.SetName(u"Arial");
    f.SetSize(10);
    device.Clear();
    device.Canvas.SetFont(&f);
    // 10 points at 300 dots per inch is 10 * 300 / 72 = 41.67, which MulDiv rounds to 42. The
    // minus sign makes GDI read it as character height instead of cell height.
    EXPECT_EQ(device.Canvas.LogFont().lfHeight, -MulDiv(10, 300, 72));
    EXPECT_EQ(device.Lines(), (std::vector<std::string>{"SelectObject(font,\"Arial\",-42,400,0,0,0,0)",
                                                         "SetTextColor(0x000000)"}));
}

TEST_F(OutputTest, SetFontAngleRotatesUntilTheFontChanges) {
    DeviceCanvas device;
    device.Canvas.Font()->SetName(u"Arial");
    device.Clear();
    device.Canvas.SetFontAngle(45);
    // Escapement counts tenths of a degree, so 45 degrees become 450.
    EXPECT_EQ(device.Canvas.LogFont().lfEscapement, 450);
    // The held font gives way to the system font, then the rotated one comes in.
    ASSERT_EQ(device.Lines().size(), 3u);
    EXPECT_THAT(device.Lines()[0], HasSubstr("\"System\""));
    EXPECT_THAT(device.Lines()[1], HasSubstr("\"Arial\""));
    EXPECT_THAT(device.Lines()[1], HasSubstr(",450)"));
    device.Canvas.SetFontAngle(12.34);
    // 12.34 degrees are 123.4 tenths, and the fraction is dropped.
    EXPECT_EQ(device.Canvas.LogFont().lfEscapement, 123);

    // Any later change of the font brings it back upright, so a caller must set the angle after
    // the font's other properties.
    device.Canvas.Font()->SetSize(14);
    EXPECT_EQ(device.Canvas.LogFont().lfEscapement, 0);

    Recording rec;
    rec.Canvas().Font()->SetName(u"Arial");
    rec.Canvas().SetFontAngle(90);
    // The recorded font is looked up by its index in the page file's object list, which shows that
    // the angle reaches the file and not just the canvas.
    const TKivKivFileObject* entry = rec.File().Objects()->Items(rec.File().CurrFont());
    EXPECT_EQ(entry->LogFont.Escapement, 900);
}

TEST_F(OutputTest, RtfDrawOnADeviceDrawsTheRangeInTheCanvasColours) {
    DeviceCanvas device(96, 400, 200);
    device.Canvas.Font()->SetColor(clNavy);
    // The text carries no colour of its own, so the colour it is drawn in has to come from the
    // canvas font.
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Hello rich world\\par}";
    TBytesStream stream(std::vector<uint8_t>(rtf.begin(), rtf.end()));
    device.Clear();
    // The range counts characters of the text, not bytes of the markup: 6 skips "Hello " and -1
    // runs to the end.
    device.Canvas.RtfDraw(TRect{10, 10, 390, 190}, &stream, 6, -1, false);
    // Collected over all text calls, because one line of text may be drawn in several pieces.
    std::string text;
    for (const GdiLogEntry& e : GdiGetCallLog(device.DC))
        if (e.Name == "ExtTextOutW" || e.Name == "TextOutW") text += StringToUtf8(e.Text);
    EXPECT_THAT(text, HasSubstr("rich world"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("Hello")));
    // The log was cleared after the font colour was set, so this call comes from RtfDraw itself.
    // Navy is 0x800000 with blue in the high byte.
    EXPECT_THAT(device.Lines(), Contains("SetTextColor(0x800000)"));
}

TEST_F(OutputTest, PicturesFirstTakeTheBrushAndFontColours) {
    // Covers both ways in, a picture object and a stream, each at its own size and stretched.
    const std::function<void(TKivCanvas&)> pictures[] = {
        [](TKivCanvas& c) { c.Draw(0, 0, &SmallBitmap()); },
        [](TKivCanvas& c) { c.StretchDraw(TRect{0, 0, 8, 8}, &SmallBitmap()); },
        [](TKivCanvas& c) { c.DrawBitmap(0, 0, &BitmapBytes()); },
        [](TKivCanvas& c) { c.StretchDrawBitmap(TRect{0, 0, 8, 8}, &BitmapBytes()); },
    };
    for (const auto& draw : pictures) {
        DeviceCanvas device;
        device.Canvas.Brush()->SetColor(clRed);
        device.Canvas.Font()->SetColor(clBlue);
        // Setting the colours above has already logged calls, and they must not pass for the ones
        // the picture makes.
        device.Clear();
        draw(device.Canvas);
        const std::vector<std::string> lines = device.Lines();
        ASSERT_GE(lines.size(), 2u);
        // The order is part of the rule: background from the brush, then text colour from the
        // font, both ahead of the picture. GDI uses these two colours when it paints a monochrome
        // bitmap.
        EXPECT_EQ(lines[0], "SetBkColor(0x0000FF)");
        EXPECT_EQ(lines[1], "SetTextColor(0xFF0000)");
    }
}
