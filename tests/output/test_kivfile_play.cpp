// Playing recorded pages onto device contexts: scaling and zoom, the
// one-pixel rule on screens, which pages of a running or finished file play,
// the select rules, registered record types, the printer setup of a page,
// pictures and rich text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "output/KivFile.h"
#include "output/KivImg.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Pen.h"
#include "test_kivbitmap_fixture.h"
#include "test_kivfile_fixture.h"

using namespace kivfixture;

namespace {

// A raster device context of 200 by 200 pixels that records its GDI calls as text, so a test can
// compare what a page drew without looking at pixels. It owns the handle and deletes it at the end
// of its scope.
class TLoggedDC {
public:
    // The technology decides whether playback treats the device as a screen or a printer. Both
    // directions get the same resolution, so one factor applies to x and y.
    explicit TLoggedDC(int dpi, int technology = DT_RASDISPLAY) {
        GdiRasterDevice device;
        device.Width = 200;
        device.Height = 200;
        device.DpiX = device.DpiY = dpi;
        device.Technology = technology;
        FDC = GdiCreateImageDC(device);
        // Logging starts before the handle is handed out, so the first call of a page is already
        // in the log.
        GdiSetCallLog(FDC, true);
    }
    ~TLoggedDC() { DeleteDC(FDC); }
    HDC Handle() const { return FDC; }
    // The drawing calls, without the object selection and state calls around them.
    std::vector<std::string> Drawing() const {
        std::vector<std::string> lines;
        // State calls are dropped by name and everything else is kept, including MoveToEx. A test
        // that cares about the pen or the colours in force has to read All() instead.
        for (const GdiLogEntry& e : GdiGetCallLog(FDC))
            if (e.Name != "SelectObject" && e.Name != "SetBkColor" && e.Name != "SetBkMode" && e.Name != "SetTextColor")
                lines.push_back(e.Line);
        return lines;
    }
    std::vector<std::string> All() const { return GdiGetCallLogLines(FDC); }
    // Empties the log so that a second page can be played on the same device and compared on its
    // own.
    void Clear() { GdiClearCallLog(FDC); }

private:
    HDC FDC;
};

// A finished file at 96 pixels per inch, one page drawn by draw().
template <typename Draw>
void RecordOnePage(TKivKivFile& file, Draw draw) {
    // With recording fixed at 96 per inch, the scale in these tests is the device resolution
    // divided by 96, times the zoom. A 192 device therefore doubles each coordinate.
    file.SetPixelsPerInchX(96);
    file.SetPixelsPerInchY(96);
    file.BeginDoc();
    draw(file);
    file.EndDoc();
}

}  // namespace

// A point at 96, 48 is multiplied by resolution and zoom: 600 / 96 gives 600, 300 and a zoom of 50
// gives 48, 24.
TEST(KivFilePlay, CoordinatesScaleToTheDeviceAndTheZoom) {
    struct Case {
        int Dpi;
        int Zoom;
        const char* Expect;
    } cases[] = {
        {96, 100, "MoveToEx(96,48)"},
        {600, 100, "MoveToEx(600,300)"},
        {96, 50, "MoveToEx(48,24)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expect);
        TKivKivFile file;
        RecordOnePage(file, [](TKivKivFile& f) { f.MoveTo(96, 48); });
        // The zoom is set after recording because it belongs to playback; the recorded coordinates
        // stay as they are.
        file.SetHorzScale(c.Zoom);
        file.SetVertScale(c.Zoom);
        TLoggedDC dc(c.Dpi);
        file.PlayPage(dc.Handle(), 1);
        EXPECT_EQ(dc.Drawing(), (std::vector<std::string>{c.Expect}));
    }
}

// At 40 percent the edges 1 and 2 become 0.4 and 0.8, and both are cut down to 0. A screen gets
// the rectangle widened to one pixel so that thin rules stay visible, while a printer gets the
// empty rectangle as computed.
TEST(KivFilePlay, ThinFillsKeepOnePixelOnScreensOnly) {
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) {
        TBrush brush;
        f.SetBrush(&brush);
        f.FillRect(Rect(1, 1, 2, 2));
    });
    file.SetHorzScale(40);
    file.SetVertScale(40);
    TLoggedDC screen(96);
    file.PlayPage(screen.Handle(), 1);
    EXPECT_EQ(screen.Drawing(), (std::vector<std::string>{"FillRect(0,0,1,1)"}));
    TLoggedDC printer(96, DT_RASPRINTER);
    file.PlayPage(printer.Handle(), 1);
    EXPECT_EQ(printer.Drawing(), (std::vector<std::string>{"FillRect(0,0,0,0)"}));
}

// A fill needs a selected brush, but a text rectangle is drawn without one too. Its options show
// the difference: 4 clips the text, and 6 also fills the background, which happens with the solid
// brush but not with a clear one or none.
TEST(KivFilePlay, FillsAndTextsFollowTheSelectedBrush) {
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) {
        f.FillRect(Rect(0, 0, 5, 5));            // no brush entry yet: nothing
        f.TextRect(Rect(0, 0, 9, 9), 1, 1, u"t");  // transparent
        TBrush clear;
        clear.SetStyle(bsClear);
        f.SetBrush(&clear);
        f.TextRect(Rect(0, 0, 9, 9), 1, 1, u"t");
        TBrush solid;
        f.SetBrush(&solid);
        f.TextRect(Rect(0, 0, 9, 9), 1, 1, u"t");
    });
    TLoggedDC dc(96);
    file.PlayPage(dc.Handle(), 1);
    EXPECT_EQ(dc.Drawing(), (std::vector<std::string>{"ExtTextOutW(1,1,4,0,0,9,9,\"t\")", "ExtTextOutW(1,1,4,0,0,9,9,\"t\")",
                                                      "ExtTextOutW(1,1,6,0,0,9,9,\"t\")"}));
}

