// Rich text measured and drawn through the hidden rich edit: pieces that
// tile the text, the shrink loop and the height cap, rectangles too low for
// any line, the scaling a display gets, and that a drawing leaves nothing of
// itself to touch once the message queue has run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "output/KivMemoU.h"
#include "output/KivRtfP.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WindowTable.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCallLog.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFontEngine.h"
#include "platform/rtl/Strings.h"
#include "platform/textctl/LentRecords.h"
#include "platform/textctl/RichEdit.h"

namespace {

std::string Paragraphs(int count)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            rtf += "\\par ";
        rtf += "Paragraph " + std::to_string(i) + " holds a few words to wrap";
    }
    return rtf + "}";
}

std::unique_ptr<TMemoryStream> StreamOf(std::string_view bytes)
{
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return stream;
}

// A rich edit that shows the measuring requests it gets and can claim a laid-out bottom.
class SpyRichEdit : public TRichEdit {
public:
    using TRichEdit::TRichEdit;
    struct Request {
        bool Render;
        RECT Rc;
        RECT RcPage;
        CHARRANGE Chrg;
    };
    std::vector<Request> Requests;
    int CacheClears = 0;
    // When set, the first measuring reports this bottom instead of the control's own.
    std::function<int(const FORMATRANGE&)> FirstBottom;
    // When set, each measuring answers this instead of the control's own answer.
    std::function<int(int call)> Answer;

    void Dispatch(TMessage& message) override
    {
        if (message.Msg != EM_FORMATRANGE) {
            TRichEdit::Dispatch(message);
            return;
        }
        if (message.LParam == 0) {
            ++CacheClears;
            TRichEdit::Dispatch(message);
            return;
        }
        auto* range = static_cast<FORMATRANGE*>(FindLentRecord(static_cast<uintptr_t>(message.LParam), TLentKind::FormatRange));
        ASSERT_NE(range, nullptr);
        Requests.push_back(Request{message.WParam != 0, range->rc, range->rcPage, range->chrg});
        TRichEdit::Dispatch(message);
        if (Requests.size() == 1 && FirstBottom)
            range->rc.bottom = FirstBottom(*range);
        if (Answer)
            message.Result = Answer(static_cast<int>(Requests.size()) - 1);
    }
};

// A logging raster DC of its own.
class LogDC {
public:
    explicit LogDC(int technology, int dpi = 96)
    {
        GdiRasterDevice device;
        device.Width = 800;
        device.Height = 600;
        device.DpiX = dpi;
        device.DpiY = dpi;
        device.Technology = technology;
        FDC = GdiCreateImageDC(device);
        GdiSetCallLog(FDC, true);
    }
    ~LogDC() { DeleteDC(FDC); }
    LogDC(const LogDC&) = delete;
    LogDC& operator=(const LogDC&) = delete;
    operator HDC() const { return FDC; }

    std::vector<std::string> Lines(std::initializer_list<std::string> names) const
    {
        std::vector<std::string> lines;
        for (const GdiLogEntry& entry : GdiGetCallLog(FDC))
            for (const std::string& name : names)
                if (entry.Name == name)
                    lines.push_back(entry.Line);
        return lines;
    }
    // The text of every text call, in order.
    String DrawnText() const
    {
        String text;
        for (const GdiLogEntry& entry : GdiGetCallLog(FDC))
            if (entry.Name == "ExtTextOutW" || entry.Name == "TextOutW")
                text += entry.Text;
        return text;
    }

private:
    HDC FDC = nullptr;
};

class KivRtfTest : public ::testing::Test {
protected:
    KivRtfTest()
    {
        Draw.SetPixelsPerInchX(96);
        Draw.SetPixelsPerInchY(96);
    }
    void Load(std::string_view rtf) { Draw.LoadFromStream(StreamOf(rtf).get()); }
    // The text the control holds, without its paragraph marks.
    String PlainText() const
    {
        String text;
        for (const TRtfParagraph& paragraph : Draw.RichEdit()->Engine().Document().Paragraphs())
            text += paragraph.Text();
        return text;
    }
    SpyRichEdit* UseSpy()
    {
        auto* spy = new SpyRichEdit(nullptr);
        Draw.SetRichEdit(spy);
        return spy;
    }

    GdiFixedMetricsScope Fixed;
    TKivRtfDraw Draw;
};

TEST_F(KivRtfTest, MadeHiddenOnTheHiddenFormAndReset)
{
    TRichEdit* edit = Draw.RichEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->Visible());
    EXPECT_EQ(edit->Owner(), nullptr);
    EXPECT_EQ(edit->Parent(), GForm);
    EXPECT_EQ(edit->Width(), 500);
    EXPECT_EQ(edit->Height(), 500);

    Load(Paragraphs(2));
    Draw.SetPosition(3);
    Draw.SetRangeStart(1);
    Draw.SetRangeEnd(9);
    Draw.SetDefaultFont = true;
    Draw.SetOutRect(TRect{1, 2, 3, 4});
    Draw.Reset();
    EXPECT_EQ(Draw.Position(), 0);
    EXPECT_EQ(Draw.RangeStart(), -1);
    EXPECT_EQ(Draw.RangeEnd(), -1);
    EXPECT_EQ(Draw.PixelsPerInchX(), 0);
    EXPECT_FALSE(Draw.SetDefaultFont);
    EXPECT_EQ(Draw.TextLength(), 0);
    EXPECT_EQ(Draw.OutRect(), (TRect{1, 2, 3, 4}));
}

TEST_F(KivRtfTest, ScaleRectTakesPixelsWithBothEdgesInsideToTwips)
{
    EXPECT_EQ(TKivRtfDraw::ScaleRect(TRect{0, 0, 95, 47}, 96, 96), (TRect{0, 0, 1439, 719}));
    EXPECT_EQ(TKivRtfDraw::ScaleRect(TRect{96, 48, 191, 95}, 96, 96), (TRect{1440, 720, 2879, 1439}));
    EXPECT_EQ(TKivRtfDraw::ScaleRect(TRect{10, 10, 10, 10}, 300, 150), (TRect{48, 96, 52, 105}));
}

// The rich-text label's loop: measure from the position, take the piece, go on.
TEST_F(KivRtfTest, SuccessivePiecesCoverEveryCharacterOnce)
{
    Load(Paragraphs(12));
    const int length = Draw.TextLength();
    ASSERT_GT(length, 300);
    const String plain = PlainText();

    Draw.SetOutRect(TRect{0, 0, 199, 59});
    String drawn;
    int pieces = 0;
    while (Draw.Position() < length) {
        const int start = Draw.Position();
        const int count = Draw.PrintCount();
        ASSERT_GT(count, 0) << "stuck at " << start;
        EXPECT_GT(Draw.Height(), 0);
        EXPECT_LE(Draw.Height(), 59 - 0 - 1);

        // The canvas's use: a short-lived object draws exactly that range.
        LogDC dc(DT_RASPRINTER);
        {
            TKivRtfDraw piece;
            piece.SetPixelsPerInchX(96);
            piece.SetPixelsPerInchY(96);
            piece.SetRangeStart(start);
            piece.SetRangeEnd(start + count);
            piece.SetOutRect(TRect{0, 0, 199, 59});
            piece.SetHandle(dc);
            piece.LoadFromStream(StreamOf(Paragraphs(12)).get());
            piece.Print();
            EXPECT_EQ(piece.Position(), start + count);
        }
        drawn += dc.DrawnText();
        Draw.SetPosition(start + count);
        ++pieces;
    }
    EXPECT_EQ(Draw.Position(), length);
    EXPECT_GT(pieces, 2);
    EXPECT_EQ(drawn, plain);
    EXPECT_EQ(Draw.PrintCount(), 0);
    EXPECT_EQ(Draw.Height(), 0);
}

TEST_F(KivRtfTest, RangeStartAboveThePositionIsWhereMeasuringStarts)
{
    SpyRichEdit* spy = UseSpy();
    Load(Paragraphs(3));
    Draw.SetOutRect(TRect{0, 0, 799, 599});
    Draw.SetRangeStart(20);
    const int count = Draw.PrintCount();
    EXPECT_EQ(count, Draw.TextLength() - 20);
    ASSERT_FALSE(spy->Requests.empty());
    EXPECT_EQ(spy->Requests[0].Chrg.cpMin, 20);
    EXPECT_EQ(spy->Requests[0].Chrg.cpMax, -1);

    Draw.SetRangeEnd(30);
    Draw.SetPosition(25);
    EXPECT_EQ(Draw.PrintCount(), 5);
    EXPECT_EQ(spy->Requests.back().Chrg.cpMin, 25);
    EXPECT_EQ(spy->Requests.back().Chrg.cpMax, 30);
}

TEST_F(KivRtfTest, MeasuresOncePerPositionBetweenClearedCaches)
{
    SpyRichEdit* spy = UseSpy();
    Load(Paragraphs(3));
    Draw.SetOutRect(TRect{0, 0, 799, 599});
    Draw.PrintCount();
    Draw.Height();
    Draw.PrintCount();
    EXPECT_EQ(spy->Requests.size(), 1u);
    EXPECT_EQ(spy->CacheClears, 2);
    EXPECT_EQ(spy->Requests[0].Rc, (TRect{0, 0, 11999, 8999}));
    EXPECT_EQ(spy->Requests[0].RcPage, (TRect{0, 0, 11999, 8999}));

    Draw.SetPosition(4);  // forgets the measure
    Draw.Height();
    EXPECT_EQ(spy->Requests.size(), 2u);
}