// The first justified line comes before any font is selected and has to be skipped. If it were
// drawn as well, the count below would be 4 and not 2.
TEST(KivFilePlay, JustifiedTextNeedsAFont) {
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) {
        f.TextJustify(Rect(0, 0, 50, 10), 0, 0, u"ab", true, Rect(0, 0, 50, 10));
        TFont font;
        f.SetFont(&font);
        f.TextJustify(Rect(0, 0, 50, 10), 0, 0, u"ab", true, Rect(0, 0, 50, 10));
    });
    TLoggedDC dc(96);
    file.PlayPage(dc.Handle(), 1);
    const auto lines = dc.Drawing();
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match at the start of the line alone, so this is a prefix test.
    // The same form is used throughout these tests.
    const auto texts = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("TextOutW", 0) == 0; });
    EXPECT_EQ(texts, 2);  // one call per character, from the second record only
}

// Pen width 2 on a device with twice the recording resolution must become 4. The wide pen is
// selected directly before the shape and the recorded one directly after it, so the widened pen
// does not stay selected.
TEST(KivFilePlay, ShapesDrawWithThePenWidenedToTheDevice) {
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) {
        TPen pen;
        pen.SetWidth(2);
        f.SetPen(&pen);
        f.Rectangle(0, 0, 10, 10);
    });
    TLoggedDC dc(192);
    file.PlayPage(dc.Handle(), 1);
    // The full log is needed here, because Drawing() leaves out the SelectObject calls that this
    // test is about.
    const auto all = dc.All();
    const auto at = std::find(all.begin(), all.end(), "Rectangle(0,0,20,20)");
    ASSERT_NE(at, all.end());
    ASSERT_NE(at, all.begin());
    EXPECT_EQ(*(at - 1), "SelectObject(pen,0,4,0x000000)");
    EXPECT_EQ(*(at + 1), "SelectObject(pen,0,2,0x000000)");
}

// The first width doubles to 40000, which no longer fits a signed 16-bit number. The second would
// be 65535 times 25 for the resolution and times 10 for the zoom, over 16 million, and is held at
// 1 << 20.
TEST(KivFilePlay, AWidePenKeepsItsWidthInRangeOnTheDevice) {
    struct Case {
        const char* Name;
        int Width;
        int Dpi;
        int Zoom;
        int Played;
    } cases[] = {
        {"past 16 bits", 20000, 192, 100, 40000},
        {"held to the widest device pen", 65535, 2400, 1000, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivKivFile file;
        RecordOnePage(file, [&](TKivKivFile& f) {
            TPen pen;
            pen.SetWidth(c.Width);
            f.SetPen(&pen);
            f.Rectangle(0, 0, 1, 1);
        });
        file.SetHorzScale(c.Zoom);
        file.SetVertScale(c.Zoom);
        TLoggedDC dc(c.Dpi);
        file.PlayPage(dc.Handle(), 1);
        const auto all = dc.All();
        const auto at = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("Rectangle(", 0) == 0; });
        ASSERT_NE(at, all.end());
        ASSERT_NE(at, all.begin());
        EXPECT_EQ(*(at - 1), "SelectObject(pen,0," + std::to_string(c.Played) + ",0x000000)");
    }
}

// Guards the cost of justifying a long line. Measuring the text again from its start for each of
// the 6000 words would take some 54 million character measurements for these 18003 characters.
TEST(KivFilePlay, AJustifiedLineMeasuresEachCharacterOnce) {
    String text;
    for (int i = 0; i < 6000; ++i) text += u"ab ";
    text += u"end";
    TKivKivFile file;
    RecordOnePage(file, [&](TKivKivFile& f) {
        TFont font;
        f.SetFont(&font);
        f.TextJustify(Rect(0, 0, 30000, 10), 0, 0, text, false, Rect(0, 0, 30000, 10));
    });
    TLoggedDC dc(96);
    // The measuring counter is read below and not the log, so logging is switched off to avoid
    // keeping a line for each call.
    GdiSetCallLog(dc.Handle(), false);
    file.PlayPage(dc.Handle(), 1);
    // A count above zero shows that the counter was really running; without this check the upper
    // limit would also hold if nothing had been measured.
    EXPECT_GT(GdiMeasuredTextUnits(dc.Handle()), 0);
    // Up to three measurements per character are accepted, about 54000 here. The limit grows with
    // the length of the text, so repeated measuring of whole prefixes exceeds it.
    EXPECT_LE(GdiMeasuredTextUnits(dc.Handle()), 3 * static_cast<int64_t>(text.size()));
}