TEST_F(KivRtfTest, NothingIsMeasuredOrDrawnAtTheEndOfTheText)
{
    SpyRichEdit* spy = UseSpy();
    Load(Paragraphs(1));
    Draw.SetOutRect(TRect{0, 0, 199, 99});
    Draw.SetPosition(Draw.TextLength());
    EXPECT_EQ(Draw.PrintCount(), 0);
    EXPECT_EQ(Draw.Height(), 0);
    LogDC dc(DT_RASPRINTER);
    Draw.SetHandle(dc);
    Draw.Print();
    EXPECT_TRUE(spy->Requests.empty());
    EXPECT_TRUE(GdiGetCallLog(dc).empty());
}

// The control claims a bottom 300 twips below the rectangle's: the bottom
// goes down 140 twips a time until it is no longer below it.
TEST_F(KivRtfTest, ShrinkLoopLowersTheBottomUntilItFits)
{
    SpyRichEdit* spy = UseSpy();
    Load(Paragraphs(3));
    Draw.SetOutRect(TRect{0, 0, 199, 99});
    const int t = 1499;  // the rectangle's bottom in twips
    spy->FirstBottom = [&](const FORMATRANGE&) { return t + 300; };
    spy->Answer = [](int call) { return 40 + call; };
    Draw.SetPosition(2);

    EXPECT_EQ(Draw.PrintCount(), 43 - 2);  // the last answer, from the start character
    std::vector<int> bottoms;
    for (const auto& request : spy->Requests)
        bottoms.push_back(request.Rc.bottom);
    EXPECT_EQ(bottoms, (std::vector<int>{t, t + 160, t + 20, t - 120}));
    EXPECT_EQ(Draw.Height(), 92);  // (t - 120 + 1) twips at 96 per inch
    EXPECT_EQ(spy->CacheClears, 1 + 3 + 1);
}

TEST_F(KivRtfTest, HeightNeverPassesTheRectangle)
{
    // The control lays out a bottom exactly one step below: the loop brings
    // it back to the rectangle's own, 10 pixels, and the height stops at 8.
    SpyRichEdit* spy = UseSpy();
    Load(Paragraphs(1));
    Draw.SetOutRect(TRect{0, 0, 199, 9});
    spy->FirstBottom = [](const FORMATRANGE&) { return 149 + 140; };
    EXPECT_EQ(Draw.Height(), 9 - 0 - 1);
    EXPECT_EQ(spy->Requests.back().Rc.bottom, 149);

    // A 24-point line is taller than the rectangle; it is laid out all the same.
    Draw.SetRichEdit(new TRichEdit(nullptr));
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs48 Tall}");
    EXPECT_EQ(Draw.PrintCount(), 4);
    EXPECT_GE(Draw.Height(), 0);
    EXPECT_LE(Draw.Height(), 9 - 0 - 1);
}

struct LowCase {
    const char* Name;
    TRect Rect;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const LowCase& c, std::ostream* os) { *os << c.Name; }

class KivRtfLowTest : public KivRtfTest, public ::testing::WithParamInterface<LowCase> {};

// A rectangle lower than one shrink step leaves the bottom above the top.
TEST_P(KivRtfLowTest, GivesAHeightOfZeroNotANegativeOne)
{
    Load(Paragraphs(2));
    Draw.SetOutRect(GetParam().Rect);
    Draw.PrintCount();
    EXPECT_EQ(Draw.Height(), 0);
}

const LowCase LowCases[] = {
    {"OnePixel", TRect{0, 40, 199, 40}},
    {"TwoPixels", TRect{0, 40, 199, 41}},
    {"NoRows", TRect{0, 40, 199, 39}},
};
INSTANTIATE_TEST_SUITE_P(Cases, KivRtfLowTest, ::testing::ValuesIn(LowCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KivRtfTest, OneShrinkStepTooLowForTheLineReportsZeroEvenWhenTheControlInsists)
{
    SpyRichEdit* spy = UseSpy();
    Load(Paragraphs(1));
    Draw.SetOutRect(TRect{0, 0, 199, 0});  // 15 twips high
    spy->FirstBottom = [](const FORMATRANGE& range) { return range.rc.top + 299; };
    EXPECT_EQ(Draw.Height(), 0);
    ASSERT_FALSE(spy->Requests.empty());
    EXPECT_LT(spy->Requests.back().Rc.bottom, spy->Requests.back().Rc.top);
}

// --- Drawing ----------------------------------------------------------------------------------------

TEST_F(KivRtfTest, PrintOnAPrinterUsesPlainTwipsAndExtraRoomBelow)
{
    SpyRichEdit* spy = UseSpy();
    Load(Paragraphs(12));
    LogDC dc(DT_RASPRINTER);
    Draw.SetOutRect(TRect{0, 0, 95, 47});
    Draw.SetHandle(dc);
    Draw.SetPosition(5);
    Draw.Print();
    ASSERT_EQ(spy->Requests.size(), 1u);
    EXPECT_TRUE(spy->Requests[0].Render);
    EXPECT_EQ(spy->Requests[0].Rc, (TRect{0, 0, 1439, 719 + 5000}));
    EXPECT_EQ(spy->Requests[0].RcPage, (TRect{0, 0, 1439, 719}));
    EXPECT_EQ(spy->Requests[0].Chrg.cpMin, 5);
    EXPECT_GT(Draw.Position(), 5);
    EXPECT_LT(Draw.Position(), Draw.TextLength());

    // Our own state saving wraps everything, the control's included.
    std::vector<std::string> framing = dc.Lines({"SaveDC", "RestoreDC", "SetMapMode"});
    ASSERT_GE(framing.size(), 3u);
    EXPECT_EQ(framing.front(), "SaveDC()");
    EXPECT_EQ(framing[1], "SetMapMode(1)");
    EXPECT_EQ(framing.back().rfind("RestoreDC(", 0), 0u);
    EXPECT_EQ(dc.Lines({"SaveDC"}).size(), dc.Lines({"RestoreDC"}).size());
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
}

TEST_F(KivRtfTest, AfterPrintThePositionMovesOnAndTheMeasureIsTakenAfresh)
{
    Load(Paragraphs(12));
    LogDC dc(DT_RASPRINTER);
    Draw.SetOutRect(TRect{0, 0, 199, 59});
    const int first = Draw.PrintCount();
    Draw.SetHandle(dc);
    Draw.Print();
    // The drawing had 5000 twips more room than the measuring.
    EXPECT_GT(Draw.Position(), first);
    const int next = Draw.PrintCount();
    EXPECT_GT(next, 0);
    EXPECT_LE(Draw.Position() + next, Draw.TextLength());
}

struct DisplayCase {
    const char* Name;
    int PixelsPerInch;
    std::vector<std::string> Mapping;
};

// Cases print as their names, which stay the same from build to build.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.Name; }

class KivRtfDisplayTest : public KivRtfTest, public ::testing::WithParamInterface<DisplayCase> {};

// A 96-dpi display draws rich text as if at 107 pixels per inch (96 x 10 / 9).
TEST_P(KivRtfDisplayTest, WidensTheRectangleAndMapsOnlyWhenTheResolutionsDiffer)
{
    const DisplayCase& c = GetParam();
    SpyRichEdit* spy = UseSpy();
    Load(Paragraphs(2));
    LogDC dc(DT_RASDISPLAY);
    Draw.SetPixelsPerInchX(c.PixelsPerInch);
    Draw.SetPixelsPerInchY(c.PixelsPerInch);
    Draw.SetOutRect(TRect{90, 90, 179, 179});
    Draw.SetHandle(dc);
    Draw.Print();
    std::vector<std::string> ours;
    for (const std::string& line : dc.Lines({"SaveDC", "SetMapMode", "SetWindowExtEx", "SetViewportExtEx"})) {
        if (line == "SaveDC()" && !ours.empty())
            break;  // the control's own drawing begins
        ours.push_back(line);
    }
    std::vector<std::string> expected{"SaveDC()"};
    expected.insert(expected.end(), c.Mapping.begin(), c.Mapping.end());
    EXPECT_EQ(ours, expected);
    // Left and top 100, right 100 + 99; the bottom stays 179.
    ASSERT_EQ(spy->Requests.size(), 1u);
    EXPECT_EQ(spy->Requests[0].RcPage, TKivRtfDraw::ScaleRect(TRect{100, 100, 199, 179}, c.PixelsPerInch, c.PixelsPerInch));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);  // put back with the context's state
}