// While recording goes on, pages 1 and 2 are finished and page 3 is still open. Playing page 3
// must draw nothing until EndDoc closes it.
TEST(KivFilePlay, OnlyFinishedPagesOfARecordingPlayAndAFinishedFileAllPages) {
    TKivKivFile file;
    file.BeginDoc();
    for (int page = 1; page <= 3; ++page) {
        file.MoveTo(page, page);
        if (page < 3) file.NewPage();
    }
    file.MoveTo(9, 9);  // the position recording goes on from
    const int64_t recordingAt = file.Stream()->Position();
    TLoggedDC dc(96);
    file.PlayPage(dc.Handle(), 3);
    EXPECT_TRUE(dc.Drawing().empty());
    file.PlayPage(dc.Handle(), 2);
    EXPECT_EQ(dc.Drawing(), (std::vector<std::string>{"MoveToEx(2,2)"}));
    // Playback and recording share one stream. If playing left the position inside page 2, the
    // next record would overwrite what is already there.
    EXPECT_EQ(file.Stream()->Position(), recordingAt);

    TKivPrinterSetup setup;
    // During recording a page number that is too high is answered from a finished page. After
    // EndDoc the same kind of number raises EListError when played, as the end of this test shows.
    EXPECT_TRUE(file.GetPagePrinterInfo(setup, 99));  // the last finished page
    file.EndDoc();
    dc.Clear();
    file.PlayPage(dc.Handle(), 3);
    // Page 3 holds two moves, the one from the loop and the one recorded after it, and both play
    // now that the page is finished.
    EXPECT_EQ(dc.Drawing(), (std::vector<std::string>{"MoveToEx(3,3)", "MoveToEx(9,9)"}));
    EXPECT_THROW(file.PlayPage(dc.Handle(), 4), EListError);
}

// With the first page still open there is no stored setup to read back. The call returns false but
// still fills in the file's current setup, so the caller gets the 3 copies set before BeginDoc.
TEST(KivFilePlay, ARunningFileWithOnePageAnswersItsOwnSetup) {
    TKivKivFile file;
    file.KivPrinterSetup().SetCopies(3);
    file.BeginDoc();
    TKivPrinterSetup setup;
    EXPECT_FALSE(file.GetPagePrinterInfo(setup, 1));
    EXPECT_EQ(setup.Copies(), 3);
    TLoggedDC dc(96);
    file.PlayPage(dc.Handle(), 1);
    EXPECT_TRUE(dc.Drawing().empty());
}

// Font, pen and brush entries need GDI objects while a page plays. They have to be gone
// afterwards, or a viewer that plays pages again and again would run out of handles.
TEST(KivFilePlay, PlayingReleasesEveryDeviceObject) {
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) {
        TFont font;
        TPen pen;
        TBrush brush;
        f.SetFont(&font);
        f.SetPen(&pen);
        f.SetBrush(&brush);
        f.Ellipse(0, 0, 5, 5);
    });
    TLoggedDC dc(96);
    // Taken after the device context exists, so that the context itself does not count as a leak.
    const int before = GdiLiveObjectCount();
    file.PlayPage(dc.Handle(), 1);
    EXPECT_EQ(GdiLiveObjectCount(), before);
    for (TKivKivFileObject* e : *file.Objects()) {
        EXPECT_EQ(e->SelectFont, nullptr);
        EXPECT_EQ(e->SelectPen, nullptr);
        EXPECT_EQ(e->SelectBrush, nullptr);
    }
    // The indexes of the last selected entries remain although their device objects are released.
    // They follow the order of selection: font 0, pen 1, brush 2.
    EXPECT_EQ(file.LastFont(), 0);
    EXPECT_EQ(file.LastPen(), 1);
    EXPECT_EQ(file.LastBrush(), 2);
}

// A handler is called with the stream standing behind the record id and has to read exactly its
// own payload. Here that is one 16-bit number; reading more or less would make the Textout that
// follows unreadable.
TEST(KivFilePlay, RegisteredRecordTypesReadTheirOwnPayload) {
    // The handlers hold a reference to this local vector, so they must be unregistered before the
    // test returns.
    std::vector<int16_t> seen;
    KivAddRecordType(50, [&](HDC, TKivKivFile* f) {
        int16_t v;
        f->ReadSmallInt(v);
        seen.push_back(v);
    });
    KivAddRecordType(50, [&](HDC, TKivKivFile*) { seen.push_back(-1); });  // the first one wins
    KivAddRecordType(21, [&](HDC, TKivKivFile*) { seen.push_back(-21); });  // known ids never reach handlers
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) {
        f.WriteType(50);
        f.WriteSmallInt(7);
        f.Textout(1, 2, u"x");
        f.WriteType(50);
        f.WriteSmallInt(8);
    });
    TLoggedDC dc(96);
    file.PlayPage(dc.Handle(), 1);
    // The registrations live outside the file object, so they are removed as soon as playback
    // ends. Otherwise they would reach later tests and write to a vector that no longer exists.
    KivClearRecordTypes();
    EXPECT_EQ(seen, (std::vector<int16_t>{7, 8}));
    EXPECT_EQ(dc.Drawing(), (std::vector<std::string>{"TextOutW(1,2,\"x\")"}));
}

// The first page's setup was written by BeginDoc, before the copies were changed, so the 6 copies
// are stored with page 2. After EndDoc the file answers 1 again, and playing page 2 brings the 6
// back from its record.
TEST(KivFilePlay, ASetupRecordOnThePageBecomesTheFilesSetup) {
    TKivKivFile file;
    file.BeginDoc();
    file.KivPrinterSetup().SetCopies(6);
    file.NewPage();
    file.EndDoc();
    EXPECT_EQ(file.KivPrinterSetup().Copies(), 1);
    TLoggedDC dc(96);
    file.PlayPage(dc.Handle(), 2);
    EXPECT_EQ(file.KivPrinterSetup().Copies(), 6);
}

// At four times the recording resolution, pen width 4 becomes 16 and the end point 10 becomes 40.
// As with shapes, the recorded width is selected again right after the line.
TEST(KivFilePlay, LinesDrawWithThePenWidenedLikeShapes) {
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) {
        TPen pen;
        pen.SetWidth(4);
        f.SetPen(&pen);
        f.MoveTo(0, 0);
        f.LineTo(10, 0);
    });
    TLoggedDC dc(384);
    file.PlayPage(dc.Handle(), 1);
    const auto all = dc.All();
    const auto at = std::find(all.begin(), all.end(), "LineTo(40,0)");
    ASSERT_NE(at, all.end());
    ASSERT_NE(at, all.begin());
    EXPECT_EQ(*(at - 1), "SelectObject(pen,0,16,0x000000)");
    EXPECT_EQ(*(at + 1), "SelectObject(pen,0,4,0x000000)");
}

// --- Pictures and rich text --------------------------------------------------------

namespace {

// A 5 by 3 pixel picture; BMP bytes without a resolution of their own.
kivpic::Bytes SmallBmp(int Cut = 0) {
    kivpic::BmpSpec spec;
    spec.Cut = Cut;
    return kivpic::MakeBmp(spec);
}

// Loads into a bitmap the caller owns and returns its address, so that loading and drawing fit
// into one expression. The bitmap has to outlive the call that uses the pointer.
TBitmap* NewSmallBitmap(TBitmap& bitmap) {
    TBytesStream bytes(SmallBmp());
    bitmap.LoadFromStream(bytes);
    return &bitmap;
}

// Brush and font selected, then the background colour changed on its own:
// a picture must bring the brush's and the font's colours back.
void SelectPictureColours(TKivKivFile& f) {
    TBrush brush;
    brush.SetColor(0x00FF00);
    f.SetBrush(&brush);
    TFont font;
    font.SetName(u"Arial");
    font.SetColor(0x0000FF);
    f.SetFont(&font);
    // This has to come last: the value occurs nowhere else in the page, so the picture test can
    // find it in the log and look at what follows.
    f.SetBkColor(0x123456);
}

// Returns the lines from the first exact match to the end. When there is no match the result is
// empty, so a size check by the caller fails cleanly before any index is used.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& first) {
    const auto at = std::find(lines.begin(), lines.end(), first);
    return at == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(at, lines.end());
}

}  // namespace

// Position and size are both scaled. At 192 per inch the 5 by 3 picture at 4, 4 goes to 8, 8 with
// 10 by 6 pixels, and a zoom of 50 cancels the doubling. The bitmap records come out one pixel
// larger each way, 11 by 7 and 6 by 4, because their edges count as inside.
TEST(KivFilePlay, PicturesDrawScaledInTheBrushAndFontColours) {
    struct Case {
        const char* Name;
        void (*Record)(TKivKivFile&);
        int Zoom;
        // The arguments are the target rectangle, the source rectangle, the bits per pixel and the
        // raster operation. 13369376 is SRCCOPY, 0x00CC0020.
        const char* Expect;  // the picture's StretchDIBits on a 192 pixels-per-inch device
    } cases[] = {
        // A graphic is drawn through a 32-bit image; a page-file bitmap keeps
        // its own bits and counts the right and bottom edges as inside.
        {"Draw at its size", [](TKivKivFile& f) { TBitmap b; f.Draw(4, 4, NewSmallBitmap(b)); }, 100,
         "StretchDIBits(8,8,10,6,0,0,5,3,32,13369376)"},
        {"Draw zoomed", [](TKivKivFile& f) { TBitmap b; f.Draw(4, 4, NewSmallBitmap(b)); }, 50,
         "StretchDIBits(4,4,5,3,0,0,5,3,32,13369376)"},
        {"StretchDraw", [](TKivKivFile& f) { TBitmap b; f.StretchDraw(Rect(1, 2, 11, 22), NewSmallBitmap(b)); }, 100,
         "StretchDIBits(2,4,20,40,0,0,5,3,32,13369376)"},
        {"DrawBitmap at its size", [](TKivKivFile& f) { TBytesStream s(SmallBmp()); f.DrawBitmap(4, 4, s); }, 100,
         "StretchDIBits(8,8,11,7,0,0,5,3,24,13369376)"},
        {"DrawBitmap zoomed", [](TKivKivFile& f) { TBytesStream s(SmallBmp()); f.DrawBitmap(4, 4, s); }, 50,
         "StretchDIBits(4,4,6,4,0,0,5,3,24,13369376)"},
        {"StretchDrawBitmap", [](TKivKivFile& f) { TBytesStream s(SmallBmp()); f.StretchDrawBitmap(Rect(1, 2, 11, 22), s); },
         100, "StretchDIBits(2,4,21,41,0,0,5,3,24,13369376)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivKivFile file;
        RecordOnePage(file, [&](TKivKivFile& f) {
            SelectPictureColours(f);
            c.Record(f);
        });
        file.SetHorzScale(c.Zoom);
        file.SetVertScale(c.Zoom);
        TLoggedDC dc(192);
        file.PlayPage(dc.Handle(), 1);
        const auto all = dc.All();
        const auto picture = std::find_if(all.begin(), all.end(),
                                          [](const std::string& l) { return l.rfind("StretchDIBits(", 0) == 0; });
        ASSERT_NE(picture, all.end());
        EXPECT_EQ(*picture, c.Expect);
        // One call exactly, so a picture is not drawn twice, for instance once by each way of
        // drawing.
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("StretchDIBits(", 0) == 0; }), 1);
        // The log is read from the separate background change onwards. The next two calls have to
        // be the brush's and the font's colours, which puts them before the picture itself is
        // drawn.
        const auto colours = From(all, "SetBkColor(0x123456)");
        ASSERT_GE(colours.size(), 3u);
        EXPECT_EQ(colours[1], "SetBkColor(0x00FF00)");
        EXPECT_EQ(colours[2], "SetTextColor(0x0000FF)");
    }
}