const DisplayCase DisplayCases[] = {
    {"SameResolution", 107, {}},
    {"OtherResolution", 96,
     // The viewport is the device's size times 96 / 107.
     {"SetMapMode(8)", "SetWindowExtEx(800,600)", "SetViewportExtEx(718,538)"}},
};
INSTANTIATE_TEST_SUITE_P(Cases, KivRtfDisplayTest, ::testing::ValuesIn(DisplayCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- The message queue while drawing -------------------------------------------------------------

// A window whose posted message runs a test's action.
class ActionWindow : private TWindowTarget {
public:
    explicit ActionWindow(std::function<void()> action) : FAction(std::move(action)), FHandle(AllocateWindowHandle(this)) {}
    ~ActionWindow() override { DestroyWindowHandle(FHandle); }
    void Post() { PostMessage(FHandle, WM_USER + 77, 0, 0); }

private:
    void WindowMessage(TMessage& message) override
    {
        if (message.Msg == WM_USER + 77)
            FAction();
    }
    SIZE WindowClientSize() const override { return SIZE{10, 10}; }
    std::function<void()> FAction;
    HWND FHandle;
};

TEST(KivRtfQueueTest, PrintIsDoneWithItselfAndTheContextBeforeTheQueueRuns)
{
    GdiFixedMetricsScope fixed;
    auto* draw = new TKivRtfDraw;
    draw->SetPixelsPerInchX(96);
    draw->SetPixelsPerInchY(96);
    draw->SetOutRect(TRect{0, 0, 199, 59});
    draw->LoadFromStream(StreamOf(Paragraphs(6)).get());
    HDC dc = nullptr;
    {
        GdiRasterDevice device;
        device.Technology = DT_RASPRINTER;
        dc = GdiCreateImageDC(device);
    }
    GdiSetCallLog(dc, true);
    draw->SetHandle(dc);

    std::string lastCallSeen;
    ActionWindow window([&] {
        // What the queue may do meanwhile: the drawing object and its context go.
        lastCallSeen = GdiGetCallLog(dc).back().Line;
        delete draw;
        draw = nullptr;
        DeleteDC(dc);
    });
    window.Post();
    draw->Print();  // must not come back to the freed object or context
    EXPECT_EQ(draw, nullptr);
    EXPECT_EQ(lastCallSeen.rfind("RestoreDC(", 0), 0u);
}

TEST(KivRtfQueueTest, AControlFreedWithItsParentFormIsNotFreedAgain)
{
    GdiFixedMetricsScope fixed;
    auto* form = new TForm(nullptr);
    Application()->SetMainForm(form);
    {
        TKivRtfDraw draw;
        Application()->SetMainForm(nullptr);
        ASSERT_EQ(draw.RichEdit()->Parent(), form);
        draw.SetPixelsPerInchX(96);
        draw.SetPixelsPerInchY(96);
        draw.SetOutRect(TRect{0, 0, 199, 59});
        draw.LoadFromStream(StreamOf(Paragraphs(6)).get());
        LogDC dc(DT_RASPRINTER);
        draw.SetHandle(dc);
        form->Release();  // freed when the queue runs, inside Print
        draw.Print();
        EXPECT_EQ(draw.RichEdit(), nullptr);
        EXPECT_EQ(draw.PrintCount(), 0);
        draw.Print();  // nothing left to draw with

        // A new text gets a new control.
        EXPECT_GT(draw.LoadFromStream(StreamOf(Paragraphs(1)).get()), 0);
        EXPECT_NE(draw.RichEdit(), nullptr);
        draw.SetPosition(0);
        EXPECT_GT(draw.PrintCount(), 0);
    }
}

TEST_F(KivRtfTest, DefaultFontBecomesTheControlsDefaultOnlyWhenAsked)
{
    Load("{\\rtf1\\ansi plain}");
    TFont font;
    font.SetName(u"Courier New");
    font.SetSize(20);
    Draw.SetFont(&font);
    Draw.SetOutRect(TRect{0, 0, 399, 199});
    Draw.PrintCount();
    EXPECT_NE(Draw.RichEdit()->Engine().DefaultFormat().FaceName, u"Courier New");
    Draw.SetDefaultFont = true;
    Draw.SetPosition(0);
    Draw.PrintCount();
    EXPECT_EQ(Draw.RichEdit()->Engine().DefaultFormat().FaceName, u"Courier New");
    EXPECT_EQ(Draw.RichEdit()->Engine().DefaultFormat().SizeHalfPoints, 40);
}

TEST_F(KivRtfTest, MalformedRichTextFailsWithAClearErrorAndLeavesNoText)
{
    const std::string deep = "{\\rtf1 " + std::string(300, '{') + "x" + std::string(301, '}');
    EXPECT_THROW(Load(deep), Exception);
    EXPECT_EQ(Draw.TextLength(), 0);
    EXPECT_EQ(Draw.PrintCount(), 0);
}

}  // namespace