// A bitmap record whose bytes do not load stops the page with the picture's
// error, and the record stream is back where it was; a graphic record whose
// bytes are no picture at all draws nothing and the page goes on.
TEST(KivFilePlay, ABrokenPictureDrawsNothingAndThePageGoesOnWithItsErrorKept) {
    // The same damaged bytes serve all four record types, so the cases differ only in how each one
    // reads its picture.
    const kivpic::Bytes broken = SmallBmp(10);
    {
        TKivBitmap bitmap;
        TBytesStream probe(broken);
        EXPECT_THROW(bitmap.LoadFromStream(&probe), EInvalidGraphic);  // the fixture is really broken
    }
    struct Case {
        const char* Name;
        void (*Record)(TKivKivFile&, const kivpic::Bytes&);
        // Whether the file keeps an error text after playing. It does not mean that PlayPage
        // throws; no case here lets an exception out.
        bool Raises;
    } cases[] = {
        {"DrawBitmap", [](TKivKivFile& f, const kivpic::Bytes& b) { TBytesStream s(b); f.DrawBitmap(1, 1, s); }, true},
        {"StretchDrawBitmap", [](TKivKivFile& f, const kivpic::Bytes& b) { TBytesStream s(b); f.StretchDrawBitmap(Rect(0, 0, 9, 9), s); }, true},
        {"Draw", [](TKivKivFile& f, const kivpic::Bytes& b) {
             // Draw takes a graphic that is already loaded, and these bytes cannot be loaded into
             // one. The record is therefore written field by field: id, position, a 16-bit word
             // and the stream.
             f.WriteType(krDraw);
             f.WriteSmallInt(1);
             f.WriteSmallInt(1);
             f.WriteWord(1);
             TBytesStream s(b);
             f.WriteStream(s);
         }, false},
        {"StretchDraw", [](TKivKivFile& f, const kivpic::Bytes& b) {
             // The same by hand, with a target rectangle in place of the position.
             f.WriteType(krStretchDraw);
             f.WriteRect(Rect(0, 0, 9, 9));
             f.WriteWord(1);
             TBytesStream s(b);
             f.WriteStream(s);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKivKivFile file;
        RecordOnePage(file, [&](TKivKivFile& f) {
            f.MoveTo(1, 2);
            c.Record(f, broken);
            // A move after the broken picture shows that the reader found the start of the next
            // record, although the picture in front of it failed.
            f.MoveTo(3, 4);
        });
        const int64_t before = file.Stream()->Position();
        TLoggedDC dc(96);
        EXPECT_NO_THROW(file.PlayPage(dc.Handle(), 1));
        std::vector<std::string> drawn;
        // The log is reduced to moves and pictures. An unwanted StretchDIBits would appear between
        // the two moves and fail the comparison.
        for (const std::string& line : dc.Drawing())
            if (line.rfind("MoveToEx", 0) == 0 || line.rfind("StretchDIBits", 0) == 0) drawn.push_back(line);
        EXPECT_EQ(drawn, (std::vector<std::string>{"MoveToEx(1,2)", "MoveToEx(3,4)"}));
        // Playing has to put the stream back even when a picture fails on the way.
        EXPECT_EQ(file.Stream()->Position(), before);
        // The bitmap reader's reason is kept; the picture loaders of the
        // other two find no picture at all, which is no error.
        EXPECT_EQ(file.ExceptionText().empty(), !c.Raises) << StringToUtf8(file.ExceptionText());
        // The error text stays readable after playback and goes away when the file is cleared.
        file.Clear();
        EXPECT_TRUE(file.ExceptionText().empty());
    }
}

// Rich text is skipped while no font is selected. Once there is one, its text must start inside
// the scaled rectangle: 10, 10, 90, 40 at double resolution is 20 to 180 across and 20 to 80 down.
TEST(KivFilePlay, RichTextDrawsWithTheSelectedFontInsideTheScaledRectangle) {
    const std::string rtf = "{\\rtf1\\ansi\\f0\\fs20 Rich {\\b text}\\par}";
    TKivKivFile file;
    RecordOnePage(file, [&](TKivKivFile& f) {
        // One stream serves both records. That works because a stream is written whole, whatever
        // its position after the first use.
        TBytesStream block(Bytes(rtf.begin(), rtf.end()));
        f.RtfDraw(Rect(10, 10, 90, 40), block, 0, -1, false);  // no font entry: nothing
        f.MoveTo(0, 0);
        TFont font;
        font.SetName(u"Arial");
        f.SetFont(&font);
        f.RtfDraw(Rect(10, 10, 90, 40), block, 0, -1, true);
    });
    TLoggedDC dc(192);
    file.PlayPage(dc.Handle(), 1);
    const auto lines = dc.Drawing();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "MoveToEx(0,0)");  // the first rich text drew nothing
    std::string texts;
    for (const GdiLogEntry& e : GdiGetCallLog(dc.Handle())) {
        if (e.Name != "ExtTextOutW" && e.Name != "TextOutW") continue;
        int x = -1, y = -1;
        // The coordinates follow the call's name and its opening bracket, hence the offset of the
        // name's length plus one.
        ASSERT_EQ(std::sscanf(e.Line.c_str() + e.Name.size() + 1, "%d,%d", &x, &y), 2) << e.Line;
        EXPECT_GE(x, 20) << e.Line;
        EXPECT_LE(x, 180) << e.Line;
        EXPECT_GE(y, 20) << e.Line;
        EXPECT_LE(y, 80) << e.Line;
        // The two words differ in weight and may come in separate calls, so the lines are joined
        // before they are searched.
        texts += e.Line;
    }
    EXPECT_NE(texts.find("Rich"), std::string::npos);
    EXPECT_NE(texts.find("text"), std::string::npos);
}

// --- Export filters ----------------------------------------------------------------

#include "output/KivExport.h"

namespace {

// Writes one line per call it receives.
class TRecordingFilter : public TKivExportFilter {
public:
    using TKivExportFilter::TKivExportFilter;
    // The lines in the order of the calls, so comparing the whole vector checks order and
    // completeness together with the values.
    std::vector<std::string> Calls;

    // The document and page calls, the generating calls and SetFont must exist but leave no line.
    // What is collected is therefore the records of the page and nothing around them.
    void GenerateToFile(TStream*, const String&, int32_t) override {}
    void GenerateToStream(TStream*, TStream*, int32_t) override {}
    void BeginDoc() override {}
    void EndDoc() override {}
    void BeginPage() override {}
    void EndPage() override {}
    void SetFont(TFont*) override {}
    // The name is taken from the font object and the size from the stored description, so the line
    // shows that both arguments describe the same font.
    void SetLogFont(TFont* Font, const TKivLogFont& lf) override {
        Add("SetLogFont " + StringToUtf8(Font->Name()) + " " + std::to_string(lf.Size));
    }
    void SetPen(TPen* Pen) override { Add("SetPen " + std::to_string(Pen->Width())); }
    void SetBrush(TBrush* Brush) override { Add("SetBrush " + std::to_string(Brush->Color())); }
    void SetTextAlign(uint16_t Flags) override { Add("SetTextAlign " + std::to_string(Flags)); }
    void Textout(int32_t X, int32_t Y, const String& Text) override { Add("Textout " + P(X, Y) + " " + StringToUtf8(Text)); }
    void MoveTo(int32_t X, int32_t Y) override { Add("MoveTo " + P(X, Y)); }
    void LineTo(int32_t X, int32_t Y) override { Add("LineTo " + P(X, Y)); }
    // Text comes as a pointer with a count, so the view is built from both and does not depend on
    // a terminator.
    void PTextout(int32_t X, int32_t Y, const char16_t* Text, int32_t Count) override {
        Add("PTextout " + P(X, Y) + " " + StringToUtf8(StringView(Text, static_cast<size_t>(Count))));
    }
    void ExtTextout(int32_t X, int32_t Y, uint16_t Options, const TRect& R, const char16_t* Text, uint16_t Count) override {
        Add("ExtTextout " + P(X, Y) + " " + std::to_string(Options) + " " + Q(R) + " " + StringToUtf8(StringView(Text, Count)));
    }
    void TextRect(const TRect& R, int32_t X, int32_t Y, const String& Text) override {
        Add("TextRect " + Q(R) + " " + P(X, Y) + " " + StringToUtf8(Text));
    }
    void FillRect(const TRect& R) override { Add("FillRect " + Q(R)); }
    void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override { Add("Rectangle " + P(X1, Y1) + " " + P(X2, Y2)); }
    void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) override {
        Add("RoundRect " + P(X1, Y1) + " " + P(X2, Y2) + " " + P(X3, Y3));
    }
    void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override { Add("Ellipse " + P(X1, Y1) + " " + P(X2, Y2)); }
    void Draw(int32_t, int32_t, TGraphic*) override { Add("Draw"); }
    void StretchDraw(const TRect& R, TGraphic*) override { Add("StretchDraw " + Q(R)); }
    // The size stands for the contents of the stream; a record cut short or read too far would
    // show in the number.
    void DrawBitmap(int32_t X, int32_t Y, TStream* S) override { Add("DrawBitmap " + P(X, Y) + " " + std::to_string(S->Size())); }
    void StretchDrawBitmap(const TRect& R, TStream* S) override { Add("StretchDrawBitmap " + Q(R) + " " + std::to_string(S->Size())); }
    void ShadeRect(const TRect& R, TKivShadePercent Shade) override { Add("ShadeRect " + Q(R) + " " + std::to_string(Shade)); }
    void SetBkColor(int32_t c) override { Add("SetBkColor " + std::to_string(c)); }
    void TextJustify(const TRect& R, int32_t X, int32_t Y, const String& Text, bool End, const TRect& Full) override {
        Add("TextJustify " + Q(R) + " " + P(X, Y) + " " + StringToUtf8(Text) + " " + std::to_string(End) + " " + Q(Full));
    }
    void RtfDraw(const TRect& R, TStream* S, int32_t Start, int32_t End, bool Def) override {
        Add("RtfDraw " + Q(R) + " " + std::to_string(S->Size()) + " " + P(Start, End) + " " + std::to_string(Def));
    }
    void DrawCheckBox(const TRect& R, TKivCheckStyle Style, TColor Color, int32_t Thickness) override {
        Add("DrawCheckBox " + Q(R) + " " + std::to_string(Style) + " " + std::to_string(Color) + " " + std::to_string(Thickness));
    }
    void DrawShapeType(TKivDrawType dt, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
                       int32_t Y4) override {
        Add("DrawShapeType " + std::to_string(dt) + " " + P(X1, Y1) + " " + P(X2, Y2) + " " + P(X3, Y3) + " " + P(X4, Y4));
    }
    // Writes out each point, so a missing or unscaled one changes the line.
    void PolyDrawType(TKivPolyType pt, const TPoint* Points, int32_t Count) override {
        std::string s = "PolyDrawType " + std::to_string(pt);
        for (int i = 0; i < Count; ++i) s += " " + P(Points[i].x, Points[i].y);
        Add(s);
    }
    // The two flags are written without a space between them: "01" means the first is off and the
    // second on.
    void Print3of9Barcode(int32_t L, int32_t T, int32_t W, int32_t H, int32_t N, int32_t Wd, bool In, bool V,
                          const String& Data) override {
        Add("Print3of9Barcode " + P(L, T) + " " + P(W, H) + " " + P(N, Wd) + " " + std::to_string(In) + std::to_string(V) +
            " " + StringToUtf8(Data));
    }
    void Print2of5Barcode(int32_t L, int32_t T, int32_t W, int32_t H, int32_t N, int32_t Wd, bool In, bool V,
                          const String& Data) override {
        Add("Print2of5Barcode " + P(L, T) + " " + P(W, H) + " " + P(N, Wd) + " " + std::to_string(In) + std::to_string(V) +
            " " + StringToUtf8(Data));
    }

private:
    void Add(std::string s) { Calls.push_back(std::move(s)); }
    // Pairs are written as "a,b" and rectangles as two pairs, left and top first. The expected
    // strings in the tests rely on exactly this form.
    static std::string P(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
    static std::string Q(const TRect& r) { return P(r.left, r.top) + "," + P(r.right, r.bottom); }
};

// Records one of nearly every drawing call, with small distinct numbers so that swapped arguments
// show up in the export. The order matters, since the expected list follows it line by line.
void RecordEverything(TKivKivFile& f) {
    f.FillRect(Rect(0, 0, 4, 4));  // no brush yet: not exported either
    TBrush brush;
    brush.SetColor(0x00FF00);
    f.SetBrush(&brush);
    TFont font;
    font.SetName(u"Arial");
    font.SetSize(12);
    f.SetFont(&font);
    TPen pen;
    pen.SetWidth(2);
    f.SetPen(&pen);
    f.SetTextAlign(24);
    f.Textout(10, 20, u"t");
    f.MoveTo(1, 2);
    f.LineTo(3, 4);
    f.PTextout(5, 6, u"p", 1);
    f.ExtTextout(7, 8, 4, Rect(1, 2, 3, 4), u"e", 1);
    f.TextRect(Rect(2, 2, 6, 6), 3, 3, u"r");
    f.FillRect(Rect(0, 0, 4, 4));
    f.Rectangle(1, 1, 5, 5);
    f.RoundRect(1, 1, 5, 5, 2, 2);
    f.Ellipse(1, 1, 5, 5);
    f.ShadeRect(Rect(0, 0, 8, 8), spDark);
    f.SetBkColor(0x123456);
    f.TextJustify(Rect(0, 0, 50, 10), 1, 2, u"a b", false, Rect(0, 0, 60, 10));
    // Three bytes that are no picture are enough for the bitmap and rich text records, because the
    // filter is handed the stream and nothing decodes it.
    TBytesStream bytes(Bytes{1, 2, 3});
    f.DrawBitmap(4, 4, bytes);
    f.StretchDrawBitmap(Rect(0, 0, 2, 2), bytes);
    f.RtfDraw(Rect(0, 0, 9, 9), bytes, 1, 2, true);
    TBitmap bitmap;
    // The bitmap is loaded in this statement and used again by the next one, so the two cannot
    // change places.
    f.Draw(4, 4, NewSmallBitmap(bitmap));
    f.StretchDraw(Rect(0, 0, 2, 2), &bitmap);
    f.WriteType(krDraw);  // not a picture: nothing to export
    f.WriteSmallInt(1);
    f.WriteSmallInt(1);
    f.WriteWord(3);
    f.WriteStream(bytes);
    f.DrawCheckBox(Rect(0, 0, 9, 9), kcsCheck, 255, 1);
    f.DrawShapeType(dtChord, 1, 2, 3, 4, 5, 6, 7, 8);
    const TPoint pts[] = {Point(1, 1), Point(2, 3)};
    f.PolyDrawType(ptPolyLine, pts);
    f.Print3of9Barcode(10, 10, 100, 20, 1, 3, false, true, u"AB");
    f.Print2of5Barcode(10, 10, 100, 20, 1, 3, true, false, u"12");
}

}  // namespace

// A filter takes the place of the device: it gets the coordinates already scaled, here doubled,
// and the device draws nothing. Draw arrives as StretchDraw, since 4, 4 and the 5 by 3 size become
// the rectangle 8, 8, 18, 14. Not everything is scaled: the pen stays at 2 and the rich text range
// at 1 to 2, while the check box thickness grows from 1 to 2.
TEST(KivFilePlay, AnExportFilterReceivesEveryRecordScaled) {
    TKivKivFile file;
    RecordOnePage(file, RecordEverything);
    // Created without an owner and given to the file as a plain pointer, so the test frees it
    // itself after the last page has played.
    TRecordingFilter* filter = new TRecordingFilter(nullptr);
    file.SetExporting(true);
    file.SetExportFilter(filter);
    TLoggedDC dc(192);
    file.PlayPage(dc.Handle(), 1);
    EXPECT_TRUE(dc.Drawing().empty());
    // Two records are absent on purpose: the fill before any brush and the hand-written graphic
    // whose bytes are no picture. The colours are printed in decimal, so 0x00FF00 reads 65280 and
    // 0x123456 reads 1193046.
    const std::vector<std::string> expect = {
        "SetBrush 65280", "SetLogFont Arial 12", "SetPen 2", "SetTextAlign 24", "Textout 20,40 t", "MoveTo 2,4",
        "LineTo 6,8", "PTextout 10,12 p", "ExtTextout 14,16 4 2,4,6,8 e", "TextRect 4,4,12,12 6,6 r",
        "FillRect 0,0,8,8", "Rectangle 2,2 10,10", "RoundRect 2,2 10,10 4,4", "Ellipse 2,2 10,10",
        "ShadeRect 0,0,16,16 2", "SetBkColor 1193046", "TextJustify 0,0,100,20 2,4 a b 0 0,0,120,20",
        "DrawBitmap 8,8 3", "StretchDrawBitmap 0,0,4,4 3", "RtfDraw 0,0,18,18 3 1,2 1",
        "StretchDraw 8,8,18,14", "StretchDraw 0,0,4,4", "DrawCheckBox 0,0,18,18 1 255 2",
        "DrawShapeType 1 2,4 6,8 10,12 14,16", "PolyDrawType 1 2,2 4,6",
        // On a screen bar widths follow the zoom, also when given in inches.
        "Print3of9Barcode 20,20 200,40 2,6 01 AB", "Print2of5Barcode 20,20 200,40 2,6 10 12"};
    EXPECT_EQ(filter->Calls, expect);

    // On a printer, widths in thousandths of an inch are left as they are.
    filter->Calls.clear();
    // The same page at the same resolution, so any difference in the calls comes from the device
    // being a printer.
    TLoggedDC printer(192, DT_RASPRINTER);
    file.PlayPage(printer.Handle(), 1);
    ASSERT_FALSE(filter->Calls.empty());
    // This bar code has its first flag set, and its bar widths stay at 1 and 3. The one before it
    // has the flag clear and is widened to 2 and 6 as on the screen. Position and size are doubled
    // for both.
    EXPECT_EQ(filter->Calls.back(), "Print2of5Barcode 20,20 200,40 1,3 10 12");
    EXPECT_EQ(filter->Calls[filter->Calls.size() - 2], "Print3of9Barcode 20,20 200,40 2,6 01 AB");
    filter->Free();
}

// A filter that exports graphics needs the page drawn on the device context, so playback goes
// there although a filter is set, and the filter receives no record calls.
TEST(KivFilePlay, AGraphicExportFilterLetsThePageDraw) {
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) { f.MoveTo(1, 2); });
    TRecordingFilter* filter = new TRecordingFilter(nullptr);
    filter->SetIsGraphicExport(true);
    file.SetExporting(true);
    file.SetExportFilter(filter);
    TLoggedDC dc(96);
    file.PlayPage(dc.Handle(), 1);
    EXPECT_EQ(dc.Drawing(), (std::vector<std::string>{"MoveToEx(1,2)"}));
    EXPECT_TRUE(filter->Calls.empty());
    filter->Free();
}

// Bars are drawn as filled rectangles in the brush that was selected last, so each drawing call in
// the log has to be a FillRect. No text is drawn for the code in this case.
TEST(KivFilePlay, BarCodesDrawWithTheSelectedBrush) {
    TKivKivFile file;
    RecordOnePage(file, [](TKivKivFile& f) {
        f.Print3of9Barcode(0, 0, 40, 10, 1, 3, false, false, u"A");  // no brush: nothing
        TBrush brush;
        brush.SetColor(0);
        f.SetBrush(&brush);
        f.Print3of9Barcode(0, 0, 40, 10, 1, 3, false, false, u"A");
    });
    TLoggedDC dc(96);
    file.PlayPage(dc.Handle(), 1);
    const auto lines = dc.Drawing();
    // Checked first, because the loop below would pass on an empty log.
    ASSERT_FALSE(lines.empty());
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("FillRect(", 0), 0u) << l;
}
